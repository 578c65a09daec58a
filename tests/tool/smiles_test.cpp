// SMILES files through the structure subcommands, SMILES output of convert, and the 2D layout
// of structures read without coordinates.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

std::string Fixture(const std::string& name) {
    return std::string(QEL_TEST_DATA_DIR) + "/io/" + name;
}
std::string Example(const std::string& name) {
    return std::string(QEL_EXAMPLES_DIR) + "/" + name;
}
std::string Temp(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("qel_smiles_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// The x and y of every atom line of the V2000 records in Text.
std::vector<std::pair<double, double>> AtomXY(const std::string& text) {
    std::vector<std::pair<double, double>> xy;
    std::istringstream in(text);
    std::string line;
    int atomsLeft = 0;
    while (std::getline(in, line)) {
        if (atomsLeft > 0) {
            xy.emplace_back(std::stod(line.substr(0, 10)), std::stod(line.substr(10, 10)));
            --atomsLeft;
        } else if (line.find("V2000") != std::string::npos) {
            atomsLeft = std::stoi(line.substr(0, 3));
        }
    }
    return xy;
}

TEST(SmilesTool, EverySubcommandReadsSmilesFilesAndStdin) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const std::string png = Temp("depict.png");
    const struct {
        std::string args;
        const char* out;  // expected in stdout
    } cases[] = {
        {"info --tsv " + Fixture("drugs.smi"), "1\taspirin\t13\t13\tC9H8O4\t180.1"},
        {"info --tsv - < " + Fixture("drugs.smi"), "2\tcaffeine\t14\t15\tC8H10N4O2\t194.1"},
        {"info --tsv " + Fixture("drugs.smi"), "3\tibuprofen\t15\t15\tC13H18O2\t206."},
        {"rings - < " + Fixture("drugs.smi"), "2\tcaffeine\t14\t2\t5,6"},
        {"fragments " + Fixture("drugs.smi"), "1\taspirin\t"},
        {"depict --json -o " + png + " --record 2 " + Fixture("drugs.smi"), "\"drawn\":1"},
        {"depict --json --grid -o " + png + " - < " + Fixture("drugs.smi"), "\"drawn\":3"},
        {"convert -q " + Fixture("drugs.smi") + " -", "aspirin\n  qel"},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, 0) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
    }
    std::filesystem::remove(png);
}

TEST(SmilesTool, ConvertWritesSmilesAndLaysOutCoordinates) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    // SMILES in, SD out: every atom has coordinates, no two on one spot.
    ToolResult r = RunTool("convert -q " + Fixture("drugs.smi") + " -");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto xy = AtomXY(r.out);
    ASSERT_EQ(xy.size(), 13u + 14u + 15u);
    for (std::size_t i = 0; i < 13; ++i)
        for (std::size_t j = i + 1; j < 13; ++j)
            EXPECT_GT(std::hypot(xy[i].first - xy[j].first, xy[i].second - xy[j].second), 0.5)
                << i << " " << j;

    // SD -> canonical SMILES -> SD -> canonical SMILES gives the same lines.
    const std::string smi = Temp("a.smi"), sdf = Temp("b.sdf");
    r = RunTool("convert --canonical " + Example("drugs.sdf") + " " + smi);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(RunTool("convert " + smi + " " + sdf).code, 0);
    const ToolResult again = RunTool("convert --to smi --canonical " + sdf + " -");
    ASSERT_EQ(again.code, 0) << again.err;
    std::ifstream in(smi);
    const std::string first((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(again.out, first);
    EXPECT_NE(first.find("\tcaffeine\n"), std::string::npos) << first;
    // Plain SMILES: the table as it is, read back to the same formulas.
    const ToolResult plain = RunTool("convert -f smi " + Example("drugs.sdf") + " " + smi);
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(RunTool("info --tsv " + smi).out, RunTool("info --tsv " + sdf).out);
    std::filesystem::remove(smi);
    std::filesystem::remove(sdf);

    // Bad lines are reported and the good ones written; the exit code tells.
    r = RunTool("convert -q --to smi " + Fixture("hostile/smiles_bad_lines.smi") + " -");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("record 2 (line 4): column 2: unclosed ring"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("\tmiddle\n"), std::string::npos) << r.out;
}

// A bad SMILES on the first lines is a bad record, not another format: on standard input (the
// content tells) and in a .smi file whose first line is longer than the head the format is
// judged by (the name tells).
TEST(SmilesTool, BadFirstLinesAreBadRecords) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const std::string badFirst = Temp("bad_first.txt");
    std::ofstream(badFirst) << "C1CC ring\nCC(C branch\nCCO ethanol\n";
    const std::string longFirst = Temp("long_first.smi");
    std::ofstream(longFirst) << std::string(100000, 'C') << " long\nCCO ethanol\n";
    const struct {
        std::string args;
        int code;
        std::string err;  // the first bad record's report
    } cases[] = {
        {"info --tsv - < " + badFirst, 1, "record 1 (line 1): column 2: unclosed ring"},
        // info reads a SMILES of any size: 100,000 carbons are one record.
        {"info --tsv " + longFirst, 0, ""},
        {"rings " + longFirst, 1, "record 1 (line 1): "},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find("\tethanol\t3"), std::string::npos) << c.args << "\n" << r.out;
    }
    std::filesystem::remove(badFirst);
    std::filesystem::remove(longFirst);
}

TEST(SmilesTool, LayoutWhereCoordinatesAreMissingOrAsked) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    // A molfile whose coordinates are all 0 gets a layout; one with coordinates keeps them
    // unless --layout is given.
    const std::string zeros = Temp("zeros.mol");
    {
        std::ifstream in(Example("caffeine.mol"));
        std::ofstream out(zeros);
        std::string line;
        int atomsLeft = 0;
        while (std::getline(in, line)) {
            if (atomsLeft > 0 && line.size() > 30) {
                line = "    0.0000    0.0000    0.0000" + line.substr(30);
                --atomsLeft;
            } else if (line.find("V2000") != std::string::npos) {
                atomsLeft = std::stoi(line.substr(0, 3));
            }
            out << line << '\n';
        }
    }
    auto spread = [](const std::string& sdf) {
        double s = 0;
        for (const auto& [x, y] : AtomXY(sdf)) s += std::abs(x) + std::abs(y);
        return s;
    };
    const ToolResult laidOut = RunTool("convert " + zeros + " -");
    EXPECT_EQ(laidOut.code, 0) << laidOut.err;
    EXPECT_GT(spread(laidOut.out), 1.0);
    const ToolResult kept = RunTool("convert " + Example("caffeine.mol") + " -");
    const ToolResult again = RunTool("convert --layout " + Example("caffeine.mol") + " -");
    EXPECT_EQ(AtomXY(kept.out).size(), 14u);
    EXPECT_NE(AtomXY(kept.out), AtomXY(again.out));
    // --layout of the zero molfile and of the SMILES give the same picture as without it.
    EXPECT_EQ(AtomXY(RunTool("convert --layout " + zeros + " -").out), AtomXY(laidOut.out));
    const std::string png = Temp("layout.png");
    EXPECT_EQ(RunTool("depict --layout -o " + png + " " + zeros).code, 0);
    EXPECT_TRUE(std::filesystem::exists(png));
    std::filesystem::remove(png);
    std::filesystem::remove(zeros);
}

}  // namespace
