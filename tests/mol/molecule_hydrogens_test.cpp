// Folding explicit hydrogens of a Molecule and its composition, against the SD reader's folding
// into the table on the real files.
#include <gtest/gtest.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using qel::Molecule;

std::string SharedFile(const std::string& name) {
    const char* env = std::getenv("QEL_SHARED_DATA_DIR");
    return std::string(env != nullptr ? env : QEL_SHARED_DATA_DIR) + "/" + name;
}

std::string Formula(const Molecule& m) {
    return qel::CompositionFormula(qel::MoleculeComposition(m));
}

TEST(MoleculeHydrogens, FoldLikeTheSDReaderOnRealFiles) {
    std::int32_t compared = 0, folded = 0;
    for (const char* name : {"real/egfr.sdf", "real/cdk2.sdf", "real/pubchem.200.sdf"}) {
        const std::string path = SharedFile(name);
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " absent";
        std::ifstream in(path, std::ios::binary);
        std::stringstream buf;
        buf << in.rdbuf();
        const std::string text = buf.str();

        qel::MoleculeReader molecules(text);
        qel::SDReaderParams params;
        params.FoldHydrogens = true;
        qel::SDFileReader tables(text, params);
        Molecule m;
        qel::TCTab t;
        qel::SDRecord rm, rt;
        while (molecules.ReadNext(m, rm)) {
            ASSERT_TRUE(tables.ReadNext(t, rt));
            if (!rm.Good || !rt.Good) continue;
            const std::string before = Formula(m);
            Molecule f = m;
            folded += qel::FoldHydrogens(f);
            // The formula stays; no hydrogen atom bound to one heavy atom is left.
            EXPECT_EQ(Formula(f), before) << name << " " << rm.Index;
            EXPECT_EQ(Formula(f), qel::CompositionFormula(qel::TableComposition(t)))
                << name << " " << rm.Index;
            EXPECT_EQ(f.BondCount(), m.BondCount() - (m.AtomCount() - f.AtomCount()));
            EXPECT_EQ(f.AtomCount(), t.AtomsInTable()) << name << " " << rm.Index;
            for (std::int32_t b = 0; b < f.BondCount(); ++b) {
                ASSERT_GE(f.Bond(b).A, 0);
                ASSERT_LT(f.Bond(b).A, f.AtomCount());
                ASSERT_LT(f.Bond(b).B, f.AtomCount());
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 500);
    EXPECT_GT(folded, 1000);
}

TEST(MoleculeHydrogens, KeepsWhatIsNoPlainHydrogen) {
    // C1 with H2 (plain), D3, H4 on a wedge, H5 and H6 bound to each other; C7 labelled "R1"
    // after the hydrogens, N8 with a stated count of 1 and hydrogen H9, N10+ with H11.
    Molecule m;
    auto atom = [&](std::uint8_t z, std::uint16_t mass = 0) {
        qel::MolAtom a;
        a.Element = z;
        a.MassNumber = mass;
        return m.AddAtom(a);
    };
    const auto c1 = atom(6), h2 = atom(1), d3 = atom(1, 2), h4 = atom(1), h5 = atom(1),
               h6 = atom(1), c7 = atom(6), n8 = atom(7), h9 = atom(1), n10 = atom(7), h11 = atom(1);
    m.AddBond(c1, h2, 1);
    m.AddBond(c1, d3, 1);
    m.AddBond(c1, h4, 1, qel::BondStereo::Wedge);
    m.AddBond(h5, h6, 1);
    m.AddBond(c1, c7, 1);
    m.AddBond(c7, n8, 1);
    m.AddBond(n8, h9, 1);
    m.AddBond(c7, n10, 1);
    m.AddBond(n10, h11, 1);
    m.Atom(n10).Charge = 1;
    m.SetAtomLabel(c7, "R1");
    m.Atom(n8).StatedHydrogens = 1;
    m.UpdateImplicitHydrogens();
    const std::string before = Formula(m);

    EXPECT_EQ(qel::FoldHydrogens(m), 2);  // H2 and H9
    ASSERT_EQ(m.AtomCount(), 9);
    EXPECT_NE(m.FindBond(7, 8), -1);  // N10+ keeps H11
    EXPECT_EQ(Formula(m), before);
    EXPECT_EQ(m.AtomLabel(5), "R1");  // C7 is now atom 5
    EXPECT_EQ(m.Atom(6).Element, 7);
    EXPECT_EQ(m.Atom(6).StatedHydrogens, 2);
    EXPECT_EQ(m.Atom(6).ImplicitHydrogens, 2);
    EXPECT_EQ(m.FindBond(0, 2), 1);  // the wedge to H4 stays
    EXPECT_EQ(m.Bond(1).Stereo, qel::BondStereo::Wedge);
    EXPECT_NE(m.FindBond(3, 4), -1);  // H5-H6
    EXPECT_EQ(qel::FoldHydrogens(m), 0);
}

}  // namespace
