// Chiral matching: tetrahedral centres and double bonds whose configuration the query states
// match only structures with the same configuration there, compared through the atom mapping.
// The expected answers are RDKit's HasSubstructMatch(query, useChirality=True) (RDKit 2022.09):
// a table of classic cases, and the agreement over the real SD files for pieces of their own
// stereocentres (tests/data/chiral/reference.tsv, written by
// tests/data/make_chiral_reference.py).
#include <gtest/gtest.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/search.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

Molecule FromSmiles(const std::string& Smiles) {
    Molecule mol;
    EXPECT_TRUE(ReadSmiles(Smiles, mol)) << Smiles;
    return mol;
}

bool ChiralMatch(const Query& Q, const Molecule& Target) {
    return Q.Matches(SearchTarget(Target, {.Stereo = true}), {.Chiral = true});
}

TEST(ChiralSearch, ClassicCasesAsRDKit) {
    const struct {
        const char* Query;
        const char* Target;
        bool Plain, Chiral;  // RDKit without and with useChirality
    } cases[] = {
        {"C[C@H](N)C(=O)O", "C[C@H](N)C(=O)O", true, true},
        {"C[C@H](N)C(=O)O", "C[C@@H](N)C(=O)O", true, false},
        {"C[C@H](N)C(=O)O", "CC(N)C(=O)O", true, false},  // unspecified in the structure
        {"C[C@H](N)C(=O)O", "N[C@@H](C)C(=O)O", true, true},
        {"C[C@H](N)C(=O)O", "OC(=O)[C@@H](N)C", true, true},
        {"C[C@H](N)C(=O)O", "C[C@H](N)C(=O)OC", true, true},
        // the query's methyl may lie on the ethyl: either configuration holds the query
        {"C[C@H](N)C(=O)O", "C[C@](N)(C(=O)O)CC", true, true},
        {"C[C@H](N)C(=O)O", "C[C@@](N)(C(=O)O)CC", true, true},
        {"CC(N)C(=O)O", "C[C@@H](N)C(=O)O", true, true},  // the query states nothing
        {"C[C@H]([NH3+])C(=O)[O-]", "C[C@@H]([NH3+])C(=O)[O-]", true, false},
        {"F[C@H](Cl)Br", "F[C@H](Cl)Br", true, true},
        {"F[C@H](Cl)Br", "F[C@@H](Cl)Br", true, false},
        {"F[C@H](Cl)Br", "Cl[C@@H](F)Br", true, true},
        {"F[C@H](Cl)Br", "[H][C@](F)(Cl)Br", true, false},  // an explicit hydrogen atom
        {"F[C@H](Cl)Br", "[H][C@@](F)(Cl)Br", true, true},
        {"F[C@H](Cl)Br", "F[C@](Cl)(Br)I", true, true},  // the hydrogen's place taken by I
        {"F[C@H](Cl)Br", "F[C@@](Cl)(Br)I", true, false},
        {"C[S@](=O)c1ccccc1", "C[S@](=O)c1ccccc1", true, true},  // a lone pair
        {"C[S@](=O)c1ccccc1", "C[S@@](=O)c1ccccc1", true, false},
        // two centres; the meso-like symmetric query maps either way round
        {"C[C@@H](O)[C@H](O)C", "C[C@@H](O)[C@H](O)C", true, true},
        {"C[C@@H](O)[C@H](O)C", "C[C@H](O)[C@H](O)C", true, false},
        {"C[C@@H](O)[C@@H](O)C", "C[C@H](O)[C@H](O)C", true, true},
        {"O[C@H]1CCCC[C@@H]1O", "O[C@@H]1CCCC[C@H]1O", true, false},
        {"O[C@H]1CCCC[C@@H]1O", "O[C@H]1CCCC[C@H]1O", true, false},
        // ring cis/trans
        {"C[C@H]1CC[C@@H](C)CC1", "C[C@H]1CC[C@@H](C)CC1", true, true},
        {"C[C@H]1CC[C@@H](C)CC1", "C[C@H]1CC[C@H](C)CC1", true, false},
        // the right piece of two
        {"C[C@H](N)C(=O)O", "C[C@H](N)C(=O)OC.C[C@@H](N)C(=O)O", true, true},
        // double bonds
        {"F/C=C/F", "F/C=C/F", true, true},
        {"F/C=C/F", "F/C=C\\F", true, false},
        {"F/C=C/F", "FC=CF", true, false},
        {"F/C=C/F", "F\\C=C\\F", true, true},
        {"C/C=C/C", "C/C=C/CC", true, true},
        {"C/C=C/C", "C/C=C\\CC", true, false},
        {"C/C=C/C(=O)O", "C/C=C/C(=O)OCC/C=C\\C", true, true},
        {"CC/C=N/O", "CC/C=N/O", true, true},
        {"CC/C=N/O", "CC/C=N\\O", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Query) + " in " + c.Target);
        const Molecule target = FromSmiles(c.Target);
        const Query q = Query::FromStructure(FromSmiles(c.Query));
        EXPECT_EQ(q.Matches(SearchTarget(target)), c.Plain);
        EXPECT_EQ(ChiralMatch(q, target), c.Chiral);
        // Every chiral match is a match; AllMatches keeps only the agreeing ones.
        const auto all =
            q.AllMatches(SearchTarget(target, {.Stereo = true}), {.Chiral = true, .Unique = false});
        EXPECT_EQ(!all.empty(), c.Chiral);
    }
}

// A molfile query: the configuration from a wedge on 2D coordinates.
TEST(ChiralSearch, WedgedMolfileQuery) {
    const char* alanine =
        "\n     RDKit          2D\n\n"
        "  6  5  0  0  0  0  0  0  0  0999 V2000\n"
        "    1.5000    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    0.7500    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "    1.5000   -1.2990    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -0.7500   -0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -1.5000    1.2990    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "   -1.5000   -1.2990    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
        "  2  1  1  6\n  2  3  1  0\n  2  4  1  0\n  4  5  2  0\n  4  6  1  0\nM  END\n";
    Molecule mol;
    ASSERT_TRUE(ReadMolfile(alanine, mol));
    const Query q = Query::FromStructure(mol);
    ASSERT_TRUE(q.HasStereo());
    // RDKit: C[C@H](N)C(=O)O holds it, C[C@@H](N)C(=O)O does not.
    EXPECT_TRUE(ChiralMatch(q, FromSmiles("C[C@H](N)C(=O)O")));
    EXPECT_FALSE(ChiralMatch(q, FromSmiles("C[C@@H](N)C(=O)O")));
    EXPECT_TRUE(q.Matches(SearchTarget(FromSmiles("C[C@@H](N)C(=O)O"))));
    // A chiral match needs the structure's configuration.
    EXPECT_THROW(q.Matches(SearchTarget(FromSmiles("C[C@H](N)C(=O)O")), {.Chiral = true}),
                 std::invalid_argument);
}

bool Bit(const std::string& Hex, std::int64_t Record) {
    const auto i = static_cast<std::size_t>((Record - 1) / 4);
    if (i >= Hex.size()) return false;
    const char c = Hex[i];
    const int v = c <= '9' ? c - '0' : c - 'a' + 10;
    return ((v >> ((Record - 1) % 4)) & 1) != 0;
}

TEST(ChiralSearch, AgreesWithRDKitOnTheRealFiles) {
    std::string shared = QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared))
        shared = std::string(QEL_TEST_DATA_DIR) + "/../../../../shared/data";  // a worktree
    if (!std::filesystem::exists(shared + "/real/egfr.sdf")) GTEST_SKIP() << "no shared data";
    std::vector<std::string> texts;
    std::vector<Query> queries;
    std::map<std::string, std::map<std::string, std::string>> reference;  // file -> row -> hex
    std::vector<std::string> files;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/chiral/reference.tsv");
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream cells(line);
        std::string file, row, text;
        cells >> file >> row >> text;
        if (file == "query") {
            texts.push_back(text);
            queries.push_back(Query::FromStructure(FromSmiles(text)));
            EXPECT_TRUE(queries.back().HasStereo()) << text;
            continue;
        }
        if (reference.find(file) == reference.end()) files.push_back(file);
        reference[file][row] = text;
    }
    ASSERT_GT(queries.size(), 10u);
    std::int64_t compared = 0, agreeing = 0, plainHits = 0, chiralHits = 0;
    std::string examples;
    for (const std::string& file : files) {
        const auto& ref = reference[file];
        StructureReader reader = StructureReader::Open(shared + "/" + file);
        Molecule mol;
        SDRecord rec;
        while (reader.ReadNext(mol, rec)) {
            if (!rec.Good || Bit(ref.at("unread"), rec.Index)) continue;
            const SearchTarget target(mol, {.Stereo = true});
            for (std::size_t q = 0; q < queries.size(); ++q) {
                const bool rdkit = Bit(ref.at(std::to_string(q)), rec.Index);
                const bool plain = Bit(ref.at("plain:" + std::to_string(q)), rec.Index);
                const bool ours = queries[q].Matches(target, {.Chiral = true});
                ++compared;
                plainHits += plain;
                chiralHits += rdkit;
                if (ours == rdkit) {
                    ++agreeing;
                } else if (examples.size() < 2000) {
                    examples += "\n  " + file + " record " + std::to_string(rec.Index) + " " +
                                texts[q] + ": RDKit " + (rdkit ? "hit" : "no hit");
                }
            }
        }
    }
    RecordProperty("compared", std::to_string(compared));
    RecordProperty("agreeing", std::to_string(agreeing));
    EXPECT_GE(agreeing * 100, compared * 99) << agreeing << " of " << compared << examples;
    std::cout << agreeing << " of " << compared << " query-record pairs agree with RDKit ("
              << plainHits << " matches without stereo, " << chiralHits << " with)" << examples
              << "\n";
}

}  // namespace
}  // namespace qel
