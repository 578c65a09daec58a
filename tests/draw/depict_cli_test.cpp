// qel depict with several records: one file per record ({n}, {name}), a contact sheet for one
// PNG name, a refusal for one SVG name, and the same bytes on any number of threads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tool_runner.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DepictRecords, EveryRecordIsDrawnNeverSilentlyTheFirstOnly) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const fs::path dir = fs::temp_directory_path() / "qel_depict_records_test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        std::ofstream smi(dir / "in.smi");
        smi << "CCO ethanol\nc1ccccc1 benzene\nC[C@H](N)C(=O)O alanine\n";
    }
    const std::string in = (dir / "in.smi").string() + " ";
    const std::string d = dir.string() + "/";
    using qel::test::RunTool;
    // One file per record, by number or by name.
    EXPECT_EQ(RunTool("depict " + in + "-o " + d + "n{n}.svg").code, 0);
    EXPECT_EQ(RunTool("depict " + in + "-o " + d + "{name}.png").code, 0);
    for (const char* f :
         {"n1.svg", "n2.svg", "n3.svg", "ethanol.png", "benzene.png", "alanine.png"})
        EXPECT_TRUE(fs::exists(dir / f)) << f;
    EXPECT_NE(ReadAll(dir / "n3.svg").find("<title>alanine</title>"), std::string::npos);
    // One PNG name: a contact sheet of all three; one SVG name: refused, nothing written.
    const auto sheet = RunTool("depict " + in + "-o " + d + "sheet.png --json");
    EXPECT_EQ(sheet.code, 0) << sheet.err;
    EXPECT_NE(sheet.out.find("\"drawn\":3"), std::string::npos) << sheet.out;
    const auto svg = RunTool("depict " + in + "-o " + d + "one.svg");
    EXPECT_EQ(svg.code, 2);
    EXPECT_NE(svg.err.find("{n}"), std::string::npos) << svg.err;
    EXPECT_FALSE(fs::exists(dir / "one.svg"));
    // --record picks one.
    EXPECT_EQ(RunTool("depict " + in + "--record 2 -o " + d + "two.svg").code, 0);
    EXPECT_NE(ReadAll(dir / "two.svg").find("<title>benzene</title>"), std::string::npos);
    fs::remove_all(dir);
}

TEST(DepictRecords, ThreadsWriteTheSameBytesPerRecord) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const fs::path dir = fs::temp_directory_path() / "qel_depict_records_jobs";
    fs::remove_all(dir);
    const std::string in = std::string(QEL_EXAMPLES_DIR) + "/drugs.sdf";
    for (const char* j : {"1", "3"}) {
        fs::create_directories(dir / j);
        const std::string out = (dir / j).string() + "/{n}-{name}.svg";
        ASSERT_EQ(qel::test::RunTool("depict " + in + " -o " + out + " -j " + j).code, 0);
        ASSERT_EQ(
            qel::test::RunTool("depict " + in + " -o " + (dir / j).string() + "/s.png -j " + j)
                .code,
            0);
    }
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir / "1")) {
        ++files;
        EXPECT_EQ(ReadAll(e.path()), ReadAll(dir / "3" / e.path().filename())) << e.path();
    }
    EXPECT_GT(files, 3);
    fs::remove_all(dir);
}

}  // namespace
