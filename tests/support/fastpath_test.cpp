// The fast paths against their plain references on many random inputs, with the shapes that
// matter spelled out: empty and full connection lists, breaks at every offset of a vector and
// in the scalar tail, CR next to LF, and coordinate fields one character away from the usual
// form.
#include "support/fastpath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace qel::detail {
namespace {

TEST(FastPath, BitCountsMatchPlainReference) {
    std::mt19937_64 rng(12);
    for (int i = 0; i < 20000; ++i) {
        // Sparse, dense and arbitrary words.
        std::uint64_t x = rng();
        if (i % 3 == 1) x &= rng() & rng();
        if (i % 3 == 2) x |= rng() | rng();
        ASSERT_EQ(PopCount(x), PopCountPlain(x)) << std::hex << x;
        ASSERT_EQ(NonZeroBytes(x), NonZeroBytesPlain(x)) << std::hex << x;
    }
    for (std::uint64_t x : {0ull, ~0ull, 0x8000000000000000ull, 0x0100000000000001ull}) {
        EXPECT_EQ(PopCount(x), PopCountPlain(x));
        EXPECT_EQ(NonZeroBytes(x), NonZeroBytesPlain(x));
    }
}

TEST(FastPath, ConnectionCountsMatchPlainReference) {
    std::mt19937 rng(7);
    std::uint8_t slots[10];
    for (int i = 0; i < 20000; ++i) {
        // Each slot empty with probability one half; values across the whole byte range.
        for (auto& s : slots) s = (rng() & 1u) ? static_cast<std::uint8_t>(rng() % 256) : 0;
        ASSERT_EQ(NonZeroCount10(slots), NonZeroCount10Plain(slots));
    }
    for (std::uint8_t v : {0, 1, 0x80, 0xFF}) {
        for (auto& s : slots) s = v;
        EXPECT_EQ(NonZeroCount10(slots), NonZeroCount10Plain(slots)) << int{v};
    }
}

TEST(FastPath, LineBreaksMatchPlainReference) {
    std::mt19937 rng(3);
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        text.assign(rng() % 80, 'x');
        for (auto& c : text) c = static_cast<char>(rng() % 256);
        // Few breaks, so that most searches run over whole vectors first.
        for (auto& c : text) {
            if (c == '\n' || c == '\r') c = 'y';
        }
        if (!text.empty() && rng() % 4 != 0) text[rng() % text.size()] = rng() % 2 ? '\n' : '\r';
        ASSERT_EQ(FindLineBreak(text.data(), text.size()),
                  FindLineBreakPlain(text.data(), text.size()))
            << text.size();
    }
    for (std::size_t len = 0; len <= 70; ++len) {
        for (std::size_t at = 0; at <= len; ++at) {
            std::string s(len, 'a');
            if (at < len) s[at] = '\r';
            if (at + 1 < len) s[at + 1] = '\n';
            EXPECT_EQ(FindLineBreak(s.data(), s.size()), at) << len << " " << at;
        }
    }
}

// A coordinate field of the usual form ("xxxxx.xxxx", blanks in front, an optional sign), with
// up to two characters then replaced by ones that break it (or keep it).
std::string RandomCoordField(std::mt19937& rng) {
    std::string whole;
    if (rng() % 4 == 0) whole += '-';
    for (int n = static_cast<int>(rng() % 6); n > 0; --n)
        whole += static_cast<char>('0' + rng() % 10);
    if (whole.size() > 5) whole.resize(5);
    std::string field = std::string(5 - whole.size(), ' ') + whole + '.';
    for (int i = 0; i < 4; ++i) field += static_cast<char>('0' + rng() % 10);
    static const char kOther[] = " -+.0159x\t\x80\xff";
    for (int n = static_cast<int>(rng() % 3); n > 0; --n)
        if (rng() % 2 == 0) field[rng() % 10] = kOther[rng() % (sizeof kOther - 1)];
    return field;
}

bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FastPath, CoordinateFieldsMatchPlainReference) {
    for (const char* f : {"    0.0000", "    -.0000", "     .1234", "99999.9999", "-9999.9999",
                          "-   1.0000", "  - 1.0000", "--123.0000", " 1 23.0000", "  1-2.0000",
                          "   12.345 ", "   12,3456", "+  12.3456", "   12.3456"}) {
        double fast = 7.0, plain = 7.0;
        const bool ok = FixedCoordPlain(f, plain);
        ASSERT_EQ(FixedCoord(f, fast), ok) << '"' << f << '"';
        if (ok) {
            EXPECT_TRUE(SameDouble(fast, plain)) << '"' << f << '"';
        }
    }
    std::mt19937 rng(11);
    for (int i = 0; i < 50000; ++i) {
        // Three fields and the two characters that follow them on an atom line.
        std::string line = RandomCoordField(rng) + RandomCoordField(rng) + RandomCoordField(rng);
        line += rng() % 2 ? " C" : "\xff\xff";
        for (int f = 0; f < 3; ++f) {
            double fast = 7.0, plain = 7.0;
            const bool ok = FixedCoordPlain(line.data() + 10 * f, plain);
            ASSERT_EQ(FixedCoord(line.data() + 10 * f, fast), ok) << '"' << line << '"';
            if (ok) {
                ASSERT_TRUE(SameDouble(fast, plain)) << '"' << line << '"';
            }
        }
        double fast[3] = {}, plain[3] = {};
        const bool ok = ThreeFixedCoordsPlain(line.data(), plain);
        ASSERT_EQ(ThreeFixedCoords(line.data(), fast), ok) << '"' << line << '"';
        for (int f = 0; ok && f < 3; ++f)
            ASSERT_TRUE(SameDouble(fast[f], plain[f])) << '"' << line << "\" field " << f;
    }
}

}  // namespace
}  // namespace qel::detail
