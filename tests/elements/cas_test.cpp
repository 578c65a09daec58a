/*
 * Tests the CAS registry number helpers on int32 values: the check digit, the hyphenated text
 * form, parsing that text back, and a round trip between format and parse. Parsing is checked both
 * for whether it accepts the text and for what it writes to its output, including the cases where
 * it leaves the output alone.
 */
#include <gtest/gtest.h>
#include <qel/elements.h>

#include <cstdint>
#include <string>

namespace {

using namespace qel;

// The check digit is the sum of the other digits weighted 1, 2, 3 and so on from the right, taken
// mod 10. For 7732185 that is 8·1 + 1·2 + 2·3 + 3·4 + 7·5 + 7·6 = 105, so the last digit must be
// 5. Zero passes with an empty body and digit 0, while 1 and 9 fail. The negatives listed all
// fail.
TEST(CASNumbers, CheckDigit) {
    const struct {
        std::int32_t n;
        bool ok;
    } cases[] = {
        {7732185, true},   {64175, true},       {7732186, false},    {0, true},
        {1, false},        {9, false},          {50000, true},       {71432, true},
        {58082, true},     {2147483647, false}, {2147483640, false}, {-1, false},
        {-7732185, false}, {INT32_MIN, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckCASNr(c.n), c.ok) << c.n;
    // The largest valid number below the 32-bit limit: the body 214748364 sums to 173.
    EXPECT_TRUE(CheckCASNr(2147483643));
}

// The number is padded to at least four digits and split as rest, two, one. So 5 becomes 0005 and
// then 0-00-5, 123 becomes 0-12-3, and the negatives listed give an empty string.
TEST(CASNumbers, FormatPadsToFourDigitsAndInsertsHyphens) {
    const struct {
        std::int32_t n;
        const char* text;
    } cases[] = {
        {7732185, "7732-18-5"},
        {64175, "64-17-5"},
        {5, "0-00-5"},
        {0, "0-00-0"},
        {1234, "1-23-4"},
        {123, "0-12-3"},
        {7732186, "7732-18-6"},
        {2147483647, "2147483-64-7"},
        {-5, ""},
        {INT32_MIN, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatCASNr(c.n), c.text) << c.n;
}

TEST(CASNumbers, ConvertChecksFormThenDigits) {
    // A sentinel that none of the accepted cases produces, so an untouched output can be told from
    // a written one.
    constexpr std::int32_t kUnchanged = -42;
    const struct {
        std::string text;
        bool ok;
        std::int32_t number;  // kUnchanged: output left alone
    } cases[] = {
        {"7732-18-5", true, 7732185},
        {"  7732-18-5  ", true, 7732185},
        {"7732-18-6", false, 7732186},
        {"7732-185", false, kUnchanged},
        {"7732-1-85", false, kUnchanged},
        {"7732-18-55", false, kUnchanged},
        {"7732-1a-5", false, kUnchanged},
        {"64-17-5", true, 64175},
        {"-00-0", true, 0},
        {"0-00-0", true, 0},
        {"-18-5", false, 185},
        {"", false, kUnchanged},
        {"   ", false, kUnchanged},
        {"7732185", false, kUnchanged},
        {"7732--18-5", false, kUnchanged},
        {"7732-18-5-", false, kUnchanged},
        {"--------", false, kUnchanged},
        {"7-7-3-2-18-5", false, kUnchanged},
        {"\t7732-18-5", false, kUnchanged},
        {"7732-18-5\n", false, kUnchanged},
        {"77 32-18-5", false, kUnchanged},
        {"7732-18- 5", false, kUnchanged},
        {"+7732-18-5", true, 7732185},
        {"++7732-18-5", false, kUnchanged},
        {"0x1f-18-5", false, kUnchanged},
        {"\xC3\xA4-18-5", false, kUnchanged},
        // Near and beyond the 32-bit limit.
        {"2147483-64-3", true, 2147483643},
        {"2147483-64-7", false, 2147483647},
        {"2147483-64-8", false, kUnchanged},
        {"9999999999-99-9", false, kUnchanged},
        {"00000000000000000000007732-18-5", true, 7732185},
        {"123456789012345678901234567890-12-3", false, kUnchanged},
    };
    for (const auto& c : cases) {
        // A failed digit check still writes the parsed number: 7732-18-6 gives 7732186, and -18-5
        // gives 185 because 8·1 + 1·2 = 10 ends in 0, not 5. A failed form check leaves the output
        // at the sentinel.
        std::int32_t number = kUnchanged;
        EXPECT_EQ(ConvertStrToCASNr(c.text, number), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(number, c.number) << '"' << c.text << '"';
    }
}

TEST(CASNumbers, FormatThenConvertRoundTrips) {
    // 100000002 is skipped by the check below: its body weighted from the right sums to 1·8 = 8,
    // not 2.
    for (std::int32_t n : {0, 50000, 64175, 7732185, 2147483643, 100000002}) {
        if (!CheckCASNr(n)) continue;
        std::int32_t back = -1;
        EXPECT_TRUE(ConvertStrToCASNr(FormatCASNr(n), back)) << n;
        EXPECT_EQ(back, n);
    }
}

}  // namespace
