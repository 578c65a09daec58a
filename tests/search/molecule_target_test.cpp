// Search targets made from the molecule model: queries on structures beyond the table's 63
// atoms against RDKit's HasSubstructMatch, and the same answers as the table's target on every
// record of the NCI set.
#include <gtest/gtest.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/search.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace qel {
namespace {

// Fifteen queries. Position k here is character k of every RDKit string in the first test, so
// adding, removing or reordering a query means rewriting those strings too. The second test uses
// the same list but needs no expected values.
const char* const kQueries[] = {"c1ccc2[nH]ccc2c1",
                                "[OX2H]c1ccccc1",
                                "C(=O)N",
                                "[R2]",
                                "[r18]",
                                "[nX2]",
                                "c1ccsc1",
                                "c1ccoc1",
                                "c-c",
                                "[CH2][CH]([NH])C(=O)",
                                "O=C1NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NC1",
                                "n1ccccc1",
                                "[#6]1:[#6]:[#6]:[#6]:[#6]:[#6]:1-[#6]1:[#6]:[#6]:[#6]:[#6]:[#6]:1",
                                "[x3]",
                                "[$(c1ccccc1)]-[$(c1ccco1)]"};

// RDKit's HasSubstructMatch (RDKit 2022) for each query of kQueries, in order.
TEST(MoleculeTarget, LargeStructuresAgreeWithRDKit) {
    // Name only labels the trace. RDKit holds one '0' or '1' per query of kQueries, in the same
    // order.
    const struct {
        const char* Name;
        const char* Smiles;
        const char* RDKit;
    } cases[] = {
        {"tetrakis(3,5-dimethoxyphenyl)porphyrin",
         "COc1cc(OC)cc(c1)-c1c2ccc(n2)c(-c2cc(OC)cc(OC)c2)c2ccc([nH]2)c(-c2cc(OC)cc(OC)c2)c2ccc("
         "n2)c(-c2cc(OC)cc(OC)c2)c2ccc1[nH]2",
         "000101001000010"},
        {"cyclo(Trp-Phe-Tyr-Trp-Phe-Tyr)",
         "O=C1NC(Cc2c[nH]c3ccccc23)C(=O)NC(Cc2ccccc2)C(=O)NC(Cc2ccc(O)cc2)C(=O)NC(Cc2c[nH]"
         "c3ccccc23)C(=O)NC(Cc2ccccc2)C(=O)NC1Cc1ccc(O)cc1",
         "111110000110010"},
        {"aryl chain with pyridine, thiophene, furan, pyrrole, naphthalene",
         "c1ccc(cc1)-c1ccc(cc1)-c1ccc(s1)-c1ccc(cc1)-c1ccncc1-c1ccc(o1)-c1ccc(cc1)-c1ccc2ccccc2"
         "c1-c1ccc(cc1)-c1cc[nH]c1-c1ccc(cc1)-c1ccccc1",
         "000101111001111"},
    };
    // Queries are parsed once and reused for every molecule.
    std::vector<Query> queries;
    for (const char* q : kQueries) queries.push_back(Query::FromSmarts(q));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Molecule mol;
        ASSERT_TRUE(ReadSmiles(c.Smiles, mol));
        // A structure of MaxAtoms or fewer would not take the molecule-model target past the
        // table's limit, so a smaller case fails here instead of passing quietly.
        ASSERT_GT(mol.AtomCount(), MaxAtoms);
        const SearchTarget target(mol);
        for (std::size_t q = 0; q < queries.size(); ++q) {
            EXPECT_EQ(queries[q].Matches(target), c.RDKit[q] == '1') << kQueries[q];
            // FirstMatch must agree with Matches: it is empty exactly when there is no hit, and
            // otherwise it holds 1-based atom numbers within the molecule.
            const std::vector<std::int32_t> match = queries[q].FirstMatch(target);
            EXPECT_EQ(!match.empty(), c.RDKit[q] == '1') << kQueries[q];
            for (std::int32_t a : match) EXPECT_TRUE(a >= 1 && a <= mol.AtomCount());
        }
    }
}

TEST(MoleculeTarget, SameAnswersAsTheTableOnTheNciSet) {
    std::string shared = QEL_SHARED_DATA_DIR;
    // When the configured shared directory is absent, the path relative to the test data is tried
    // instead; if neither holds the file, the test is skipped below.
    if (!std::filesystem::exists(shared))
        shared = std::string(QEL_TEST_DATA_DIR) + "/../../../../shared/data";  // a worktree
    std::ifstream in(shared + "/bench/nci5k.sdf", std::ios::binary);
    if (!in) GTEST_SKIP() << "no shared data";
    std::vector<Query> queries;
    for (const char* q : kQueries) queries.push_back(Query::FromSmarts(q));
    std::vector<std::int32_t> tableHits(queries.size()), moleculeHits(queries.size());
    SDFileReader reader(in);
    TCTab t;
    SDRecord rec;
    Molecule mol;
    std::int32_t records = 0;
    while (reader.ReadNext(t, rec)) {
        // Records the reader marks as not good are left out of both the count and the comparison.
        if (!rec.Good) continue;
        ++records;
        // mol is one object refilled from each record's table, so both targets describe the same
        // record.
        FromCTab(t, mol);
        const SearchTarget fromTable(t), fromMolecule(mol);
        for (std::size_t q = 0; q < queries.size(); ++q) {
            const bool a = queries[q].Matches(fromTable), b = queries[q].Matches(fromMolecule);
            tableHits[q] += a;
            moleculeHits[q] += b;
            EXPECT_EQ(a, b) << kQueries[q] << " record " << rec.Index;
        }
    }
    // Catches a file that was found but read only in part.
    EXPECT_GT(records, 4000);
    // Per-query totals. A mismatch here repeats what the per-record checks found, as a summary.
    EXPECT_EQ(tableHits, moleculeHits);
}

}  // namespace
}  // namespace qel
