// Ring counts and group searches over the shared SD files, against reference answers that
// tests/data/make_ring_reference.py computed with RDKit (tests/data/rings/reference.tsv).
//
// Each record's rings must span its ring space as RDKit's SSSR does: the number of independent
// rings among them equals RDKit's count. The list itself may hold more rings than that in
// bridged systems, where every six-membered ring of bicyclo[2.2.2]octane or adamantane is a
// smallest ring through some atom and none lies inside another. Each group
// search must equal RDKit's literal reading of the same query (drawn Kekule bonds, explicit
// atoms as stored). RDKit's conventional reading (aromaticity, hydrogens removed) differs on
// some records, for reasons of definition that the test reports:
//   - benzene, pyridine: the query is a drawn Kekule ring and bond types are compared, so a
//     six-ring of a fused system whose drawn double bonds do not alternate inside that ring
//     (one Kekule form of naphthalene, quinoline, ...) is not found; nor are rings that RDKit
//     calls aromatic without three ring double bonds (pyridones, N-oxides drawn with charges).
//   - hydroxyl, carboxylic acid: the oxygen must be a chain end with a single bond to carbon;
//     hydrogens take no part, so deprotonated oxygens (O-) count, while an OH whose hydrogen
//     is an explicit atom (egfr.sdf) has two connections and does not.
//   - carbonyl: the same definition on both sides; differences only where RDKit turns a C=O
//     into an aromatic bond.
#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <qel/analysis.h>
#include <qel/ctab.h>

#include "analysis/ring_queries.h"

namespace qel {
namespace {

struct ReferenceRow {
    std::int32_t atoms = 0;
    std::int32_t sssr = 0;
    std::vector<std::string> hits;  // per query: std, lit
};

using Key = std::pair<std::string, std::int32_t>;

std::map<Key, ReferenceRow> LoadReference() {
    std::map<Key, ReferenceRow> rows;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/rings/reference.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, record, atoms, sssr, hit;
        std::getline(fields, file, '\t');
        std::getline(fields, record, '\t');
        std::getline(fields, atoms, '\t');
        std::getline(fields, sssr, '\t');
        if (atoms == "NA") continue;
        ReferenceRow row;
        row.atoms = std::stoi(atoms);
        row.sssr = std::stoi(sssr);
        while (std::getline(fields, hit, '\t')) row.hits.push_back(hit);
        rows[{file, std::stoi(record)}] = row;
    }
    return rows;
}

// The number of independent rings among the listed ones: the rank over GF(2) of their bond
// sets. Equal to RDKit's SSSR count when the list spans every ring of the structure.
std::int32_t IndependentRings(const RingListType& rings) {
    std::array<std::array<std::int32_t, 64>, 64> bondId{};
    std::int32_t bonds = 0;
    std::vector<std::bitset<512>> rows;
    for (std::int32_t k = 1; k <= rings.NRings; ++k) {
        const RingType& r = rings.Rings[k];
        std::bitset<512> row;
        for (std::int32_t j = 1; j <= r.NAtoms; ++j) {
            std::int32_t a = r.Atoms[j], b = r.Atoms[j == r.NAtoms ? 1 : j + 1];
            if (a > b) std::swap(a, b);
            if (bondId[a][b] == 0) bondId[a][b] = ++bonds;
            row.flip(static_cast<std::size_t>(bondId[a][b]));
        }
        for (const auto& pivotRow : rows) {
            const std::size_t pivot = pivotRow._Find_first();
            if (row.test(pivot)) row ^= pivotRow;
        }
        if (row.none()) continue;
        // keep rows in echelon form: reduce the others by the new pivot
        const std::size_t pivot = row._Find_first();
        for (auto& other : rows) {
            if (other.test(pivot)) other ^= row;
        }
        rows.push_back(row);
    }
    return static_cast<std::int32_t>(rows.size());
}

TEST(RingReference, SharedFilesAgreeWithRDKit) {
    // QEL_SHARED_DATA_DIR in the environment points a checkout elsewhere at the data
    const char* env = std::getenv("QEL_SHARED_DATA_DIR");
    const std::string shared = env != nullptr ? env : QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared + "/bench/nci5k.sdf")) GTEST_SKIP() << "no shared data";
    const auto reference = LoadReference();
    ASSERT_FALSE(reference.empty());
    const auto& queries = test::GroupQueries();
    std::vector<std::unique_ptr<TCTab>> templates;
    for (const auto& q : queries) {
        templates.push_back(test::LoadGroupQuery(q, std::string(QEL_TEST_DATA_DIR) + "/rings"));
        ASSERT_NE(templates.back(), nullptr) << q.file;
    }
    SubStrucOptions options;
    options.Trace = false;
    std::vector<std::int32_t> hits(queries.size()), stdDiffers(queries.size());
    std::int32_t compared = 0, bridged = 0;
    for (const char* file : {"real/bzr.sdf", "real/cdk2.sdf", "real/egfr.sdf",
                             "real/first_200.props.sdf", "real/pubchem.200.sdf",
                             "bench/nci5k.sdf"}) {
        SCOPED_TRACE(file);
        for (const auto& rec : test::LoadSD(shared + "/" + file)) {
            const auto it = reference.find({file, rec.index});
            ASSERT_NE(it, reference.end()) << "record " << rec.index;
            const ReferenceRow& ref = it->second;
            if (ref.atoms > MaxAtoms) {
                EXPECT_EQ(rec.mol, nullptr) << "record " << rec.index;
                continue;
            }
            ASSERT_NE(rec.mol, nullptr) << "record " << rec.index;
            TCTab& mol = *rec.mol;
            ASSERT_EQ(mol.NAtoms, ref.atoms) << "record " << rec.index;
            ++compared;
            RingListType rings;
            const std::int32_t ours = mol.FindSSSR(rings);
            // Every ring is found, and only a bridged system (bicyclo[2.2.2]octane,
            // adamantane) lists one more equal ring than it has independent rings.
            EXPECT_EQ(IndependentRings(rings), ref.sssr) << "record " << rec.index;
            EXPECT_GE(ours, ref.sssr) << "record " << rec.index;
            if (ours != ref.sssr) ++bridged;
            mol.CalcAttributes();
            for (std::size_t q = 0; q < queries.size(); ++q) {
                const bool found = SearchSubStruc(mol, *templates[q], nullptr, queries[q].bonds,
                                                  options);
                const std::string& std_ = ref.hits[2 * q];
                const std::string& lit = ref.hits[2 * q + 1];
                EXPECT_EQ(found, lit == "1")
                    << "record " << rec.index << " query " << queries[q].name;
                hits[q] += found;
                if (std_ != "NA" && found != (std_ == "1")) ++stdDiffers[q];
            }
        }
    }
    std::int32_t loadable = 0;
    for (const auto& [key, row] : reference) loadable += row.atoms <= MaxAtoms;
    EXPECT_EQ(compared, loadable);  // no record was skipped
    std::cout << "SSSR: " << bridged << " bridged records list more rings than RDKit\n";
    for (std::size_t q = 0; q < queries.size(); ++q) {
        std::cout << queries[q].name << ": " << hits[q] << " hits; RDKit's aromatic/implicit-H "
                  << "reading differs on " << stdDiffers[q] << " records\n";
    }
}

}  // namespace
}  // namespace qel
