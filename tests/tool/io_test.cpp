// The structure-file subcommands of the qel tool: info, convert, props.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "io/io_test_util.h"
#include "tool_runner.h"

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

std::string Example(const char* name) { return std::string(QEL_EXAMPLES_DIR) + "/" + name; }
std::string Fixture(const char* name) { return std::string(QEL_TEST_DATA_DIR) + "/io/" + name; }

TEST(InfoTool, RowsExitCodesAndBadRecords) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const struct {
        std::string args;
        int code;
        const char* out;  // expected in stdout
        const char* err;  // expected in stderr
    } cases[] = {
        {"info --tsv " + Example("drugs.sdf"), 0, "1\tcaffeine\t14\t15\tC8H10N4O2\t194.19", ""},
        {"info --tsv " + Example("drugs.sdf"), 0, "3\tibuprofen\t15\t15\tC13H18O2\t206.", ""},
        {"info --tsv - < " + Example("paclitaxel.mol"), 0, "1\tpaclitaxel\t62\t", ""},
        {"info --json " + Example("aspirin.mol"), 0, "\"formula\":\"C9H8O4\"", ""},
        {"info --tsv " + Fixture("bad_between_good.sdf"), 1, "3\tibuprofen", "record 2 (line"},
        // Read as Molecules: an empty record and one of 64 atoms are read, a cut one is bad.
        {"info --json " + Fixture("counts_out_of_range.sdf"), 1,
         "{\"record\":1,\"name\":\"zero\",\"atoms\":0,", "record ends after 64 of 999"},
        {"info --json " + Fixture("counts_out_of_range.sdf"), 1,
         "{\"record\":3,\"name\":\"sixty-four\",\"atoms\":64,", ""},
        // The Molecule keeps an eleventh connection (the table would drop it, with a warning).
        {"info --tsv " + Fixture("eleventh_connection.sdf"), 0, "crowded", ""},
        {"rings " + Fixture("eleventh_connection.sdf"), 1, "", "has 11 neighbours"},
        {"info --tsv " + Fixture("truncated.sdf"), 1, "caffeine", "record 2"},
        {"info " + std::string(QEL_TEST_DATA_DIR), 1, "", "is a directory"},
        {"info /nonexistent.sdf", 1, "", "cannot open"},
        {"info --tsv - < /dev/null", 1, "", "not a structure file"},
        {"info", 2, "", ""},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST(ConvertTool, SdRoundTripKeepsRecordsAndDataItems) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const std::string out = (std::filesystem::temp_directory_path() /
                             ("qel_io_convert_" + std::to_string(::getpid()) + ".sdf"))
                                .string();
    ToolResult r = RunTool("convert " + Fixture("bad_between_good.sdf") + " " + out);
    EXPECT_EQ(r.code, 1);  // the bad record is reported, the good ones written
    const ToolResult info = RunTool("info --tsv " + out);
    EXPECT_EQ(info.code, 0);
    EXPECT_NE(info.out.find("1\tcaffeine\t14\t15\tC8H10N4O2\t194.19"), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("2\tibuprofen"), std::string::npos) << info.out;
    const ToolResult props = RunTool("props " + out);
    EXPECT_NE(props.out.find("1\tcaffeine\tMELTP\t235\t\n"), std::string::npos) << props.out;
    EXPECT_NE(props.out.find("2\tibuprofen\tSOURCE\tqel examples\t\n"), std::string::npos);
    std::filesystem::remove(out);

    // Several records into a molfile: the first is written, the rest reported.
    r = RunTool("convert " + Example("drugs.sdf") + " - --format mol");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.rfind("caffeine\n", 0), 0u) << r.out;
    EXPECT_NE(r.err.find("2 more not written"), std::string::npos) << r.err;
    // A clear-text table in, an SD record out.
    r = RunTool("convert - - < " + Fixture("ethane_contab.txt"));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Ethane\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("$$$$\n"), std::string::npos) << r.out;
}

// The output format comes from the output's extension or --format: a name that tells none is
// refused before anything is written, not written as an SD file.
TEST(ConvertTool, OutputFormatFromTheNameOrRefused) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("qel_io_convert_names_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string caffeine = Example("caffeine.mol");
    const struct {
        std::string name;
        std::string flags;
        int code;
        std::string kind;  // what is written: "sd", "mol" or "smi"; empty: nothing
    } cases[] = {
        {"out.xyz", "", 2, ""},       {"out", "", 2, ""},
        {"out.sdf.bak", "", 2, ""},   {"out.SDF", "", 0, "sd"},
        {"out.sd", "", 0, "sd"},      {"out.Mol", "", 0, "mol"},
        {"out.smiles", "", 0, "smi"}, {"out.xyz", " --format smi", 0, "smi"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path out = dir / c.name;
        const ToolResult r = RunTool("convert " + caffeine + " " + out.string() + c.flags);
        EXPECT_EQ(r.code, c.code) << c.name << c.flags << "\n" << r.err;
        if (c.kind.empty()) {
            EXPECT_NE(r.err.find("cannot tell the output format"), std::string::npos) << r.err;
            EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
            continue;
        }
        std::ifstream f(out, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        EXPECT_EQ(text.find("M  END") != std::string::npos, c.kind != "smi") << c.name << c.flags;
        EXPECT_EQ(text.find("$$$$") != std::string::npos, c.kind == "sd") << c.name << c.flags;
        f.close();
        std::filesystem::remove(out);
    }
    std::filesystem::remove_all(dir);
}

TEST(ConvertTool, CoordinatesInTheInputsUnitsAndOneWarningPerRecordThatLosesContent) {
    if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "qel tool not built";
    const std::string in = Fixture("convert_unkept.sdf");
    const struct {
        std::string args;
        const char* out;  // expected in stdout
        const char* err;  // expected in stderr ("" for no warning)
    } cases[] = {
        // Coordinates, stereo marks, chiral flag and radicals as the input has them.
        {"convert " + in + " -", "   10.0000    5.0000    0.0000 C   0  0",
         "record 2 (line 22): property line not kept: M  STY"},
        {"convert " + in + " -", "", "record 2 (line 24): property line not kept: M  SMT"},
        {"convert " + in + " -", "  1  3  1  6\n", ""},
        {"convert " + in + " -", "  3  2  0  0  1  0", ""},
        {"convert " + in + " -", "M  RAD  1   2   2\n", ""},
        // --grid: the reader's grid (smallest x and y 0), scaled to a mean bond length of 1.5.
        {"convert --grid " + in + " -", "    0.0000    0.0000    0.0000 C   0  0", ""},
        {"convert --grid " + in + " -", "    1.5000    0.0000    0.0000 C ", ""},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, 0) << c.args << "\n" << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err.find("record 1:"), std::string::npos) << c.args << "\n" << r.err;
    }
    // Each line that is not kept is named once.
    const ToolResult r = RunTool("convert " + in + " -");
    EXPECT_EQ(r.err.find("M  STY"), r.err.rfind("M  STY")) << r.err;
}

}  // namespace
