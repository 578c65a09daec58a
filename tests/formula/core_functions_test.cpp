// The formula functions of the core on their own: the same results as the control for the
// same text, warnings without a control, and records that no control would hold (entry
// counts out of range) handled without reading past the record.
#include <gtest/gtest.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/molform.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Compares the free formula functions with the TMolForm control on 3000 random strings of 0 to 23
// characters. Each string is parsed with groups (ScanMolFormula) and without (ReadFromString).
// Entries, string form, chemical weight and nominal weight must all be identical.
TEST(FormulaFunctions, AgreeWithTheControlOnRandomTexts) {
    const std::string alphabet = "CHNOSclnaDd0123456789 ,.()[]";
    // The fixed seed gives every run the same texts, so a failure reproduces.
    std::mt19937 rng(5);
    qel::TMolForm form;
    form.SetVisible(false);
    for (int i = 0; i < 3000; ++i) {
        std::string text(rng() % 24, ' ');
        for (char& c : text) c = alphabet[rng() % alphabet.size()];
        for (bool groups : {true, false}) {
            if (groups) {
                form.ScanMolFormula(text);
            } else {
                form.ReadFromString(text);
            }
            const qel::TFormulaRec rec = qel::ScanFormulaText(text, groups);
            ASSERT_EQ(rec.NumAtoms, form.GetNumAtoms()) << '"' << text << '"';
            for (std::int32_t k = 1; k <= rec.NumAtoms; ++k) {
                ASSERT_EQ(rec.AtNum[k], form.GetAtNum(k)) << text;
                ASSERT_EQ(rec.AtWgt[k], form.GetAtWgt(k)) << text;
                ASSERT_EQ(rec.AtCnt[k], form.GetAtCnt(k)) << text;
            }
            EXPECT_EQ(qel::FormulaToString(rec, 1), form.AsString(1));
            EXPECT_EQ(qel::ChemFormulaWeight(rec), form.ChemMolWgt());
            EXPECT_EQ(qel::NominalFormulaWeight(rec), form.NominalMolWgt());
        }
    }
}

// Each row gives the entries kept and a warning the callback must receive exactly once. An
// out-of-range mass number drops that element, a group count of 100 * 3 = 300 drops the group, and
// 21 separate H keep only the first 20.
TEST(FormulaFunctions, ParseReportsRejectedValues) {
    const struct {
        const char* text;
        std::int32_t entries;
        const char* warning;  // part of the message, "" for none
    } cases[] = {
        {"C2 H6 O1", 3, ""},
        {"C2 300H1", 1, "mass number 300"},
        {"(C100)3", 0, "count 300"},
        {"H H H H H H H H H H H H H H H H H H H H H", 20, "more than 20"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> warnings;
        const qel::TFormulaRec rec = qel::ScanFormulaText(
            c.text, true, [&](const std::string& m) { warnings.push_back(m); });
        EXPECT_EQ(rec.NumAtoms, c.entries) << c.text;
        if (*c.warning == '\0') {
            EXPECT_TRUE(warnings.empty()) << c.text;
        } else {
            ASSERT_EQ(warnings.size(), 1u) << c.text;
            EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        }
    }
}

// Widens or negates NumAtoms on a parsed C2H6O record. For 21 and 1000, the weights and
// HillFormula match the real record. A negative count gives zero weights, an empty Hill string and
// a CompareFormulas result of -2. FormulaToString with argument 0 must give "" for all three.
TEST(FormulaFunctions, RecordsOutOfRangeStayInsideTheRecord) {
    qel::TFormulaRec rec = qel::ScanFormulaText("C2 H6 O1");
    const double weight = qel::ChemFormulaWeight(rec);
    qel::TFormulaRec wide = rec;
    for (std::int32_t n : {21, 1000, -5}) {
        wide.NumAtoms = n;
        // Entries beyond the three parsed are empty, so a clamp to 20 changes nothing.
        EXPECT_EQ(qel::ChemFormulaWeight(wide), n < 0 ? 0.0 : weight) << n;
        EXPECT_EQ(qel::NominalFormulaWeight(wide), n < 0 ? 0 : qel::NominalFormulaWeight(rec));
        EXPECT_EQ(qel::FormulaToString(wide, 0), "") << n;
        EXPECT_EQ(qel::CompareFormulas(wide, rec), n < 0 ? -2 : 0) << n;
        EXPECT_EQ(qel::HillFormula(wide), n < 0 ? "" : "C2H6O") << n;
    }
}

// Sets the same element limits (C up to 6, H up to 14, O up to 4) and the same Init arguments on a
// TFormulaSearch and on the control. FindAllFormulas must return equal, non-empty lists for both
// nominal and exact mass, and the search must report Wrapped afterwards.
TEST(FormulaFunctions, SearchFindsWhatTheControlFinds) {
    qel::TFormulaRec lo, hi;
    lo.NumAtoms = hi.NumAtoms = 3;
    const int cand[3][3] = {{6, 12, 6}, {1, 1, 14}, {8, 16, 4}};
    for (int i = 1; i <= 3; ++i) {
        lo.AtNum[i] = hi.AtNum[i] = static_cast<std::uint8_t>(cand[i - 1][0]);
        lo.AtWgt[i] = hi.AtWgt[i] = static_cast<std::uint8_t>(cand[i - 1][1]);
        hi.AtCnt[i] = static_cast<std::uint8_t>(cand[i - 1][2]);
    }
    for (bool nominal : {true, false}) {
        qel::TFormulaSearch search;
        search.Init(90.0, 0.05, lo, hi);
        qel::TMolForm form;
        form.SetVisible(false);
        form.InitFindFormula(90.0, 0.05, lo, hi);
        const auto plain = qel::FindAllFormulas(search, nominal, true);
        const auto viaControl = qel::FindAllFormulas(form, nominal, true);
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(plain, viaControl) << nominal;
        EXPECT_TRUE(search.Wrapped());
    }
}

}  // namespace
