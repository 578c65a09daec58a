// Folding explicit hydrogen atoms of a Molecule into the atoms they are bound to.
#include <qel/molecule.h>

#include <vector>

namespace qel {

namespace {

// The H atom A can be folded into its one neighbour (FoldHydrogens says which).
bool Foldable(const Molecule& Mol, std::int32_t A) noexcept {
    const MolAtom& h = Mol.Atom(A);
    if (h.Element != 1 || h.MassNumber != 0 || h.Charge != 0 || h.Radical != 0 ||
        h.MapNumber != 0 || Mol.Degree(A) != 1)
        return false;
    const MolBond& bond = Mol.Bond(Mol.NeighborBond(A, 0));
    const MolAtom& p = Mol.Atom(Mol.Neighbor(A, 0));
    return bond.Order == 1 && bond.Stereo == BondStereo::None && p.Element != 1 && p.Element != 0 &&
           p.Charge == 0 && p.Radical == 0 && p.MassNumber == 0;
}

}  // namespace

std::int32_t FoldHydrogens(Molecule& Mol) {
    const std::int32_t n = Mol.AtomCount();
    std::vector<std::int32_t> index(static_cast<std::size_t>(n), 0);
    std::int32_t folded = 0;
    for (std::int32_t a = 0; a < n; ++a) {
        if (!Foldable(Mol, a)) continue;
        index[static_cast<std::size_t>(a)] = -1;
        ++folded;
    }
    if (folded == 0) return 0;
    // Stereo of the heavy atoms: the hydrogen moves from its place among the neighbours to
    // the place of an implicit one (last in atom order for a parity, first in list order for
    // "@"/"@@"); an odd number of places turns the descriptor.
    for (std::int32_t a = 0; a < n; ++a) {
        if (index[static_cast<std::size_t>(a)] != -1) continue;
        const std::int32_t p = Mol.Neighbor(a, 0);
        MolAtom& heavy = Mol.Atom(p);
        if (heavy.StatedHydrogens >= 0 && heavy.StatedHydrogens < 127) ++heavy.StatedHydrogens;
        if (heavy.Stereo == AtomStereo::None || heavy.Stereo == AtomStereo::Either) continue;
        const std::int32_t d = Mol.Degree(p);
        std::int32_t places = 0;
        const bool parity = heavy.Stereo == AtomStereo::Odd || heavy.Stereo == AtomStereo::Even;
        for (std::int32_t k = 0; k < d; ++k) {
            const std::int32_t nb = Mol.Neighbor(p, k);
            if (parity ? nb > a : false) ++places;
            if (!parity && nb == a) places = k;
        }
        if (places % 2 != 0) heavy.Stereo = MirroredStereo(heavy.Stereo);
    }
    // Each heavy atom is to carry its hydrogens as before: where the valence model gives
    // another count for it without the folded atoms (an atom beyond its valences, say), the
    // count is stated.
    std::vector<std::int32_t> want(static_cast<std::size_t>(n), -1);
    for (std::int32_t a = 0; a < n; ++a) {
        if (index[static_cast<std::size_t>(a)] != -1) continue;
        const std::int32_t p = Mol.Neighbor(a, 0);
        std::int32_t& w = want[static_cast<std::size_t>(p)];
        if (w < 0) w = Mol.Atom(p).ImplicitHydrogens;
        ++w;
    }
    Mol.Compact(index);
    Mol.UpdateImplicitHydrogens();
    for (std::int32_t a = 0; a < n; ++a) {
        const std::int32_t w = want[static_cast<std::size_t>(a)];
        if (w < 0 || index[static_cast<std::size_t>(a)] < 0) continue;
        MolAtom& heavy = Mol.Atom(index[static_cast<std::size_t>(a)]);
        if (heavy.ImplicitHydrogens == w || w > 127) continue;
        heavy.StatedHydrogens = static_cast<std::int8_t>(w);
        heavy.ImplicitHydrogens = static_cast<std::uint8_t>(w);
    }
    return folded;
}

void Molecule::Compact(std::vector<std::int32_t>& Index) {
    std::int32_t kept = 0;
    for (std::size_t a = 0; a < FAtoms.size(); ++a) {
        if (Index[a] < 0) continue;
        Index[a] = kept;
        FAtoms[static_cast<std::size_t>(kept++)] = FAtoms[a];
    }
    FAtoms.resize(static_cast<std::size_t>(kept));
    std::size_t bonds = 0;
    for (const MolBond& b : FBonds) {
        const std::int32_t x = Index[static_cast<std::size_t>(b.A)];
        const std::int32_t y = Index[static_cast<std::size_t>(b.B)];
        if (x < 0 || y < 0) continue;
        FBonds[bonds++] = MolBond{x, y, b.Order, b.Stereo};
    }
    FBonds.resize(bonds);
    std::size_t labels = 0;
    for (const Label& l : FLabels) {
        const std::int32_t x = Index[static_cast<std::size_t>(l.Atom)];
        if (x >= 0) FLabels[labels++] = Label{x, l.Offset, l.Length};
    }
    FLabels.resize(labels);
    Touch();
}

}  // namespace qel
