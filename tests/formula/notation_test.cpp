// Formulas as chemists write them (ParseFormula) and their monoisotopic mass.
#include <gtest/gtest.h>
#include <qel/elements.h>
#include <qel/formula.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Entry = std::tuple<int, int, int>;  // atomic number, mass number, count

// Turns a record into (atomic number, mass number, count) triples by reading slots 1 through
// NumAtoms, so slot 0 of each array is never compared.
std::vector<Entry> Entries(const qel::TFormulaRec& f) {
    std::vector<Entry> out;
    for (int i = 1; i <= f.NumAtoms; ++i) out.emplace_back(f.AtNum[i], f.AtWgt[i], f.AtCnt[i]);
    return out;
}

// Each expected list merges repeats of the same element and mass number into the entry where they
// first appeared; for example, "CH3COOH" gives C 1+1=2, H 3+1=4 and O 1+1=2, while "CHD3" keeps H
// and D apart.
TEST(ParseFormula, ReadsStandardNotation) {
    const struct {
        const char* text;
        // Order matters, because the vector comparison below checks each triple in its place.
        std::vector<Entry> entries;  // merged, in order of first appearance
        int charge;
    } cases[] = {
        // case-sensitive symbols: two capitals are two elements
        {"C17H24ClNO3", {{6, 12, 17}, {1, 1, 24}, {17, 35, 1}, {7, 14, 1}, {8, 16, 3}}, 0},
        {"H2SO4", {{1, 1, 2}, {16, 32, 1}, {8, 16, 4}}, 0},
        {"CO2", {{6, 12, 1}, {8, 16, 2}}, 0},
        {"Co2", {{27, 59, 2}}, 0},
        {"NaCl", {{11, 23, 1}, {17, 35, 1}}, 0},
        {"CH3COOH", {{6, 12, 2}, {1, 1, 4}, {8, 16, 2}}, 0},
        // groups, nested, with and without counts
        {"Ca(OH)2", {{20, 40, 1}, {8, 16, 2}, {1, 1, 2}}, 0},
        {"(CH3)3N", {{6, 12, 3}, {1, 1, 9}, {7, 14, 1}}, 0},
        {"[Cu(NH3)4]SO4", {{29, 63, 1}, {7, 14, 4}, {1, 1, 12}, {16, 32, 1}, {8, 16, 4}}, 0},
        {"Al2(SO4)3", {{13, 27, 2}, {16, 32, 3}, {8, 16, 12}}, 0},
        {"((CH2)2)3", {{6, 12, 6}, {1, 1, 12}}, 0},
        {"(OH)", {{8, 16, 1}, {1, 1, 1}}, 0},
        // isotopes keep entries of their own
        {"[13C]H4", {{6, 13, 1}, {1, 1, 4}}, 0},
        {"C[13C]H6", {{6, 12, 1}, {6, 13, 1}, {1, 1, 6}}, 0},
        {"D2O", {{1, 2, 2}, {8, 16, 1}}, 0},
        {"[2H]2O", {{1, 2, 2}, {8, 16, 1}}, 0},
        {"T2O", {{1, 3, 2}, {8, 16, 1}}, 0},
        {"CHD3", {{6, 12, 1}, {1, 1, 1}, {1, 2, 3}}, 0},
        {"Dy2O3", {{66, 164, 2}, {8, 16, 3}}, 0},
        {"[18F]C", {{9, 18, 1}, {6, 12, 1}}, 0},
        // hydrates and adducts with a leading multiplier
        {"CuSO4.5H2O", {{29, 63, 1}, {16, 32, 1}, {8, 16, 9}, {1, 1, 10}}, 0},
        {"CuSO4\xC2\xB7"
         "5H2O",
         {{29, 63, 1}, {16, 32, 1}, {8, 16, 9}, {1, 1, 10}},
         0},
        {"2H2O", {{1, 1, 4}, {8, 16, 2}}, 0},
        {"Na2CO3 . 10 H2O", {{11, 23, 2}, {6, 12, 1}, {8, 16, 13}, {1, 1, 20}}, 0},
        // charges
        {"NH4+", {{7, 14, 1}, {1, 1, 4}}, 1},
        {"Ca++", {{20, 40, 1}}, 2},
        {"Fe+3", {{26, 56, 1}}, 3},
        {"SO4 2-", {{16, 32, 1}, {8, 16, 4}}, -2},
        {"SO4^2-", {{16, 32, 1}, {8, 16, 4}}, -2},
        {"[Fe(CN)6]4-", {{26, 56, 1}, {6, 12, 6}, {7, 14, 6}}, -4},
        {"C6H5-", {{6, 12, 6}, {1, 1, 5}}, -1},
        {"  H2O  ", {{1, 1, 2}, {8, 16, 1}}, 0},
        {"C2 H6 O", {{6, 12, 2}, {1, 1, 6}, {8, 16, 1}}, 0},
        {"C255", {{6, 12, 255}}, 0},
    };
    for (const auto& c : cases) {
        qel::TFormulaRec f;
        // Starting at 99 means a parse that never writes the charge fails every neutral case,
        // which expects 0.
        std::int32_t charge = 99;
        qel::FormulaParseError err;
        // ASSERT ends the test at the first refused text, because the checks that follow would
        // compare an unfilled record.
        ASSERT_TRUE(qel::ParseFormula(c.text, f, charge, &err)) << c.text << ": " << err.Message;
        EXPECT_EQ(Entries(f), c.entries) << c.text;
        EXPECT_EQ(charge, c.charge) << c.text;
    }
}

// Position is a byte offset into the text; "H2Xy" fails at 2, where the unknown symbol begins, and
// "   " fails at 3, the end of the text after the blanks.
TEST(ParseFormula, RefusesWhatItCannotReadAndNamesThePosition) {
    const struct {
        const char* text;
        // The offset counts bytes, so in the two cases with raw high bytes it points at the stray
        // byte after "H".
        std::size_t pos;
    } cases[] = {
        {"", 0},
        {"   ", 3},
        {"Xx", 0},
        {"H2Xy", 2},
        {"co2", 0},
        {"H2O)", 3},
        {"(H2O", 0},
        {"[Cu(NH3]4", 7},
        {"()", 0},
        {"C0", 1},
        {"0H2O", 0},
        {"H2O.", 4},
        {".H2O", 0},
        {"CH3-CH3", 3},
        {"H2O 2", 4},
        {"C300", 0},
        {"C200H100C100", 0},
        {"Lr", 0},
        {"[200C]", 1},
        {"[13Xx]", 3},
        {"[13C", 4},
        {"[13]", 3},
        {"+", 0},
        {"H2O 0+", 4},
        {"H2O2++-", 4},
        {"H\xC2", 1},
        {"H\xB7O", 1},
        {"C(C(C(", 5},
        {"HHeLiBeBCNOFNeNaMgAlSiPSClArKCaScTi", 31},  // a 21st element
        {"((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((H))))))))))))))))))))))"
         ")))))))))))))))))))))))))))))))))))))))))))",
         64},
    };
    for (const auto& c : cases) {
        qel::TFormulaRec f;
        // The outputs are preset to 7 and 5 so the last two checks can show that a refused text
        // changes neither the record nor the charge.
        f.NumAtoms = 7;
        std::int32_t charge = 5;
        qel::FormulaParseError err;
        EXPECT_FALSE(qel::ParseFormula(c.text, f, charge, &err)) << c.text;
        EXPECT_EQ(err.Position, c.pos) << c.text << ": " << err.Message;
        // Every refusal must carry a message, not just a position.
        EXPECT_FALSE(err.Message.empty()) << c.text;
        EXPECT_EQ(f.NumAtoms, 7) << c.text;  // outputs untouched
        EXPECT_EQ(charge, 5) << c.text;
    }
}

// Every Hill text of a formula reads back into the same formula, whatever the elements,
// isotopes and counts.
TEST(ParseFormula, ReadsHillTextBack) {
    // The fixed seed 13 makes the 2000 rounds build the same formulas on every run, so a failure
    // can be reproduced.
    std::mt19937 rng(13);
    for (int round = 0; round < 2000; ++round) {
        qel::TFormulaRec f;
        f.NumAtoms = std::uniform_int_distribution<int>(1, 8)(rng);
        for (int i = 1; i <= f.NumAtoms; ++i) {
            int z = std::uniform_int_distribution<int>(1, 99)(rng);
            // The mass starts at the element's integer weight. In about one round in five it moves
            // to the first higher mass number that IsotopeMass reports as positive. If none is
            // found below 256, the standard weight stays.
            int mass = qel::IntAtWeight(z);
            if (rng() % 5 == 0) {  // an isotope the table knows
                // The bound 256 keeps the chosen mass inside the uint8_t slot it is stored in.
                for (int m = mass + 1; m < 256; ++m) {
                    if (qel::IsotopeMass(z, m) > 0.0) {
                        mass = m;
                        break;
                    }
                }
            }
            f.AtNum[i] = static_cast<std::uint8_t>(z);
            f.AtWgt[i] = static_cast<std::uint8_t>(mass);
            // The same element can be drawn twice in one record, so f may hold duplicate entries
            // that the parser would merge.
            f.AtCnt[i] = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 30)(rng));
        }
        const std::string hill = qel::HillFormula(f);
        qel::TFormulaRec back;
        std::int32_t charge = 0;
        qel::FormulaParseError err;
        ASSERT_TRUE(qel::ParseFormula(hill, back, charge, &err)) << hill << ": " << err.Message;
        // This is why the round trip compares the Hill text and the mass rather than the entries
        // themselves.
        EXPECT_EQ(qel::HillFormula(back), hill);
        // The mass is a sum of the same per-entry masses in both records, so only rounding can
        // separate them; hence the 1e-9 tolerance.
        EXPECT_NEAR(qel::MonoisotopicMass(back), qel::MonoisotopicMass(f), 1e-9) << hill;
    }
}

TEST(LabelledFormulaWeight, LabelledEntriesWeighTheirIsotope) {
    // Unlabelled formulas weigh as ChemFormulaWeight; a label replaces its element's standard
    // weight by the isotope's mass (the tool and the Python module print this weight).
    const struct {
        const char* text;
        double weight;
    } cases[] = {
        {"H2O", 18.01528},
        {"D2O", 20.02748},
        {"[13C]H4", 17.03465},
        {"C6H12O6", 180.159},
    };
    for (const auto& c : cases) {
        qel::TFormulaRec f;
        std::int32_t charge = 0;
        ASSERT_TRUE(qel::ParseFormula(c.text, f, charge)) << c.text;
        // The tolerance is absolute: 2e-3 mass units for each case.
        EXPECT_NEAR(qel::LabelledFormulaWeight(f), c.weight, 2e-3) << c.text;
        // Texts with no "[" and no "D" carry no label, so for them the two weights must match
        // exactly.
        if (std::string(c.text).find_first_of("[D") == std::string::npos) {
            EXPECT_DOUBLE_EQ(qel::LabelledFormulaWeight(f), qel::ChemFormulaWeight(f)) << c.text;
        }
    }
}

// The expected masses use exact isotope masses, such as 12 for carbon-12, instead of average
// weights; this is why "CH4" weighs 16.0313 here.
TEST(MonoisotopicMass, WeighsEveryEntryWithItsOwnIsotope) {
    const struct {
        const char* text;
        double mass;
    } cases[] = {
        {"H2O", 18.0105646837},    {"D2O", 20.0231181},     {"T2O", 22.0270131},
        {"[13C]H4", 17.0346549},   {"CH4", 16.0313001},     {"C[13C]H6", 31.0503047},
        {"[15N]H3", 18.0235840},   {"[18O]H2", 20.0148091}, {"C6H12O6", 180.0633881},
        {"[235U]F6", 349.0343492}, {"NaCl", 57.9586220},    {"[37Cl]2", 73.9318054},
    };
    for (const auto& c : cases) {
        qel::TFormulaRec f;
        std::int32_t charge = 0;
        ASSERT_TRUE(qel::ParseFormula(c.text, f, charge)) << c.text;
        EXPECT_NEAR(qel::MonoisotopicMass(f), c.mass, 2e-6) << c.text;
    }
    // Mass number 0 counts as the principal isotope; an isotope missing from the table as
    // its mass number; entries outside the elements add nothing.
    qel::TFormulaRec f;
    f.NumAtoms = 3;
    // For slot 1, a mass number of 0 stands for carbon's principal isotope, which adds exactly
    // 12.0.
    f.AtNum[1] = 6, f.AtWgt[1] = 0, f.AtCnt[1] = 1;
    // Slot 2 holds carbon-250, which the table does not know, so it adds its mass number, 250.
    f.AtNum[2] = 6, f.AtWgt[2] = 250, f.AtCnt[2] = 1;
    // Atomic number 0 lies outside the elements, so a count of 9 still adds nothing.
    f.AtNum[3] = 0, f.AtWgt[3] = 5, f.AtCnt[3] = 9;
    // The total works out as 12 + 250 + 0 = 262.
    EXPECT_DOUBLE_EQ(qel::MonoisotopicMass(f), 262.0);
    f.NumAtoms = 40;  // a corrupt count reads no further than the record
    EXPECT_DOUBLE_EQ(qel::MonoisotopicMass(f), 262.0);
}

}  // namespace
