// Cross-check with RDKit (tests/data/smiles_reference.tsv, made by make_smiles_reference.py):
// RDKit's SMILES of each real record, read here, gives RDKit's composition; and the canonical
// string of the record read from its SD file equals that of the record read from RDKit's SMILES.
#include <gtest/gtest.h>

#include <qel/elements.h>
#include <qel/io.h>
#include <qel/smiles.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

// One reference row: the SD file and record index, RDKit's SMILES ("-" when there is none), its
// heavy-atom composition and its hydrogen count.
struct Row {
    std::string file, smiles, heavy;
    long record = 0, hydrogens = 0;
};

// Skips the header line and splits each later line at tabs. std::stol throws on an empty or
// non-numeric record or hydrogen field, and a missing file yields no rows, which the test's first
// assertion catches.
std::vector<Row> ReferenceRows() {
    std::vector<Row> rows;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/smiles_reference.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream f(line);
        Row r;
        std::string rec, h;
        std::getline(f, r.file, '\t');
        std::getline(f, rec, '\t');
        std::getline(f, r.smiles, '\t');
        std::getline(f, r.heavy, '\t');
        std::getline(f, h, '\t');
        r.record = std::stol(rec);
        r.hydrogens = std::stol(h);
        rows.push_back(r);
    }
    return rows;
}

// The composition as the reference writes it: symbol:count sorted by symbol, no hydrogen.
std::string Heavy(const TCTab& t) {
    // std::map keeps the symbols sorted, so a table with 8 C, 4 N, 2 O and some hydrogens gives
    // "C:8,N:4,O:2". The test z > 1 leaves out hydrogen and any atomic number of 0 or below.
    std::map<std::string, int> count;
    for (int a = 1; a <= t.NAtoms; ++a) {
        const int z = t.GetAtNum(a);
        if (z > 1) ++count[CElemSymb(z)];
    }
    std::string s;
    for (const auto& [sym, n] : count) s += (s.empty() ? "" : ",") + sym + ":" + std::to_string(n);
    return s;
}

TEST(SmilesRdkitReference, FormulasAndCanonicalStringsAgree) {
    const std::vector<Row> rows = ReferenceRows();
    ASSERT_FALSE(rows.empty());
    // Tables read from each SD file, keyed by file and then record index, filled once, when a row
    // first names that file; only good records are stored.
    std::map<std::string, std::map<long, std::unique_ptr<TCTab>>> sd;
    int readable = 0, formulaSame = 0, compared = 0, canonicalSame = 0, refused = 0;
    for (const Row& r : rows) {
        if (!sd.count(r.file)) {
            auto& records = sd[r.file];
            std::ifstream in(std::string(QEL_SHARED_DATA_DIR) + "/" + r.file, std::ios::binary);
            if (!in) GTEST_SKIP() << "shared data not found";
            SDFileReader reader(in);
            SDRecord rec;
            // Each good record is moved into the map and a fresh table is allocated, so the stored
            // tables stay distinct; a bad record's table is reused for the next read.
            auto t = std::make_unique<TCTab>();
            while (reader.ReadNext(*t, rec)) {
                if (!rec.Good) continue;
                records[rec.Index] = std::move(t);
                t = std::make_unique<TCTab>();
            }
        }
        if (r.smiles == "-") continue;
        TCTab fromSmiles;
        SmilesError err;
        if (!ReadSmiles(r.smiles, fromSmiles, &err)) {
            // Only a message that starts with the 63-atom limit counts as refused, and refused
            // SMILES are left out of both ratios. Any other failure still counts as readable,
            // which lowers the formula ratio.
            if (err.Message.find("more than 63 atoms") == 0) {
                ++refused;
                continue;
            }
            ++readable;
            std::printf("  unread %s %ld: %s (%s)\n", r.file.c_str(), r.record, r.smiles.c_str(),
                        err.Message.c_str());
            continue;
        }
        ++readable;
        if (Heavy(fromSmiles) == r.heavy && fromSmiles.CalcMissingH() == r.hydrogens) {
            ++formulaSame;
        } else {
            std::printf("  formula %s %ld: %s qel %s H%d, RDKit %s H%ld\n", r.file.c_str(), r.record,
                        r.smiles.c_str(), Heavy(fromSmiles).c_str(), fromSmiles.CalcMissingH(),
                        r.heavy.c_str(), r.hydrogens);
        }
        // Canonical strings are compared only for records the SD reader read as good.
        const auto it = sd[r.file].find(r.record);
        if (it == sd[r.file].end()) continue;
        ++compared;
        const std::string a = WriteSmiles(*it->second, {.Canonical = true});
        const std::string b = WriteSmiles(fromSmiles, {.Canonical = true});
        if (a == b)
            ++canonicalSame;
        else
            std::printf("  canonical %s %ld: SD %s, SMILES %s\n", r.file.c_str(), r.record, a.c_str(),
                        b.c_str());
    }
    std::printf("  formula: %d of %d SMILES within the limits (%d refused over 63 atoms)\n",
                formulaSame, readable, refused);
    std::printf("  canonical: %d of %d records\n", canonicalSame, compared);
    // Integer thresholds of 99.5% and 99%: with 1000 readable SMILES, at least 995 formulas must
    // agree.
    EXPECT_GE(formulaSame * 1000, readable * 995);
    EXPECT_GE(canonicalSame * 100, compared * 99);
}

}  // namespace
}  // namespace qel
