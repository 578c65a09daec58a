// Conventions every subcommand shares: how the tool is called without a subcommand or with a
// wrong one, and what happens when the results cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tool_runner.h"

namespace qel {
namespace {

using test::RunTool;

const std::string Examples = QEL_EXAMPLES_DIR;

// Each case must exit 2 with the given text on stderr. The cases range from no arguments at all to
// option values out of range and options that conflict or have no effect.
TEST(ToolConventions, UsageErrorsExitTwoWithAReason) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"", "Usage:"},
        {"nosuch", "unknown subcommand 'nosuch'"},
        {"nosuch " + Examples + "/drugs.sdf", "unknown subcommand 'nosuch'"},
        {"info --no-such-option " + Examples + "/drugs.sdf", "--no-such-option"},
        // Values out of range and options that would do nothing name the option.
        {"depict " + Examples + "/drugs.sdf -o x.png --record 0", "--record: must be"},
        {"depict " + Examples + "/drugs.sdf --grid -o x.png --columns 0", "--columns"},
        {"depict " + Examples + "/drugs.sdf --grid -o x.png --cell 0", "--cell"},
        {"depict " + Examples + "/drugs.sdf --grid -o x.png --limit -1", "--limit: must be"},
        {"depict " + Examples + "/drugs.sdf -o x.png --frame 6", "--frame"},
        {"depict " + Examples + "/drugs.sdf -o x.png --columns 4", "--columns requires --grid"},
        {"depict " + Examples + "/drugs.sdf -o x.png --color 12", "--color"},
        {"mass-search 46 --limit -1", "--limit: must be"},
        {"mass-search 46 --tol 0.1", "--tol requires --exact"},
        {"formula CH4 --width 0 -o x.png", "--width"},
        {"formula CH4 --font-size 20", "--font-size requires --output"},
        {"info --tsv --json " + Examples + "/drugs.sdf", "--json"},
    };
    for (const auto& c : cases) {
        const auto r = RunTool(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
}

// The same short options on every structure subcommand; a depiction that writes no file fails.
TEST(ToolConventions, SharedOptionsAndNoSilentEmptyResults) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const std::string sdf = Examples + "/drugs.sdf";
    const std::string mol = Examples + "/caffeine.mol";
    // The process id keeps the PNG paths of concurrent runs apart.
    const std::string png = (std::filesystem::temp_directory_path() /
                             ("qel_conventions_" + std::to_string(::getpid()) + ".png"))
                                .string();
    // search and compare get caffeine.mol as their first input and drugs.sdf as the second.
    // convert writes to standard output.
    for (const std::string& c : std::vector<std::string>{"info", "props", "rings", "fragments", "geometry", "search " + mol, "compare " + mol,
          "convert -o -", "depict -o " + png}) {
        // Both the short form and the long form combined must exit 0 on every subcommand.
        for (const char* flags : {"-q", "--quiet --fold-hydrogens"}) {
            const auto r = RunTool(c + " " + flags + " " + sdf);
            EXPECT_EQ(r.code, 0) << c << " " << flags << "\n" << r.err;
        }
    }
    // Every record bad: nothing is drawn, and the run says so.
    std::filesystem::remove(png);
    const std::string broken = png + ".sdf";
    // The counts line promises 2 atoms and no atom line follows, so the one record fails.
    std::ofstream(broken) << "broken\n\n\n  2  0  0  0  0  0  0  0  0  0999 V2000\n$$$$\n";
    const std::string dir = png + ".d";
    for (const std::string& c : std::vector<std::string>{"depict --all --outdir " + dir, "depict --grid -o " + png,
                                 "depict -o " + png}) {
        const auto r = RunTool(c + " " + broken);
        EXPECT_EQ(r.code, 1) << c;
        // The message names the failing record together with its line.
        EXPECT_NE(r.err.find("record 1 (line"), std::string::npos) << c << "\n" << r.err;
        EXPECT_FALSE(std::filesystem::exists(png)) << c;
    }
    // In --all mode the run also states that no file was written.
    EXPECT_NE(RunTool("depict --all --outdir " + dir + " " + broken).err.find("no file written"),
              std::string::npos);
    std::filesystem::remove(broken);
    std::filesystem::remove_all(dir);
    std::filesystem::remove(png);
}

TEST(ToolConventions, OutputThatCannotBeWrittenFailsWithTheReason) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const std::string sdf = Examples + "/drugs.sdf";
    const std::string mol = Examples + "/caffeine.mol";
    const std::string commands[] = {
        "info " + sdf,
        "info --json " + sdf,
        "info " + mol,
        "props " + sdf,
        "rings " + sdf,
        "search " + mol + " " + sdf,
        "search --sdf " + mol + " " + sdf,
        "fragments " + sdf,
        "geometry " + sdf,
        "formula C2H6O",
        "element Fe",
        "convert " + mol + " -",
    };
    for (const auto& c : commands) {
        // /dev/full accepts the open, but every write fails with "No space left on device". The
        // tool must notice the failed writes to stdout and exit 1 with that reason.
        const auto r = RunTool(c + " >/dev/full");
        EXPECT_EQ(r.code, 1) << c;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << c << "\n" << r.err;
    }
}

TEST(ToolConventions, AClosedPipeEndsQuietly) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    // A large input keeps the tool writing after head has exited.
    const std::string big = std::string(QEL_SHARED_DATA_DIR) + "/bench/nci5k.sdf";
    if (!std::filesystem::exists(big)) GTEST_SKIP() << "no " << big;
    // The reader goes away after one byte; the tool's messages are all that reach the pipe.
    const std::string cmd = "(" + std::string(QEL_TOOL_PATH) + " info " + big +
                            " | head -c 1 >/dev/null) 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string messages;
    char buf[512];
    // fread reaches end of file once both processes have closed the pipe.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) messages.append(buf, n);
    ::pclose(pipe);
    EXPECT_EQ(messages, "");
}

}  // namespace
}  // namespace qel
