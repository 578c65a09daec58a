// InChI and InChIKey through the tool: convert to .inchi / .inchikey files, the inchikey column
// of info, records without an InChI, and a build without the InChI library.
#include <gtest/gtest.h>
#include <qel/inchi.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tool_runner.h"

namespace {

using qel::test::RunTool;
using qel::test::ToolResult;

std::string Example(const std::string& name) { return std::string(QEL_EXAMPLES_DIR) + "/" + name; }
// The process id in the name keeps test processes running at the same time from sharing a file;
// callers remove the file themselves.
std::string Temp(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("qel_inchi_" + std::to_string(::getpid()) + "_" + name))
        .string();
}
// Binary mode keeps the bytes as the tool wrote them, so line endings are compared unchanged.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Skips the test unless both the tool and the library's InChI support are built. The last
// statement has no semicolon, so callers write NEED_TOOL_AND_INCHI(); as one statement.
#define NEED_TOOL_AND_INCHI()                                      \
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "tool not built"; \
    if (!qel::InChIAvailable()) GTEST_SKIP() << "InChI support not built"

// Keys of the examples as Open Babel gives them; testosterone and paclitaxel carry their
// stereo as wedges and hashes.
const char* const kCaffeine = "RYYVLZVUVIJVGH-UHFFFAOYSA-N";
const char* const kAspirin = "BSYNRYMUTXBXSQ-UHFFFAOYSA-N";
const char* const kIbuprofen = "HEFNNWSXXWATRW-UHFFFAOYSA-N";

TEST(ToolInChI, ConvertWritesOneLinePerRecordWithTheName) {
    NEED_TOOL_AND_INCHI();
    // The output path ends in .inchi and no -f is given, yet the lines must begin "InChI=1S/", so
    // the format follows the file extension.
    const std::string out = Temp("drugs.inchi");
    const ToolResult r = RunTool("convert " + Example("drugs.sdf") + " " + out);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string text = ReadText(out);
    std::filesystem::remove(out);
    std::istringstream lines(text);
    std::string line;
    const char* names[] = {"caffeine", "aspirin", "ibuprofen"};
    int n = 0;
    while (std::getline(lines, line)) {
        // Stops before names[n] would index past the three names when the tool writes more lines.
        ASSERT_LT(n, 3) << text;
        EXPECT_EQ(line.rfind("InChI=1S/", 0), 0u) << line;
        // Each line is the InChI, a tab and the record's name. Without a tab, find gives npos, and
        // npos + 1 is 0, so the whole line is compared and fails.
        EXPECT_EQ(line.substr(line.find('\t') + 1), names[n]) << line;
        ++n;
    }
    EXPECT_EQ(n, 3);
    // Ibuprofen's undefined centre is the library's warning, named with its record.
    EXPECT_NE(r.err.find("record 3: Omitted undefined stereo"), std::string::npos) << r.err;
    // With -q the library's warning is not printed, so stderr stays empty.
    EXPECT_EQ(RunTool("convert -q " + Example("drugs.sdf") + " -f inchi -").err, "");

    // "-" as the output sends the keys to stdout; -f picks the format, since there is no file
    // extension to go by.
    const ToolResult keys = RunTool("convert " + Example("drugs.sdf") + " -f inchikey -");
    EXPECT_EQ(keys.code, 0);
    EXPECT_EQ(keys.out, std::string(kCaffeine) + "\tcaffeine\n" + kAspirin + "\taspirin\n" +
                            kIbuprofen + "\tibuprofen\n");
    // Wedges and hashes of a 2D drawing give the stereo layer.
    EXPECT_EQ(RunTool("convert " + Example("testosterone.mol") + " -f inchikey -").out,
              "MUMGGOZAMZWBJJ-DYKIIFRCSA-N\ttestosterone\n");
    // A key is 27 characters: 14, a hyphen, 10, a hyphen and 1. The first 27 characters hold the
    // key alone, and the name after the tab is not checked.
    EXPECT_EQ(RunTool("convert " + Example("paclitaxel.mol") + " -f inchikey -").out.substr(0, 27),
              "RCINICONZNJXQF-MZXODVADSA-N");
}

// Three records, the second with an atom of no element.
const char* const kWithPseudoAtom =
    "one\n  test\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\nM  END\n$$$$\n"
    "two\n  test\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.0000    0.0000    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  0\nM  END\n$$$$\n"
    "three\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "M  END\n$$$$\n";

TEST(ToolInChI, RecordWithoutInChIIsNamedAndFailsTheRun) {
    NEED_TOOL_AND_INCHI();
    const std::string in = Temp("pseudo.sdf");
    // The temporary ofstream is flushed and closed at the end of this statement, before the tool
    // reads the file.
    std::ofstream(in, std::ios::binary) << kWithPseudoAtom;
    const ToolResult conv = RunTool("convert " + in + " -f inchikey -");
    // Exit code 1 does not stop the other records: records one and three are still written, in
    // order.
    EXPECT_EQ(conv.code, 1);
    EXPECT_EQ(conv.out, "OKKJLVBELUTLKV-UHFFFAOYSA-N\tone\nQGZKDVFQNNGYKY-UHFFFAOYSA-N\tthree\n");
    EXPECT_NE(conv.err.find("record 2: no InChI: atom 2 has no element"), std::string::npos)
        << conv.err;

    const ToolResult info = RunTool("info --inchikey --tsv " + in);
    std::filesystem::remove(in);
    EXPECT_EQ(info.code, 1);
    EXPECT_NE(info.err.find("record 2: no InChIKey: atom 2 has no element"), std::string::npos)
        << info.err;
    std::istringstream rows(info.out);
    // The first four lines of the TSV are the header and one row per record.
    std::string header, one, two, three;
    std::getline(rows, header);
    std::getline(rows, one);
    std::getline(rows, two);
    std::getline(rows, three);
    EXPECT_NE(header.find("\tcas\tinchikey\terror"), std::string::npos) << header;
    EXPECT_NE(one.find("\tOKKJLVBELUTLKV-UHFFFAOYSA-N\t"), std::string::npos) << one;
    // Record two gets no key, so its empty cas and inchikey cells leave three tabs in a row before
    // the error cell.
    EXPECT_NE(two.find("\t\t\t"), std::string::npos) << two;  // empty cas and key cells
    EXPECT_NE(three.find("\tQGZKDVFQNNGYKY-UHFFFAOYSA-N\t"), std::string::npos) << three;
}

TEST(ToolInChI, InfoAddsTheKeyOnlyWhenAsked) {
    NEED_TOOL_AND_INCHI();
    const ToolResult plain = RunTool("info --json " + Example("drugs.sdf"));
    // The inchikey field appears in JSON only when --inchikey is given.
    EXPECT_EQ(plain.out.find("inchikey"), std::string::npos);
    const ToolResult keyed = RunTool("info --json --inchikey " + Example("drugs.sdf"));
    EXPECT_EQ(keyed.code, 0) << keyed.err;
    EXPECT_NE(keyed.out.find(std::string("\"inchikey\":\"") + kAspirin + "\""), std::string::npos)
        << keyed.out;
    // Ibuprofen's undefined-stereo warning, which convert prints, must not reach stderr from info.
    EXPECT_EQ(keyed.err, "");  // the library's warnings are not the table's business
}

TEST(ToolInChI, WithoutTheLibraryTheToolSaysSo) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "tool not built";
    // Runs only in a build without InChI support, the opposite of NEED_TOOL_AND_INCHI.
    if (qel::InChIAvailable()) GTEST_SKIP() << "InChI support is built";
    for (const std::string& args : {"convert " + Example("drugs.sdf") + " -f inchi -",
                                    "info --inchikey " + Example("drugs.sdf")}) {
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.code, 1) << args;
        // Neither command writes partial output before it fails.
        EXPECT_EQ(r.out, "") << args;
        EXPECT_NE(r.err.find("InChI support not built"), std::string::npos) << r.err;
    }
}

}  // namespace
