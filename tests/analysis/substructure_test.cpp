// Substructure search, its atom map and trace; element pre-test; atom templates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <qel/analysis.h>
#include <qel/ctab.h>

#include "analysis/ring_fixtures.h"

namespace qel {
namespace {

using test::BondSpec;
using test::Carbons;
using test::Join;
using test::MakeMol;
using test::RingBonds;

struct Outcome {
    bool found = false;
    std::set<std::int32_t> marked;  // structure atoms whose map byte is 1
    SubStrucMatch match;
};

SubStrucOptions NoTrace() {
    SubStrucOptions o;
    o.Trace = false;
    return o;
}

Outcome Search(const TCTab& structure, const TCTab& templ, bool bonds = false) {
    Outcome out;
    std::array<std::uint8_t, 63> map{};
    out.found = SearchSubStruc(structure, templ, map.data(), bonds, NoTrace(), &out.match);
    for (std::int32_t a = 1; a <= 63; ++a) {
        if (map[a - 1] != 0) out.marked.insert(a);
    }
    return out;
}

std::set<std::int32_t> Range(std::int32_t first, std::int32_t last) {
    std::set<std::int32_t> s;
    for (std::int32_t a = first; a <= last; ++a) s.insert(a);
    return s;
}

// A found match must be a real embedding: one structure atom per template atom, all
// different, same elements, every template bond on a structure bond (of the same type when
// bond types were compared), and the map marking exactly the assigned atoms.
void ExpectEmbedding(const TCTab& structure, const TCTab& templ, const Outcome& out,
                     bool bonds) {
    ASSERT_TRUE(out.found);
    ASSERT_EQ(out.match.NAtoms, templ.NAtoms);
    std::set<std::int32_t> image;
    for (std::int32_t t = 1; t <= templ.NAtoms; ++t) {
        const std::int32_t s = out.match.Atoms[t];
        ASSERT_GE(s, 1);
        ASSERT_LE(s, structure.NAtoms);
        EXPECT_EQ(templ.GetAtNum(t), structure.GetAtNum(s));
        image.insert(s);
        for (std::int32_t k = 1; k <= templ.GetNBonds(t); ++k) {
            const std::int32_t u = templ.GetConnTo(t, k);
            const std::int32_t su = out.match.Atoms[u];
            const std::uint8_t type = structure.CheckConnect(s, su);
            EXPECT_NE(type, 0) << "template bond " << t << "-" << u;
            if (bonds) {
                EXPECT_EQ(type, templ.GetTypConn(t, k)) << "template bond " << t << "-" << u;
            }
        }
    }
    EXPECT_EQ(image.size(), static_cast<std::size_t>(templ.NAtoms)) << "not one-to-one";
    EXPECT_EQ(image, out.marked);
}

struct SearchCase {
    const char* name;
    std::function<std::unique_ptr<TCTab>()> structure, templ;
    bool bonds;
    bool found;
    std::set<std::int32_t> marked;
};

std::unique_ptr<TCTab> Hexane() { return Carbons(6, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}}); }
std::unique_ptr<TCTab> Cyclohexane() { return Carbons(6, RingBonds(6)); }
// Cl-C(-O)-N and Cl-C(-O)-CH2-N
std::unique_ptr<TCTab> ClCON() { return MakeMol({17, 6, 8, 7}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}}); }
std::unique_ptr<TCTab> ClCOCN() {
    return MakeMol({17, 6, 8, 6, 7}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {4, 5, 1}});
}
std::unique_ptr<TCTab> Formaldehyde() { return MakeMol({6, 8}, {{1, 2, 2}}); }
std::unique_ptr<TCTab> Methanol() { return MakeMol({6, 8}, {{1, 2, 1}}); }
// 2-butanone and ethanol side by side: carbons 1..4, carbonyl O 5; ethanol C 6, 7, O 8
std::unique_ptr<TCTab> ButanoneEthanol() {
    return MakeMol({6, 6, 6, 6, 8, 6, 6, 8},
                   {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {2, 5, 2}, {6, 7, 1}, {7, 8, 1}});
}
// Cyclohexane with a separate ethane piece (a salt-like record).
std::unique_ptr<TCTab> CyclohexanePlusEthane() {
    return Carbons(8, Join(RingBonds(6), {{7, 8, 1}}));
}
// Toluene with its methyl carbon numbered first.
std::unique_ptr<TCTab> TolueneMethylFirst() {
    return Carbons(7, {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 7, 2}, {7, 2, 1}});
}

TEST(SearchSubStruc, KnownPairsGiveTheirAnswerAndMap) {
    const std::vector<SearchCase> cases = {
        {"benzene in hexane fails the ring test", Hexane, test::Benzene, false, false, {}},
        {"hexane in cyclohexane", Cyclohexane, Hexane, false, true, Range(1, 6)},
        {"benzene in toluene", test::Toluene, test::Benzene, false, true, Range(1, 6)},
        {"benzene in toluene numbered from the methyl", TolueneMethylFirst, test::Benzene, true,
         true, Range(2, 7)},
        {"isobutane in butane",
         [] { return Carbons(4, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}}); },
         [] { return Carbons(4, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}}); }, false, false, {}},
        {"Cl-C(-O)-N in Cl-C(-O)-C-N", ClCOCN, ClCON, false, false, {}},
        {"Cl-C(-O)-N in itself", ClCON, ClCON, false, true, Range(1, 4)},
        {"C=O with bond types finds only the carbonyl", ButanoneEthanol, Formaldehyde, true, true,
         {2, 5}},
        {"C-O with bond types finds only the alcohol", ButanoneEthanol, Methanol, true, true,
         {7, 8}},
        {"C=O with bond types in methanol", Methanol, Formaldehyde, true, false, {}},
        {"C=O without bond types takes the first oxygen", ButanoneEthanol, Methanol, false, true,
         {2, 5}},
        {"alprazolam in itself maps every atom", test::Alprazolam, test::Alprazolam, true, true,
         Range(1, 22)},
        {"ring in a table of two pieces", CyclohexanePlusEthane, Cyclohexane, false, true,
         Range(1, 6)},
        {"two-piece template", test::Naphthalene, [] { return Carbons(4, {{1, 2, 1}, {3, 4, 1}}); },
         false, true, {1, 2, 3, 4}},
        {"empty template", test::Benzene, [] { return Carbons(0, {}); }, false, false, {}},
        {"empty structure", [] { return Carbons(0, {}); }, test::Benzene, false, false, {}},
        {"both empty", [] { return Carbons(0, {}); }, [] { return Carbons(0, {}); }, false, false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto structure = c.structure();
        auto templ = c.templ();
        const Outcome out = Search(*structure, *templ, c.bonds);
        EXPECT_EQ(out.found, c.found);
        EXPECT_EQ(out.marked, c.marked);
        if (c.found) ExpectEmbedding(*structure, *templ, out, c.bonds);
    }
}

TEST(SearchSubStruc, RingClosureDoesNotEndTheBranch) {
    // Methylcyclopropane: the ring closes at atom 3 before the methyl (on atom 3) is placed.
    auto templ = Carbons(4, {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {3, 4, 1}});
    auto cyclopropane = Carbons(3, RingBonds(3));
    // cyclopropanol beside an ethane: atom 3 has its third neighbour, but it is an oxygen
    auto cyclopropanol = MakeMol({6, 6, 6, 8, 6, 6}, Join(RingBonds(3), {{3, 4, 1}, {5, 6, 1}}));
    EXPECT_FALSE(Search(*cyclopropane, *templ).found);   // fewer atoms
    EXPECT_FALSE(Search(*cyclopropanol, *templ).found);  // the methyl has nowhere to go
    auto ethylcyclopropane = Carbons(5, Join(RingBonds(3), {{2, 4, 1}, {4, 5, 1}}));
    ExpectEmbedding(*ethylcyclopropane, *templ, Search(*ethylcyclopropane, *templ), false);
}

TEST(SearchSubStruc, OneStructureAtomServesOneTemplateAtom) {
    // A path of five carbons must not fold back onto a four-membered ring (plus a loose
    // carbon), whether it is numbered from an end or from the middle.
    auto cyclobutane = Carbons(5, RingBonds(4));
    auto fromEnd = Carbons(5, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}});
    auto fromMiddle = Carbons(5, {{1, 2, 1}, {1, 3, 1}, {2, 4, 1}, {3, 5, 1}});
    EXPECT_FALSE(Search(*cyclobutane, *fromEnd).found);
    EXPECT_FALSE(Search(*cyclobutane, *fromMiddle).found);
    auto cyclopentane = Carbons(5, RingBonds(5));
    ExpectEmbedding(*cyclopentane, *fromMiddle, Search(*cyclopentane, *fromMiddle), false);
}

TEST(SearchSubStruc, MoreThanEightNeighboursAreDistributed) {
    // A central sulfur with ten carbons; templates with nine and ten arms.
    std::vector<BondSpec> star;
    for (std::int32_t i = 2; i <= 11; ++i) star.push_back({1, i, 1});
    std::vector<std::uint8_t> atoms(11, 6);
    atoms[0] = 16;
    auto structure = MakeMol(atoms, star);
    for (std::int32_t arms : {9, 10}) {
        SCOPED_TRACE(arms);
        std::vector<BondSpec> bonds(star.begin(), star.begin() + arms);
        auto templ = MakeMol(std::vector<std::uint8_t>(atoms.begin(), atoms.begin() + arms + 1),
                             bonds);
        const Outcome out = Search(*structure, *templ, true);
        ExpectEmbedding(*structure, *templ, out, true);
    }
}

TEST(SearchSubStruc, AttributesConstrainWhenComputed) {
    // O-C with the O at a chain end: tetrahydrofuran's ring oxygen does not fit once the
    // template carries attributes, ethanol's does.
    auto templ = Methanol();
    auto thf = MakeMol({8, 6, 6, 6, 6}, RingBonds(5));
    auto ethanol = MakeMol({6, 6, 8}, {{1, 2, 1}, {2, 3, 1}});
    thf->CalcAttributes();
    ethanol->CalcAttributes();
    EXPECT_TRUE(Search(*thf, *templ).found);
    templ->CalcAttributes();
    EXPECT_EQ(templ->GetAttrib(2), 0x41);
    templ->SetAttrib(1, 0);  // constrain the oxygen only
    EXPECT_FALSE(Search(*thf, *templ).found);
    EXPECT_EQ(Search(*ethanol, *templ).marked, (std::set<std::int32_t>{2, 3}));
}

TEST(SearchSubStruc, PreTestFailureLeavesMapUntouched) {
    auto structure = Hexane();
    std::array<std::uint8_t, 63> map;
    map.fill(0xAA);
    EXPECT_FALSE(SearchSubStruc(*structure, *test::Benzene(), map.data(), false, NoTrace()));
    auto bigger = Carbons(7, {});
    EXPECT_FALSE(SearchSubStruc(*structure, *bigger, map.data(), false, NoTrace()));
    for (auto b : map) EXPECT_EQ(b, 0xAA);
    // a search that runs and fails clears the map
    EXPECT_FALSE(SearchSubStruc(*Carbons(6, RingBonds(6)), *Carbons(6, {{1, 2, 1}, {1, 3, 1},
                                {1, 4, 1}}), map.data(), false, NoTrace()));
    for (auto b : map) EXPECT_EQ(b, 0);
}

// Random molecules: a random tree with a few ring bonds; the template is a random connected
// part of it, renumbered. Every such search must succeed with a true embedding.
TEST(SearchSubStruc, RandomSubgraphsAreFoundAsEmbeddings) {
    std::mt19937 rng(12345);
    const std::uint8_t elements[] = {6, 6, 6, 6, 7, 8};
    for (int round = 0; round < 300; ++round) {
        const std::int32_t n = 2 + static_cast<std::int32_t>(rng() % 40);
        std::vector<std::uint8_t> atoms;
        std::vector<BondSpec> bonds;
        std::vector<std::vector<std::int32_t>> adj(n + 1);
        auto connect = [&](std::int32_t a, std::int32_t b) {
            if (a == b || adj[a].size() >= 4 || adj[b].size() >= 4) return;
            for (auto x : adj[a]) if (x == b) return;
            adj[a].push_back(b);
            adj[b].push_back(a);
            bonds.push_back({a, b, 1 + static_cast<std::int32_t>(rng() % 2)});
        };
        for (std::int32_t i = 1; i <= n; ++i) {
            atoms.push_back(elements[rng() % 6]);
            if (i > 1) connect(i, 1 + static_cast<std::int32_t>(rng() % (i - 1)));
        }
        for (std::int32_t r = 0; r < n / 5; ++r) {
            connect(1 + static_cast<std::int32_t>(rng() % n), 1 + static_cast<std::int32_t>(rng() % n));
        }
        auto structure = MakeMol(atoms, bonds);
        // grow a connected part from a random atom
        std::vector<std::int32_t> part = {1 + static_cast<std::int32_t>(rng() % n)};
        const std::size_t want = 1 + rng() % static_cast<std::size_t>(n);
        for (std::size_t tries = 0; part.size() < want && tries < 200; ++tries) {
            const std::int32_t from = part[rng() % part.size()];
            if (adj[from].empty()) break;
            const std::int32_t to = adj[from][rng() % adj[from].size()];
            if (std::find(part.begin(), part.end(), to) == part.end()) part.push_back(to);
        }
        std::shuffle(part.begin(), part.end(), rng);
        std::vector<std::int32_t> newNumber(n + 1, 0);
        std::vector<std::uint8_t> tAtoms;
        for (std::size_t i = 0; i < part.size(); ++i) {
            newNumber[part[i]] = static_cast<std::int32_t>(i + 1);
            tAtoms.push_back(atoms[part[i] - 1]);
        }
        std::vector<BondSpec> tBonds;
        for (const auto& b : bonds) {
            // keep some ring bonds out: the template need not be an induced part
            if (newNumber[b.a] && newNumber[b.b] && rng() % 8 != 0) {
                tBonds.push_back({newNumber[b.a], newNumber[b.b], b.type});
            }
        }
        auto templ = MakeMol(tAtoms, tBonds);
        const bool bondTypes = round % 2 == 0;
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectEmbedding(*structure, *templ, Search(*structure, *templ, bondTypes), bondTypes);
    }
}

TEST(SearchSubStrucTrace, LinesFollowTheSearchSteps) {
    // Structure C-C-C-C-O, template C-O: the anchor is template atom 2 (the oxygen).
    auto structure = MakeMol({6, 6, 6, 6, 8}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}});
    auto templ = Methanol();
    std::ostringstream trace;
    SubStrucOptions options;
    options.TraceStream = &trace;
    std::array<std::uint8_t, 63> map{};
    ASSERT_TRUE(SearchSubStruc(*structure, *templ, map.data(), false, options));
    EXPECT_EQ(trace.str(),
              "level=0  0 0 5 2\nTRUE FALSE\n"
              "level=1  5 2 4 1\nTRUE FALSE\n"
              "final: TRUE\n--------------\n"
              "final: TRUE\n--------------\n");
}

TEST(SearchSubStrucTrace, FileIsAppendedAndCanBeSwitchedOff) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("qel_trace_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    auto structure = test::Toluene();
    auto templ = test::Benzene();
    std::array<std::uint8_t, 63> map{};
    const SubStrucOptions saved = DefaultSubStrucOptions();
    SetDefaultSubStrucOptions(SubStrucOptions{});
    EXPECT_TRUE(structure->SearchSubStruc(*templ, map.data(), false));
    const auto size1 = std::filesystem::file_size("substrct.txt");
    EXPECT_GT(size1, 0u);
    EXPECT_TRUE(structure->SearchSubStruc(*templ, map.data(), false));
    EXPECT_EQ(std::filesystem::file_size("substrct.txt"), 2 * size1);  // appended, same steps
    SubStrucOptions off;
    off.Trace = false;
    SetDefaultSubStrucOptions(off);
    EXPECT_TRUE(structure->SearchSubStruc(*templ, map.data(), false));
    EXPECT_EQ(std::filesystem::file_size("substrct.txt"), 2 * size1);
    SubStrucOptions elsewhere;
    elsewhere.TraceFile = (dir / "other.txt").string();
    EXPECT_TRUE(SearchSubStruc(*structure, *templ, map.data(), false, elsewhere));
    EXPECT_EQ(std::filesystem::file_size(dir / "other.txt"), size1);
    SetDefaultSubStrucOptions(saved);
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
}

TEST(SumForContained, CountsElements) {
    auto ethanol = MakeMol({6, 6, 8}, {});
    EXPECT_TRUE(ethanol->SumForContained(*MakeMol({6, 8}, {})));
    EXPECT_TRUE(ethanol->SumForContained(*MakeMol({}, {})));
    EXPECT_FALSE(ethanol->SumForContained(*MakeMol({8, 8}, {})));
    EXPECT_FALSE(ethanol->SumForContained(*MakeMol({6, 6, 8, 8}, {})));  // more atoms
    EXPECT_FALSE(ethanol->SumForContained(*MakeMol({7}, {})));
    // 35 distinct elements: those past the 30th slot go uncounted on both sides
    std::vector<std::uint8_t> many;
    for (std::uint8_t z = 1; z <= 35; ++z) many.push_back(z);
    auto big = MakeMol(many, {});
    EXPECT_TRUE(big->SumForContained(*MakeMol({35, 34, 33, 32, 31}, {})));
    EXPECT_TRUE(big->SumForContained(*MakeMol({31, 31, 31}, {})));
    EXPECT_FALSE(big->SumForContained(*MakeMol({30, 30}, {})));
}

TEST(MatchAtomTemplate, FiltersByElementConnectionsAndBondTypes) {
    // Acetic acid with an extra methyl ester-like oxygen chain: C1-C2(=O3)-O4-C5
    auto mol = MakeMol({6, 6, 8, 8, 6}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}});
    auto list = [&](std::int8_t el, std::int8_t conn, std::vector<std::uint8_t> types) {
        TConnTypes bt{};
        for (std::size_t i = 0; i < types.size(); ++i) bt[static_cast<std::int32_t>(i + 1)] = types[i];
        AtListType l;
        l.Atoms.fill(99);
        mol->MatchAtomTemplate(el, conn, bt, l);
        for (std::int32_t k = l.NAtoms + 1; k <= 63; ++k) EXPECT_EQ(l.Atoms[k], 0);
        return std::vector<std::int32_t>(l.Atoms.begin(), l.Atoms.begin() + l.NAtoms);
    };
    using V = std::vector<std::int32_t>;
    EXPECT_EQ(list(8, 0, {}), (V{3, 4}));
    EXPECT_EQ(list(-6, 1, {}), (V{3}));   // a positive count keeps exactly that count
    EXPECT_EQ(list(-6, -1, {}), (V{4}));  // a negative one drops it
    EXPECT_EQ(list(0, -1, {}), (V{2, 4}));
    EXPECT_EQ(list(0, 3, {}), (V{2}));
    EXPECT_EQ(list(0, 0, {2}), (V{2, 3}));
    EXPECT_EQ(list(0, 0, {1, 2}), (V{2}));
    EXPECT_EQ(list(0, 0, {1, 1, 0, 0, 0, 0, 0, 0, 0, 1}), (V{1, 2, 4, 5}));
    EXPECT_EQ(list(0, 0, {3}), V{});
}

}  // namespace
}  // namespace qel
