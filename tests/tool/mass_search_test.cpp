// qel mass-search (the accurate-mass search) and qel isotopes: rankings, columns, bounds and
// exit codes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tool_runner.h"

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

// Each case runs the tool once and checks its exit code and a substring of its output; the TSV and
// JSON cases pin exact values, such as the m/z 195.08765 for C8H10N4O2 as [M+H]+ against the query
// 195.0877.
TEST(MassSearchTool, OutputAndExitCodes) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const struct {
        const char* args;
        int code;
        // Matched as a substring, so a case may name a whole header-and-row block or only a
        // fragment such as "charge".
        const char* contains;  // in standard output (exit 0) or standard error
    } cases[] = {
        {"mass-search 195.0877 --ion '[M+H]+' --ppm 5 --elements CHNO --tsv", 0,
         "formula\tion\tmz\terror_ppm\terror_mda\trdbe\trules_failed\tpattern_score\n"
         "C8H10N4O2\t[M+H]+\t195.08765\t0.25\t0.048\t6.0\t\t\n"},
        {"mass-search 195.0877 --ion '[M+H]+' --elements CHNO --json --limit 1", 0,
         "{\"formula\":\"C8H10N4O2\",\"ion\":\"[M+H]+\",\"mz\":195.08765"},
        {"mass-search 195.0877 --ion '[M+H]+' --elements CHNO --json --limit 1", 0,
         "\"rules_failed\":\"\",\"pattern_score\":null}"},
        {"mass-search 203.0526 --ion '[M+Na]+' --mda 1 --elements C0-20H0-40O0-10 --tsv --limit 1",
         0, "\nC6H12O6\t[M+Na]+\t"},
        // The radical of the nominal search's example passes only on request.
        {"mass-search 194.0817 --elements C10H12NO3 --tsv", 0, "pattern_score\n"},
        {"mass-search 194.0817 --elements C10H12NO3 --odd-electron --tsv", 0, "\nC10H12NO3\tM\t"},
        {"mass-search 195.0877 --ion '[M+H]+' --elements C0-20H0-40N0-6O0-6 --verbose --ppm 20 "
         "--tsv",
         0, "\nC10H12NO3\t[M+H]+\t195.08899\t-6.64\t-1.295\t5.5\telectron-parity\t\n"},
        {"mass-search 195.0877 --ion '[M+H]+' --elements CHNO --tsv "
         "--pattern '195.0877:100;196.0907:10.6;197.0925:1.0'",
         0, "\tpattern_score\nC8H10N4O2\t"},
        // A search far too wide for its bounds ends with a reason and exit 1.
        {"mass-search 5000.5 --elements 'H C N O F Na Mg Al Si P S Cl K Ca Fe Cu Zn Br I Se' "
         "--skip-rule all --max-steps 100000",
         1, "stopped after"},
        {"mass-search 500 --nominal --elements 'H C N O F Na Mg Al Si P S Cl K Ca Fe Cu Zn Br I "
         "Se' "
         "--max-candidates 1000 --tsv",
         1, "stopped at 1000 formulas"},
        {"mass-search 195.0877 --ion '[M+H]'", 2, "charge"},
        {"mass-search 195.0877 --ppm 0", 2, "positive"},
        {"mass-search 195.0877 --elements C0-300", 2, "0..255"},
        {"mass-search 195.0877 --check", 2, "--check"},
        {"mass-search 195.0877 --skip-rule nonsense", 2, "--skip-rule"},
        {"mass-search 195.0877 --pattern '195.0877:abc'", 1,
         "--pattern line 1: expected the intensity"},
        {"mass-search 195.0877 --pattern '195.08 -3'", 1, "must not be negative"},
        {"mass-search 1 --ion '[M+Cl]-'", 2, "no positive neutral mass"},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        // A run that exits 0 is checked on stdout; a search stopped at its bounds or a bad
        // --pattern (exit 1) or a rejected option (exit 2) is checked on stderr. For example,
        // "--ppm 0" exits 2, so "positive" is looked for in r.err.
        const std::string& where = c.code == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.contains), std::string::npos) << c.args << "\n" << where;
    }
}

// Same table-driven check as the mass search, then each chart format is drawn to a file and its
// opening bytes are inspected.
TEST(IsotopesTool, PrintsAndDraws) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const struct {
        const char* args;
        int code;
        const char* contains;
    } cases[] = {
        {"isotopes C17H24ClNO3 --tsv", 0,
         "mz\trelative_abundance\n325.14447\t100.0000\n326.14775\t19.1464\n327.14213\t34.3102\n"},
        {"isotopes C8H10N4O2 --ion '[M+H]+' --tsv --min 0.01", 0, "195.08765\t100.0000\n"},
        {"isotopes 'C8H11N4O2+' --json --min 0.5", 0, "{\"mz\":195.08765"},
        {"isotopes C17H24ClNO3 --resolution 1000000 --tsv", 0, "\n327.14"},
        {"isotopes C17H24Xx", 1, "cannot read formula"},
        {"isotopes Tc", 1, "no isotope pattern"},
        {"isotopes CH4 -o chart.gif", 2, ".png or .svg"},
        {"isotopes 'CH4+' --ion '[M+H]+'", 2, "either"},
    };
    // Cases 5 and 6 exit 1 on a formula that cannot be read or that has no pattern; the last two
    // exit 2 on the arguments alone, and all four are checked on stderr.
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        const std::string& where = c.code == 0 ? r.out : r.err;
        EXPECT_NE(where.find(c.contains), std::string::npos) << c.args << "\n" << where;
    }
    // The process id in the directory name keeps concurrent test runs from writing into each
    // other's charts.
    const auto dir =
        std::filesystem::temp_directory_path() / ("qel_iso_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The extension picks the format: .png and .svg are accepted here, while .gif in the table
    // above is refused with exit 2.
    for (const char* name : {"br2.png", "br2.svg"}) {
        const auto path = dir / name;
        const ToolResult r = RunTool("isotopes C12H8Br2 -o " + path.string());
        EXPECT_EQ(r.code, 0) << r.err;
        std::ifstream in(path, std::ios::binary);
        // The buffer starts as eight zero bytes, so a missing or short file leaves zeros that
        // match none of the accepted prefixes.
        std::string head(8, '\0');
        in.read(head.data(), 8);
        // Either signature is accepted for either name, so this checks that a chart was written,
        // not which format the extension chose.
        EXPECT_TRUE(head.rfind("\x89PNG", 0) == 0 || head.rfind("<?xml", 0) == 0 ||
                    head.rfind("<svg", 0) == 0)
            << name;
    }
    // A writable-looking name in a missing directory fails at write time with exit 1, not at
    // argument checking with exit 2.
    EXPECT_EQ(RunTool("isotopes CH4 -o /nonexistent/dir/x.png").code, 1);
    // Removes both charts along with the directory.
    std::filesystem::remove_all(dir);
}

}  // namespace
