// A plain graph view of a TCTab (neighbour lists without gaps, duplicates or self references)
// and the shortest cycles through each ring bond, for the SMILES writer's aromaticity and the
// 2D layout. Fixed arrays, bit sets of atoms; at most 63 atoms.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <qel/ctab.h>

namespace qel::detail {

using AtomSet = std::uint64_t;  // bit a: atom a (0-based)

struct MolGraph {
    int n = 0;
    std::array<std::array<std::uint8_t, MaxConn>, MaxAtoms> nb{};  // 0-based neighbours
    std::array<std::array<std::uint8_t, MaxConn>, MaxAtoms> bt{};  // bond type to nb[a][k]
    std::array<std::uint8_t, MaxAtoms> deg{};
    std::array<AtomSet, MaxAtoms> adj{};

    // Atoms 1..NAtoms of Tab; a connection listed by one side only counts, with that side's
    // type (the lower atom's type when both list it).
    void Build(const TCTab& Tab) noexcept;
    int BondType(int a, int b) const noexcept {
        for (int k = 0; k < deg[a]; ++k)
            if (nb[a][k] == b) return bt[a][k];
        return 0;
    }
};

// One cycle as its atoms in path order.
struct Cycle {
    std::uint8_t size = 0;
    std::array<std::uint8_t, MaxAtoms> atoms{};
    AtomSet set = 0;
};

// Bonds that lie on a cycle: bit b of the result's entry a.
std::array<AtomSet, MaxAtoms> RingBonds(const MolGraph& G) noexcept;

// For every ring bond, the shortest cycles through it (up to a few per bond when several are
// equally short), without repeats; sorted by size. The set does not depend on the atom order.
void ShortestCycles(const MolGraph& G, std::vector<Cycle>& Out);

// A smallest set of smallest rings picked from ShortestCycles: cycles taken by size while
// they are independent (over GF(2) on their bonds), as many as the cycle rank.
void SmallestRingSet(const MolGraph& G, const std::vector<Cycle>& All, std::vector<Cycle>& Out);

}  // namespace qel::detail
