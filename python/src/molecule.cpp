/*
 * Wraps a shared, read-only qel::Molecule for Python, with helpers that run table-based analyses
 * and a byte format for pickling. A Molecule holds its molecule and a lazily built TCTab behind
 * shared pointers, so copies share both; Table builds the table once and keeps either the table or
 * the reason it failed. The views, formula and mass accessors read the molecule directly, while
 * TableRings, TableMatch and TableFragments work on a built table. Serialise writes a tagged image
 * with PutInt and PutText, and Deserialise reads it back through ImageReader, rebuilding the
 * molecule before wrapping it with the stored record and offset.
 */
#include "molecule.h"

#include <qel/analysis.h>
#include <qel/chemgraph.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/graphics.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/stereo.h>
#include <qel/smiles.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string_view>
#include <type_traits>

namespace qel::python {
namespace {

// The raw byte copies in Serialise and the memcpy reads in Deserialise depend on these being
// trivially copyable.
static_assert(std::is_trivially_copyable_v<MolAtom> && std::is_trivially_copyable_v<MolBond>,
              "atoms and bonds are pickled as bytes");

// Tag of the pickled byte image: a molecule pickled by another build is refused.
constexpr char kImageTag[] = "qel-mol-2";

// Writes the 8 bytes in host byte order.
void PutInt(std::string& out, std::int64_t v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// Length-prefixed with an int64 byte count, so texts may hold any byte, NUL included.
void PutText(std::string& out, std::string_view s) {
    PutInt(out, static_cast<std::int64_t>(s.size()));
    out += s;
}

// Reads back what PutInt and PutText wrote; every read checks the bytes left.
class ImageReader {
  public:
    explicit ImageReader(std::string_view image) : FP(image.data()), FEnd(FP + image.size()) {}
    bool Int(std::int64_t& v) { return Bytes(&v, sizeof v); }
    // Rejects negatives and anything above Max; callers derive Max from the bytes left, so a
    // damaged count cannot drive a huge reservation or loop.
    bool Count(std::int64_t& v, std::int64_t Max) { return Int(v) && v >= 0 && v <= Max; }
    bool Text(std::string& s) {
        std::int64_t n = 0;
        // The length is checked against the bytes left before assign, so a length running past the
        // image fails instead of reading beyond it.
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
    std::int64_t Left() const { return FEnd - FP; }
    bool AtEnd() const { return FP == FEnd; }

  private:
    const char* FP;
    const char* FEnd;
};

}  // namespace

Molecule::Molecule()
    : FMol(std::make_shared<qel::Molecule>()), FCache(std::make_shared<TableCache>()) {}

Molecule::Molecule(qel::Molecule Mol, std::int64_t Record, std::int64_t Offset)
    : FCache(std::make_shared<TableCache>()), FRecord(Record), FOffset(Offset) {
    // This must happen before the molecule becomes const, since after the move only const access
    // remains.
    Mol.UpdateAdjacency();  // read from several threads from now on
    FMol = std::make_shared<const qel::Molecule>(std::move(Mol));
}

const TCTab* Molecule::Table(std::string* Reason) const {
    TableCache& c = *FCache;
    // With call_once, concurrent first calls build a single table. A failed build is not retried:
    // later calls return null with the stored reason.
    std::call_once(c.Once, [&] {
        auto tab = std::make_unique<TCTab>();
        // Table stays null when ToCTab fails, while c.Reason keeps what ToCTab wrote.
        if (ToCTab(*FMol, *tab, &c.Reason)) c.Table = std::move(tab);
    });
    if (!c.Table && Reason != nullptr) *Reason = c.Reason;
    return c.Table.get();
}

std::string Molecule::Formula() const { return CompositionFormula(MoleculeComposition(*FMol)); }

std::optional<double> Molecule::Weight() const {
    return CompositionWeight(MoleculeComposition(*FMol));
}

std::optional<double> Molecule::MonoisotopicMass() const {
    const TComposition c = MoleculeComposition(*FMol);
    // A composition with any unknown atom gets None rather than a partial sum.
    if (c.UnknownAtoms > 0) return std::nullopt;
    return CompositionMonoisotopicMass(c);
}

std::vector<AtomView> Molecule::Atoms() const {
    std::vector<AtomView> out;
    out.reserve(static_cast<std::size_t>(NumAtoms()));
    // CIP labels are assigned once for all atoms and indexed by each atom's position, found from
    // its address in the atom array.
    const CipLabels cip = AssignCip(*FMol);
    for (const MolAtom& a : FMol->Atoms()) {
        // Atoms without an explicit mass number report the element's integer weight.
        const std::int32_t mass = a.MassNumber != 0 ? a.MassNumber : IntAtWeight(a.Element);
        const auto i = static_cast<std::size_t>(&a - FMol->Atoms().data());
        out.push_back(AtomView{CElemSymb(a.Element), a.Element, a.Charge, mass,
                               a.ImplicitHydrogens, a.X, a.Y, a.Z, CipLabelName(cip.Atoms[i])});
    }
    return out;
}

std::vector<BondView> Molecule::Bonds() const {
    std::vector<BondView> out;
    out.reserve(static_cast<std::size_t>(NumBonds()));
    for (const MolBond& b : FMol->Bonds())
        out.emplace_back(std::min(b.A, b.B), std::max(b.A, b.B), b.Order);
    return out;
}

std::string Molecule::MolBlock(bool V3000) const {
    std::string out;
    MolfileWriteParams p;
    if (V3000) p.Version = MolfileVersion::V3000;
    AppendMolfile(*FMol, out, p);
    return out;
}

std::vector<std::vector<std::int32_t>> TableRings(const TCTab& Tab, bool& Overflow) {
    // The search marks atoms in AtFlag: it works on a copy, so that the table stays as made.
    TCTab work;
    work.CopyFrom(Tab);
    RingListType list;
    work.FindSSSR(list);
    Overflow = list.Overflow;
    std::vector<std::vector<std::int32_t>> out;
    // Rings and their atoms are 1-based in the list, and the list is capped at MaxRings; atom
    // numbers become 0-based, so table atom 1 is index 0.
    for (std::int32_t r = 1; r <= std::min(list.NRings, MaxRings); ++r) {
        const RingType& ring = list.Rings[r];
        std::vector<std::int32_t> atoms;
        for (std::int32_t k = 1; k <= ring.NAtoms; ++k) atoms.push_back(ring.Atoms[k] - 1);
        out.push_back(std::move(atoms));
    }
    return out;
}

std::optional<std::vector<std::int32_t>> TableMatch(const TCTab& Structure, const TCTab& Query,
                                                    bool Bonds, bool Aromatic) {
    SubStrucOptions options;
    options.Trace = false;
    options.Aromatic = Aromatic;
    SubStrucMatch match;
    // No match gives an empty optional; otherwise the matched atom numbers are returned 0-based.
    if (!SearchSubStruc(Structure, Query, nullptr, Bonds, options, &match)) return {};
    std::vector<std::int32_t> out;
    for (std::int32_t t = 1; t <= match.NAtoms; ++t) out.push_back(match.Atoms[t] - 1);
    return out;
}

std::vector<std::pair<std::string, std::int32_t>> TableFragments(const TCTab& Tab) {
    std::vector<std::pair<std::string, std::int32_t>> out;
    // One entry for each FrgType from 0 to FrgTypeCount-1, kinds with a zero count included.
    for (std::int32_t k = 0; k < FrgTypeCount; ++k) {
        const auto kind = static_cast<FrgType>(k);
        out.emplace_back(std::string(FrgTypeName(kind)), Tab.FragmentCount(kind));
    }
    return out;
}

bool LayOut2D(qel::Molecule& Mol) {
    TCTab tab;
    // Fewer than two atoms, a failed table or a failed layout return false before Mol is modified.
    if (Mol.AtomCount() < 2 || !ToCTab(Mol, tab) || !Compute2DCoords(tab)) return false;
    double sum = 0.0;
    for (const MolBond& b : Mol.Bonds()) {
        const CTElem& p = tab.AtomRef(b.A + 1);
        const CTElem& q = tab.AtomRef(b.B + 1);
        // Table atoms are 1-based, so bond end b.A is table atom b.A + 1; x and y sit in Coords[1]
        // and Coords[2].
        sum += std::hypot(p.Coords[1] - q.Coords[1], p.Coords[2] - q.Coords[2]);
    }
    // Bonds of 1.5 on average (the scale of other toolkits' 2D layouts), four decimals.
    const double scale = Mol.BondCount() > 0 && sum > 0 ? 1.5 * Mol.BondCount() / sum : 1.5 / 40;
    // Adding 0.0 turns a rounded -0.0 into 0.0.
    auto round4 = [](double v) { return std::round(v * 1e4) / 1e4 + 0.0; };
    for (std::int32_t a = 0; a < Mol.AtomCount(); ++a) {
        const CTElem& e = tab.AtomRef(a + 1);
        MolAtom& atom = Mol.Atom(a);
        atom.X = round4(e.Coords[1] * scale);
        atom.Y = round4(e.Coords[2] * scale);
        // Z is cleared and Dimension set to 2, so any earlier 3D coordinates are replaced.
        atom.Z = 0.0;
    }
    Mol.Dimension = 2;
    return true;
}

std::string Molecule::Serialise() const {
    const qel::Molecule& m = *FMol;
    // sizeof includes the tag's terminating NUL, and Deserialise compares the same number of
    // bytes.
    std::string out(kImageTag, sizeof kImageTag);
    PutText(out, m.Name);
    PutText(out, m.Program);
    PutText(out, m.Comment);
    PutInt(out, m.Dimension);
    PutInt(out, static_cast<std::int64_t>(m.CoordUnit));
    PutInt(out, m.ChiralFlag ? 1 : 0);
    PutInt(out, m.AtomCount());
    // Atom and bond structs are written raw, each block preceded by its count.
    for (const MolAtom& a : m.Atoms()) out.append(reinterpret_cast<const char*>(&a), sizeof a);
    PutInt(out, m.BondCount());
    for (const MolBond& b : m.Bonds()) out.append(reinterpret_cast<const char*>(&b), sizeof b);
    std::int64_t labels = 0;
    // Only non-empty labels are stored, as (index, text) pairs preceded by their number.
    for (std::int32_t a = 0; a < m.AtomCount(); ++a) labels += !m.AtomLabel(a).empty();
    PutInt(out, labels);
    for (std::int32_t a = 0; a < m.AtomCount(); ++a) {
        if (m.AtomLabel(a).empty()) continue;
        PutInt(out, a);
        PutText(out, m.AtomLabel(a));
    }
    PutInt(out, static_cast<std::int64_t>(m.DataItems().size()));
    for (const MolDataItem& item : m.DataItems()) {
        PutText(out, item.Header);
        PutText(out, item.Name);
        PutText(out, item.Value);
    }
    PutInt(out, FRecord);
    PutInt(out, FOffset);
    return out;
}

bool Molecule::Deserialise(const std::string& Image, Molecule& Out) {
    // Anything shorter than the tag, or with a different tag, is refused before any parsing.
    if (Image.size() < sizeof kImageTag ||
        std::memcmp(Image.data(), kImageTag, sizeof kImageTag) != 0)
        return false;
    ImageReader r(std::string_view(Image).substr(sizeof kImageTag));
    qel::Molecule m;
    std::int64_t dim = 0, unit = 0, chiral = 0, atoms = 0, bonds = 0, labels = 0, items = 0;
    // Dimension, unit and chiral flag are range-checked (0..3, 0..4, 0..1) before the casts below.
    if (!r.Text(m.Name) || !r.Text(m.Program) || !r.Text(m.Comment) || !r.Count(dim, 3) ||
        !r.Count(unit, 4) || !r.Count(chiral, 1))
        return false;
    m.Dimension = static_cast<std::int32_t>(dim);
    m.CoordUnit = static_cast<CoordUnitType>(unit);
    m.ChiralFlag = chiral != 0;
    // The atom count may not exceed how many MolAtom structs the remaining bytes can hold, which
    // bounds Reserve.
    if (!r.Count(atoms, r.Left() / static_cast<std::int64_t>(sizeof(MolAtom)))) return false;
    m.Reserve(static_cast<std::int32_t>(atoms), 0);
    for (std::int64_t k = 0; k < atoms; ++k) {
        MolAtom a;
        if (!r.Bytes(&a, sizeof a)) return false;
        m.AddAtom(a);
    }
    if (!r.Count(bonds, r.Left() / static_cast<std::int64_t>(sizeof(MolBond)))) return false;
    for (std::int64_t k = 0; k < bonds; ++k) {
        MolBond b;
        // Bonds are re-added through AddBond rather than copied raw; a negative result rejects the
        // image.
        if (!r.Bytes(&b, sizeof b) || m.AddBond(b.A, b.B, b.Order, b.Stereo) < 0) return false;
    }
    // No more labels than atoms are allowed, and each index must lie in 0..atoms-1.
    if (!r.Count(labels, atoms)) return false;
    for (std::int64_t k = 0; k < labels; ++k) {
        std::int64_t a = 0;
        std::string text;
        if (!r.Int(a) || a < 0 || a >= atoms || !r.Text(text)) return false;
        m.SetAtomLabel(static_cast<std::int32_t>(a), text);
    }
    // The number of data items is bounded by the bytes left.
    if (!r.Count(items, r.Left())) return false;
    for (std::int64_t k = 0; k < items; ++k) {
        MolDataItem& item = m.AddDataItem();
        if (!r.Text(item.Header) || !r.Text(item.Name) || !r.Text(item.Value)) return false;
    }
    std::int64_t record = 0, offset = 0;
    // Trailing bytes make the image invalid. Out is assigned only after everything has been read,
    // so a failure leaves it unchanged.
    if (!r.Int(record) || !r.Int(offset) || !r.AtEnd()) return false;
    // The loading constructor rebuilds adjacency and gives the result a fresh table cache.
    Out = Molecule(std::move(m), record, offset);
    return true;
}

}  // namespace qel::python
