// The formula subcommands of the qel tool: output and exit codes.
#include <gtest/gtest.h>

#include "tool_runner.h"

#include <cstdio>
#include <string>

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

// Runs the qel tool for each argument string and checks the exit code and a fragment of the
// captured output. In these rows, 0 goes with success, 1 with a formula the tool refuses or a
// search it cannot finish, and 2 with malformed arguments or ranges.
TEST(FormulaTool, OutputAndExitCodes) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const struct {
        const char* args;
        int code;
        const char* contains;
    } cases[] = {
        {"formula 'C2(O1H1)2'", 0, "with masses      12C2 16O2 1H2\n"},
        {"formula 'O1 C2 H6'", 0, "Hill             C2H6O\n"},
        {"formula D2O --json", 0, "\"formula_with_masses\": \"2D2 16O \""},
        {"formula '13C1 H4' --json", 0, "\"nominal_mass\": 17"},
        {"formula NaCl", 1, ""},
        {"formula ''", 1, ""},
        {"formula", 2, ""},
        {"formula 'H2 C300'", 0, "nominal mass     2\n"},  // the part that does not fit is dropped
        {"mass-search 46 --elements C0-10,H0-22,O0-5 --check", 0, "C2H6O\t46\nCH2O2\t46\n"},
        {"mass-search 46.0419 --exact --tol 0.05 --elements C0-10,H0-22,O0-5 --check --limit 1",
         0, "C2H6O\t46.041865\n"},
        {"mass-search 12 --elements C1-3,H0-4", 0, "C\t12\n"},  // the last combination fits
        {"mass-search 20 --elements D0-10 --json", 0, "\"formula\": \"D10\""},
        {"mass-search 46 --elements Lr0-3", 2, ""},
        {"mass-search 46 --elements C0-300", 2, ""},
        {"mass-search 46 --elements C5-2", 2, ""},
        {"mass-search 46 --elements Xx0-3", 2, ""},
        {"mass-search 46 --elements C0", 2, ""},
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
        // Finding an empty string always succeeds at position 0, so rows with "" check only the
        // exit code.
        EXPECT_NE(r.out.find(c.contains), std::string::npos) << c.args << "\n" << r.out;
    }
}

// Compares the whole output rather than a fragment. Only C fits mass 12 with C1-3 and H0-4, and
// the tool must print that one line and nothing more.
TEST(FormulaTool, AllMinimaFitEndsAfterOneLine) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const ToolResult r = RunTool("mass-search 12 --elements C1-3,H0-4");
    EXPECT_EQ(r.out, "C\t12\n");
}

}  // namespace
