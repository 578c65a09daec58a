// Whole-token numbers: what each rule takes and refuses, and the short paths for the usual forms
// against std::from_chars on many random tokens.
#include "support/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace qel::detail {
namespace {

// Each row gives, for one token, the value each of the four parsers must produce, or kNo where it
// must refuse. This puts the differences between the plain and field rules side by side. "+-1" is
// refused by both plain parsers but read as -1 by both field parsers. "+-.5" is a real for fields
// but never an integer.
TEST(Numbers, TokensTakenAndRefused) {
    constexpr std::nullopt_t kNo = std::nullopt;  // the token is refused
    const struct {
        const char* token;
        std::optional<double> real;            // ParseRealToken
        std::optional<double> fieldReal;       // ParseFieldRealToken
        std::optional<std::int32_t> integer;   // ParseIntToken
        std::optional<std::int32_t> fieldInt;  // ParseFieldIntToken
    } cases[] = {
        {"0", 0.0, 0.0, 0, 0},
        {"-12.3456", -12.3456, -12.3456, kNo, kNo},
        {"+1.5", 1.5, 1.5, kNo, kNo},
        {"+7", 7.0, 7.0, 7, 7},
        {"+-1", kNo, -1.0, kNo, -1},  // a '+' before a '-': structure-file fields only
        {"+-.5", kNo, -0.5, kNo, kNo},
        {"-+1", kNo, kNo, kNo, kNo},
        {"++1", kNo, kNo, kNo, kNo},
        {"+", kNo, kNo, kNo, kNo},
        {"+-", kNo, kNo, kNo, kNo},
        {"-", kNo, kNo, kNo, kNo},
        {".", kNo, kNo, kNo, kNo},
        {"", kNo, kNo, kNo, kNo},
        {".5", 0.5, 0.5, kNo, kNo},
        {"1.", 1.0, 1.0, kNo, kNo},
        {"1.2.3", kNo, kNo, kNo, kNo},
        {"1e3", 1000.0, 1000.0, kNo, kNo},
        {"-1.5E+2", -150.0, -150.0, kNo, kNo},
        {"1e400", kNo, kNo, kNo, kNo},  // beyond the double range
        {"inf", kNo, kNo, kNo, kNo},
        {"-inf", kNo, kNo, kNo, kNo},
        {"+-inf", kNo, kNo, kNo, kNo},
        {"nan", kNo, kNo, kNo, kNo},
        {"-nan", kNo, kNo, kNo, kNo},
        {"0x10", kNo, kNo, kNo, kNo},
        {"1x", kNo, kNo, kNo, kNo},
        {" 1", kNo, kNo, kNo, kNo},
        {"1 ", kNo, kNo, kNo, kNo},
        {"2147483647", 2147483647.0, 2147483647.0, 2147483647, 2147483647},
        {"-2147483648", -2147483648.0, -2147483648.0, INT32_MIN, INT32_MIN},
        {"2147483648", 2147483648.0, 2147483648.0, kNo, kNo},  // beyond 32 bits
        {"0000000000012", 12.0, 12.0, 12, 12},
        {"123456789012345.6", 123456789012345.6, 123456789012345.6, kNo, kNo},
    };
    // Every parser writes into its own variable, which starts at -999. A refused call can then be
    // told apart from one that wrote a value.
    for (const auto& c : cases) {
        // A refused token leaves the value as it was.
        double r = -999.0, f = -999.0;
        std::int32_t i = -999;
        const std::optional<double> real =
            ParseRealToken(c.token, r) ? std::optional<double>(r) : std::nullopt;
        const std::optional<double> fieldReal =
            ParseFieldRealToken(c.token, f) ? std::optional<double>(f) : std::nullopt;
        const std::optional<std::int32_t> integer =
            ParseIntToken(c.token, i) ? std::optional<std::int32_t>(i) : std::nullopt;
        // fi is separate from i, so a value written by ParseIntToken cannot make the
        // ParseFieldIntToken check pass.
        std::int32_t fi = -999;
        const std::optional<std::int32_t> fieldInt =
            ParseFieldIntToken(c.token, fi) ? std::optional<std::int32_t>(fi) : std::nullopt;
        EXPECT_EQ(real, c.real) << '"' << c.token << '"';
        EXPECT_EQ(fieldReal, c.fieldReal) << '"' << c.token << '"';
        EXPECT_EQ(integer, c.integer) << '"' << c.token << '"';
        EXPECT_EQ(fieldInt, c.fieldInt) << '"' << c.token << '"';
        // For the two real parsers: on refusal, value_or gives -999, so r and f must still hold
        // -999. On success they must equal the parsed value.
        EXPECT_EQ(r, real.value_or(-999.0)) << '"' << c.token << '"';
        EXPECT_EQ(f, fieldReal.value_or(-999.0)) << '"' << c.token << '"';
    }
}

// The rules written plainly: an optional '+' (for fields also before a '-'), then the whole
// rest through from_chars; reals finite and starting with a digit or point after the sign.
bool ReferenceReal(std::string_view t, double& v, bool field) {
    // A single leading '+' is dropped. The token is refused if nothing follows, if a second '+'
    // follows, or if a '-' follows outside fields. For "+-.5" with field set, "-.5" remains.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty() || t.front() == '+' || (t.front() == '-' && !field)) return false;
    }
    // i indexes the character after an optional '-', which must be a digit or '.'. This keeps
    // from_chars from ever seeing "inf" or "nan". "-" and "" fail because i reaches the size.
    const std::size_t i = !t.empty() && t.front() == '-' ? 1 : 0;
    if (i >= t.size() || !((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) return false;
    // general format takes fixed and exponent forms but no hex. "1e400" fails on ec or isfinite,
    // and "1 " fails because ptr stops at the space.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v);
}

// After '+', a '-' is always refused here. from_chars reports "2147483648" as out of range, and
// the ptr check refuses "1.5" or "1x".
bool ReferenceInt(std::string_view t, std::int32_t& v) {
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (t.empty() || t.front() == '+' || t.front() == '-') return false;
    }
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

TEST(Numbers, ShortPathsMatchFromChars) {
    // A fixed seed makes a failing token come back on every run.
    std::mt19937 rng(2024);
    // Mostly digits, so that many tokens are numbers of every length the short paths take.
    const std::string alphabet = "0123456789012345678901234567890123456789..--+eEx ";
    for (int n = 0; n < 200000; ++n) {
        std::string t;
        // Lengths run from 0 to 20, so the empty token is among the inputs.
        for (int len = static_cast<int>(rng() % 21); len > 0; --len)
            t += alphabet[rng() % alphabet.size()];
        for (const bool field : {false, true}) {
            double got = 1.5, want = 1.5;
            const bool ok = field ? ParseFieldRealToken(t, got) : ParseRealToken(t, got);
            ASSERT_EQ(ok, ReferenceReal(t, want, field)) << '"' << t << '"' << field;
            if (ok) {
                // memcmp compares bit patterns, so a -0.0 against 0.0, which EXPECT_EQ would
                // accept, counts as a mismatch.
                ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << t << '"';
            }
        }
        std::int32_t got = 7, want = 7;
        const bool ok = ParseIntToken(t, got);
        // ASSERT ends the test at the first differing token instead of reporting thousands.
        ASSERT_EQ(ok, ReferenceInt(t, want)) << '"' << t << '"';
        if (ok) {
            ASSERT_EQ(got, want) << '"' << t << '"';
        }
    }
}

}  // namespace
}  // namespace qel::detail
