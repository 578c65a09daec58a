// Bit counting for the 64-bit atom sets of the ring and substructure searches, and byte
// tests over the fixed ten-slot connection lists.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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

// The high bit of each byte of x set where that byte is not zero.
inline std::uint64_t NonZeroBytes(std::uint64_t x) noexcept {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return (((x & kLow7) + kLow7) | x) & ~kLow7;
}

// Non-zero bytes among the ten at p (a connection list), without a branch per slot.
inline int NonZeroCount10(const std::uint8_t* p) noexcept {
    std::uint64_t lo = 0;
    std::uint16_t hi = 0;
    std::memcpy(&lo, p, 8);
    std::memcpy(&hi, p + 8, 2);
    // One flag per byte in the low bit, summed by one multiplication into the top byte.
    const std::uint64_t flags = (NonZeroBytes(lo) >> 7) + (NonZeroBytes(hi) >> 7);
    return static_cast<int>((flags * 0x0101010101010101ull) >> 56);
}

}  // namespace qel::detail
