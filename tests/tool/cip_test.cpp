// The cip column of qel info: the labels of a drawn steroid, an empty cell for a record
// without stereo, no column without --cip.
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

    const ToolResult none = RunTool("info --cip --json " + Example("aspirin.mol"));
    ASSERT_EQ(none.code, 0) << none.err;
    EXPECT_NE(none.out.find("\"cip\":\"\""), std::string::npos) << none.out;

    const ToolResult without = RunTool("info --json " + Example("testosterone.mol"));
    EXPECT_EQ(without.out.find("\"cip\""), std::string::npos) << without.out;
}

}  // namespace
