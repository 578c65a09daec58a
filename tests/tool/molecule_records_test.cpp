// Records read as Molecules by the tool: V3000 input as RDKit reads it, SD files given back
// field for field by convert, V3000 output, and -j N printing what one thread prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace qel {
namespace {

using test::RunTool;
using test::ToolResult;

std::string Data(const std::string& name) { return std::string(QEL_TEST_DATA_DIR) + "/" + name; }
// The shared data files (real and benchmark SD files); QEL_SHARED_DATA_DIR in the environment
// names them for a build outside the usual tree.
std::string Shared(const std::string& name) {
    const char* env = std::getenv("QEL_SHARED_DATA_DIR");
    return std::string(env != nullptr ? env : QEL_SHARED_DATA_DIR) + "/" + name;
}

std::string Temp(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("qel_molrec_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

std::vector<std::vector<std::string>> TsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells(1);
        for (char c : line) {
            if (c == '\t')
                cells.emplace_back();
            else
                cells.back() += c;
        }
        rows.push_back(cells);
    }
    return rows;
}

// What convert must give back of each record: its coordinate fields (the first 30 columns of
// every V2000 atom line) and its data headers, as they stand.
struct RecordFields {
    std::vector<std::string> coords, headers;
    friend bool operator==(const RecordFields&, const RecordFields&) = default;
};

std::vector<RecordFields> Fields(const std::string& text) {
    std::vector<RecordFields> out(1);
    std::istringstream in(text);
    int line = 0, atoms = 0;
    for (std::string s; std::getline(in, s); ++line) {
        if (!s.empty() && s.back() == '\r') s.pop_back();
        if (s == "$$$$") {
            out.emplace_back();
            line = -1;
            continue;
        }
        if (line == 3) atoms = std::atoi(s.substr(0, 3).c_str());
        if (line >= 4 && line < 4 + atoms) out.back().coords.push_back(s.substr(0, 30));
        if (!s.empty() && s[0] == '>') out.back().headers.push_back(s);
    }
    if (out.back().coords.empty() && out.back().headers.empty()) out.pop_back();
    return out;
}

TEST(MoleculeRecords, InfoReadsV3000AsRDKit) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const ToolResult r = RunTool("info --tsv " + Data("io/rdkit_v3000.sdf"));
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream ref(Data("v3000_reference.tsv"));
    const std::string text{std::istreambuf_iterator<char>(ref), std::istreambuf_iterator<char>()};
    const auto want = TsvRows(text);
    const auto got = TsvRows(r.out);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 1; i < want.size(); ++i) {
        // record, atoms, bonds, formula of the reference; record, name, atoms, bonds, formula.
        EXPECT_EQ(got[i][0], want[i][0]);
        EXPECT_EQ(got[i][2], want[i][1]) << "record " << want[i][0];
        EXPECT_EQ(got[i][3], want[i][2]) << "record " << want[i][0];
        EXPECT_EQ(got[i][4], want[i][3]) << "record " << want[i][0];
    }
}

// Every record of the real files, explicit hydrogens and more than 63 atoms included, is read
// without options, and convert gives back its coordinate fields and data headers.
TEST(MoleculeRecords, ConvertGivesBackCoordinatesAndDataHeaders) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    int files = 0;
    for (const char* name :
         {"real/cdk2.sdf", "real/egfr.sdf", "real/pubchem.200.sdf", "real/first_200.props.sdf"}) {
        const std::string in = Shared(name);
        if (!std::filesystem::exists(in)) continue;
        ++files;
        std::ifstream f(in, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        const ToolResult info = RunTool("info --tsv " + in);
        EXPECT_EQ(info.code, 0) << name << "\n" << info.err;
        const ToolResult out = RunTool("convert -q " + in + " -");
        ASSERT_EQ(out.code, 0) << name << "\n" << out.err;
        const auto want = Fields(text), got = Fields(out.out);
        EXPECT_EQ(TsvRows(info.out).size(), want.size() + 1) << name;
        ASSERT_EQ(got.size(), want.size()) << name;
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(got[i] == want[i]) << name << " record " << i + 1;
    }
    if (files == 0) GTEST_SKIP() << "no real data files";
}

TEST(MoleculeRecords, V3000OnRequestAndAboveNineHundredNinetyNineAtoms) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const std::string drugs = std::string(QEL_EXAMPLES_DIR) + "/drugs.sdf";
    for (const std::string& args :
         {"convert -f v3000 " + drugs + " -", "convert --v3000 " + drugs + " -"}) {
        const ToolResult v3 = RunTool(args);
        ASSERT_EQ(v3.code, 0) << v3.err;
        EXPECT_NE(v3.out.find(" V3000\n"), std::string::npos);
        EXPECT_EQ(v3.out.find("V2000"), std::string::npos);
        const std::string file = Temp("drugs_v3000.sdf");
        std::ofstream(file, std::ios::binary) << v3.out;
        // Read back: the same rows as the V2000 input.
        EXPECT_EQ(RunTool("info --tsv " + file).out, RunTool("info --tsv " + drugs).out);
        std::filesystem::remove(file);
    }
    // A chain of 1200 carbons (V3000 in), written as V3000 by default.
    std::ostringstream big;
    const int n = 1200;
    big << "chain\n  test\n\n  0  0  0     0  0            999 V3000\n"
        << "M  V30 BEGIN CTAB\nM  V30 COUNTS " << n << " " << n - 1 << " 0 0 0\n"
        << "M  V30 BEGIN ATOM\n";
    for (int a = 1; a <= n; ++a) big << "M  V30 " << a << " C " << a * 1.5 << " 0 0 0\n";
    big << "M  V30 END ATOM\nM  V30 BEGIN BOND\n";
    for (int b = 1; b < n; ++b) big << "M  V30 " << b << " 1 " << b << " " << b + 1 << "\n";
    big << "M  V30 END BOND\nM  V30 END CTAB\nM  END\n$$$$\n";
    const std::string in = Temp("chain.sdf"), out = Temp("chain_out.sdf");
    std::ofstream(in, std::ios::binary) << big.str();
    ASSERT_EQ(RunTool("convert " + in + " " + out).code, 0);
    const ToolResult info = RunTool("info --tsv " + out);
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("1\tchain\t1200\t1199\tC1200H2402\t"), std::string::npos) << info.out;
    std::ifstream f(out, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find(" V3000\n"), std::string::npos);
    // The table's subcommands name the reason; the record is not lost in silence.
    const ToolResult rings = RunTool("rings --tsv " + out);
    EXPECT_EQ(rings.code, 1);
    EXPECT_NE(rings.err.find("record 1 (line 1): the molecule has 1200 atoms (a table holds 63)"),
              std::string::npos)
        << rings.err;
    EXPECT_NE(rings.out.find("1\tchain\t"), std::string::npos) << rings.out;
    // SMILES of a record the table cannot hold: the molecule model's writer.
    const ToolResult smi = RunTool("convert -f smi " + out + " -");
    EXPECT_EQ(smi.code, 0) << smi.err;
    EXPECT_EQ(smi.out, std::string(n, 'C') + "\tchain\n");
    std::filesystem::remove(in);
    std::filesystem::remove(out);
}

// Several threads print what one thread prints, byte for byte, good and bad records in order.
TEST(MoleculeRecords, JobsPrintWhatOneThreadPrints) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    std::vector<std::string> runs = {
        "info --tsv " + Data("io/bad_between_good.sdf"),
        "rings --json " + Data("io/hostile/atom_counts.sdf"),
        "props --tsv " + Data("io/hostile/coordinates.sdf"),
        "fragments --tsv " + Data("io/drugs.smi"),
        "convert " + Data("io/convert_unkept.sdf") + " -",
    };
    const std::string nci = Shared("bench/nci5k.sdf");
    if (std::filesystem::exists(nci)) {
        runs.push_back("info --tsv " + nci);
        runs.push_back("info --json " + nci);
        runs.push_back("convert -q " + nci + " -");
        runs.push_back("geometry --tsv " + nci);
    }
    for (const std::string& args : runs) {
        const ToolResult one = RunTool(args + " -j 1");
        for (const char* jobs : {" -j 2", " -j 3"}) {
            const ToolResult many = RunTool(args + jobs);
            EXPECT_EQ(many.code, one.code) << args << jobs;
            EXPECT_TRUE(many.out == one.out) << args << jobs;
            EXPECT_EQ(many.err, one.err) << args << jobs;
        }
    }
}

}  // namespace
}  // namespace qel
