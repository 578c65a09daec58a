// Element look-up by symbol and English name, and the isotope masses.
#include <gtest/gtest.h>
#include <qel/elements.h>

#include <string>

namespace {

TEST(FindElement, SymbolsAndNamesInAnyCase) {
    const struct {
        const char* text;
        int atNum;
    } cases[] = {
        {"Fe", 26},
        {"fe", 26},
        {"FE", 26},
        {"fE", 26},
        {"iron", 26},
        {"IRON", 26},
        {"Iron", 26},
        {"H", 1},
        {"h", 1},
        {"lithium", 3},
        {"Lithium", 3},
        {"litium", 3},
        {"fluorine", 9},
        {"FLUORINE", 9},
        {"flourine", 9},
        {"vanadium", 23},
        {"vanadin", 23},
        {"promethium", 61},
        {"actinium", 89},
        {"aluminium", 13},
        {"aluminum", 13},
        {"caesium", 55},
        {"cesium", 55},
        {"sulphur", 16},
        {"tin", 50},
        {"lawrencium", 103},
        {"Lr", 103},
        {"no", 102},
        {"", 0},
        {"X", 0},
        {"Xx", 0},
        {"D", 0},
        {"ironn", 0},
        {" Fe", 0},
        {"Fe ", 0},
        {"26", 0},
        {"hydrogenhydrogenhydrogen", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(qel::FindElement(c.text), c.atNum) << c.text;
    // Every stored name and symbol is found in every case; the stored names still print.
    for (int z = 1; z <= qel::NumElements; ++z) {
        std::string upper = qel::CElemName(z);
        for (char& ch : upper) ch = static_cast<char>(ch - 'a' + 'A');
        EXPECT_EQ(qel::FindElement(qel::CElemName(z)), z);
        EXPECT_EQ(qel::FindElement(upper), z);
        EXPECT_EQ(qel::FindElement(qel::CElemSymb(z)), z);
    }
    EXPECT_EQ(qel::CElemName(3), "litium");
}

TEST(IsotopeMass, TableValuesAndMisses) {
    const struct {
        int z, mass;
        double expected;
    } cases[] = {
        {1, 1, 1.007825032}, {1, 2, 2.014101778},   {1, 3, 3.016049278},
        {6, 12, 12.0},       {6, 13, 13.00335484},  {6, 14, 14.00324199},
        {8, 18, 17.9991610}, {17, 37, 36.96590259}, {92, 238, 238.0507882},
        {6, 200, 0.0},       {6, 0, 0.0},           {6, -1, 0.0},
        {0, 1, 0.0},         {104, 260, 0.0},       {-5, 12, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(qel::IsotopeMass(c.z, c.mass), c.expected, 1e-6) << c.z << " " << c.mass;
    }
    // The principal isotope of every element is in the table, near the element's exact mass
    // (the element table gives whole numbers for the heavy radioactive elements).
    for (int z = 1; z <= 83; ++z) {
        EXPECT_NEAR(qel::IsotopeMass(z, qel::IntAtWeight(z)), qel::ExactAtWeight(z), 0.01) << z;
    }
}

}  // namespace
