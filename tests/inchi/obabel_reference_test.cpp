// The InChIKey of every record of the real SD files, read into tables and into Molecules,
// against Open Babel's (committed in tests/data/inchi_reference.tsv by
// tests/data/make_inchi_reference.py). The records that disagree are printed; docs/inchi.md
// explains them.
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/inchi.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "io/io_test_util.h"

namespace {

using namespace qel;
using qel::testing_io::SharedPath;

// Loads the committed reference table into a map from each SD file path to its Open Babel
// InChIKeys. The header row is skipped, and each file's keys are kept in row order. CompareKeys
// reads every listed file with either the table reader or the Molecule reader and computes each
// good record's key with ComputeInChI. It counts the keys that match into running totals and
// prints every mismatch or unread record. The two tests run it once per model and check the record
// count, the unread count and the agreement rate.
std::map<std::string, std::vector<std::string>> LoadReference() {
    std::map<std::string, std::vector<std::string>> keys;  // file -> key of record k+1
    std::ifstream tsv(std::string(QEL_TEST_DATA_DIR) + "/inchi_reference.tsv");
    std::string line;
    // The first row is the column header.
    std::getline(tsv, line);
    while (std::getline(tsv, line)) {
        std::istringstream s(line);
        std::string file, record, key;
        std::getline(s, file, '\t');
        std::getline(s, record, '\t');
        std::getline(s, key, '\t');
        // The record column is read but not used. A key's place in the vector stands for its
        // record number, so each file's rows must be listed in record order.
        keys[file].push_back(key);
    }
    return keys;
}

// Reads every record of the reference files with Reader (a table or a Molecule reader) and
// counts the keys that agree; prints the others.
template <class Model, class Reader>
void CompareKeys(const char* Path, std::int64_t& Records, std::int64_t& Same,
                 std::int64_t& Unread) {
    const auto keys = LoadReference();
    // The map is empty when the TSV cannot be opened, because the getline loop never runs.
    ASSERT_FALSE(keys.empty()) << "tests/data/inchi_reference.tsv missing";
    for (const auto& [file, ref] : keys) {
        std::ifstream in(SharedPath(file.c_str()), std::ios::binary);
        // GTEST_SKIP here returns only from CompareKeys, so each caller checks IsSkipped before
        // testing the totals.
        if (!in) GTEST_SKIP() << "shared data not found: " << file;
        Reader reader(in);
        Model mol;
        SDRecord rec;
        std::int64_t fileSame = 0;
        while (reader.ReadNext(mol, rec)) {
            // Index counts from 1, so record k reads ref[k-1]. The assert stops a file with more
            // records than the reference from reading past the vector.
            ASSERT_LE(rec.Index, static_cast<std::int64_t>(ref.size())) << file;
            const std::string& expected = ref[static_cast<std::size_t>(rec.Index - 1)];
            // An unread record is still counted in Records (through ref.size() below) but never in
            // Same, so it lowers the agreement rate.
            if (!rec.Good) {
                ++Unread;
                std::cout << Path << ": " << file << " " << rec.Index
                          << ": not read: " << rec.Problem << "\n";
                continue;
            }
            const TInChIResult r = ComputeInChI(mol);
            if (r.Key == expected) {
                ++fileSame;
            } else {
                std::cout << Path << ": " << file << " " << rec.Index << ": qel " << r.Key << " ("
                          << r.InChI << "; " << r.Message << "), Open Babel " << expected << "\n";
            }
        }
        // Every reference row must correspond to a record the reader reached, good or not.
        EXPECT_EQ(reader.RecordCount(), static_cast<std::int64_t>(ref.size())) << file;
        std::cout << Path << ": " << file << ": " << fileSame << " of " << ref.size()
                  << " keys agree\n";
        Records += static_cast<std::int64_t>(ref.size());
        Same += fileSame;
    }
    std::cout << Path << ": InChIKey agreement with Open Babel: " << Same << " of " << Records
              << " (" << 100.0 * static_cast<double>(Same) / static_cast<double>(Records) << "%), "
              << Unread << " records not read\n";
}

TEST(InChIReference, TableKeysAgreeWithOpenBabelOnTheRealFiles) {
    if (!InChIAvailable()) GTEST_SKIP() << "InChI support not built";
    std::int64_t records = 0, same = 0, unread = 0;
    CompareKeys<TCTab, SDFileReader>("table", records, same, unread);
    if (::testing::Test::IsSkipped()) return;
    // The totals are the sum of the row counts over all reference files.
    EXPECT_EQ(records, 5962);
    EXPECT_EQ(unread, 13);  // egfr.sdf records beyond the table's 63 atoms
    // With 5962 records the bound is 5932.19, so at least 5933 keys must agree. At most 29
    // records, unread ones included, can differ; for the table, 13 of those are the unread
    // records.
    EXPECT_GE(static_cast<double>(same), 0.995 * static_cast<double>(records));
}

TEST(InChIReference, MoleculeKeysAgreeWithOpenBabelOnTheRealFiles) {
    if (!InChIAvailable()) GTEST_SKIP() << "InChI support not built";
    std::int64_t records = 0, same = 0, unread = 0;
    CompareKeys<Molecule, MoleculeReader>("molecule", records, same, unread);
    if (::testing::Test::IsSkipped()) return;
    EXPECT_EQ(records, 5962);
    // The Molecule reader has no 63-atom limit, so the egfr.sdf records the table drops are read
    // and compared here.
    EXPECT_EQ(unread, 0);
    EXPECT_GE(static_cast<double>(same), 0.995 * static_cast<double>(records));
}

}  // namespace
