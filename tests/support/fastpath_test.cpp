// The fast paths against their plain references on many random inputs, with the shapes that
// matter spelled out: empty and full connection lists, breaks at every offset of a vector and
// in the scalar tail, and CR next to LF.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "support/fastpath.h"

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
        ASSERT_EQ(FindLineBreak(text.data(), text.size()), FindLineBreakPlain(text.data(), text.size()))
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

}  // namespace
}  // namespace qel::detail
