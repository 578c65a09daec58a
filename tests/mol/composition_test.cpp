// The composition, CAS number, hydrogen folding and table of a Molecule against the table
// read from the same file: the formula functions give the same values for both models.
#include <gtest/gtest.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace qel {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::string SdText(const TCTab& Tab) {
    std::ostringstream out;
    TextFile w(out);
    WriteSDRecord(Tab, w);
    w.Flush();
    return out.str();
}

// Reads Text with both readers; Check sees every record that both read.
template <typename Check>
int ForBoth(const std::string& Text, bool Fold, Check check) {
    SDReaderParams params;
    params.FoldHydrogens = Fold;
    SDFileReader tables(std::string_view(Text), params);
    MoleculeReader molecules{std::string_view(Text)};
    TCTab tab;
    Molecule mol;
    SDRecord a, b;
    int both = 0;
    while (tables.ReadNext(tab, a)) {
        EXPECT_TRUE(molecules.ReadNext(mol, b));
        if (!a.Good || !b.Good) continue;
        if (Fold) FoldHydrogens(mol);
        check(tab, mol, a.Index);
        ++both;
    }
    return both;
}

std::vector<std::string> Files() {
    std::vector<std::string> files = {std::string(QEL_TEST_DATA_DIR) + "/hydrogen_cases.sdf",
                                      std::string(QEL_TEST_DATA_DIR) + "/io/explicit_hydrogens.sdf",
                                      std::string(QEL_EXAMPLES_DIR) + "/drugs.sdf"};
    for (const char* name : {"real/pubchem.200.sdf", "real/cdk2.sdf", "real/egfr.sdf",
                             "real/first_200.props.sdf", "bench/nci5k.sdf"}) {
        // QEL_SHARED_DATA_DIR in the environment names the shared files for another tree.
        const char* env = std::getenv("QEL_SHARED_DATA_DIR");
        const std::string path =
            std::string(env != nullptr ? env : QEL_SHARED_DATA_DIR) + "/" + name;
        if (std::filesystem::exists(path)) files.push_back(path);
    }
    return files;
}

TEST(MoleculeComposition, SameAsTheTableReadFromTheSameFile) {
    for (const std::string& file : Files()) {
        const std::string text = Slurp(file);
        int n = 0;  // records both read (the table's only after folding, for some files)
        for (const bool fold : {false, true}) {
            n +=
                ForBoth(text, fold, [&](const TCTab& tab, const Molecule& mol, std::int64_t index) {
                    const TComposition t = TableComposition(tab), m = MoleculeComposition(mol);
                    EXPECT_EQ(CompositionFormula(m), CompositionFormula(t)) << file << " " << index;
                    EXPECT_EQ(CompositionWeight(m), CompositionWeight(t)) << file << " " << index;
                    EXPECT_EQ(CompositionMonoisotopicMass(m), CompositionMonoisotopicMass(t))
                        << file << " " << index;
                    EXPECT_EQ(MoleculeCASNr(mol), tab.CASNrValue()) << file << " " << index;
                    // The table made from the Molecule is the table the reader made (valence
                    // fields and CAS number included; folded hydrogens dropped alike).
                    TCTab made;
                    ASSERT_TRUE(ToCTab(mol, made)) << file << " " << index;
                    EXPECT_EQ(SdText(made), SdText(tab)) << file << " " << index;
                });
        }
        EXPECT_GT(n, 0) << file;
    }
}

TEST(MoleculeComposition, CASNumberFromTheItemTheTableTakes) {
    const std::string text =
        "x\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
        "    0.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n"
        "> <casregnr>\n7732-18-5\n\n> <CAS_RN> (2)\n50-00-0\n\n>  <CAS_RN>\n50-00-1\n\n$$$$\n";
    Molecule mol;
    ASSERT_TRUE(ReadMolfile(text, mol));
    // The first item (any case); "(2)" after the name and a wrong check digit are not taken.
    EXPECT_EQ(MoleculeCASNr(mol), 7732185);
}

// Folding turns a parity when the hydrogen was not the highest-numbered neighbour: it becomes
// implicit, which counts as the highest.
TEST(FoldHydrogens, KeepsTheMeaningOfAParity) {
    const struct {
        int hydrogenAt;  // index of the H among atoms 1..4
        AtomStereo after;
    } cases[] = {
        {1, AtomStereo::Even}, {2, AtomStereo::Odd}, {3, AtomStereo::Even}, {4, AtomStereo::Odd}};
    for (const auto& c : cases) {
        Molecule mol;
        MolAtom centre;
        centre.Element = 6;
        centre.Stereo = AtomStereo::Odd;
        mol.AddAtom(centre);
        const std::uint8_t others[] = {9, 17, 35};
        int next = 0;
        for (int a = 1; a <= 4; ++a) {
            MolAtom x;
            x.Element = a == c.hydrogenAt ? 1 : others[next++];
            mol.AddAtom(x);
            mol.AddBond(0, a, 1);
        }
        mol.UpdateImplicitHydrogens();
        EXPECT_EQ(FoldHydrogens(mol), 1);
        ASSERT_EQ(mol.AtomCount(), 4);
        EXPECT_EQ(mol.Atom(0).Stereo, c.after) << "hydrogen at " << c.hydrogenAt;
        EXPECT_EQ(mol.Atom(0).ImplicitHydrogens, 1);
        EXPECT_EQ(CompositionFormula(MoleculeComposition(mol)), "CHBrClF");
        for (const MolBond& b : mol.Bonds()) EXPECT_EQ(b.A, 0);
    }
}

TEST(FoldHydrogens, LeavesHydrogensThatCarrySomething) {
    // H2 (no heavy atom), a deuterium, a hydrogen on a wedge, one on a charged atom, one mapped.
    Molecule mol;
    ASSERT_TRUE(ReadSmiles("[H][H].[2H]C.[H:1]O.[H][NH3+]", mol));
    const std::int32_t before = mol.AtomCount();
    EXPECT_EQ(FoldHydrogens(mol), 0);
    EXPECT_EQ(mol.AtomCount(), before);
}

}  // namespace
}  // namespace qel
