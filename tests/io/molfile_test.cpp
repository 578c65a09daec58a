// MDL connection-table block and molfile readers.
#include <gtest/gtest.h>

#include <qel/elements.h>

#include "io_test_util.h"

namespace {

using namespace qel;
using namespace qel::testing_io;

// A minimal valid molfile: two carbons 1.5 apart, one single bond and M  END. It is read first so
// that a failed second read has a known table to leave in place.
std::string TwoCarbons() {
    return Header("ethane") + CountsLine(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1.5, 0, 0, "C") +
           BondLine(1, 2, 1) + "M  END\n";
}

// Each case reads the two carbons, then a molfile whose counts line varies, followed by 63 oxygen
// atom lines. A count outside 1..63, or text that gives no count, must make the read return false
// and leave the earlier table (2 atoms, atom 1 carbon) with no notification. A valid count
// replaces the table.
TEST(MolFile, CountsLineOutsideOneTo63KeepsTableWithoutNotification) {
    const struct {
        const char* counts;
        bool ok;
    } cases[] = {
        {"  0  0", false}, {" 64  0", false}, {"999  0", false}, {"abc", false},
        {"", false},       {"  0  0  0  0  0  0  0  0  0  0999 V3000", false},
        {" -1  0", false}, {" 63  0", true},  {"  1  0", true},
    };
    for (const auto& c : cases) {
        TCTab t;
        ASSERT_TRUE(ReadMol(t, TwoCarbons()));
        // Attached only after the first read, so the checks on n.n cover the second read alone.
        Counter n;
        n.Attach(t);
        std::string text = Header("next") + c.counts + "\n";
        // There are enough atom lines for the largest valid count. With " 63  0" every line is
        // read and atom 1 becomes oxygen.
        for (int i = 0; i < 63; ++i) text += AtomLine(i, 0, 0, "O");
        EXPECT_EQ(ReadMol(t, text), c.ok) << c.counts;
        if (!c.ok) {
            EXPECT_EQ(t.NAtoms, 2) << c.counts;
            EXPECT_EQ(t.GetAtNum(1), 6) << c.counts;
            EXPECT_EQ(n.n, 0) << c.counts;
            // The molfile name is taken whatever the block reader returned.
            EXPECT_EQ(t.StrucName, "next");
        } else {
            EXPECT_EQ(n.n, 1) << c.counts;  // the Clear, nothing else
            EXPECT_EQ(t.GetAtNum(1), 8);
        }
    }
}

// Symbols match case-sensitively ("CL" and "Xx" give atomic number 0). The mass difference is
// added to the rounded atomic weight, so C with 1 gives 13. An unknown symbol with -1 gives 255,
// which matches the low byte kept for Lr. The charge codes 1, 2 and 3 give +3, +2 and +1, 4 gives
// 0, and 5, 6 and 7 give -1, -2 and -3. The other codes tried here (8 and -2) come through
// unchanged.
TEST(MolFile, AtomFieldsSymbolMassDifferenceAndChargeCodes) {
    const struct {
        const char* sym;
        int mass, code;
        int atNum, atWeight, charge;
    } cases[] = {
        {"Cl", 0, 0, 17, 35, 0}, {"CL", 0, 0, 0, 0, 0},     {"C", 1, 0, 6, 13, 0},
        {"Xx", -1, 0, 0, 255, 0}, {"", 0, 0, 0, 0, 0},       {"N", 0, 3, 7, 14, 1},
        {"N", 0, 4, 7, 14, 0},   {"O", 0, 5, 8, 16, -1},     {"C", 0, 1, 6, 12, 3},
        {"C", 0, 2, 6, 12, 2},   {"C", 0, 6, 6, 12, -2},     {"C", 0, 7, 6, 12, -3},
        {"C", 0, 8, 6, 12, 8},   {"C", 0, -2, 6, 12, -2},    {"Lr", 0, 0, 103, IntAtWeight(103) & 0xFF, 0},
    };
    for (const auto& c : cases) {
        TCTab t;
        const std::string text = Header("x") + CountsLine(1, 0) +
                                 AtomLine(0, 0, 0, c.sym, c.mass, c.code);
        ASSERT_TRUE(ReadMol(t, text)) << c.sym;
        EXPECT_EQ(t.GetAtNum(1), c.atNum) << c.sym;
        EXPECT_EQ(t.GetAtWeight(1), c.atWeight) << c.sym << " " << c.mass;
        EXPECT_EQ(t.GetCharge(1), c.charge) << c.sym << " code " << c.code;
    }
}

// In these cases the scale is 800 over the x span, and no coordinate may exceed 32767. A span of
// 10 gives 80 per unit. A span of 1000 would give 800000, so the scale drops to 32.767 and y = 1
// becomes 33.
TEST(MolFile, CoordinatesNormaliseToTheDrawingGrid) {
    const struct {
        double x2, y2;
        float gx2, gy2;
    } cases[] = {
        {10, 0, 800, 0},        // sx = 80, sy = 0
        {10, 10, 800, 800},     // the larger factor wins
        {1000, 1, 32767, 33},   // capped at 32767
        {0, 0, 0, 0},           // all on one spot
        {-10, -5, 0, 0},        // minima move to 0: the second atom is the origin
    };
    for (const auto& c : cases) {
        TCTab t;
        const std::string text = Header("x") + CountsLine(2, 0) + AtomLine(0, 0, 0, "C") +
                                 AtomLine(c.x2, c.y2, 0, "C");
        ASSERT_TRUE(ReadMol(t, text));
        EXPECT_EQ(t.GetCoords(2, 1), c.gx2) << c.x2 << "," << c.y2;
        EXPECT_EQ(t.GetCoords(2, 2), c.gy2) << c.x2 << "," << c.y2;
    }
    // Halves round to the even neighbour: x spans 16 (s = 50, y spans only 13), so
    // y = 0.01 gives 0.5 -> 0 and y = 0.03 gives 1.5 -> 2.
    TCTab t;
    const std::string text = Header("x") + CountsLine(4, 0) + AtomLine(0, 0, 0, "C") +
                             AtomLine(16, 13, 0, "C") + AtomLine(1, 0.01, 0, "C") +
                             AtomLine(2, 0.03, 0, "C");
    ASSERT_TRUE(ReadMol(t, text));
    // Atom 3 at x = 1 lands exactly on 50, which confirms the scale before the y checks on halves.
    EXPECT_EQ(t.GetCoords(3, 1), 50.0f);
    EXPECT_EQ(t.GetCoords(3, 2), 0.0f);
    EXPECT_EQ(t.GetCoords(4, 2), 2.0f);
}

// Bond type 8 is stored as a single bond but makes the read return false. Both bonds appear from
// each end, so the table is symmetric.
TEST(MolFile, BondsAreSymmetrisedAndQueryTypesLoadAsSingle) {
    TCTab t;
    std::string text = Header("x") + CountsLine(3, 2) + AtomLine(0, 0, 0, "C") +
                       AtomLine(1, 0, 0, "C") + AtomLine(2, 0, 0, "O") + BondLine(1, 2, 2) +
                       BondLine(2, 3, 8);
    EXPECT_FALSE(ReadMol(t, text));
    EXPECT_EQ(t.NAtoms, 3);
    EXPECT_EQ(t.CheckConnect(1, 2), 2);
    EXPECT_EQ(t.CheckConnect(2, 1), 2);
    EXPECT_EQ(t.CheckConnect(2, 3), 1);
    EXPECT_EQ(t.CheckConnect(3, 2), 1);
}

TEST(MolFile, BondLinesNamingNoAtomOfTheBlockAreIgnored) {
    // Atom 0, an atom beyond the three read, an atom beyond 63, a bond of an atom to itself,
    // and a negative bond type (loaded as a single bond, result false).
    const struct {
        int a, b, t;
        bool result;
    } cases[] = {{0, 1, 1, true}, {1, 5, 1, true}, {1, 64, 1, true}, {2, 2, 1, true},
                 {1, 3, -1, false}};
    for (const auto& c : cases) {
        TCTab t;
        std::string text = Header("x") + CountsLine(3, 2) + AtomLine(0, 0, 0, "C") +
                           AtomLine(1, 0, 0, "C") + AtomLine(2, 0, 0, "C") + BondLine(1, 2, 1) +
                           BondLine(c.a, c.b, c.t);
        EXPECT_EQ(ReadMol(t, text), c.result) << c.a << "-" << c.b;
        // The table has 63 atom slots with 10 connection slots each. Every stored neighbour must
        // be an atom that was read and never the atom itself, and slots past NAtoms must stay
        // default entries.
        for (int i = 1; i <= 63; ++i) {
            for (int k = 1; k <= 10; ++k) {
                const int n = t.GetConnTo(i, k);
                EXPECT_TRUE(n == 0 || (n >= 1 && n <= t.NAtoms && n != i))
                    << c.a << "-" << c.b << ": atom " << i << " slot " << k << " names " << n;
            }
            if (i > t.NAtoms) {
                EXPECT_EQ(t.GetAtomEntries(i), CTElem{});
            }
        }
        // A negative type still yields a single bond between atoms 1 and 3, although the read
        // reports false.
        if (c.t < 0) {
            EXPECT_EQ(t.CheckConnect(1, 3), 1);
        }
    }
}

// Atom 1 is bonded to eleven others, but only ten connection slots exist. The last bond is dropped
// from both ends, so atom 12 has none and the read still succeeds.
TEST(MolFile, EleventhConnectionIsDropped) {
    std::string text = Header("x") + CountsLine(12, 11);
    for (int i = 0; i < 12; ++i) text += AtomLine(i, i % 3, 0, "C");
    for (int i = 2; i <= 12; ++i) text += BondLine(1, i, 1);
    TCTab t;
    EXPECT_TRUE(ReadMol(t, text));
    EXPECT_EQ(t.GetNBonds(1), 10);
    EXPECT_EQ(t.GetNBonds(12), 0);
}

// Two bonds are announced but only one line follows. The read still succeeds, but the bond is
// recorded only from atom 1's side. Coordinates are not normalised (atom 3 at x = 5 reads 0), and
// the presence flag stays false.
TEST(MolFile, InputEndingInsideTheBondBlockKeepsOneSidedBondsAndZeroCoordinates) {
    TCTab t;
    std::string text = Header("x") + CountsLine(3, 2) + AtomLine(0, 0, 0, "C") +
                       AtomLine(1, 0, 0, "C") + AtomLine(5, 5, 0, "C") + BondLine(1, 2, 1);
    EXPECT_TRUE(ReadMol(t, text));
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
    EXPECT_EQ(t.CheckConnect(2, 1), 0);
    EXPECT_EQ(t.GetCoords(3, 1), 0.0f);
    EXPECT_FALSE(t.GetCoordsPresent());

    // Ends inside the atom block: the announced count stays, missing atoms are cleared entries.
    TCTab u;
    // Four atoms are announced and one is given. NAtoms keeps the count, and atom 2 reads as
    // atomic number 0.
    EXPECT_TRUE(ReadMol(u, Header("y") + CountsLine(4, 0) + AtomLine(0, 0, 0, "N")));
    EXPECT_EQ(u.NAtoms, 4);
    EXPECT_EQ(u.GetAtNum(1), 7);
    EXPECT_EQ(u.GetAtNum(2), 0);
}

// The bare table reader takes no header and clears any old name. It stops after the announced bond
// lines, so the next line read is M  END.
TEST(MolFile, CTabReaderLeavesNameEmptyAndStopsAfterTheBondLines) {
    const std::string text = CountsLine(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "O") +
                             BondLine(1, 2, 2) + "M  END\nnext line\n";
    TCTab t;
    t.StrucName = "old";
    TextFile f = TextFile::FromText(text);
    EXPECT_TRUE(t.ReadFromMDLCTabFile(f));
    EXPECT_EQ(t.StrucName, "");
    std::string rest;
    f.ReadLn(rest);
    EXPECT_EQ(rest, "M  END");

    // The stream variant leaves the stream right after the last bond line.
    TStringStream s(text);
    TCTab u;
    EXPECT_TRUE(u.ReadFromMDLCTabStream(s));
    // The stream reader must stop exactly at the byte where M  END begins.
    EXPECT_EQ(s.Position(), static_cast<std::int64_t>(text.find("M  END")));
    EXPECT_EQ(u.CheckConnect(2, 1), 2);
}

// The file and stream readers must produce the same name, atom count and all 63 atom entries for
// each example molfile.
TEST(MolFile, StreamAndFileVariantsAgree) {
    for (const char* path : {"caffeine.mol", "aspirin.mol", "testosterone.mol", "paclitaxel.mol"}) {
        const std::string text = ReadFileText(std::string(QEL_EXAMPLES_DIR) + "/" + path);
        ASSERT_FALSE(text.empty()) << path;
        TCTab a, b;
        TextFile f = TextFile::FromText(text);
        TStringStream s(text);
        EXPECT_TRUE(a.ReadFromMDLMolFile(f)) << path;
        EXPECT_TRUE(b.ReadFromMDLMolStream(s)) << path;
        EXPECT_EQ(a.NAtoms, b.NAtoms);
        EXPECT_EQ(a.StrucName, b.StrucName);
        for (int i = 1; i <= 63; ++i) EXPECT_EQ(a.GetAtomEntries(i), b.GetAtomEntries(i)) << path;
    }
}

// A CR is inserted before every LF. Line endings must not change the name or either atom's entry.
TEST(MolFile, CrLfAndLfReadTheSame) {
    std::string lf = TwoCarbons();
    std::string crlf;
    for (char c : lf) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    TCTab a, b;
    EXPECT_TRUE(ReadMol(a, lf));
    EXPECT_TRUE(ReadMol(b, crlf));
    EXPECT_EQ(a.StrucName, b.StrucName);
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(a.GetAtomEntries(i), b.GetAtomEntries(i));
}

TEST(MolFile, MalformedFieldsNeverFail) {
    // Non-numeric, empty and overlong fields, binary bytes: the reader must not fail or read
    // outside the line. Numbers that do not convert give 0 (or their leading digits).
    const std::string lines[] = {
        "      junk      junk      junk Cxx yy zz\n",
        "\n",
        "   1.5\n",
        std::string(5000, '9') + "\n",
        std::string("\x00\x01\xff\xfe   C", 8) + "\n",
        "1e999999  -1e99999  nan       C\n",
    };
    for (const auto& line : lines) {
        TCTab t;
        // The same malformed line serves as both atoms and is followed by a valid bond. The read
        // must succeed, and every coordinate must stay within 0..32767.
        const std::string text = Header("x") + CountsLine(2, 1) + line + line + BondLine(1, 2, 1);
        EXPECT_TRUE(ReadMol(t, text));
        for (int i = 1; i <= 2; ++i) {
            for (int d = 1; d <= 3; ++d) {
                const float v = t.GetCoords(i, d);
                EXPECT_TRUE(v >= 0.0f && v <= 32767.0f) << v;
            }
        }
    }
}

// Atom 1 gets +1 from charge code 3, and atom 2 gets weight 17 from mass difference 1. The CHG
// line lists only atoms 2 and 3, yet atom 1's block charge goes to 0. Likewise ISO lists only atom
// 3, yet atom 2 returns to 16. The property block raises one notification and stops after M  END,
// leaving "after" as the next line.
TEST(PropertyLines, ChargeAndIsotopeLinesSupersedeTheAtomBlock) {
    const std::string text = Header("x") + CountsLine(3, 0) + AtomLine(0, 0, 0, "N", 0, 3) +
                             AtomLine(1, 0, 0, "O", 1, 0) + AtomLine(2, 0, 0, "C") +
                             "M  CHG  2   2  -1   3   1\nM  ISO  1   3  13\nM  END\nafter\n";
    TCTab t;
    TextFile f = TextFile::FromText(text);
    ASSERT_TRUE(t.ReadFromMDLMolFile(f));
    EXPECT_EQ(t.GetCharge(1), 1);
    EXPECT_EQ(t.GetAtWeight(2), 17);
    Counter n;
    n.Attach(t);
    EXPECT_TRUE(ReadMDLPropertyLines(t, f));
    EXPECT_EQ(n.n, 1);
    // Atom 1's block charge is replaced; atom 2's block isotope is replaced.
    EXPECT_EQ(t.GetCharge(1), 0);
    EXPECT_EQ(t.GetCharge(2), -1);
    EXPECT_EQ(t.GetCharge(3), 1);
    EXPECT_EQ(t.GetAtWeight(2), 16);
    EXPECT_EQ(t.GetAtWeight(3), 13);
    std::string rest;
    f.ReadLn(rest);
    EXPECT_EQ(rest, "after");
}

// The CHG entries name atom 0, atom 99, and atom 1 with the charge "x", and none of them changes
// atom 1. ISO 999 leaves the weight at 12. Without M  END the property reader returns false.
TEST(PropertyLines, BadEntriesAreSkippedAndMissingEndIsReported) {
    const std::string text = Header("x") + CountsLine(1, 0) + AtomLine(0, 0, 0, "C") +
                             "M  CHG  3   0   1  99   1   1 x\nM  ISO  1   1 999\n";
    TCTab t;
    TextFile f = TextFile::FromText(text);
    ASSERT_TRUE(t.ReadFromMDLMolFile(f));
    EXPECT_FALSE(ReadMDLPropertyLines(t, f));
    EXPECT_EQ(t.GetCharge(1), 0);
    EXPECT_EQ(t.GetAtWeight(1), 12);
}

}  // namespace
