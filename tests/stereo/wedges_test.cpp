// Configurations from SMILES kept in molfiles: laid out in 2D, written with the parities and
// the wedges chosen for them, read back to the same configuration; and the real records' stereo
// through SD -> SMILES -> SD -> SMILES.
#include <gtest/gtest.h>
#include <qel/analysis.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/smiles.h>
#include <qel/stereo.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "stereo/stereo_helpers.h"

namespace {

using stereo_test::Summarise;
using stereo_test::Summary;

qel::Molecule FromSmiles(const std::string& s) {
    qel::Molecule m;
    qel::SmilesError err;
    EXPECT_TRUE(qel::ReadSmiles(s, m, &err)) << s << ": " << err.Message;
    return m;
}

// 2D coordinates from the table's layout, copied onto the Molecule (atoms in one order);
// false for a molecule the table cannot hold.
bool LayOut(qel::Molecule& Mol) {
    qel::TCTab tab;
    if (!qel::ToCTab(Mol, tab) || !qel::Compute2DCoords(tab)) return false;
    qel::Molecule drawn;
    qel::FromCTab(tab, drawn);
    if (drawn.AtomCount() != Mol.AtomCount()) return false;
    for (std::int32_t a = 0; a < Mol.AtomCount(); ++a) {
        Mol.Atom(a).X = drawn.Atom(a).X;
        Mol.Atom(a).Y = drawn.Atom(a).Y;
        Mol.Atom(a).Z = 0;
    }
    Mol.Dimension = 2;
    return true;
}

qel::Molecule ThroughMolfile(const qel::Molecule& Mol, std::string* Text = nullptr) {
    std::string text;
    qel::AppendSDRecord(Mol, text);
    qel::Molecule back;
    std::string error;
    EXPECT_TRUE(qel::ReadMolfile(text, back, &error)) << error << "\n" << text;
    if (Text != nullptr) *Text = text;
    return back;
}

Summary Centres(const Summary& All) {
    Summary out;
    for (const auto& [key, v] : All)
        if (key.size() == 1) out[key] = v;
    return out;
}

// The V2000 parity field of each atom line.
std::vector<int> Parities(const std::string& Text, std::int32_t Atoms) {
    std::istringstream in(Text);
    std::string line;
    for (int i = 0; i < 4; ++i) std::getline(in, line);
    std::vector<int> out;
    for (std::int32_t a = 0; a < Atoms && std::getline(in, line); ++a)
        out.push_back(line.size() >= 42 ? std::stoi(line.substr(39, 3)) : -1);
    return out;
}

TEST(StereoWedges, SmilesCentresSurviveLayoutAndMolfile) {
    const struct {
        const char* Smiles;
        const char* Note;
    } cases[] = {
        {"C[C@H](N)C(=O)O", "L-alanine"},
        {"C[C@@H](N)C(=O)O", "D-alanine"},
        {"O[C@H](C(=O)O)[C@@H](O)C(=O)O", "meso-tartaric acid"},
        {"O[C@H](C(=O)O)[C@H](O)C(=O)O", "L-tartaric acid"},
        {"C[C@H]1CC[C@@H](C)CC1", "cis-1,4-dimethylcyclohexane: ring cis/trans"},
        {"C[C@H]1CC[C@H](C)CC1", "trans-1,4-dimethylcyclohexane"},
        {"C1CC[C@H]2CCCC[C@@H]2C1", "cis-decalin: every bond of the centres in a ring"},
        {"C1CC[C@H]2CCCC[C@H]2C1", "trans-decalin"},
        {"C[C@](F)(Cl)Br", "four substituents, no hydrogen"},
        {"[H][C@](C)(N)O", "a hydrogen atom"},
        {"C[S@](=O)CC", "a sulfoxide: a lone pair"},
        {"C[C@]12CC[C@H]3[C@@H](CCC4=CC(=O)CC[C@@]43C)[C@@H]1CC[C@@H]2O", "testosterone"},
        {"OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O", "glucopyranose: five ring centres"},
        {"C[C@H](O)/C=C/[C@@H](C)O", "two centres beside a double bond"},
        {"CC1(C)[C@@H]2CC[C@@]1(C)C(=O)C2", "camphor: bridgeheads"},
    };
    for (const auto& c : cases) {
        qel::Molecule m = FromSmiles(c.Smiles);
        const Summary want = Centres(Summarise(m));
        ASSERT_TRUE(LayOut(m)) << c.Note;
        std::string text;
        const qel::Molecule back = ThroughMolfile(m, &text);
        EXPECT_EQ(Centres(Summarise(back)), want) << c.Note << "\n" << text;
        // One wedge or hash per specified centre, its narrow end there, and the parity field.
        const qel::StereoPerception p = qel::PerceiveStereo(m);
        const std::vector<int> parity = Parities(text, m.AtomCount());
        for (const qel::TetrahedralStereo& centre : p.Centres) {
            if (centre.State != qel::StereoState::Specified) continue;
            int marks = 0;
            for (const qel::MolBond& b : back.Bonds())
                marks += b.A == centre.Atom &&
                         (b.Stereo == qel::BondStereo::Wedge || b.Stereo == qel::BondStereo::Hash);
            EXPECT_EQ(marks, 1) << c.Note << ": atom " << centre.Atom + 1 << "\n" << text;
            EXPECT_EQ(parity[static_cast<std::size_t>(centre.Atom)],
                      static_cast<int>(qel::MdlParity(centre)))
                << c.Note << ": atom " << centre.Atom + 1;
        }
        // Without coordinates the parity alone carries the configuration.
        qel::Molecule flat = FromSmiles(c.Smiles);
        EXPECT_EQ(Centres(Summarise(ThroughMolfile(flat))), want) << c.Note << " (no coordinates)";
    }
}

// Which bond carries the mark: outside rings where there is one, to an atom that is no
// stereocentre, the hydrogen atom first.
TEST(StereoWedges, ChosenBondsAreTheOnesPeersChoose) {
    const struct {
        const char* Smiles;
        std::int32_t Centre, Neighbour;  // 0-based atoms: the marked bond
    } cases[] = {
        {"C[C@H]1CC[C@@H](C)CC1", 1, 0},          // the methyl, not a ring bond
        {"O[C@H](C(=O)O)[C@@H](O)C(=O)O", 1, 0},  // the OH, not the other centre
        {"[H][C@](C)(N)O", 1, 0},                 // the hydrogen atom
        {"N[C@@H](CC)C(=O)O", 1, 0},              // the NH2: fewest connections
    };
    for (const auto& c : cases) {
        qel::Molecule m = FromSmiles(c.Smiles);
        ASSERT_TRUE(LayOut(m)) << c.Smiles;
        std::vector<qel::WedgeChoice> wedges;
        qel::ChooseWedges(m, qel::PerceiveStereo(m), wedges);
        bool found = false;
        for (const qel::WedgeChoice& w : wedges) {
            if (w.Centre != c.Centre) continue;
            found = true;
            const qel::MolBond& b = m.Bond(w.Bond);
            EXPECT_EQ(b.A == c.Centre ? b.B : b.A, c.Neighbour) << c.Smiles;
        }
        EXPECT_TRUE(found) << c.Smiles;
    }
    // A drawing's own wedges are kept: nothing is chosen for a centre that has one.
    qel::Molecule drawn = stereo_test::ReadFixture("l_alanine_2d");
    std::vector<qel::WedgeChoice> wedges;
    qel::ChooseWedges(drawn, qel::PerceiveStereo(drawn), wedges);
    EXPECT_TRUE(wedges.empty());
    std::string text;
    qel::AppendMolfile(drawn, text);
    qel::Molecule back;
    ASSERT_TRUE(qel::ReadMolfile(text, back));
    for (std::int32_t b = 0; b < drawn.BondCount(); ++b) EXPECT_EQ(back.Bond(b), drawn.Bond(b));
}

// Every real record with a stereo unit: its canonical isomeric SMILES read, laid out, written
// as SD and read again gives the same centres, and the same SMILES where the layout keeps the
// double bonds' geometry.
TEST(StereoWedges, RealRecordsThroughSmilesAndSdKeepTheirCentres) {
    const std::string shared = QEL_SHARED_DATA_DIR;
    if (!std::filesystem::exists(shared + "/real")) GTEST_SKIP() << "no real data at " << shared;
    int records = 0, beyondLayout = 0, centresKept = 0, sameSmiles = 0, doubleBondRecords = 0,
        centresOnly = 0, centresOnlySame = 0;
    std::vector<std::string> lost;
    for (const char* name : {"real/bzr.sdf", "real/cdk2.sdf", "real/egfr.sdf",
                             "real/first_200.props.sdf", "real/pubchem.200.sdf"}) {
        std::ifstream in(shared + "/" + name, std::ios::binary);
        qel::MoleculeReader reader(in);
        qel::Molecule mol;
        qel::SDRecord rec;
        while (reader.ReadNext(mol, rec)) {
            if (!rec.Good) continue;
            const qel::StereoPerception p = qel::PerceiveStereo(mol);
            bool specified = false, doubleBond = false;
            for (const auto& c : p.Centres) specified |= c.State == qel::StereoState::Specified;
            for (const auto& d : p.DoubleBonds)
                doubleBond |= d.State == qel::StereoState::Specified;
            if (!specified && !doubleBond) continue;
            EXPECT_TRUE(qel::StereoMayBeSpecified(mol)) << name << " " << rec.Index;
            const std::string smiles = qel::WriteSmiles(mol);
            qel::Molecule m = FromSmiles(smiles);
            if (!LayOut(m)) {  // beyond the table's layout
                ++beyondLayout;
                continue;
            }
            ++records;
            doubleBondRecords += doubleBond;
            centresOnly += !doubleBond;
            const qel::Molecule back = ThroughMolfile(m);
            const bool kept = Centres(Summarise(back)) == Centres(Summarise(m));
            centresKept += kept;
            if (!kept)
                lost.push_back(std::string(name) + " " + std::to_string(rec.Index) + ": centres");
            const bool same = qel::WriteSmiles(back) == smiles;
            sameSmiles += same;
            centresOnlySame += same && !doubleBond;
            if (!same)
                lost.push_back(std::string(doubleBond ? "(double bond) " : "") + std::string(name) +
                               " " + std::to_string(rec.Index) + ": " + smiles + " came back as " +
                               qel::WriteSmiles(back));
        }
    }
    std::cout << "records with stereo: " << records << " (" << beyondLayout
              << " more beyond the layout); centres kept: " << centresKept
              << "; same isomeric SMILES: " << sameSmiles << "; of the " << centresOnly
              << " without a specified double bond: " << centresOnlySame << "; of the "
              << doubleBondRecords << " with one: " << sameSmiles - centresOnlySame << '\n';
    for (const std::string& r : lost) std::cout << "  " << r << '\n';
    EXPECT_GT(records, 200);
    EXPECT_EQ(centresKept, records);
    // Double-bond geometry comes back where the layout draws it as given; that is the
    // layout's part, so only records whose stereo is all tetrahedral must give their string.
    EXPECT_EQ(centresOnlySame, centresOnly);
}

}  // namespace
