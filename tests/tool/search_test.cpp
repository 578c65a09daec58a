// qel search with structure, SMILES and SMARTS queries, the table's search one flag away, and
// queries refused with their column and exit code 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tool_runner.h"

namespace {

using qel::test::RunTool;

// An SD file of three records from SMILES: benzene, cyclohexane, acetic acid.
std::string SmilesFile() {
    const auto path = std::filesystem::temp_directory_path() / "qel_search_cli.smi";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned. Every call rewrites the same fixed path, giving records 1, 2 and 3 in
    // the order written here.
    std::ofstream(path) << "c1ccccc1 benzene\nC1CCCCC1 cyclohexane\nCC(=O)O acetic acid\n";
    return path.string();
}

// The record numbers of a TSV answer, space-separated.
std::string Records(const std::string& Out) {
    std::string got, line;
    // Starting at the first newline skips the header line. Each later line then adds its text up
    // to the first tab. For example, "record\tname\n3\tacetic acid\t\n" yields "3", and a header
    // with no rows yields an empty string.
    std::size_t pos = Out.find('\n');
    // The pos + 1 < size test stops at a trailing newline, so the end of the output adds no empty
    // record.
    while (pos != std::string::npos && pos + 1 < Out.size()) {
        const std::size_t end = Out.find('\n', pos + 1);
        // On a last line without a newline, end is npos and substr clamps the length to the rest
        // of the string. Setting pos to npos then ends the loop.
        line = Out.substr(pos + 1, end - pos - 1);
        got += (got.empty() ? "" : " ") + line.substr(0, line.find('\t'));
        pos = end;
    }
    return got;
}

TEST(SearchCli, TextQueriesAndTheTableSearch) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const std::string file = SmilesFile();
    const struct {
        const char* args;
        const char* records;
    } cases[] = {
        {"'C1CCCCC1'", "2"},               // bond orders compared
        {"--any-bond 'C1CCCCC1'", "1 2"},  // the table's search: a ring of six carbons
        {"'C1=CC=CC=C1'", "1"},            // any Kekule form of an aromatic ring
        {"'OC=O'", "3"},
        {"--smarts '[CX3](=O)[OX2H1]'", "3"},
        {"--smarts '[c,C;R]'", "1 2"},
        {"--smarts '[N]'", ""},
    };
    for (const auto& c : cases) {
        // Each case's arguments sit between "search -q" and the file, so only the query and its
        // flags differ from case to case.
        const auto r = RunTool("search -q " + std::string(c.args) + " " + file);
        EXPECT_EQ(r.code, 0) << c.args << r.err;
        EXPECT_EQ(Records(r.out), c.records) << c.args;
    }
    // --map lists, for each query atom, the record atom it lands on. In CC(=O)O the atoms are
    // numbered C1 C2 O3 O4, so O=CO maps to 3,2,4. The empty last cell is the error column.
    const auto map = RunTool("search -q --map --smarts 'O=CO' " + file);
    EXPECT_EQ(map.out, "record\tname\tmap\terror\n3\tacetic acid\t3,2,4\t\n");
}

TEST(SearchCli, BadQueriesExitWithTwo) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const std::string file = SmilesFile();
    const struct {
        const char* args;
        const char* message;
    } cases[] = {
        {"--smarts 'C('", "column 3"},
        {"--smarts '[C;Q]'", "column 4"},
        {"--smarts 'C>>C'", "reaction SMARTS is not supported"},
        {"--smarts C --attrib", "--smarts takes none of"},
        {"--chiral C --any-bond", "--chiral takes none of"},
        {"--chiral --smarts 'C[C@H](N)O'", "configuration of SMARTS atoms"},
        {"--chiral --smarts '[$(C[C@@H](N)O)]'", "configuration of SMARTS atoms"},
        {"'no/such/file.mol'", "is no file, nor SMILES"},
    };
    for (const auto& c : cases) {
        // The input file is valid, so the exit code 2 and the message can only come from the query
        // or the flags. Nothing may reach standard output.
        const auto r = RunTool("search -q " + std::string(c.args) + " " + file);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST(SimilarCli, FingerprintFileAndStructureFileRankAlike) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const auto dir = std::filesystem::temp_directory_path();
    const std::string smi = (dir / "qel_similar.smi").string(),
                      fps = (dir / "qel_similar.fps").string();
    std::ofstream(smi) << "Cc1ccccc1 toluene\nCCCCCC hexane\nOc1ccccc1 phenol\nCc1ccccc1C xylene\n";
    const auto made = RunTool("fingerprint " + smi + " -o " + fps);
    ASSERT_EQ(made.code, 0) << made.err;
    std::ifstream in(fps);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 only tests whether the text starts with these header lines.
    EXPECT_EQ(text.rfind("#FPS1\n#num_bits=2048\n#type=qel-ECFP4/1 radius=2 bits=2048\n", 0), 0u)
        << text;
    // The searched text is just eight '0' characters in a row.
    EXPECT_NE(text.find(std::string(512, '0').substr(0, 8)), std::string::npos);
    EXPECT_NE(text.find("\ttoluene\n"), std::string::npos);

    const auto a = RunTool("similar 'Cc1ccccc1' " + smi + " --top 3");
    const auto b = RunTool("similar 'Cc1ccccc1' " + fps + " --top 3");
    EXPECT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(b.code, 0) << b.err;
    // The header takes 28 characters with its newline, so searching for a newline from offset 30
    // finds the end of the first row. The comparison therefore covers the header and the top hit.
    EXPECT_EQ(a.out.substr(0, a.out.find('\n', 30)),
              "rank\trecord\tname\tsimilarity\n1\t1\ttoluene\t1.0000");
    // A SMILES file and the FPS file made from it must rank and score byte for byte alike.
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(std::count(a.out.begin(), a.out.end(), '\n'), 4);  // header and three
    // With --min 0.99, only the exact match, scored 1.0000, is left.
    const auto some = RunTool("similar 'Cc1ccccc1' " + fps + " --min 0.99");
    EXPECT_EQ(some.out, "rank\trecord\tname\tsimilarity\n1\t1\ttoluene\t1.0000\n");

    std::ofstream(fps) << "#FPS1\n#num_bits=2048\nzz\tbroken\n";
    const auto bad = RunTool("similar 'Cc1ccccc1' " + fps);
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.err.find("line 3: not a fingerprint of 2048 bits"), std::string::npos) << bad.err;
}

// The search on several threads, and without the screen, writes what one thread writes, byte
// for byte, on nci5k and on egfr.sdf (whose records of more than 63 atoms are searched, and are
// rows of errors for the table's own search).
TEST(SearchCli, ThreadsAndScreenLeaveTheOutputAlone) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    std::string shared = QEL_SHARED_DATA_DIR;
    // If the configured shared directory is missing, a path relative to the test data is tried.
    // The test is skipped only when nci5k.sdf is found in neither place.
    if (!std::filesystem::exists(shared))
        shared = std::string(QEL_TEST_DATA_DIR) + "/../../../../shared/data";
    if (!std::filesystem::exists(shared + "/bench/nci5k.sdf")) GTEST_SKIP() << "no shared data";
    const char* queries[] = {"'c1ccncc1'", "--smarts '[CX3](=O)[OX2H1]'", "--any-bond 'C1CCCCC1'",
                             "--map 'C(=O)N'"};
    // Two files, four queries and two output modes make 16 command lines, each run with one and
    // with three threads.
    for (const std::string file : {"/bench/nci5k.sdf", "/real/egfr.sdf"})
        for (const char* q : queries)
            for (const char* mode : {"--tsv", "--sdf"}) {
                const std::string args =
                    std::string("search -q ") + mode + " " + q + " " + shared + file;
                const auto one = RunTool(args + " -j 1");
                const auto three = RunTool(args + " -j 3");
                const bool table = std::string(q).find("--any-bond") != std::string::npos;
                // Only the --any-bond query on egfr.sdf is expected to end with 1; every other
                // combination ends with 0.
                EXPECT_EQ(one.code, table && file == "/real/egfr.sdf" ? 1 : 0) << args;
                EXPECT_EQ(three.code, one.code) << args;
                if (file == "/bench/nci5k.sdf") {
                    // This guards against a vacuous pass, where one and three threads agree only
                    // because both wrote almost nothing.
                    EXPECT_GT(one.out.size(), 1000u) << args;
                }
                // EXPECT_TRUE on == keeps the large outputs out of the failure message; only the
                // arguments are printed.
                EXPECT_TRUE(one.out == three.out) << args;
                // The run without the screen is compared only for queries other than --any-bond,
                // with two threads.
                if (!table) {
                    const auto unscreened = RunTool(args + " -j 2 --no-screen");
                    EXPECT_TRUE(one.out == unscreened.out) << args;
                }
            }
}

// Records of any size are searched and fingerprinted: vancomycin (101 heavy atoms) from SMILES,
// and an egfr.sdf record of 66 atoms with its explicit hydrogens, found by its own SMILES (and
// with --chiral, not by its mirror image: RDKit's useChirality answers alike).
TEST(SearchCli, RecordsOfAnySize) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const char* vancomycin =
        "CC1C(C(CC(O1)OC2C(C(C(OC2OC3=C4C=C5C=C3OC6=C(C=C(C=C6)C(C(C(=O)NC(C(=O)NC5C(=O)NC7C8=CC("
        "=C(C=C8)O)C9=C(C=C(C=C9O)O)C(NC(=O)C(C(C1=CC(=C(O4)C=C1)Cl)O)NC7=O)C(=O)O)CC(=O)N)NC(=O)"
        "C(CC(C)C)NC)O)Cl)CO)O)O)(C)N)O";
    const std::string smi = (std::filesystem::temp_directory_path() / "qel_large.smi").string();
    // Ethanol is record 1 and vancomycin record 2, so the chlorobenzene query and the
    // self-similarity both expect record 2.
    std::ofstream(smi) << "CCO ethanol\n" << vancomycin << " vancomycin\n";
    const auto found = RunTool("search -q --map 'c1ccc(Cl)cc1' " + smi);
    EXPECT_EQ(found.code, 0) << found.err;
    EXPECT_EQ(Records(found.out), "2");
    const auto fps = RunTool("fingerprint -q " + smi);
    EXPECT_EQ(fps.code, 0) << fps.err;
    EXPECT_NE(fps.out.find("\tvancomycin\n"), std::string::npos);
    const auto similar = RunTool("similar -q '" + std::string(vancomycin) + "' " + smi);
    EXPECT_EQ(similar.code, 0) << similar.err;
    EXPECT_NE(similar.out.find("1\t2\tvancomycin\t1.0000\n"), std::string::npos) << similar.out;

    std::string shared = QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared))
        shared = std::string(QEL_TEST_DATA_DIR) + "/../../../../shared/data";
    if (!std::filesystem::exists(shared + "/real/egfr.sdf")) GTEST_SKIP() << "no shared data";
    const std::string egfr = shared + "/real/egfr.sdf";
    const std::string query =
        "C[NH+](C)CCCCN[C@@H]1C[C@H]2[C@H](N[C@H]3CCC[C@@H](Br)C3)NCN[C@@H]2CN1";
    std::string mirror;  // every '@' turned to '@@' and back
    for (std::size_t k = 0; k < query.size(); ++k) {
        // compare clamps the count at the end of the string, so testing two characters at the last
        // position is harmless.
        const bool twice = query.compare(k, 2, "@@") == 0;
        // An "@@" writes "@" and k += twice skips its second '@', while a lone "@" writes "@@".
        // For example, "[C@@H]1" becomes "[C@H]1" and "[C@H]2" becomes "[C@@H]2".
        mirror += query[k] != '@' ? query.substr(k, 1) : twice ? "@" : "@@";
        k += twice;
    }
    const struct {
        std::string args;
        const char* records;
    } cases[] = {
        {"'" + query + "'", "187"},
        {"--chiral '" + query + "'", "187"},
        {"'" + mirror + "'", "187"},
        {"--chiral '" + mirror + "'", ""},
    };
    for (const auto& c : cases) {
        const auto r = RunTool("search -q " + c.args + " " + egfr);
        EXPECT_EQ(r.code, 0) << c.args << r.err;
        EXPECT_EQ(Records(r.out), c.records) << c.args;
    }
    const auto counted = RunTool("fingerprint -q " + egfr);
    EXPECT_EQ(counted.code, 0) << counted.err;
    EXPECT_EQ(std::count(counted.out.begin(), counted.out.end(), '\n'), 365 + 5);
}

TEST(FingerprintCli, CountsAsJsonLinesAndCountTanimoto) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const auto dir = std::filesystem::temp_directory_path();
    const std::string smi = (dir / "qel_counts.smi").string(),
                      fps = (dir / "qel_counts.fps").string();
    std::ofstream(smi) << "CCCCCC hexane\nCCCC butane\nc1ccccc1 benzene\n";
    const auto made = RunTool("fingerprint --counts --radius 0 " + smi);
    ASSERT_EQ(made.code, 0) << made.err;
    // The first line of the JSON-lines output is record 1, hexane.
    const std::size_t first = made.out.find('\n');
    const std::string hexane = made.out.substr(0, first);
    // Radius 0: two kinds of carbon (CH3 twice, CH2 four times).
    EXPECT_EQ(hexane.rfind(
                  "{\"record\":1,\"name\":\"hexane\",\"bits\":2048,\"radius\":0,\"counts\":[[", 0),
              0u)
        << hexane;
    EXPECT_NE(hexane.find(",2]"), std::string::npos) << hexane;
    EXPECT_NE(hexane.find(",4]"), std::string::npos) << hexane;
    EXPECT_EQ(std::count(made.out.begin(), made.out.end(), '\n'), 3);
    // Butane beside hexane: the same bits, counts 2+2 of 2+4.
    const auto counts = RunTool("similar --counts --radius 0 CCCCCC " + smi);
    EXPECT_EQ(counts.code, 0) << counts.err;
    // Count Tanimoto sums the smaller count per bit over the larger: (2+2)/(2+4) = 4/6 = 0.6667.
    EXPECT_NE(counts.out.find("\t2\tbutane\t0.6667\n"), std::string::npos) << counts.out;
    const auto bits = RunTool("similar --radius 0 CCCCCC " + smi);
    // On bits alone, butane sets exactly hexane's two bits, so 2/2 gives 1.0000.
    EXPECT_NE(bits.out.find("\t2\tbutane\t1.0000\n"), std::string::npos) << bits.out;
    ASSERT_EQ(RunTool("fingerprint " + smi + " -o " + fps).code, 0);
    // An FPS file carries no counts, so --counts against it is a usage error with exit 2 rather
    // than a failed record.
    const auto refused = RunTool("similar --counts CCCCCC " + fps);
    EXPECT_EQ(refused.code, 2);
    EXPECT_NE(refused.err.find("FPS files hold bits"), std::string::npos) << refused.err;
}

}  // namespace
