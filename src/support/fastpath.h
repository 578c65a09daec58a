// The library's fast paths in one place: bit counting for the 64-bit atom sets of the ring and
// substructure searches, byte tests over the fixed ten-slot connection lists, the search for
// a line break in the line reader and the digits of the fixed coordinate fields of atom lines
// (SSE2 where the compiler targets it). Each routine has a plain reference beside it (the
// ...Plain functions), and tests/support compares the two on many random inputs.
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

// ---- coordinate fields --------------------------------------------------------------------

// The usual form of a coordinate field of an atom line, "xxxxx.xxxx" at f[0..9]: blanks, an
// optional '-' and digits in the first five columns, the point, four digits. Value is the
// number times 10^4 (an exact integer, so that the caller's one division rounds as from_chars
// would). Read without a branch per character (the number of blanks and digits changes from
// field to field). False for any other form.
[[gnu::always_inline]] inline bool FixedCoord(const char* f, double& Value) noexcept {
    if (f[5] != '.') return false;
    std::uint32_t frac = 0;
    for (int i = 6; i < 10; ++i) {
        const std::uint32_t d = static_cast<unsigned char>(f[i]) - static_cast<std::uint32_t>('0');
        if (d > 9) return false;
        frac = frac * 10 + d;
    }
    std::uint32_t blank = 0, minus = 0, digit = 0, whole = 0;
    for (int i = 0; i < 5; ++i) {
        const std::uint32_t c = static_cast<unsigned char>(f[i]);
        const std::uint32_t d = c - static_cast<std::uint32_t>('0');
        const std::uint32_t isDigit = d <= 9 ? 1u : 0u;
        blank |= (c == ' ' ? 1u : 0u) << i;
        minus |= (c == '-' ? 1u : 0u) << i;
        digit |= isDigit << i;
        whole = isDigit != 0 ? whole * 10 + d : whole;
    }
    const std::uint32_t notDigit = ~digit & 0x1Fu;
    if ((blank | minus | digit) != 0x1Fu ||  // another character
        (blank & (blank + 1)) != 0 ||        // blanks only in front
        (notDigit & (notDigit + 1)) != 0 ||  // digits only at the end
        (minus & (minus - 1)) != 0)          // at most one sign
        return false;
    const double v = static_cast<double>(whole * 10000u + frac);
    Value = minus != 0 ? -v : v;
    return true;
}

inline bool FixedCoordPlain(const char* f, double& Value) noexcept {
    int i = 0;
    while (i < 5 && f[i] == ' ') ++i;
    const bool neg = i < 5 && f[i] == '-';
    if (neg) ++i;
    std::uint32_t v = 0;
    for (; i < 10; ++i) {
        if (i == 5) {
            if (f[i] != '.') return false;
            continue;
        }
        if (f[i] < '0' || f[i] > '9') return false;
        v = v * 10 + static_cast<std::uint32_t>(f[i] - '0');
    }
    Value = neg ? -static_cast<double>(v) : static_cast<double>(v);
    return true;
}

// The three coordinate fields at p[0..29] at once, each as FixedCoord reads it; p[0..31] must
// be readable. True (and the three values) only when all three have the usual form.
[[gnu::always_inline]] inline bool ThreeFixedCoords(const char* p, double (&Value)[3]) noexcept {
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    auto digits = [](__m128i c) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)),
                             _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
    };
    auto mask = [](__m128i lo, __m128i hi) {
        return static_cast<std::uint32_t>(_mm_movemask_epi8(lo)) |
               (static_cast<std::uint32_t>(_mm_movemask_epi8(hi)) << 16);
    };
    const __m128i digitA = digits(a), digitB = digits(b);
    const std::uint32_t digit = mask(digitA, digitB);
    const std::uint32_t blank =
        mask(_mm_cmpeq_epi8(a, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(b, _mm_set1_epi8(' ')));
    const std::uint32_t minus =
        mask(_mm_cmpeq_epi8(a, _mm_set1_epi8('-')), _mm_cmpeq_epi8(b, _mm_set1_epi8('-')));
    const std::uint32_t point =
        mask(_mm_cmpeq_epi8(a, _mm_set1_epi8('.')), _mm_cmpeq_epi8(b, _mm_set1_epi8('.')));
    // The rules of FixedCoord for the three fields together: each field's five leading
    // columns are a five-bit group of these masks, at bits 0, 10 and 20, with room above each
    // group for a carry.
    constexpr std::uint32_t kLead = 0x1Fu | (0x1Fu << 10) | (0x1Fu << 20);
    constexpr std::uint32_t kOnes = 1u | (1u << 10) | (1u << 20);
    constexpr std::uint32_t kFrac = 0x3C0u | (0x3C0u << 10) | (0x3C0u << 20);
    constexpr std::uint32_t kPoint = 0x20u | (0x20u << 10) | (0x20u << 20);
    const std::uint32_t spaces = blank & kLead;
    const std::uint32_t sign = minus & kLead;
    const std::uint32_t notDigit = ~digit & kLead;
    const std::uint32_t bad = ((digit & kFrac) ^ kFrac) | ((point & kPoint) ^ kPoint) |
                              (((spaces | sign | digit) & kLead) ^ kLead) |  // another character
                              (spaces & (spaces + kOnes) & kLead) |          // blanks in front
                              (notDigit & (notDigit + kOnes) & kLead) |      // digits at the end
                              (sign & (sign << 1));  // the signs lie between: at most one
    if (bad != 0) return false;
    // Digit values (0 elsewhere) as sixteen-bit lanes, summed in pairs of tens and units:
    // per field the pairs d0d1, d2d3, d4, d6d7, d8d9 (columns 1-2, 3-4, 5, 7-8, 9-10).
    const __m128i zero = _mm_setzero_si128();
    const __m128i ascii0 = _mm_set1_epi8('0');
    const __m128i va = _mm_and_si128(_mm_sub_epi8(a, ascii0), digitA);
    const __m128i vb = _mm_and_si128(_mm_sub_epi8(b, ascii0), digitB);
    // Lanes hold columns 1-8, 9-16, 17-24, 25-32; the weights follow the columns' places.
    const __m128i p0 =
        _mm_madd_epi16(_mm_unpacklo_epi8(va, zero), _mm_set_epi16(1, 10, 0, 1, 1, 10, 1, 10));
    const __m128i p1 =
        _mm_madd_epi16(_mm_unpackhi_epi8(va, zero), _mm_set_epi16(0, 1, 1, 10, 1, 10, 1, 10));
    const __m128i p2 =
        _mm_madd_epi16(_mm_unpacklo_epi8(vb, zero), _mm_set_epi16(1, 10, 1, 10, 1, 10, 1, 10));
    const __m128i p3 =
        _mm_madd_epi16(_mm_unpackhi_epi8(vb, zero), _mm_set_epi16(1, 10, 1, 10, 1, 10, 0, 1));
    // Pair sums are below 100: sixteen bits hold them.
    const __m128i q0 = _mm_packs_epi32(p0, p1);  // x: d0d1 d2d3 d4 d6d7 d8d9, y: d0d1 d2d3 d4
    const __m128i q1 = _mm_packs_epi32(p2, p3);  // y: d6d7 d8d9, z: d0d1 d2d3 d4 d6d7 d8d9
    alignas(16) std::uint16_t w[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(w), q0);
    _mm_store_si128(reinterpret_cast<__m128i*>(w + 8), q1);
    auto field = [&](int k) {
        return ((w[k] * 1000u + w[k + 1] * 10u + w[k + 2]) * 10000u + w[k + 3] * 100u + w[k + 4]);
    };
    const std::uint32_t xyz[3] = {field(0), field(5), field(10)};
    for (int f = 0; f < 3; ++f) {
        const double v = static_cast<double>(xyz[f]);
        Value[f] = ((sign >> (10 * f)) & 0x1Fu) != 0 ? -v : v;
    }
    return true;
#else
    return FixedCoord(p, Value[0]) && FixedCoord(p + 10, Value[1]) && FixedCoord(p + 20, Value[2]);
#endif
}

inline bool ThreeFixedCoordsPlain(const char* p, double (&Value)[3]) noexcept {
    return FixedCoordPlain(p, Value[0]) && FixedCoordPlain(p + 10, Value[1]) &&
           FixedCoordPlain(p + 20, Value[2]);
}

}  // namespace qel::detail
