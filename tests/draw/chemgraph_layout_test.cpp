// Layout optimisation: the score terms alone, the whole score on small layouts, and the
// random search (repeatable after RandSeed, never worse than the start).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <qel/chemgraph.h>

#include "draw/chemgraph_fixture.h"
#include "draw/chemgraph_layout.h"

namespace qel {
namespace {

using test::Build;
using test::BuildRing;

class CountingGraph : public TChemGraph {
public:
    void Paint() override {
        ++Paints;
        TChemGraph::Paint();
    }
    int Paints = 0;
};

TEST(LayoutScore, TermsRewardDistanceAndPenaliseLengthAndAngleErrors) {
    EXPECT_EQ(layout::NonBondedTerm(7.5), 7.5);
    EXPECT_EQ(layout::BondLengthTerm(10.0, 10.0), 0.0);
    EXPECT_EQ(layout::BondLengthTerm(12.0, 10.0), -2.0);
    EXPECT_EQ(layout::BondLengthTerm(8.0, 10.0), -2.0);
    EXPECT_NEAR(layout::BondAngleTerm(17.32, 10.0), 0.0, 1e-12);
    EXPECT_NEAR(layout::BondAngleTerm(15.32, 10.0), -2.0, 1e-9);
}

TEST(LayoutScore, WholeScoreOnSmallLayouts) {
    TCTab mol;
    struct Case {
        const char* name;
        std::vector<test::AtomSpec> atoms;
        std::vector<test::BondSpec> bonds;
        double score;
    };
    const Case cases[] = {
        {"empty", {}, {}, 0.0},
        {"one atom", {{6, 3, 4}}, {}, 0.0},
        {"bond at length", {{6, 0, 0}, {6, 10, 0}}, {{1, 2}}, 0.0},
        {"bond too long", {{6, 0, 0}, {6, 14, 0}}, {{1, 2}}, -8.0},
        {"unbonded pair", {{6, 0, 0}, {6, 3, 4}}, {}, 5.0},
        // A straight three-atom chain: 1-3 is 20 apart, 17.32 wanted, penalised from both
        // bonds, and rewarded as an unbonded pair.
        {"straight chain", {{6, 0, 0}, {6, 10, 0}, {6, 20, 0}}, {{1, 2}, {2, 3}},
         20.0 - 2 * 0.5 * (20.0 - 17.32) * (20.0 - 17.32)},
    };
    for (const Case& c : cases) {
        Build(mol, c.atoms, c.bonds);
        EXPECT_NEAR(layout::LayoutScore(mol, 10), c.score, 1e-4) << c.name;
    }
    // z counts in the distances.
    Build(mol, {{6, 0, 0}, {6, 0, 0}}, {});
    mol.SetCoords(2, 3, 2.5f);
    EXPECT_NEAR(layout::LayoutScore(mol, 10), 2.5, 1e-6);
    // A connection only in the list of the higher-numbered atom is no bond.
    Build(mol, {{6, 0, 0}, {6, 14, 0}}, {});
    mol.EnterConn(2, 1, 1);
    EXPECT_NEAR(layout::LayoutScore(mol, 10), 14.0, 1e-6);
}

void Crowded(TCTab& mol) {
    // A chain of six squeezed onto a short line with a ring atom pile-up.
    Build(mol, {{6, 0, 0}, {6, 3, 1}, {8, 6, 0}, {6, 9, 2}, {7, 12, 0}, {6, 13, 1}},
          {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}});
}

TEST(OptimizeMolShape, SameSeedGivesTheSameLayoutAndNeverAWorseScore) {
    CountingGraph a, b;
    a.SetSuppressPaint(true);
    b.SetSuppressPaint(true);
    Crowded(a.Structure());
    Crowded(b.Structure());
    a.SetAtColor(3, 0x00FF00);
    a.SetVisAttrib(5, 3);
    const double start = layout::LayoutScore(a.Structure(), 20);
    RandSeed(1234);
    a.OptimizeMolShape(20);
    RandSeed(1234);
    b.OptimizeMolShape(20);
    for (int i = 1; i <= 6; ++i) {
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(a.Structure().GetCoords(i, k), b.Structure().GetCoords(i, k)) << i << k;
    }
    EXPECT_GT(layout::LayoutScore(a.Structure(), 20), start);
    // Only x and y move; elements, bonds and display words stay.
    EXPECT_EQ(a.GetAtColor(3), 0x00FF00u);
    EXPECT_EQ(a.GetVisAttrib(5), 3);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(a.Structure().GetCoords(i, 3), 0.0f);
    EXPECT_EQ(a.Structure().GetAtNum(3), 8);
    EXPECT_EQ(a.Structure().CheckConnect(4, 5), 1);
}

TEST(OptimizeMolShape, ScoreNeverFallsBelowTheStartOnManySeeds) {
    TChemGraph g;
    g.SetSuppressPaint(true);
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        BuildRing(g.Structure(), 7, 15.0f);
        g.Structure().MakeConnection(1, 4, 1);
        const double start = layout::LayoutScore(g.Structure(), 25);
        RandSeed(seed);
        g.OptimizeMolShape(25);
        EXPECT_GE(layout::LayoutScore(g.Structure(), 25), start) << seed;
    }
}

TEST(OptimizeMolShape, EdgeCasesLeaveWhatTheyShould) {
    // Empty structure: nothing moves, nothing paints.
    CountingGraph g;
    g.OptimizeMolShape(10);
    EXPECT_EQ(g.Paints, 0);

    // Two bonded atoms at the bond length: every move that changes the distance is undone.
    Build(g.Structure(), {{6, 0, 0}, {6, 10, 0}}, {{1, 2}});
    g.SetSuppressPaint(true);
    RandSeed(7);
    g.OptimizeMolShape(10);
    const double d = layout::AtomDistance(g.Structure(), 1, 2);
    EXPECT_NEAR(d, 10.0, 1e-4);

    // A bond length of 0 or less leaves the layout alone.
    Crowded(g.Structure());
    for (const int L : {0, -5, INT32_MIN}) {
        g.OptimizeMolShape(L);
        EXPECT_EQ(g.Structure().GetCoords(2, 1), 3.0f) << L;
    }

    // Huge steps and coordinates stay finite and keep the score.
    Crowded(g.Structure());
    const double start = layout::LayoutScore(g.Structure(), INT32_MAX);
    RandSeed(3);
    g.OptimizeMolShape(INT32_MAX);
    const double end = layout::LayoutScore(g.Structure(), INT32_MAX);
    EXPECT_TRUE(std::isfinite(end));
    EXPECT_GE(end, start);

    // Coordinates that are not finite: the layout is left as it is.
    Build(g.Structure(), {{6, std::numeric_limits<float>::infinity(), 0}, {6, 1, 0}}, {{1, 2}});
    g.OptimizeMolShape(10);
    EXPECT_EQ(g.Structure().GetCoords(2, 1), 1.0f);
}

TEST(OptimizeMolShape, EveryMoveRepaintsUnlessSuppressed) {
    CountingGraph g;
    Build(g.Structure(), {{6, 0, 0}}, {});
    const int before = g.Paints;
    RandSeed(11);
    g.OptimizeMolShape(10);
    // 100 iterations, the 50 even ones move twice: 300 coordinate writes, and one copy per
    // iteration (an accepted move is copied to the working table, which does not paint).
    EXPECT_EQ(g.Paints - before, 300);
}

}  // namespace
}  // namespace qel
