/*
 * Checks the qel support helpers one at a time: blank trimming, decimal scanning with a moving
 * one-based position, sorting that reports former positions, keeping a fixed-size sorted window
 * with a parallel array, boolean text, line appending to a file, a one-based matrix that ignores
 * out-of-range cells, and principal-component rotation. Rotate shows the calling order for the
 * last of these. It fills a TMatrix with one point per second index, calls CalcPrincComp, and only
 * then reads GetEigenResult. GetEigenResult takes no matrix argument, so it gives the axes of the
 * latest CalcPrincComp call.
 */
#include <gtest/gtest.h>
#include <qel/streams.h>
#include <qel/support.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Spaces and tabs are trimmed at both ends and inner blanks are kept. Newlines are not trimmed.
TEST(Support, StripLTBlanks) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"   ", ""}, {" \t a b \t", "a b"}, {"x", "x"}, {"\nx\n", "\nx\n"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(qel::StripLTBlanks(in), out) << in;
}

// Positions are one-based: in "(CH3)12X", position 6 is '1', digits 12 are read, and pos moves to
// 8. With no digit at pos, the result is 1 and pos is unchanged. Eleven nines clamp to INT32_MAX.
TEST(Support, ScanDecimal) {
    struct Case {
        std::string s;
        std::int32_t pos, value, after;
    };
    const Case cases[] = {
        {"(CH3)12X", 6, 12, 8}, {"(CH3)", 6, 1, 6},  // past the end: no digits
        {"(CH3)X", 6, 1, 6},                         // no digit at Pos
        {"7", 1, 7, 2},         {"ab", 0, 1, 0},
        {"ab", -5, 1, -5},      {"x99999999999y", 2, INT32_MAX, 13},
    };
    for (const auto& c : cases) {
        std::int32_t pos = c.pos;
        EXPECT_EQ(qel::ScanDecimal(c.s, pos), c.value) << c.s;
        EXPECT_EQ(pos, c.after) << c.s;
    }
}

// idx is replaced, its 99 discarded, by the one-based positions each value held in the array as
// passed to that call. Equal values keep their order. The second call sorts the already sorted v,
// so 7.0 reports 4. NaN ends up last, and an empty array empties idx.
TEST(Support, SortArrayWithIndexGivesFormerPositions) {
    qel::TDoubleArray v = {6.494, 6.398, 7.0, 6.398};
    qel::TIntArray idx = {99};
    qel::SortArray(true, v, idx);
    EXPECT_EQ(v, (qel::TDoubleArray{6.398, 6.398, 6.494, 7.0}));
    EXPECT_EQ(idx, (qel::TIntArray{2, 4, 1, 3}));
    qel::SortArray(false, v, idx);
    EXPECT_EQ(v, (qel::TDoubleArray{7.0, 6.494, 6.398, 6.398}));
    EXPECT_EQ(idx, (qel::TIntArray{4, 3, 1, 2}));
    qel::TDoubleArray empty;
    qel::SortArray(true, empty, idx);
    EXPECT_TRUE(idx.empty());
    qel::TDoubleArray withNan = {NAN, 1.0, -1.0};
    qel::SortArray(true, withNan, idx);
    EXPECT_EQ(idx, (qel::TIntArray{3, 2, 1}));
}

// A false flag sorts in descending order and keeps the repeated zeros.
TEST(Support, SortIntegerArrayDescendingWithFlagFalse) {
    std::int32_t v[8] = {3, 0, 17, -2, 5, 0, 0, 9};
    qel::SortArray(std::span<std::int32_t>(v), false);
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 8),
              (std::vector<std::int32_t>{17, 9, 5, 3, 0, 0, 0, -2}));
    qel::SortArray(std::span<std::int32_t>(v), true);
    EXPECT_EQ(v[0], -2);
    EXPECT_EQ(v[7], 17);
}

TEST(Support, SortIntoArrayKeepsTheSixNearestInParallel) {
    double dist[6];
    std::int32_t atoms[6] = {};
    std::fill(std::begin(dist), std::end(dist), 2.0e9);
    const double d[] = {9.0, 4.0, 16.0, 4.0, 1.0, 25.0, 36.0, 0.5, 3e9};
    for (std::int32_t a = 1; a <= 9; ++a) {
        const std::int32_t p = qel::SortIntoArray(dist, d[a - 1], true, true);
        if (p != -1) qel::InsertIntoArray(atoms, a, p);
    }
    EXPECT_EQ(std::vector<double>(dist, dist + 6),
              (std::vector<double>{0.5, 1.0, 4.0, 4.0, 9.0, 16.0}));
    // Equal distances: the earlier atom stays first.
    EXPECT_EQ(std::vector<std::int32_t>(atoms, atoms + 6),
              (std::vector<std::int32_t>{8, 5, 2, 4, 1, 3}));
    EXPECT_EQ(qel::SortIntoArray(dist, 16.0, true, true), -1);  // not smaller than any held
    // With the last flag false, 16.0, equal to the largest value held, gets slot 5 instead of -1.
    EXPECT_EQ(qel::SortIntoArray(dist, 16.0, true, false), 5);
    EXPECT_EQ(qel::SortIntoArray(std::span<double>(), 1.0, true, true), -1);
    // Position 2 is past the end of a two-cell array, and -1 is before its start. Neither call
    // changes the array, so it still reads 1, 2.
    std::int32_t small[2] = {1, 2};
    qel::InsertIntoArray(small, 9, 2);
    qel::InsertIntoArray(small, 9, -1);
    EXPECT_EQ(small[0] * 10 + small[1], 12);
}

TEST(Support, BoolToStrAndAppendToTextFile) {
    // The second argument picks the letter case: 1 gives all capitals, 99 gives "True".
    EXPECT_EQ(qel::BoolToStr(true, 1), "TRUE");
    EXPECT_EQ(qel::BoolToStr(false, 1), "FALSE");
    EXPECT_EQ(qel::BoolToStr(true, 99), "True");
    EXPECT_EQ(qel::uc_MaxDouble, std::numeric_limits<double>::max());
    const auto path = std::filesystem::temp_directory_path() /
                      ("qel_append_" + std::to_string(::getpid()) + ".txt");
    std::filesystem::remove(path);
    qel::AppendToTextFile(path.string(), "one");
    qel::AppendToTextFile(path.string(), "two");
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    // Each call adds the text plus a newline.
    EXPECT_EQ(all.str(), "one\ntwo\n");
    std::filesystem::remove(path);
    qel::AppendToTextFile("/nonexistent/dir/x.txt", "ignored");  // failures are ignored
}

// Writes outside 1..size are dropped and reads there give 0. Resize keeps the cells that still
// fit. A negative size leaves no columns, and every read then gives 0.
TEST(Matrix, OneBasedCellsAndSafeEdges) {
    qel::TMatrix m;
    m.Resize(3, 2);
    m.SetVal(3, 2, 7.5);
    m.SetVal(0, 1, 1.0);
    m.SetVal(4, 1, 1.0);
    m.SetVal(1, 3, 1.0);
    EXPECT_EQ(m.GetVal(3, 2), 7.5);
    EXPECT_EQ(m.GetVal(0, 0) + m.GetVal(4, 1) + m.GetVal(1, 3) + m.GetVal(1, 1), 0.0);
    m.Resize(4, 3);  // keeps what fits
    EXPECT_EQ(m.GetVal(3, 2), 7.5);
    m.Resize(-1, 5);
    EXPECT_EQ(m.NrOfColumns(), 0);
    EXPECT_EQ(m.GetVal(1, 1), 0.0);
}

// Projects rows onto the axes the way a caller rotating a structure does.
std::vector<std::array<double, 3>> Rotate(const std::vector<std::array<double, 3>>& pts) {
    qel::TMatrix m;
    const auto n = static_cast<std::int32_t>(pts.size());
    // The first index runs over the three coordinates and the second over the points, matching the
    // ranges passed to CalcPrincComp.
    m.Resize(3, n);
    for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t k = 1; k <= 3; ++k) m.SetVal(k, i, pts[i - 1][k - 1]);
    }
    // CalcPrincComp centres m in place (the single-point case below reads back 0), so the
    // projection uses centred coordinates.
    EXPECT_TRUE(qel::CalcPrincComp(m, 1, 3, 1, n, 1));
    std::vector<std::array<double, 3>> out(pts.size());
    for (std::int32_t k = 1; k <= 3; ++k) {
        for (std::int32_t i = 1; i <= n; ++i) {
            double s = 0;
            // New coordinate k of point i is the dot product of the centred point with axis k.
            // GetEigenResult(k, c) is component c of that axis.
            for (std::int32_t c = 1; c <= 3; ++c) s += m.GetVal(c, i) * qel::GetEigenResult(k, c);
            out[i - 1][k - 1] = s;
        }
    }
    return out;
}

TEST(PrincComp, LongestExtentBecomesAxisOne) {
    // A line along y = x in the plane z = 0, plus a small bump across it.
    const std::vector<std::array<double, 3>> pts = {
        {0, 0, 0}, {10, 10, 0}, {20, 20, 0}, {30, 30, 0}, {14, 16, 0}};
    const auto r = Rotate(pts);
    const double s = std::sqrt(0.5);
    // The long extent lies along y = x, so axis 1 is (±√½, ±√½, 0). The sign is not fixed, so
    // absolute values are compared.
    EXPECT_NEAR(std::abs(qel::GetEigenResult(1, 1)), s, 1e-9);
    EXPECT_NEAR(std::abs(qel::GetEigenResult(1, 2)), s, 1e-9);
    EXPECT_NEAR(qel::GetEigenResult(1, 3), 0.0, 1e-12);
    // All z values are 0, so the third axis is ±z.
    EXPECT_NEAR(std::abs(qel::GetEigenResult(3, 3)), 1.0, 1e-12);
    EXPECT_GE(qel::GetEigenValue(1), qel::GetEigenValue(2));
    // Distances between rows are kept (a rotation), and the result is centred.
    double mean1 = 0;
    for (const auto& p : r) mean1 += p[0];
    // The sum of the first coordinates is zero because the input was centred.
    EXPECT_NEAR(mean1, 0.0, 1e-9);
    auto dist = [](const std::array<double, 3>& a, const std::array<double, 3>& b) {
        return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    };
    for (std::size_t i = 0; i < pts.size(); ++i) {
        for (std::size_t j = 0; j < pts.size(); ++j) {
            // Unchanged pairwise distances show the three axes are orthonormal.
            EXPECT_NEAR(dist(r[i], r[j]), dist(pts[i], pts[j]), 1e-9);
        }
    }
    // A proper rotation: the axes form a right-handed frame.
    {
        double a[3][3];
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c) a[k][c] = qel::GetEigenResult(k + 1, c + 1);
        // This is a cofactor expansion along the first row. +1 rules out a reflection, which would
        // also keep distances but give -1.
        const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
        EXPECT_NEAR(det, 1.0, 1e-9);
    }
}

TEST(PrincComp, RefusesBadRangesAndValues) {
    qel::TMatrix m;
    m.Resize(3, 2);
    // The row range 1..0 is empty.
    EXPECT_FALSE(qel::CalcPrincComp(m, 1, 3, 1, 0, 1));  // no rows
    // Column 4 lies beyond the three columns, column 0 before the first, and rows 2..3 beyond the
    // two rows.
    EXPECT_FALSE(qel::CalcPrincComp(m, 1, 4, 1, 2, 1));
    EXPECT_FALSE(qel::CalcPrincComp(m, 0, 3, 1, 2, 1));
    EXPECT_FALSE(qel::CalcPrincComp(m, 1, 3, 2, 3, 1));
    m.SetVal(1, 1, NAN);
    EXPECT_FALSE(qel::CalcPrincComp(m, 1, 3, 1, 2, 1));
    // A NaN makes the call fail before any centring takes place.
    EXPECT_TRUE(std::isnan(m.GetVal(1, 1)));  // left as it was
    qel::TMatrix one;
    one.Resize(3, 1);
    one.SetVal(1, 1, 5.0);
    EXPECT_TRUE(qel::CalcPrincComp(one, 1, 3, 1, 1, 1));
    EXPECT_EQ(one.GetVal(1, 1), 0.0);  // centred
    // Indexes outside 1..3 read as 0.
    EXPECT_EQ(qel::GetEigenResult(0, 1) + qel::GetEigenResult(1, 4), 0.0);
}

}  // namespace
