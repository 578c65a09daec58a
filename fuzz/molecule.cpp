// Fuzz target: the Molecule reader (V2000 and V3000 records of any size) from memory and from
// a stream with a short line limit; every good record written as V2000 and as V3000 must read
// back good, with the same atoms and bonds (V3000 keeps every coordinate digit).
#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace {

bool SameCore(const qel::Molecule& a, const qel::Molecule& b, bool exactCoords) {
    if (a.AtomCount() != b.AtomCount() || a.BondCount() != b.BondCount()) return false;
    for (std::int32_t i = 0; i < a.AtomCount(); ++i) {
        const qel::MolAtom& p = a.Atom(i);
        const qel::MolAtom& q = b.Atom(i);
        if (p.Element != q.Element || p.Charge != q.Charge || p.Radical != q.Radical ||
            p.MassNumber != q.MassNumber)
            return false;
        if (exactCoords && !(p.X == q.X && p.Y == q.Y && p.Z == q.Z)) return false;
    }
    for (std::int32_t i = 0; i < a.BondCount(); ++i) {
        const qel::MolBond& p = a.Bond(i);
        const qel::MolBond& q = b.Bond(i);
        if (p.A != q.A || p.B != q.B || p.Order != q.Order) return false;
    }
    return true;
}

void RoundTrip(const qel::Molecule& mol) {
    for (qel::MolfileVersion version : {qel::MolfileVersion::V2000, qel::MolfileVersion::V3000}) {
        std::string out;
        qel::AppendSDRecord(mol, out, {version});
        qel::MoleculeReader reader{std::string_view(out)};
        qel::Molecule back;
        qel::SDRecord rec;
        if (!reader.ReadNext(back, rec) || !rec.Good) std::abort();
        if (!SameCore(mol, back, version == qel::MolfileVersion::V3000)) std::abort();
        if (back.DataItems().size() != mol.DataItems().size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    qel::Molecule mol;
    qel::SDRecord rec;
    qel::MoleculeReader memory{std::string_view(text)};
    while (memory.ReadNext(mol, rec)) {
        if (rec.Good) RoundTrip(mol);
    }
    std::istringstream in(text);
    qel::MoleculeReaderParams params;
    params.MaxLineLength = 256;
    params.OnWarning = [](const qel::ReadIssue&) {};
    qel::MoleculeReader stream(in, params);
    while (stream.ReadNext(mol, rec)) {
    }
    // Any structure file into Molecules (as the tool reads them): folding hydrogens keeps the
    // composition, and the table made from a record is made or refused, never more.
    qel::StructureReader any{std::string_view(text)};
    qel::TCTab tab;
    while (any.ReadNext(mol, rec)) {
        if (!rec.Good) continue;
        const std::string formula = qel::CompositionFormula(qel::MoleculeComposition(mol));
        (void)qel::MoleculeCASNr(mol);
        qel::FoldHydrogens(mol);
        if (qel::CompositionFormula(qel::MoleculeComposition(mol)) != formula) std::abort();
        if (qel::ToCTab(mol, tab) && tab.NAtoms != mol.AtomCount()) std::abort();
    }
    return 0;
}
