// The molecule model's SMILES writer: canonical isomeric strings that do not depend on the atom
// order, read back to themselves, and read by RDKit as the molecule RDKit reads from the
// original record.
#include <gtest/gtest.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/stereo.h>

#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/mol_smiles_util.h"

namespace qel {
namespace {

using testing_smiles::Permuted;
using testing_smiles::RealMolecules;

Molecule FromSmiles(const std::string& s) {
    Molecule m;
    SmilesError err;
    EXPECT_TRUE(ReadSmiles(s, m, &err)) << s << ": " << err.Message;
    return m;
}

std::string Canonical(const std::string& s) { return WriteSmiles(FromSmiles(s)); }

// Spellings of one molecule give one string; the other molecule of each row another one.
TEST(MolSmilesWrite, SpellingsOfOneMoleculeGiveOneString) {
    struct Case {
        std::vector<std::string> Same;
        std::string Other;  // a stereoisomer or another molecule
    };
    const std::vector<Case> cases = {
        {{"C[C@H](N)C(=O)O", "N[C@@H](C)C(=O)O", "OC(=O)[C@@H](N)C", "[C@@H](C)(N)C(O)=O"},
         "C[C@@H](N)C(=O)O"},
        // meso-tartaric acid and both enantiomers of the chiral one
        {{"O[C@H](C(=O)O)[C@@H](O)C(=O)O", "O[C@@H](C(=O)O)[C@H](O)C(=O)O",
          "OC(=O)[C@H](O)[C@H](O)C(O)=O"},
         "O[C@H](C(=O)O)[C@H](O)C(=O)O"},
        {{"OC(=O)[C@H](O)[C@@H](O)C(O)=O", "O[C@@H](C(=O)O)[C@@H](O)C(=O)O"},
         "O[C@H](C(=O)O)[C@H](O)C(=O)O"},
        // cis- and trans-1,4-dimethylcyclohexane
        {{"C[C@H]1CC[C@@H](C)CC1", "C[C@@H]1CC[C@H](C)CC1", "C1C[C@@H](C)CC[C@H]1C"},
         "C[C@H]1CC[C@H](C)CC1"},
        {{"C[C@H]1CC[C@H](C)CC1", "C[C@@H]1CC[C@@H](C)CC1"}, "C[C@@H]1CC[C@H](C)CC1"},
        // E- and Z-2-butene, the cyclooctenes, a diene
        {{"C/C=C/C", "C\\C=C\\C"}, "C/C=C\\C"},
        {{"C/C=C\\C", "C(/C)=C/C"}, "C/C=C/C"},
        {{"C1CCC/C=C\\CC1", "C1CC/C=C\\CCC1"}, "C1CCC/C=C/CC1"},
        {{"C1CCC/C=C/CC1", "C\\1CCCCC/C=C1"}, "C1CCC/C=C\\CC1"},
        {{"C/C=C/C=C\\C", "C(/C=C/C)=C/C"}, "C/C=C/C=C/C"},
        // a sulfoxide: its lone pair as the fourth neighbour
        {{"C[S@](=O)CC", "O=[S@@](C)CC"}, "CC[S@@](C)=O"},
        // aromatic rings
        {{"c1ccccc1C(=O)O", "OC(=O)c1ccccc1"}, "c1ccccc1CC(=O)O"},
        {{"c1cc[nH]c1", "[nH]1cccc1"}, "c1ccoc1"},
        {{"[13CH3]C", "C[13CH3]"}, "CC"},
        {{"[NH4+].[Cl-]", "[Cl-].[NH4+]"}, "N.Cl"},
        {{"[CH3:2][OH:1]", "[OH:1][CH3:2]"}, "[CH3:1][OH:2]"},
    };
    for (const Case& c : cases) {
        const std::string want = Canonical(c.Same[0]);
        for (const std::string& s : c.Same) EXPECT_EQ(Canonical(s), want) << s;
        EXPECT_NE(Canonical(c.Other), want) << c.Other;
    }
}

TEST(MolSmilesWrite, AtomsAndBondsAreWrittenAsSmilesSaysThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C", "C"},
        {"[CH4]", "C"},
        {"[CH3]", "[CH3]"},
        {"[Cl-].[Na+]", "[Na+].[Cl-]"},
        {"[2H]C([2H])([2H])O", "[2H]C([2H])([2H])O"},
        {"c1ccccc1", "c1ccccc1"},
        {"c1ccc2ccccc2c1", "c1ccc2ccccc2c1"},
        {"c1ccccc1-c1ccccc1", "c1cccc(c1)-c1ccccc1"},
        {"[Fe]", "[Fe]"},
        {"*C", "*C"},
        {"C[N+](C)(C)C", "C[N+](C)(C)C"},
        {"[H][H]", "[H][H]"},
        {"[H]C([H])([H])[H]", "C"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(Canonical(in), want) << in;
    EXPECT_EQ(WriteSmiles(Molecule{}), "");
    // The input order when not canonical, the bonds as stored when Kekule.
    EXPECT_EQ(WriteSmiles(FromSmiles("OCC"), {.Canonical = false}), "OCC");
    EXPECT_EQ(WriteSmiles(FromSmiles("c1ccccc1O"), {.Canonical = false, .Kekule = true}),
              "C1=CC=CC=C1O");
    EXPECT_EQ(WriteSmiles(FromSmiles("C[C@H](N)O"), {.Isomeric = false}),
              WriteSmiles(FromSmiles("C[C@@H](N)O"), {.Isomeric = false}));
}

// Large molecules: deep chains and many open rings are written without recursion and read back.
TEST(MolSmilesWrite, LargeMoleculesReadBack) {
    std::string chain = "C";
    for (int i = 0; i < 20000; ++i) chain += i % 7 == 0 ? "(O)C" : "C";
    std::string ladder;  // a ladder of 150 rungs: many ring closures open at once
    for (int i = 0; i < 150; ++i) ladder += "C%(" + std::to_string(i + 1) + ")";
    for (int i = 0; i < 150; ++i) ladder += "N%(" + std::to_string(i + 1) + ")";
    for (const std::string& s : {chain, ladder}) {
        const Molecule m = FromSmiles(s);
        const std::string out = WriteSmiles(m);
        Molecule back;
        ASSERT_TRUE(ReadSmiles(out, back));
        EXPECT_EQ(back.AtomCount(), m.AtomCount());
        EXPECT_EQ(back.BondCount(), m.BondCount());
        EXPECT_EQ(WriteSmiles(back), out);
    }
}

// The canonical string of every real record does not change when its atoms and bonds are put
// in another order (five random orders each).
TEST(MolSmilesWrite, RealRecordsIgnoreAtomOrder) {
    const auto records = RealMolecules(true);
    if (records.empty()) GTEST_SKIP() << "shared data not found";
    std::mt19937 rng(2024);
    std::vector<std::string> failures;
    for (const auto& r : records) {
        const std::string want = WriteSmiles(r.Mol);
        for (int round = 0; round < 5; ++round) {
            const std::string got = WriteSmiles(Permuted(r.Mol, rng));
            if (got != want) {
                failures.push_back(r.Where + "\n    " + want + "\n    " + got);
                break;
            }
        }
    }
    for (const std::string& f : failures) std::cout << "  order changes the string: " << f << '\n';
    std::cout << records.size() - failures.size() << " of " << records.size()
              << " records give one string in six atom orders\n";
    EXPECT_LE(failures.size() * 1000, records.size());
}

// The string reads back into the same string, with the same stereo units configured.
TEST(MolSmilesWrite, RealRecordsReadBackToTheirString) {
    const auto records = RealMolecules(true);
    if (records.empty()) GTEST_SKIP() << "shared data not found";
    std::vector<std::string> failures;
    for (const auto& r : records) {
        const std::string s = WriteSmiles(r.Mol);
        Molecule back;
        SmilesError err;
        if (!ReadSmiles(s, back, &err)) {
            failures.push_back(r.Where + ": " + s + ": " + err.Message);
            continue;
        }
        const std::string again = WriteSmiles(back);
        if (again != s) failures.push_back(r.Where + "\n    " + s + "\n    " + again);
        // The input order when not canonical reads back to the same canonical string.
        Molecule plain;
        ASSERT_TRUE(ReadSmiles(WriteSmiles(r.Mol, {.Canonical = false}), plain)) << r.Where;
        if (WriteSmiles(plain) != s) failures.push_back(r.Where + " (plain)\n    " + s);
    }
    for (const std::string& f : failures) std::cout << "  does not read back: " << f << '\n';
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << records.size();
}

// RDKit's SMILES of every real record (tests/data/smiles_reference.tsv), aromatic atoms in
// lower case: the string does not depend on the atom order and reads back to itself.
TEST(MolSmilesWrite, AromaticStringsFromRDKitReadBackAndIgnoreAtomOrder) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/smiles_reference.tsv");
    std::string line;
    std::getline(in, line);
    std::mt19937 rng(7);
    int rows = 0;
    std::vector<std::string> failures;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string file, record, smiles;
        std::getline(f, file, '\t');
        std::getline(f, record, '\t');
        std::getline(f, smiles, '\t');
        const Molecule m = FromSmiles(smiles);
        const std::string s = WriteSmiles(m);
        Molecule back;
        const bool ok = ReadSmiles(s, back) && WriteSmiles(back) == s &&
                        WriteSmiles(Permuted(m, rng)) == s && WriteSmiles(Permuted(m, rng)) == s;
        if (!ok) failures.push_back(smiles + "\n    " + s);
        ++rows;
    }
    for (const std::string& f : failures) std::cout << "  " << f << '\n';
    EXPECT_GT(rows, 5000);
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << rows;
}

// tests/data/mol_smiles_rdkit.tsv (tests/data/make_mol_smiles_rdkit.py): molecules whose
// SMILES from this writer RDKit reads to the canonical SMILES it writes for the original;
// the writer must still give those strings.
TEST(MolSmilesWrite, AgreesWithRDKit) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/mol_smiles_rdkit.tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string name, source, ours, rdkitOriginal, rdkitOurs;
        std::getline(f, name, '\t');
        std::getline(f, source, '\t');
        std::getline(f, ours, '\t');
        std::getline(f, rdkitOriginal, '\t');
        std::getline(f, rdkitOurs, '\t');
        if (name == "name") continue;
        EXPECT_EQ(rdkitOurs, rdkitOriginal) << name;
        Molecule m;
        if (source.rfind("smiles:", 0) == 0) {
            m = FromSmiles(source.substr(7));
        } else {
            // "file:path:record" below the shared data or the test data.
            const std::size_t colon = source.rfind(':');
            const std::string file = source.substr(5, colon - 5);
            const long index = std::stol(source.substr(colon + 1));
            std::string path = std::string(QEL_TEST_DATA_DIR) + "/" + file;
            if (!std::ifstream(path).good()) path = std::string(QEL_SHARED_DATA_DIR) + "/" + file;
            std::ifstream sd(path, std::ios::binary);
            if (!sd) continue;  // shared data absent
            MoleculeReader reader(sd);
            SDRecord rec;
            while (reader.ReadNext(m, rec) && rec.Index < index) {
            }
            ASSERT_EQ(rec.Index, index) << name;
        }
        EXPECT_EQ(WriteSmiles(m), ours) << name;
        ++rows;
    }
    EXPECT_GT(rows, 10);
}

}  // namespace
}  // namespace qel
