// Ring perception: ring count, shortest rings, smallest set of smallest rings, attributes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <qel/ctab.h>

#include "analysis/ring_fixtures.h"

namespace qel {
namespace {

using test::BondSpec;
using test::Carbons;
using test::Join;
using test::MakeMol;
using test::RingBonds;

std::vector<std::int32_t> RingSizes(const RingListType& list) {
    std::vector<std::int32_t> sizes;
    for (std::int32_t k = 1; k <= list.NRings; ++k) sizes.push_back(list.Rings[k].NAtoms);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

std::vector<std::uint8_t> Attribs(const TCTab& mol) {
    std::vector<std::uint8_t> a;
    for (std::int32_t i = 1; i <= mol.NAtoms; ++i) a.push_back(mol.GetAttrib(i));
    return a;
}

// Every ring is a closed path of distinct atoms along bonds.
void ExpectClosedPaths(const TCTab& mol, const RingListType& list) {
    for (std::int32_t k = 1; k <= list.NRings; ++k) {
        const RingType& r = list.Rings[k];
        std::set<std::int32_t> atoms;
        for (std::int32_t j = 1; j <= r.NAtoms; ++j) {
            atoms.insert(r.Atoms[j]);
            const std::int32_t next = r.Atoms[j == r.NAtoms ? 1 : j + 1];
            EXPECT_NE(mol.CheckConnect(r.Atoms[j], next), 0) << "ring " << k << " slot " << j;
        }
        EXPECT_EQ(atoms.size(), r.NAtoms) << "ring " << k;
    }
}

void ExpectAtFlagsClear(const TCTab& mol) {
    for (std::int32_t i = 1; i <= mol.NAtoms; ++i) EXPECT_EQ(mol.GetAtFlag(i), 0) << i;
}

struct RingCase {
    const char* name;
    std::function<std::unique_ptr<TCTab>()> make;
    std::int32_t ringsInMolecule;
    std::vector<std::int32_t> sssrSizes;
    std::vector<std::uint8_t> attribs;
};

TEST(RingPerception, KnownStructuresGiveTheirRingsAndAttributes) {
    const std::vector<RingCase> cases = {
        {"empty table", [] { return Carbons(0, {}); }, 1, {}, {}},
        {"single atom", [] { return Carbons(1, {}); }, 0, {}, {0x01}},
        {"propane chain", [] { return Carbons(3, {{1, 2, 1}, {2, 3, 1}}); }, 0, {},
         {0x41, 0x01, 0x41}},
        {"isobutane branch", [] { return Carbons(4, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}}); }, 0, {},
         {0x41, 0x11, 0x41, 0x41}},
        {"benzene", test::Benzene, 1, {6}, std::vector<std::uint8_t>(6, 0x28)},
        {"toluene", test::Toluene, 1, {6}, {0x38, 0x28, 0x28, 0x28, 0x28, 0x28, 0x41}},
        {"naphthalene", test::Naphthalene, 2, {6, 6},
         {0xB8, 0x28, 0x28, 0x28, 0x28, 0xB8, 0x28, 0x28, 0x28, 0x28}},
        {"norbornane", test::Norbornane, 2, {5, 5}, {0xB4, 0x24, 0x24, 0xB4, 0x24, 0x24, 0xA4}},
        {"spiro[4.5]decane", test::SpiroDecane, 2, {5, 6},
         {0xBC, 0x24, 0x24, 0x24, 0x24, 0x28, 0x28, 0x28, 0x28, 0x28}},
        {"cubane", test::Cubane, 5, {4, 4, 4, 4, 4, 4}, std::vector<std::uint8_t>(8, 0xB2)},
        {"cyclopropane and ethane in one table",
         [] { return Carbons(5, Join(RingBonds(3), {{4, 5, 1}})); }, 0, {3},
         {0x22, 0x22, 0x22, 0x41, 0x41}},
        {"cycloheptane", [] { return Carbons(7, RingBonds(7)); }, 1, {7},
         std::vector<std::uint8_t>(7, 0x22)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mol = c.make();
        EXPECT_EQ(mol->RingsInMolecule(), c.ringsInMolecule);
        RingListType sssr;
        EXPECT_EQ(mol->FindSSSR(sssr), static_cast<std::int32_t>(c.sssrSizes.size()));
        EXPECT_EQ(RingSizes(sssr), c.sssrSizes);
        EXPECT_FALSE(sssr.Overflow);
        ExpectClosedPaths(*mol, sssr);
        for (std::int32_t i = 1; i <= mol->NAtoms; ++i) mol->SetAtFlag(i, 7);
        EXPECT_EQ(mol->CalcAttributes(), static_cast<std::int32_t>(c.sssrSizes.size()));
        EXPECT_EQ(Attribs(*mol), c.attribs);
        ExpectAtFlagsClear(*mol);
    }
}

TEST(RingPerception, CalcAttributesClearsAllSlotsOfAnEmptyTable) {
    auto mol = Carbons(3, {});
    for (std::int32_t i = 1; i <= 3; ++i) mol->SetAttrib(i, 0xFF);
    mol->NAtoms = 0;  // entries beyond NAtoms keep stale bits until CalcAttributes
    EXPECT_EQ(mol->CalcAttributes(), 0);
    for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(mol->AtomRef(i).Attrib, 0) << i;
}

TEST(FindShortestRings, FusionAtomGivesBothRingsStartingAtIt) {
    auto mol = test::Naphthalene();
    RingListType list;
    ASSERT_EQ(mol->FindShortestRings(1, list), 2);
    // the walk leaves atom 1 through slot 1 (atom 2), then slot 3 (atom 10)
    const std::vector<std::uint8_t> first = {1, 2, 3, 4, 5, 6};
    const std::vector<std::uint8_t> second = {1, 6, 7, 8, 9, 10};
    for (std::int32_t k = 1; k <= 2; ++k) {
        const RingType& r = list.Rings[k];
        ASSERT_EQ(r.NAtoms, 6);
        std::vector<std::uint8_t> got(r.Atoms.begin(), r.Atoms.begin() + 6);
        EXPECT_EQ(got, k == 1 ? first : second);
    }
    ExpectAtFlagsClear(*mol);
}

TEST(FindShortestRings, DirectionFollowsTheFirstSlot) {
    // Cyclohexane whose atom 1 lists atom 6 before atom 2.
    auto mol = Carbons(6, {{1, 6, 1}, {1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}});
    RingListType list;
    ASSERT_EQ(mol->FindShortestRings(1, list), 1);
    std::vector<std::uint8_t> got(list.Rings[1].Atoms.begin(), list.Rings[1].Atoms.begin() + 6);
    EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 6, 5, 4, 3, 2}));
}

TEST(FindShortestRings, NoRingOrBadStartGivesEmptyList) {
    auto mol = test::Toluene();
    RingListType list;
    list.NRings = 5;
    EXPECT_EQ(mol->FindShortestRings(7, list), 0);  // the methyl carbon
    EXPECT_EQ(list.NRings, 0);
    mol->SetAtFlag(3, 9);
    for (std::uint16_t start : {0, 8, 300}) {
        list.NRings = 5;
        EXPECT_EQ(mol->FindShortestRings(start, list), 0);
        EXPECT_EQ(list.NRings, 0);
    }
    EXPECT_EQ(mol->GetAtFlag(3), 9);  // a rejected start leaves the marks alone
}

TEST(FindShortestRings, ShortcutThroughAnotherRingIsNotTaken) {
    // Bicyclo[2.2.0]hexane fused with a cyclobutane path: the ring through atom 1 is the
    // four-membered one, never the six-membered perimeter.
    auto mol = Carbons(6, Join(RingBonds(6), {{1, 4, 1}}));
    RingListType list;
    ASSERT_EQ(mol->FindShortestRings(2, list), 1);
    EXPECT_EQ(list.Rings[1].NAtoms, 4);
    ASSERT_EQ(mol->FindShortestRings(1, list), 2);
    EXPECT_EQ(RingSizes(list), (std::vector<std::int32_t>{4, 4}));
}

TEST(RingInRingList, ContainmentAndEdgeCases) {
    RingListType list;
    RingType six;
    six.NAtoms = 6;
    for (std::uint8_t k = 1; k <= 6; ++k) six.Atoms[k] = k;
    RingType empty;
    EXPECT_FALSE(RingInRingList(six, list));
    EXPECT_FALSE(RingInRingList(empty, list));
    list.NRings = 1;
    list.Rings[1] = six;
    RingType reversed = six;
    std::reverse(reversed.Atoms.begin(), reversed.Atoms.begin() + 6);
    RingType part;
    part.NAtoms = 3;
    part.Atoms[1] = 2, part.Atoms[2] = 4, part.Atoms[3] = 6;
    RingType outside = part;
    outside.Atoms[3] = 7;
    RingType oversized = six;
    oversized.NAtoms = 200;  // more atoms than the record holds: only its 64 slots count
    EXPECT_TRUE(RingInRingList(reversed, list));
    EXPECT_TRUE(RingInRingList(part, list));
    EXPECT_TRUE(RingInRingList(empty, list));
    EXPECT_FALSE(RingInRingList(outside, list));
    EXPECT_FALSE(RingInRingList(oversized, list));  // its slots 7..64 hold atom 0
    list.NRings = 1000;                             // a corrupt count reads at most 100 rings
    EXPECT_TRUE(RingInRingList(part, list));
}

// K(7,7): every atom lies in 126 four-membered rings, the table in 441.
std::unique_ptr<TCTab> CompleteBipartite(std::int32_t k) {
    std::vector<BondSpec> bonds;
    for (std::int32_t i = 1; i <= k; ++i) {
        for (std::int32_t j = k + 1; j <= 2 * k; ++j) bonds.push_back({i, j, 1});
    }
    return Carbons(2 * k, bonds);
}

TEST(RingLists, StopAtOneHundredRingsAndSaySo) {
    auto mol = CompleteBipartite(7);
    RingListType list;
    EXPECT_EQ(mol->FindShortestRings(1, list), MaxRings);
    EXPECT_TRUE(list.Overflow);
    ExpectClosedPaths(*mol, list);
    EXPECT_EQ(mol->FindSSSR(list), MaxRings);
    EXPECT_TRUE(list.Overflow);
    ExpectClosedPaths(*mol, list);
    EXPECT_EQ(mol->CalcAttributes(), MaxRings);
    ExpectAtFlagsClear(*mol);
    // a list that just fits is not flagged
    auto k33 = CompleteBipartite(3);
    EXPECT_EQ(k33->FindShortestRings(1, list), 6);
    EXPECT_FALSE(list.Overflow);
}

TEST(RingLists, LargeCagesFinishAndStayInBounds) {
    // 63 atoms: a ring of 63 with chords to atoms 9 and 18 further on, every atom with at most
    // ten connections; and a ladder of 31 squares (many equal shortest rings).
    std::vector<BondSpec> cage = RingBonds(63);
    for (std::int32_t i = 1; i <= 63; ++i) {
        for (std::int32_t step : {9, 18, 27, 31}) {
            const std::int32_t j = (i - 1 + step) % 63 + 1;
            cage.push_back({i, j, 1});
        }
    }
    std::vector<BondSpec> ladder;
    for (std::int32_t i = 1; i <= 31; ++i) {
        ladder.push_back({i, i + 31, 1});
        if (i < 31) ladder.push_back({i, i + 1, 1}), ladder.push_back({i + 31, i + 32, 1});
    }
    for (const auto& [atoms, bonds] : {std::pair{63, cage}, std::pair{62, ladder}}) {
        auto mol = Carbons(atoms, bonds);
        RingListType list;
        for (std::int32_t a = 1; a <= mol->NAtoms; ++a) {
            mol->FindShortestRings(static_cast<std::uint16_t>(a), list);
            ASSERT_GE(list.NRings, 1);
            ASSERT_LE(list.NRings, MaxRings);
        }
        mol->FindSSSR(list);
        ExpectClosedPaths(*mol, list);
        EXPECT_EQ(list.Overflow, atoms == 63);  // the ladder's 30 squares fit
        const std::int32_t n = mol->CalcAttributes();
        EXPECT_EQ(n, list.NRings);
        if (list.Overflow) continue;  // atoms past the 100th ring stay chain atoms
        for (std::int32_t a = 1; a <= mol->NAtoms; ++a) EXPECT_TRUE(mol->GetAttrib(a) & abRing);
    }
}

// The ring search read literally: a depth-first walk over every simple path, bounded by the
// best length found so far, slots scanned in order up to the first empty one, the scan of an
// atom ending where it meets the start atom.
class LiteralWalk {
public:
    explicit LiteralWalk(const TCTab& mol) : FMol(mol), FFlag(64, 0) {}

    std::vector<std::vector<std::int32_t>> ShortestRings(std::int32_t start) {
        FStart = start;
        FBest = 64;
        FRings.clear();
        FPath.clear();
        Visit(start, 0);
        return FRings;
    }

    std::vector<std::vector<std::int32_t>> SSSR() {
        std::vector<std::vector<std::int32_t>> list;
        std::vector<bool> covered(64, false);
        for (std::int32_t a = 1; a <= FMol.NAtoms; ++a) {
            if (covered[a]) continue;
            for (const auto& r : ShortestRings(a)) {
                if (Inside(r, list)) continue;
                list.push_back(r);
                for (std::int32_t x : r) covered[x] = covered[x] || FMol.GetNBonds(x) <= 2;
            }
        }
        return list;
    }

private:
    static bool Inside(const std::vector<std::int32_t>& r,
                       const std::vector<std::vector<std::int32_t>>& list) {
        for (const auto& listed : list) {
            const std::set<std::int32_t> marks(listed.begin(), listed.end());
            if (std::all_of(r.begin(), r.end(), [&](std::int32_t x) { return marks.count(x); }))
                return true;
        }
        return false;
    }

    void Visit(std::int32_t cur, std::int32_t prev) {
        FPath.push_back(cur);
        bool closed = false;
        for (std::int32_t k = 1; k <= MaxConn; ++k) {
            const std::int32_t b = FMol.GetConnTo(cur, k);
            if (b != 0 && b != prev && FFlag[b] == 0 &&
                static_cast<std::int32_t>(FPath.size()) <= FBest) {
                FFlag[cur] = 1;
                Visit(b, cur);
            }
            if (b == 0) break;
            if (b == FStart && b != prev) {
                closed = true;
                break;
            }
        }
        if (closed) {
            const auto len = static_cast<std::int32_t>(FPath.size());
            if (len < FBest) {
                FRings = {FPath};
                FBest = len;
            } else if (len == FBest && !Inside(FPath, FRings)) {
                FRings.push_back(FPath);
            }
        }
        FPath.pop_back();
        FFlag[cur] = 0;
    }

    const TCTab& FMol;
    std::vector<char> FFlag;
    std::int32_t FStart = 0;
    std::int32_t FBest = 64;
    std::vector<std::int32_t> FPath;
    std::vector<std::vector<std::int32_t>> FRings;
};

std::vector<std::vector<std::int32_t>> AsVectors(const RingListType& list) {
    std::vector<std::vector<std::int32_t>> v;
    for (std::int32_t k = 1; k <= list.NRings; ++k) {
        const RingType& r = list.Rings[k];
        v.emplace_back(r.Atoms.begin(), r.Atoms.begin() + r.NAtoms);
    }
    return v;
}

// The pruned search must give the literal walk's rings in its order, atom by atom: on random
// small tables with symmetric lists, with one-sided connections and with gaps in the lists.
TEST(RingPerception, SameRingsAndOrderAsTheLiteralWalk) {
    std::mt19937 rng(2024);
    for (int it = 0; it < 3000; ++it) {
        const std::int32_t n = 3 + static_cast<std::int32_t>(rng() % 11);
        auto mol = Carbons(n, {});
        const std::int32_t bonds = n + static_cast<std::int32_t>(rng() % 6);
        for (std::int32_t b = 0; b < bonds; ++b) {
            const auto x = static_cast<std::int32_t>(1 + rng() % n);
            const auto y = static_cast<std::int32_t>(1 + rng() % n);
            if (x != y) mol->MakeConnection(x, y, 1);
        }
        const auto atom = [&] { return static_cast<std::int32_t>(1 + rng() % n); };
        if (it % 3 == 1) mol->SetConnTo(atom(), 1 + rng() % 3, 0);  // a gap or a shorter list
        if (it % 3 == 2) {  // a connection named on one side only
            const std::int32_t a = atom(), b = atom();
            const std::int32_t slot = mol->GetNBonds(a) + 1;
            if (a != b && slot <= MaxConn && mol->CheckConnect(a, b) == 0)
                mol->SetConnTo(a, slot, static_cast<std::uint8_t>(b));
        }
        LiteralWalk walk(*mol);
        RingListType list;
        for (std::int32_t a = 1; a <= n; ++a) {
            mol->FindShortestRings(static_cast<std::uint16_t>(a), list);
            ASSERT_EQ(AsVectors(list), walk.ShortestRings(a)) << "table " << it << " start " << a;
        }
        // The ring set begins with the walk's rings in its order; rings that complete it to
        // a basis of the cycle space may follow.
        mol->FindSSSR(list);
        const auto found = AsVectors(list);
        const auto walked = walk.SSSR();
        ASSERT_GE(found.size(), walked.size()) << "table " << it;
        ASSERT_EQ(decltype(found)(found.begin(),
                                  found.begin() + static_cast<std::ptrdiff_t>(walked.size())),
                  walked)
            << "table " << it;
    }
}

// The ring set spans the cycle space: on random symmetric tables it holds at least
// bonds - atoms + components rings, each a closed path over bonds with no atom twice.
TEST(RingPerception, RingSetSpansTheCycleSpace) {
    std::mt19937 rng(77);
    for (int it = 0; it < 3000; ++it) {
        const std::int32_t n = 3 + static_cast<std::int32_t>(rng() % 20);
        auto mol = Carbons(n, {});
        const std::int32_t bonds = n + static_cast<std::int32_t>(rng() % 12);
        for (std::int32_t b = 0; b < bonds; ++b) {
            const auto x = static_cast<std::int32_t>(1 + rng() % n);
            const auto y = static_cast<std::int32_t>(1 + rng() % n);
            if (x != y && mol->GetNBonds(x) < 4 && mol->GetNBonds(y) < 4)
                mol->MakeConnection(x, y, 1);
        }
        std::int32_t edges = 0;
        std::vector<std::int32_t> comp(static_cast<std::size_t>(n + 1));
        for (std::int32_t a = 1; a <= n; ++a) comp[static_cast<std::size_t>(a)] = a;
        auto find = [&](std::int32_t x) {
            while (comp[static_cast<std::size_t>(x)] != x) x = comp[static_cast<std::size_t>(x)];
            return x;
        };
        for (std::int32_t a = 1; a <= n; ++a) {
            for (std::int32_t k = 1; k <= mol->GetNBonds(a); ++k) {
                const std::int32_t b = mol->GetConnTo(a, k);
                if (b > a) {
                    ++edges;
                    comp[static_cast<std::size_t>(find(a))] = find(b);
                }
            }
        }
        std::int32_t components = 0;
        for (std::int32_t a = 1; a <= n; ++a) components += find(a) == a;
        RingListType list;
        mol->FindSSSR(list);
        ASSERT_GE(list.NRings, edges - n + components) << "table " << it;
        for (std::int32_t k = 1; k <= list.NRings; ++k) {
            const RingType& r = list.Rings[k];
            std::set<std::int32_t> atoms;
            for (std::int32_t j = 1; j <= r.NAtoms; ++j) {
                atoms.insert(r.Atoms[j]);
                const std::int32_t next = r.Atoms[j == r.NAtoms ? 1 : j + 1];
                ASSERT_NE(mol->CheckConnect(r.Atoms[j], next), 0)
                    << "table " << it << " ring " << k;
            }
            ASSERT_EQ(static_cast<std::int32_t>(atoms.size()), r.NAtoms) << "table " << it;
        }
    }
}

TEST(RingPerception, DamagedTablesStayInBounds) {
    // One-sided bonds, a gap in a list, neighbours beyond NAtoms, self references, ten
    // connections on one atom and a corrupt atom count.
    auto mol = Carbons(12, {});
    for (std::int32_t i = 2; i <= 11; ++i) mol->EnterConn(1, i, 1);  // ten, one side only
    mol->EnterConn(2, 3, 1);
    mol->EnterConn(3, 1, 1);  // ring 1-2-3 walked along one-sided entries
    mol->SetConnTo(4, 1, 200);
    mol->SetConnTo(5, 1, 5);
    mol->SetConnTo(6, 3, 7);  // after a gap
    mol->SetConnTo(12, 10, 1);
    RingListType list;
    EXPECT_EQ(mol->FindShortestRings(1, list), 1);
    EXPECT_EQ(list.Rings[1].NAtoms, 3);
    mol->FindSSSR(list);
    mol->CalcAttributes();
    mol->RingsInMolecule();
    ExpectAtFlagsClear(*mol);
    for (std::int32_t bad : {-5, 64, 1000}) {
        mol->NAtoms = bad;
        mol->RingsInMolecule();
        mol->FindSSSR(list);
        mol->CalcAttributes();
        for (std::uint16_t a : {1, 63}) mol->FindShortestRings(a, list);
    }
}

}  // namespace
}  // namespace qel
