/*
 * Tests GetEDXLines in two forms. The per-element form writes an element's K, L and M line
 * energies into three doubles and returns how many it has, or -1 for elements outside its table.
 * The window form fills parallel energy and element arrays with every line in an inclusive energy
 * range, sorted by energy. The tests pin single elements, the line totals for elements 4 to 92,
 * agreement of the window with the per-element form, and the clearing of both arrays when a window
 * holds nothing.
 */
#include <gtest/gtest.h>
#include <qel/elements.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace qel;

TEST(XRayLines, OneElement) {
    const struct {
        std::int32_t z;
        std::int32_t count;
        double k, l, m;
    } cases[] = {
        {26, 2, 6.398, 0.705, 0.0},     {4, 1, 0.110, 0.0, 0.0},    {92, 2, 0.0, 13.612, 3.164},
        {44, 2, 19.233, 2.558, 0.0},    {49, 2, 0.0, 3.286, 0.368}, {53, 1, 0.0, 3.937, 0.0},
        {3, -1, 0.0, 0.0, 0.0},         {93, -1, 0.0, 0.0, 0.0},    {0, -1, 0.0, 0.0, 0.0},
        {INT32_MIN, -1, 0.0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        // The -1 seeds show that all three outputs are written, with 0.0 for a shell an element
        // lacks. This holds even when the call returns -1.
        double k = -1, l = -1, m = -1;
        EXPECT_EQ(GetEDXLines(c.z, k, l, m), c.count) << c.z;
        EXPECT_EQ(k, c.k) << c.z;
        EXPECT_EQ(l, c.l) << c.z;
        EXPECT_EQ(m, c.m) << c.z;
    }
}

TEST(XRayLines, TableHoldsTheListedNumberOfLinesPerShell) {
    std::int32_t k_count = 0, l_count = 0, m_count = 0, total = 0;
    for (std::int32_t z = 4; z <= 92; ++z) {
        double k, l, m;
        total += GetEDXLines(z, k, l, m);
        // A shell counts as present when its energy is positive, so the shell tallies add up to
        // the per-element returns: 41 + 72 + 34 = 147.
        k_count += k > 0;
        l_count += l > 0;
        m_count += m > 0;
    }
    EXPECT_EQ(k_count, 41);
    EXPECT_EQ(l_count, 72);
    EXPECT_EQ(m_count, 34);
    EXPECT_EQ(total, 147);
}

TEST(XRayLines, WindowIsSortedWithMatchingElements) {
    TDoubleArray e;
    TIntArray z;
    ASSERT_EQ(GetEDXLines(6.3, 6.5, e, z), 2);
    ASSERT_EQ(e.size(), 2u);
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(e[0], 6.398);
    EXPECT_EQ(z[0], 26);
    EXPECT_EQ(e[1], 6.494);
    EXPECT_EQ(z[1], 66);

    // Whole range: all 147 lines, ascending, each matching its element's own lines.
    const double inf = std::numeric_limits<double>::infinity();
    ASSERT_EQ(GetEDXLines(0.0, inf, e, z), 147);
    EXPECT_TRUE(std::is_sorted(e.begin(), e.end()));
    for (std::size_t i = 0; i < e.size(); ++i) {
        double k, l, m;
        GetEDXLines(z[i], k, l, m);
        EXPECT_TRUE(e[i] == k || e[i] == l || e[i] == m) << i;
        EXPECT_GT(e[i], 0.0);
    }
    // Bounds are inclusive.
    EXPECT_EQ(GetEDXLines(6.398, 6.398, e, z), 1);
    EXPECT_EQ(z.at(0), 26);
}

TEST(XRayLines, EmptyWindowsClearTheArrays) {
    // Reversed, out-of-range, non-positive and NaN bounds must all return 0 and empty the
    // pre-filled arrays rather than leave their old entries.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double lo, hi;
    } cases[] = {{6.5, 6.3}, {100.0, 200.0}, {-5.0, 0.0}, {0.0, 0.1}, {nan, 10.0}, {0.0, nan}};
    for (const auto& c : cases) {
        TDoubleArray e = {1.0, 2.0};
        TIntArray z = {1, 2, 3};
        EXPECT_EQ(GetEDXLines(c.lo, c.hi, e, z), 0) << c.lo << ' ' << c.hi;
        EXPECT_TRUE(e.empty());
        EXPECT_TRUE(z.empty());
    }
}

}  // namespace
