// Joining and linking fragments by their marker bytes; terminal atoms and chain stripping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qel/ctab.h>

#include "table_builder.h"

namespace qel {
namespace {

using testing::Bond;
using testing::Build;
using testing::Ring;

// Neighbours of an atom as (atom, type) pairs in slot order.
std::vector<std::pair<int, int>> Conns(const TCTab& t, int atom) {
    // Scans all MaxConn slots rather than stopping at the first empty one, which GetConnTo reports
    // as 0; gaps are skipped and the remaining order is slot order.
    std::vector<std::pair<int, int>> out;
    for (int j = 1; j <= MaxConn; ++j) {
        if (t.GetConnTo(atom, j) != 0) out.emplace_back(t.GetConnTo(atom, j), t.GetTypConn(atom, j));
    }
    return out;
}

using Pairs = std::vector<std::pair<int, int>>;

// Builds n carbons bonded 1-2, 2-3 and so on with single bonds; n = 0 gives an empty table.
void Chain(TCTab& t, int n) {
    std::string atoms;
    std::vector<Bond> bonds;
    for (int k = 1; k <= n; ++k) {
        atoms += "C ";
        if (k > 1) bonds.push_back({k - 1, k, 1});
    }
    Build(t, atoms, bonds);
}

// Atom 3 of t and atom 1 of the fragment share flag 5, so the fragment's N+ merges into atom 3:
// the merged atom takes the fragment's element, isotope and charge and keeps its old bonds. The
// fragment's O is appended as atom 5 with the double bond.
TEST(JoinFragment, FlaggedAtomMergesWithTheMarkedAtomOthersAreAppended) {
    TCTab t;
    Chain(t, 4);
    t.SetAtFlag(3, 5);
    TCTab frag;
    Build(frag, "N+ O", {{1, 2, 2}});
    frag.SetAtFlag(1, 5);
    frag.SetAtWeight(1, 15);
    t.JoinFragment(frag);
    ASSERT_EQ(t.NAtoms, 5);
    EXPECT_EQ(t.GetAtNum(3), 7);
    EXPECT_EQ(t.GetAtWeight(3), 15);
    EXPECT_EQ(t.GetCharge(3), 1);
    EXPECT_EQ(t.GetAtFlag(3), 5);
    EXPECT_EQ(t.GetAtNum(5), 8);
    EXPECT_EQ(Conns(t, 3), (Pairs{{2, 1}, {4, 1}, {5, 2}}));
    EXPECT_EQ(Conns(t, 5), (Pairs{{3, 2}}));
    EXPECT_EQ(frag.NAtoms, 2);  // the fragment is not changed
    EXPECT_EQ(frag.GetConnTo(1, 1), 2);
}

// Flag 9 is on atoms 1 and 4; the fragment's flagged atom merges into atom 4, so the O becomes
// atom 5 bonded to 4 and atom 1 is left as it was.
TEST(JoinFragment, TwoCandidatesTakeTheHigherAtom) {
    TCTab t;
    Chain(t, 4);
    t.SetAtFlag(1, 9);
    t.SetAtFlag(4, 9);
    TCTab frag;
    Build(frag, "C O", {{1, 2, 1}});
    frag.SetAtFlag(1, 9);
    t.JoinFragment(frag);
    EXPECT_EQ(Conns(t, 4), (Pairs{{3, 1}, {5, 1}}));
    EXPECT_EQ(Conns(t, 1), (Pairs{{2, 1}}));
}

// With no flags nothing merges: the fragment arrives as atoms 4 and 5, keeping its internal bond
// and gaining no bond to the base chain.
TEST(JoinFragment, UnflaggedFragmentIsAppendedUnconnected) {
    TCTab t;
    Chain(t, 3);
    TCTab frag;
    Build(frag, "O N", {{1, 2, 1}});
    t.JoinFragment(frag);
    ASSERT_EQ(t.NAtoms, 5);
    EXPECT_EQ(Conns(t, 3), (Pairs{{2, 1}}));
    EXPECT_EQ(Conns(t, 4), (Pairs{{5, 1}}));
    EXPECT_EQ(Conns(t, 5), (Pairs{{4, 1}}));
}

// The fragment atom whose flag has no partner is dropped, so O and N become atoms 3 and 4, and
// both lose their only bonds because those led to the dropped atom.
TEST(JoinFragment, FlagWithoutPartnerDropsTheAtomAndItsBonds) {
    TCTab t;
    Chain(t, 2);
    TCTab frag;
    Build(frag, "O S N", {{1, 2, 1}, {2, 3, 1}});
    frag.SetAtFlag(2, 7);  // no atom here carries 7
    t.JoinFragment(frag);
    ASSERT_EQ(t.NAtoms, 4);
    EXPECT_EQ(t.GetAtNum(3), 8);
    EXPECT_EQ(t.GetAtNum(4), 7);
    EXPECT_TRUE(Conns(t, 3).empty());
    EXPECT_TRUE(Conns(t, 4).empty());
}

// 62 + 3 would make 65 atoms, but only one is added, so the table stops at 63 atoms and the bond
// to the refused atom is not written.
TEST(JoinFragment, ExcessAtomsAreRefusedAtCapacity) {
    TCTab t;
    Chain(t, 62);
    TCTab frag;
    Chain(frag, 3);
    t.JoinFragment(frag);
    ASSERT_EQ(t.NAtoms, 63);
    EXPECT_TRUE(Conns(t, 63).empty());  // its partner 64 does not exist
    EXPECT_EQ(Conns(t, 62), (Pairs{{61, 1}}));
}

TEST(JoinFragment, JoiningATableIntoItself) {
    TCTab t;
    Chain(t, 3);
    t.SetAtFlag(1, 4);
    t.JoinFragment(t);
    // Atom 1 meets itself; atoms 2 and 3 come again as 4 and 5.
    ASSERT_EQ(t.NAtoms, 5);
    EXPECT_EQ(Conns(t, 1), (Pairs{{2, 1}, {4, 1}}));
    EXPECT_EQ(Conns(t, 4), (Pairs{{1, 1}, {5, 1}}));
}

// Unlike JoinFragment, nothing is merged: the fragment is appended whole (O as 5, C as 6) and a
// single bond joins atoms 4 and 5, which carry the same flag. The link is entered after the
// fragment's own bonds, so atom 5 lists its double bond first. DispWord is set on the fragment to
// show that it is copied too.
TEST(LinkFragment, SharedFlagsBecomeSingleBondsListedAtBothAtoms) {
    TCTab t;
    Chain(t, 4);
    t.SetAtFlag(4, 2);
    TCTab frag;
    Build(frag, "O C", {{1, 2, 2}});
    frag.SetAtFlag(1, 2);
    auto e = frag.GetAtomEntries(2);
    e.DispWord = 0x1234;
    frag.SetAtomEntries(2, e);
    t.LinkFragment(frag);
    ASSERT_EQ(t.NAtoms, 6);
    EXPECT_EQ(Conns(t, 4), (Pairs{{3, 1}, {5, 1}}));
    EXPECT_EQ(Conns(t, 5), (Pairs{{6, 2}, {4, 1}}));
    EXPECT_EQ(Conns(t, 6), (Pairs{{5, 2}}));
    EXPECT_EQ(t.GetAtomEntries(6).DispWord, 0x1234u);
}

TEST(LinkFragment, RefusesWhatDoesNotFit) {
    struct Case {
        int base, frag, expected;
    };
    // The expected counts show the link adds all of the fragment or nothing: 40 + 24 = 64 is
    // refused whole, while 40 + 23 and 0 + 63 reach 63 exactly, and a full table takes no more
    // atoms.
    for (const Case c : {Case{40, 24, 40}, Case{40, 23, 63}, Case{0, 63, 63}, Case{63, 1, 63}}) {
        TCTab t, frag;
        Chain(t, c.base);
        Chain(frag, c.frag);
        t.LinkFragment(frag);
        EXPECT_EQ(t.NAtoms, c.expected) << c.base << "+" << c.frag;
    }
    TCTab t, garbage;
    Chain(t, 3);
    // A negative atom count on the fragment leaves the target unchanged.
    garbage.NAtoms = -5;
    t.LinkFragment(garbage);
    EXPECT_EQ(t.NAtoms, 3);
}

// Linking to itself appends copies of atoms 1 and 2 as 3 and 4 with their bond, then links 2 and
// 4, the two atoms carrying flag 1; atom 4 lists 3 first because the copied bond is entered before
// the link.
TEST(LinkFragment, LinkingATableToItself) {
    TCTab t;
    Chain(t, 2);
    t.SetAtFlag(2, 1);
    t.LinkFragment(t);
    ASSERT_EQ(t.NAtoms, 4);
    EXPECT_EQ(Conns(t, 2), (Pairs{{1, 1}, {4, 1}}));
    EXPECT_EQ(Conns(t, 3), (Pairs{{4, 1}}));
    EXPECT_EQ(Conns(t, 4), (Pairs{{3, 1}, {2, 1}}));
}

// The cases show the search returns the first atom numbered at or after start that has exactly one
// connection, or 0 if there is none. A start below 1 acts as 1 (-100 gives 1), a start past the
// last atom gives 0, and a ring such as benzene has no end atom.
TEST(FindNextEndAtom, FirstAtomWithOneConnectionFromTheStart) {
    TCTab propane;
    Chain(propane, 3);
    TCTab benzene;
    Build(benzene, "C C C C C C", Ring(1, 6, 4, 4));
    struct Case {
        const TCTab* t;
        int start, expected;
    };
    for (const Case c : {Case{&propane, 1, 1}, Case{&propane, 2, 3}, Case{&propane, 4, 0},
                         Case{&propane, 0, 1}, Case{&propane, -100, 1}, Case{&benzene, 1, 0}}) {
        EXPECT_EQ(c.t->FindNextEndAtom(c.start), c.expected) << c.start;
    }
}

// Left is the atom count StripfromChains must return, and the table must keep that many atoms
// after stripping.
struct StripCase {
    const char* name;
    const char* atoms;
    std::vector<Bond> bonds;
    int left;
};

class StripCases : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripCases, LeavesRingsPathsAndIsolatedAtoms) {
    TCTab t;
    Build(t, GetParam().atoms, GetParam().bonds);
    EXPECT_EQ(t.StripfromChains(), GetParam().left);
    EXPECT_EQ(t.NAtoms, GetParam().left);
    // No remaining atom may have exactly one bond, so every dangling end must have been removed.
    for (int i = 1; i <= t.NAtoms; ++i) EXPECT_NE(t.GetNBonds(i), 1) << i;
}

// Atom 1 bonded to atoms 2..11; once the ten leaves are stripped the centre has no bonds left and
// is removed as well, so 0 atoms remain.
std::vector<Bond> Star10() {
    std::vector<Bond> b;
    for (int k = 2; k <= 11; ++k) b.push_back({1, k, 1});
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Tables, StripCases,
    ::testing::Values(
        StripCase{"toluene", "C C C C C C C", Ring(1, 6, 4, 4) + std::vector<Bond>{{1, 7, 1}}, 6},
        StripCase{"biphenyl", "C C C C C C C C C C C C",
                  Ring(1, 6, 4, 4) + Ring(7, 6, 4, 4) + std::vector<Bond>{{1, 7, 1}}, 12},
        StripCase{"propane", "C C C", {{1, 2, 1}, {2, 3, 1}}, 0},
        StripCase{"two_unconnected_atoms", "C O", {}, 2},
        StripCase{"single_atom", "C", {}, 0},
        StripCase{"empty", "", {}, 0},
        StripCase{"atom_with_ten_connections", "C C C C C C C C C C C", Star10(), 0},
        StripCase{"ring_with_long_tail", "C C C C C C C C C",
                  Ring(1, 5, 1, 1) + std::vector<Bond>{{3, 6, 1}, {6, 7, 1}, {7, 8, 1}, {8, 9, 2}},
                  5}),
    [](const auto& info) { return std::string(info.param.name); });

// Each bond is entered at one atom only, so every atom lists one neighbour and looks like a chain
// end; the call must still finish and report 0.
TEST(StripfromChains, OneSidedConnectionsDoNotHang) {
    TCTab t;
    Build(t, "C C C", {});
    t.EnterConn(1, 2, 1);
    t.EnterConn(2, 3, 1);
    t.EnterConn(3, 1, 1);  // a one-way triangle: every atom lists exactly one neighbour
    EXPECT_EQ(t.StripfromChains(), 0);
}

}  // namespace
}  // namespace qel
