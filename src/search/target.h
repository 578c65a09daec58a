// A structure as queries see it: per atom the counts SMARTS primitives ask for, per bond its
// order, aromaticity and ring membership, in flat arrays built once from any graph view.
#pragma once

#include <cstdint>
#include <vector>

#include "search/pattern.h"
#include "search/ring_facts.h"
#include "support/graph.h"

namespace qel::detail {

struct TargetAtom {
    std::int32_t Z = 0;
    std::int32_t Charge = 0;
    std::int32_t Mass = 0;
    std::int32_t Degree = 0;      // D: neighbours that are atoms of the query's view
    std::int32_t TotalH = 0;      // H: implicit and attached hydrogen atoms
    std::int32_t ImplicitH = 0;   // h
    std::int32_t Connect = 0;     // X: neighbours and hydrogens
    std::int32_t Valence = 0;     // v: bond orders and hydrogens
    std::int32_t Rings = 0;       // R
    std::int32_t RingBonds = 0;   // x
    std::uint64_t RingSizes = 0;  // r: bit s for a ring of size s
    bool BigRing = false;         // in a ring of 64 atoms or more
    bool Aromatic = false;
    bool Hidden = false;  // a hydrogen counted on its neighbour, never matched itself
};

enum : std::uint8_t { BondAromatic = 8, BondInRing = 16, BondOrderMask = 7 };

// The configurations of a structure's specified stereocentres and double bonds, in the terms of
// the query's (structure atoms; -1 for an implicit hydrogen or a lone pair).
struct TargetStereo {
    bool Known = false;                  // perceived (SearchTargetParams::Stereo)
    std::vector<std::int32_t> CentreOf;  // per atom: its entry in Centres, or -1
    std::vector<PatternCentre> Centres;
    std::vector<PatternDoubleBond> DoubleBonds;
};

struct SearchTargetData {
    std::int32_t N = 0;
    std::vector<std::int32_t> Start;  // neighbours of atom a: Nbr[Start[a] .. Start[a+1])
    std::vector<std::int32_t> Nbr;
    std::vector<std::uint8_t> Bond;  // drawn order (1..4) | BondAromatic | BondInRing
    std::vector<TargetAtom> Atoms;
    std::vector<std::int32_t> TableAtom;  // the caller's number of each atom
    TargetStereo Stereo;
};

// AromaticAtom(a) and AromaticBond(a, b) tell the perceived aromaticity of atoms and bonds.
template <GraphView G, class AtomPred, class BondPred>
SearchTargetData MakeTargetData(const G& g, AtomPred AromaticAtom, BondPred AromaticBond) {
    SearchTargetData t;
    const std::int32_t n = g.AtomCount();
    t.N = n;
    const RingFacts rings = FindRingFacts(g);
    t.Start = rings.Start;
    t.Nbr.resize(static_cast<std::size_t>(t.Start[n]));
    t.Bond.resize(static_cast<std::size_t>(t.Start[n]));
    t.Atoms.resize(static_cast<std::size_t>(n));
    for (std::int32_t a = 0; a < n; ++a) {
        TargetAtom& x = t.Atoms[a];
        x.Z = g.AtomicNumber(a);
        x.Charge = g.Charge(a);
        x.Mass = g.MassNumber(a);
        x.Aromatic = AromaticAtom(a);
        x.Rings = rings.AtomRings[a];
        x.RingBonds = rings.RingBondCount[a];
        x.RingSizes = rings.AtomSizes[a];
        x.BigRing = rings.BigRing[a] != 0;
        x.Hidden = x.Z == 1 && g.Degree(a) == 1 && x.Charge == 0 && x.Mass == 0 &&
                   g.AtomicNumber(g.Neighbor(a, 0)) != 1;
        for (std::int32_t k = 0; k < g.Degree(a); ++k) {
            const std::int32_t h = t.Start[a] + k;
            const std::int32_t b = g.Neighbor(a, k);
            std::int32_t order = g.BondOrder(a, k);
            if (order < 1 || order > 4) order = 1;
            t.Nbr[h] = b;
            t.Bond[h] = static_cast<std::uint8_t>(order | (AromaticBond(a, b) ? BondAromatic : 0) |
                                                  (rings.RingBond[h] ? BondInRing : 0));
        }
    }
    for (std::int32_t a = 0; a < n; ++a) {
        TargetAtom& x = t.Atoms[a];
        const std::int32_t implicit = g.ImplicitHydrogens(a);
        std::int32_t hidden = 0, hAtoms = 0, halfOrders = 0;
        for (std::int32_t h = t.Start[a]; h < t.Start[a + 1]; ++h) {
            const TargetAtom& y = t.Atoms[t.Nbr[h]];
            hAtoms += y.Z == 1;
            if (y.Hidden) {
                ++hidden;
                continue;
            }
            ++x.Degree;
            const std::int32_t order = t.Bond[h] & BondOrderMask;
            halfOrders += order == 4 ? 3 : 2 * order;
        }
        if (x.Hidden) {
            x.Degree = 1;
            halfOrders = 2;
        }
        x.ImplicitH = implicit;
        x.TotalH = implicit + hAtoms;
        x.Connect = x.Degree + implicit + hidden;
        x.Valence = (halfOrders + 1) / 2 + implicit + hidden;
    }
    return t;
}

}  // namespace qel::detail
