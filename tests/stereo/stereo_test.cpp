#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/stereo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "stereo_helpers.h"

namespace {

using qel::AtomStereo;
using qel::BondStereo;
using qel::Molecule;
using qel::StereoState;
using namespace stereo_test;

// Hand-built molecules with the marks a SMILES reader leaves: "@"/"@@" turned to the
// neighbour list (seen from the hydrogen or lone pair when there is one), "/" and "\" on the
// bonds as written. Bonds are listed so that each atom's neighbours follow the SMILES.
Molecule Alanine(AtomStereo s = AtomStereo::Anticlockwise) {  // N[C@@H](C)C(=O)O
    return Build({7, 6, 6, 6, 8, 8}, {{0, 1}, {1, 2}, {1, 3}, {3, 4, 2}, {3, 5}}, {{1, s}});
}
// O[C@@H](C(=O)O)[C@H](O)C(=O)O (meso) and O[C@@H](C(=O)O)[C@@H](O)C(=O)O (L)
Molecule Tartaric(AtomStereo second) {
    return Build({8, 6, 6, 8, 8, 6, 8, 6, 8, 8},
                 {{0, 1}, {1, 2}, {2, 3, 2}, {2, 4}, {1, 5}, {5, 6}, {5, 7}, {7, 8, 2}, {7, 9}},
                 {{1, AtomStereo::Anticlockwise}, {5, second}});
}
// C[C@H]1CC[C@@H](C)CC1 (cis) and C[C@H]1CC[C@H](C)CC1 (trans)
Molecule Dimethylcyclohexane(AtomStereo second) {
    return Build({6, 6, 6, 6, 6, 6, 6, 6},
                 {{0, 1}, {1, 7}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {4, 6}, {6, 7}},
                 {{1, AtomStereo::Clockwise}, {4, second}});
}
// C/C=C/C and C/C=C\C
Molecule Butene(BondStereo second) {
    return Build({6, 6, 6, 6}, {{0, 1, 1, BondStereo::Up}, {1, 2, 2}, {2, 3, 1, second}});
}
// C1CCC/C=C/CC1 and C1CCC/C=C\CC1
Molecule Cyclooctene(BondStereo second) {
    return Build({6, 6, 6, 6, 6, 6, 6, 6}, {{0, 1},
                                            {1, 2},
                                            {2, 3},
                                            {3, 4, 1, BondStereo::Up},
                                            {4, 5, 2},
                                            {5, 6, 1, second},
                                            {6, 7},
                                            {7, 0}});
}
// C[S@](=O)CC: the lone pair takes the hydrogen's place.
Molecule Sulfoxide() {
    return Build({6, 16, 8, 6, 6}, {{0, 1}, {1, 2, 2}, {1, 3}, {3, 4}},
                 {{1, AtomStereo::Clockwise}});
}

Molecule Charged(Molecule m, std::int32_t atom, std::int8_t charge) {
    m.Atom(atom).Charge = charge;
    m.UpdateImplicitHydrogens();
    return m;
}

// One configuration from SMILES, from RDKit's 2D drawing with wedges and from its 3D model
// (with and without the hydrogen atoms): the same units, each specified, the same sense.
TEST(Stereo, SmilesWedgesAndCoordinatesAgree) {
    struct Case {
        const char* Name;
        Molecule Smiles;
        std::vector<const char*> Files;
    };
    const std::vector<Case> cases = {
        {"l_alanine", Alanine(), {"_2d", "_3d", "_3d_noh"}},
        {"meso_tartaric", Tartaric(AtomStereo::Clockwise), {"_2d", "_3d", "_3d_noh"}},
        {"l_tartaric", Tartaric(AtomStereo::Anticlockwise), {"_2d"}},
        {"cis_dimethylcyclohexane", Dimethylcyclohexane(AtomStereo::Anticlockwise), {"_2d"}},
        {"trans_dimethylcyclohexane",
         Dimethylcyclohexane(AtomStereo::Clockwise),
         {"_2d", "_3d", "_3d_noh"}},
        {"e_butene", Butene(BondStereo::Up), {"_2d"}},
        {"z_butene", Butene(BondStereo::Down), {"_2d", "_3d", "_3d_noh"}},
        {"e_cyclooctene", Cyclooctene(BondStereo::Up), {"_2d"}},
        {"z_cyclooctene", Cyclooctene(BondStereo::Down), {"_2d", "_3d", "_3d_noh"}},
        {"methyl_sulfoxide", Sulfoxide(), {"_2d"}},
    };
    for (const Case& c : cases) {
        const Summary want = Summarise(c.Smiles);
        ASSERT_FALSE(want.empty()) << c.Name;
        for (const auto& [what, sense] : want) EXPECT_NE(sense, 0) << c.Name << " atom " << what[0];
        for (const char* suffix : c.Files) {
            const std::string file = std::string(c.Name) + suffix;
            EXPECT_EQ(Summarise(ReadFixture(file)), want) << file;
        }
    }
}

TEST(Stereo, ClassicCasesRelativeConfiguration) {
    // Meso: the two centres are mirror images of each other; in the L acid they are alike.
    // Centre 1 lists (O, carboxyl, C5), centre 5 (C1, O, carboxyl): the same roles in an even
    // permutation, so the normalised senses compare directly.
    const auto meso = qel::PerceiveStereo(Tartaric(AtomStereo::Clockwise));
    const auto l = qel::PerceiveStereo(Tartaric(AtomStereo::Anticlockwise));
    ASSERT_EQ(meso.Centres.size(), 2u);
    ASSERT_EQ(l.Centres.size(), 2u);
    EXPECT_NE(meso.Centres[0].Clockwise, meso.Centres[1].Clockwise);
    EXPECT_EQ(l.Centres[0].Clockwise, l.Centres[1].Clockwise);
    // Ring cis/trans: both ring atoms are stereogenic only through each other.
    for (AtomStereo s : {AtomStereo::Clockwise, AtomStereo::Anticlockwise}) {
        const auto p = qel::PerceiveStereo(Dimethylcyclohexane(s));
        ASSERT_EQ(p.Centres.size(), 2u);
        EXPECT_TRUE(p.Centres[0].Dependent && p.Centres[1].Dependent);
        EXPECT_EQ(p.Centres[0].State, StereoState::Specified);
    }
    const auto e = qel::PerceiveStereo(Butene(BondStereo::Up));
    const auto z = qel::PerceiveStereo(Butene(BondStereo::Down));
    ASSERT_EQ(e.DoubleBonds.size(), 1u);
    ASSERT_EQ(z.DoubleBonds.size(), 1u);
    EXPECT_TRUE(e.DoubleBonds[0].Trans);
    EXPECT_FALSE(z.DoubleBonds[0].Trans);
    // "/" written on the other side of an end: C(\C)=C/C is E-2-butene too.
    const auto branch = qel::PerceiveStereo(
        Build({6, 6, 6, 6}, {{0, 1, 1, BondStereo::Down}, {0, 2, 2}, {2, 3, 1, BondStereo::Up}}));
    ASSERT_EQ(branch.DoubleBonds.size(), 1u);
    EXPECT_EQ(branch.DoubleBonds[0].State, StereoState::Specified);
    EXPECT_TRUE(branch.DoubleBonds[0].Trans);
}

// Which atoms and bonds can be stereogenic at all.
TEST(Stereo, StereogenicUnitsFromTheGraph) {
    struct Case {
        const char* Name;
        Molecule Mol;
        std::size_t Centres, DoubleBonds, Dependent;
    };
    std::vector<Case> cases = {
        {"alanine", Build({7, 6, 6, 6, 8, 8}, {{0, 1}, {1, 2}, {1, 3}, {3, 4, 2}, {3, 5}}), 1, 0,
         0},
        {"propane-2-ol", Build({6, 6, 6, 8}, {{0, 1}, {1, 2}, {1, 3}}), 0, 0, 0},
        // 1,4-dimethylcyclohexane: cis/trans; methylcyclohexane: nothing.
        {"1,4-dimethylcyclohexane", Dimethylcyclohexane(AtomStereo::None), 2, 0, 2},
        {"methylcyclohexane",
         Build({6, 6, 6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}}), 0,
         0, 0},
        // 1,1,4-trimethylcyclohexane: C4 alone has an alike pair, with no unit beyond it.
        {"1,1,4-trimethylcyclohexane",
         Build({6, 6, 6, 6, 6, 6, 6, 6, 6},
               {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {4, 7}, {4, 8}}),
         0, 0, 0},
        // 2,3,4-trihydroxyglutaric acid: C3 is pseudo-asymmetric.
        {"trihydroxyglutaric acid",
         Build({8, 6, 8, 6, 8, 6, 8, 6, 8, 6, 8, 8}, {{0, 1, 2},
                                                      {1, 2},
                                                      {1, 3},
                                                      {3, 4},
                                                      {3, 5},
                                                      {5, 6},
                                                      {5, 7},
                                                      {7, 8},
                                                      {7, 9},
                                                      {9, 10, 2},
                                                      {9, 11}}),
         3, 0, 1},
        // 1-methyl-4-(butan-2-yl)piperazin-1-ium: the far nitrogen lies on the mirror line of
        // the charged one's ring branches, so the centre beyond it tells them not apart.
        {"methyl sec-butyl piperazinium",
         Charged(Build({7, 6, 6, 6, 7, 6, 6, 6, 6, 6, 6}, {{0, 1},
                                                           {0, 2},
                                                           {2, 3},
                                                           {3, 4},
                                                           {4, 5},
                                                           {5, 6},
                                                           {5, 7},
                                                           {7, 8},
                                                           {4, 9},
                                                           {9, 10},
                                                           {10, 0}}),
                 0, 1),
         1, 0, 0},
        // Glycerol: the middle carbon has two alike CH2OH groups and no unit beyond them.
        {"glycerol", Build({8, 6, 6, 6, 8, 8}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 5}}), 0, 0, 0},
        {"2-butene", Butene(BondStereo::None), 0, 1, 0},
        {"isobutene", Build({6, 6, 6, 6}, {{0, 1, 2}, {1, 2}, {1, 3}}), 0, 0, 0},
        {"cyclohexene",
         Build({6, 6, 6, 6, 6, 6}, {{0, 1, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}), 0, 0, 0},
        {"cycloheptene",
         Build({6, 6, 6, 6, 6, 6, 6}, {{0, 1, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 0}}),
         0, 0, 0},
        {"cyclooctene", Cyclooctene(BondStereo::None), 0, 1, 0},
        // Acetaldoxime: the N end has one substituent and its lone pair.
        {"acetaldoxime", Build({6, 6, 7, 8}, {{0, 1}, {1, 2, 2}, {2, 3}}), 0, 1, 0},
        {"acetone imine", Build({6, 6, 7, 6}, {{0, 1}, {1, 2, 2}, {1, 3}}), 0, 0, 0},
        // Allene ends are not double-bond stereo units.
        {"2,3-pentadiene", Build({6, 6, 6, 6, 6}, {{0, 1}, {1, 2, 2}, {2, 3, 2}, {3, 4}}), 0, 0, 0},
        {"methyl ethyl sulfoxide", Sulfoxide(), 1, 0, 0},
        {"dimethyl sulfoxide", Build({6, 16, 8, 6}, {{0, 1}, {1, 2, 2}, {1, 3}}), 0, 0, 0},
        {"sulfone", Build({6, 16, 8, 8, 6, 6}, {{0, 1}, {1, 2, 2}, {1, 3, 2}, {1, 4}, {4, 5}}), 0,
         0, 0},
        // Methyl ethyl phosphate P(=O)(OH)(OMe)(OEt): P=O and P-OH are one group.
        {"phosphate diester",
         Build({15, 8, 8, 8, 6, 8, 6, 6},
               {{0, 1, 2}, {0, 2}, {0, 3}, {3, 4}, {0, 5}, {5, 6}, {6, 7}}),
         0, 0, 0},
        // Methylethylphosphine: a hydrogen and a lone pair would share the fourth place.
        {"methylethylphosphine", Build({15, 6, 6, 6}, {{0, 1}, {0, 2}, {2, 3}}), 0, 0, 0},
        {"methylethylamine (inverts)", Build({7, 6, 6, 6}, {{0, 1}, {0, 2}, {2, 3}}), 0, 0, 0},
        {"empty", Molecule{}, 0, 0, 0},
    };
    for (Case& c : cases) {
        for (auto& a : c.Mol.Atoms()) a.Stereo = AtomStereo::None;
        for (std::int32_t b = 0; b < c.Mol.BondCount(); ++b)
            c.Mol.Bond(b).Stereo = BondStereo::None;
        const auto p = qel::PerceiveStereo(c.Mol);
        EXPECT_EQ(p.Centres.size(), c.Centres) << c.Name;
        EXPECT_EQ(p.DoubleBonds.size(), c.DoubleBonds) << c.Name;
        EXPECT_EQ(std::count_if(p.Centres.begin(), p.Centres.end(),
                                [](const auto& x) { return x.Dependent; }),
                  static_cast<std::ptrdiff_t>(c.Dependent))
            << c.Name;
        for (const auto& x : p.Centres) EXPECT_EQ(x.State, StereoState::Unspecified) << c.Name;
    }
}

// Unspecified, either, and the parity as a last resort.
TEST(Stereo, UnspecifiedEitherAndParity) {
    EXPECT_EQ(qel::PerceiveStereo(Alanine(AtomStereo::None)).Centres.at(0).State,
              StereoState::Unspecified);
    EXPECT_EQ(qel::PerceiveStereo(Alanine(AtomStereo::Either)).Centres.at(0).State,
              StereoState::Either);
    EXPECT_EQ(qel::PerceiveStereo(Butene(BondStereo::None)).DoubleBonds.at(0).State,
              StereoState::Unspecified);
    // One end marked only.
    EXPECT_EQ(
        qel::PerceiveStereo(Build({6, 6, 6, 6}, {{0, 1, 1, BondStereo::Up}, {1, 2, 2}, {2, 3}}))
            .DoubleBonds.at(0)
            .State,
        StereoState::Unspecified);

    // The 2D drawing with the hash taken away, made wavy, or the double bond marked "either".
    Molecule flat = ReadFixture("l_alanine_2d");
    for (std::int32_t b = 0; b < flat.BondCount(); ++b) flat.Bond(b).Stereo = BondStereo::None;
    EXPECT_EQ(qel::PerceiveStereo(flat).Centres.at(0).State, StereoState::Unspecified);
    const std::int32_t toMethyl = flat.FindBond(1, 2);
    ASSERT_GE(toMethyl, 0);
    ASSERT_EQ(flat.Bond(toMethyl).A, 1);  // the wavy bond starts at the centre
    flat.Bond(toMethyl).Stereo = BondStereo::Either;
    EXPECT_EQ(qel::PerceiveStereo(flat).Centres.at(0).State, StereoState::Either);
    Molecule butene = ReadFixture("e_butene_2d");
    const std::int32_t dbl = butene.FindBond(1, 2);
    ASSERT_GE(dbl, 0);
    butene.Bond(dbl).Stereo = BondStereo::EitherDouble;
    EXPECT_EQ(qel::PerceiveStereo(butene).DoubleBonds.at(0).State, StereoState::Either);

    // Parity without coordinates: L-alanine in this atom order is Odd (hydrogen away, N,
    // methyl, carboxyl clockwise), and the parity yields to a drawing that states otherwise.
    const int want = Summarise(Alanine()).begin()->second;
    EXPECT_EQ(Summarise(Alanine(AtomStereo::Odd)).begin()->second, want);
    EXPECT_EQ(Summarise(Alanine(AtomStereo::Even)).begin()->second, -want);
    Molecule drawn = ReadFixture("l_alanine_2d");
    drawn.Atom(1).Stereo = AtomStereo::Even;
    EXPECT_EQ(Summarise(drawn).begin()->second, want);
}

// The configuration belongs to the molecule, not to its atom numbering or bond list: every
// fixture read in many random atom and bond orders (wedges kept on their narrow ends) gives
// the same senses.
TEST(Stereo, AtomOrderDoesNotChangeTheConfiguration) {
    std::mt19937 rng(24);
    for (const char* name :
         {"l_alanine_2d", "l_alanine_3d", "l_alanine_3d_noh", "meso_tartaric_2d", "l_tartaric_2d",
          "cis_dimethylcyclohexane_2d", "trans_dimethylcyclohexane_3d", "e_butene_2d",
          "z_butene_3d", "e_cyclooctene_2d", "z_cyclooctene_3d_noh", "methyl_sulfoxide_2d"}) {
        const Molecule base = ReadFixture(name);
        const Summary want = Summarise(base);
        for (int round = 0; round < 20; ++round) {
            std::vector<std::int32_t> perm(static_cast<std::size_t>(base.AtomCount()));
            std::iota(perm.begin(), perm.end(), 0);
            std::shuffle(perm.begin(), perm.end(), rng);
            const Molecule shuffled = Shuffle(base, perm, rng);
            const Summary back = Summarise(shuffled, Inverse(perm));
            EXPECT_EQ(back, want) << name << " round " << round;
        }
    }
}

// Random molecules with random drawings (2D and 3D), wedges, hashes and wavy bonds: the
// perception takes anything, and its result does not depend on the atom numbering or the
// order of the bonds.
TEST(Stereo, RandomDrawingsDoNotDependOnNumbering) {
    std::mt19937 rng(2424);
    const std::uint8_t elements[] = {6, 6, 6, 6, 6, 7, 7, 8, 15, 16, 1, 9};
    const BondStereo marks[] = {BondStereo::None, BondStereo::None, BondStereo::Wedge,
                                BondStereo::Hash, BondStereo::Either};
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    for (int round = 0; round < 400; ++round) {
        Molecule m;
        const int n = std::uniform_int_distribution<int>(1, 24)(rng);
        m.Dimension = round % 3 == 0 ? 3 : 2;
        for (int i = 0; i < n; ++i) {
            qel::MolAtom a;
            a.Element = elements[rng() % std::size(elements)];
            a.Charge = (a.Element == 7 && rng() % 3 == 0) ? 1 : 0;
            a.X = coord(rng);
            a.Y = coord(rng);
            a.Z = m.Dimension == 3 ? coord(rng) : 0.0;
            m.AddAtom(a);
        }
        const int extra = n > 3 ? static_cast<int>(rng() % 4) : 0;
        for (int i = 1; i < n + extra; ++i) {
            const auto a = static_cast<std::int32_t>(i < n ? i : rng() % n);
            const auto b = static_cast<std::int32_t>(i < n ? rng() % i : rng() % n);
            if (a == b || m.FindBond(a, b) >= 0) continue;
            const std::uint8_t order = rng() % 5 == 0 ? 2 : 1;
            m.AddBond(a, b, order, order == 1 ? marks[rng() % std::size(marks)] : BondStereo::None);
        }
        m.UpdateImplicitHydrogens();
        const Summary want = Summarise(m);
        for (int shuffle = 0; shuffle < 3; ++shuffle) {
            std::vector<std::int32_t> perm(static_cast<std::size_t>(n));
            std::iota(perm.begin(), perm.end(), 0);
            std::shuffle(perm.begin(), perm.end(), rng);
            EXPECT_EQ(Summarise(Shuffle(m, perm, rng), Inverse(perm)), want) << "round " << round;
        }
    }
}

TEST(Stereo, SymmetryClasses) {
    // 1,4-dimethylcyclohexane: methyls, ring CH, ring CH2 form three classes.
    const auto r = qel::SymmetryClasses(Dimethylcyclohexane(AtomStereo::None));
    EXPECT_EQ(r[0], r[5]);
    EXPECT_EQ(r[1], r[4]);
    EXPECT_EQ(r[2], r[3]);
    EXPECT_EQ(r[2], r[6]);
    EXPECT_EQ(r[2], r[7]);
    EXPECT_NE(r[0], r[1]);
    EXPECT_NE(r[1], r[2]);
    // Hexane: the refinement separates the ends from the middle (by distance to the end).
    const auto h =
        qel::SymmetryClasses(Build({6, 6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}));
    EXPECT_EQ(h[0], h[5]);
    EXPECT_EQ(h[1], h[4]);
    EXPECT_EQ(h[2], h[3]);
    EXPECT_NE(h[1], h[2]);
}

bool AnySpecified(const qel::StereoPerception& p) {
    for (const auto& c : p.Centres)
        if (c.State == qel::StereoState::Specified) return true;
    for (const auto& d : p.DoubleBonds)
        if (d.State == qel::StereoState::Specified) return true;
    return false;
}

// The cheap test the writers run first never says "nothing specified" where the perception
// finds a specified unit: random molecules with few marks, drawn, in space or not at all.
TEST(Stereo, QuickTestNeverMissesAConfiguration) {
    std::mt19937 rng(77);
    const std::uint8_t elements[] = {6, 6, 6, 6, 6, 6, 7, 7, 8, 15, 16, 1, 9, 17};
    const BondStereo marks[] = {BondStereo::Wedge, BondStereo::Hash, BondStereo::Either,
                                BondStereo::Up, BondStereo::Down};
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    int found = 0, quickNo = 0;
    for (int round = 0; round < 3000; ++round) {
        Molecule m;
        const int n = std::uniform_int_distribution<int>(1, 20)(rng);
        m.Dimension = static_cast<std::uint8_t>(round % 4 == 0 ? 0 : (round % 4 == 1 ? 3 : 2));
        for (int i = 0; i < n; ++i) {
            qel::MolAtom a;
            a.Element = elements[rng() % std::size(elements)];
            a.Charge = (a.Element == 7 && rng() % 4 == 0) ? 1 : 0;
            if (rng() % 40 == 0) a.Stereo = static_cast<qel::AtomStereo>(1 + rng() % 5);
            a.X = m.Dimension > 0 ? coord(rng) : 0.0;
            a.Y = m.Dimension > 0 ? coord(rng) : 0.0;
            a.Z = m.Dimension == 3 ? coord(rng) : 0.0;
            m.AddAtom(a);
        }
        const int extra = n > 3 ? static_cast<int>(rng() % 4) : 0;
        for (int i = 1; i < n + extra; ++i) {
            const auto a = static_cast<std::int32_t>(i < n ? i : rng() % n);
            const auto b = static_cast<std::int32_t>(i < n ? rng() % i : rng() % n);
            if (a == b || m.FindBond(a, b) >= 0) continue;
            const std::uint8_t order = rng() % 4 == 0 ? 2 : 1;
            const BondStereo mark = order == 1 && rng() % 15 == 0 ? marks[rng() % std::size(marks)]
                                    : order == 2 && rng() % 30 == 0 ? BondStereo::EitherDouble
                                                                    : BondStereo::None;
            m.AddBond(a, b, order, mark);
        }
        m.UpdateImplicitHydrogens();
        const bool any = AnySpecified(qel::PerceiveStereo(m));
        const bool quick = qel::StereoMayBeSpecified(m);
        found += any;
        quickNo += !quick;
        if (any) {
            EXPECT_TRUE(quick) << "round " << round;
        }
    }
    EXPECT_GT(found, 300);
    EXPECT_GT(quickNo, 300);
}

}  // namespace
