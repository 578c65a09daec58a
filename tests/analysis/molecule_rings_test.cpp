// Rings, aromaticity and pieces of the molecule model: the same answers as the table on every
// record the table holds, RDKit's ring counts on the shared files, RDKit's aromatic atoms on
// structures beyond the table's 63 atoms, and the ring algorithm against a plain reference.
#include <gtest/gtest.h>
#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <algorithm>
#include <bit>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

std::string SharedDir() {
    std::string shared = QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared))
        shared = std::string(QEL_TEST_DATA_DIR) + "/../../../../shared/data";  // a worktree
    return shared;
}

const char* const kSharedFiles[] = {"real/bzr.sdf",         "real/cdk2.sdf",
                                    "real/egfr.sdf",        "real/first_200.props.sdf",
                                    "real/pubchem.200.sdf", "bench/nci5k.sdf"};

// Calls Visit(file, record index, table) for every record of the shared files the table reads.
template <class F>
std::int32_t ForEachSharedRecord(F Visit) {
    std::int32_t records = 0;
    for (const char* rel : kSharedFiles) {
        std::ifstream in(SharedDir() + "/" + rel, std::ios::binary);
        if (!in) continue;
        SDFileReader reader(in);
        TCTab t;
        SDRecord rec;
        while (reader.ReadNext(t, rec)) {
            if (!rec.Good) continue;
            ++records;
            Visit(std::string(rel), static_cast<std::int32_t>(rec.Index), t);
        }
    }
    return records;
}

Molecule FromSmiles(const std::string& Smiles) {
    Molecule m;
    EXPECT_TRUE(ReadSmiles(Smiles, m)) << Smiles;
    return m;
}

TEST(MoleculeAromaticity, SameAtomsAndBondsAsTheTableOnSharedRecords) {
    if (!std::filesystem::exists(SharedDir() + "/bench/nci5k.sdf"))
        GTEST_SKIP() << "no shared data";
    std::int32_t differing = 0, aromaticRecords = 0;
    std::string examples;
    Molecule mol;
    MolAromaticity molFlags;
    AromaticityRec tabFlags;
    const std::int32_t records =
        ForEachSharedRecord([&](const std::string& file, std::int32_t index, const TCTab& t) {
            FromCTab(t, mol);
            PerceiveAromaticity(t, tabFlags);
            PerceiveAromaticity(mol, molFlags);
            aromaticRecords += tabFlags.Atoms != 0;
            bool same = true;
            for (std::int32_t a = 0; a < mol.AtomCount(); ++a)
                same = same && (molFlags.Atoms[a] != 0) == tabFlags.IsAtom(a + 1);
            for (std::int32_t b = 0; b < mol.BondCount(); ++b)
                same = same && (molFlags.Bonds[b] != 0) ==
                                   tabFlags.IsBond(mol.Bond(b).A + 1, mol.Bond(b).B + 1);
            if (!same && ++differing <= 5) examples += " " + file + "#" + std::to_string(index);
        });
    EXPECT_GT(records, 5000);
    EXPECT_GT(aromaticRecords, 3000);
    EXPECT_EQ(differing, 0) << "records whose flags differ, e.g." << examples;
}

TEST(MoleculeRings, RDKitRingCountsOnSharedRecords) {
    if (!std::filesystem::exists(SharedDir() + "/bench/nci5k.sdf"))
        GTEST_SKIP() << "no shared data";
    std::map<std::pair<std::string, std::int32_t>, std::int32_t> expected;
    {
        std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/rings/num_rings.tsv");
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            std::istringstream cells(line);
            std::string file;
            std::int32_t record = 0, rings = 0;
            cells >> file >> record >> rings;
            expected[{file, record}] = rings;
        }
    }
    ASSERT_GT(expected.size(), 5000u);
    std::int32_t compared = 0, differing = 0;
    std::string examples;
    Molecule mol;
    MolRings rings;
    ForEachSharedRecord([&](const std::string& file, std::int32_t index, const TCTab& t) {
        const auto it = expected.find({file, index});
        if (it == expected.end()) return;
        FromCTab(t, mol);
        FindRings(mol, rings);
        ++compared;
        if (rings.Count() != it->second && ++differing <= 5)
            examples += " " + file + "#" + std::to_string(index) + " (" +
                        std::to_string(rings.Count()) + " for " + std::to_string(it->second) + ")";
        // The table's cycle rank where the table counts one piece.
        EXPECT_LE(rings.CycleRank, rings.Count());
    });
    EXPECT_GT(compared, 5000);
    EXPECT_EQ(differing, 0) << "e.g." << examples;
}

// Structures beyond the table: the aromatic atoms RDKit finds (RDKit 2022, default model).
// 'q' marks an atom where the models differ on purpose (docs/analysis-rings-search.md): the
// outer carbons of a porphyrin's two pyrrolenine rings are aromatic here (the ring with the
// inner macrocycle holds 4n+2 electrons) and not in RDKit.
TEST(MoleculeAromaticity, LargeStructuresAgreeWithRDKit) {
    const struct {
        const char* Name;
        const char* Smiles;
        const char* RDKit;  // per atom: 1 when RDKit calls it aromatic, q (see above)
        std::int32_t Rings;
    } cases[] = {
        {"tetrakis(3,5-dimethoxyphenyl)porphyrin",
         "COc1cc(OC)cc(c1)-c1c2ccc(n2)c(-c2cc(OC)cc(OC)c2)c2ccc([nH]2)c(-c2cc(OC)cc(OC)c2)c2ccc("
         "n2)c(-c2cc(OC)cc(OC)c2)c2ccc1[nH]2",
         "001110011111qq111111001100111111111100110011qq111111001100111111", 9},
        {"cyclo(Trp-Phe-Tyr-Trp-Phe-Tyr)",
         "O=C1NC(Cc2c[nH]c3ccccc23)C(=O)NC(Cc2ccccc2)C(=O)NC(Cc2ccc(O)cc2)C(=O)NC(Cc2c[nH]"
         "c3ccccc23)C(=O)NC(Cc2ccccc2)C(=O)NC1Cc1ccc(O)cc1",
         "00000111111111000001111110000011110110000011111111100000111111000001111011", 9},
        {"aryl chain with pyridine, thiophene, furan, pyrrole, naphthalene",
         "c1ccc(cc1)-c1ccc(cc1)-c1ccc(s1)-c1ccc(cc1)-c1ccncc1-c1ccc(o1)-c1ccc(cc1)-c1ccc2ccccc2"
         "c1-c1ccc(cc1)-c1cc[nH]c1-c1ccc(cc1)-c1ccccc1",
         "11111111111111111111111111111111111111111111111111111111111111111111111"
         "11",
         13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const Molecule mol = FromSmiles(c.Smiles);
        ASSERT_EQ(mol.AtomCount(), static_cast<std::int32_t>(std::string(c.RDKit).size()));
        ASSERT_GT(mol.AtomCount(), MaxAtoms);
        MolAromaticity arom;
        PerceiveAromaticity(mol, arom);
        for (std::int32_t a = 0; a < mol.AtomCount(); ++a)
            EXPECT_EQ(arom.Atoms[a] != 0, c.RDKit[a] != '0') << "atom " << a;
        MolRings rings;
        FindRings(mol, rings);
        EXPECT_EQ(rings.Count(), c.Rings);
    }
}

// GF(2) rank of bond sets given as bit rows (at most 64 bonds).
std::int32_t Rank(std::vector<std::uint64_t> Rows) {
    std::int32_t rank = 0;
    for (std::size_t i = 0; i < Rows.size(); ++i) {
        if (Rows[i] == 0) continue;
        ++rank;
        const std::uint64_t pivot = Rows[i] & -Rows[i];
        for (std::size_t j = i + 1; j < Rows.size(); ++j)
            if (Rows[j] & pivot) Rows[j] ^= Rows[i];
    }
    return rank;
}

// Random graphs of up to 12 atoms against a plain reference: every simple cycle listed by a
// depth-first walk, a minimum cycle basis picked from them shortest first. The rings found must
// be cycles of the graph, span the cycle space, and hold a basis of the minimum's sizes; the
// ring bonds are those whose removal leaves their atoms connected.
TEST(MoleculeRings, RandomGraphsAgainstAllCycles) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 400; ++trial) {
        const int n = 3 + static_cast<int>(rng() % 10);
        Molecule mol;
        for (int a = 0; a < n; ++a) mol.AddAtom(MolAtom{.Element = 6});
        std::vector<std::vector<int>> bondId(n, std::vector<int>(n, -1));
        auto add = [&](int a, int b) {
            if (a == b || bondId[a][b] >= 0 || mol.Degree(a) >= 4 || mol.Degree(b) >= 4) return;
            bondId[a][b] = bondId[b][a] = mol.AddBond(a, b, 1);
        };
        for (int a = 1; a < n; ++a)
            if (rng() % 8 != 0) add(a, static_cast<int>(rng() % a));  // now and then two pieces
        const int extra = static_cast<int>(rng() % 6);
        for (int e = 0; e < extra; ++e)
            add(static_cast<int>(rng() % n), static_cast<int>(rng() % n));
        // All simple cycles, each once: from its lowest atom, second atom below the last.
        std::vector<std::pair<int, std::uint64_t>> cycles;
        std::vector<int> path;
        std::function<void(int, std::uint64_t)> walk = [&](int a, std::uint64_t used) {
            for (int k = 0; k < mol.Degree(a); ++k) {
                const int b = mol.Neighbor(a, k);
                if (b == path[0] && path.size() >= 3 && path[1] < path.back()) {
                    std::uint64_t bonds = std::uint64_t{1} << bondId[a][b];
                    for (std::size_t i = 0; i + 1 < path.size(); ++i)
                        bonds |= std::uint64_t{1} << bondId[path[i]][path[i + 1]];
                    cycles.push_back({static_cast<int>(path.size()), bonds});
                }
                if (b <= path[0] || (used >> b) & 1) continue;
                path.push_back(b);
                walk(b, used | (std::uint64_t{1} << b));
                path.pop_back();
            }
        };
        for (int s = 0; s < n; ++s) {
            path.assign(1, s);
            walk(s, std::uint64_t{1} << s);
        }
        std::stable_sort(cycles.begin(), cycles.end());
        std::vector<std::uint64_t> basis;
        std::vector<int> minimum;
        for (const auto& [size, bonds] : cycles) {
            basis.push_back(bonds);
            if (Rank(basis) == static_cast<std::int32_t>(basis.size()))
                minimum.push_back(size);
            else
                basis.pop_back();
        }

        MolRings rings;
        FindRings(mol, rings);
        SCOPED_TRACE(trial);
        ASSERT_EQ(rings.CycleRank, static_cast<std::int32_t>(minimum.size()));
        std::vector<std::pair<int, std::uint64_t>> found;
        for (std::int32_t k = 0; k < rings.Count(); ++k) {
            const auto ring = rings.Ring(k);
            std::uint64_t bonds = 0, atoms = 0;
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const int a = ring[i], b = ring[(i + 1) % ring.size()];
                ASSERT_GE(bondId[a][b], 0) << "ring " << k << " steps off the bonds";
                bonds |= std::uint64_t{1} << bondId[a][b];
                atoms |= std::uint64_t{1} << a;
            }
            ASSERT_EQ(std::popcount(atoms), static_cast<int>(ring.size()));
            found.push_back({static_cast<int>(ring.size()), bonds});
        }
        std::stable_sort(found.begin(), found.end());
        std::vector<std::uint64_t> picked;
        std::vector<int> sizes;
        for (const auto& [size, bonds] : found) {
            picked.push_back(bonds);
            if (Rank(picked) == static_cast<std::int32_t>(picked.size()))
                sizes.push_back(size);
            else
                picked.pop_back();
        }
        EXPECT_EQ(sizes, minimum);
        std::uint64_t onCycle = 0;
        for (const auto& c : cycles) onCycle |= c.second;
        for (std::int32_t b = 0; b < mol.BondCount(); ++b)
            EXPECT_EQ(rings.BondInRing[b] != 0, ((onCycle >> b) & 1) != 0) << "bond " << b;
        std::vector<std::int32_t> piece;
        const std::int32_t pieces = FindPieces(mol, piece);
        EXPECT_EQ(rings.CycleRank, mol.BondCount() - n + pieces);
    }
}

}  // namespace
}  // namespace qel
