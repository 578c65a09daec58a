// Fragments, comparison, geometry and assembly on tables filled with raw, inconsistent entries
// (neighbour numbers beyond the table, one-sided and duplicated connections, gaps, odd bond
// types): every call stays inside the tables and terminates.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include <qel/analysis.h>
#include <qel/ctab.h>

namespace qel {
namespace {

// Each table gets a random atom count from 0 to MaxAtoms, and each atom gets from 0 to MaxConn
// filled slots. Connections are written on one side only, so neighbour lists are usually not
// symmetric. Bond types range from 0 to 6 and coordinates are whole numbers from -1000 to 1000.
void FillRaw(TCTab& t, std::mt19937& rng) {
    // Repeating 6 makes carbon three times as likely as any other single entry.
    static constexpr std::uint8_t kElements[] = {0, 1, 6, 6, 6, 7, 8, 11, 16, 17, 35, 53, 200};
    // pick(n) returns 0..n-1 and needs n > 0; pick(t.NAtoms) below runs only inside the atom loop,
    // where NAtoms is at least 1.
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    t.Clear();
    t.NAtoms = pick(MaxAtoms + 1);
    for (int i = 1; i <= t.NAtoms; ++i) {
        CTElem e;
        // The array holds one-byte entries, so sizeof gives the entry count.
        e.AtNum = kElements[pick(sizeof kElements)];
        e.AtFlag = static_cast<std::uint8_t>(pick(4));
        e.Charge = static_cast<std::int8_t>(pick(5) - 2);
        const int slots = pick(MaxConn + 1);
        for (int j = 1; j <= slots; ++j) {
            // Mostly real neighbours, sometimes empty slots, numbers beyond the table or self.
            const int kind = pick(10);
            // In one case in ten each, a slot gets 0, any byte from 0 to 255 (often beyond NAtoms)
            // or the atom itself; otherwise it gets a neighbour in 1..NAtoms.
            e.ConnTo[j] = static_cast<std::uint8_t>(kind == 0   ? 0
                                                    : kind == 1 ? pick(256)
                                                    : kind == 2 ? i
                                                                : 1 + pick(t.NAtoms));
            e.TypConn[j] = static_cast<std::uint8_t>(pick(7));
        }
        for (int k = 1; k <= 3; ++k) e.Coords[k] = static_cast<float>(pick(2001) - 1000);
        t.SetAtomEntries(i, e);
    }
}

// The fixed seed makes all 300 rounds repeat exactly from run to run.
TEST(RawTables, EveryOperationStaysInBoundsAndTerminates) {
    std::mt19937 rng(12345);
    TCTab a, b;
    for (int round = 0; round < 300; ++round) {
        FillRaw(a, rng);
        FillRaw(b, rng);
        // This loop also passes FrgTypeCount itself, which the clamping test below stops short of.
        for (int k = 0; k <= FrgTypeCount; ++k) {
            EXPECT_GE(a.FragmentCount(static_cast<FrgType>(k)), 0);
        }
        // Atom numbers from -1 to MaxAtoms+2 cover bad indices on both sides; any code that comes
        // back must also be accepted by FragmentStr.
        for (int i = -1; i <= MaxAtoms + 2; ++i) {
            std::int32_t shells = 0;
            const std::int32_t code = a.FragmentCode(i, shells);
            EXPECT_GE(code, -2);
            FragmentStr(code);
        }
        // Results from here to the joins are not checked; each call only has to return.
        a.CompareWith(b);
        double x, y, z, x2, y2, m1, m2;
        a.CalcMolCenter(x, y, z);
        a.CalcMolExtents(x, y, z, x2, y2, m1);
        std::int32_t atom = 0;
        a.FindClosestAtom(1, 2, 3, atom, m2);
        a.FindAtomInBox(0, 0, 0, 500, 500, 500);
        a.FindNextEndAtom(-3);

        // a and b may each hold up to MaxAtoms atoms, so joining and linking them must cap the
        // count.
        TCTab joined;
        joined.CopyFrom(a);
        joined.JoinFragment(b);
        EXPECT_LE(joined.NAtoms, MaxAtoms);
        joined.LinkFragment(b);
        EXPECT_LE(joined.NAtoms, MaxAtoms);
        joined.RotateWithPCA();
        const std::int32_t left = joined.StripfromChains();
        EXPECT_GE(left, 0);
        EXPECT_LE(left, MaxAtoms);
    }
}

// Two bonded carbons, with NAtoms forced below zero and above the capacity.
TEST(RawTables, AtomCountOutsideTheCapacityIsClamped) {
    TCTab t;
    CTElem e;
    e.AtNum = 6;
    t.AddAtom(e);
    t.AddAtom(e);
    t.MakeConnection(1, 2, 1);
    for (std::int32_t n : {-5, 64, 1000}) {
        t.NAtoms = n;
        for (int k = 0; k < FrgTypeCount; ++k) t.FragmentCount(static_cast<FrgType>(k));
        double x, y, z, x2, y2, m;
        t.CalcMolCenter(x, y, z);
        t.CalcMolExtents(x, y, z, x2, y2, m);
        t.FindAtomInBox(0, 0, 0, 1, 1, 1);
        t.FindNextEndAtom(1);
        t.RotateWithPCA();
        TCTab other;
        // For every forced count, linking the damaged table leaves the empty target at zero atoms.
        other.LinkFragment(t);
        EXPECT_EQ(other.NAtoms, 0);
    }
}

}  // namespace
}  // namespace qel
