// The fragments, compare and geometry subcommands of the qel tool, run on small files.
#include <gtest/gtest.h>

#include "tool_runner.h"


#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Atom coordinates are 2D; Molblock writes z as 0.
struct Atom {
    double x, y;
    const char* sym;
};
struct Bond {
    // a and b are one-based positions in the atom list; t is the bond order as written in the bond
    // block.
    int a, b, t;
};

// Builds the text of a V2000 molfile: name, program line, blank comment line, counts line, atom
// lines, bond lines, and "M  END". Callers add "$$$$" when they build an SDF.
std::string Molblock(const std::string& name, const std::vector<Atom>& atoms,
                     const std::vector<Bond>& bonds) {
    std::string s = name + "\n  test\n\n";
    char line[128];
    // Each count takes three columns, so this layout holds up to 999 atoms or bonds.
    std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(),
                  bonds.size());
    s += line;
    for (const auto& a : atoms) {
        std::snprintf(line, sizeof line,
                      "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", a.x, a.y,
                      0.0, a.sym);
        s += line;
    }
    for (const auto& b : bonds) {
        std::snprintf(line, sizeof line, "%3d%3d%3d  0  0  0  0\n", b.a, b.b, b.t);
        s += line;
    }
    return s + "M  END\n";
}

// Two carbons and two oxygens: C–C single, C=O double, C–O single. This is one carboxyl group, the
// match target of several tests.
const std::string kAcetic = Molblock("acetic acid",
                                     {{0, 0, "C"}, {1.5, 0, "C"}, {2.2, 1.2, "O"}, {2.2, -1.2, "O"}},
                                     {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});

std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "qel_analysis_cli_" + name;
    // The stream is opened in binary, so each \n is written as it stands. If the name holds a
    // directory that does not exist, no file is written, which compare uses as a missing input.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

using Result = qel::test::ToolResult;
using qel::test::RunTool;

// The result always has at least one element. A trailing separator gives a final empty string, so
// "a\n" splits into "a" and "". This is why line counts are checked with >=.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out(1);
    for (char c : s) {
        if (c == sep) {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

class AnalysisCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(QEL_TOOL_PATH).empty()) GTEST_SKIP() << "tool not built";
    }
};

TEST_F(AnalysisCli, FragmentsNamesTheKindsAndReportsABadRecordAsARow) {
    // The counts line promises 2 atoms, but only one short atom line follows.
    const std::string bad = "broken\n\n\n  2  0  0  0  0  0  0  0  0  0999 V2000\n"
                            "    0.0000    0.0000    0.0000 C   0  0\n";
    const auto path = WriteTemp("frag.sdf", kAcetic + "$$$$\n" + bad + "$$$$\n" + kAcetic + "$$$$\n");
    const Result r = RunTool("fragments " + path);
    // Exit code 1 because one record failed, yet every record still gets a row.
    EXPECT_EQ(r.code, 1);
    const auto lines = Split(r.out, '\n');
    ASSERT_GE(lines.size(), 4u);
    const auto header = Split(lines[0], '\t');
    // header[11] is the COOH count that the acetic acid row must show as 1.
    ASSERT_EQ(header.size(), 32u);  // record, name, the 29 kinds, error
    EXPECT_EQ(header[2], "NSglBnd");
    EXPECT_EQ(header[11], "COOH");
    EXPECT_EQ(header[30], "NNH2");
    const auto row1 = Split(lines[1], '\t');
    ASSERT_EQ(row1.size(), 32u);
    EXPECT_EQ(row1[1], "acetic acid");
    EXPECT_EQ(row1[11], "1");
    const auto bad2 = Split(lines[2], '\t');
    ASSERT_EQ(bad2.size(), 32u);  // the bad record keeps its place, with the reason
    EXPECT_EQ(bad2[0], "2");
    EXPECT_EQ(bad2[1], "broken");  // the name line was read
    EXPECT_EQ(bad2[11], "");
    // The error column is the last one, index 31.
    EXPECT_NE(bad2[31].find("atom line"), std::string::npos) << lines[2];
    EXPECT_EQ(Split(lines[3], '\t')[0], "3");

    const Result j = RunTool("fragments --json " + WriteTemp("one.mol", kAcetic));
    EXPECT_EQ(j.code, 0);
    EXPECT_NE(j.out.find("\"COOH\":1"), std::string::npos) << j.out;
}

TEST_F(AnalysisCli, CompareNamesTheDifferences) {
    const auto a = WriteTemp("a.mol", kAcetic);
    // Differs from a only in its fourth atom, N instead of O, and in the case of its name.
    const auto b = WriteTemp("b.mol", Molblock("ACETIC ACID",
                                               {{0, 0, "C"}, {1.5, 0, "C"}, {2.2, 1.2, "O"},
                                                {2.2, -1.2, "N"}},
                                               {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}));
    struct Case {
        std::string args;
        int exit;
        std::string out;
    };
    // 48 is 0x0030, two set bits named AtNum and AtWeight; the name difference adds no bit. A
    // missing file gives exit 1 with nothing on stdout. "- -" and a single input are usage errors
    // with exit 2.
    const Case cases[] = {
        {"compare " + a + " " + a, 0, "bits\thex\tdifferences\n0\t0x0000\t\n"},
        {"compare " + a + " " + b, 0, "bits\thex\tdifferences\n48\t0x0030\tAtNum,AtWeight\n"},
        {"compare --json " + a + " " + b, 0,
         "{\"bits\":48,\"hex\":\"0x0030\",\"differences\":[\"AtNum\",\"AtWeight\"]}\n"},
        {"compare " + a + " " + WriteTemp("missing_dir/none.mol", ""), 1, ""},
        {"compare - -", 2, ""},
        {"compare " + a, 2, ""},
    };
    for (const auto& c : cases) {
        const Result r = RunTool(c.args);
        EXPECT_EQ(r.code, c.exit) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

// --same: the same molecule whatever the atom order, the Kekule structure, the coordinates
// and the input format; another element or bond order is another molecule.
TEST_F(AnalysisCli, CompareSameByCanonicalSmiles) {
    // kAcetic is the base of every comparison below.
    const auto acetic = WriteTemp("same_a.mol", kAcetic);
    // The same atoms numbered the other way round, drawn elsewhere.
    const auto renumbered = WriteTemp(
        "same_b.mol", Molblock("other name", {{5, 5, "O"}, {5, 7, "O"}, {6, 6, "C"}, {8, 6, "C"}},
                               {{3, 4, 1}, {3, 2, 2}, {3, 1, 1}}));
    const auto smi = WriteTemp("same.smi", "OC(C)=O acetic acid\n");
    const auto benzene1 = WriteTemp("kekule1.smi", "C1=CC=CC=C1\n");
    const auto benzene2 = WriteTemp("kekule2.smi", "c1ccccc1\n");
    const auto amide = WriteTemp(
        "same_c.mol",
        Molblock("acetamide", {{0, 0, "C"}, {1.5, 0, "C"}, {2.2, 1.2, "O"}, {2.2, -1.2, "N"}},
                 {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}));
    // Every bond single: the same atoms but another bond order.
    const auto ester = WriteTemp(
        "same_d.mol", Molblock("acetic acid, wrong bonds",
                               {{0, 0, "C"}, {1.5, 0, "C"}, {2.2, 1.2, "O"}, {2.2, -1.2, "O"}},
                               {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}}));
    const struct {
        std::string a, b;
        const char* same;
    } cases[] = {
        {acetic, acetic, "true"},     {acetic, renumbered, "true"}, {acetic, smi, "true"},
        {benzene1, benzene2, "true"}, {acetic, amide, "false"},     {acetic, ester, "false"},
    };
    for (const auto& c : cases) {
        const Result r = RunTool("compare --same --tsv " + c.a + " " + c.b);
        EXPECT_EQ(r.code, 0) << c.a << " " << c.b << r.err;
        const auto lines = Split(r.out, '\n');
        ASSERT_GE(lines.size(), 2u) << r.out;
        EXPECT_EQ(lines[0], "same\tfirst\tsecond");
        const auto row = Split(lines[1], '\t');
        ASSERT_EQ(row.size(), 3u) << r.out;
        EXPECT_EQ(row[0], c.same) << c.a << " " << c.b;
        // The two printed strings must be equal exactly when the row says true.
        EXPECT_EQ(row[1] == row[2], std::string(c.same) == "true") << r.out;
    }
    const Result j = RunTool("compare --same --json " + acetic + " " + smi);
    // rfind with position 0 matches only at the start, so this is a starts-with test.
    EXPECT_EQ(j.out.rfind("{\"same\":true,\"first\":\"", 0), 0u) << j.out;
    // "C1CC" leaves ring bond 1 open and cannot be read, so exit code 1.
    EXPECT_EQ(RunTool("compare --same " + acetic + " " + WriteTemp("none.smi", "C1CC\n")).code, 1);
}

TEST_F(AnalysisCli, GeometryGivesCentreExtentsBondLengthAndAxes) {
    const auto path = WriteTemp("geom.mol", kAcetic);
    const Result r = RunTool("geometry " + path);
    EXPECT_EQ(r.code, 0);
    const auto lines = Split(r.out, '\n');
    ASSERT_GE(lines.size(), 2u);
    const auto header = Split(lines[0], '\t');
    const auto row = Split(lines[1], '\t');
    ASSERT_EQ(header.size(), 17u);
    ASSERT_EQ(row.size(), 17u);
    EXPECT_EQ(header[12], "mean_bond_length");
    // Column 2 is the atom count. Column 13 holds three comma-separated numbers.
    EXPECT_EQ(row[2], "4");
    EXPECT_GT(std::stod(row[12]), 0.0);
    EXPECT_EQ(Split(row[13], ',').size(), 3u);

    const Result j = RunTool("geometry --json " + path);
    EXPECT_EQ(j.code, 0);
    EXPECT_NE(j.out.find("\"axis1\":["), std::string::npos) << j.out;
}

TEST_F(AnalysisCli, SearchAndRingsOverRecordsOfEveryInputKind) {
    const std::string carboxyl = Molblock(
        "carboxyl", {{0, 0, "C"}, {0.7, 1.2, "O"}, {0.7, -1.2, "O"}}, {{1, 2, 2}, {1, 3, 1}});
    const std::string cyclopropane =
        Molblock("cyclopropane", {{0, 0, "C"}, {1.5, 0, "C"}, {0.75, 1.3, "C"}},
                 {{1, 2, 1}, {2, 3, 1}, {3, 1, 1}});
    // The counts line promises 2 atoms and no atom line follows.
    const std::string broken = "broken\n\n\n  2  0  0  0  0  0  0  0  0  0999 V2000\n";
    const auto query = WriteTemp("query.mol", carboxyl);
    const auto sdf = WriteTemp("search.sdf", cyclopropane + "$$$$\n" + broken + "$$$$\n" + kAcetic +
                                                 "> <ID>\n7\n\n$$$$\n");
    // The query's three atoms map to record atoms 2,3,4 (C, O, O). Cyclopropane does not match, so
    // it gets no row. The broken record keeps its row and sets exit code 1.
    const Result r = RunTool("search --map " + query + " " + sdf);
    EXPECT_EQ(r.code, 1);  // the broken record
    EXPECT_EQ(r.out,
              "record\tname\tmap\terror\n2\tbroken\t\trecord ends after 0 of 2 atom lines\n"
              "3\tacetic acid\t2,3,4\t\n");

    // --sdf writes the matching record as it was read, with the map as a data item.
    const Result s = RunTool("search --sdf --map " + query + " " + sdf);
    // The record is written with its own "> <ID>" item, and QEL_MATCH is added after it.
    EXPECT_EQ(s.out, kAcetic + "> <ID>\n7\n\n> <QEL_MATCH>\n2,3,4\n\n$$$$\n");

    // A molfile and a clear-text table are records too.
    EXPECT_EQ(RunTool("search " + query + " " + WriteTemp("acetic.mol", kAcetic)).out,
              "record\tname\terror\n1\tacetic acid\t\n");
    const Result ct = RunTool("search --sdf " + query + " " + std::string(QEL_TEST_DATA_DIR) +
                              "/io/ethane_contab.txt");
    EXPECT_EQ(ct.code, 0);
    EXPECT_EQ(ct.out, "");  // ethane has no carboxyl group

    const Result rings = RunTool("rings " + sdf);
    EXPECT_EQ(rings.code, 1);
    // rings lists every record, the broken one included. Acetic acid has 0 rings and an empty
    // sizes cell.
    EXPECT_EQ(rings.out,
              "record\tname\tatoms\trings\tsizes\terror\n1\tcyclopropane\t3\t1\t3\t\n"
              "2\tbroken\t\t\t\trecord ends after 0 of 2 atom lines\n3\tacetic acid\t4\t0\t\t\n");
}

}  // namespace
