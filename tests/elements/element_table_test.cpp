/*
 * Tests the element table accessors, all indexed by atomic number: symbol, name, masses, van der
 * Waals radius, outer electrons, electron configurations, periodic-grid position, and IUPAC group,
 * period and standard weight. Values are spot-checked, cross-checked between accessors over every
 * element from 1 to NumElements, and checked for empty or zero results outside that range. Symbol
 * lookup is checked as an exact, case-sensitive inverse of the symbol accessor.
 */
#include <gtest/gtest.h>
#include <qel/elements.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

using namespace qel;

TEST(ElementTable, OutOfRangeAtomicNumbersGiveEmptyOrZero) {
    // Values on both sides of the valid range, plus the int32 extremes.
    for (const std::int32_t z : {0, -1, 104, 255, 256, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(z);
        EXPECT_EQ(CElemSymb(z), "");
        EXPECT_EQ(CElemName(z), "");
        EXPECT_EQ(IntAtWeight(z), 0);
        EXPECT_EQ(ExactAtWeight(z), 0.0);
        EXPECT_EQ(ChemAtWeight(z), 0.0);
        EXPECT_EQ(VDWRadius(z), 0.0);
        EXPECT_EQ(NumOuterElectrons(z), 0);
        EXPECT_EQ(ShortElectronConfig(z), "");
        EXPECT_EQ(FullElectronConfig(z), "");
        // Starting from -7 shows that PerSysCoord writes zeros for a miss instead of leaving its
        // outputs alone.
        std::int32_t col = -7, row = -7;
        PerSysCoord(z, col, row);
        EXPECT_EQ(col, 0);
        EXPECT_EQ(row, 0);
    }
}

struct ElementRow {
    std::int32_t z;
    const char* symb;
    const char* name;
    std::int32_t nominal;
    double exact;
    double chem;
    std::int32_t outer;
    const char* config;
};

// Spot checks across the table, including the odd spellings callers rely on.
TEST(ElementTable, SpotValuesMatchTheTable) {
    // A chemical weight of 0.0 marks an element with none in the table, such as Tc or Pm.
    const ElementRow rows[] = {
        {1, "H", "hydrogen", 1, 1.007825, 1.00797, 1, "1s1"},
        {3, "Li", "litium", 7, 7.016005, 6.939, 1, "[He] 2s1"},
        {6, "C", "carbon", 12, 12.0, 12.01115, 4, "[He] 2s2 2p2"},
        {9, "F", "flourine", 19, 18.998405, 18.9984, 7, "[He] 2s2 2p5"},
        {23, "V", "vanadin", 51, 50.943964, 50.942, 2, "[Ar] 3d3 4s2"},
        {26, "Fe", "iron", 56, 55.934934, 55.847, 2, "[Ar] 3d6 4s2"},
        {43, "Tc", "technetium", 97, 96.905, 0.0, 2, "[Kr] 4d6 5s1"},
        {46, "Pd", "palladium", 106, 105.903487, 106.4, 0, "[Kr] 4d10"},
        {61, "Pm", "prometium", 145, 144.907, 0.0, 2, "[Xe] 4f5 6s2"},
        {89, "Ac", "actinum", 227, 227.0278, 0.0, 2, "[Rn] 6d1 7s2"},
        {91, "Pa", "protactinium", 230, 230.0, 0.0, 2, "[Rn] 5f2 6d1 7s2"},
        {92, "U", "uranium", 238, 238.050816, 238.03, 2, "[Rn] 5f3 6d1 7s2"},
        {103, "Lr", "lawrencium", 256, 256.02, 0.0, 2, "[Rn] 5f14 6d1 7s2"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.z);
        EXPECT_EQ(CElemSymb(r.z), r.symb);
        EXPECT_EQ(CElemName(r.z), r.name);
        EXPECT_EQ(IntAtWeight(r.z), r.nominal);
        // Doubles are compared exactly, so each must equal the tabulated literal.
        EXPECT_EQ(ExactAtWeight(r.z), r.exact);
        EXPECT_EQ(ChemAtWeight(r.z), r.chem);
        EXPECT_EQ(NumOuterElectrons(r.z), r.outer);
        EXPECT_EQ(ShortElectronConfig(r.z), r.config);
    }
}

TEST(ElementTable, ChemicalWeightIsZeroExactlyForTheListedElements) {
    // Nine listed numbers plus 93..103 make 20 elements without a chemical weight. The check runs
    // both ways, so every other element needs a nonzero weight.
    std::set<std::int32_t> none = {43, 61, 84, 85, 86, 87, 88, 89, 91};
    for (std::int32_t z = 93; z <= 103; ++z) none.insert(z);
    for (std::int32_t z = 1; z <= NumElements; ++z) {
        SCOPED_TRACE(z);
        EXPECT_EQ(ChemAtWeight(z) == 0.0, none.count(z) == 1);
        EXPECT_GT(ExactAtWeight(z), 0.0);
        // Example for the rounding check: Tc's exact 96.905 rounds to its nominal 97.
        EXPECT_GT(IntAtWeight(z), 0);
        // The nominal mass is the exact mass rounded.
        EXPECT_NEAR(ExactAtWeight(z), IntAtWeight(z), 0.5);
    }
}

TEST(ElementTable, EverySymbolLooksUpToItsOwnAtomicNumber) {
    for (std::int32_t z = 1; z <= NumElements; ++z) {
        // Every symbol maps back to its own number, which also means no two elements share a
        // symbol.
        EXPECT_EQ(AtomicNumber(CElemSymb(z)), z) << CElemSymb(z);
    }
}

// Lookup matches only the stored symbol byte for byte: no case folding and no trimming. An
// embedded NUL counts too, so the two-byte string of C and NUL is not C.
TEST(ElementTable, SymbolLookupIsExactCaseSensitiveAndUntrimmed) {
    const struct {
        std::string text;
        std::int32_t z;
    } cases[] = {
        {"Cl", 17},
        {"C", 6},
        {"Lr", 103},
        {"H", 1},
        {"Xx", 0},
        {"", 0},
        {"h", 0},
        {"D", 0},
        {"cl", 0},
        {"CL", 0},
        {"Cl ", 0},
        {" Cl", 0},
        {"C ", 0},
        {"Cll", 0},
        {"Uuo", 0},
        {"J", 0},
        {"Q", 0},
        {"A", 0},
        {"Z", 0},
        {"@", 0},
        {"[", 0},
        {"C`", 0},
        {"C{", 0},
        {std::string("C\0", 2), 0},
        {std::string("\0", 1), 0},
        {"\xC3\x84", 0},
        {"C\xFF", 0},
        {"\xFFl", 0},
        {"Carbon", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AtomicNumber(c.text), c.z) << '"' << c.text << '"';
        // The string_view overload must agree with the string one.
        EXPECT_EQ(AtomicNumber(std::string_view(c.text)), c.z);
    }
    EXPECT_EQ(AtomicNumber("Fe"), 26);
    // The cast selects the const char* overload; a null pointer gives 0.
    EXPECT_EQ(AtomicNumber(static_cast<const char*>(nullptr)), 0);
}

TEST(ElementTable, VanDerWaalsRadiiOnlyUpToIodine) {
    const struct {
        std::int32_t z;
        double r;
    } cases[] = {{1, 1.2},   {2, 0.0},   {5, 0.98}, {6, 1.8},  {8, 1.4}, {14, 1.38}, {15, 1.9},
                 {35, 1.95}, {53, 2.15}, {54, 0.0}, {26, 0.0}, {0, 0.0}, {82, 0.0}};
    // Exactly the tabulated decimal, as near as a double gets.
    for (const auto& c : cases) EXPECT_EQ(VDWRadius(c.z), c.r) << c.z;
    std::int32_t with_radius = 0;
    // Counted over the whole table, exactly 16 elements have a nonzero radius.
    for (std::int32_t z = 1; z <= NumElements; ++z) with_radius += VDWRadius(z) > 0.0;
    EXPECT_EQ(with_radius, 16);
}

// Grid positions are 0-based columns and rows. La (57) and Ac (89) stay in column 2 of rows 5 and
// 6. Ce to Lu (58..71) fill row 7 from column 4 to 17, and Th to Lr (90..103) fill row 8 the same
// way.
TEST(ElementTable, PeriodicGridPositions) {
    const struct {
        std::int32_t z, col, row;
    } cases[] = {{1, 0, 0},    {0, 0, 0},   {2, 17, 0},  {26, 7, 3}, {57, 2, 5},
                 {58, 4, 7},   {71, 17, 7}, {72, 3, 5},  {89, 2, 6}, {90, 4, 8},
                 {103, 17, 8}, {5, 12, 1},  {86, 17, 5}, {87, 0, 6}};
    for (const auto& c : cases) {
        std::int32_t col = -1, row = -1;
        PerSysCoord(c.z, col, row);
        EXPECT_EQ(col, c.col) << c.z;
        EXPECT_EQ(row, c.row) << c.z;
    }
}

TEST(ElementTable, PeriodicGridHoldsEachElementOnce) {
    std::set<std::int32_t> seen;
    for (std::int32_t row = 0; row < PerSysRows; ++row) {
        for (std::int32_t col = 0; col < PerSysCols; ++col) {
            // On every filled cell, PerSysCell must be the inverse of PerSysCoord; empty cells
            // hold 0.
            const std::int32_t z = PerSysCell(row, col);
            if (z == 0) continue;
            EXPECT_TRUE(seen.insert(z).second) << z;
            std::int32_t c = -1, r = -1;
            PerSysCoord(z, c, r);
            EXPECT_EQ(c, col);
            EXPECT_EQ(r, row);
        }
    }
    // 103 filled cells, one per element.
    EXPECT_EQ(seen.size(), 103u);
    // Row or column indices outside the grid give 0.
    EXPECT_EQ(PerSysCell(-1, 0), 0);
    EXPECT_EQ(PerSysCell(9, 0), 0);
    EXPECT_EQ(PerSysCell(0, 18), 0);
}

TEST(ElementTable, FullConfigurationExpandsTheNobleGasCore) {
    EXPECT_EQ(FullElectronConfig(1), "1s1");
    EXPECT_EQ(FullElectronConfig(2), "1s2");
    EXPECT_EQ(FullElectronConfig(3), "1s2 2s1");
    EXPECT_EQ(FullElectronConfig(26), "1s2 2s2 2p6 3s2 3p6 3d6 4s2");
    EXPECT_EQ(FullElectronConfig(80),
              "1s2 2s2 2p6 3s2 3p6 3d10 4s2 4p6 4d10 5s2 5p6 4f14 5d10 6s2");
    EXPECT_EQ(FullElectronConfig(103),
              "1s2 2s2 2p6 3s2 3p6 3d10 4s2 4p6 4d10 5s2 5p6 4f14 5d10 6s2 6p6 5f14 6d1 7s2");
    // Every expanded configuration still ends with the short one's valence part, and no
    // bracket survives.
    for (std::int32_t z = 1; z <= NumElements; ++z) {
        const std::string full = FullElectronConfig(z);
        EXPECT_EQ(full.find('['), std::string::npos) << z;
        const std::string shrt = ShortElectronConfig(z);
        // substr(4) drops a four-character core such as [He] and keeps the space after it. So [He]
        // 2s1 leaves " 2s1", which "1s2 2s1" ends with, and the space makes the match start at a
        // whole term.
        const std::string tail = shrt.substr(shrt.find(']') == std::string::npos ? 0 : 4);
        EXPECT_TRUE(full.ends_with(tail)) << z;
    }
}

}  // namespace

namespace {

// Group and period follow the 18-column IUPAC layout, with the lanthanides and actinides shown
// here (57, 58, 71, 92, 103) in group 3. A weight of 0.0 marks elements without a standard weight,
// such as Tc, Rn, Fr and Lr. Numbers outside 1..103 give 0 for all three values.
TEST(ElementTable, IupacGroupPeriodAndStandardWeight) {
    const struct {
        std::int32_t z, group, period;
        double weight;
    } cases[] = {
        {1, 1, 1, 1.008},        {2, 18, 1, 4.002602},    {3, 1, 2, 6.94},
        {5, 13, 2, 10.81},       {6, 14, 2, 12.011},      {10, 18, 2, 20.1797},
        {11, 1, 3, 22.98976928}, {13, 13, 3, 26.9815384}, {17, 17, 3, 35.45},
        {19, 1, 4, 39.0983},     {21, 3, 4, 44.955907},   {26, 8, 4, 55.845},
        {30, 12, 4, 65.38},      {31, 13, 4, 69.723},     {35, 17, 4, 79.904},
        {43, 7, 5, 0.0},         {57, 3, 6, 138.90547},   {58, 3, 6, 140.116},
        {71, 3, 6, 174.9668},    {72, 4, 6, 178.486},     {82, 14, 6, 207.2},
        {86, 18, 6, 0.0},        {87, 1, 7, 0.0},         {92, 3, 7, 238.02891},
        {103, 3, 7, 0.0},        {0, 0, 0, 0.0},          {104, 0, 0, 0.0},
        {-1, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(qel::ElementGroup(c.z), c.group);
        EXPECT_EQ(qel::ElementPeriod(c.z), c.period);
        // Compared exactly against the literals.
        EXPECT_EQ(qel::StandardAtomicWeight(c.z), c.weight);
    }
    // Every standard weight lies within a few units of the principal isotope's mass number
    // (a slip of a digit or a row in the table would not).
    for (std::int32_t z = 1; z <= qel::NumElements; ++z) {
        const double w = qel::StandardAtomicWeight(z);
        if (w == 0.0) continue;
        // Example: Li's 6.94 lies within 3 of its nominal 7.
        EXPECT_NEAR(w, qel::IntAtWeight(z), 3.0) << z;
    }
}

}  // namespace
