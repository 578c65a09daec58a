// The bond lines the MDL writers put out for a table.
#pragma once

#include <cstdint>

#include <qel/ctab.h>

namespace qel::detail {

struct BondLine {
    std::int32_t A, B, Type;
    std::int32_t Stereo = 0;  // stereo mark, beginning at A
};

// Every connection of Tab once, between atoms 1..AtomsInTable(), into Lines; returns the count.
// The order is one in which the MDL readers rebuild every neighbour list slot for slot, when
// such an order exists (then *KeepsLists is set true); otherwise each connection is written
// from its lower-numbered atom (*KeepsLists false). No order exists for lists that are not
// packed or not symmetric, nor for some that a bond block listing a bond from both of its
// atoms leaves.
std::int32_t CollectBondLines(const TCTab& Tab, BondLine (&Lines)[MaxAtoms * MaxConn],
                              bool* KeepsLists = nullptr);

}  // namespace qel::detail
