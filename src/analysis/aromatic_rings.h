// Aromaticity perception on a ring set, at any size: the one implementation behind
// PerceiveAromaticity for the table and for the molecule model (rules in aromaticity.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/ring_search.h"

namespace qel::detail {

// What the rules read of a structure: neighbour lists with the bond order as each atom lists
// it, and per atom its element, charge and hydrogens (implicit and attached).
struct AromaticGraph {
    Adjacency Adj;                    // each neighbour once
    std::vector<std::uint8_t> Order;  // per neighbour slot of Adj
    std::vector<std::int32_t> Z, Charge, Hydrogens;
    std::int32_t AtomCount() const noexcept { return static_cast<std::int32_t>(Z.size()); }
};

struct AromaticFlags {
    std::vector<std::uint8_t> Atom;  // per atom: lies in an aromatic ring
    std::vector<std::uint8_t> Half;  // per neighbour slot of G.Adj: the bond is aromatic
    std::int32_t NRings = 0;         // rings of the ring set found aromatic
};

// Scratch buffers of the perception, kept between calls so that a caller perceiving record
// after record allocates nothing once they have grown.
struct AromaticScratch {
    std::vector<std::int32_t> Electrons, Stamp, RingHalves, Cand, CandPos, Near, NearStart, System;
    std::vector<std::uint64_t> Pairs, NearPairs;
    std::vector<std::uint8_t> InRing, Aromatic;
    std::int32_t Clock = 0;
};

// Finds the aromatic rings of Rings (rings of G in path order) in G.
void FindAromaticRings(const AromaticGraph& G, const RingSet& Rings, AromaticScratch& Scratch,
                       AromaticFlags& Out);

}  // namespace qel::detail
