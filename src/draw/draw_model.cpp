// The drawing's view of a structure, filled from a table or from a Molecule.
#include "draw/draw_model.h"

#include <qel/molecule.h>

#include <algorithm>

namespace qel::detail {

void DrawModel::FromTable(const TCTab& Tab) {
    // Atoms are numbered from 1, so FAtoms holds FCount+1 entries with [0] unused. FStart holds
    // FCount+2 entries so that FStart[FCount+1] closes the last atom's range. A negative table
    // count gives an empty model, and one above MaxAtoms is cut to MaxAtoms.
    FCount = std::clamp(Tab.NAtoms, 0, MaxAtoms);
    FAtoms.assign(static_cast<std::size_t>(FCount) + 1, DrawAtom{});
    FStart.assign(static_cast<std::size_t>(FCount) + 2, 0);
    FNbr.clear();
    for (std::int32_t a = 1; a <= FCount; ++a) {
        const CTElem& e = Tab.AtomRef(a);
        DrawAtom& d = FAtoms[static_cast<std::size_t>(a)];
        d.X = e.Coords[1];
        d.Y = e.Coords[2];
        d.Z = e.Coords[3];
        d.DispWord = e.DispWord;
        d.AtNum = e.AtNum;
        d.Charge = e.Charge;
        d.Mass = e.AtWeight;
        d.NBonds = Tab.GetNBonds(a);
        // The valence sum reads at most MaxConn slots, even when GetNBonds reports more.
        for (std::int32_t k = 1; k <= d.NBonds && k <= MaxConn; ++k) d.TypeSum += e.TypConn[k];
        // Slots are appended in atom order, so each atom's range in FNbr is contiguous and starts
        // where the previous one ended.
        FStart[static_cast<std::size_t>(a)] = static_cast<std::uint32_t>(FNbr.size());
        for (const CTConn c : e.Connections()) {
            DrawNbr n{c.Atom, static_cast<std::uint8_t>(c.Type), 0, false};
            // A neighbour beyond FCount, from a damaged table or from the clamp above, still keeps
            // its slot but gets no stereo lookup.
            if (c.Atom <= FCount) {
                // A mark stored from a to the neighbour starts here. Otherwise the mark stored the
                // other way is copied with StereoHere false, so both ends of a bond carry the same
                // mark.
                if (const std::uint8_t s = Tab.GetBondStereo(a, c.Atom); s != 0) {
                    n.Stereo = s;
                    n.StereoHere = true;
                } else {
                    n.Stereo = Tab.GetBondStereo(c.Atom, a);
                }
            }
            FNbr.push_back(n);
        }
    }
    FStart[static_cast<std::size_t>(FCount) + 1] = static_cast<std::uint32_t>(FNbr.size());
    Finish();
}

void DrawModel::FromMolecule(const Molecule& Mol) {
    // Molecule atoms count from 0 and are shifted by one here, so molecule atom 0 is drawing atom
    // 1 and each neighbour index gets +1. Each bond appears in both of its atoms' slot lists,
    // hence the reserve of twice the bond count.
    FCount = Mol.AtomCount();
    FAtoms.assign(static_cast<std::size_t>(FCount) + 1, DrawAtom{});
    FStart.assign(static_cast<std::size_t>(FCount) + 2, 0);
    FNbr.clear();
    FNbr.reserve(2 * static_cast<std::size_t>(Mol.BondCount()));
    for (std::int32_t a = 0; a < FCount; ++a) {
        const MolAtom& m = Mol.Atom(a);
        DrawAtom& d = FAtoms[static_cast<std::size_t>(a) + 1];
        d.X = m.X;
        d.Y = m.Y;
        d.Z = m.Z;
        d.AtNum = m.Element;
        d.Charge = m.Charge;
        d.Mass = m.MassNumber;
        d.Hydrogens = m.ImplicitHydrogens;
        d.NBonds = Mol.Degree(a);
        FStart[static_cast<std::size_t>(a) + 1] = static_cast<std::uint32_t>(FNbr.size());
        for (std::int32_t k = 0; k < d.NBonds; ++k) {
            const MolBond& b = Mol.Bond(Mol.NeighborBond(a, k));
            d.TypeSum += b.Order;
            const auto s = static_cast<std::uint8_t>(b.Stereo);
            // Only the four MDL marks survive and any other stereo value becomes 0. StereoHere is
            // true only at the bond's A end: a wedge with A=3 and B=5 gives drawing atom 4
            // StereoHere true and atom 6 false.
            const bool mdl = s == bsWedge || s == bsHash || s == bsEither || s == bsEitherDouble;
            FNbr.push_back(DrawNbr{Mol.Neighbor(a, k) + 1, b.Order, mdl ? s : std::uint8_t{0},
                                   mdl && b.A == a});
        }
    }
    FStart[static_cast<std::size_t>(FCount) + 1] = static_cast<std::uint32_t>(FNbr.size());
    Finish();
}

void DrawModel::Finish() {
    FHideable.assign(static_cast<std::size_t>(FCount) + 1, 0);
    for (std::int32_t a = 1; a <= FCount; ++a) {
        const DrawAtom& d = Atom(a);
        if (d.AtNum != 1) continue;
        std::int32_t count = 0;
        std::uint8_t other = 0;
        bool stereo = false;
        for (const DrawNbr& n : Neighbours(a)) {
            // Only neighbours inside the model count. With exactly one such neighbour, other and
            // stereo are that neighbour's element and mark, and a marked bond yields 2 instead of
            // 1.
            if (n.Atom > FCount) continue;
            ++count;
            other = Atom(n.Atom).AtNum;
            stereo = n.Stereo != 0;
        }
        if (HideableHydrogen(d.AtNum, d.Charge, d.Mass, count, other))
            FHideable[static_cast<std::size_t>(a)] = stereo ? 2 : 1;
    }
}

}  // namespace qel::detail
