// The formula subcommands of the qel tool: output and exit codes.
#include <gtest/gtest.h>
#include <qel/formula.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

TEST(FormulaTool, OutputAndExitCodes) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const struct {
        const char* args;
        int code;
        const char* contains;
    } cases[] = {
        {"formula 'C2(O1H1)2'", 0, "with masses      12C2 16O2 1H2\n"},
        {"formula 'O1 C2 H6'", 0, "formula          C2H6O\n"},
        {"formula D2O --json", 0, "\"control_text_with_masses\": \"2D2 16O\""},
        {"formula C17H24ClNO3", 0, "weight           325.833\nmonoisotopic     325.14447\n"},
        {"formula C9H8O4 --json", 0, "\"weight\": 180.159\n"},
        {"formula NH4+ --json", 0, "\"formula\": \"H4N+\""},
        {"formula --control-syntax '13C1 H4' --json", 0, "\"nominal_mass\": 17"},
        {"formula --control-syntax NaCl", 1, ""},
        {"formula ''", 1, ""},
        {"formula", 2, ""},
        {"formula 'H2 C300'", 1, ""},
        {"formula --control-syntax 'H2 C300'", 1, ""},  // the control would drop C300
        {"formula --no-groups H2O", 2, ""},             // --no-groups needs --control-syntax
        {"mass-search 46 --nominal --elements C0-10,H0-22,O0-5 --check", 0,
         "C2H6O\t46\nCH2O2\t46\n"},
        {"mass-search 46.0419 --exact --tol 0.05 --elements C0-10,H0-22,O0-5 --check --limit 1", 0,
         "C2H6O\t46.041865\n"},
        {"mass-search 12 --nominal --elements C1-3,H0-4", 0,
         "C\t12\n"},  // the last combination fits
        {"mass-search 20 --nominal --elements D0-10 --json", 0, "\"formula\":\"D10\""},
        {"mass-search 46 --elements Lr0-3", 2, ""},
        {"mass-search 46 --elements C0-300", 2, ""},
        {"mass-search 46 --elements C5-2", 2, ""},
        {"mass-search 46 --elements Xx0-3", 2, ""},
        {"mass-search 46 --elements C0-", 2, ""},
        {"mass-search abc", 2, ""},
        {"mass-search 46 --exact --tol 0", 2, ""},
        // A wide exact search that cannot finish within its step budget says so.
        {"mass-search 5000.5 --exact --tol 0.000001 --max-steps 1000 --elements "
         "H0-255,He0-255,Li0-255,Be0-255,B0-255,C0-255,N0-255,O0-255,F0-255,Ne0-255",
         1, ""},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args;
        EXPECT_NE(r.out.find(c.contains), std::string::npos) << c.args << "\n" << r.out;
    }
}

// Standard notation on the command line: the whole text or exit 1 with the position; the
// control's syntax on request, refusing what it cannot read to the end; weight and
// monoisotopic mass honour isotope labels, and an ion's mass loses its electrons.
TEST(FormulaTool, StandardNotationAndControlSyntax) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const struct {
        const char* args;
        int code;
        const char* contains;  // in standard output (exit 0) or standard error
    } cases[] = {
        {"formula C17H24ClNO3", 0, "formula          C17H24ClNO3\n"},
        {"formula H2SO4", 0, "formula          H2O4S\n"},
        {"formula CO2", 0, "formula          CO2\n"},
        {"formula CH4", 0, "formula          CH4\n"},
        {"formula NaCl", 0, "formula          ClNa\n"},
        {"formula '[Cu(NH3)4]SO4'", 0, "formula          CuH12N4O4S\n"},
        {"formula 'CuSO4.5H2O'", 0, "formula          CuH10O9S\n"},
        {"formula 'NH4+'", 0, "charge           1\n"},
        {"formula D2O", 0, "monoisotopic     20.0231"},
        {"formula '[13C]H4'", 0, "monoisotopic     17.0346"},
        {"formula '[13C]H4'", 0, "weight           17.035\n"},
        {"formula 'CH3+'", 0, "monoisotopic     15.02293\n"},  // 15.02348 less one electron
        {"formula T2O --json", 0, "\"monoisotopic_mass\": 22.0270"},
        {"formula 'SO4 2-' --json", 0, "\"charge\": -2"},
        {"formula C17H24Xx", 1, "position 7: unknown element symbol 'Xx'"},
        {"formula 'Ca(OH2'", 1, "position 3: '(' is not closed"},
        {"formula 'H2O 2'", 1, "position 5"},
        {"formula '[200C]'", 1, "no isotope 200 of C"},
        {"formula --control-syntax C17H24ClNO3", 1, "from position 7 on: 'ClNO3'"},
        {"formula --control-syntax 'C2 (H2O)2'", 1, "from position 4 on"},
        {"formula --control-syntax 'C2(H2O)2'", 0, "control text     C2 H4 O2\n"},
        {"formula --control-syntax 'H2O, '", 0, "control text     H2 O\n"},
        {"formula --control-syntax --no-groups 'C2(OH)2'", 1, "from position 3 on"},
        {"formula --control-syntax h2o", 0, "control text     H2 O\n"},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        const std::string& where = c.code == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.contains), std::string::npos) << c.args << "\n" << where;
    }
}

// What `qel info` prints as a formula reads back through `qel formula` to the same formula.
TEST(FormulaTool, InfoFormulasReadBack) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const std::string path = std::string(QEL_SHARED_DATA_DIR) + "/bench/nci5k.sdf";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
    const ToolResult info = RunTool("info --tsv -q " + path);
    std::set<std::string> formulas;
    std::istringstream lines(info.out);
    std::string line;
    std::getline(lines, line);  // header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        if (fields.size() > 4 && fields[4] != "?") formulas.insert(fields[4]);
    }
    ASSERT_GT(formulas.size(), 1000u);
    // Each through the library, and every 40th through the tool.
    std::size_t k = 0;
    for (const std::string& f : formulas) {
        qel::TFormulaRec rec;
        std::int32_t charge = 0;
        qel::FormulaParseError err;
        ASSERT_TRUE(qel::ParseFormula(f, rec, charge, &err)) << f << ": " << err.Message;
        // The net charge of an ion ends its formula ("C10H14NO+").
        EXPECT_EQ(qel::CompositionFormula(qel::FormulaComposition(rec, charge)), f);
        if (k++ % 40 != 0) continue;
        const ToolResult r = RunTool("formula '" + f + "'");
        EXPECT_EQ(r.code, 0) << f;
        EXPECT_NE(r.out.find("formula          " + f + "\n"), std::string::npos) << f;
    }
}

TEST(FormulaTool, AllMinimaFitEndsAfterOneLine) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const ToolResult r = RunTool("mass-search 12 --nominal --elements C1-3,H0-4");
    EXPECT_EQ(r.out, "formula\tnominal_mass\nC\t12\n");
}

}  // namespace
