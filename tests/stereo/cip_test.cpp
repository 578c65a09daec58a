// CIP labels: classic cases with known descriptors (each checked against RDKit's new
// labeller), the labels of the drawn fixtures in many atom orders, the node budget, and a few
// real records against RDKit (tests/data/cip_reference.tsv, made by
// tests/data/make_cip_reference.py).
#include <gtest/gtest.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/stereo.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "stereo_helpers.h"

namespace {

using qel::CipLabel;
using namespace stereo_test;

std::string LabelsOf(const std::string& Smiles) {
    qel::Molecule m;
    EXPECT_TRUE(qel::ReadSmiles(Smiles, m)) << Smiles;
    return qel::CipLabelText(m);
}

TEST(Cip, ClassicCases) {
    struct Case {
        const char* Name;
        const char* Smiles;
        const char* Labels;
    };
    const Case cases[] = {
        {"L-alanine", "N[C@@H](C)C(=O)O", "2S"},
        {"D-alanine", "N[C@H](C)C(=O)O", "2R"},
        {"(R)-CHFClBr", "F[C@H](Cl)Br", "2R"},
        {"(S)-CHFClBr", "F[C@@H](Cl)Br", "2S"},
        {"L-(2R,3R)-tartaric acid", "O[C@@H](C(=O)O)[C@@H](O)C(=O)O", "2R,6R"},
        {"meso-(2R,3S)-tartaric acid", "O[C@@H](C(=O)O)[C@H](O)C(=O)O", "2R,6S"},
        {"(E)-2-butene", "C/C=C/C", "2E"},
        {"(Z)-2-butene", "C/C=C\\C", "2Z"},
        {"(Z)-cyclooctene", "C1CCC/C=C\\CC1", "5Z"},
        {"oxime: O before the lone pair", "C/C(CC)=N/O", "2Z"},
        // Rule 2: D before H, and CD3 before CH3.
        {"(R)-ethanol-1-d", "C[C@@H]([2H])O", "2R"},
        {"(S)-ethanol-1-d", "C[C@H]([2H])O", "2S"},
        // The lone pair of a sulfoxide or phosphine, as RDKit reads it: in the neighbours'
        // place of a hydrogen after the one before the centre, else after all of them.
        {"sulfoxide, S after a neighbour", "C[S@](=O)CC", "2S"},
        {"sulfoxide, S written first", "[S@](C)(=O)CC", "1S"},
        {"sulfoxide, S first, O next", "[S@](=O)(C)CC", "1R"},
        {"phosphine written first", "[P@](C)(CC)c1ccccc1", "1R"},
        {"butan-2-ol-1,1,1-d3", "[2H]C([2H])([2H])[C@@H](C)O", "5R"},
        // Duplicates of double bonds: CH=O (O, O, H) before CH2OH (O, H, H).
        {"D-glyceraldehyde", "OC[C@@H](O)C=O", "3R"},
        {"(R)-1-phenylethanol", "C[C@@H](O)c1ccccc1", "2R"},
        // Rule 3: a Z branch before an E branch.
        {"(2E,4R,5Z)-4-methylhepta-2,5-diene", "C/C=C/[C@@H](C)/C=C\\C", "4R;2E,6Z"},
        // Rule 4b and 5: pseudo-asymmetric centres (r/s) and ring cis/trans pairs.
        {"ribitol-like 2,3,4-trihydroxyglutaric acid", "OC(=O)[C@H](O)[C@H](O)[C@H](O)C(=O)O",
         "4R,6r,8S"},
        {"(2R,3s,4S)-pentane-2,3,4-triol", "C[C@H](O)[C@H](O)[C@@H](C)O", "2S,4s,6R"},
        {"cis-1,4-dimethylcyclohexane", "C[C@H]1CC[C@@H](C)CC1", "2s,5s"},
        {"trans-1,4-dimethylcyclohexane", "C[C@H]1CC[C@H](C)CC1", "2r,5r"},
        // The ring branches differ through a chiral substituent: chiral (like/unlike), not r/s.
        {"4-(1-hydroxyethyl)cyclohexanol", "C[C@@H](O)[C@H]1CC[C@H](O)CC1", "2R,4r,7R"},
        {"testosterone", "C[C@]12CC[C@H]3[C@H]([C@@H]1CC[C@@H]2O)CCC4=CC(=O)CC[C@]34C",
         "2S,5S,6R,7S,10S,20R"},
        // Fluorenone oxime: the ring carbons on C=N are alike in every Kekule form (Rule 1b
        // compares ring closures, not the duplicates of the ring double bonds); with a CH2 in
        // the ring they differ.
        {"fluorenone oxime", "O/N=C1/c2ccccc2-c2ccccc21", ""},
        {"fluorenone oxime, one Kekule form", "O/N=C1/C2=CC=CC=C2C2=CC=CC=C12", ""},
        {"fluorenone oxime, another", "O/N=C1/C2=C(C=CC=C2)C2=C1C=CC=C2", ""},
        {"ring-expanded oxime", "O/N=C1/c2ccccc2-c2ccccc2C1", "2E"},
        // Not labelled: no configuration, or two ligands alike.
        {"unspecified centre", "NC(C)C(=O)O", ""},
        {"glycerol", "OCC(O)CO", ""},
        {"dimethyl sulfoxide", "C[S@](=O)C", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LabelsOf(c.Smiles), c.Labels) << c.Name;
}

// C[S@](=O)CC as built by hand (the lone pair in the hydrogen's place): O, ethyl, methyl,
// lone pair; RDKit gives S.
TEST(Cip, SulfoxideLonePairRanksLast) {
    const qel::Molecule m = Build({6, 16, 8, 6, 6}, {{0, 1}, {1, 2, 2}, {1, 3}, {3, 4}},
                                  {{1, qel::AtomStereo::Clockwise}});
    EXPECT_EQ(qel::CipLabelText(m), "2S");
}

// The labels of each drawn fixture (2D wedges, 3D with and without hydrogen atoms) are the
// SMILES cases' and stay with their atoms in any atom and bond order.
TEST(Cip, FixturesInRandomOrders) {
    struct Case {
        const char* Fixture;
        std::vector<CipLabel> Labels;  // the sorted labels expected
    };
    const Case cases[] = {
        {"l_alanine_2d", {CipLabel::S}},
        {"l_alanine_3d", {CipLabel::S}},
        {"l_alanine_3d_noh", {CipLabel::S}},
        {"meso_tartaric_2d", {CipLabel::R, CipLabel::S}},
        {"meso_tartaric_3d", {CipLabel::R, CipLabel::S}},
        {"l_tartaric_2d", {CipLabel::R, CipLabel::R}},
        {"cis_dimethylcyclohexane_2d", {CipLabel::s, CipLabel::s}},
        {"trans_dimethylcyclohexane_3d", {CipLabel::r, CipLabel::r}},
        {"e_butene_2d", {CipLabel::E}},
        {"z_butene_3d_noh", {CipLabel::Z}},
        {"z_cyclooctene_3d", {CipLabel::Z}},
        {"e_cyclooctene_2d", {CipLabel::E}},
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        const qel::Molecule base = ReadFixture(c.Fixture);
        const qel::CipLabels want = qel::AssignCip(base);
        std::vector<CipLabel> found;
        for (const CipLabel l : want.Atoms)
            if (l != CipLabel::None) found.push_back(l);
        for (const CipLabel l : want.Bonds)
            if (l != CipLabel::None) found.push_back(l);
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.Labels) << c.Fixture;
        for (int round = 0; round < 20; ++round) {
            std::vector<std::int32_t> perm(static_cast<std::size_t>(base.AtomCount()));
            std::iota(perm.begin(), perm.end(), 0);
            std::shuffle(perm.begin(), perm.end(), rng);
            qel::Molecule m = Shuffle(base, perm, rng);
            m.UpdateImplicitHydrogens();
            const qel::CipLabels got = qel::AssignCip(m);
            for (std::int32_t a = 0; a < base.AtomCount(); ++a)
                ASSERT_EQ(got.Atoms[static_cast<std::size_t>(perm[static_cast<std::size_t>(a)])],
                          want.Atoms[static_cast<std::size_t>(a)])
                    << c.Fixture << " round " << round << " atom " << a;
            for (std::int32_t b = 0; b < m.BondCount(); ++b) {
                const qel::MolBond& bond = m.Bond(b);
                const std::vector<std::int32_t> inv = Inverse(perm);
                const std::int32_t old = base.FindBond(inv[static_cast<std::size_t>(bond.A)],
                                                       inv[static_cast<std::size_t>(bond.B)]);
                ASSERT_EQ(got.Bonds[static_cast<std::size_t>(b)],
                          want.Bonds[static_cast<std::size_t>(old)])
                    << c.Fixture << " round " << round << " bond " << b;
            }
        }
    }
}

// Random molecules (rings, double bonds, isotopes, random 2D and 3D drawings with wedges and
// hashes): the labels take anything and belong to the atoms, not to their numbering or the
// order of the bonds.
TEST(Cip, RandomMoleculesDoNotDependOnNumbering) {
    std::mt19937 rng(99);
    const std::uint8_t elements[] = {6, 6, 6, 6, 6, 6, 7, 7, 8, 16, 1, 9, 17};
    const qel::BondStereo marks[] = {qel::BondStereo::None, qel::BondStereo::None,
                                     qel::BondStereo::Wedge, qel::BondStereo::Hash};
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    int labelled = 0;
    for (int round = 0; round < 400; ++round) {
        qel::Molecule m;
        const int n = std::uniform_int_distribution<int>(2, 28)(rng);
        m.Dimension = round % 3 == 0 ? 3 : 2;
        for (int i = 0; i < n; ++i) {
            qel::MolAtom a;
            a.Element = elements[rng() % std::size(elements)];
            if (rng() % 8 == 0) a.MassNumber = a.Element == 1 ? 2 : a.Element == 6 ? 13 : 0;
            a.X = coord(rng);
            a.Y = coord(rng);
            a.Z = m.Dimension == 3 ? coord(rng) : 0.0;
            m.AddAtom(a);
        }
        const int extra = n > 3 ? static_cast<int>(rng() % 5) : 0;
        for (int i = 1; i < n + extra; ++i) {
            const auto a = static_cast<std::int32_t>(i < n ? i : rng() % n);
            const auto b = static_cast<std::int32_t>(i < n ? rng() % i : rng() % n);
            if (a == b || m.FindBond(a, b) >= 0) continue;
            const std::uint8_t order = rng() % 4 == 0 ? 2 : 1;
            m.AddBond(a, b, order,
                      order == 1 ? marks[rng() % std::size(marks)] : qel::BondStereo::None);
        }
        m.UpdateImplicitHydrogens();
        const qel::CipLabels want = qel::AssignCip(m);
        for (const CipLabel l : want.Atoms) labelled += l != CipLabel::None;
        for (const CipLabel l : want.Bonds) labelled += l != CipLabel::None;
        for (int shuffle = 0; shuffle < 3; ++shuffle) {
            std::vector<std::int32_t> perm(static_cast<std::size_t>(n));
            std::iota(perm.begin(), perm.end(), 0);
            std::shuffle(perm.begin(), perm.end(), rng);
            qel::Molecule s = Shuffle(m, perm, rng);
            s.UpdateImplicitHydrogens();
            const qel::CipLabels got = qel::AssignCip(s);
            const std::vector<std::int32_t> inv = Inverse(perm);
            for (std::int32_t a = 0; a < n; ++a)
                ASSERT_EQ(got.Atoms[static_cast<std::size_t>(perm[static_cast<std::size_t>(a)])],
                          want.Atoms[static_cast<std::size_t>(a)])
                    << "round " << round << " atom " << a;
            for (std::int32_t b = 0; b < s.BondCount(); ++b) {
                const qel::MolBond& bond = s.Bond(b);
                const std::int32_t old = m.FindBond(inv[static_cast<std::size_t>(bond.A)],
                                                    inv[static_cast<std::size_t>(bond.B)]);
                ASSERT_EQ(got.Bonds[static_cast<std::size_t>(b)],
                          want.Bonds[static_cast<std::size_t>(old)])
                    << "round " << round << " bond " << b;
            }
        }
    }
    EXPECT_GT(labelled, 100);
}

// A digraph budget too small for the steroid leaves its centres unlabelled and says so.
TEST(Cip, NodeBudgetGivesUpVisibly) {
    qel::Molecule m;
    ASSERT_TRUE(qel::ReadSmiles("C[C@]12CC[C@H]3[C@H]([C@@H]1CC[C@@H]2O)CCC4=CC(=O)CC[C@]34C", m));
    const qel::CipLabels small = qel::AssignCip(m, qel::CipParams{.MaxNodes = 20});
    EXPECT_GT(small.GaveUp, 0);
    for (std::int32_t a = 0; a < m.AtomCount(); ++a) {
        const CipLabel l = small.Atoms[static_cast<std::size_t>(a)];
        const CipLabel full = qel::AssignCip(m).Atoms[static_cast<std::size_t>(a)];
        EXPECT_TRUE(l == CipLabel::None || l == full) << a;
    }
    EXPECT_EQ(qel::AssignCip(m).GaveUp, 0);
}

// The labels by atom class (":n") rather than atom number, as the fixture writes them.
std::string LabelsByClass(const qel::Molecule& m) {
    const qel::CipLabels cip = qel::AssignCip(m);
    std::vector<std::pair<std::int32_t, CipLabel>> atoms, bonds;
    for (std::int32_t a = 0; a < m.AtomCount(); ++a)
        if (cip.Atoms[static_cast<std::size_t>(a)] != CipLabel::None)
            atoms.emplace_back(m.Atom(a).MapNumber, cip.Atoms[static_cast<std::size_t>(a)]);
    for (std::int32_t b = 0; b < m.BondCount(); ++b)
        if (cip.Bonds[static_cast<std::size_t>(b)] != CipLabel::None)
            bonds.emplace_back(
                std::min(m.Atom(m.Bond(b).A).MapNumber, m.Atom(m.Bond(b).B).MapNumber),
                cip.Bonds[static_cast<std::size_t>(b)]);
    std::sort(atoms.begin(), atoms.end());
    std::sort(bonds.begin(), bonds.end());
    std::string text[2];
    for (int k = 0; k < 2; ++k)
        for (const auto& [n, l] : k == 0 ? atoms : bonds)
            text[k] += (text[k].empty() ? "" : ",") + std::to_string(n) + qel::CipLabelName(l);
    if (text[0].empty() || text[1].empty()) return text[0] + text[1];
    return text[0] + ";" + text[1];
}

// Thirty molecules with three or more labels, each as four SMILES in different atom orders
// (tests/data/cip_random_smiles.tsv, made by tests/data/make_cip_random_smiles.py): every
// string gives RDKit's labels.
TEST(Cip, RandomAtomOrdersGiveRDKitsLabels) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/cip_random_smiles.tsv");
    std::string line;
    int compared = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("group\t", 0) == 0) continue;
        std::istringstream fields(line);
        std::string group, smiles, labels;
        fields >> group >> smiles >> labels;
        qel::Molecule m;
        ASSERT_TRUE(qel::ReadSmiles(smiles, m)) << smiles;
        EXPECT_EQ(LabelsByClass(m), labels) << "group " << group << ": " << smiles;
        ++compared;
    }
    EXPECT_EQ(compared, 120);
}

TEST(Cip, RealRecordsAgreeWithRDKit) {
    const std::string shared = QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared + "/real")) GTEST_SKIP() << "no real data at " << shared;
    std::ifstream ref(std::string(QEL_TEST_DATA_DIR) + "/cip_reference.tsv");
    std::string line;
    int compared = 0;
    while (std::getline(ref, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("file\t", 0) == 0) continue;
        std::istringstream fields(line);
        std::string file, labels;
        std::int64_t record = 0;
        fields >> file >> record >> labels;
        std::ifstream in(shared + "/" + file, std::ios::binary);
        qel::MoleculeReader reader(in);
        qel::Molecule mol;
        qel::SDRecord rec;
        for (std::int64_t k = 0; k < record; ++k) ASSERT_TRUE(reader.ReadNext(mol, rec)) << line;
        ASSERT_TRUE(rec.Good) << line;
        EXPECT_EQ(qel::CipLabelText(mol), labels) << file << " record " << record;
        ++compared;
    }
    EXPECT_GE(compared, 15);
}

}  // namespace
