// Formula text syntax, printed forms, weights, comparison, accessors and copying.
#include <gtest/gtest.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/molform.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Entry = std::tuple<int, int, int>;  // atomic number, mass number, count

// Turns entries 1..GetNumAtoms into (atomic number, mass number, count) tuples, so a whole formula
// is checked with one EXPECT_EQ. An empty formula gives an empty vector.
std::vector<Entry> Entries(const qel::TMolForm& f) {
    std::vector<Entry> out;
    for (int i = 1; i <= f.GetNumAtoms(); ++i) {
        out.emplace_back(f.GetAtNum(i), f.GetAtWgt(i), f.GetAtCnt(i));
    }
    return out;
}

struct ParseCase {
    const char* text;
    std::vector<Entry> groups;  // ScanMolFormula
};

// Read together, these cases show the grammar. A number before a symbol is its mass number, even
// across a blank ("2 C" is carbon of mass 2). A number after a symbol is its count. Blanks, commas
// and periods separate parts. Letters that run together make one symbol, so "CO" is cobalt, and
// "CH4" names no element and gives nothing. Case does not matter.
const std::vector<ParseCase> kParseCases = {
    {"H2O", {{1, 1, 2}, {8, 16, 1}}},
    {"h2o", {{1, 1, 2}, {8, 16, 1}}},
    {"13C1 H4", {{6, 13, 1}, {1, 1, 4}}},
    {"D2O", {{1, 2, 2}, {8, 16, 1}}},
    {"NaCl", {}},  // one symbol NACL
    {"Na Cl", {{11, 23, 1}, {17, 35, 1}}},
    {"CO", {{27, 59, 1}}},  // cobalt
    {"CH4", {}},
    {"C H4", {{6, 12, 1}, {1, 1, 4}}},
    {"C,H4", {{6, 12, 1}, {1, 1, 4}}},
    {"C2.H6", {{6, 12, 2}, {1, 1, 6}}},
    {"C0 H4", {{6, 12, 1}, {1, 1, 4}}},  // explicit count 0 reads as 1
    {"2 C", {{6, 2, 1}}},
    {"2 3C", {}},  // the digit after a mass begins a part without symbol
    {"12", {}},
    {"", {}},
    {"   ", {}},
    {"C2$#H6", {{6, 12, 2}, {1, 1, 6}}},  // other characters are ignored
    {"C2 Xx H2", {{6, 12, 2}}},           // an unknown symbol ends the formula
    {"C2(O1H1)2", {{6, 12, 2}, {8, 16, 2}, {1, 1, 2}}},
    {"C2(H2O)2", {{6, 12, 2}, {1, 1, 4}, {8, 16, 2}}},
    {"C2 (H2O)2", {{6, 12, 2}}},  // count, blank, parenthesis: the part is empty
    {"C (H2O)2", {{6, 12, 1}, {1, 1, 4}, {8, 16, 2}}},
    {"(H2O)2 C", {{1, 1, 4}, {8, 16, 2}, {6, 12, 1}}},
    {"(C2H6", {{6, 12, 2}, {1, 1, 6}}},
    {"(O1H1) C",
     {{8, 16, 1},
      {1, 1, 1},
      {6, 12, 1}}},  // no number after ')': once       // no closing parenthesis: multiplier stays
    {"C2H6)3 O", {{6, 12, 2}, {1, 1, 6}, {8, 16, 1}}},  // stray ')' and its number skipped
    // Groups do not nest: the inner number applies from the outer '(' on.
    {"C(H2(O1H1)2)3", {{6, 12, 1}, {1, 1, 4}, {8, 16, 2}, {1, 1, 2}}},
    {"((((((", {}},
    {")))", {}},
    // Values that do not fit a byte end the formula before the part.
    {"H2 C300", {{1, 1, 2}}},
    {"H2 300C", {{1, 1, 2}}},
    {"H2 C99999999999999999999", {{1, 1, 2}}},
    {"H2 Lr", {{1, 1, 2}}},  // lawrencium's mass number is 256
    {"H2(C200)2", {{1, 1, 2}}},
    {"H2 255C255", {{1, 1, 2}, {6, 255, 255}}},
    // A digit after a symbol and a blank is that symbol's count, even when a mass was meant.
    {"23Na 35Cl", {{11, 23, 35}, {17, 35, 1}}},
};

// Each text goes into a fresh TMolForm, which starts as water. So an empty expected list also
// shows that ScanMolFormula drops the default entries.
TEST(FormulaSyntax, ScanMolFormulaReadsEveryQuotedForm) {
    for (const auto& c : kParseCases) {
        qel::TMolForm f;
        f.ScanMolFormula(c.text);
        EXPECT_EQ(Entries(f), c.groups) << "text: \"" << c.text << "\"";
    }
}

// Unlike ScanMolFormula, ReadFromString has no groups: it ends at the first '('. So "C2(O1H1)2"
// keeps only C2, and "(H2O)" keeps nothing.
TEST(FormulaSyntax, ReadFromStringStopsAtFirstParenthesis) {
    const std::vector<std::pair<const char*, std::vector<Entry>>> cases = {
        {"C2(O1H1)2", {{6, 12, 2}}},
        {"13C1 H4", {{6, 13, 1}, {1, 1, 4}}},
        {"(H2O)", {}},
        {"H2 C300", {{1, 1, 2}}},
    };
    for (const auto& [text, expected] : cases) {
        qel::TMolForm f;
        f.ReadFromString(text);
        EXPECT_EQ(Entries(f), expected) << text;
    }
}

// Positions are 1-based. On success pos ends on the character that ended the part: for "H2O" from
// 1 it stops on 'O' at 3, and from 3 it stops at 4, one past the end. A failed scan leaves pos at
// the end or where it was.
TEST(FormulaSyntax, ScanNextFormPartLeavesPositionOnTheEndingCharacter) {
    struct Case {
        const char* text;
        std::int32_t pos;
        bool ok;
        int atNum, mass, count;
        std::int32_t posAfter;
    };
    const Case cases[] = {
        {"H2O", 1, true, 1, 1, 2, 3},
        {"H2O", 3, true, 8, 16, 1, 4},
        {"H2O", 4, false, 0, 0, 0, 4},
        {"D", 1, true, 1, 2, 1, 2},
        {"d3", 1, true, 1, 2, 3, 3},
        {"C (", 1, true, 6, 12, 1, 3},
        {"Xx2", 1, false, 0, 0, 0, 4},
        {"H2O", 0, false, 0, 0, 0, 0},  // before the text: a stop at once
        {"H2O", -7, false, 0, 0, 0, -7},
    };
    for (const auto& c : cases) {
        std::int32_t pos = c.pos;
        // The -1 starting values show which outputs a call writes. z is checked every time, so a
        // failed scan must set it to 0. m and n are only checked after a success.
        std::int32_t z = -1, m = -1, n = -1;
        const bool ok = qel::TMolForm::ScanNextFormPart(c.text, pos, z, m, n);
        EXPECT_EQ(ok, c.ok) << c.text << " at " << c.pos;
        EXPECT_EQ(pos, c.posAfter) << c.text << " at " << c.pos;
        EXPECT_EQ(z, c.atNum) << c.text;
        if (ok) {
            EXPECT_EQ(m, c.mass) << c.text;
            EXPECT_EQ(n, c.count) << c.text;
        }
    }
}

TEST(FormulaSyntax, MoreThanTwentyPartsKeepTheFirstTwentyAndWarn) {
    std::string text;
    // Builds 25 parts, one for each of the elements 1 to 25, each with count 1.
    for (int z = 1; z <= 25; ++z) text += qel::CElemSymb(z) + "1 ";
    qel::TMolForm f;
    std::vector<std::string> warnings;
    f.OnWarning = [&](const std::string& m) { warnings.push_back(m); };
    f.ScanMolFormula(text);
    // Only the first 20 parts are kept, and entry 20 is element 20. There is one warning for the
    // whole overflow, not one for each part dropped.
    ASSERT_EQ(f.GetNumAtoms(), 20);
    EXPECT_EQ(f.GetAtNum(20), 20);
    EXPECT_EQ(warnings.size(), 1u);
}

TEST(FormulaSyntax, RejectedByteOverflowIsReported) {
    qel::TMolForm f;
    std::vector<std::string> warnings;
    f.OnWarning = [&](const std::string& m) { warnings.push_back(m); };
    // The C300 part is dropped whole, so the formula is just H2, and the warning text names the
    // value that did not fit.
    f.ScanMolFormula("H2 C300");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("300"), std::string::npos);
    EXPECT_EQ(f.NominalMolWgt(), 2);  // never a wrapped count 44
}

// Mode 0 prints the symbol and the count, leaves out a count of 1 and any mass number, and drops
// the 13 from 13C. Mode 1 puts the mass number in front. Each part is followed by one blank.
TEST(FormulaText, PrintedFormsAndRoundTrip) {
    struct Case {
        const char* text;
        const char* mode0;
        const char* mode1;
        bool roundTrip;  // false: a count-1 entry is followed by a mass number
    };
    const Case cases[] = {
        {"H2O", "H2 O ", "1H2 16O ", true},
        {"D2O", "D2 O ", "2D2 16O ", true},
        {"13C1 H4", "C H4 ", "13C 1H4 ", true},
        {"C2(O1H1)2", "C2 O2 H2 ", "12C2 16O2 1H2 ", true},
        {"Na Cl", "Na Cl ", "23Na 35Cl ", false},
        {"", "", "", true},
    };
    for (const auto& c : cases) {
        qel::TMolForm f;
        f.SetMolFormula(c.text);
        EXPECT_EQ(f.AsString(0), c.mode0) << c.text;
        EXPECT_EQ(f.AsString(1), c.mode1) << c.text;
        EXPECT_EQ(f.AsString(257), c.mode1) << c.text;  // low byte of the mode
        EXPECT_EQ(f.GetMolFormula(), c.mode1) << c.text;
        // FormulaText gives back the text as it was set, not a printed form.
        EXPECT_EQ(f.FormulaText(), c.text);
        // Mode 1 reads back into the same entries.
        qel::TMolForm back;
        back.SetMolFormula(f.AsString(1));
        // For "Na Cl", mode 1 prints "23Na 35Cl ". When that is read back, the 35 after Na and a
        // blank becomes Na's count, as in the last parse case, so the entries differ.
        EXPECT_EQ(Entries(back) == Entries(f), c.roundTrip) << c.text;
    }
}

TEST(FormulaText, ChemElemOfOneEntry) {
    // The arguments are atomic number, mass number, count and mode. Only mode 1 adds the mass
    // number. A count of 0, atomic number 0 or atomic number 104 gives empty text.
    EXPECT_EQ(qel::TMolForm::ChemElem(8, 16, 1, 1), "16O");
    EXPECT_EQ(qel::TMolForm::ChemElem(1, 1, 2, 1), "1H2");
    EXPECT_EQ(qel::TMolForm::ChemElem(1, 2, 2, 1), "2D2");
    EXPECT_EQ(qel::TMolForm::ChemElem(1, 2, 2, 0), "D2");
    EXPECT_EQ(qel::TMolForm::ChemElem(8, 16, 1, 7), "O");
    EXPECT_EQ(qel::TMolForm::ChemElem(8, 16, 0, 0), "");
    EXPECT_EQ(qel::TMolForm::ChemElem(0, 16, 1, 0), "");
    EXPECT_EQ(qel::TMolForm::ChemElem(104, 16, 1, 0), "");
}

// Carbon comes first, then hydrogen, then the rest in alphabetical order. Without carbon, every
// symbol goes in alphabetical order ("ClNa"). A count of 1 is left out, D stays D, and a 13C entry
// is printed in brackets after plain C.
TEST(FormulaText, HillOrder) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"O1 C2 H6", "C2H6O"},
        {"Na Cl", "ClNa"},
        {"H2 O4 S", "H2O4S"},
        {"13C1 C1 H4", "C[13C]H4"},
        {"C6 H5 D1", "C6H5D"},
        {"N1 C1 H3 C1", "C2H3N"},  // entries of one isotope merged
        {"", ""},
    };
    for (const auto& [text, hill] : cases) {
        qel::TMolForm f;
        f.SetMolFormula(text);
        EXPECT_EQ(qel::HillFormula(f.GetFormula()), hill) << text;
    }
}

// In these cases only the nominal weight follows the entry's mass number (13C H4 gives 17, D2O
// gives 20). The chemical and exact weights use the element's values. Tc adds nothing to the
// chemical weight but 96.905 to the exact weight.
TEST(FormulaWeights, ChemicalExactAndNominal) {
    struct Case {
        const char* text;
        double chem, exact;
        int nominal;
    };
    const Case cases[] = {
        {"H2O", 2 * 1.00797 + 15.9994, 2 * 1.007825 + 15.994915, 18},
        {"13C1 H4", 12.01115 + 4 * 1.00797, 12.0 + 4 * 1.007825, 17},
        {"D2O", 2 * 1.00797 + 15.9994, 2 * 1.007825 + 15.994915, 20},
        {"Tc C", 12.01115, 96.905 + 12.0, 97 + 12},  // Tc has no chemical weight
        {"", 0.0, 0.0, 0},
    };
    for (const auto& c : cases) {
        qel::TMolForm f;
        f.SetMolFormula(c.text);
        EXPECT_NEAR(f.ChemMolWgt(), c.chem, 1e-9) << c.text;
        EXPECT_NEAR(f.ExactMolWgt(), c.exact, 1e-9) << c.text;
        EXPECT_EQ(f.NominalMolWgt(), c.nominal) << c.text;
    }
}

TEST(FormulaCompare, AllOutcomes) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    };
    const Case cases[] = {
        {"C6 H6", "C6 H12", 2}, {"C6 H12", "C6 H6", 1},   {"C6 H6", "C5 N1 H5", -1},
        {"C6 H6", "H6 C6", 0},  {"C3 C3 H6", "C6 H6", 0},  // entries of one pair add up
        {"H2O", "D2O", -1},                                // pairs are isotopes
        {"C6 H6", "", -2},      {"", "C6 H6", -2},
    };
    for (const auto& c : cases) {
        qel::TMolForm a, b;
        a.SetMolFormula(c.a);
        b.SetMolFormula(c.b);
        EXPECT_EQ(a.CompareTo(b), c.result) << c.a << " vs " << c.b;
    }
}

// The two formulas together hold 40 distinct pairs, twice what one formula holds, and CompareTo
// must still count them all.
TEST(FormulaCompare, FortyDistinctPairsAreStillCompared) {
    qel::TMolForm a, b;
    std::string ta, tb;
    for (int z = 1; z <= 20; ++z) ta += qel::CElemSymb(z) + "1 ";
    for (int z = 21; z <= 40; ++z) tb += qel::CElemSymb(z) + "1 ";
    a.SetMolFormula(ta);
    b.SetMolFormula(tb);
    ASSERT_EQ(a.GetNumAtoms(), 20);
    ASSERT_EQ(b.GetNumAtoms(), 20);
    EXPECT_EQ(a.CompareTo(b), -1);
    b.SetMolFormula(ta);
    // b is now a with entry 20 raised to count 2, so b holds more, and the result is 2, as for C6
    // H6 against C6 H12.
    b.SetAtCnt(20, 2);
    EXPECT_EQ(a.CompareTo(b), 2);
}

// Defaults of a newly built control: water, plus its display and search settings.
TEST(FormulaAccess, NewControlHoldsWater) {
    qel::TMolForm f;
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{1, 1, 2}, {8, 16, 1}}));
    EXPECT_EQ(f.FormulaText(), "H2O");
    EXPECT_EQ(f.Alignment(), qel::taCenter);
    EXPECT_EQ(f.ColorBkg(), 0xFF00000Fu);
    EXPECT_EQ(f.ColorTxt(), 0x00000000u);
    EXPECT_EQ(f.IsotopeVis(), qel::ivSpecial);
    EXPECT_TRUE(f.UseDeuterium());
    EXPECT_FALSE(f.ShowAsText());
    EXPECT_FALSE(f.Transparent());
    EXPECT_EQ(f.TargetMass(), 0.0);
    EXPECT_EQ(f.Tolerance(), 0.05);
}

TEST(FormulaAccess, OutOfRangeIndexesAndValuesAreIgnored) {
    qel::TMolForm f;  // water
    // The entry count must stay within 1..20: 0, 21 and -1 are each refused.
    f.SetNumAtoms(0);
    f.SetNumAtoms(21);
    f.SetNumAtoms(-1);
    EXPECT_EQ(f.GetNumAtoms(), 2);
    // For an index outside 1..NumAtoms, the getters return 0 and the setters do nothing.
    for (int i : {0, 3, 21, -1, 1000}) {
        EXPECT_EQ(f.GetAtNum(i), 0) << i;
        EXPECT_EQ(f.GetAtWgt(i), 0) << i;
        EXPECT_EQ(f.GetAtCnt(i), 0) << i;
        f.SetAtNum(i, 6);
        f.SetAtWgt(i, 12);
        f.SetAtCnt(i, 3);
    }
    // Atomic numbers outside 1..103 are refused, as are mass numbers and counts outside 0..255.
    // The accepted edges follow below.
    f.SetAtNum(1, 0);
    f.SetAtNum(1, 104);
    f.SetAtWgt(1, 256);  // does not fit the byte: refused, not wrapped to 0
    f.SetAtWgt(1, -1);
    f.SetAtCnt(1, 258);
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{1, 1, 2}, {8, 16, 1}}));
    f.SetAtNum(1, 103);
    f.SetAtWgt(1, 255);
    f.SetAtCnt(1, 0);
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{103, 255, 0}, {8, 16, 1}}));
    // NumAtoms may grow into entries that were cleared before.
    f.SetNumAtoms(3);
    EXPECT_EQ(f.GetAtNum(3), 0);
    // Clear also zeroes the entries and empties FormulaText, so a later SetNumAtoms(2) shows zero
    // entries rather than the old water.
    f.Clear();
    EXPECT_EQ(f.GetNumAtoms(), 0);
    EXPECT_EQ(f.AsString(0), "");
    EXPECT_EQ(f.FormulaText(), "");
    f.SetNumAtoms(2);
    EXPECT_EQ(Entries(f), (std::vector<Entry>{{0, 0, 0}, {0, 0, 0}}));
}

TEST(FormulaAssign, CopiesFormulaSettingsAndSearchState) {
    qel::TMolForm src, dst;
    src.SetMolFormula("13C1 H4");
    src.SetAlignment(qel::taRightJustify);
    src.SetColorTxt(0x00FF0000u);
    src.SetIsotVis(qel::ivAlways);
    src.SetUseDeuter(false);
    qel::TFormulaRec lo, hi;
    hi.NumAtoms = 2;
    hi.AtNum[1] = 6;
    hi.AtWgt[1] = 12;
    hi.AtCnt[1] = 5;
    hi.AtNum[2] = 1;
    hi.AtWgt[2] = 1;
    hi.AtCnt[2] = 30;
    // The bounds are C 0..5 and H 0..30 with all minima 0. The first nominal fit for 30 is C2 H6
    // (24 + 6).
    src.InitFindFormula(30, 0.05, lo, hi);
    ASSERT_TRUE(src.FindFormulaNominalMass(false));  // C2 H6
    dst.Assign(&src);
    EXPECT_EQ(Entries(dst), Entries(src));
    // The search replaced the entries, but FormulaText still holds the text from SetMolFormula.
    EXPECT_EQ(dst.FormulaText(), "13C1 H4");
    EXPECT_EQ(dst.Alignment(), qel::taRightJustify);
    EXPECT_EQ(dst.ColorTxt(), 0x00FF0000u);
    EXPECT_EQ(dst.IsotopeVis(), qel::ivAlways);
    EXPECT_FALSE(dst.UseDeuterium());
    // The copy continues the search where the source stands.
    ASSERT_TRUE(src.FindFormulaNominalMass(false));
    // Both find the same next fit, so Assign copied the search position and did not start over.
    ASSERT_TRUE(dst.FindFormulaNominalMass(false));
    EXPECT_EQ(Entries(dst), Entries(src));
}

TEST(FormulaAssign, OtherClassesAreRefused) {
    qel::TMolForm f;
    qel::TComponent other;
    // Only another TMolForm is accepted: a plain TComponent and nullptr both throw EConvertError.
    EXPECT_THROW(f.Assign(&other), qel::EConvertError);
    EXPECT_THROW(f.Assign(nullptr), qel::EConvertError);
    f.Assign(&f);  // self-assignment is harmless
    EXPECT_EQ(f.GetNumAtoms(), 2);
}

}  // namespace
