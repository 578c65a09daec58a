// Hydrogen counting, molecular formula, weight and counts of a connection table.
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/elements.h>
#include <qel/formula.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace {

// An atom for Build: atomic number, formal charge and mass number. Braced lists such as {6} or {7,
// +1} fill the fields in order and leave the rest at their defaults.
struct Atom {
    int atNum;
    int charge = 0;
    int weight = -1;  // -1: the element's nominal mass
};
// A bond between 1-based atom indices a and b, with the type code passed to MakeConnection. The
// cases use 1 to 3 as orders, 4 for aromatic rings and 7 as an unknown type.
struct Bond {
    int a, b, type;
};

// Clears the table, then adds all atoms before any bond, so every bond refers to atoms already
// present. Values are narrowed to the CTElem field widths by static_cast.
void Build(qel::TCTab& t, const std::vector<Atom>& atoms, const std::vector<Bond>& bonds) {
    t.Clear();
    for (const auto& a : atoms) {
        qel::CTElem e;
        e.AtNum = static_cast<std::uint8_t>(a.atNum);
        e.AtWeight =
            static_cast<std::uint8_t>(a.weight >= 0 ? a.weight : qel::IntAtWeight(a.atNum));
        e.Charge = static_cast<std::int8_t>(a.charge);
        ASSERT_TRUE(t.AddAtom(e));
    }
    for (const auto& b : bonds) {
        ASSERT_TRUE(t.MakeConnection(b.a, b.b, static_cast<std::uint8_t>(b.type)));
    }
}

using Entry = std::tuple<int, int, int>;

// Flattens formula entries 1..NumAtoms into (atomic number, mass number, count) tuples, in the
// record's order, so a whole formula compares in one EXPECT_EQ.
std::vector<Entry> Entries(const qel::TFormulaRec& f) {
    std::vector<Entry> out;
    for (int i = 1; i <= f.NumAtoms; ++i) out.emplace_back(f.AtNum[i], f.AtWgt[i], f.AtCnt[i]);
    return out;
}

// Bonds atom i to i % n + 1, which closes the ring: for n = 6 that gives 1-2, 2-3, ..., 5-6 and
// 6-1.
std::vector<Bond> Ring(int n, int type) {
    std::vector<Bond> bonds;
    for (int i = 1; i <= n; ++i) bonds.push_back({i, i % n + 1, type});
    return bonds;
}

// total is the CalcMissingH result and need not be the sum of perAtom. The lone hydrogen atom
// expects 0 for the atom but 2 overall. formula holds the expected CalcMolecularFormula entries.
struct HCase {
    const char* name;
    std::vector<Atom> atoms;
    std::vector<Bond> bonds;
    std::vector<int> perAtom;  // NrHAtoms of atoms 1..n
    int total;
    std::vector<Entry> formula;
};

// Counts follow the bond-order sums. In "carbocation", atom 1 has a double bond (sum 2, two
// hydrogens), the cation centre sums 3 and gets none, and atom 3 sums 1 and gets three, for a
// total of 5. In "phosphorus with bond orders 4", one double and two single bonds sum to 4 and
// leave the neutral phosphorus one hydrogen.
const std::vector<HCase> kHCases = {
    {"lone carbon", {{6}}, {}, {4}, 4, {{6, 12, 1}, {1, 1, 4}}},
    {"benzene, aromatic bonds",
     std::vector<Atom>(6, Atom{6}),
     Ring(6, 4),
     {1, 1, 1, 1, 1, 1},
     6,
     {{6, 12, 6}, {1, 1, 6}}},
    {"carbon with three aromatic bonds",
     {{6}, {6}, {6}, {6}},
     {{1, 2, 4}, {1, 3, 4}, {1, 4, 4}},
     {0, 2, 2, 2},
     6,
     {{6, 12, 4}, {1, 1, 6}}},
    {"water, explicit hydrogens",
     {{1}, {8}, {1}},
     {{1, 2, 1}, {2, 3, 1}},
     {0, 2, 0},
     2,
     {{1, 1, 2}, {8, 16, 1}}},
    {"ammonium without neighbours", {{7, +1}}, {}, {4}, 4, {{1, 1, 4}, {7, 14, 1}}},
    {"alkoxide oxygen",
     {{6}, {8, -1}},
     {{1, 2, 1}},
     {3, 0},
     3,
     {{6, 12, 1}, {1, 1, 3}, {8, 16, 1}}},
    // Without its charges the nitrogen's four bonds are unexplained: it gets no hydrogen (and
    // never a negative count); the terminal carbon gets one.
    {"methyl isocyanide drawn without charges",
     {{6}, {7}, {6}},
     {{1, 2, 1}, {2, 3, 3}},
     {3, 0, 1},
     4,
     {{6, 12, 2}, {1, 1, 4}, {7, 14, 1}}},
    {"methyl isocyanide with charges",
     {{6}, {7, +1}, {6, -1}},
     {{1, 2, 1}, {2, 3, 3}},
     {3, 0, 0},
     3,
     {{6, 12, 2}, {1, 1, 3}, {7, 14, 1}}},
    {"protonated tertiary amine",
     {{6}, {7, +1}, {6}, {6}},
     {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}},
     {3, 1, 3, 3},
     10,
     {{6, 12, 3}, {1, 1, 10}, {7, 14, 1}}},
    {"phosphonium",
     {{6}, {15, +1}, {6}, {6}, {6}},
     {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}},
     {3, 0, 3, 3, 3},
     12,
     {{6, 12, 4}, {1, 1, 12}, {15, 31, 1}}},
    {"carbocation",
     {{6}, {6, +1}, {6}},
     {{1, 2, 2}, {2, 3, 1}},
     {2, 0, 3},
     5,
     {{6, 12, 3}, {1, 1, 5}}},
    {"charge beyond any valence", {{6, -15}}, {}, {0}, 0, {{6, 12, 1}}},
    {"phosphorus with bond orders 4",
     {{15}, {8}, {8}, {8}},
     {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}},
     {1, 0, 1, 1},
     3,
     {{1, 1, 3}, {8, 16, 3}, {15, 31, 1}}},
    {"neutral sodium takes one", {{11}}, {}, {1}, 1, {{1, 1, 1}, {11, 23, 1}}},
    {"sodium ion", {{11, +1}}, {}, {0}, 0, {{11, 23, 1}}},
    {"hydrogen molecule", {{1}, {1}}, {{1, 2, 1}}, {0, 0}, 2, {{1, 1, 2}}},
    {"lone hydrogen atom", {{1}}, {}, {0}, 2, {{1, 1, 2}}},
    {"carbon isotopes keep their order",
     {{6, 0, 12}, {6, 0, 13}, {6, 0, 12}},
     {{1, 2, 1}, {2, 3, 1}},
     {3, 2, 3},
     8,
     {{6, 12, 2}, {6, 13, 1}, {1, 1, 8}}},
    {"unknown element next to carbon", {{0}, {6}}, {{1, 2, 1}}, {0, 3}, 3, {{6, 12, 1}, {1, 1, 3}}},
    {"formula order then first occurrence",
     {{11}, {17}, {6}, {8}, {26}},
     {{3, 4, 1}},
     {1, 1, 3, 1, 0},
     6,
     {{6, 12, 1}, {1, 1, 6}, {8, 16, 1}, {17, 35, 1}, {11, 23, 1}, {26, 56, 1}}},
    {"explicit deuterium counts as hydrogen",
     {{6}, {1, 0, 2}},
     {{1, 2, 1}},
     {4, 0},
     4,
     {{6, 12, 1}, {1, 1, 4}}},
    {"unknown bond type counts as a single bond",
     {{6}, {6}},
     {{1, 2, 7}},
     {3, 3},
     6,
     {{6, 12, 2}, {1, 1, 6}}},
};

// Checks the per-atom counts, the total and the formula entries of each case. The case name is
// streamed into every message because the loop has no SCOPED_TRACE.
TEST(CTabChemistry, HydrogenCountsAndFormula) {
    for (const auto& c : kHCases) {
        qel::TCTab t;
        Build(t, c.atoms, c.bonds);
        // Atom indices in the table are 1-based, hence i - 1 into perAtom.
        for (int i = 1; i <= t.NAtoms; ++i) {
            EXPECT_EQ(t.NrHAtoms(i), c.perAtom[static_cast<std::size_t>(i - 1)])
                << c.name << " atom " << i;
        }
        EXPECT_EQ(t.CalcMissingH(), c.total) << c.name;
        qel::TFormulaRec f;
        ASSERT_TRUE(t.CalcMolecularFormula(f)) << c.name;
        EXPECT_EQ(Entries(f), c.formula) << c.name;
    }
}

// Index 0, one past the last atom and negative indices all fall outside the 1-based range and must
// give 0.
TEST(CTabChemistry, NrHAtomsOutOfRangeIsZero) {
    qel::TCTab t;
    Build(t, {{6}}, {});
    EXPECT_EQ(t.NrHAtoms(0), 0);
    EXPECT_EQ(t.NrHAtoms(2), 0);
    EXPECT_EQ(t.NrHAtoms(-1), 0);
}

// Atomic numbers 2 to 22 give 21 distinct elements, more than the 20 entries a formula holds. The
// call must fail and leave the record, including the planted entry with atomic number 99, exactly
// as it was.
TEST(CTabChemistry, TwentyOneElementsLeaveTheFormulaUntouched) {
    qel::TCTab t;
    std::vector<Atom> atoms;
    for (int z = 2; z <= 22; ++z) atoms.push_back({z});
    Build(t, atoms, {});
    qel::TFormulaRec f;
    f.NumAtoms = 1;
    f.AtNum[1] = 99;
    f.AtCnt[1] = 7;
    const qel::TFormulaRec before = f;
    EXPECT_FALSE(t.CalcMolecularFormula(f));
    EXPECT_EQ(f, before);
}

TEST(CTabChemistry, ImplicitHydrogenTakesOneOfTheTwentyEntries) {
    // Twenty transition metals (no implicit hydrogens) fill the formula exactly; with carbon
    // in place of one of them, hydrogen makes a twenty-first entry.
    std::vector<Atom> atoms;
    for (int z : {21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48})
        atoms.push_back({z});
    qel::TCTab t;
    qel::TFormulaRec f;
    Build(t, atoms, {});
    ASSERT_TRUE(t.CalcMolecularFormula(f));
    EXPECT_EQ(f.NumAtoms, 20);
    atoms.back() = {6};
    Build(t, atoms, {});
    EXPECT_FALSE(t.CalcMolecularFormula(f));
    // Dropping the first metal brings the entry count back to 20 with hydrogen included. Carbon
    // leads the record, followed by hydrogen with the lone carbon's four.
    atoms.erase(atoms.begin());
    Build(t, atoms, {});
    ASSERT_TRUE(t.CalcMolecularFormula(f));
    EXPECT_EQ(f.NumAtoms, 20);  // 18 further elements, C and H
    EXPECT_EQ(f.AtNum[1], 6);
    EXPECT_EQ(f.AtNum[2], 1);
    EXPECT_EQ(f.AtCnt[2], 4);
}

// Entry counts are bytes, so 266 hydrogens cannot fit. The test expects a refusal with NumAtoms 0
// rather than a wrapped count of 266 - 256 = 10.
TEST(CTabChemistry, HydrogenCountAboveAByteIsRefusedNotWrapped) {
    // A valence field of 14 gives a lone carbon 14 hydrogens; nineteen of them 266.
    qel::TCTab t;
    Build(t, std::vector<Atom>(19, Atom{6}), {});
    for (int i = 1; i <= 19; ++i) {
        // The valence field is changed on a copy of the atom entry and written back with
        // SetAtomEntries.
        qel::CTElem e = t.GetAtomEntries(i);
        e.Valence = 14;
        t.SetAtomEntries(i, e);
    }
    ASSERT_EQ(t.CalcMissingH(), 266);
    qel::TFormulaRec f;
    EXPECT_FALSE(t.CalcMolecularFormula(f));
    EXPECT_EQ(f.NumAtoms, 0);
}

// A lone carbon needs two entries (C and H). NumAtoms drops from the planted 3 to 2, while entry 3
// keeps its planted atomic number 8.
TEST(CTabChemistry, FormulaKeepsEntriesBeyondTheWrittenOnes) {
    qel::TCTab t;
    Build(t, {{6}}, {});
    qel::TFormulaRec f;
    f.NumAtoms = 3;
    f.AtNum[3] = 8;
    ASSERT_TRUE(t.CalcMolecularFormula(f));
    EXPECT_EQ(f.NumAtoms, 2);
    EXPECT_EQ(f.AtNum[3], 8);
}

// Each expected weight is a per-element weight times the formula count, implicit hydrogens
// included: C2H6O for the ethanol skeleton and H2 for the hydrogen molecule.
TEST(CTabChemistry, ChemicalWeight) {
    qel::TCTab t;
    Build(t, {{6}, {6}, {8}}, {{1, 2, 1}, {2, 3, 1}});  // ethanol
    EXPECT_NEAR(t.CalcChemMolWeight(), 2 * 12.01115 + 6 * 1.00797 + 15.9994, 1e-9);
    Build(t, {{1}, {1}}, {{1, 2, 1}});  // weighs its two atoms, as its formula says
    EXPECT_NEAR(t.CalcChemMolWeight(), 2 * 1.00797, 1e-12);
    Build(t, {{0}, {43}}, {});  // no weight for an unknown element nor for Tc
    EXPECT_EQ(t.CalcChemMolWeight(), 0.0);
    qel::TCTab empty;
    EXPECT_EQ(empty.CalcChemMolWeight(), 0.0);
}

TEST(CTabChemistry, CountsOfAtomsAndBonds) {
    qel::TCTab t;
    // Atom 1 has 3 neighbours, atoms 2 and 3 have 4.
    Build(t, {{6}, {6}, {6}, {8}, {8}, {8}, {8}, {0}},
          {{1, 2, 1}, {1, 3, 1}, {1, 8, 1}, {2, 3, 1}, {2, 4, 1}, {2, 5, 1}, {3, 6, 1}, {3, 7, 1}});
    // MaxNBonds returns the largest neighbour count and writes the first atom reaching it into its
    // argument. Atoms 2 and 3 both have four neighbours, and 2 is expected.
    std::int32_t atom = -5;
    EXPECT_EQ(t.MaxNBonds(atom), 4);
    EXPECT_EQ(atom, 2);
    EXPECT_EQ(t.AtomCount(6), 3);
    EXPECT_EQ(t.AtomCount(8), 4);
    // AtomCount(0) counts the one atom of unknown element; an element that is absent gives 0.
    EXPECT_EQ(t.AtomCount(0), 1);
    EXPECT_EQ(t.AtomCount(7), 0);
    // Every atom here has at least one bond; atom 8 hangs on atom 1.
    EXPECT_FALSE(t.ContainsUnconnectedAtom());

    Build(t, {{6}, {6}}, {});
    atom = -5;
    EXPECT_EQ(t.MaxNBonds(atom), 0);
    EXPECT_EQ(atom, -5);  // not written
    EXPECT_TRUE(t.ContainsUnconnectedAtom());
    qel::TCTab empty;
    // An empty table has no atoms, so none is unconnected.
    EXPECT_FALSE(empty.ContainsUnconnectedAtom());
    EXPECT_EQ(empty.MaxNBonds(atom), 0);
}

// Two carbons with three explicit hydrogens each: k < 3 bonds atoms 3 to 5 to carbon 1, and atoms
// 6 to 8 to carbon 2.
TEST(CTabChemistry, RemoveHydrogenKeepsTheHydrogenCount) {
    qel::TCTab t;
    std::vector<Atom> atoms = {{6}, {6}};
    std::vector<Bond> bonds = {{1, 2, 1}};
    for (int k = 0; k < 6; ++k) {
        atoms.push_back({1});
        bonds.push_back({k < 3 ? 1 : 2, 3 + k, 1});
    }
    Build(t, atoms, bonds);
    ASSERT_EQ(t.CalcMissingH(), 6);
    // After the hydrogens are stripped, the carbons' implicit counts give the same total of six.
    // The C-C bond must survive as atom 1's only bond, seen from both ends by CheckConnect.
    t.RemoveHydrogen();
    EXPECT_EQ(t.NAtoms, 2);
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
    EXPECT_EQ(t.CheckConnect(2, 1), 1);
    EXPECT_EQ(t.GetNBonds(1), 1);
    EXPECT_EQ(t.CalcMissingH(), 6);
    // A bridging hydrogen goes too, and its neighbours become bonded.
    Build(t, {{5}, {1}, {5}}, {{1, 2, 1}, {2, 3, 1}});
    t.RemoveHydrogen();
    EXPECT_EQ(t.NAtoms, 2);
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
}

}  // namespace
