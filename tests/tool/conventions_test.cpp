// Conventions every subcommand shares: how the tool is called without a subcommand or with a
// wrong one, and what happens when the results cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tool_runner.h"

namespace qel {
namespace {

using test::RunTool;

const std::string Examples = QEL_EXAMPLES_DIR;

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
    };
    for (const auto& c : cases) {
        const auto r = RunTool(c.args);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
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
        const auto r = RunTool(c + " >/dev/full");
        EXPECT_EQ(r.code, 1) << c;
        EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << c << "\n" << r.err;
    }
}

TEST(ToolConventions, AClosedPipeEndsQuietly) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const std::string big = std::string(QEL_SHARED_DATA_DIR) + "/bench/nci5k.sdf";
    if (!std::filesystem::exists(big)) GTEST_SKIP() << "no " << big;
    // The reader goes away after one byte; the tool's messages are all that reach the pipe.
    const std::string cmd = "(" + std::string(QEL_TOOL_PATH) + " info " + big +
                            " | head -c 1 >/dev/null) 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string messages;
    char buf[512];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) messages.append(buf, n);
    ::pclose(pipe);
    EXPECT_EQ(messages, "");
}

}  // namespace
}  // namespace qel
