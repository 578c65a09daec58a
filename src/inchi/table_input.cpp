// The InChI input of a 63-atom table.
#include <qel/ctab.h>
#include <qel/elements.h>
#include <qel/inchi.h>
#include <qel/valence.h>

#include "ctab/graph_view.h"

namespace qel {

TInChIInput InChIInputFromTable(const TCTab& Tab) {
    const detail::TabGraph g(Tab);
    const std::int32_t n = g.AtomCount();
    TInChIInput in;
    in.Atoms.resize(static_cast<std::size_t>(n));
    for (std::int32_t a = 0; a < n; ++a) {
        const CTElem& e = Tab.AtomRef(a + 1);
        TInChIAtom& at = in.Atoms[static_cast<std::size_t>(a)];
        at.AtNum = e.AtNum;
        // A mass number is passed only when AtWeight differs from the element's integer weight;
        // otherwise 0 is passed.
        at.MassNumber = e.AtWeight != IntAtWeight(e.AtNum) ? e.AtWeight : 0;
        at.Charge = e.Charge;
        at.Radical = e.Radical;
        at.X = e.Coords[1];
        at.Y = e.Coords[2];
        at.Z = e.Coords[3];
        TValenceAtom v;
        v.AtNum = e.AtNum;
        v.Charge = e.Charge;
        v.Radical = e.Radical;
        for (std::int32_t k = 0; k < g.Degree(a); ++k) {
            const std::int32_t order = g.BondOrder(a, k);
            // An aromatic bond (order 4) adds 1 to the bond order sum and is also counted in
            // AromaticBonds.
            v.BondOrderSum += order == 4 ? 1 : order;
            v.AromaticBonds += order == 4;
            const std::int32_t b = g.Neighbor(a, k);
            // The order was already counted above, so a bond still counts at both atoms while
            // being listed once, from its lower index.
            if (b < a) continue;  // each bond once
            TInChIBond bond{a, b, order, 0};
            // If the stereo mark begins at b, the bond is reversed so that A is where the mark
            // begins. ComputeInChI stores each bond at its A atom.
            if (const std::uint8_t mark = Tab.GetBondStereo(a + 1, b + 1); mark != 0) {
                bond.Stereo = mark;
            } else if (const std::uint8_t back = Tab.GetBondStereo(b + 1, a + 1); back != 0) {
                bond = {b, a, order, back};
            }
            in.Bonds.push_back(bond);
        }
        at.ImplicitH = ImplicitHydrogenCount(v).Count;
    }
    return in;
}

TInChIResult ComputeInChI(const TCTab& Tab) { return ComputeInChI(InChIInputFromTable(Tab)); }

}  // namespace qel
