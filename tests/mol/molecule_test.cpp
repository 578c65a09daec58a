/*
 * Tests Molecule as a graph and as a counterpart of the connection table TCTab. The neighbour
 * lists are checked against the bond list after random edits and clears, and AddBond's refusals
 * are checked. A 110,000-atom molecule is walked breadth first. Clear is shown to keep the atom
 * buffer, and atom labels are set, replaced and dropped. Implicit hydrogen counts and the round
 * trip through ToCTab and FromCTab are checked. ToCTab's refusals must leave the target table
 * untouched.
 */
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/molecule.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ctab/graph_view.h"
#include "support/graph.h"

namespace {

using qel::MolAtom;
using qel::Molecule;

// Checked at compile time, so a change to Molecule's accessors that stops it meeting
// qel::detail::GraphView fails the build rather than a test.
static_assert(qel::detail::GraphView<Molecule>);

// Only Element is set; every other field keeps MolAtom's defaults.
MolAtom Element(std::uint8_t z) {
    MolAtom a;
    a.Element = z;
    return a;
}

// The neighbour lists against a plain reference built from the bond list: each atom's
// neighbours are its bonds' other atoms, in bond order.
void ExpectListsMatchBonds(const Molecule& m) {
    // Each entry is a (neighbour, bond index) pair, added to both ends in bond index order, so the
    // expected order of an atom's neighbours is the order its bonds were added.
    std::vector<std::vector<std::pair<std::int32_t, std::int32_t>>> ref(
        static_cast<std::size_t>(m.AtomCount()));
    for (std::int32_t i = 0; i < m.BondCount(); ++i) {
        const qel::MolBond& b = m.Bond(i);
        ref[static_cast<std::size_t>(b.A)].push_back({b.B, i});
        ref[static_cast<std::size_t>(b.B)].push_back({b.A, i});
    }
    for (std::int32_t a = 0; a < m.AtomCount(); ++a) {
        const auto& r = ref[static_cast<std::size_t>(a)];
        // Asserted rather than expected, so a wrong degree stops the check before r is indexed
        // past its end.
        ASSERT_EQ(m.Degree(a), static_cast<std::int32_t>(r.size())) << "atom " << a;
        for (std::int32_t k = 0; k < m.Degree(a); ++k) {
            EXPECT_EQ(m.Neighbor(a, k), r[static_cast<std::size_t>(k)].first);
            EXPECT_EQ(m.NeighborBond(a, k), r[static_cast<std::size_t>(k)].second);
            EXPECT_EQ(m.BondOrder(a, k), m.Bond(r[static_cast<std::size_t>(k)].second).Order);
        }
    }
}

TEST(Molecule, NeighbourListsFollowRandomEditsAndClears) {
    // A fixed seed replays the same edits on every run, so a failure can be reproduced.
    std::mt19937 rng(23);
    Molecule m;
    for (int round = 0; round < 200; ++round) {
        // Rounds 0, 7, 14 and so on start empty; the others add to what earlier rounds built, so
        // the lists are checked both across clears and after several additions.
        if (round % 7 == 0) m.Clear();
        const int atoms = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < atoms; ++i) m.AddAtom(Element(6));
        // Skipped because with one atom every bond would join an atom to itself, and with none the
        // pick range would be (0, -1).
        if (m.AtomCount() < 2) continue;
        std::uniform_int_distribution<std::int32_t> pick(0, m.AtomCount() - 1);
        const int bonds = std::uniform_int_distribution<int>(0, 60)(rng);
        for (int i = 0; i < bonds; ++i) {
            const std::int32_t a = pick(rng), b = pick(rng);
            const std::int32_t index = m.AddBond(a, b, static_cast<std::uint8_t>(1 + i % 4));
            // Ends are drawn from existing atoms, so only a == b may be refused; a repeated pair
            // of atoms is accepted as a new bond.
            EXPECT_EQ(index < 0, a == b);
        }
        ExpectListsMatchBonds(m);  // read between edits: the lists follow every change
    }
}

TEST(Molecule, RefusesBondsToMissingAtomsOrItself) {
    Molecule m;
    m.AddAtom(Element(6));
    m.AddAtom(Element(8));
    // In turn these are a bond to itself, a bond to atom 2 of two atoms (0 and 1), a negative
    // index, and a missing first end.
    for (auto [a, b] : {std::pair{0, 0}, {0, 2}, {-1, 1}, {2, 0}})
        EXPECT_EQ(m.AddBond(a, b, 1), -1) << a << "-" << b;
    EXPECT_EQ(m.BondCount(), 0);
    // The first bond accepted gets index 0; it was given as 1-0 and FindBond finds it from either
    // end.
    EXPECT_EQ(m.AddBond(1, 0, 2), 0);
    EXPECT_EQ(m.FindBond(0, 1), 0);
    EXPECT_EQ(m.FindBond(0, 5), -1);
}

// A ring of 100,000 atoms with a methyl on every tenth: built, walked breadth first from atom
// 0 (every atom reached, ring atoms at the distances a ring gives), and its hydrogens counted.
TEST(Molecule, HundredThousandAtoms) {
    constexpr std::int32_t ring = 100000;
    Molecule m;
    for (std::int32_t i = 0; i < ring; ++i) m.AddAtom(Element(6));
    // The modulo closes the ring: atom 99999 bonds back to atom 0.
    for (std::int32_t i = 0; i < ring; ++i) m.AddBond(i, (i + 1) % ring, 1);
    // Methyls take indices ring to ring + 9999, so methyl ring + k hangs on ring atom 10k; ring +
    // 1 is on atom 10.
    for (std::int32_t i = 0; i < ring; i += 10) m.AddBond(i, m.AddAtom(Element(6)), 1);
    ASSERT_EQ(m.AtomCount(), ring + ring / 10);
    std::vector<std::int32_t> dist(static_cast<std::size_t>(m.AtomCount()), -1);
    std::vector<std::int32_t> queue{0};
    dist[0] = 0;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const std::int32_t a = queue[head];
        for (std::int32_t k = 0; k < m.Degree(a); ++k) {
            const std::int32_t b = m.Neighbor(a, k);
            if (dist[static_cast<std::size_t>(b)] >= 0) continue;
            dist[static_cast<std::size_t>(b)] = dist[static_cast<std::size_t>(a)] + 1;
            queue.push_back(b);
        }
    }
    EXPECT_EQ(queue.size(), static_cast<std::size_t>(m.AtomCount()));
    // Both ways round the ring are 50,000 bonds long to the opposite atom.
    EXPECT_EQ(dist[ring / 2], ring / 2);
    EXPECT_EQ(dist[ring - 1], 1);
    EXPECT_EQ(dist[ring + 1], 10 + 1);  // the methyl on atom 10
    m.UpdateImplicitHydrogens();
    std::int64_t h = 0;
    for (const MolAtom& a : m.Atoms()) h += a.ImplicitHydrogens;
    // Ring atoms have two carbon bonds and get 2 H, except the 10,000 that carry a methyl and get
    // 1. Each methyl gets 3. That gives 200,000 - 10,000 + 30,000 = 220,000.
    EXPECT_EQ(h, 2 * ring - ring / 10 + 3 * (ring / 10));
}

TEST(Molecule, ClearKeepsBuffersAndDropsContent) {
    Molecule m;
    m.Name = "first";
    for (int i = 0; i < 50; ++i) m.AddAtom(Element(6));
    for (int i = 0; i + 1 < 50; ++i) m.AddBond(i, i + 1, 1);
    m.SetAtomLabel(3, "R1");
    qel::MolDataItem& item = m.AddDataItem();
    item.Name = "CID";
    item.Header = ">  <CID>  (1)";
    item.Value = "2244";
    // The buffer address is taken before Clear to show the refilled atoms reuse it.
    const MolAtom* atomsBefore = m.Atoms().data();
    m.Clear();
    EXPECT_EQ(m.AtomCount(), 0);
    EXPECT_EQ(m.BondCount(), 0);
    EXPECT_TRUE(m.DataItems().empty());
    EXPECT_TRUE(m.Name.empty());
    for (int i = 0; i < 50; ++i) m.AddAtom(Element(7));
    // This holds only because Clear kept the capacity and 50 atoms fit in it.
    EXPECT_EQ(m.Atoms().data(), atomsBefore);  // no new buffer for a record of the same size
    EXPECT_EQ(m.AtomLabel(3), "");             // the old label went with Clear
    qel::MolDataItem& again = m.AddDataItem();
    EXPECT_TRUE(again.Name.empty() && again.Header.empty() && again.Value.empty());
    // A degree of 0 shows the neighbour lists were emptied along with the bonds.
    EXPECT_EQ(m.Degree(10), 0);
}

TEST(Molecule, LabelsSetInAnyOrderReplacedAndRemoved) {
    Molecule m;
    for (int i = 0; i < 10; ++i) m.AddAtom(Element(0));
    m.SetAtomLabel(7, "R2");
    m.SetAtomLabel(2, "[N,O]");
    m.SetAtomLabel(5, "*");
    // This replaces "R2" on atom 7; the empty string on the next line removes atom 2's label and
    // its kAtomHasLabel flag.
    m.SetAtomLabel(7, "R#");
    m.SetAtomLabel(2, "");
    // Index 42 is past the ten atoms; the call is ignored, as the reads of 42 and -1 returning ""
    // show.
    m.SetAtomLabel(42, "ignored");
    EXPECT_EQ(m.AtomLabel(7), "R#");
    EXPECT_EQ(m.AtomLabel(5), "*");
    EXPECT_EQ(m.AtomLabel(2), "");
    EXPECT_EQ(m.AtomLabel(0), "");
    EXPECT_EQ(m.AtomLabel(-1), "");
    EXPECT_NE(m.Atom(5).Flags & qel::kAtomHasLabel, 0);
    EXPECT_EQ(m.Atom(2).Flags & qel::kAtomHasLabel, 0);
    // Resizing to 6 atoms keeps atoms 0 to 5, so the label on atom 5 survives.
    m.Resize(6, 0);
    EXPECT_EQ(m.AtomLabel(5), "*");
}

// Interim valence model: the common cases of organic molecules.
TEST(Molecule, ImplicitHydrogensOfCommonAtoms) {
    struct Case {
        std::uint8_t Z;
        std::int8_t Charge;
        std::uint8_t Radical;
        std::vector<std::uint8_t> Orders;  // bonds to carbon neighbours
        std::int32_t Expected;
    };
    // Order 4 is used as the aromatic order here: carbon with two such bonds gets 1 H, as in
    // benzene. N+ with one single bond gets 3, and sulfur with bonds 2+2+1 gets 1 more, reaching
    // 6.
    const Case cases[] = {
        {6, 0, 0, {}, 4},         {6, 0, 0, {2}, 2},
        {6, 0, 0, {4, 4}, 1},     {6, 0, 0, {4, 4, 4}, 0},
        {7, 0, 0, {1}, 2},        {7, 1, 0, {1}, 3},
        {7, 0, 0, {4, 4}, 0},     {8, -1, 0, {1}, 0},
        {8, 0, 0, {}, 2},         {16, 0, 0, {2, 2}, 0},
        {16, 0, 0, {2, 2, 1}, 1}, {6, 0, 2, {1}, 2},
        {6, 1, 0, {1, 1}, 1},     {17, 0, 0, {1}, 0},
        {26, 0, 0, {}, 0},        {15, 0, 0, {1, 1, 1, 2}, 0},
        {1, 1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        Molecule m;
        MolAtom atom = Element(c.Z);
        atom.Charge = c.Charge;
        atom.Radical = c.Radical;
        m.AddAtom(atom);
        // Each neighbour is a fresh carbon joined only to atom 0; only atom 0's count is checked.
        for (std::uint8_t order : c.Orders) m.AddBond(0, m.AddAtom(Element(6)), order);
        m.UpdateImplicitHydrogens();
        EXPECT_EQ(m.ImplicitHydrogens(0), c.Expected)
            << int{c.Z} << " charge " << int{c.Charge} << " bonds " << c.Orders.size();
    }
    Molecule stated;
    MolAtom n = Element(7);
    // A stated count of 1 wins over the 3 a lone nitrogen gets by the valence rules.
    n.StatedHydrogens = 1;
    stated.AddAtom(n);
    stated.UpdateImplicitHydrogens();
    EXPECT_EQ(stated.ImplicitHydrogens(0), 1);
}

// The fields set here (13C on atom 0, charge -1 on atom 2, a wedge 0-1 and a double bond 1-2) are
// the ones the round trip checks.
Molecule Ethanal() {
    Molecule m;
    m.Name = "ethanal";
    m.Dimension = 2;
    const double xy[3][2] = {{0.0, 0.0}, {1.299, 0.75}, {2.598, 0.0}};
    const std::uint8_t z[3] = {6, 6, 8};
    for (int i = 0; i < 3; ++i) {
        MolAtom a = Element(z[i]);
        a.X = xy[i][0];
        a.Y = xy[i][1];
        m.AddAtom(a);
    }
    m.Atom(0).MassNumber = 13;
    m.Atom(2).Charge = -1;
    m.AddBond(0, 1, 1, qel::BondStereo::Wedge);
    m.AddBond(1, 2, 2);
    m.UpdateImplicitHydrogens();
    return m;
}

TEST(Molecule, ConvertsToTheTableAndBack) {
    const Molecule m = Ethanal();
    qel::TCTab tab;
    std::string why;
    // why receives ToCTab's reason when it refuses.
    ASSERT_TRUE(qel::ToCTab(m, tab, &why)) << why;
    EXPECT_EQ(tab.StrucName, "ethanal");
    // Table atoms are numbered from 1: table bond (1, 2) is the Molecule's bond 0-1.
    EXPECT_EQ(tab.GetBondStereo(1, 2), qel::bsWedge);
    // The same graph through both views.
    const qel::detail::TabGraph view(tab);
    ASSERT_EQ(view.AtomCount(), m.AtomCount());
    for (std::int32_t a = 0; a < m.AtomCount(); ++a) {
        EXPECT_EQ(view.AtomicNumber(a), m.AtomicNumber(a));
        EXPECT_EQ(view.Charge(a), m.Charge(a));
        ASSERT_EQ(view.Degree(a), m.Degree(a));
        for (std::int32_t k = 0; k < m.Degree(a); ++k) {
            EXPECT_EQ(view.Neighbor(a, k), m.Neighbor(a, k));
            EXPECT_EQ(view.BondOrder(a, k), m.BondOrder(a, k));
        }
    }
    EXPECT_EQ(view.MassNumber(0), 13);
    Molecule back;
    qel::FromCTab(tab, back);
    ASSERT_EQ(back.AtomCount(), 3);
    ASSERT_EQ(back.BondCount(), 2);
    EXPECT_EQ(back.Atom(0).MassNumber, 13);
    EXPECT_EQ(back.Atom(1).MassNumber, 0);
    EXPECT_EQ(back.Atom(2).Charge, -1);
    EXPECT_EQ(back.Bond(0).Stereo, qel::BondStereo::Wedge);
    EXPECT_EQ(back.Dimension, 2);
    // A tolerance of 1e-3 lets the coordinates change slightly on their way through the table.
    for (std::int32_t a = 0; a < 3; ++a) {
        EXPECT_NEAR(back.Atom(a).X, m.Atom(a).X, 1e-3);
        EXPECT_NEAR(back.Atom(a).Y, m.Atom(a).Y, 1e-3);
    }
}

// Each case is something ToCTab refuses; the table must then keep its old name and have no atoms.
TEST(Molecule, TableRefusesWhatItCannotHoldAndStaysUnchanged) {
    struct Case {
        const char* What;
        Molecule Mol;
    };
    std::vector<Case> cases;
    {
        Molecule m;
        for (int i = 0; i < 64; ++i) m.AddAtom(Element(6));
        cases.push_back({"64 atoms", m});
    }
    {
        Molecule m;
        m.AddAtom(Element(6));
        for (int i = 0; i < 11; ++i) m.AddBond(0, m.AddAtom(Element(1)), 1);
        cases.push_back({"11 neighbours", m});
    }
    {
        Molecule m = Ethanal();
        m.Bond(1).Order = 8;
        cases.push_back({"query bond", m});
    }
    {
        Molecule m = Ethanal();
        // AddBond refuses only self bonds and missing atoms, so 1-0 is accepted as a second bond
        // between the same pair of atoms.
        m.AddBond(1, 0, 1);
        cases.push_back({"double listing", m});
    }
    {
        Molecule m = Ethanal();
        m.Atom(1).MassNumber = 300;
        cases.push_back({"mass 300", m});
    }
    for (const Case& c : cases) {
        qel::TCTab tab;
        // A preset name makes any partial write of the table visible.
        tab.StrucName = "kept";
        std::string why;
        EXPECT_FALSE(qel::ToCTab(c.Mol, tab, &why)) << c.What;
        EXPECT_FALSE(why.empty()) << c.What;
        EXPECT_EQ(tab.StrucName, "kept") << c.What;
        EXPECT_EQ(tab.NAtoms, 0) << c.What;
    }
}

}  // namespace
