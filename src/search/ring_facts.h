// Ring facts of a graph view for queries: which bonds lie in rings, and per atom how many rings
// of the smallest set of smallest rings made symmetric (analysis/ring_search.h) hold it and
// which sizes they have.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/ring_search.h"
#include "support/graph.h"

namespace qel::detail {

struct RingFacts {
    std::vector<std::int32_t> Start;       // half-edge k of atom a is Start[a] + k
    std::vector<std::uint8_t> RingBond;    // per half-edge: the bond lies in a ring
    std::vector<std::int32_t> AtomRings;   // rings of the set that hold the atom
    std::vector<std::uint64_t> AtomSizes;  // bit s (3..63): the atom lies in a ring of size s
    std::vector<std::uint8_t> BigRing;     // the atom lies in a ring of more than 63 atoms
    std::vector<std::int32_t> RingBondCount;
};

template <GraphView G>
RingFacts FindRingFacts(const G& g) {
    RingFacts f;
    const std::int32_t n = g.AtomCount();
    Adjacency adj;
    BuildAdjacency(g, adj);
    RingSet rings;
    FindSmallestRings(adj, rings);
    f.Start = std::move(adj.Start);
    f.RingBond = std::move(rings.RingHalf);
    f.AtomRings.assign(static_cast<std::size_t>(n), 0);
    f.AtomSizes.assign(static_cast<std::size_t>(n), 0);
    f.BigRing.assign(static_cast<std::size_t>(n), 0);
    f.RingBondCount.assign(static_cast<std::size_t>(n), 0);
    for (std::int32_t a = 0; a < n; ++a)
        for (std::int32_t h = f.Start[a]; h < f.Start[a + 1]; ++h)
            f.RingBondCount[a] += f.RingBond[h];
    for (std::int32_t k = 0; k < rings.Count(); ++k) {
        const auto ring = rings.Ring(k);
        for (std::int32_t a : ring) {
            ++f.AtomRings[a];
            if (ring.size() < 64)
                f.AtomSizes[a] |= 1ULL << ring.size();
            else
                f.BigRing[a] = 1;
        }
    }
    return f;
}

}  // namespace qel::detail
