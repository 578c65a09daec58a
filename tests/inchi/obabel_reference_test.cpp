// The InChIKey of every record of the real SD files against Open Babel's (committed in
// tests/data/inchi_reference.tsv by tests/data/make_inchi_reference.py). The records that
// disagree are printed; docs/inchi.md explains them.
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/inchi.h>
#include <qel/io.h>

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

TEST(InChIReference, KeysAgreeWithOpenBabelOnTheRealFiles) {
    if (!InChIAvailable()) GTEST_SKIP() << "InChI support not built";
    std::ifstream tsv(std::string(QEL_TEST_DATA_DIR) + "/inchi_reference.tsv");
    ASSERT_TRUE(tsv) << "tests/data/inchi_reference.tsv missing";
    std::map<std::string, std::vector<std::string>> keys;  // file -> key of record k+1
    std::string line;
    std::getline(tsv, line);
    while (std::getline(tsv, line)) {
        std::istringstream s(line);
        std::string file, record, key;
        std::getline(s, file, '\t');
        std::getline(s, record, '\t');
        std::getline(s, key, '\t');
        keys[file].push_back(key);
    }
    std::int64_t records = 0, same = 0, unread = 0;
    for (const auto& [file, ref] : keys) {
        std::ifstream in(SharedPath(file.c_str()), std::ios::binary);
        if (!in) GTEST_SKIP() << "shared data not found: " << SharedPath(file.c_str());
        SDFileReader reader(in);
        TCTab tab;
        SDRecord rec;
        std::int64_t fileSame = 0;
        while (reader.ReadNext(tab, rec)) {
            ASSERT_LE(rec.Index, static_cast<std::int64_t>(ref.size())) << file;
            const std::string& expected = ref[static_cast<std::size_t>(rec.Index - 1)];
            if (!rec.Good) {
                ++unread;
                std::cout << file << " " << rec.Index << ": not read: " << rec.Problem << "\n";
                continue;
            }
            const TInChIResult r = ComputeInChI(tab);
            if (r.Key == expected) {
                ++fileSame;
            } else {
                std::cout << file << " " << rec.Index << ": qel " << r.Key << " (" << r.InChI
                          << "; " << r.Message << "), Open Babel " << expected << "\n";
            }
        }
        EXPECT_EQ(reader.RecordCount(), static_cast<std::int64_t>(ref.size())) << file;
        std::cout << file << ": " << fileSame << " of " << ref.size() << " keys agree\n";
        records += static_cast<std::int64_t>(ref.size());
        same += fileSame;
    }
    std::cout << "InChIKey agreement with Open Babel: " << same << " of " << records << " ("
              << 100.0 * static_cast<double>(same) / static_cast<double>(records) << "%), "
              << unread << " records beyond the table's 63 atoms\n";
    EXPECT_EQ(records, 5962);
    EXPECT_GE(static_cast<double>(same), 0.995 * static_cast<double>(records));
}

}  // namespace
