// Rings of a graph of any size: the bonds that lie on cycles, and a smallest set of smallest
// rings made symmetric as RDKit's ring count has it: a ring that is the shortest cycle through
// one of its bonds is listed even where the rings taken already span it, so
// bicyclo[2.2.2]octane has three six-rings, pinane a four-ring and two six-rings, cubane six
// four-rings and adamantane four six-rings.
//
// The work is done per ring system (atoms joined by ring bonds), so a structure of many small
// systems costs the sum of theirs. In a system the candidates are, for every ring bond, a
// shortest cycle through it (one search per chain of two-connected atoms, stopped where the
// cycle closes); they are taken shortest first while independent, the others then added. A
// candidate holding a bond no ring taken so far holds is independent at once; only the others are
// tested by elimination over GF(2). When the candidates do not reach the system's cycle rank (a
// ring whose every bond also lies on a smaller ring), Horton's candidates complete it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "support/graph.h"

namespace qel::detail {

// Neighbour lists in one array: atom a's neighbours are Nbr[Start[a] .. Start[a+1]).
struct Adjacency {
    std::vector<std::int32_t> Start{0};
    std::vector<std::int32_t> Nbr;
    std::int32_t AtomCount() const noexcept { return static_cast<std::int32_t>(Start.size()) - 1; }
};

template <GraphView G>
void BuildAdjacency(const G& g, Adjacency& Out) {
    const std::int32_t n = g.AtomCount();
    Out.Start.resize(static_cast<std::size_t>(n) + 1);
    Out.Start[0] = 0;
    for (std::int32_t a = 0; a < n; ++a) Out.Start[a + 1] = Out.Start[a] + g.Degree(a);
    Out.Nbr.resize(static_cast<std::size_t>(Out.Start[n]));
    for (std::int32_t a = 0; a < n; ++a)
        for (std::int32_t k = 0; k < g.Degree(a); ++k) Out.Nbr[Out.Start[a] + k] = g.Neighbor(a, k);
}

struct RingSet {
    std::vector<std::int32_t> Start{0};  // ring k: Atoms[Start[k] .. Start[k+1]), in path order
    std::vector<std::int32_t> Atoms;
    std::vector<std::uint8_t> RingHalf;  // per neighbour slot: the bond lies on a cycle
    std::int32_t Rank = 0;               // independent cycles: ring bonds - ring atoms + systems
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(Start.size()) - 1; }
    std::span<const std::int32_t> Ring(std::int32_t K) const noexcept {
        return {Atoms.data() + Start[K], static_cast<std::size_t>(Start[K + 1] - Start[K])};
    }
    void Clear() {
        Start.assign(1, 0);
        Atoms.clear();
        RingHalf.clear();
        Rank = 0;
    }
};

// The rings of G. A second bond between the same two atoms is passed over (it closes no
// ring of its own); neighbours out of range and self references are ignored.
void FindSmallestRings(const Adjacency& G, RingSet& Out);

}  // namespace qel::detail
