// The molecule as the SMILES writer sees it, and the canonical ranking that works on it
// (smiles_canon.cpp). Aromaticity comes from PerceiveAromaticity (src/analysis).
#pragma once

#include <array>
#include <cstdint>

#include <qel/ctab.h>

#include "analysis/cycles.h"

namespace qel::detail {

using detail::AtomSet;
using detail::MolGraph;

inline AtomSet Bit(int a) noexcept { return AtomSet{1} << a; }

// Valence that an aromatic atom of element Z with charge Q has in a Kekule structure; 0 when
// such an atom takes no part in one.
inline int AromaticValence(int z, int q) {
    switch (z) {
        case 6: return 4 - (q < 0 ? -q : q);
        case 7: case 15: case 33: return 3 + q;
        case 8: case 16: case 34: case 52: return 2 + q;
        case 5: return 3 - q;
        default: return 0;
    }
}

// The molecule as the writer sees it.
struct Mol {
    MolGraph g;
    std::array<std::uint8_t, MaxAtoms> z{}, weight{};
    std::array<std::int8_t, MaxAtoms> charge{};
    std::array<std::int8_t, MaxAtoms> h{};  // hydrogens written as a count
    // Hydrogens the table's valence rules give the atom once it is read back without its
    // folded hydrogen atoms; a bare atom must have h of them.
    std::array<std::int8_t, MaxAtoms> hRead{};
    AtomSet present = 0;                    // atoms that are written
    AtomSet aromAtom = 0;
    std::array<AtomSet, MaxAtoms> aromBond{};
};

// Ranks 0..n-1 of the written atoms, all different, from invariants alone.
void CanonicalRanks(const Mol& m, std::array<int, MaxAtoms>& rank);
// The bond's code for ranking: 1-3 its order, 4 aromatic, 5 anything else.
int BondCode(const Mol& m, int a, int k);

}  // namespace qel::detail
