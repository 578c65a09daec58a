// Centre, box and nearest-atom searches, extents with the mean bond length, PCA rotation,
// principal axes of chosen atoms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/support.h>

#include "table_builder.h"

namespace qel {
namespace {

using testing::Bond;

// A point handed to Place as x, y, z; read-back coordinates are compared with it exactly.
struct P {
    float x, y, z;
};

// Adds one carbon per point, numbered 1, 2, ... in order, and stores x, y, z in Coords slots 1 to
// 3, where GetCoords reads them back. The bonds are joined afterwards, so bond ends name positions
// in points counted from 1.
void Place(TCTab& t, const std::vector<P>& points, const std::vector<Bond>& bonds = {}) {
    for (const auto& p : points) {
        CTElem e;
        e.AtNum = 6;
        e.Coords[1] = p.x;
        e.Coords[2] = p.y;
        e.Coords[3] = p.z;
        t.AddAtom(e);
    }
    for (const auto& b : bonds) t.MakeConnection(b.a, b.b, b.type);
}

TEST(CalcMolCenter, EmptyTableAndUnweightedMean) {
    // Starting at 7 shows that the empty table writes 0 into the outputs rather than leaving them.
    double x = 7, y = 7, z = 7;
    TCTab empty;
    empty.CalcMolCenter(x, y, z);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
    TCTab t;
    // The unweighted mean of (0,0,0) and (2,4,6) is (1,2,3).
    Place(t, {{0, 0, 0}, {2, 4, 6}});
    t.CalcMolCenter(x, y, z);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, 3.0);
}

TEST(FindAtomInBox, HighestAtomInsideEdgesIncludedNegativeWidthEmpty) {
    TCTab t;
    Place(t, {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}, {50, 50, 50}});
    struct Case {
        double x, y, z, dx, dy, dz;
        std::int32_t atom;
    };
    const Case cases[] = {
        {0.5, 0.5, 0.5, 1, 1, 1, 2},     // atoms 1 and 2 inside: the higher one
        {1, 0, 0, 1, 0, 0, 3},           // atoms 1 and 3 on the edge |x - X| = DX
        {10, 10, 10, 1, 1, 1, -1},       // nothing inside
        {0, 0, 0, -1, 1, 1, -1},         // negative half-width admits no atom
        {0, 0, 0, 1e9, 1e9, 1e9, 4},     // everything inside
    };
    // The result is the highest-numbered atom within every half-width, edges included. In the
    // second case the centre is (1,0,0) with half-widths (1,0,0). Atoms 1 and 3 lie exactly 1 away
    // in x, and atom 2 fails on y, so the answer is 3.
    for (const auto& c : cases) {
        EXPECT_EQ(t.FindAtomInBox(c.x, c.y, c.z, c.dx, c.dy, c.dz), c.atom)
            << c.x << " " << c.dx;
    }
    TCTab empty;
    EXPECT_EQ(empty.FindAtomInBox(0, 0, 0, 1e9, 1e9, 1e9), -1);
}

TEST(FindClosestAtom, TiesKeepTheLowerAtomEmptyTableGivesMaxDouble) {
    TCTab t;
    Place(t, {{-1, 0, 0}, {1, 0, 0}, {0, 3, 4}});
    std::int32_t atom = -1;
    double dist = -1;
    // Atoms 1 and 2 are both 1 away; the tie keeps atom 1.
    t.FindClosestAtom(0, 0, 0, atom, dist);
    EXPECT_EQ(atom, 1);
    EXPECT_EQ(dist, 1.0);
    // (0,3,4.5) is 0.5 from atom 3, a distance taken over all three axes.
    t.FindClosestAtom(0, 3, 4.5, atom, dist);
    EXPECT_EQ(atom, 3);
    EXPECT_EQ(dist, 0.5);
    TCTab empty;
    // With no atoms the outputs are still written: atom 0 and the largest double.
    empty.FindClosestAtom(0, 0, 0, atom, dist);
    EXPECT_EQ(atom, 0);
    EXPECT_EQ(dist, uc_MaxDouble);
}

// The expected extents, atom means and the mean bond length that CalcMolExtents returns.
struct ExtentsCase {
    const char* name;
    std::vector<P> points;
    std::vector<Bond> bonds;
    double xmin, ymin, xmax, ymax, xmean, ymean, bond;
};

class ExtentsCases : public ::testing::TestWithParam<ExtentsCase> {};

TEST_P(ExtentsCases, ExtentsMeansAndMeanBondLength) {
    const auto& c = GetParam();
    TCTab t;
    Place(t, c.points, c.bonds);
    double xmin, ymin, xmax, ymax, xmean, ymean;
    const double bond = t.CalcMolExtents(xmin, ymin, xmax, ymax, xmean, ymean);
    EXPECT_DOUBLE_EQ(xmin, c.xmin);
    EXPECT_DOUBLE_EQ(ymin, c.ymin);
    EXPECT_DOUBLE_EQ(xmax, c.xmax);
    EXPECT_DOUBLE_EQ(ymax, c.ymax);
    EXPECT_DOUBLE_EQ(xmean, c.xmean);
    EXPECT_DOUBLE_EQ(ymean, c.ymean);
    EXPECT_DOUBLE_EQ(bond, c.bond);
}

// Tables of fewer than two atoms report the fixed 1, 1, 10000, 7000 box, means 5000 and 3500 and
// bond length 0, whatever the coordinates. With two or more atoms, minima stay at or below 10000
// and 7000 and maxima at or above 0. Means are atom means, not box centres: -5 and -1 give -3
// although the box runs from -5 to 0. Bond length uses x and y only, so (1,1,0) to (1.9,2.2,7)
// gives about 1.5.
INSTANTIATE_TEST_SUITE_P(
    Tables, ExtentsCases,
    ::testing::Values(
        ExtentsCase{"empty", {}, {}, 1, 1, 10000, 7000, 5000, 3500, 0},
        ExtentsCase{"single_atom_not_looked_at", {{-40, 99999, 3}}, {}, 1, 1, 10000, 7000, 5000,
                    3500, 0},
        ExtentsCase{"negative_unconnected_keep_start_maxima", {{-5, -3, 0}, {-1, -2, 0}}, {},
                    -5, -3, 0, 0, -3, -2.5, 0},
        ExtentsCase{"far_atoms_keep_start_minima", {{20000, 9000, 0}, {20001, 9001, 0}}, {},
                    10000, 7000, 20001, 9001, 20000.5, 9000.5, 0},
        ExtentsCase{"one_bond_in_the_plane", {{1, 1, 0}, {1.9f, 2.2f, 7}}, {{1, 2, 1}}, 1, 1,
                    1.9f, 2.2f, double(1.0f + 1.9f) / 2.0, double(1.0f + 2.2f) / 2.0,
                    std::sqrt(std::pow(double(1.9f) - 1, 2) + std::pow(double(2.2f) - 1, 2))},
        ExtentsCase{"all_atoms_at_one_point", {{5, 5, 5}, {5, 5, 5}, {5, 5, 5}},
                    {{1, 2, 1}, {2, 3, 1}}, 5, 5, 5, 5, 5, 5, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CalcMolExtents, BondOfLengthOneAndAHalfListedAtBothAtoms) {
    TCTab t;
    Place(t, {{0, 0, 0}, {1.5f, 0, 3}}, {{1, 2, 1}});
    double a, b, c, d, e, f;
    // The bond spans 1.5 in x while its z difference is ignored. It is stored at both atoms, and
    // averaging the two listings still gives exactly 1.5.
    EXPECT_EQ(t.CalcMolExtents(a, b, c, d, e, f), 1.5);
}

// Reads x, y, z back for atoms 1 to NAtoms in order.
std::vector<P> Coordinates(const TCTab& t) {
    std::vector<P> out;
    for (int i = 1; i <= t.NAtoms; ++i) {
        out.push_back({t.GetCoords(i, 1), t.GetCoords(i, 2), t.GetCoords(i, 3)});
    }
    return out;
}

TEST(RotateWithPCA, WholeNumbersAndIndependentOfZ) {
    const std::vector<P> flat = {{0, 0, 0}, {10, 3, 0}, {20, 1, 0}, {31, 7, 0}, {12, -9, 0}};
    std::vector<P> lifted = flat;
    // Gives the lifted points the z values 3, 14, 25, and so on. The rotated results must match
    // the flat ones in all three coordinates, so the input z plays no part.
    for (std::size_t k = 0; k < lifted.size(); ++k) lifted[k].z = 3.0f + 11.0f * float(k);
    TCTab a, b;
    Place(a, flat);
    Place(b, lifted);
    a.RotateWithPCA();
    b.RotateWithPCA();
    const auto ra = Coordinates(a), rb = Coordinates(b);
    ASSERT_EQ(ra.size(), rb.size());
    for (std::size_t k = 0; k < ra.size(); ++k) {
        EXPECT_EQ(ra[k].x, rb[k].x);
        EXPECT_EQ(ra[k].y, rb[k].y);
        EXPECT_EQ(ra[k].z, rb[k].z);
        // Every rotated coordinate must already be a whole number.
        for (float v : {ra[k].x, ra[k].y, ra[k].z}) EXPECT_EQ(v, std::nearbyint(v));
    }
    // The longest extent of the input lies along the new x axis.
    float xspan = 0, yspan = 0;
    // The largest pairwise difference along each new axis, over all atom pairs.
    for (const auto& p : ra) {
        for (const auto& q : ra) {
            xspan = std::max(xspan, std::fabs(p.x - q.x));
            yspan = std::max(yspan, std::fabs(p.y - q.y));
        }
    }
    EXPECT_GT(xspan, yspan);
}

TEST(RotateWithPCA, HalvesRoundToTheEvenNeighbour) {
    TCTab t;
    // The points lie on x and are centred on 0, so rounding meets exact halves: 2.5 goes to 2 and
    // 3.5 to 4, the even neighbours. fabs lets the axis point either way.
    Place(t, {{-3.5f, 0, 0}, {-2.5f, 0, 0}, {2.5f, 0, 0}, {3.5f, 0, 0}});
    t.RotateWithPCA();
    std::vector<float> xs;
    for (const auto& p : Coordinates(t)) {
        xs.push_back(std::fabs(p.x));
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    EXPECT_EQ(xs, (std::vector<float>{4, 2, 2, 4}));
}

TEST(RotateWithPCA, DegenerateTablesStayFinite) {
    // The tables are empty, one atom, three coincident atoms, and two points with coordinates near
    // the float limit; only NaN is checked.
    const std::vector<std::vector<P>> tables = {
        {}, {{3, 4, 5}}, {{2, 2, 0}, {2, 2, 0}, {2, 2, 0}}, {{1e30f, -1e30f, 0}, {-1e30f, 1e30f, 0}}};
    for (const auto& points : tables) {
        TCTab t;
        Place(t, points);
        t.RotateWithPCA();
        for (const auto& p : Coordinates(t)) {
            EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
        }
    }
}

// Atoms 1..3 lie along z, 4 and 5 far apart in the plane.
const std::vector<P> kChainAndOutliers = {
    {1, 2, 0}, {2, 1, 40}, {1, 3, 80}, {-200, 5, 0}, {200, -5, 0}};

// Each mask picks atom a by bit a. The axes must equal, bit for bit, those of a table holding only
// the chosen atoms in the same order; for example, 0b110100 picks atoms 2, 4 and 5. With depth
// off, the centre's z is 0 and its x and y are the chosen atoms' mean.
TEST(CalcPrincipalAxes, ChosenAtomsAreAnalysedAsATableOfThemAlone) {
    TCTab whole;
    Place(whole, kChainAndOutliers);
    struct Case {
        std::uint64_t atoms;              // bit a for atom a
        std::vector<std::size_t> chosen;  // indices into kChainAndOutliers
    };
    const Case cases[] = {
        {0b111110, {0, 1, 2, 3, 4}},
        {0b001110, {0, 1, 2}},
        {0b110100, {1, 3, 4}},
        // Bit 0 and bits beyond the table name no atom.
        {~std::uint64_t{0} << 6 | 0b001111, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atoms);
        TCTab alone;
        std::vector<P> points;
        for (std::size_t i : c.chosen) points.push_back(kChainAndOutliers[i]);
        Place(alone, points);
        double want[3][3], got[3][3], centre[3];
        ASSERT_TRUE(CalcPrincipalAxes(alone, want));
        ASSERT_TRUE(CalcPrincipalAxes(whole, c.atoms, false, got, centre));
        for (int k = 0; k < 3; ++k)
            for (int m = 0; m < 3; ++m) EXPECT_EQ(got[k][m], want[k][m]) << k << ' ' << m;
        double x = 0, y = 0, z = 0;
        alone.CalcMolCenter(x, y, z);
        EXPECT_DOUBLE_EQ(centre[0], x);
        EXPECT_DOUBLE_EQ(centre[1], y);
        EXPECT_EQ(centre[2], 0.0);
    }
}

// With depth on, atoms 1 to 3 have z 0, 40 and 80, so the centre's z is 40 and the first axis
// points along z.
TEST(CalcPrincipalAxes, DepthCountsWhenAskedForAndNoAtomFails) {
    TCTab t;
    Place(t, kChainAndOutliers);
    double axes[3][3], centre[3];
    ASSERT_TRUE(CalcPrincipalAxes(t, 0b1110, true, axes, centre));
    EXPECT_NEAR(axes[0][2], 1.0, 1e-3);  // the chain runs along z
    EXPECT_NEAR(centre[2], 40.0, 1e-12);
    // A proper rotation: axis 3 is axis 1 x axis 2.
    EXPECT_NEAR(axes[2][2], axes[0][0] * axes[1][1] - axes[0][1] * axes[1][0], 1e-12);

    // These masks name no atom: no bits, bit 0 alone, and bit 6, past the five atoms. Each call
    // must return false and leave the 7s in its outputs.
    for (const std::uint64_t none : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{1} << 6}) {
        double kept[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}}, at[3] = {7, 7, 7};
        EXPECT_FALSE(CalcPrincipalAxes(t, none, true, kept, at));
        EXPECT_EQ(kept[1][1], 7.0);
        EXPECT_EQ(at[0], 7.0);
    }
}

}  // namespace
}  // namespace qel
