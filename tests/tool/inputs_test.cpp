// The tool's inputs: several files and quoted patterns, numbered across the inputs; gzip input
// and output by name or content, cut or damaged data reported; -j printing what one thread
// prints; SMILES of any length converted into SD files.
#include <gtest/gtest.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tool_runner.h"

namespace qel {
namespace {

using test::RunTool;
using test::ToolResult;

std::string Example(const std::string& name) { return std::string(QEL_EXAMPLES_DIR) + "/" + name; }
std::string Fixture(const std::string& name) {
    return std::string(QEL_TEST_DATA_DIR) + "/io/" + name;
}
std::string Temp(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("qel_inputs_" + std::to_string(::getpid()) + "_" + name))
        .string();
}
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Inputs, SeveralFilesAndPatternsNumberedAcrossTheInputs) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const std::string mols = Example("aspirin.mol") + " " + Example("caffeine.mol") + " " +
                             Example("paclitaxel.mol") + " " + Example("testosterone.mol");
    const struct {
        std::string args;
        int code;
        std::vector<std::string> out, err;  // expected in stdout, in stderr
    } cases[] = {
        // One input: no file column, as always.
        {"info --tsv " + Example("aspirin.mol"),
         0,
         {"record\tname\tatoms\t", "1\taspirin\t13\t"},
         {}},
        // Several: numbered on across them, each row names its input.
        {"info --tsv " + Example("drugs.sdf") + " " + Example("aspirin.mol"),
         0,
         {"record\tname\tfile\tatoms\t", "3\tibuprofen\t" + Example("drugs.sdf") + "\t15\t",
          "4\taspirin\t" + Example("aspirin.mol") + "\t13\t"},
         {}},
        {"info --json " + Example("drugs.sdf") + " " + Example("aspirin.mol"),
         0,
         {"{\"record\":4,\"name\":\"aspirin\",\"file\":\"" + Example("aspirin.mol") + "\","},
         {}},
        // A bad record of the second input: its row and message give the number across the
        // inputs and the line in that input.
        {"info --tsv " + Example("aspirin.mol") + " " + Fixture("bad_between_good.sdf"),
         1,
         {"\t" + Fixture("bad_between_good.sdf") + "\t\t\t\t\t\t\t"},
         {Fixture("bad_between_good.sdf") + ": record 3 (line "}},
        // An input that cannot be read does not stop the others.
        {"info --tsv nonexistent.sdf " + Example("aspirin.mol"),
         1,
         {"1\taspirin\t"},
         {"cannot open 'nonexistent.sdf'"}},
        // A quoted pattern is expanded by the tool, in sorted order.
        {"props --tsv '" + Example("*.sdf") + "'", 0, {"1\tcaffeine\tCAS_RN\t58-08-2"}, {}},
        {"info --tsv '" + Example("nothing*.sdf") + "'", 1, {}, {"no file matches '"}},
        {"rings --json " + Example("drugs.sdf") + " " + Example("caffeine.mol"),
         0,
         {"{\"record\":4,\"name\":\"caffeine\",\"file\":"},
         {}},
        {"search --tsv c1ccccc1 " + Example("drugs.sdf") + " " + Example("aspirin.mol"),
         0,
         {"4\taspirin\t" + Example("aspirin.mol")},
         {}},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        for (const std::string& s : c.out)
            EXPECT_NE(r.out.find(s), std::string::npos) << c.args << "\n" << r.out;
        for (const std::string& s : c.err)
            EXPECT_NE(r.err.find(s), std::string::npos) << c.args << "\n" << r.err;
    }
    // The pattern reads what the shell would have named.
    EXPECT_EQ(RunTool("info --tsv '" + Example("*.mol") + "'").out,
              RunTool("info --tsv " + mols).out);
    // Several inputs into one SD file, the output last.
    const std::string all = Temp("all.sdf");
    ASSERT_EQ(
        RunTool("convert " + Example("drugs.sdf") + " " + Example("aspirin.mol") + " " + all).code,
        0);
    const ToolResult back = RunTool("info --tsv " + all);
    EXPECT_NE(back.out.find("4\taspirin\t13\t"), std::string::npos) << back.out;
    std::filesystem::remove(all);
}

TEST(Inputs, GzipInAndOutByNameAndContent) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const std::string drugs = Example("drugs.sdf");
    const std::string gz = Temp("drugs.sdf.gz"), smi = Temp("drugs.smi.gz"),
                      noName = Temp("drugs_gzip_content");
    ASSERT_EQ(RunTool("convert " + drugs + " " + gz).code, 0);
    ASSERT_EQ(RunTool("convert " + drugs + " " + smi).code, 0);
    const std::string bytes = ReadFile(gz);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\x1f\x8b");
    WriteFile(noName, bytes);
    const ToolResult plain = RunTool("convert " + drugs + " -");
    for (const std::string& args :
         {"convert " + gz + " -", "convert " + noName + " -", "convert - - < " + gz}) {
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.err;
        EXPECT_TRUE(r.out == plain.out) << args;
    }
    // .smi.gz: a SMILES file, compressed.
    EXPECT_EQ(RunTool("convert " + smi + " -f smi -").out,
              RunTool("convert " + drugs + " -f smi -").out);
    const ToolResult rows = RunTool("info --tsv " + smi);
    EXPECT_EQ(rows.code, 0) << rows.err;
    EXPECT_NE(rows.out.find("2\taspirin\t"), std::string::npos) << rows.out;
    std::filesystem::remove(gz);
    std::filesystem::remove(smi);
    std::filesystem::remove(noName);
}

TEST(Inputs, CutOrDamagedGzipAndUnwritableOutputExitOne) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    // Many records, so that the cut falls inside the data: drugs.sdf forty times over.
    const std::string big = Temp("big.sdf"), gz = Temp("big.sdf.gz"), cut = Temp("cut.sdf.gz"),
                      bad = Temp("bad.sdf.gz"), full = Temp("full.sdf.gz");
    std::error_code ec;
    std::filesystem::create_symlink("/dev/full", full, ec);
    std::string text;
    for (int k = 0; k < 40; ++k) text += ReadFile(Example("drugs.sdf"));
    WriteFile(big, text);
    ASSERT_EQ(RunTool("convert " + big + " " + gz).code, 0);
    const std::string bytes = ReadFile(gz);
    WriteFile(cut, bytes.substr(0, bytes.size() / 2));
    std::string damaged = bytes;
    for (std::size_t k = bytes.size() / 3; k < bytes.size() / 3 + 8; ++k) damaged[k] = '\x55';
    WriteFile(bad, damaged);
    const struct {
        std::string args;
        std::string err;
    } cases[] = {
        {"info --tsv " + cut, ": the gzip data ends early (a truncated file?)"},
        {"convert " + cut + " -", ": the gzip data ends early (a truncated file?)"},
        {"info --tsv " + bad, ": corrupt gzip data: "},
        {"convert -f sdf " + big + " /dev/full", "cannot write '/dev/full'"},
        {"convert " + big + " " + full, "cannot write '" + full + "': "},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
    }
    // The records before the cut are read.
    const ToolResult r = RunTool("info --tsv " + cut);
    EXPECT_NE(r.out.find("\n10\t"), std::string::npos) << r.out;
    for (const std::string& f : {big, gz, cut, bad, full}) std::filesystem::remove(f);
}

// Every subcommand that gained -j prints what one thread prints, byte for byte.
TEST(Inputs, JobsPrintWhatOneThreadPrints) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const std::string big = Temp("jobs.sdf");
    std::string text;
    for (int k = 0; k < 200; ++k) text += ReadFile(Example("drugs.sdf"));
    text += ReadFile(Fixture("bad_between_good.sdf"));
    WriteFile(big, text);
    const std::string two = big + " " + Example("aspirin.mol");
    for (const std::string& args :
         {"fingerprint " + two, "fingerprint --counts " + big, "search --tsv c1ccccc1 " + two,
          "search --sdf --map 'C(=O)O' " + big, "similar " + Example("aspirin.mol") + " " + big,
          "info --tsv " + two, "convert " + two + " -"}) {
        const ToolResult one = RunTool(args + " -j 1");
        EXPECT_EQ(one.code, 1) << args;  // the bad records
        for (const char* jobs : {" -j 2", " -j 3"}) {
            const ToolResult many = RunTool(args + jobs);
            EXPECT_EQ(many.code, one.code) << args << jobs;
            EXPECT_TRUE(many.out == one.out) << args << jobs;
            EXPECT_EQ(many.err, one.err) << args << jobs;
        }
    }
    std::filesystem::remove(big);
}

// SMILES are read as Molecules by convert: any length, laid out in 2D.
TEST(Inputs, SmilesOfAnyLengthConvertedToSD) {
    if (!test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    const std::string smi = Temp("long.smi"), sdf = Temp("long.sdf");
    WriteFile(smi, std::string(70, 'C') + "O long\n[13CH3][N+](C)(C)C quat\n");
    const ToolResult r = RunTool("convert " + smi + " " + sdf);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const ToolResult info = RunTool("info --tsv " + sdf);
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find("1\tlong\t71\t70\tC70H142O\t"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("2\tquat\t5\t4\tC3[13C]H12N+\t"), std::string::npos) << info.out;
    // Both laid out with bonds of 1.5, and the bracket hydrogens left to the valence model: no
    // hydrogen-count query field that other programs would read as a query.
    const std::string out = ReadFile(sdf);
    const std::string first = out.substr(0, out.find("$$$$"));
    const std::string second = out.substr(out.find("$$$$") + 5);
    for (const std::string& record : {first, second}) {
        Molecule mol;
        ASSERT_TRUE(ReadMolfile(record, mol)) << record;
        for (const MolBond& b : mol.Bonds()) {
            const double d =
                std::hypot(mol.Atom(b.A).X - mol.Atom(b.B).X, mol.Atom(b.A).Y - mol.Atom(b.B).Y);
            EXPECT_NEAR(d, 1.5, 0.2);
        }
    }
    EXPECT_NE(second.find(" N   0  3  0  0  0"), std::string::npos) << second;
    EXPECT_NE(out.find(" C   0  0  0  0  0  0  0  0  0  0  0  0\n"), std::string::npos);
    std::filesystem::remove(smi);
    std::filesystem::remove(sdf);
}

}  // namespace
}  // namespace qel
