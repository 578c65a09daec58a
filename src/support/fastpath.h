// The library's fast paths in one place: bit counting for the 64-bit atom sets of the ring and
// substructure searches, byte tests over the fixed ten-slot connection lists, and the search
// for a line break in the line reader (SSE2 where the compiler targets it). Each routine has a
// plain reference beside it (the ...Plain functions), and tests/support compares the two on
// many random inputs.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qel::detail {

// ---- bit counts ---------------------------------------------------------------------------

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

inline int PopCountPlain(std::uint64_t x) noexcept {
    int n = 0;
    for (; x != 0; x >>= 1) n += static_cast<int>(x & 1u);
    return n;
}

// ---- byte tests ---------------------------------------------------------------------------

// The high bit of each byte of x set where that byte is not zero.
inline std::uint64_t NonZeroBytes(std::uint64_t x) noexcept {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    return (((x & kLow7) + kLow7) | x) & ~kLow7;
}

inline std::uint64_t NonZeroBytesPlain(std::uint64_t x) noexcept {
    std::uint64_t out = 0;
    for (int b = 0; b < 8; ++b) {
        if (((x >> (8 * b)) & 0xFFu) != 0) out |= std::uint64_t{0x80} << (8 * b);
    }
    return out;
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

inline int NonZeroCount10Plain(const std::uint8_t* p) noexcept {
    int n = 0;
    for (int k = 0; k < 10; ++k) n += p[k] != 0 ? 1 : 0;
    return n;
}

// ---- line breaks --------------------------------------------------------------------------

// Offset of the first line break character (LF or CR) in [p, p + n), or n. Lines of
// structure files are short: comparing sixteen bytes at a time in place finds most breaks
// within a few steps, where the library's search costs a call and its set-up per line.
inline std::size_t FindLineBreak(const char* p, std::size_t n) noexcept {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    auto hitsAt = [&](std::size_t at) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(c, lf), _mm_cmpeq_epi8(c, cr))));
    };
    for (; i + 32 <= n; i += 32) {
        const unsigned hits = hitsAt(i) | (hitsAt(i + 16) << 16);
        if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
    for (; i + 16 <= n; i += 16) {
        const unsigned hits = hitsAt(i);
        if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits));
    }
#endif
    for (; i < n; ++i) {
        if (p[i] == '\n' || p[i] == '\r') return i;
    }
    return n;
}

inline std::size_t FindLineBreakPlain(const char* p, std::size_t n) noexcept {
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] == '\n' || p[i] == '\r') return i;
    }
    return n;
}

}  // namespace qel::detail
