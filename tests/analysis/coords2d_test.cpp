// 2D coordinates: grid units, regular rings, and the quality of the layouts of real records
// read from their SMILES.
#include <gtest/gtest.h>

#include <qel/smiles.h>

#include <bit>
#include <cmath>

#include "analysis/coords2d.h"
#include "analysis/cycles.h"
#include "io/smiles_util.h"

namespace qel {
namespace {

using layout2d::Point;

double Dist(const std::vector<Point>& p, int a, int b) {
    return std::hypot(p[static_cast<std::size_t>(a)].x - p[static_cast<std::size_t>(b)].x,
                      p[static_cast<std::size_t>(a)].y - p[static_cast<std::size_t>(b)].y);
}

// Two rings of the smallest set share more than one bond's atoms: a bridged system.
bool Bridged(const detail::MolGraph& g) {
    std::vector<detail::Cycle> all, sssr;
    detail::ShortestCycles(g, all);
    detail::SmallestRingSet(g, all, sssr);
    for (std::size_t i = 0; i < sssr.size(); ++i)
        for (std::size_t j = i + 1; j < sssr.size(); ++j) {
            const detail::AtomSet s = sssr[i].set & sssr[j].set;
            if (std::popcount(s) > 2) return true;
            if (std::popcount(s) == 2) {
                const int a = std::countr_zero(s);
                if (!(g.adj[a] & (s & ~(detail::AtomSet{1} << a)))) return true;
            }
        }
    return false;
}

struct Quality {
    bool close = false;    // two atoms nearer than half a bond
    bool crossing = false;
    double worstBond = 0;  // largest |length - 1| of a bond
};

Quality Check(const detail::MolGraph& g, const std::vector<Point>& p) {
    Quality q;
    for (int a = 0; a < g.n; ++a) {
        for (int b = a + 1; b < g.n; ++b) {
            const double d = Dist(p, a, b);
            if (d < 0.5) q.close = true;
            if (g.adj[a] & (detail::AtomSet{1} << b)) q.worstBond = std::max(q.worstBond, std::abs(d - 1));
        }
    }
    const detail::AtomSet all = g.n == 64 ? ~detail::AtomSet{0} : (detail::AtomSet{1} << g.n) - 1;
    q.crossing = layout2d::BondCrossings(g, p, all) > 0;
    return q;
}

TEST(Coords2D, SmallMoleculesHaveUnitBondsAndNoContacts) {
    const char* cases[] = {
        "CCCCCCCCCC", "c1ccccc1", "c1ccc2ccccc2c1", "C1CCC2(CC1)CCCC2", "CC(C)(C)C",
        "c1ccc2c(c1)ccc1ccccc12", "OC(=O)CC(O)(CC(=O)O)C(=O)O", "C#CC#CC", "C1CC1.C1CC1",
        "CC(=O)Oc1ccccc1C(=O)O", "Cn1cnc2c1c(=O)n(C)c(=O)n2C", "[Na+].[Cl-]", "C",
    };
    for (const char* s : cases) {
        TCTab t;
        ASSERT_TRUE(ReadSmiles(s, t)) << s;
        detail::MolGraph g;
        g.Build(t);
        std::vector<Point> p;
        ASSERT_TRUE(layout2d::LayOut(g, p));
        const Quality q = Check(g, p);
        EXPECT_FALSE(q.close) << s;
        EXPECT_FALSE(q.crossing) << s;
        EXPECT_LT(q.worstBond, 0.05) << s;
    }
}

TEST(Coords2D, CoordinatesGoOntoTheDrawingGrid) {
    TCTab t;
    ASSERT_TRUE(ReadSmiles("CCO", t));
    int notes = 0;
    t.OnChange = [&](TObject*) { ++notes; };
    ASSERT_TRUE(Compute2DCoords(t));
    EXPECT_EQ(notes, 1);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int a = 1; a <= t.NAtoms; ++a) {
        const double x = t.GetCoords(a, 1), y = t.GetCoords(a, 2);
        EXPECT_EQ(t.GetCoords(a, 3), 0.0f);
        EXPECT_EQ(x, std::nearbyint(x));
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_TRUE(maxX == 800 || maxY == 600) << maxX << " " << maxY;
    EXPECT_TRUE(t.GetCoordsPresent());

    TCTab empty;
    EXPECT_FALSE(Compute2DCoords(empty));
}

TEST(Coords2D, RealRecordsReadFromSmilesLayOutCleanly) {
    const auto& records = testing_smiles::RealRecords();
    if (records.empty()) GTEST_SKIP() << "shared data not found";
    int judged = 0, bad = 0, shown = 0;
    for (const auto& rec : records) {
        TCTab t;
        ASSERT_TRUE(ReadSmiles(WriteSmiles(*rec, {.Canonical = true}), t));
        detail::MolGraph g;
        g.Build(t);
        if (Bridged(g)) continue;
        std::vector<Point> p;
        ASSERT_TRUE(layout2d::LayOut(g, p));
        const Quality q = Check(g, p);
        ++judged;
        if (q.close || q.crossing) {
            ++bad;
            if (++shown <= 5) std::printf("  crowded: %s\n", WriteSmiles(*rec, {.Canonical = true}).c_str());
        }
    }
    std::printf("  %d of %d records without bridged rings are crowded\n", bad, judged);
    EXPECT_LE(bad * 50, judged);  // at least 98% clean
}

}  // namespace
}  // namespace qel
