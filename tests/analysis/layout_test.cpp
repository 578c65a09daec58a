// The 2D layout of the molecule model: double-bond geometry kept (chains, rings of 8 or more,
// SD -> SMILES -> SD of real records), "either" where none was given, molecules of 10,000
// atoms, and the share of real records drawn with close atoms or crossing bonds.
#include <gtest/gtest.h>
#include <qel/analysis.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/stereo.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "analysis/coords2d.h"

namespace qel {
namespace {

Molecule FromSmiles(const std::string& s) {
    Molecule m;
    EXPECT_TRUE(ReadSmiles(s, m)) << s;
    return m;
}

layout2d::Faults Faults(const Molecule& m, double close) {
    layout2d::Graph g;
    layout2d::BuildGraph(m, g);
    std::vector<layout2d::Point> p(static_cast<std::size_t>(m.AtomCount()));
    for (std::int32_t a = 0; a < m.AtomCount(); ++a)
        p[static_cast<std::size_t>(a)] = {m.Atom(a).X / 1.5, m.Atom(a).Y / 1.5};
    return layout2d::CountFaults(g, p, close);
}

// Per double bond of the perception: -1 not specified, 0 cis, 1 trans (refs as perceived).
std::vector<int> Geometry(const Molecule& m) {
    std::vector<int> out;
    for (const DoubleBondStereo& d : PerceiveStereo(m).DoubleBonds)
        out.push_back(d.State == StereoState::Specified ? d.Trans : -1);
    return out;
}

// The geometry SMILES gives, read back from the drawing alone (the "/" "\" marks removed).
TEST(MoleculeLayout, DrawsTheDoubleBondGeometryItIsGiven) {
    const char* cases[] = {
        "F/C=C/F",
        "F/C=C\\F",
        "C/C=C/C=C\\C",
        "CC/C(C)=C(\\F)Cl",
        "OC(=O)/C=C\\C(=O)O",
        "c1ccccc1/C=C\\c1ccccc1",
        "c1ccccc1/C=C/c1ccccc1",
        "C/C=N/O",
        "CC(C)(C)/C=C\\C(C)(C)C",
        // rings of 8 or more, trans and cis
        "C1CCC/C=C/CC1",
        "C1CCC/C=C\\CC1",
        "C1CCCC/C=C/CCCCC1",
        "C1CC/C=C/CCCC/C=C/CCC1",
        "C1CC/C=C/CCCC/C=C\\CCC1",
        "CC1CCCCCC/C(C)=C/CCC1",
        "O=C1CCCCC/C=C/CCCCCCCCO1",
        "C/C=C/C=C/C=C/C=C/C=C/C=C/C",
        "C\\C=C/C=C\\C=C/C=C\\C=C/C=C\\C",
    };
    for (const char* s : cases) {
        Molecule m = FromSmiles(s);
        const std::vector<int> given = Geometry(m);
        ASSERT_TRUE(Compute2DCoords(m)) << s;
        for (std::int32_t b = 0; b < m.BondCount(); ++b)
            if (m.Bond(b).Stereo == BondStereo::Up || m.Bond(b).Stereo == BondStereo::Down)
                m.Bond(b).Stereo = BondStereo::None;
        EXPECT_EQ(Geometry(m), given) << s;
        EXPECT_EQ(Faults(m, 0.5).CloseAtoms, 0) << s;
        EXPECT_EQ(Faults(m, 0.5).Crossings, 0) << s;
    }
}

TEST(MoleculeLayout, LeavesAnOpenGeometryMarkedEither) {
    Molecule m = FromSmiles("CC=CC(/C=C/C)C1CCCCC=CCC1");
    ASSERT_TRUE(Compute2DCoords(m));
    const StereoPerception st = PerceiveStereo(m);
    int either = 0, given = 0;
    for (const DoubleBondStereo& d : st.DoubleBonds) {
        either += d.State == StereoState::Either;
        given += d.State == StereoState::Specified;
    }
    EXPECT_EQ(either, 2);  // C=C of the chain and of the nine-ring
    EXPECT_EQ(given, 1);
    std::string sd;
    AppendSDRecord(m, sd);
    Molecule back;
    ASSERT_TRUE(ReadMolfile(sd, back));
    EXPECT_EQ(Geometry(back), Geometry(m));
}

// Wedges of an old drawing survive a new layout as statements of their atoms, whichever way
// the old drawing was turned.
TEST(MoleculeLayout, KeepsCentresDrawnWithWedges) {
    for (const double mirror : {1.0, -1.0}) {
        Molecule m = FromSmiles("CC(N)C(=O)O");
        ASSERT_TRUE(Compute2DCoords(m));
        for (MolAtom& a : m.Atoms()) a.X *= mirror;
        const std::int32_t bond = m.FindBond(1, 2);
        ASSERT_GE(bond, 0);
        m.Bond(bond) = {1, 2, 1, BondStereo::Wedge};
        const StereoPerception drawn = PerceiveStereo(m);
        ASSERT_EQ(drawn.Centres.size(), 1u);
        ASSERT_EQ(drawn.Centres[0].State, StereoState::Specified);
        ASSERT_TRUE(Compute2DCoords(m));
        EXPECT_EQ(m.Bond(bond).Stereo, BondStereo::None);
        const StereoPerception laid = PerceiveStereo(m);
        ASSERT_EQ(laid.Centres.size(), 1u);
        EXPECT_EQ(laid.Centres[0].State, StereoState::Specified);
        EXPECT_EQ(laid.Centres[0].Neighbors, drawn.Centres[0].Neighbors);
        EXPECT_EQ(laid.Centres[0].Clockwise, drawn.Centres[0].Clockwise) << mirror;
    }
    Molecule empty;
    EXPECT_FALSE(Compute2DCoords(empty));
}

// SD -> SMILES -> layout -> SD keeps the isomeric SMILES, double bonds given or left open.
TEST(MoleculeLayout, RealRecordsKeepTheirDoubleBondsThroughSmiles) {
    const std::filesystem::path root(QEL_SHARED_DATA_DIR);
    const struct {
        const char* file;
        std::vector<int> records;
    } sets[] = {{"real/pubchem.200.sdf", {8, 11, 14}}, {"real/first_200.props.sdf", {70, 78, 84}}};
    int checked = 0;
    for (const auto& set : sets) {
        std::ifstream in(root / set.file, std::ios::binary);
        if (!in) continue;
        MoleculeReader reader(in);
        Molecule m;
        SDRecord rec;
        for (int index = 1; reader.ReadNext(m, rec); ++index) {
            if (std::find(set.records.begin(), set.records.end(), index) == set.records.end())
                continue;
            const std::string smiles = WriteSmiles(m);
            Molecule laid = FromSmiles(smiles);
            ASSERT_TRUE(Compute2DCoords(laid));
            std::string sd;
            AppendSDRecord(laid, sd);
            Molecule back;
            ASSERT_TRUE(ReadMolfile(sd, back));
            EXPECT_EQ(WriteSmiles(back), smiles) << set.file << " record " << index;
            ++checked;
        }
    }
    if (checked == 0) GTEST_SKIP() << "shared data not found";
    EXPECT_EQ(checked, 6);
}

// Bridged systems and cages a chemist draws without crossings: morphine, cubane, adamantane,
// norbornane, camphor, bicyclo[2.2.2]octane, a steroid, quinuclidine, twistane-like cages.
TEST(MoleculeLayout, DrawsBridgedSystemsAndCagesWithoutFaults) {
    const char* cases[] = {
        "CN1CC[C@]23c4c5ccc(O)c4O[C@H]2[C@@H](O)C=C[C@H]3[C@H]1C5",
        "C12C3C4C1C5C2C3C45",
        "C1C2CC3CC1CC(C2)C3",
        "C1CC2CCC1C2",
        "CC1(C)C2CCC1(C)C(=O)C2",
        "C1CC2CCC1CC2",
        "C[C@]12CC[C@H]3[C@@H](CCC4=CC(=O)CC[C@@]34C)[C@@H]1CC[C@@H]2O",
        "C1CN2CCC1CC2",
        "OC(=O)C12CC3CC(CC(C3)C1)C2",
    };
    for (const char* s : cases) {
        Molecule m = FromSmiles(s);
        ASSERT_TRUE(Compute2DCoords(m)) << s;
        const layout2d::Faults f = Faults(m, 0.3);
        EXPECT_EQ(f.CloseAtoms, 0) << s;
        EXPECT_EQ(f.Crossings, 0) << s;
    }
}

// Large molecules: a peptide of 10,000 atoms and a chain of linked rings, laid out with
// unit bonds and almost no faults.
TEST(MoleculeLayout, LaysOutMoleculesOfTenThousandAtoms) {
    std::string peptide = "N";
    while (peptide.size() < 30000) peptide += "C(Cc1ccc(O)cc1)C(=O)NC(C)C(=O)NC(CCCCN)C(=O)N";
    peptide += "CC(=O)O";
    std::string rings;
    for (int i = 0; i < 1700; ++i) rings += "c1ccc(cc1)";
    rings += "C";
    for (const std::string& s : {peptide, rings}) {
        Molecule m = FromSmiles(s);
        ASSERT_GT(m.AtomCount(), 10000);
        ASSERT_TRUE(Compute2DCoords(m));
        double worst = 0;
        for (const MolBond& b : m.Bonds())
            worst = std::max(worst, std::abs(std::hypot(m.Atom(b.A).X - m.Atom(b.B).X,
                                                        m.Atom(b.A).Y - m.Atom(b.B).Y) -
                                             1.5));
        EXPECT_LT(worst, 0.01);
        const layout2d::Faults f = Faults(m, 0.3);
        EXPECT_LT(f.CloseAtoms + f.Crossings, m.AtomCount() / 100)
            << f.CloseAtoms << " " << f.Crossings;
    }
}

// The benchmark set laid out from SMILES: records with atoms nearer than 0.3 bond lengths or
// with crossing bonds.
TEST(MoleculeLayout, FewRealRecordsDrawnWithFaults) {
    std::ifstream in(std::filesystem::path(QEL_SHARED_DATA_DIR) / "bench" / "nci5k.sdf",
                     std::ios::binary);
    if (!in) GTEST_SKIP() << "shared data not found";
    MoleculeReader reader(in);
    Molecule m;
    SDRecord rec;
    int judged = 0, close = 0, crossing = 0, bad = 0, shown = 0;
    while (reader.ReadNext(m, rec)) {
        if (m.AtomCount() < 2) continue;
        const std::string smiles = WriteSmiles(m);
        Molecule laid = FromSmiles(smiles);
        ASSERT_TRUE(Compute2DCoords(laid));
        const layout2d::Faults f = Faults(laid, 0.3);
        ++judged;
        close += f.CloseAtoms > 0;
        crossing += f.Crossings > 0;
        if (f.CloseAtoms + f.Crossings > 0) {
            ++bad;
            if (++shown <= 10) std::printf("  faulty: %s\n", smiles.c_str());
        }
    }
    std::printf("  %d of %d records drawn with faults (%d with close atoms, %d with crossings)\n",
                bad, judged, close, crossing);
    EXPECT_LT(bad * 100, judged);
}

}  // namespace
}  // namespace qel
