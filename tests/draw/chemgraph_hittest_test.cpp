// TChemGraph hit-testing on hand-made layouts: the ring and the chain next to the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include <qel/chemgraph.h>

#include "draw/chemgraph_fixture.h"

namespace qel {
namespace {

using test::Build;
using test::BuildRing;

std::set<int> RingAtoms(const RingType& r) {
    std::set<int> out;
    for (int k = 1; k <= r.NAtoms; ++k) out.insert(r.Atoms[k]);
    return out;
}

std::vector<int> ChainAtoms(const AtListType& l) {
    std::vector<int> out;
    for (int k = 1; k <= l.NAtoms; ++k) out.push_back(l.Atoms[k]);
    return out;
}

// Toluene: ring atoms 1..6 on a hexagon around (100, 100), methyl 7 to the right of atom 1.
void Toluene(TCTab& mol) {
    Build(mol,
          {{6, 120, 100}, {6, 110, 117}, {6, 90, 117}, {6, 80, 100}, {6, 90, 83}, {6, 110, 83},
           {6, 140, 100}},
          {{1, 2, 4}, {2, 3, 4}, {3, 4, 4}, {4, 5, 4}, {5, 6, 4}, {6, 1, 4}, {1, 7, 1}});
}

// Naphthalene: two hexagons sharing atoms 1 (top) and 2 (bottom) of the fusion bond at x 100.
void Naphthalene(TCTab& mol) {
    Build(mol,
          {{6, 100, 90}, {6, 100, 110}, {6, 83, 120}, {6, 66, 110}, {6, 66, 90}, {6, 83, 80},
           {6, 117, 120}, {6, 134, 110}, {6, 134, 90}, {6, 117, 80}},
          {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {2, 7}, {7, 8}, {8, 9}, {9, 10},
           {10, 1}});
}

TEST(FindRingNextToCursor, BenzeneIsFoundNearAnyOfItsAtoms) {
    TChemGraph g;
    BuildRing(g.Structure(), 6, 20.0f, 100.0f, 100.0f, 4);
    for (const auto& [x, y] : {std::pair{121.f, 100.f}, std::pair{80.f, 99.f},
                              std::pair{100.f, 100.f}, std::pair{112.f, 118.f}}) {
        RingType ring;
        g.FindRingNextToCursor(x, y, ring);
        EXPECT_EQ(RingAtoms(ring), (std::set<int>{1, 2, 3, 4, 5, 6})) << x << "," << y;
    }
}

TEST(FindRingNextToCursor, AtomOutsideAnyRingGivesNoRing) {
    TChemGraph g;
    Toluene(g.Structure());
    RingType ring;
    ring.NAtoms = 9;
    // Nearest is the methyl carbon even though the ring atom 1 is second nearest.
    g.FindRingNextToCursor(135.f, 100.f, ring);
    EXPECT_EQ(ring.NAtoms, 0);
}

TEST(FindRingNextToCursor, FusionAtomPicksTheRingOnTheCursorSide) {
    TChemGraph g;
    Naphthalene(g.Structure());
    RingType left, right;
    g.FindRingNextToCursor(97.f, 92.f, left);
    g.FindRingNextToCursor(103.f, 92.f, right);
    EXPECT_EQ(RingAtoms(left), (std::set<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(RingAtoms(right), (std::set<int>{1, 2, 7, 8, 9, 10}));
}

TEST(FindRingNextToCursor, EmptyAndTinyStructures) {
    TChemGraph g;
    RingType ring;
    ring.NAtoms = 5;
    g.FindRingNextToCursor(0.f, 0.f, ring);
    EXPECT_EQ(ring.NAtoms, 0);
    // Three atoms in a triangle: fewer than six nearest atoms.
    BuildRing(g.Structure(), 3);
    g.FindRingNextToCursor(100.f, 100.f, ring);
    EXPECT_EQ(RingAtoms(ring), (std::set<int>{1, 2, 3}));
}

TEST(FindChainNexttoCursor, UnbranchedChainsRunFromTheLeftEnd) {
    TChemGraph g;
    // n-Hexane numbered out of order, drawn left to right: 3 1 2 5 6 4 by x.
    Build(g.Structure(),
          {{6, 20, 0}, {6, 40, 10}, {6, 0, 10}, {6, 100, 0}, {6, 60, 0}, {6, 80, 10}},
          {{3, 1}, {1, 2}, {2, 5}, {5, 6}, {6, 4}});
    AtListType list;
    const auto n = g.FindChainNexttoCursor(41.f, 9.f, list);
    EXPECT_EQ(n, 6);
    EXPECT_EQ(n, list.NAtoms);
    EXPECT_EQ(ChainAtoms(list), (std::vector<int>{3, 1, 2, 5, 6, 4}));
}

TEST(FindChainNexttoCursor, ChainsStopAtBranchAtoms) {
    TChemGraph g;
    Toluene(g.Structure());
    AtListType list;
    EXPECT_EQ(g.FindChainNexttoCursor(141.f, 100.f, list), 2);
    EXPECT_EQ(ChainAtoms(list), (std::vector<int>{1, 7}));

    // Methylcyclohexane: around the ring both ways, ending at the substituted atom twice.
    Build(g.Structure(),
          {{6, 120, 100}, {6, 110, 117}, {6, 90, 117}, {6, 80, 100}, {6, 90, 83}, {6, 110, 83},
           {6, 140, 100}},
          {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {1, 7}});
    const auto n = g.FindChainNexttoCursor(79.f, 100.f, list);
    EXPECT_EQ(n, 7);
    const auto chain = ChainAtoms(list);
    EXPECT_EQ(chain.front(), 1);
    EXPECT_EQ(chain.back(), 1);
    EXPECT_EQ(std::set<int>(chain.begin(), chain.end()), (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST(FindChainNexttoCursor, ClosedRingsEndAfterOneRound) {
    // Every atom has exactly two connections: the walk must stop when it comes back.
    struct Case {
        const char* name;
        int size;
        int bondType;
    };
    for (const Case& c : {Case{"cyclohexane", 6, 1}, Case{"benzene", 6, 4},
                          Case{"macrocycle", 30, 1}, Case{"largest ring", 63, 1},
                          Case{"cyclopropane", 3, 1}}) {
        TChemGraph g;
        BuildRing(g.Structure(), c.size, 60.0f, 100.0f, 100.0f, c.bondType);
        AtListType list;
        const auto n = g.FindChainNexttoCursor(161.f, 100.f, list);
        EXPECT_EQ(n, c.size) << c.name;
        EXPECT_EQ(list.NAtoms, n) << c.name;
        const auto chain = ChainAtoms(list);
        EXPECT_EQ(static_cast<int>(std::set<int>(chain.begin(), chain.end()).size()), c.size)
            << c.name << ": every ring atom once";
        EXPECT_TRUE(std::find(chain.begin(), chain.end(), 1) != chain.end()) << c.name;
        // Neighbours in the list are bonded: the ring is listed in ring order.
        for (std::size_t k = 1; k < chain.size(); ++k)
            EXPECT_NE(g.Structure().CheckConnect(chain[k - 1], chain[k]), 0) << c.name << k;
    }
}

TEST(FindChainNexttoCursor, SingleAtomAndNoCandidate) {
    TChemGraph g;
    AtListType list;
    EXPECT_EQ(g.FindChainNexttoCursor(0.f, 0.f, list), 1);  // empty table
    EXPECT_EQ(list.Atoms[1], 0);

    Build(g.Structure(), {{6, 0, 0}, {8, 50, 50}}, {});
    EXPECT_EQ(g.FindChainNexttoCursor(49.f, 49.f, list), 1);
    EXPECT_EQ(list.Atoms[1], 2);

    // Every atom has three connections (a tetrahedron): no chain atom, the list holds 0.
    Build(g.Structure(), {{6, 0, 0}, {6, 10, 0}, {6, 0, 10}, {6, 10, 10}},
          {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}});
    EXPECT_EQ(g.FindChainNexttoCursor(5.f, 5.f, list), 1);
    EXPECT_EQ(list.Atoms[1], 0);
}

TEST(FindChainNexttoCursor, MalformedConnectionListsStillEnd) {
    TChemGraph g;
    Build(g.Structure(), {{6, 0, 0}, {6, 10, 0}, {6, 20, 0}}, {});
    // One-sided and duplicated entries: 1 lists 2 twice, 2 lists 1 twice.
    TCTab& m = g.Structure();
    m.SetConnTo(1, 1, 2);
    m.SetConnTo(1, 2, 2);
    m.SetConnTo(2, 1, 1);
    m.SetConnTo(2, 2, 1);
    m.SetConnTo(3, 1, 40);  // a neighbour that is not an atom
    AtListType list;
    for (const float x : {0.f, 10.f, 20.f}) {
        const auto n = g.FindChainNexttoCursor(x, 0.f, list);
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 63);
    }
}

}  // namespace
}  // namespace qel
