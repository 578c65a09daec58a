// The readers' number tokens take a short path for plain decimals; it must give exactly what
// std::from_chars gives, and refuse exactly what it refuses.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "io/line_cursor.h"
#include "io/mdl_common.h"

namespace {

using qel::detail::ParseFieldIntToken;
using qel::detail::ParseFieldRealToken;

// The reading every token must agree with: an optional '+', then the whole rest as a number.
bool ReferenceReal(std::string_view t, double& v) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty()) return false;
    const char c = t.front();
    if (!(c == '-' || c == '.' || (c >= '0' && c <= '9'))) return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(v);
}

bool ReferenceInt(std::string_view t, std::int32_t& v) {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return false;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

void ExpectSame(const std::string& t) {
    double got = 1.5, want = 1.5;
    const bool ok = ParseFieldRealToken(t, got);
    ASSERT_EQ(ok, ReferenceReal(t, want)) << '"' << t << '"';
    if (ok) {
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << t << "\" " << got << " vs " << want;
    }
    std::int32_t gi = 7, wi = 7;
    const bool oki = ParseFieldIntToken(t, gi);
    ASSERT_EQ(oki, ReferenceInt(t, wi)) << '"' << t << '"';
    if (oki) {
        EXPECT_EQ(gi, wi) << '"' << t << '"';
    }
}

TEST(NumberTokens, AgreeWithFromCharsOnSpecialForms) {
    for (const char* t :
         {"0", "-0", "-0.0000", "+1.5", "+-1", "++1", "-", ".", "-.", "1.", ".5", "-.5", "1.2.3",
          "1e3", "1E-2", "-1.5e+2", "inf", "-inf", "nan", "1x", "x1", "123456789", "-123456789",
          "1234567890", "2147483647", "2147483648", "-2147483648", "-2147483649",
          "999999999999999", "9999999999999999", "0.000000000000001", "12345678.1234567",
          "123456789012345.6", "00000000000000000001", "1.00000000000000000000001", ""}) {
        ExpectSame(t);
    }
}

TEST(NumberTokens, AgreeWithFromCharsOnRandomDecimals) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> len(0, 17), digit(0, 9), coin(0, 3);
    for (int n = 0; n < 200000; ++n) {
        std::string t;
        if (coin(rng) == 0) t += '-';
        const int before = len(rng), after = len(rng);
        for (int i = 0; i < before; ++i) t += static_cast<char>('0' + digit(rng));
        if (coin(rng) != 0) {
            t += '.';
            for (int i = 0; i < after; ++i) t += static_cast<char>('0' + digit(rng));
        }
        ExpectSame(t);
        if (HasFatalFailure()) return;
    }
}

// Coordinate fields of atom lines, mostly of the fixed "xxxxx.xxxx" form with its variations
// (sign, blanks, digits moved or replaced): each must read as the field's stripped text would.
TEST(NumberTokens, CoordinateFieldsReadAsTheirText) {
    std::mt19937 rng(777);
    const std::string alphabet = "     ---0123456789012345678901234567890123456789..+e\tx/:";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> coin(0, 3), digit(0, 9), width(0, 4);
    auto randomField = [&] {
        std::string field;
        if (coin(rng) == 0) {  // random characters
            for (int i = 0; i < 10; ++i) field += alphabet[pick(rng)];
            return field;
        }
        // the fixed form with a random integer part
        std::string whole;
        if (coin(rng) == 0) whole += '-';
        for (int i = width(rng); i > 0; --i) whole += static_cast<char>('0' + digit(rng));
        if (whole.size() > 5) whole.resize(5);
        field = std::string(5 - whole.size(), ' ') + whole + '.';
        for (int i = 0; i < 4; ++i) field += static_cast<char>('0' + digit(rng));
        return field;
    };
    for (int n = 0; n < 100000; ++n) {
        // Three fields of their own on a full line (mostly all of the fixed form), and the
        // first of them alone on a line that ends with it.
        std::string fields[3] = {randomField(), randomField(), randomField()};
        double want[3] = {0.0, 0.0, 0.0};
        bool numeric[3];
        for (int d = 0; d < 3; ++d) {
            const std::string_view text = qel::detail::StripBlanks(fields[d]);
            numeric[d] = text.empty() || ReferenceReal(text, want[d]);
        }
        const std::string line = fields[0] + fields[1] + fields[2] + " C   0  0";
        const qel::detail::AtomFields f = qel::detail::CutAtomLine(line);
        qel::detail::CoordWork xyz(1);
        xyz.Set(1, f);
        ASSERT_EQ(f.Numeric, numeric[0] && numeric[1] && numeric[2]) << '"' << line << '"';
        for (int d = 0; d < 3; ++d) {
            if (!numeric[d]) continue;
            const double got = xyz.Read(1, d);
            ASSERT_EQ(std::memcmp(&got, &want[d], sizeof(double)), 0)
                << '"' << line << "\", field " << d;
        }
        const qel::detail::AtomFields alone = qel::detail::CutAtomLine(fields[0]);
        xyz.Set(1, alone);
        ASSERT_EQ(alone.Numeric, numeric[0]) << '"' << fields[0] << '"';
        if (numeric[0]) {
            const double got = xyz.Read(1, 0);
            ASSERT_EQ(std::memcmp(&got, &want[0], sizeof(double)), 0)
                << '"' << fields[0] << '"';
        }
    }
}

}  // namespace
