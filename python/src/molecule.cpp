#include "molecule.h"

#include <cstring>
#include <sstream>
#include <string_view>
#include <type_traits>

#include <qel/analysis.h>
#include <qel/chemgraph.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/graphics.h>
#include <qel/molecule.h>
#include <qel/stereo.h>
#include <qel/smiles.h>
#include <qel/textfile.h>

namespace qel::python {
namespace {

static_assert(std::is_trivially_copyable_v<CTElem>, "atoms are pickled as bytes");

// Tag of the pickled byte image: a molecule pickled by another build is refused.
constexpr char kImageTag[] = "qel-mol-1";

void PutInt(std::string& out, std::int64_t v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
void PutText(std::string& out, const std::string& s) {
    PutInt(out, static_cast<std::int64_t>(s.size()));
    out += s;
}

// Reads back what PutInt and PutText wrote; every read checks the bytes left.
class ImageReader {
public:
    explicit ImageReader(std::string_view image) : FP(image.data()), FEnd(FP + image.size()) {}
    bool Int(std::int64_t& v) { return Bytes(&v, sizeof v); }
    bool Text(std::string& s) {
        std::int64_t n = 0;
        if (!Int(n) || n < 0 || n > FEnd - FP) return false;
        s.assign(FP, static_cast<std::size_t>(n));
        FP += n;
        return true;
    }
    bool Bytes(void* to, std::size_t n) {
        if (static_cast<std::size_t>(FEnd - FP) < n) return false;
        std::memcpy(to, FP, n);
        FP += n;
        return true;
    }
    bool AtEnd() const { return FP == FEnd; }

private:
    const char* FP;
    const char* FEnd;
};

bool AllAtOrigin(const TCTab& tab) {
    for (std::int32_t i = 1, n = tab.AtomsInTable(); i <= n; ++i) {
        const CTElem& a = tab.AtomRef(i);
        if (a.Coords[1] != 0 || a.Coords[2] != 0 || a.Coords[3] != 0) return false;
    }
    return true;
}

// The settings of the qel tool's pictures: hetero atoms labelled on white, and with the
// publication look its depiction options.
void Configure(TChemGraph& g, const TCTab& tab, std::int32_t w, std::int32_t h, Look style) {
    g.SetSuppressPaint(true);
    g.SetWidth(w);
    g.SetHeight(h);
    g.SetDispMode(dmHeteroOnly);
    g.SetColorBakG(0x00FFFFFFu);
    g.SetMolColor(0x00000000u);
    g.SetFrameStyle(TFrameStyle::frNone);
    g.SetMaxbondleng(30);
    g.SetOptions(TChemGraphOptions{8});
    g.SetDepictOptions(style == Look::Publication ? TDepictOptions::Publication() : TDepictOptions{});
    g.Structure().CopyFrom(tab);
    // Several atoms at one point draw as a dot: a structure without coordinates gets a layout.
    if (tab.AtomsInTable() > 1 && AllAtOrigin(tab)) Compute2DCoords(g.Structure());
}

}  // namespace

Molecule::Molecule() : FTable(std::make_unique<TCTab>()) {}

Molecule::Molecule(std::unique_ptr<TCTab> Table, std::vector<SDDataItem> Items,
                   std::int64_t Record, std::int64_t Offset)
    : FTable(std::move(Table)), FItems(std::move(Items)), FRecord(Record), FOffset(Offset) {
    if (!FTable) FTable = std::make_unique<TCTab>();
}

std::int32_t Molecule::NumBonds() const noexcept {
    std::int32_t n = 0;
    for (std::int32_t i = 1, last = NumAtoms(); i <= last; ++i) n += FTable->GetNBonds(i);
    return n / 2;
}

std::string Molecule::Formula() const { return CompositionFormula(TableComposition(*FTable)); }

std::optional<double> Molecule::Weight() const {
    return CompositionWeight(TableComposition(*FTable));
}

std::optional<double> Molecule::MonoisotopicMass() const {
    const TComposition c = TableComposition(*FTable);
    if (c.UnknownAtoms > 0) return std::nullopt;
    return CompositionMonoisotopicMass(c);
}

std::vector<AtomView> Molecule::Atoms() const {
    std::vector<AtomView> out;
    const std::int32_t n = NumAtoms();
    out.reserve(static_cast<std::size_t>(n));
    qel::Molecule model;
    FromCTab(*FTable, model);
    const CipLabels cip = AssignCip(model);
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& a = FTable->AtomRef(i);
        out.push_back(AtomView{CElemSymb(a.AtNum), a.AtNum, a.Charge, a.AtWeight, a.Coords[1],
                               a.Coords[2], a.Coords[3],
                               CipLabelName(cip.Atoms[static_cast<std::size_t>(i - 1)])});
    }
    return out;
}

std::vector<BondView> Molecule::Bonds() const {
    std::vector<BondView> out;
    const std::int32_t n = NumAtoms();
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& a = FTable->AtomRef(i);
        for (std::int32_t k = 1; k <= MaxConn; ++k) {
            const std::int32_t j = a.ConnTo[k];
            if (j > i && j <= n) out.emplace_back(i - 1, j - 1, a.TypConn[k]);
        }
    }
    return out;
}

std::vector<std::vector<std::int32_t>> Molecule::Rings(bool& Overflow) const {
    // The search marks atoms in AtFlag: it works on a copy, so that the molecule stays as read.
    TCTab work;
    work.CopyFrom(*FTable);
    RingListType list;
    work.FindSSSR(list);
    Overflow = list.Overflow;
    std::vector<std::vector<std::int32_t>> out;
    for (std::int32_t r = 1; r <= std::min(list.NRings, MaxRings); ++r) {
        const RingType& ring = list.Rings[r];
        std::vector<std::int32_t> atoms;
        for (std::int32_t k = 1; k <= ring.NAtoms; ++k) atoms.push_back(ring.Atoms[k] - 1);
        out.push_back(std::move(atoms));
    }
    return out;
}

std::optional<std::vector<std::int32_t>> Molecule::Match(const Molecule& Query, bool Bonds,
                                                         bool Aromatic) const {
    SubStrucOptions options;
    options.Trace = false;
    options.Aromatic = Aromatic;
    SubStrucMatch match;
    if (!SearchSubStruc(*FTable, *Query.FTable, nullptr, Bonds, options, &match)) return {};
    std::vector<std::int32_t> out;
    for (std::int32_t t = 1; t <= match.NAtoms; ++t) out.push_back(match.Atoms[t] - 1);
    return out;
}

std::vector<std::pair<std::string, std::int32_t>> Molecule::Fragments() const {
    std::vector<std::pair<std::string, std::int32_t>> out;
    for (std::int32_t k = 0; k < FrgTypeCount; ++k) {
        const auto kind = static_cast<FrgType>(k);
        out.emplace_back(std::string(FrgTypeName(kind)), FTable->FragmentCount(kind));
    }
    return out;
}

std::string Molecule::MolBlock() const {
    std::ostringstream text;
    {
        TextFile f(text);
        std::string name;
        FTable->WriteToMDLMolFile(f, name, "qel", 0, "");
        f.Close();
    }
    return text.str();
}

std::vector<std::uint8_t> Molecule::Png(std::int32_t Width, std::int32_t Height, Look Style) const {
    TChemGraph g;
    Configure(g, *FTable, Width, Height, Style);
    g.SetSuppressPaint(false);  // paints once
    return g.Bitmap().ToPngBytes();
}

std::string Molecule::Svg(std::int32_t Width, std::int32_t Height, Look Style) const {
    TChemGraph g;
    Configure(g, *FTable, Width, Height, Style);
    std::ostringstream out;
    {
        TVectorCanvas canvas(out, Width, Height, vfSvg);
        g.PaintTo(canvas, Width, Height);
        canvas.Finish();
    }
    return out.str();
}

std::string Molecule::Serialise() const {
    std::string out(kImageTag, sizeof kImageTag);
    const std::int32_t n = NumAtoms();
    PutText(out, FTable->StrucName);
    PutInt(out, FTable->CASNrValue());
    PutInt(out, static_cast<std::int64_t>(FTable->CoordUnit));
    PutInt(out, n);
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& a = FTable->AtomRef(i);
        out.append(reinterpret_cast<const char*>(&a), sizeof a);
    }
    PutInt(out, static_cast<std::int64_t>(FItems.size()));
    for (const SDDataItem& item : FItems) {
        PutText(out, item.Name);
        PutText(out, item.Value);
    }
    PutInt(out, FRecord);
    PutInt(out, FOffset);
    // The file's coordinate units, the chiral flag and the bond stereo marks.
    const TGridMapping& m = FTable->GridMapping;
    PutInt(out, m.Present ? 1 : 0);
    const double mapping[4] = {m.Offset[1], m.Offset[2], m.Offset[3], m.Scale};
    out.append(reinterpret_cast<const char*>(mapping), sizeof mapping);
    PutInt(out, FTable->ChiralFlag ? 1 : 0);
    std::string marks;
    std::int64_t nMarks = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t j = 1; j <= n; ++j) {
            const std::uint8_t code = FTable->GetBondStereo(i, j);
            if (code == 0) continue;
            marks.push_back(static_cast<char>(i));
            marks.push_back(static_cast<char>(j));
            marks.push_back(static_cast<char>(code));
            ++nMarks;
        }
    }
    PutInt(out, nMarks);
    out += marks;
    return out;
}

bool Molecule::Deserialise(const std::string& Image, Molecule& Out) {
    if (Image.size() < sizeof kImageTag || std::memcmp(Image.data(), kImageTag, sizeof kImageTag) != 0)
        return false;
    ImageReader r(std::string_view(Image).substr(sizeof kImageTag));
    auto tab = std::make_unique<TCTab>();
    std::int64_t cas = 0, unit = 0, n = 0, items = 0;
    if (!r.Text(tab->StrucName) || !r.Int(cas) || !r.Int(unit) || !r.Int(n)) return false;
    if (n < 0 || n > MaxAtoms || unit < 0 || unit > 4) return false;
    tab->NAtoms = static_cast<std::int32_t>(n);
    for (std::int32_t i = 1; i <= n; ++i) {
        CTElem a;
        if (!r.Bytes(&a, sizeof a)) return false;
        for (const std::uint8_t c : a.ConnTo) {
            if (c > n) return false;  // a neighbour outside the table
        }
        tab->SetAtomEntries(i, a);
    }
    tab->CoordUnit = static_cast<CoordUnitType>(unit);
    if (cas > 0 && cas <= INT32_MAX) tab->SetCASNr(FormatCASNr(static_cast<std::int32_t>(cas)));
    if (!r.Int(items) || items < 0) return false;
    std::vector<SDDataItem> list;
    for (std::int64_t k = 0; k < items; ++k) {
        SDDataItem item;
        if (!r.Text(item.Name) || !r.Text(item.Value)) return false;
        list.push_back(std::move(item));
    }
    std::int64_t record = 0, offset = 0;
    if (!r.Int(record) || !r.Int(offset)) return false;
    std::int64_t present = 0, chiral = 0, nMarks = 0;
    double mapping[4] = {};
    if (!r.Int(present) || !r.Bytes(mapping, sizeof mapping) || !r.Int(chiral) ||
        !r.Int(nMarks) || nMarks < 0 || nMarks > MaxAtoms * MaxConn)
        return false;
    tab->GridMapping.Present = present != 0;
    for (int d = 0; d < 3; ++d) tab->GridMapping.Offset[d + 1] = mapping[d];
    tab->GridMapping.Scale = mapping[3];
    tab->ChiralFlag = chiral != 0;
    for (std::int64_t k = 0; k < nMarks; ++k) {
        std::uint8_t mark[3];
        if (!r.Bytes(mark, sizeof mark)) return false;
        tab->SetBondStereo(mark[0], mark[1], mark[2]);  // ignored unless a bond of the table
    }
    if (!r.AtEnd()) return false;
    Out = Molecule(std::move(tab), std::move(list), record, offset);
    return true;
}

}  // namespace qel::python
