// SMARTS matches against RDKit's HasSubstructMatch (tests/data/smarts/reference.tsv, written by
// tests/data/make_smarts_reference.py) for the SMARTS sets of RDKit's data files, on every
// record of the shared SD files that both read.
#include <gtest/gtest.h>
#include <qel/io.h>
#include <qel/search.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

// Reads record Record's flag from a lowercase hex string in which each digit holds four records,
// lowest bit first, with records counted from 1; a record past the end reads as no hit. Example:
// Record 6 gives digit 1 and bit 1, so in "0a" the digit a (1010) yields true.
bool Bit(const std::string& Hex, std::int64_t Record) {
    const auto i = static_cast<std::size_t>((Record - 1) / 4);
    if (i >= Hex.size()) return false;
    const char c = Hex[i];
    const int v = c <= '9' ? c - '0' : c - 'a' + 10;
    return ((v >> ((Record - 1) % 4)) & 1) != 0;
}

TEST(SmartsAgreement, RDKitOnSharedFiles) {
    std::string shared = QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared))
        shared = std::string(QEL_TEST_DATA_DIR) + "/../../../../shared/data";  // a worktree
    if (!std::filesystem::exists(shared + "/bench/nci5k.sdf")) GTEST_SKIP() << "no shared data";
    const std::string dir = std::string(QEL_TEST_DATA_DIR) + "/smarts/";
    std::vector<Query> queries;
    std::vector<std::string> texts;
    {
        std::ifstream in(dir + "patterns.tsv");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            // The pattern is whatever follows the last tab. A line with no tab gives npos + 1,
            // which is 0, so the whole line is taken.
            const std::string smarts = line.substr(line.rfind('\t') + 1);
            texts.push_back(smarts);
            queries.push_back(Query::FromSmarts(smarts));  // every pattern of the sets reads
        }
    }
    ASSERT_GT(queries.size(), 100u);
    // The outer key is the SD file named in the reference. The inner key is the query index
    // written as text, or the row named unread.
    std::map<std::string, std::map<std::string, std::string>> reference;  // file -> pattern -> hex
    std::vector<std::string> files;
    {
        std::ifstream in(dir + "reference.tsv");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream cells(line);
            std::string file, pattern, hex;
            cells >> file >> pattern >> hex;
            // Files are compared in the order they first appear in the reference.
            if (reference.find(file) == reference.end()) files.push_back(file);
            reference[file][pattern] = hex;
        }
    }
    ASSERT_FALSE(files.empty());
    std::int64_t compared = 0, agreeing = 0;
    std::map<std::size_t, std::int64_t> perPattern;  // disagreements
    std::string examples;
    for (const std::string& file : files) {
        const auto& ref = reference[file];
        StructureReader reader = StructureReader::Open(shared + "/" + file);
        TCTab tab;
        SDRecord rec;
        while (reader.ReadNext(tab, rec)) {
            // Records flagged in the unread row are not compared. at() throws if a file lacks that
            // row or a pattern's row.
            if (!rec.Good || Bit(ref.at("unread"), rec.Index)) continue;
            const SearchTarget target(tab);
            for (std::size_t q = 0; q < queries.size(); ++q) {
                // Patterns are looked up by their index in patterns.tsv, so reference.tsv must
                // number them in that same order.
                const bool rdkit = Bit(ref.at(std::to_string(q)), rec.Index);
                ++compared;
                if (queries[q].Matches(target) == rdkit) {
                    ++agreeing;
                    continue;
                }
                // perPattern counts every disagreement, but only the first three of each pattern
                // are written out as examples.
                if (perPattern[q]++ < 3)
                    examples += "\n  " + file + " record " + std::to_string(rec.Index) + " " +
                                texts[q] + ": RDKit " + (rdkit ? "hit" : "no hit");
            }
        }
    }
    std::string summary;
    for (const auto& [q, n] : perPattern) summary += "\n  " + std::to_string(n) + "  " + texts[q];
    RecordProperty("compared", std::to_string(compared));
    RecordProperty("agreeing", std::to_string(agreeing));
    // Passes when at least 99.5% of pairs agree: with 2000 pairs compared, 1990 must agree.
    // Integer products avoid a division.
    EXPECT_GE(agreeing * 1000, compared * 995)
        << agreeing << " of " << compared << " pairs agree" << summary << examples;
    std::cout << agreeing << " of " << compared << " query-record pairs agree with RDKit\n";
}

}  // namespace
}  // namespace qel
