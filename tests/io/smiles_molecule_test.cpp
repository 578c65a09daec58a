// SMILES into the Molecule: the same parser as the table's, without its size limits.
#include <gtest/gtest.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/smiles.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ctab/graph_view.h"

namespace qel {
namespace {

// The heavy-atom composition as the reference writes it ("C:19,Cl:1,N:5") and the hydrogens
// (hydrogen atoms and implicit ones).
std::string Heavy(const Molecule& m) {
    std::map<std::string, int> count;
    for (const MolAtom& a : m.Atoms())
        if (a.Element > 1) ++count[CElemSymb(a.Element)];
    std::string s;
    for (const auto& [sym, n] : count) s += (s.empty() ? "" : ",") + sym + ":" + std::to_string(n);
    return s;
}

long Hydrogens(const Molecule& m) {
    long h = 0;
    for (const MolAtom& a : m.Atoms()) h += a.ImplicitHydrogens + (a.Element == 1 ? 1 : 0);
    return h;
}

// RDKit's SMILES of every real record (tests/data/smiles_reference.tsv), the large ones
// included: RDKit's composition and hydrogen count; and where the table takes the string
// too, the same atoms, charges and bonds as the table.
TEST(SmilesMolecule, RealRecordsAgreeWithRDKitAndTheTable) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/smiles_reference.tsv");
    std::string line;
    std::getline(in, line);
    int rows = 0;
    Molecule m;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string file, record, smiles, heavy, hydrogens;
        std::getline(f, file, '\t');
        std::getline(f, record, '\t');
        std::getline(f, smiles, '\t');
        std::getline(f, heavy, '\t');
        std::getline(f, hydrogens, '\t');
        SmilesError err;
        ASSERT_TRUE(ReadSmiles(smiles, m, &err)) << smiles << ": " << err.Message;
        EXPECT_EQ(Heavy(m), heavy) << file << " " << record << " " << smiles;
        EXPECT_EQ(Hydrogens(m), std::stol(hydrogens)) << file << " " << record << " " << smiles;
        ++rows;
        TCTab tab;
        if (!ReadSmiles(smiles, tab)) continue;
        const detail::TabGraph t(tab);
        ASSERT_GE(t.AtomCount(), m.AtomCount());  // the table may add hydrogen atoms
        for (std::int32_t a = 0; a < m.AtomCount(); ++a) {
            EXPECT_EQ(t.AtomicNumber(a), m.AtomicNumber(a));
            EXPECT_EQ(t.Charge(a), m.Charge(a));
            std::int32_t heavyDegree = 0;
            for (std::int32_t k = 0; k < t.Degree(a); ++k) {
                if (t.Neighbor(a, k) >= m.AtomCount()) continue;  // an added hydrogen
                ++heavyDegree;
                const std::int32_t b = m.FindBond(a, t.Neighbor(a, k));
                ASSERT_GE(b, 0) << smiles;
                EXPECT_EQ(m.Bond(b).Order, t.BondOrder(a, k)) << smiles;
            }
            EXPECT_EQ(heavyDegree, m.Degree(a)) << smiles;
        }
    }
    EXPECT_GT(rows, 5000);
}

// Structures beyond the table (tests/data/large_smiles_reference.tsv): peptides of 80 to 90
// heavy atoms and egfr records with their hydrogens as atoms, with RDKit's formula (its
// trailing charge as the net charge), heavy-atom count and ring count.
TEST(SmilesMolecule, LargeStructuresAgreeWithRDKit) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/large_smiles_reference.tsv");
    std::string line;
    std::getline(in, line);
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string what, smiles, formula, heavyAtoms, rings;
        std::getline(f, what, '\t');
        std::getline(f, smiles, '\t');
        std::getline(f, formula, '\t');
        std::getline(f, heavyAtoms, '\t');
        std::getline(f, rings, '\t');
        Molecule m;
        SmilesError err;
        ASSERT_TRUE(ReadSmiles(smiles, m, &err)) << what << ": " << err.Message;
        TCTab tab;
        EXPECT_FALSE(ReadSmiles(smiles, tab)) << what << " fits the table";
        // RDKit ends the formula with its charge: "+", "-", "+2".
        int charge = 0;
        const std::size_t sign = formula.find_first_of("+-");
        if (sign != std::string::npos) {
            const std::string tail = formula.substr(sign + 1);
            const int size = tail.empty() ? 1 : std::stoi(tail);
            charge = formula[sign] == '+' ? size : -size;
            formula.resize(sign);
        }
        TFormulaRec rec;
        ASSERT_TRUE(MolecularFormula(m, rec)) << what;
        EXPECT_EQ(HillFormula(rec), formula) << what;
        int netCharge = 0, heavy = 0;
        for (const MolAtom& a : m.Atoms()) {
            netCharge += a.Charge;
            heavy += a.Element > 1;
        }
        EXPECT_EQ(netCharge, charge) << what;
        EXPECT_EQ(heavy, std::stoi(heavyAtoms)) << what;
        // Rings: bonds - atoms + connected pieces.
        std::vector<int> piece(static_cast<std::size_t>(m.AtomCount()), -1);
        int pieces = 0;
        for (std::int32_t s0 = 0; s0 < m.AtomCount(); ++s0) {
            if (piece[static_cast<std::size_t>(s0)] >= 0) continue;
            std::vector<std::int32_t> todo{s0};
            piece[static_cast<std::size_t>(s0)] = pieces;
            while (!todo.empty()) {
                const std::int32_t a = todo.back();
                todo.pop_back();
                for (std::int32_t k = 0; k < m.Degree(a); ++k) {
                    const std::int32_t b = m.Neighbor(a, k);
                    if (piece[static_cast<std::size_t>(b)] < 0) {
                        piece[static_cast<std::size_t>(b)] = pieces;
                        todo.push_back(b);
                    }
                }
            }
            ++pieces;
        }
        EXPECT_EQ(m.BondCount() - m.AtomCount() + pieces, std::stoi(rings)) << what;
        ++rows;
    }
    EXPECT_GE(rows, 4);
}

// A string of any length: a peptide of 200 glycines and a ring of 10,000 aromatic carbons
// (left aromatic: its system is larger than the matching takes) read whole.
TEST(SmilesMolecule, LongStrings) {
    std::string peptide = "N";
    for (int i = 0; i < 200; ++i) peptide += "CC(=O)N";
    peptide += "CC(=O)O";
    Molecule m;
    SmilesError err;
    ASSERT_TRUE(ReadSmiles(peptide, m, &err)) << err.Message;
    EXPECT_EQ(m.AtomCount(), 1 + 200 * 4 + 4);
    EXPECT_EQ(Heavy(m), "C:402,N:201,O:202");
    std::vector<std::string> warnings;
    SmilesReadParams params;
    params.OnWarning = [&](std::string_view w) { warnings.emplace_back(w); };
    std::string ring = "c1";
    for (int i = 0; i < 9999; ++i) ring += "c";
    ring += "1";
    ASSERT_TRUE(ReadSmiles(ring, m, &err, params)) << err.Message;
    EXPECT_EQ(m.AtomCount(), 10000);
    EXPECT_EQ(m.BondCount(), 10000);
    EXPECT_EQ(m.Bond(0).Order, 4);
    ASSERT_EQ(warnings.size(), 1u);
    // A ring of six aromatic carbons among them gets its Kekule structure.
    ASSERT_TRUE(ReadSmiles("c1ccccc1" + std::string(500, 'C'), m, &err)) << err.Message;
    int doubles = 0;
    for (const MolBond& b : m.Bonds()) doubles += b.Order == 2;
    EXPECT_EQ(doubles, 3);
}

// What the table drops, the Molecule keeps: isotopes above 255, bracket hydrogen counts,
// atom classes, bond directions, and it refuses what is no SMILES as the table does.
TEST(SmilesMolecule, KeepsWhatTheTableDrops) {
    Molecule m;
    SmilesError err;
    ASSERT_TRUE(ReadSmiles("[2H][CH2:7]/C=C\\[NH3+]", m, &err)) << err.Message;
    EXPECT_EQ(m.Atom(0).MassNumber, 2);
    EXPECT_EQ(m.Atom(1).StatedHydrogens, 2);
    EXPECT_EQ(m.Atom(1).MapNumber, 7);
    EXPECT_EQ(m.Atom(4).StatedHydrogens, 3);
    EXPECT_EQ(m.Atom(4).Charge, 1);
    EXPECT_EQ(m.Bond(1).Stereo, BondStereo::Up);
    EXPECT_EQ(m.Bond(3).Stereo, BondStereo::Down);
    ASSERT_TRUE(ReadSmiles("[300U]", m, &err)) << err.Message;
    EXPECT_EQ(m.Atom(0).MassNumber, 300);
    m.Name = "kept";
    for (const char* bad : {"", "C(", "C1CC", "C==C", "[Xx]", "C.", "CC>C"}) {
        EXPECT_FALSE(ReadSmiles(bad, m, &err)) << bad;
        TCTab tab;
        SmilesError tabErr;
        EXPECT_FALSE(ReadSmiles(bad, tab, &tabErr)) << bad;
        EXPECT_EQ(err.Message, tabErr.Message) << bad;
        EXPECT_EQ(err.Position, tabErr.Position) << bad;
    }
    EXPECT_EQ(m.Name, "kept");
}

// Handedness of a mapped centre from the Molecule's convention: the neighbours' map numbers
// in the order the convention views them (0 for the hydrogen), their permutation parity
// against ascending order combined with the stored turn.
int Handedness(const Molecule& m, std::int32_t a) {
    std::vector<std::int32_t> order;
    if (m.Atom(a).StatedHydrogens == 1) order.push_back(0);
    for (std::int32_t k = 0; k < m.Degree(a); ++k)
        order.push_back(m.Atom(m.Neighbor(a, k)).MapNumber);
    int inversions = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        for (std::size_t j = i + 1; j < order.size(); ++j) inversions += order[i] > order[j];
    const bool anticlockwise = m.Atom(a).Stereo == AtomStereo::Anticlockwise;
    return (anticlockwise == (inversions % 2 == 0)) ? 1 : 2;
}

// Every spelling of a molecule in random atom orders (RDKit's, tests/data/
// smiles_stereo_random.tsv) gives each mapped centre the same handedness.
TEST(SmilesMolecule, StereoFollowsTheAtomNotTheSpelling) {
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/smiles_stereo_random.tsv");
    std::string line;
    std::getline(in, line);
    std::map<std::pair<int, int>, int> seen;  // (molecule, map number) -> handedness
    int centres = 0;
    while (std::getline(in, line)) {
        const std::size_t tab = line.find('\t');
        const int molecule = std::stoi(line.substr(0, tab));
        const std::string smiles = line.substr(tab + 1);
        Molecule m;
        SmilesError err;
        ASSERT_TRUE(ReadSmiles(smiles, m, &err)) << smiles << ": " << err.Message;
        for (std::int32_t a = 0; a < m.AtomCount(); ++a) {
            if (m.Atom(a).Stereo == AtomStereo::None) continue;
            const int hand = Handedness(m, a);
            const auto [it, fresh] = seen.emplace(std::pair{molecule, m.Atom(a).MapNumber}, hand);
            EXPECT_EQ(it->second, hand) << smiles << " centre " << m.Atom(a).MapNumber;
            centres += fresh;
        }
    }
    EXPECT_EQ(centres, 1 + 2 + 1 + 4);
}

}  // namespace
}  // namespace qel
