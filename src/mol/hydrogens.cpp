// Folding explicit hydrogen atoms of a Molecule into their neighbours' implicit hydrogens.
#include <qel/molecule.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace qel {

namespace {

// A plain hydrogen atom: no isotope, charge, radical, label, mapping number or configuration.
bool PlainHydrogen(const Molecule& Mol, std::int32_t A) {
    const MolAtom& h = Mol.Atom(A);
    return h.Element == 1 && h.MassNumber == 0 && h.Charge == 0 && h.Radical == 0 &&
           h.MapNumber == 0 && (h.Flags & kAtomHasLabel) == 0 && h.Stereo == AtomStereo::None;
}

// Folding hydrogen H of atom A leaves A's configuration as it means: A has none, or an MDL
// parity (seen with the highest-numbered neighbour away, an implicit hydrogen counting as the
// highest) and H is its highest-numbered neighbour and the only hydrogen folded on it.
bool KeepsConfiguration(const Molecule& Mol, std::int32_t A, std::int32_t H, std::int32_t Folded) {
    const AtomStereo s = Mol.Atom(A).Stereo;
    if (s == AtomStereo::None) return true;
    if (s != AtomStereo::Odd && s != AtomStereo::Even && s != AtomStereo::Either) return false;
    if (Folded > 0) return false;
    for (std::int32_t k = 0; k < Mol.Degree(A); ++k)
        if (Mol.Neighbor(A, k) > H) return false;
    return true;
}

}  // namespace

std::int32_t FoldHydrogens(Molecule& Mol) {
    const std::int32_t n = Mol.AtomCount();
    std::vector<std::int32_t> newIndex(static_cast<std::size_t>(n), 0);
    std::vector<std::int32_t> folded(static_cast<std::size_t>(n), 0);  // per heavy atom
    std::int32_t count = 0;
    for (std::int32_t a = 0; a < n; ++a) {
        if (!PlainHydrogen(Mol, a) || Mol.Degree(a) != 1) continue;
        const MolBond& bond = Mol.Bond(Mol.NeighborBond(a, 0));
        const std::int32_t heavy = Mol.Neighbor(a, 0);
        const MolAtom& h = Mol.Atom(heavy);
        // A charged, radical or labelled atom keeps its hydrogen atoms, as the SD reader
        // leaves them: the table's valence model would not count them back.
        if (bond.Order != 1 || bond.Stereo != BondStereo::None || h.Element == 1 || h.Charge != 0 ||
            h.Radical != 0 || h.MassNumber != 0 ||
            h.ImplicitHydrogens + folded[static_cast<std::size_t>(heavy)] >= 255 ||
            !KeepsConfiguration(Mol, heavy, a, folded[static_cast<std::size_t>(heavy)]))
            continue;
        newIndex[static_cast<std::size_t>(a)] = -1;
        ++folded[static_cast<std::size_t>(heavy)];
        ++count;
    }
    if (count == 0) return 0;

    // Labels are taken off before the atoms move and put back under their new numbers.
    std::vector<std::pair<std::int32_t, std::string>> labels;
    for (std::int32_t a = 0; a < n; ++a) {
        if ((Mol.Atom(a).Flags & kAtomHasLabel) == 0) continue;
        labels.emplace_back(a, std::string(Mol.AtomLabel(a)));
        Mol.SetAtomLabel(a, {});
    }
    std::int32_t kept = 0;
    for (std::int32_t a = 0; a < n; ++a) {
        if (newIndex[static_cast<std::size_t>(a)] < 0) continue;
        MolAtom atom = Mol.Atom(a);
        const std::int32_t extra = folded[static_cast<std::size_t>(a)];
        atom.ImplicitHydrogens = static_cast<std::uint8_t>(atom.ImplicitHydrogens + extra);
        if (atom.StatedHydrogens >= 0 && extra > 0)
            atom.StatedHydrogens =
                static_cast<std::int8_t>(std::min<std::int32_t>(atom.StatedHydrogens + extra, 127));
        newIndex[static_cast<std::size_t>(a)] = kept;
        Mol.Atom(kept++) = atom;
    }
    std::int32_t bonds = 0;
    for (std::int32_t b = 0; b < Mol.BondCount(); ++b) {
        const MolBond bond = Mol.Bond(b);
        if (bond.A < 0 || bond.A >= n || bond.B < 0 || bond.B >= n) continue;  // never set
        const std::int32_t a1 = newIndex[static_cast<std::size_t>(bond.A)];
        const std::int32_t a2 = newIndex[static_cast<std::size_t>(bond.B)];
        if (a1 < 0 || a2 < 0) continue;
        Mol.Bond(bonds) = bond;
        Mol.SetBondAtoms(bonds++, a1, a2);
    }
    Mol.Resize(kept, bonds);
    for (const auto& [a, text] : labels)
        Mol.SetAtomLabel(newIndex[static_cast<std::size_t>(a)], text);
    Mol.UpdateAdjacency();
    return count;
}

}  // namespace qel
