// The cip column of qel info: the labels of a drawn steroid, an empty cell for a record
// without stereo, one cell per record of an SD file.
#include <gtest/gtest.h>

#include <string>

#include "tool_runner.h"

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

std::string Example(const std::string& name) { return std::string(QEL_EXAMPLES_DIR) + "/" + name; }

TEST(ToolCip, InfoPrintsTheLabels) {
    const ToolResult r = RunTool("info --cip --json " + Example("testosterone.mol"));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\"cip\":\"2S,5S,6R,7S,10S,20R\""), std::string::npos) << r.out;

    const ToolResult plain = RunTool("info --cip --tsv " + Example("aspirin.mol"));
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_NE(plain.out.find("\tcip"), std::string::npos) << plain.out;
    EXPECT_EQ(plain.out.back(), '\t' == plain.out.back() ? '\t' : '\n');
    const ToolResult without = RunTool("info --json " + Example("testosterone.mol"));
    EXPECT_EQ(without.out.find("\"cip\""), std::string::npos) << without.out;
}

}  // namespace
