// Molecular formula, weight and composition of a Molecule.
#include <qel/elements.h>
#include <qel/molecule.h>

#include <array>
#include <cstdint>
#include <vector>

namespace qel {

namespace {

// Elements that lead a molecular formula, in this order (as the table's formula orders them).
constexpr std::array<std::uint8_t, 10> kFormulaOrder{6, 1, 7, 8, 16, 15, 9, 17, 35, 53};

}  // namespace

// Counts atoms per element and mass number, then writes the entries in formula order. Every
// implicit hydrogen and each explicit hydrogen without a mass number go into a single hydrogen
// total. It returns false and leaves Formula untouched when there are too many distinct entries or
// a count or mass is over 255.
bool MolecularFormula(const Molecule& Mol, TFormulaRec& Formula) {
    struct Entry {
        std::uint8_t Z;
        std::uint16_t Mass;  // 0: the element's natural mixture
        std::int64_t Count;
    };
    // One entry per element and isotope: more than the record holds is refused at once.
    std::array<Entry, MaxFormulaEntries + 1> entries{};
    std::size_t used = 0;
    std::int64_t hydrogens = 0;
    for (const MolAtom& a : Mol.Atoms()) {
        hydrogens += a.ImplicitHydrogens;
        // An atom of element 0 still adds its implicit hydrogens (counted above) but gets no entry
        // of its own.
        if (a.Element == 0) continue;
        // A hydrogen with a mass number becomes an isotope entry of its own; only the natural
        // mixture joins the hydrogen total.
        if (a.Element == 1 && a.MassNumber == 0) {
            ++hydrogens;
            continue;
        }
        std::size_t k = 0;
        while (k < used && (entries[k].Z != a.Element || entries[k].Mass != a.MassNumber)) ++k;
        if (k < used) {
            ++entries[k].Count;
            continue;
        }
        if (used == entries.size() - 1) return false;  // no room left for a hydrogen entry
        entries[used++] = Entry{a.Element, a.MassNumber, 1};
    }
    // Hydrogen may take the spare slot, so this write stays in bounds; if that makes one entry too
    // many, the next check refuses it.
    if (hydrogens > 0) entries[used++] = Entry{1, 0, hydrogens};
    if (used > static_cast<std::size_t>(MaxFormulaEntries)) return false;
    for (std::size_t k = 0; k < used; ++k)
        if (entries[k].Count > 255 || entries[k].Mass > 255) return false;
    TFormulaRec out;
    std::array<bool, MaxFormulaEntries + 1> written{};
    auto append = [&](std::size_t k) {
        const std::int32_t pos = ++out.NumAtoms;
        const Entry& e = entries[k];
        out.AtNum[pos] = e.Z;
        // Mass 0 means the natural mixture, stored as the element's integer weight from
        // IntAtWeight.
        out.AtWgt[pos] = static_cast<std::uint8_t>(e.Mass != 0 ? e.Mass : IntAtWeight(e.Z));
        out.AtCnt[pos] = static_cast<std::uint8_t>(e.Count);
        written[k] = true;
    };
    // There are three passes: first the natural-mixture entries of the leading elements in
    // kFormulaOrder's order, then isotope entries of those elements, then all others in order of
    // first appearance. Written keeps an entry from being appended twice.
    for (const std::uint8_t z : kFormulaOrder)
        for (std::size_t k = 0; k < used; ++k)
            if (entries[k].Z == z && entries[k].Mass == 0) append(k);
    for (const std::uint8_t z : kFormulaOrder)
        for (std::size_t k = 0; k < used; ++k)
            if (entries[k].Z == z && !written[k]) append(k);
    for (std::size_t k = 0; k < used; ++k)
        if (!written[k]) append(k);
    Formula = out;
    return true;
}

double ChemMolWeight(const Molecule& Mol) noexcept {
    double w = 0.0;
    for (const MolAtom& a : Mol.Atoms())
        w += ChemAtWeight(a.Element) + a.ImplicitHydrogens * ChemAtWeight(1);
    return w;
}

TComposition MoleculeComposition(const Molecule& Mol) {
    // Each atom is copied in index order with its element, mass number, charge and implicit
    // hydrogens, and ComposeAtoms does the summing.
    std::vector<TFormulaAtom> atoms(static_cast<std::size_t>(Mol.AtomCount()));
    for (std::int32_t a = 0; a < Mol.AtomCount(); ++a) {
        const MolAtom& x = Mol.Atom(a);
        atoms[static_cast<std::size_t>(a)] =
            TFormulaAtom{x.Element, x.MassNumber, x.Charge, x.ImplicitHydrogens};
    }
    return ComposeAtoms(atoms);
}

}  // namespace qel
