// SMILES written by the tool keep the configuration the input gives (convert, compare --same),
// and aromatic rings drawn in Kekule form come out in lower case; --no-stereo and --kekule
// leave each out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tool_runner.h"

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

std::string Example(const std::string& name) { return std::string(QEL_EXAMPLES_DIR) + "/" + name; }

std::string Temp(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("qel_stereo_out_" + std::to_string(::getpid()) + "_" + name);
    std::ofstream(path) << text;
    return path.string();
}

long Count(const std::string& s, char c) { return std::count(s.begin(), s.end(), c); }

TEST(ToolStereoOutput, ConvertWritesTheConfigurationUnlessAskedNotTo) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    // testosterone: six centres from its wedges, the enone ring in Kekule form (not aromatic).
    const ToolResult t =
        RunTool("convert --canonical -f smi " + Example("testosterone.mol") + " -");
    ASSERT_EQ(t.code, 0) << t.err;
    std::size_t marks = 0;
    for (std::size_t p = t.out.find('@'); p != std::string::npos; p = t.out.find('@', p)) {
        ++marks;
        p += t.out.compare(p, 2, "@@") == 0 ? 2 : 1;
    }
    EXPECT_EQ(marks, 6u) << t.out;
    const ToolResult flat =
        RunTool("convert --canonical --no-stereo -f smi " + Example("testosterone.mol") + " -");
    ASSERT_EQ(flat.code, 0) << flat.err;
    EXPECT_EQ(Count(flat.out, '@'), 0) << flat.out;

    // A benzene ring drawn with alternating bonds is written aromatic, or as drawn.
    const ToolResult aspirin =
        RunTool("convert --canonical -f smi " + Example("aspirin.mol") + " -");
    ASSERT_EQ(aspirin.code, 0) << aspirin.err;
    EXPECT_NE(aspirin.out.find("c1ccc"), std::string::npos) << aspirin.out;
    const ToolResult drawn =
        RunTool("convert --canonical --kekule -f smi " + Example("aspirin.mol") + " -");
    EXPECT_EQ(drawn.out.find('c'), std::string::npos) << drawn.out;
    EXPECT_EQ(Count(drawn.out, '='), 5) << drawn.out;

    // The string reads back to itself through a SMILES file.
    const std::string smi = Temp("t.smi", t.out);
    EXPECT_EQ(RunTool("compare --same --tsv " + Example("testosterone.mol") + " " + smi).out,
              "same\tfirst\tsecond\ntrue\t" + t.out.substr(0, t.out.find('\t')) + '\t' +
                  t.out.substr(0, t.out.find('\t')) + '\n');
    std::filesystem::remove(smi);
}

// compare --same tells stereoisomers apart; --no-stereo takes them as one molecule.
TEST(ToolStereoOutput, CompareSameTellsStereoisomersApart) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const struct {
        const char *a, *b;
        bool same, sameWithoutStereo;
    } cases[] = {
        {"C[C@H](N)C(=O)O", "N[C@@H](C)C(=O)O", true, true},             // L-alanine twice
        {"C[C@H](N)C(=O)O", "C[C@@H](N)C(=O)O", false, true},            // L- and D-alanine
        {"C/C=C/C", "C/C=C\\C", false, true},                            // E- and Z-2-butene
        {"C[C@H]1CC[C@@H](C)CC1", "C[C@H]1CC[C@H](C)CC1", false, true},  // cis, trans
        {"C/C=C/C", "CC=CC", false, true},  // specified against unspecified
    };
    int k = 0;
    for (const auto& c : cases) {
        const std::string a = Temp("a" + std::to_string(k) + ".smi", std::string(c.a) + "\n");
        const std::string b = Temp("b" + std::to_string(k++) + ".smi", std::string(c.b) + "\n");
        const ToolResult r = RunTool("compare --same --tsv " + a + " " + b);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(
            r.out.rfind(c.same ? "same\tfirst\tsecond\ntrue\t" : "same\tfirst\tsecond\nfalse\t", 0),
            0u)
            << c.a << " " << c.b << "\n"
            << r.out;
        const ToolResult plain = RunTool("compare --same --no-stereo --tsv " + a + " " + b);
        EXPECT_EQ(
            plain.out.find(c.sameWithoutStereo ? "\ntrue\t" : "\nfalse\t") != std::string::npos,
            true)
            << c.a << " " << c.b << "\n"
            << plain.out;
        std::filesystem::remove(a);
        std::filesystem::remove(b);
    }
}

}  // namespace
