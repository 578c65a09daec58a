// The element-data subcommands of the qel tool: output and exit codes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "tool_runner.h"

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

// Each case runs the tool with its arguments, then checks the exit code and that stdout contains
// the expected text.
TEST(ElementTool, OutputAndExitCodes) {
    // The skip message treats an empty QEL_TOOL_PATH as a build without the tool.
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const struct {
        const char* args;
        int code;
        const char* contains;  // expected in stdout
    } cases[] = {
        {"element Fe", 0, "1s2 2s2 2p6 3s2 3p6 3d6 4s2"},
        {"element fe --json", 0, "\"monoisotopic_mass\": 55.9349375"},
        {"element Fe", 0, "weight              55.845\n"},
        {"element Fe", 0, "group               8\nperiod              4\n"},
        {"element La", 0, "group               3\nperiod              6\n"},
        {"element Tc", 0, "weight              -\n"},
        {"element 103", 0, "lawrencium"},
        {"element flourine", 0, "18.998403162"},
        // symbols and usual English names in any case; the stored names are what prints
        {"element lithium", 0, "name                litium\n"},
        {"element Fluorine", 0, "name                flourine\n"},
        {"element VANADIUM", 0, "name                vanadin\n"},
        {"element caesium", 0, "symbol              Cs\n"},
        {"element FE", 0, "name                iron\n"},
        {"element cL", 0, "symbol              Cl\n"},
        {"element xray", 1, ""},
        {"xray lithium", 1, ""},  // no lines below beryllium, but the element is known
        {"xray vanadium", 0, "V\tK\t"},
        {"element --table", 0, "Cs Ba La Hf"},
        {"element Xx", 1, ""},
        {"element 0", 1, ""},
        {"element 104", 1, ""},
        {"element 99999999999999999999", 1, ""},
        {"element \"$(printf '\\377\\376')\"", 1, ""},
        {"element ''", 2, ""},
        {"element", 2, ""},
        {"cas check 7732185", 0, "7732-18-5: valid"},
        {"cas check 7732186", 1, "wrong check digit"},
        {"cas check 7732-18-5", 1, ""},
        {"cas check 99999999999", 1, ""},
        {"cas format 64175", 0, "64-17-5"},
        {"cas format 7732186", 0, "7732-18-6"},
        {"cas parse ' 7732-18-5 '", 0, "7732185"},
        {"cas parse 7732-18-6 --json", 1, "\"number\":7732186"},
        {"cas parse 7732-1-85", 1, ""},
        {"cas parse 9999999999-99-9", 1, ""},
        {"cas", 2, ""},
        {"xray Fe", 0, "Fe\tK\t6.398\nFe\tL\t0.705\n"},
        {"xray H", 1, ""},
        {"xray --window 6.3 6.5", 0, "6.398\tFe\tK\n6.494\tDy\tL\n"},
        {"xray --window 6.5 6.3", 0, ""},
        {"xray --window 1 nan", 1, ""},
        {"xray --window 1 abc", 1, ""},
        {"name compress --hex 'Acetylsalicylic acid'", 0, "9189696320d3\n"},
        {"name decompress --hex 9189696320d3", 0, "acetylsalicylic acid\n"},
        {"name decompress --hex 9", 1, ""},
        {"name compress --hex Ethanol 2-Methylpropan-1-ol", 0, "657468fcfd\n322d8be2fc2d312dfd\n"},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        // Streaming the arguments into each failure message makes a failing case name itself among
        // the many cases.
        EXPECT_EQ(r.code, c.code) << c.args;
        // find("") returns 0, so a case with an empty contains string checks only the exit code,
        // e.g. {"element Xx", 1, ""}.
        EXPECT_NE(r.out.find(c.contains), std::string::npos) << c.args << "\n" << r.out;
    }
}

// Feeds names.txt to "name compress" on stdin and pipes its output into "name decompress -". The
// run passes only if the round trip gives back every line, lowercased.
TEST(ElementTool, NamesRoundTripLineByLineThroughStdin) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const std::string names = std::string(QEL_TEST_DATA_DIR) + "/names.txt";
    // The redirect and the pipe are in the command text, so RunTool's command must go through a
    // shell; the second stage names the tool by QEL_TOOL_PATH itself.
    const ToolResult r =
        RunTool("name compress < " + names + " | " + QEL_TOOL_PATH + " name decompress -");
    // The exit code is the one RunTool reports for the whole pipeline.
    EXPECT_EQ(r.code, 0);
    std::ifstream in(names);
    std::string expected;
    for (std::string line; std::getline(in, line);) {
        // Decompression prints lowercase, as "Acetylsalicylic acid" comes back as "acetylsalicylic
        // acid". The cast to unsigned char keeps bytes above 127 from reaching tolower as negative
        // values, which is undefined.
        for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // getline drops the newline, so it is added back; the expected text ends every line with
        // "\n", even if the file's last line has none.
        expected += line + "\n";
    }
    // Whole-output equality, so an extra, missing or reordered line fails the test.
    EXPECT_EQ(r.out, expected);
}

}  // namespace
