/*
 * Exercises the connection table TCTab through its public setters and structure edits, counting
 * OnChange notifications to pin down exactly which operations raise one. Atom builds carbon
 * entries, Build joins them symmetrically, and List reads back neighbour lists; Build can run
 * inside a Counted object because AddAtom and MakeConnection never notify. Atom deletion, the most
 * intricate edit, is checked on hand-traced cases and also against RefTable, an unbounded
 * step-by-step reimplementation, over random structures. The last test compares
 * CTElem::Connections() with a plain slot scan.
 */
#include <gtest/gtest.h>
#include <qel/ctab.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using qel::CTElem;
using qel::TCTab;

// A table whose notifications are counted.
struct Counted {
    TCTab tab;
    // Incremented once per OnChange; tests read it right after an operation, so a count of one
    // means exactly one notification.
    int changes = 0;
    Counted() {
        // The handler captures this, so a Counted object is only used where it was built; it also
        // checks that the table passes itself as sender.
        tab.OnChange = [this](qel::TObject* sender) {
            EXPECT_EQ(sender, &tab);
            ++changes;
        };
    }
};

// Fills connection slots 1, 2, ... in list order, since slot indices start at 1; the casts keep
// only the low 8 bits of each neighbour and type.
CTElem Atom(std::uint8_t atnum, std::vector<std::pair<int, int>> conns = {}) {
    CTElem e;
    e.AtNum = atnum;
    int k = 1;
    for (auto [n, t] : conns) {
        e.ConnTo[k] = static_cast<std::uint8_t>(n);
        e.TypConn[k] = static_cast<std::uint8_t>(t);
        ++k;
    }
    return e;
}

// Neighbour list of an atom as (neighbour, type) pairs in slot order, slots 1..10.
std::vector<std::pair<int, int>> List(const TCTab& t, int atom) {
    std::vector<std::pair<int, int>> out;
    // Empty slots are skipped, so the result does not show where holes sit; tests that care about
    // packing also read GetConnTo directly.
    for (int k = 1; k <= qel::MaxConn; ++k) {
        if (t.GetConnTo(atom, k) != 0)
            out.emplace_back(t.GetConnTo(atom, k), t.GetTypConn(atom, k));
    }
    return out;
}

// Builds a symmetric structure from bonds (a, b, type) over n carbon atoms.
void Build(TCTab& t, int n, const std::vector<std::tuple<int, int, int>>& bonds) {
    // Bond endpoints are table indices starting at 1, so on an empty table they name the n atoms
    // just added.
    for (int i = 0; i < n; ++i) ASSERT_TRUE(t.AddAtom(Atom(6)));
    // MakeConnection writes both sides, which is what makes the result symmetric.
    for (auto [a, b, ty] : bonds)
        ASSERT_TRUE(t.MakeConnection(a, b, static_cast<std::uint8_t>(ty)));
}

TEST(CTab, NewTableIsEmpty) {
    TCTab t;
    EXPECT_EQ(t.NAtoms, 0);
    EXPECT_EQ(t.StrucName, "");
    EXPECT_EQ(t.GetCASNr(), "0-00-0");
    EXPECT_EQ(t.CoordUnit, qel::CoordUnitType::cuUnknown);
    EXPECT_FALSE(t.GetCoordsPresent());
    CTElem cleared;
    qel::ClearCTElem(cleared);
    EXPECT_EQ(cleared.DispWord, 0x80000000u);
    // Zero, negative, 63 and larger indices all return the same cleared element on a new table.
    for (int i : {-1, 0, 1, 63, 64, 1000}) EXPECT_EQ(t.GetAtomEntries(i), cleared) << i;
}

TEST(CTab, OutOfRangeIndicesReadZeroAndWriteNothing) {
    Counted c;
    Build(c.tab, 2, {{1, 2, 1}});
    const TCTab& t = c.tab;
    const CTElem before1 = t.GetAtomEntries(1);
    const CTElem before2 = t.GetAtomEntries(2);
    // Indices 3 and 63 lie past NAtoms = 2; after the writes the getters must still read zero, and
    // no notification may be raised.
    for (int i : {-1, 0, 3, 63, 64, INT32_MIN, INT32_MAX}) {
        c.tab.SetAtNum(i, 8);
        c.tab.SetAtWeight(i, 1);
        c.tab.SetAtFlag(i, 1);
        c.tab.SetAttrib(i, 1);
        c.tab.SetCharge(i, 1);
        c.tab.SetConnTo(i, 1, 2);
        c.tab.SetTypConn(i, 1, 2);
        c.tab.SetCoords(i, 1, 5.0f);
        c.tab.SetAtomEntries(i, Atom(7));
        EXPECT_EQ(t.GetAtNum(i) + t.GetAtWeight(i) + t.GetAtFlag(i) + t.GetAttrib(i), 0);
        EXPECT_EQ(t.GetCharge(i), 0);
        EXPECT_EQ(t.GetConnTo(i, 1) + t.GetTypConn(i, 1) + t.GetNBonds(i), 0);
        EXPECT_EQ(t.GetCoords(i, 1), 0.0f);
        EXPECT_EQ(t.CheckConnect(i, 1), 0);
        // AtomRef on a bad index yields an element with the cleared DispWord rather than a real
        // atom.
        EXPECT_EQ(t.AtomRef(i).DispWord, 0x80000000u);
    }
    // Slots and axes out of range on a valid atom.
    for (int s : {-1, 0, 11, 64}) {
        // Slots run 1..10 and coordinate axes 1..3, so zero, negatives and anything larger are
        // ignored.
        c.tab.SetConnTo(1, s, 2);
        c.tab.SetTypConn(1, s, 2);
        c.tab.SetCoords(1, s, 5.0f);
        EXPECT_EQ(t.GetConnTo(1, s) + t.GetTypConn(1, s), 0);
        EXPECT_EQ(t.GetCoords(1, s), 0.0f);
    }
    c.tab.SetCoords(1, 4, 5.0f);
    EXPECT_EQ(t.GetCoords(1, 4), 0.0f);
    // Atomic numbers 0, 104 and 255 are rejected silently; 103 is the largest value the test sees
    // accepted.
    c.tab.SetAtNum(1, 0);
    c.tab.SetAtNum(1, 104);
    c.tab.SetAtNum(1, 255);
    EXPECT_EQ(c.changes, 0);
    EXPECT_EQ(t.GetAtomEntries(1), before1);
    EXPECT_EQ(t.GetAtomEntries(2), before2);
    c.tab.SetAtNum(1, 103);
    EXPECT_EQ(t.GetAtNum(1), 103);
    EXPECT_EQ(c.changes, 1);
}

// Each operation runs on a fresh two-atom table; Build raises nothing, so the counter starts at
// zero. Even a CAS number that fails its check raises one notification, and Clear and CopyFrom
// each raise exactly one.
TEST(CTab, NotificationTable) {
    // Each operation with the number of notifications it raises on a two-atom table.
    const std::vector<std::pair<std::string, std::function<void(TCTab&)>>> ops = {
        {"SetAtNum", [](TCTab& t) { t.SetAtNum(1, 8); }},
        {"SetAtWeight", [](TCTab& t) { t.SetAtWeight(1, 13); }},
        {"SetAtFlag", [](TCTab& t) { t.SetAtFlag(1, 1); }},
        {"SetAttrib", [](TCTab& t) { t.SetAttrib(1, 1); }},
        {"SetCharge", [](TCTab& t) { t.SetCharge(1, -1); }},
        {"SetConnTo", [](TCTab& t) { t.SetConnTo(1, 2, 2); }},
        {"SetTypConn", [](TCTab& t) { t.SetTypConn(1, 1, 2); }},
        {"SetCoords", [](TCTab& t) { t.SetCoords(1, 3, 1.5f); }},
        {"SetAtomEntries", [](TCTab& t) { t.SetAtomEntries(2, Atom(9)); }},
        {"SetCASNr valid", [](TCTab& t) { t.SetCASNr("7732-18-5"); }},
        {"SetCASNr invalid", [](TCTab& t) { t.SetCASNr("7732-18-4"); }},
        {"SetCoordsPresent(false)", [](TCTab& t) { t.SetCoordsPresent(false); }},
        {"Clear", [](TCTab& t) { t.Clear(); }},
        {"CopyFrom",
         [](TCTab& t) {
             TCTab o;
             t.CopyFrom(o);
         }},
        {"Changed", [](TCTab& t) { t.Changed(); }},
    };
    // Structural edits change the table without notifying, as does SetCoordsPresent(true), which
    // stores nothing; StrucName is a plain field, so assigning it bypasses OnChange.
    const std::vector<std::pair<std::string, std::function<void(TCTab&)>>> silent = {
        {"AddAtom", [](TCTab& t) { t.AddAtom(Atom(6)); }},
        {"DeleteAtom", [](TCTab& t) { t.DeleteAtom(1); }},
        {"EnterConn", [](TCTab& t) { t.EnterConn(1, 2, 2); }},
        {"MakeConnection", [](TCTab& t) { t.MakeConnection(1, 2, 0); }},
        {"MakeSymmetricConnections", [](TCTab& t) { t.MakeSymmetricConnections(); }},
        {"ClearAttributes", [](TCTab& t) { t.ClearAttributes(); }},
        {"SetCoordsPresent(true)", [](TCTab& t) { t.SetCoordsPresent(true); }},
        {"StrucName", [](TCTab& t) { t.StrucName = std::string(1, 'x'); }},
        {"getters",
         [](TCTab& t) {
             (void)(t.GetAtNum(1) + t.GetNBonds(1) + t.GetCoordsPresent());
             (void)t.GetCASNr();
         }},
    };
    for (const auto& [name, op] : ops) {
        Counted c;
        Build(c.tab, 2, {{1, 2, 1}});
        op(c.tab);
        EXPECT_EQ(c.changes, 1) << name;
    }
    for (const auto& [name, op] : silent) {
        Counted c;
        Build(c.tab, 2, {{1, 2, 1}});
        op(c.tab);
        EXPECT_EQ(c.changes, 0) << name;
    }
}

TEST(CTab, ClearNotifiesWithTheTableAlreadyEmpty) {
    TCTab t;
    Build(t, 3, {{1, 2, 1}});
    t.StrucName = std::string(1, 'x');
    t.SetCASNr("7732-18-5");
    int seen = -1;
    // OnChange from Clear runs after the reset, so the handler sees zero atoms, an empty name and
    // CAS value 0; seen starts at -1 to show the handler ran.
    t.OnChange = [&](qel::TObject*) {
        seen = t.NAtoms + static_cast<int>(t.StrucName.size()) + t.CASNrValue();
    };
    t.Clear();
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(t.GetAtomEntries(1).AtNum, 0);
}

TEST(CTab, AddAtomRefusesA64thAtomAndPacksItsList) {
    TCTab t;
    CTElem e = Atom(6);
    e.ConnTo[3] = 5;  // slots 1 and 2 empty
    e.TypConn[3] = 2;
    e.Coords[3] = 7.0f;
    e.DispWord = 0x12;
    ASSERT_TRUE(t.AddAtom(e));
    // AddAtom packs the neighbour list, moving the lone entry from slot 3 to slot 1.
    EXPECT_EQ(List(t, 1), (std::vector<std::pair<int, int>>{{5, 2}}));
    EXPECT_EQ(t.GetConnTo(1, 1), 5);
    EXPECT_EQ(t.AtomRef(1).DispWord, 0x80000000u);  // DispWord is not taken from the entry
    // Coordinates are kept as given, here on axis 3.
    EXPECT_EQ(t.GetCoords(1, 3), 7.0f);
    while (t.NAtoms < 63) ASSERT_TRUE(t.AddAtom(Atom(8)));
    // A copy taken before the refused add lets every index, including 64, be compared afterwards.
    TCTab before;
    before.CopyFrom(t);
    // With 63 atoms the table is full; AddAtom returns false and changes nothing.
    EXPECT_FALSE(t.AddAtom(Atom(7)));
    EXPECT_EQ(t.NAtoms, 63);
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(t.GetAtomEntries(i), before.GetAtomEntries(i));
}

TEST(CTab, EnterConnRetypesAndDropsAnEleventhNeighbour) {
    TCTab t;
    Build(t, 12, {});
    t.EnterConn(1, 2, 1);
    // A second EnterConn to the same neighbour retypes its slot instead of adding one.
    t.EnterConn(1, 2, 2);
    EXPECT_EQ(List(t, 1), (std::vector<std::pair<int, int>>{{2, 2}}));
    t.EnterConn(1, 2, 0x103);  // low 8 bits
    EXPECT_EQ(t.CheckConnect(1, 2), 3);
    // Neighbours 0, 64 and -1, and atoms 64 and 0, are all ignored, leaving one bond.
    for (int n : {0, 64, -1}) t.EnterConn(1, n, 1);
    t.EnterConn(64, 1, 1);
    t.EnterConn(0, 1, 1);
    EXPECT_EQ(t.GetNBonds(1), 1);
    t.EnterConn(1, 40, 1);  // a neighbour still to come is allowed
    EXPECT_EQ(t.GetNBonds(1), 2);
    // Atom 1 holds 2 and 40; adding 3..11 fills the ten slots with 3..10, and 11 is dropped
    // without error.
    for (int n = 3; n <= 11; ++n) t.EnterConn(1, n, 1);
    EXPECT_EQ(t.GetNBonds(1), 10);
    t.EnterConn(1, 12, 2);
    EXPECT_EQ(t.GetNBonds(1), 10);
    EXPECT_EQ(t.CheckConnect(1, 12), 0);
    t.EnterConn(1, 2, 1);  // retyping in a full list still works
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
    EXPECT_TRUE(t.MakeConnection(12, 1, 1));  // one side dropped, still true
    EXPECT_EQ(t.CheckConnect(12, 1), 1);
    // Atom 12 records the bond while the full atom 1 does not, so the bond is one-sided.
    EXPECT_EQ(t.CheckConnect(1, 12), 0);
}

TEST(CTab, MakeConnectionRemovesAndPacks) {
    TCTab t;
    Build(t, 11, {});
    for (int n = 2; n <= 11; ++n)
        ASSERT_TRUE(t.MakeConnection(1, n, static_cast<std::uint8_t>(n % 4 + 1)));
    // Type 0 removes the bond from both sides and shifts later slots down, emptying slot 10.
    EXPECT_TRUE(t.MakeConnection(1, 2, 0));
    std::vector<std::pair<int, int>> expect;
    for (int n = 3; n <= 11; ++n) expect.emplace_back(n, n % 4 + 1);
    EXPECT_EQ(List(t, 1), expect);
    EXPECT_EQ(t.GetConnTo(1, 10), 0);
    EXPECT_EQ(t.GetTypConn(1, 10), 0);
    EXPECT_TRUE(List(t, 2).empty());
    EXPECT_FALSE(t.MakeConnection(1, 2, 0));  // not connected any more
    // Index 0 and index 12, past NAtoms = 11, are rejected.
    EXPECT_FALSE(t.MakeConnection(0, 2, 1));
    EXPECT_FALSE(t.MakeConnection(1, 12, 1));
    EXPECT_FALSE(t.MakeConnection(3, 3, 1));  // no bond to itself
    // The refused self-bond leaves atom 3 with its one bond to atom 1.
    EXPECT_EQ(t.GetNBonds(3), 1);
}

TEST(CTab, MakeSymmetricConnectionsLowerAtomWins) {
    TCTab t;
    Build(t, 3, {});
    t.EnterConn(1, 2, 2);
    t.EnterConn(2, 1, 1);
    t.EnterConn(3, 1, 3);  // one side only
    // Where the sides disagree, the lower-numbered atom's type is copied to the other; a one-sided
    // entry is mirrored into the next free slot, so atom 1 lists 3 after 2.
    t.MakeSymmetricConnections();
    EXPECT_EQ(t.CheckConnect(1, 2), 2);
    EXPECT_EQ(t.CheckConnect(2, 1), 2);
    EXPECT_EQ(t.CheckConnect(1, 3), 3);
    EXPECT_EQ(List(t, 1), (std::vector<std::pair<int, int>>{{2, 2}, {3, 3}}));
}

TEST(CTab, DeleteAtomBridgesAndRenumbers) {
    // Chain 1-2(single)-3(double): each side gets the type D had towards the far atom.
    TCTab chain;
    Build(chain, 3, {{1, 2, 1}, {2, 3, 2}});
    // Atom 1 takes over the link to 3 with type 2, atom 3 the link to 1 with type 1, and then atom
    // 3, the last, is renumbered 2.
    chain.DeleteAtom(2);
    EXPECT_EQ(chain.NAtoms, 2);
    EXPECT_EQ(List(chain, 1), (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(List(chain, 2), (std::vector<std::pair<int, int>>{{1, 1}}));
    // The vacated last index reads as a cleared element.
    EXPECT_EQ(chain.GetAtomEntries(3), TCTab().GetAtomEntries(1));

    // Triangle: the bridged duplicate goes.
    TCTab tri;
    Build(tri, 3, {{1, 2, 1}, {2, 3, 1}, {1, 3, 1}});
    // The bridge would give atom 1 a second entry for atom 2; only one survives.
    tri.DeleteAtom(3);
    EXPECT_EQ(List(tri, 1), (std::vector<std::pair<int, int>>{{2, 1}}));
    EXPECT_EQ(List(tri, 2), (std::vector<std::pair<int, int>>{{1, 1}}));
}

TEST(CTab, DeleteFirstAndLastAtom) {
    TCTab t;
    Build(t, 4, {{1, 2, 1}, {2, 3, 2}, {3, 4, 3}});
    for (int i = 1; i <= 4; ++i) {
        t.SetCoords(i, 1, 10.0f * i);
        t.SetCoords(i, 2, 20.0f * i);
        t.SetCoords(i, 3, 30.0f * i);
        // Gives each atom its own DispWord so it shows which ones survive a move.
        t.SetAtomEntries(i, [&] {
            CTElem e = t.GetAtomEntries(i);
            e.DispWord = 100u + i;
            return e;
        }());
    }
    std::vector<CTElem> same;
    for (int i = 1; i <= 5; ++i) same.push_back(t.GetAtomEntries(i));
    // Index 0, 5 (past NAtoms = 4) and -1 change nothing.
    t.DeleteAtom(0);
    t.DeleteAtom(5);
    t.DeleteAtom(-1);
    EXPECT_EQ(t.NAtoms, 4);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(t.GetAtomEntries(i), same[i - 1]);

    t.DeleteAtom(4);  // the last atom only goes
    EXPECT_EQ(t.NAtoms, 3);
    // Atom 3 loses neighbour 4, which had no other neighbours to bridge in.
    EXPECT_EQ(List(t, 3), (std::vector<std::pair<int, int>>{{2, 2}}));
    EXPECT_EQ(t.AtomRef(4).DispWord, 0x80000000u);

    t.DeleteAtom(1);  // atom 3 becomes atom 1, keeping atom 1's DispWord
    EXPECT_EQ(t.NAtoms, 2);
    // 30, 60 and 90 are the old atom 3's coordinates: coordinates travel with the moved atom while
    // DispWord stays with the index.
    EXPECT_EQ(t.GetCoords(1, 1), 30.0f);
    EXPECT_EQ(t.GetCoords(1, 2), 60.0f);
    EXPECT_EQ(t.GetCoords(1, 3), 90.0f);
    EXPECT_EQ(t.AtomRef(1).DispWord, 101u);
    EXPECT_EQ(List(t, 1), (std::vector<std::pair<int, int>>{{2, 2}}));
    // Atom 2 lost its link to 1, as atom 1's only other neighbour was atom 2 itself, and its link
    // to 3 was renumbered to 1.
    EXPECT_EQ(List(t, 2), (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(t.AtomRef(3).DispWord, 0x80000000u);
}

TEST(CTab, DeleteAtomNeverWritesBeyondSlotTen) {
    // Atom 1 has ten neighbours (2..11); atom 2 has nine more (12..20). Deleting atom 2 wants
    // to bridge all of them into atom 1's list.
    TCTab t;
    Build(t, 20, {});
    for (int n = 2; n <= 11; ++n) t.MakeConnection(1, n, 1);
    // Atom 2 also ends with ten neighbours: atom 1 plus 12..20.
    for (int n = 12; n <= 20; ++n) t.MakeConnection(2, n, 2);
    t.DeleteAtom(2);
    EXPECT_EQ(t.NAtoms, 19);
    // Nine bridged neighbours compete for the single slot freed by atom 2, so atom 1 stays at ten.
    EXPECT_EQ(t.GetNBonds(1), 10);
    // Every list must stay within the renumbered range, hold no self-reference and keep its
    // entries packed at the front.
    for (int i = 1; i <= 19; ++i) {
        const auto l = List(t, i);
        for (auto [n, ty] : l) {
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 19);
            EXPECT_NE(n, i);
        }
        for (int k = static_cast<int>(l.size()) + 1; k <= 10; ++k) EXPECT_EQ(t.GetConnTo(i, k), 0);
    }
    // Atom 20 became atom 2 and is still bonded (through the bridge) to the kept neighbours.
    EXPECT_EQ(t.GetAtomEntries(20), TCTab().GetAtomEntries(1));
}

TEST(CTab, CopyFromKeepsDestinationDispWordAndHandler) {
    TCTab src;
    Build(src, 2, {{1, 2, 3}});
    src.StrucName = "ethyne";
    src.SetCASNr("74-86-2");
    src.CoordUnit = qel::CoordUnitType::cuAngstrom;
    CTElem e = src.GetAtomEntries(1);
    // Source DispWord 5 and destination 7 tell which one CopyFrom keeps.
    e.DispWord = 5;
    src.SetAtomEntries(1, e);
    Counted dst;
    Build(dst.tab, 3, {});
    e = dst.tab.GetAtomEntries(1);
    e.DispWord = 7;
    dst.tab.SetAtomEntries(1, e);
    // SetAtomEntries notified; the counter is reset so only CopyFrom is counted.
    dst.changes = 0;
    dst.tab.CopyFrom(src);
    EXPECT_EQ(dst.changes, 1);
    EXPECT_EQ(dst.tab.NAtoms, 2);
    EXPECT_EQ(dst.tab.StrucName, "ethyne");
    EXPECT_EQ(dst.tab.GetCASNr(), "74-86-2");
    EXPECT_EQ(dst.tab.CoordUnit, qel::CoordUnitType::cuAngstrom);
    EXPECT_EQ(dst.tab.AtomRef(1).DispWord, 7u);
    EXPECT_EQ(dst.tab.CheckConnect(2, 1), 3);
    EXPECT_EQ(dst.tab.GetAtNum(3), 0);  // entries past NAtoms are copied too
    // Assign with a TCTab source acts as CopyFrom and notifies once more.
    dst.tab.Assign(&src);
    EXPECT_EQ(dst.changes, 2);
    qel::TPersistent other;
    EXPECT_THROW(dst.tab.Assign(&other), qel::EConvertError);
    EXPECT_THROW(dst.tab.Assign(nullptr), qel::EConvertError);
}

TEST(CTab, CoordsPresent) {
    Counted c;
    Build(c.tab, 2, {});
    c.tab.SetCoordsPresent(true);
    EXPECT_FALSE(c.tab.GetCoordsPresent());
    EXPECT_EQ(c.changes, 0);
    c.tab.SetCoords(2, 3, -0.5f);
    EXPECT_TRUE(c.tab.GetCoordsPresent());
    c.tab.SetCoordsPresent(false);
    EXPECT_FALSE(c.tab.GetCoordsPresent());
    EXPECT_EQ(c.changes, 2);
}

TEST(CTab, CASNumbers) {
    struct Case {
        const char* text;
        const char* stored;  // what CASNr reads afterwards, starting from 50-00-0
    };
    // The accepted numbers agree with the usual CAS check digit: for 7732-18-5, 8×1 + 1×2 + 2×3 +
    // 3×4 + 7×5 + 7×6 = 105, whose last digit is 5. Surrounding blanks and a leading plus are
    // accepted; inner blanks, a leading minus, wrong grouping or more than 32 bits leave the old
    // value.
    const Case cases[] = {
        {" 7732-18-5 ", "7732-18-5"},
        {"\t7732-18-5", "7732-18-5"},
        {"7732-18-4", "50-00-0"},  // wrong check digit
        {"773-218-5", "50-00-0"},  // wrong grouping
        {"7732185", "50-00-0"},    // no dashes
        {"7732-18-55", "50-00-0"},
        {"7732-1a-5", "50-00-0"},
        {"77 32-18-5", "50-00-0"},
        {"-77-32-18-5", "50-00-0"},
        {"99999999999-18-5", "50-00-0"},  // beyond 32 bits
        {"", "50-00-0"},
        {"0-00-0", "0-00-0"},
        {"-00-0", "0-00-0"},
        {"+7732-18-5", "7732-18-5"},
        {"64-17-5", "64-17-5"},
    };
    for (const auto& c : cases) {
        Counted t;
        // Each case starts from a valid number, so a rejected input visibly leaves it in place;
        // two notifications are expected because SetCASNr notifies whether or not it stores.
        t.tab.SetCASNr("50-00-0");
        ASSERT_EQ(t.tab.GetCASNr(), "50-00-0");
        t.tab.SetCASNr(c.text);
        EXPECT_EQ(t.tab.GetCASNr(), c.stored) << c.text;
        EXPECT_EQ(t.changes, 2) << c.text;
    }
    // CheckCASNr takes the number without dashes, check digit last: 7732185 passes and 7732186
    // fails; 0 passes, negatives fail, and INT32_MAX is only required to give the same answer
    // twice.
    const std::pair<std::int32_t, bool> checks[] = {
        {0, true},         {5, false},
        {1, false},        {7732185, true},
        {7732186, false},  {64175, true},
        {-7732185, false}, {INT32_MAX, TCTab::CheckCASNr(INT32_MAX)}};
    for (auto [n, ok] : checks) EXPECT_EQ(TCTab::CheckCASNr(n), ok) << n;
}

}  // namespace

namespace {

// The deletion written out plainly over unbounded lists, step by step, as a reference.
struct RefTable {
    // Index i holds atom i's (neighbour, type) pairs in slot order, with no ten-slot limit.
    std::vector<std::vector<std::pair<int, int>>> lists;  // lists[0] unused
    // Works in three phases: bridge D's neighbours into every list naming D, move the last list
    // into D's place, then renumber and compact.
    void Delete(int D) {
        const int L = static_cast<int>(lists.size()) - 1;
        // A copy, so bridging reads the neighbours D had before any list changed.
        const auto dl = lists[D];
        for (int i = 1; i <= L; ++i) {
            auto& li = lists[i];
            for (std::size_t j = 0; j < li.size(); ++j) {
                if (li[j].first != D) continue;
                // The entry naming D is blanked first so the first bridged neighbour can reuse
                // that very slot.
                li[j] = {0, 0};
                for (auto [n, t] : dl) {
                    // Blanks and the list's own atom are never bridged, so no atom becomes its own
                    // neighbour.
                    if (n == 0 || n == i) continue;
                    auto slot =
                        std::find_if(li.begin(), li.end(), [](auto e) { return e.first == 0; });
                    if (slot != li.end())
                        *slot = {n, t};
                    else
                        li.emplace_back(n, t);
                }
            }
        }
        // When D is the last atom this copies the list onto itself, and pop_back then removes it.
        lists[D] = lists[L];
        lists.pop_back();
        for (auto& li : lists) {
            for (auto& e : li) {
                // Links to the old last index now name D.
                if (e.first == L) e.first = D;
            }
            std::vector<std::pair<int, int>> packed;
            for (auto e : li) {
                if (e.first == 0) continue;
                // Blanks are dropped and only the first entry per neighbour is kept, with its
                // type; this is how the triangle case loses its duplicate.
                if (std::none_of(packed.begin(), packed.end(),
                                 [&](auto p) { return p.first == e.first; })) {
                    packed.push_back(e);
                }
            }
            li = packed;
        }
    }
};

TEST(CTab, DeleteAtomMatchesTheStepByStepReference) {
    std::uint32_t seed = 12345;
    auto rnd = [&](int n) {
        // A fixed linear congruential sequence, so every run draws the same structures and a
        // failure can be replayed from its round number.
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int round = 0; round < 500; ++round) {
        // Two to twelve atoms.
        const int n = 2 + rnd(11);
        TCTab t;
        for (int i = 0; i < n; ++i) ASSERT_TRUE(t.AddAtom(Atom(6)));
        // Bonds with at most five neighbours per atom, so that no bridged list needs more than
        // ten slots; some one-sided, some with a different type on the two sides.
        for (int e = rnd(2 * n); e > 0; --e) {
            const int a = 1 + rnd(n);
            const int b = 1 + rnd(n);
            if (a == b || t.GetNBonds(a) >= 5 || t.GetNBonds(b) >= 5) continue;
            t.EnterConn(a, b, 1 + rnd(4));
            // Three bonds in four also get the reverse side, with a type drawn separately, so
            // one-sided and mismatched bonds both occur.
            if (rnd(4) != 0) t.EnterConn(b, a, 1 + rnd(4));
        }
        RefTable ref;
        ref.lists.resize(static_cast<std::size_t>(n) + 1);
        // The reference starts from the table's own packed lists.
        for (int i = 1; i <= n; ++i) ref.lists[i] = List(t, i);
        const int d = 1 + rnd(n);
        ref.Delete(d);
        t.DeleteAtom(d);
        ASSERT_EQ(t.NAtoms, n - 1);
        for (int i = 1; i <= n - 1; ++i) {
            ASSERT_EQ(List(t, i), ref.lists[i])
                << "round " << round << " atom " << i << " deleting " << d;
        }
    }
}

}  // namespace

TEST(CTab, ConnectionsVisitTheOccupiedSlotsInOrder) {
    // Random slot contents with holes anywhere (slots 1 and 10 included), against a plain scan.
    std::mt19937 rng(7);
    for (int round = 0; round < 500; ++round) {
        CTElem e;
        for (int k = 1; k <= qel::MaxConn; ++k) {
            // A slot stays empty about one time in three.
            if (rng() % 3 == 0) continue;
            e.ConnTo[k] = static_cast<std::uint8_t>(1 + rng() % 63);
            e.TypConn[k] = static_cast<std::uint8_t>(rng() % 5);
        }
        std::vector<std::tuple<int, int, int>> want, got;
        for (int k = 1; k <= qel::MaxConn; ++k)
            if (e.ConnTo[k] != 0) want.emplace_back(e.ConnTo[k], e.TypConn[k], k);
        // Connections() yields Atom, Type and Slot for each occupied slot; the scan above fixes
        // the expected order.
        for (const qel::CTConn c : e.Connections()) got.emplace_back(c.Atom, c.Type, c.Slot);
        ASSERT_EQ(got, want) << "round " << round;
    }
    const CTElem empty;
    // A default element has no occupied slot, so its range is empty.
    EXPECT_TRUE(empty.Connections().begin() == empty.Connections().end());
}
