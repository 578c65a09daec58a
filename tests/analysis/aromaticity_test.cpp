// Aromaticity perception and the aromatic substructure search, in the library and the tool,
// and the cross-check of the tool's aromatic search against RDKit's aromatic queries.
#include <gtest/gtest.h>
#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/textfile.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "table_builder.h"
#include "tool_runner.h"

namespace {

using qel::testing::Bond;
using qel::testing::Build;
using qel::testing::Ring;

// The trailing slash lets fixture names such as "structures.sdf" or "benzene.mol" be appended
// directly.
const std::string kAromaticDir = std::string(QEL_TEST_DATA_DIR) + "/aromatic/";

// Atoms is a space-separated list of element symbols with an optional charge sign. Bonds are
// (first atom, second atom, type) with 1-based atom numbers; type 4 marks an aromatic bond in
// these cases. aromaticAtoms is compared with the popcount of the perceived atom mask and
// aromaticRings with NRings.
struct AromaticCase {
    const char* name;
    const char* atoms;
    std::vector<Bond> bonds;
    int aromaticAtoms;
    int aromaticRings;
};

// Naphthalene: ring 1-2-3-4-5-6, ring 5-7-8-9-10-6, fused bond 5-6.
const std::vector<Bond> kNaphthaleneFusedDouble = {{1, 2, 2}, {2, 3, 1},  {3, 4, 2}, {4, 5, 1},
                                                   {5, 6, 2}, {6, 1, 1},  {5, 7, 1}, {7, 8, 2},
                                                   {8, 9, 1}, {9, 10, 2}, {10, 6, 1}};
// The same naphthalene as above with the double bonds of the first ring moved one place, so the
// fused bond 5-6 is single; perception must give 10 atoms and 2 rings for both drawings.
const std::vector<Bond> kNaphthaleneFusedSingle = {{1, 2, 1}, {2, 3, 2},  {3, 4, 1}, {4, 5, 2},
                                                   {5, 6, 1}, {6, 1, 2},  {5, 7, 1}, {7, 8, 2},
                                                   {8, 9, 1}, {9, 10, 2}, {10, 6, 1}};

// Covers Hückel rings of 5, 6 and 7 atoms, charged and heteroatom rings, exocyclic double bonds
// that break the cycle, a triple bond, fused systems and the empty table.
TEST(Aromaticity, RingsAndFusedSystems) {
    const AromaticCase cases[] = {
        {"benzene", "C C C C C C", Ring(1, 6, 2, 1), 6, 1},
        {"benzene, other Kekule form", "C C C C C C", Ring(1, 6, 1, 2), 6, 1},
        {"benzene with aromatic bonds", "C C C C C C", Ring(1, 6, 4, 4), 6, 1},
        {"cyclohexane", "C C C C C C", Ring(1, 6, 1, 1), 0, 0},
        {"cyclohexadiene",
         "C C C C C C",
         {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}},
         0,
         0},
        {"pyridine", "N C C C C C", Ring(1, 6, 2, 1), 6, 1},
        {"pyridinium", "N+ C C C C C", Ring(1, 6, 2, 1), 6, 1},
        {"pyrrole", "N C C C C", {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 1, 1}}, 5, 1},
        {"furan", "O C C C C", {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 1, 1}}, 5, 1},
        {"thiophene", "S C C C C", {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 1, 1}}, 5, 1},
        {"pyrrole with aromatic bonds", "N C C C C", Ring(1, 5, 4, 4), 5, 1},
        {"cyclopentadiene",
         "C C C C C",
         {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 1, 1}},
         0,
         0},
        {"cyclopentadienyl anion",
         "C- C C C C",
         {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 1, 1}},
         5,
         1},
        {"tropylium",
         "C+ C C C C C C",
         {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 7, 2}, {7, 1, 1}},
         7,
         1},
        {"cyclooctatetraene", "C C C C C C C C", Ring(1, 8, 2, 1), 0, 0},
        {"2-pyridone",
         "N C C C C C O",
         {{1, 2, 1}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {2, 7, 2}},
         6,
         1},
        {"benzoquinone",
         "C C C C C C O O",
         {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {1, 7, 2}, {4, 8, 2}},
         0,
         0},
        {"methylene cyclohexadiene",
         "C C C C C C C",
         {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 1, 1}, {1, 7, 2}},
         0,
         0},
        {"fulvene",
         "C C C C C C",
         {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 1, 1}, {1, 6, 2}},
         0,
         0},
        {"benzyne-like triple bond",
         "C C C C C C",
         {{1, 2, 3}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}},
         0,
         0},
        {"naphthalene, fused bond double", "C C C C C C C C C C", kNaphthaleneFusedDouble, 10, 2},
        {"naphthalene, fused bond single", "C C C C C C C C C C", kNaphthaleneFusedSingle, 10, 2},
        // azulene: neither ring alone has 4n+2 electrons, the pair has 10
        {"azulene",
         "C C C C C C C C C C",
         {{1, 2, 2},
          {2, 3, 1},
          {3, 4, 2},
          {4, 5, 1},
          {5, 6, 2},
          {6, 7, 1},
          {7, 1, 1},
          {1, 8, 1},
          {8, 9, 2},
          {9, 10, 1},
          {10, 7, 2}},
         10,
         2},
        // biphenylene: the benzene rings are aromatic, the four-ring between them is not
        {"biphenylene", "C C C C C C C C C C C C",
         Ring(1, 6, 2, 1) + Ring(7, 6, 1, 2) + std::vector<Bond>{{1, 7, 1}, {2, 8, 1}}, 12, 2},
        {"phenyl cyclohexane", "C C C C C C C C C C C C",
         Ring(1, 6, 2, 1) + Ring(7, 6, 1, 1) + std::vector<Bond>{{1, 7, 1}}, 6, 1},
        {"empty table", "", {}, 0, 0},
    };
    // Each case builds a fresh table and keeps a copy, so the check below can show that perception
    // only reads the table.
    for (const auto& c : cases) {
        qel::TCTab t;
        Build(t, c.atoms, c.bonds);
        qel::TCTab before;
        before.CopyFrom(t);
        qel::AromaticityRec r;
        // NRings is preset to a nonzero value, so a perception that failed to reset the count
        // would report 77 instead of 0 for cases such as cyclohexane.
        r.NRings = 77;
        qel::PerceiveAromaticity(t, r);
        // Atoms is a bit mask with one bit per aromatic atom, so its popcount is the aromatic atom
        // count; the empty table must give 0.
        EXPECT_EQ(std::popcount(r.Atoms), c.aromaticAtoms) << c.name;
        EXPECT_EQ(r.NRings, c.aromaticRings) << c.name;
        // CompareWith returns 0 only when no compared field differs.
        EXPECT_EQ(t.CompareWith(before), 0) << c.name;  // the table is not touched
        // bonds are aromatic both ways, and only between aromatic atoms
        for (int a = 0; a <= 64; ++a) {
            for (int b = 0; b <= 64; ++b) {
                EXPECT_EQ(r.IsBond(a, b), r.IsBond(b, a)) << c.name;
                if (r.IsBond(a, b)) {
                    // Only a is tested for aromaticity because the symmetry check already makes
                    // IsBond(b, a) true, so b is covered when the loop reaches it as the first
                    // argument.
                    EXPECT_TRUE(r.IsAtom(a) && t.CheckConnect(a, b)) << c.name;
                }
            }
        }
    }
    // Biphenylene's four-ring bonds between the benzene rings stay out.
    qel::TCTab t;
    // Same biphenylene as in the table: the extra bonds 1-7 and 2-8 close the four-ring 1-2-8-7.
    Build(t, "C C C C C C C C C C C C",
          Ring(1, 6, 2, 1) + Ring(7, 6, 1, 2) + std::vector<Bond>{{1, 7, 1}, {2, 8, 1}});
    qel::AromaticityRec r;
    qel::PerceiveAromaticity(t, r);
    // Bond 1-7 lies only in the four-ring, while 1-2 lies in both the four-ring and a benzene
    // ring, so it is aromatic through the benzene ring.
    EXPECT_FALSE(r.IsBond(1, 7));
    EXPECT_TRUE(r.IsBond(1, 2));
}

// Structures drawn by RDKit in its Kekule forms: the aromatic atoms it perceives.
TEST(Aromaticity, AgreesWithRDKitOnDrawnStructures) {
    // One expected count per record, in the order the records appear in structures.sdf; the loop
    // reads one record per entry, so the file must hold at least 12 records.
    const int rdkitAromaticAtoms[] = {10, 0, 6, 6, 10, 5, 6, 0, 0, 10, 12, 10};
    auto f = qel::TextFile::OpenRead(kAromaticDir + "structures.sdf");
    for (const int expected : rdkitAromaticAtoms) {
        qel::TCTab t;
        // Each read moves f on to the next record, so the counts stay aligned with record order; a
        // failed read ends the test.
        ASSERT_TRUE(t.ReadFromMDLSDFile(f, nullptr));
        qel::AromaticityRec r;
        qel::PerceiveAromaticity(t, r);
        EXPECT_EQ(std::popcount(r.Atoms), expected) << t.StrucName;
    }
}

// Each case is searched twice, once with and once without the aromatic option, so the same query
// and structure show both the Kekule-sensitive and the Kekule-free result.
TEST(AromaticSearch, KekuleFormsDoNotMatter) {
    const struct {
        const char* name;
        const char* queryAtoms;
        std::vector<Bond> query;
        const char* atoms;
        std::vector<Bond> structure;
        // Passed to SearchSubStruc as its bond-type argument; cases with false expect a plain
        // match even where bond orders differ, as with the benzene query in cyclohexane.
        bool bonds;
        bool plain;     // found without the aromatic option
        bool aromatic;  // found with it
    } cases[] = {
        {"benzene in benzene drawn the other way, with bond types", "C C C C C C", Ring(1, 6, 2, 1),
         "C C C C C C", Ring(1, 6, 1, 2), true, true, true},
        {"benzene in quinoxaline drawn across the rings",
         "C C C C C C",
         Ring(1, 6, 2, 1),
         "C C C C N C C N C C",
         {{1, 2, 2},
          {2, 3, 1},
          {3, 4, 1},
          {4, 9, 1},
          {9, 10, 2},
          {10, 1, 1},
          {3, 5, 2},
          {5, 6, 1},
          {6, 7, 2},
          {7, 8, 1},
          {8, 4, 2}},
         true,
         false,
         true},
        {"benzene in cyclohexane, without bond types", "C C C C C C", Ring(1, 6, 2, 1),
         "C C C C C C", Ring(1, 6, 1, 1), false, true, false},
        {"benzene with aromatic bonds in a Kekule benzene", "C C C C C C", Ring(1, 6, 4, 4),
         "C C C C C C", Ring(1, 6, 2, 1), true, false, true},
        {"cyclohexane in benzene", "C C C C C C", Ring(1, 6, 1, 1), "C C C C C C", Ring(1, 6, 2, 1),
         false, true, false},
        {"toluene's methyl bond stays a single bond", "C C C C C C C",
         Ring(1, 6, 2, 1) + std::vector<Bond>{{1, 7, 1}}, "C C C C C C C",
         Ring(1, 6, 1, 2) + std::vector<Bond>{{3, 7, 1}}, true, true, true},
        {"a chain does not run through a ring",
         "C C C",
         {{1, 2, 1}, {2, 3, 1}},
         "C C C C C C",
         Ring(1, 6, 2, 1),
         false,
         true,
         false},
        {"naphthalene in naphthalene drawn the other way", "C C C C C C C C C C",
         kNaphthaleneFusedDouble, "C C C C C C C C C C", kNaphthaleneFusedSingle, true, false,
         true},
    };
    for (const auto& c : cases) {
        qel::TCTab q, s;
        Build(q, c.queryAtoms, c.query);
        Build(s, c.atoms, c.structure);
        qel::SubStrucOptions o;
        o.Trace = false;
        // The first search leaves Aromatic at its default; the second reuses the same options with
        // Aromatic set and also passes a match record for the search to fill.
        EXPECT_EQ(qel::SearchSubStruc(s, q, nullptr, c.bonds, o), c.plain) << c.name;
        o.Aromatic = true;
        qel::SubStrucMatch match;
        EXPECT_EQ(qel::SearchSubStruc(s, q, nullptr, c.bonds, o, &match), c.aromatic) << c.name;
    }
}

TEST(AromaticSearch, Tool) {
    // Tool-based tests skip rather than fail when the command-line binary has not been built.
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    const std::string file = kAromaticDir + "structures.sdf";
    // The record numbers refer to structures.sdf, the same file whose RDKit counts are checked
    // above; --any-bond matches more records because bond types are ignored.
    const struct {
        const char* args;
        const char* records;  // matching record numbers
    } cases[] = {
        {"--aromatic benzene.mol", "1 3 10 11 12"},
        {"--aromatic --bonds benzene.mol", "1 3 10 11 12"},
        {"--bonds benzene.mol", "1 3 10 11"},
        {"--any-bond benzene.mol", "1 2 3 8 9 10 11 12"},
        {"benzene.mol", "1 3 10 11 12"},  // by default as --aromatic --bonds
        {"--aromatic pyridine.mol", "4 7 10"},
        {"--bonds pyridine.mol", "4"},
        {"--aromatic naphthalene.mol", "1"},
    };
    for (const auto& c : cases) {
        std::string args = c.args;
        // The query file is the last space-separated word of args and the flags are everything
        // before it; with no space the whole string is the file and the flags are empty.
        const auto cut = args.rfind(' ');
        const std::string query =
            kAromaticDir + (cut == std::string::npos ? args : args.substr(cut + 1));
        const std::string flags = cut == std::string::npos ? "" : args.substr(0, cut);
        const auto r = qel::test::RunTool("search " + flags + " " + query + " " + file);
        EXPECT_EQ(r.code, 0) << c.args;
        std::istringstream lines(r.out);
        std::string line, got;
        std::getline(lines, line);  // header
        // Each output line after the header begins with a record number ending at the first tab;
        // the numbers are joined with single spaces, so, for example, three hits read "4 7 10" and
        // compare directly with the expected string.
        while (std::getline(lines, line))
            got += (got.empty() ? "" : " ") + line.substr(0, line.find('\t'));
        EXPECT_EQ(got, c.records) << c.args;
    }
}

// The tool's aromatic search against RDKit's aromatic queries (tests/data/aromatic_reference.tsv,
// made by tests/data/make_aromatic_reference.py) on every record both read.
TEST(AromaticSearch, AgreesWithRDKitOnRealFiles) {
    if (!qel::test::ToolBuilt()) GTEST_SKIP() << "qel tool not built";
    // Only the presence of nci5k.sdf decides the skip; the other files in the list are read
    // without their own check.
    const std::string shared = QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared + "/bench/nci5k.sdf")) GTEST_SKIP() << "no shared data";
    // The key is the file path relative to the shared directory together with the record number.
    // The value holds one character per query, in benzene, pyridine, naphthalene order, so "110"
    // means the first two queries hit and "---" marks a record RDKit could not read.
    std::map<std::pair<std::string, int>, std::string> reference;  // "110", "---"
    std::ifstream tsv(std::string(QEL_TEST_DATA_DIR) + "/aromatic_reference.tsv");
    std::set<std::string> files;
    for (std::string line; std::getline(tsv, line);) {
        // Blank lines, '#' comments and the header row starting with "file\t" are skipped; any
        // other line must have a numeric second column or std::stoi throws.
        if (line.empty() || line[0] == '#' || line.starts_with("file\t")) continue;
        std::istringstream cells(line);
        std::string file, record, b, p, n;
        cells >> file >> record >> b >> p >> n;
        // A second row for the same file and record replaces the first.
        reference[{file, std::stoi(record)}] = b + p + n;
    }
    // The order must match the b, p, n column order of the reference, because the results are
    // compared as concatenated strings.
    const char* queries[] = {"benzene", "pyridine", "naphthalene"};
    for (const char* file :
         {"real/bzr.sdf", "real/cdk2.sdf", "real/egfr.sdf", "real/first_200.props.sdf",
          "real/pubchem.200.sdf", "bench/nci5k.sdf"}) {
        const std::string path = shared + "/" + file;
        std::vector<int> records;  // the records the tool reads
        // A good record's row ends with its empty error column.
        const auto good = [](const std::string& row) { return !row.empty() && row.back() == '\t'; };
        {
            // The info listing gives the set of records the tool can read; std::stoi takes the
            // leading record number and stops at the tab.
            std::istringstream lines(qel::test::RunTool("info --tsv -q " + path).out);
            std::string line;
            std::getline(lines, line);
            while (std::getline(lines, line))
                if (good(line)) records.push_back(std::stoi(line));
        }
        std::map<int, std::string> ours;
        // Each pass appends one character to every read record, so after the three queries each
        // ours[r] is a three-character string shaped like the reference value.
        for (int q = 0; q < 3; ++q) {
            std::set<int> hits;
            std::istringstream lines(qel::test::RunTool(std::string("search --aromatic ") +
                                                        kAromaticDir + queries[q] + ".mol " + path)
                                         .out);
            std::string line;
            std::getline(lines, line);
            while (std::getline(lines, line))
                if (good(line)) hits.insert(std::stoi(line));
            // Hits on records outside the readable set are never looked up, and records the tool
            // could not read never enter the comparison.
            for (const int r : records) ours[r] += hits.count(r) ? '1' : '0';
        }
        int compared = 0, agreeing = 0;
        std::string differences;
        for (const int r : records) {
            const auto it = reference.find({file, r});
            // A readable record with no reference row counts as "000", that is, no query matched
            // it in RDKit.
            const std::string ref = it == reference.end() ? "000" : it->second;
            if (ref == "---") continue;  // RDKit cannot read it
            ++compared;
            if (ours[r] == ref) {
                ++agreeing;
            } else {
                differences +=
                    "\n  record " + std::to_string(r) + ": qel " + ours[r] + ", RDKit " + ref;
            }
        }
        // Stops a file where nothing was compared from passing the ratio check trivially.
        ASSERT_GT(compared, 0) << file;
        // This is agreeing/compared >= 99.5% in integers: 995 of 1000 passes and 994 of 1000
        // fails.
        EXPECT_GE(agreeing * 1000, compared * 995)
            << file << ": " << agreeing << " of " << compared << " agree" << differences;
    }
}

}  // namespace
