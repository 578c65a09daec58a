// 2D coordinates: grid units, regular rings, and the quality of the layouts of real records
// read from their SMILES.
#include "analysis/coords2d.h"

#include <gtest/gtest.h>
#include <qel/smiles.h>

#include <cmath>
#include <random>

#include "ctab/graph_view.h"
#include "io/smiles_util.h"

namespace qel {
namespace {

using layout2d::Point;

// Summary of one layout: two flags from the fault count and the worst bond-length error in
// bond-length units.
struct Quality {
    bool close = false;  // two atoms nearer than half a bond
    bool crossing = false;
    double worstBond = 0;  // largest |length - 1| of a bond
};

// Builds the layout graph from the table, lays it out with default options, counts faults with a
// 0.5 closeness limit and measures every bond. Each bond is seen from both ends, which does not
// change the maximum; a bond drawn at 1.03 gives worstBond 0.03.
Quality Check(const TCTab& t, layout2d::Graph& g, std::vector<Point>& p) {
    layout2d::BuildGraph(detail::TabGraph(t), g);
    EXPECT_TRUE(layout2d::LayOut(g, {}, p));
    Quality q;
    const layout2d::Faults f = layout2d::CountFaults(g, p, 0.5);
    q.close = f.CloseAtoms > 0;
    q.crossing = f.Crossings > 0;
    // Adjacency is stored compactly: the neighbours of atom a are Nbr[Start[a]] up to
    // Nbr[Start[a+1] - 1], indexed from 0.
    for (std::int32_t a = 0; a < g.AtomCount(); ++a)
        for (std::int32_t h = g.Adj.Start[a]; h < g.Adj.Start[a + 1]; ++h) {
            const Point d{p[a].x - p[g.Adj.Nbr[h]].x, p[a].y - p[g.Adj.Nbr[h]].y};
            q.worstBond = std::max(q.worstBond, std::abs(std::hypot(d.x, d.y) - 1));
        }
    return q;
}

// Includes disconnected inputs (two rings, a salt) and a single atom, which must also lay out with
// no close atoms or crossings and with every bond within 0.05 of unit length.
TEST(Coords2D, SmallMoleculesHaveUnitBondsAndNoContacts) {
    const char* cases[] = {
        "CCCCCCCCCC",
        "c1ccccc1",
        "c1ccc2ccccc2c1",
        "C1CCC2(CC1)CCCC2",
        "CC(C)(C)C",
        "c1ccc2c(c1)ccc1ccccc12",
        "OC(=O)CC(O)(CC(=O)O)C(=O)O",
        "C#CC#CC",
        "C1CC1.C1CC1",
        "CC(=O)Oc1ccccc1C(=O)O",
        "Cn1cnc2c1c(=O)n(C)c(=O)n2C",
        "[Na+].[Cl-]",
        "C",
    };
    for (const char* s : cases) {
        TCTab t;
        ASSERT_TRUE(ReadSmiles(s, t)) << s;
        layout2d::Graph g;
        std::vector<Point> p;
        const Quality q = Check(t, g, p);
        EXPECT_FALSE(q.close) << s;
        EXPECT_FALSE(q.crossing) << s;
        EXPECT_LT(q.worstBond, 0.05) << s;
    }
}

// The grid-based fault count against a plain count over every pair, on random drawings.
TEST(Coords2D, FaultCountAgreesWithEveryPairCompared) {
    // The fixed seed makes the 40 random drawings the same on every run.
    std::mt19937 rng(7);
    for (int trial = 0; trial < 40; ++trial) {
        TCTab t;
        ASSERT_TRUE(
            ReadSmiles(trial % 2 ? "c1ccc2ccccc2c1CCC(=O)NC1CC1" : "CC(C)CCCC1CCCCC1OCCN", t));
        layout2d::Graph g;
        layout2d::BuildGraph(detail::TabGraph(t), g);
        const std::int32_t n = g.AtomCount();
        // The coordinate range runs from 2.5 to 6.5 as trial % 5 grows, so the drawings vary from
        // crowded to sparse.
        std::uniform_real_distribution<double> coord(0, 2.5 + trial % 5);
        std::vector<Point> p(static_cast<std::size_t>(n));
        for (Point& q : p) q = {coord(rng), coord(rng)};
        auto bonded = [&](int a, int b) {
            for (std::int32_t h = g.Adj.Start[a]; h < g.Adj.Start[a + 1]; ++h)
                if (g.Adj.Nbr[h] == b) return true;
            return false;
        };
        // Sign of the cross product says on which side of line o-a point b lies; values within
        // 1e-9 of zero count as collinear.
        auto side = [](Point o, Point a, Point b) {
            const double c = (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
            return c > 1e-9 ? 1 : c < -1e-9 ? -1 : 0;
        };
        int close = 0, crossings = 0;
        std::vector<std::pair<int, int>> bonds;
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b) {
                // Bonded pairs are never counted as close; only non-bonded pairs nearer than 0.4
                // are.
                if (bonded(a, b))
                    bonds.emplace_back(a, b);
                else if (std::hypot(p[a].x - p[b].x, p[a].y - p[b].y) < 0.4)
                    ++close;
            }
        for (std::size_t i = 0; i < bonds.size(); ++i)
            for (std::size_t j = i + 1; j < bonds.size(); ++j) {
                const auto [a, b] = bonds[i];
                const auto [c, d] = bonds[j];
                // Bonds sharing an atom are skipped, and a crossing needs strictly opposite sides
                // in both tests, so touching or collinear bonds are not counted.
                if (a == c || a == d || b == c || b == d) continue;
                crossings += side(p[a], p[b], p[c]) * side(p[a], p[b], p[d]) < 0 &&
                             side(p[c], p[d], p[a]) * side(p[c], p[d], p[b]) < 0;
            }
        const layout2d::Faults f = layout2d::CountFaults(g, p, 0.4);
        EXPECT_EQ(f.CloseAtoms, close) << trial;
        EXPECT_EQ(f.Crossings, crossings) << trial;
    }
}

TEST(Coords2D, CoordinatesGoOntoTheDrawingGrid) {
    TCTab t;
    ASSERT_TRUE(ReadSmiles("CCO", t));
    int notes = 0;
    // Counts change notifications, so the check below can require exactly one for the whole
    // computation.
    t.OnChange = [&](TObject*) { ++notes; };
    ASSERT_TRUE(Compute2DCoords(t));
    EXPECT_EQ(notes, 1);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int a = 1; a <= t.NAtoms; ++a) {
        const double x = t.GetCoords(a, 1), y = t.GetCoords(a, 2);
        EXPECT_EQ(t.GetCoords(a, 3), 0.0f);
        // Each x must already be a whole number, that is, on the drawing grid.
        EXPECT_EQ(x, std::nearbyint(x));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // The cases expect the drawing moved so its lower corner is at 0 and scaled until it spans 800
    // in x or 600 in y, whichever limit is reached first.
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_TRUE(maxX == 800 || maxY == 600) << maxX << " " << maxY;
    EXPECT_TRUE(t.GetCoordsPresent());

    TCTab empty;
    // A table with no atoms gets no coordinates and reports failure.
    EXPECT_FALSE(Compute2DCoords(empty));
}

TEST(Coords2D, RealRecordsReadFromSmilesLayOutCleanly) {
    // An empty list means the shared data files were not found.
    const auto& records = testing_smiles::RealRecords();
    if (records.empty()) GTEST_SKIP() << "shared data not found";
    int judged = 0, bad = 0, shown = 0;
    for (const auto& rec : records) {
        TCTab t;
        // Each record is written as canonical SMILES and read back, so the layout starts from the
        // table the SMILES reader builds.
        ASSERT_TRUE(ReadSmiles(WriteSmiles(*rec, {.Canonical = true}), t));
        layout2d::Graph g;
        std::vector<Point> p;
        const Quality q = Check(t, g, p);
        ++judged;
        if (q.close || q.crossing) {
            ++bad;
            if (++shown <= 5)
                std::printf("  crowded: %s\n", WriteSmiles(*rec, {.Canonical = true}).c_str());
        }
    }
    std::printf("  %d of %d records (bridged ring systems included) are crowded\n", bad, judged);
    // At most one crowded record in 50: 3 bad of 150 passes, 4 fails.
    EXPECT_LE(bad * 50, judged);  // at least 98% clean
}

}  // namespace
}  // namespace qel
