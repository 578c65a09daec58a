// Bit counting for the 64-bit atom sets of the ring and substructure searches.
#pragma once

#include <bit>
#include <cstdint>

namespace qel::detail {

// std::popcount becomes a library call on targets without the POPCNT instruction; the
// searches count bits in their inner loops, so count them inline there.
inline int PopCount(std::uint64_t x) noexcept {
#if defined(__POPCNT__)
    return std::popcount(x);
#else
    x = x - ((x >> 1) & 0x5555555555555555ull);
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
}

}  // namespace qel::detail
