// Hydrogens, isotopes and charges of a structure the same from SMILES and from an SD file as
// RDKit writes it (tests/data/hydrogen_cases.sdf: each record named by its SMILES, with
// RDKit's formula as a data item).
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/formula.h>
#include <qel/io.h>
#include <qel/smiles.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qel;

std::string FormulaOf(const TCTab& Tab) { return CompositionFormula(TableComposition(Tab)); }

TEST(HydrogenCount, SmilesAndSdFileGiveTheReferenceFormula) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/hydrogen_cases.sdf", std::ios::binary);
    ASSERT_TRUE(in);
    SDReaderParams params;
    params.CollectDataItems = true;
    std::vector<std::string> warnings;
    params.OnWarning = [&](const ReadIssue& i) { warnings.push_back(i.Message); };
    SDFileReader reader(in, params);
    TCTab tab;
    SDRecord rec;
    int records = 0;
    while (reader.ReadNext(tab, rec)) {
        ++records;
        ASSERT_TRUE(rec.Good) << rec.Problem;
        ASSERT_EQ(rec.DataItems.size(), 1u);
        const std::string smiles = tab.StrucName;
        const std::string expected = rec.DataItems[0].Value;
        SCOPED_TRACE(smiles);
        EXPECT_EQ(FormulaOf(tab), expected);
        TCTab fromSmiles;
        ASSERT_TRUE(ReadSmiles(smiles, fromSmiles));
        EXPECT_EQ(FormulaOf(fromSmiles), expected);
        // The Part formula counts the same hydrogens (all isotopes as hydrogen).
        const TComposition c = TableComposition(tab);
        std::int64_t h = 0;
        for (const auto& e : c.Entries) h += e.AtNum == 1 ? e.Count : 0;
        EXPECT_EQ(tab.CalcMissingH(), h);
    }
    EXPECT_EQ(records, 20);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

// Values a chemist checks by hand: charge in the formula, D and T, isotope masses, electrons
// taken off the monoisotopic mass of an ion, and no negative hydrogen count anywhere.
TEST(HydrogenCount, FormulaWeightAndMassOfSmiles) {
    struct Case {
        const char* Smiles;
        const char* Formula;
        double Weight;
        double Monoisotopic;
    };
    const Case cases[] = {
        {"CC(=O)Oc1ccccc1C(=O)O", "C9H8O4", 180.159, 180.042259},
        {"[13CH4]", "[13C]H4", 17.035, 17.034655},
        {"C[P+](c1ccccc1)(c1ccccc1)c1ccccc1", "C19H18P+", 277.327, 277.114064},
        {"[2H]O[2H]", "D2O", 20.027, 20.023118},
        {"[C-15]", "C-15", 12.011, 12.008229},
        {"[O-3]", "O-3", 15.999, 15.996560},
        {"C(C)(C)(C)(C)C", "C6H15", 87.186, 87.117375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Smiles);
        TCTab tab;
        ASSERT_TRUE(ReadSmiles(c.Smiles, tab));
        const TComposition comp = TableComposition(tab);
        EXPECT_EQ(CompositionFormula(comp), c.Formula);
        ASSERT_TRUE(CompositionWeight(comp).has_value());
        EXPECT_NEAR(*CompositionWeight(comp), c.Weight, 0.0005);
        EXPECT_NEAR(CompositionMonoisotopicMass(comp), c.Monoisotopic, 0.000001);
        for (std::int32_t a = 1; a <= tab.NAtoms; ++a) EXPECT_GE(tab.NrHAtoms(a), 0);
        // The Part weight describes the same atoms as the formula.
        TFormulaRec f;
        ASSERT_TRUE(tab.CalcMolecularFormula(f));
        EXPECT_NEAR(tab.CalcChemMolWeight(), ChemFormulaWeight(f), 1e-9);
    }
}

TEST(HydrogenCount, UnexplainedValenceIsReportedByAtom) {
    std::vector<std::string> warnings;
    SmilesReadParams params;
    params.OnWarning = [&](std::string_view m) { warnings.emplace_back(m); };
    TCTab tab;
    ASSERT_TRUE(ReadSmiles("CC(C)(C)(C)C", tab, nullptr, params));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("atom 2 (C)"), std::string::npos) << warnings[0];
    EXPECT_EQ(UnexplainedValences(tab), std::vector<std::int32_t>{2});
    EXPECT_EQ(tab.NrHAtoms(2), 0);

    // The same atom from an SD file: a warning with the record and the atom's line.
    std::string sd = "\n  test\n\n  6  5  0  0  0  0  0  0  0  0999 V2000\n";
    for (int i = 0; i < 6; ++i)
        sd += "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n";
    for (int i = 1; i <= 6; ++i)
        if (i != 2) sd += "  2  " + std::to_string(i) + "  1  0\n";
    sd += "M  END\n$$$$\n";
    std::vector<ReadIssue> issues;
    SDReaderParams sdParams;
    sdParams.OnWarning = [&](const ReadIssue& i) { issues.push_back(i); };
    SDFileReader reader(sd, sdParams);
    SDRecord rec;
    ASSERT_TRUE(reader.ReadNext(tab, rec));
    ASSERT_TRUE(rec.Good) << rec.Problem;
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].Record, 1);
    EXPECT_EQ(issues[0].Line, 6);
    EXPECT_NE(issues[0].Message.find("atom 2 (C)"), std::string::npos);
}

}  // namespace
