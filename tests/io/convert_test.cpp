// What a read-write round trip keeps: coordinates in the file's units, bond stereo marks, the
// chiral flag, radicals; and what the reader names when a record holds more than a table keeps.
#include <gtest/gtest.h>

#include <qel/smiles.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io_test_util.h"

namespace {

using namespace qel;
using namespace qel::testing_io;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::string WriteSD(const TCTab& t) {
    std::ostringstream out;
    TextFile w(out);
    WriteSDRecord(t, w);
    w.Flush();
    return out.str();
}

bool ReadOne(const std::string& text, TCTab& t, SDRecord& rec, SDReaderParams p = {}) {
    SDFileReader r(std::string_view(text), std::move(p));
    return r.ReadNext(t, rec) && rec.Good;
}

// Coordinates and bond lines (with their stereo fields) of the first record of an SD text.
struct Block {
    std::vector<std::array<double, 3>> xyz;
    std::vector<std::array<int, 4>> bonds;
    bool chiral = false;
};
Block Parse(const std::string& text) {
    const auto l = Lines(text);
    Block b;
    const int a = std::stoi(l[3].substr(0, 3)), n = std::stoi(l[3].substr(3, 3));
    b.chiral = l[3].size() >= 15 && std::atoi(l[3].substr(12, 3).c_str()) == 1;
    for (int k = 0; k < a; ++k) {
        const std::string& s = l[4 + static_cast<std::size_t>(k)];
        b.xyz.push_back({std::stod(s.substr(0, 10)), std::stod(s.substr(10, 10)),
                         std::stod(s.substr(20, 10))});
    }
    for (int k = 0; k < n; ++k) {
        const std::string& s = l[4 + static_cast<std::size_t>(a + k)];
        b.bonds.push_back({std::stoi(s.substr(0, 3)), std::stoi(s.substr(3, 3)),
                           std::stoi(s.substr(6, 3)),
                           s.size() >= 12 ? std::atoi(s.substr(9, 3).c_str()) : 0});
    }
    return b;
}

TEST(Convert, RealFilesKeepCoordinatesInFileUnitsAndStereoMarks) {
    int records = 0, marks = 0;
    for (const char* file : {"real/bzr.sdf", "real/cdk2.sdf", "real/egfr.sdf",
                             "real/first_200.props.sdf", "real/pubchem.200.sdf"}) {
        std::ifstream in(SharedPath(file), std::ios::binary);
        if (!in) GTEST_SKIP() << "shared data not found";
        SDReaderParams params;
        params.KeepRecordText = true;
        SDFileReader reader(in, params);
        TCTab t;
        SDRecord rec;
        while (reader.ReadNext(t, rec)) {
            if (!rec.Good) continue;
            const std::string where = std::string(file) + " record " + std::to_string(rec.Index);
            ++records;
            ASSERT_TRUE(t.GridMapping.Present) << where;
            const std::string written = WriteSD(t);
            const Block in0 = Parse(rec.Text), out = Parse(written);
            // Within the grid's resolution (half a grid unit) and the four decimals written.
            const double tol = 0.5 / t.GridMapping.Scale + 1e-4;
            ASSERT_EQ(in0.xyz.size(), out.xyz.size()) << where;
            for (std::size_t k = 0; k < in0.xyz.size(); ++k) {
                for (int d = 0; d < 3; ++d)
                    ASSERT_NEAR(in0.xyz[k][d], out.xyz[k][d], tol) << where << " atom " << k + 1;
            }
            EXPECT_EQ(in0.chiral, out.chiral) << where;
            // Every stereo field of the input is on the same bond, from the same atom.
            for (const auto& b : in0.bonds) {
                EXPECT_EQ(t.GetBondStereo(b[0], b[1]), b[3]) << where << " bond " << b[0] << "-" << b[1];
                if (b[3] == 0) continue;
                ++marks;
                bool found = false;
                for (const auto& o : out.bonds) found = found || (o[0] == b[0] && o[1] == b[1] && o[3] == b[3]);
                EXPECT_TRUE(found) << where << " bond " << b[0] << "-" << b[1];
            }
            // Reading the output gives the same table, marks and flag included.
            TCTab u;
            SDRecord rec2;
            ASSERT_TRUE(ReadOne(written, u, rec2)) << where << ": " << rec2.Problem;
            for (int i = 1; i <= t.NAtoms; ++i) {
                ASSERT_EQ(t.GetAtomEntries(i), u.GetAtomEntries(i)) << where << " atom " << i;
                for (int j = 1; j <= t.NAtoms; ++j)
                    ASSERT_EQ(t.GetBondStereo(i, j), u.GetBondStereo(i, j)) << where;
            }
            EXPECT_EQ(t.ChiralFlag, u.ChiralFlag) << where;
        }
    }
    EXPECT_GT(records, 500);
    EXPECT_GT(marks, 0);
}

// A molfile with every kind of stereo mark, a mark that begins at the higher-numbered atom,
// the chiral flag, radicals from "M  RAD" and charge code 4, a charge and an isotope.
const char* const kMarked =
    "marked\n  test\n\n"
    "  6  5  0  0  1  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.2500    1.2990    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    3.7500    1.2990    0.0000 C   1  3  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.7500    1.2990    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "   -0.7500   -1.2990    0.0000 N   0  4  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  1\n"
    "  2  3  2  3\n"
    "  3  4  1  4\n"
    "  5  1  1  6\n"
    "  1  6  1  0\n"
    "M  RAD  2   2   2   3   3\n"
    "M  END\n$$$$\n";

TEST(Convert, StereoMarksChiralFlagAndRadicalsRoundTrip) {
    TCTab t;
    SDRecord rec;
    ASSERT_TRUE(ReadOne(kMarked, t, rec)) << rec.Problem;
    const struct {
        int a, b, code;
    } marks[] = {{1, 2, bsWedge}, {2, 1, 0},  {2, 3, bsEitherDouble}, {3, 4, bsEither},
                 {5, 1, bsHash},  {1, 5, 0},  {1, 6, 0},              {4, 6, 0}};
    EXPECT_TRUE(t.ChiralFlag);
    EXPECT_EQ(t.GetRadical(2), 2);
    EXPECT_EQ(t.GetRadical(3), 3);
    EXPECT_EQ(t.GetRadical(6), 0);  // "M  RAD" supersedes the atom block's code 4
    EXPECT_EQ(t.GetCharge(4), 0);   // ... and its charge codes
    const std::string written = WriteSD(t);
    EXPECT_NE(written.find("  5  1  1  6\n"), std::string::npos) << written;
    EXPECT_NE(written.find("M  RAD  2   2   2   3   3\n"), std::string::npos) << written;
    TCTab u;
    ASSERT_TRUE(ReadOne(written, u, rec)) << rec.Problem;
    for (const auto& m : marks) {
        EXPECT_EQ(t.GetBondStereo(m.a, m.b), m.code) << m.a << "-" << m.b;
        EXPECT_EQ(u.GetBondStereo(m.a, m.b), m.code) << m.a << "-" << m.b;
    }
    EXPECT_TRUE(u.ChiralFlag);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(t.GetAtomEntries(i), u.GetAtomEntries(i)) << i;
    const Block b0 = Parse(kMarked), b1 = Parse(written);
    for (std::size_t k = 0; k < 6; ++k)
        for (int d = 0; d < 3; ++d) EXPECT_NEAR(b0.xyz[k][d], b1.xyz[k][d], 0.5 / t.GridMapping.Scale);

    // Charge code 4 without property lines is a doublet radical.
    std::string codeOnly = kMarked;
    codeOnly.erase(codeOnly.find("M  RAD"), codeOnly.find("M  END") - codeOnly.find("M  RAD"));
    ASSERT_TRUE(ReadOne(codeOnly, u, rec));
    EXPECT_EQ(u.GetRadical(6), 2);
    EXPECT_EQ(u.GetCharge(4), 1);
}

TEST(Convert, FoldingKeepsAHydrogenOnAStereoBond) {
    const std::string text = Header("wedged H") + CountsLine(4, 3) +
                             AtomLine(0, 0, 0, "C") + AtomLine(1.5, 0, 0, "O") +
                             AtomLine(-0.5, 0.9, 0, "H") + AtomLine(-0.5, -0.9, 0, "H") +
                             BondLine(1, 2, 1) + "  1  4  1  1\n" + BondLine(1, 3, 1) +
                             "M  END\n$$$$\n";
    SDReaderParams p;
    p.FoldHydrogens = true;
    TCTab t;
    SDRecord rec;
    ASSERT_TRUE(ReadOne(text, t, rec, p)) << rec.Problem;
    ASSERT_EQ(t.NAtoms, 3);  // the plain hydrogen is folded, the wedged one stays
    EXPECT_EQ(t.GetAtNum(3), 1);
    EXPECT_EQ(t.GetBondStereo(1, 3), bsWedge);
}

TEST(Convert, MarksFollowEditsAndCopies) {
    TCTab t;
    SDRecord rec;
    ASSERT_TRUE(ReadOne(kMarked, t, rec));
    TCTab c;
    c.Assign(&t);
    EXPECT_EQ(c.GetBondStereo(5, 1), bsHash);
    EXPECT_TRUE(c.ChiralFlag);
    EXPECT_EQ(c.GridMapping, t.GridMapping);
    // Setting needs a bond; a mark set from the other atom replaces the pair's mark.
    c.SetBondStereo(1, 4, bsWedge);
    EXPECT_EQ(c.GetBondStereo(1, 4), 0);
    c.SetBondStereo(2, 1, bsHash);
    EXPECT_EQ(c.GetBondStereo(1, 2), 0);
    EXPECT_EQ(c.GetBondStereo(2, 1), bsHash);
    // Removing the bond removes its mark; a new bond there has none.
    c.MakeConnection(5, 1, 0);
    c.MakeConnection(5, 1, 1);
    EXPECT_EQ(c.GetBondStereo(5, 1), 0);
    // Deleting atom 2 drops its marks; atom 6 becomes atom 2 and gains none.
    t.DeleteAtom(2);
    EXPECT_EQ(t.GetBondStereo(1, 2), 0);
    EXPECT_EQ(t.GetBondStereo(5, 1), bsHash);
    t.DeleteAtom(1);  // the hash mark 5-1 goes with atom 1; atom 5 becomes atom 1 unmarked
    for (int i = 1; i <= t.NAtoms; ++i) {
        for (int j = 1; j <= t.NAtoms; ++j)
            EXPECT_EQ(t.GetBondStereo(i, j), i == 3 && j == 4 ? bsEither : 0) << i << "-" << j;
    }
    t.Clear();
    EXPECT_FALSE(t.ChiralFlag);
    EXPECT_FALSE(t.GridMapping.Present);
}

TEST(Convert, TablesWithoutFileUnitsAreWrittenAtTheDepictionScale) {
    // Built by hand: a three-atom chain on the grid, bonds 100 units long.
    TCTab t;
    for (int i = 0; i < 3; ++i) {
        CTElem e;
        e.AtNum = 6;
        e.AtWeight = 12;
        e.Coords[1] = static_cast<float>(100 * i);
        t.AddAtom(e);
    }
    t.MakeConnection(1, 2, 1);
    t.MakeConnection(2, 3, 1);
    EXPECT_FALSE(t.GridMapping.Present);
    Block b = Parse(WriteSD(t));
    EXPECT_NEAR(b.xyz[1][0] - b.xyz[0][0], 1.5, 1e-4);
    EXPECT_NEAR(b.xyz[2][0], 3.0, 1e-4);

    // Laid out: the file's units are gone once the layout replaces the coordinates.
    TCTab r;
    SDRecord rec;
    ASSERT_TRUE(ReadOne(kMarked, r, rec));
    ASSERT_TRUE(Compute2DCoords(r));
    EXPECT_FALSE(r.GridMapping.Present);
    b = Parse(WriteSD(r));
    double sum = 0;
    for (const auto& bd : b.bonds) {
        const auto& p = b.xyz[static_cast<std::size_t>(bd[0] - 1)];
        const auto& q = b.xyz[static_cast<std::size_t>(bd[1] - 1)];
        sum += std::hypot(p[0] - q[0], p[1] - q[1]);
    }
    EXPECT_NEAR(sum / static_cast<double>(b.bonds.size()), 1.5, 1e-3);

    // One atom, or all on one spot: written where the file had them.
    const std::string one =
        "one\n  test\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
        "   12.5000   -3.2500    1.0000 Na  0  3  0  0  0  0  0  0  0  0  0  0\nM  END\n$$$$\n";
    ASSERT_TRUE(ReadOne(one, r, rec));
    b = Parse(WriteSD(r));
    EXPECT_DOUBLE_EQ(b.xyz[0][0], 12.5);
    EXPECT_DOUBLE_EQ(b.xyz[0][1], -3.25);
    EXPECT_DOUBLE_EQ(b.xyz[0][2], 1.0);
}

TEST(Convert, ReaderNamesWhatTheTableDoesNotKeep) {
    const std::string head = "x\n  test\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n";
    const std::string atom2 =
        "    1.5000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n";
    const struct {
        std::string atom1, bond, props;
        const char* unkept;
    } cases[] = {
        {"    0.0000    0.0000    0.0000 C   0  0  1  0  0  0  0  0  0  0  0  0\n",
         "  1  2  1  1\n", "M  RAD  1   1   2\n",
         ""},  // parity, stereo and radicals are kept or not needed
        {"    0.0000    0.0000    0.0000 C   0  0  0  0  0  3  0  0  0  0  0  0\n",
         "  1  2  1  0\n", "", ""},  // the valence field is kept
        {"    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n",
         "  1  2  1  0  0  1\n", "", "bond topology"},
        {"    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  7  0  0\n",
         "  1  2  1  0\n", "M  STY  1   1 SUP\nM  SAL   1  1   1\nA    1\nOMe\nM  STY  1   2 SUP\n",
         "atom-atom mapping, M  STY lines, M  SAL lines, atom aliases"},
    };
    for (const auto& c : cases) {
        const std::string text = head + c.atom1 + atom2 + c.bond + c.props + "M  END\n> <ID>\nM  X\n\n$$$$\n";
        SDReaderParams p;
        p.NoteUnkept = true;
        TCTab t;
        SDRecord rec;
        ASSERT_TRUE(ReadOne(text, t, rec, p)) << rec.Problem;
        EXPECT_EQ(rec.Unkept, c.unkept) << text;
        ASSERT_TRUE(ReadOne(text, t, rec)) << rec.Problem;
        EXPECT_EQ(rec.Unkept, "");  // only when asked
    }
}

}  // namespace
