// Clear-text connection tables: CONTAB and CTABG.
#include <gtest/gtest.h>

#include <string>

#include "io_test_util.h"

namespace {

using namespace qel;
using namespace qel::testing_io;

// Two bonded carbons as CONTAB atom records (two lines each).
const char* kEthaneRecords =
    "1 6 12 0 0 0.0 0.0 0.0\n1 2 1\n"
    "2 6 12 0 0 1.5 0.5 0.25\n1 1 1\n";

// In every test here, the first count equals the number of lines that follow the tag line. Two
// atoms take 4 lines, one name line makes it 5 and three name lines make it 7.
TEST(ClearText, ContabWithNameLineReadsTwoAtoms) {
    TCTab t;
    Counter n;
    n.Attach(t);
    // The tag need not start the line; the text before it is passed over.
    OwnedText f_text(std::string("some text /CONTAB 5 2\n Ethane\n") +
                                    kEthaneRecords);
    TextFile& f = f_text.file;
    EXPECT_TRUE(t.ReadFromClearTextFile(f));
    EXPECT_EQ(t.StrucName, "Ethane");
    EXPECT_EQ(t.NAtoms, 2);
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
    EXPECT_EQ(t.CheckConnect(2, 1), 1);
    EXPECT_EQ(t.GetCoords(2, 1), 1.5f);
    EXPECT_EQ(t.GetCoords(2, 3), 0.25f);
    EXPECT_EQ(t.GetAtWeight(1), 12);
    EXPECT_EQ(n.n, 3);  // Clear, end of body, end of ReadFromClearTextFile
}

// These cases show the tag matched case-sensitively after a slash anywhere in the line. It is also
// found with a letter before it or letters after it, but not with six letters before it.
TEST(ClearText, TagRecognition) {
    const struct {
        const char* prefix;
        bool found;
    } cases[] = {
        {"/CONTAB ", true},      {"/XCONTAB ", true}, {"/ CONTAB ", false},
        {"/contab ", false},     {"x/y /CONTAB ", true}, {"/CONTABLE ", true},
        {"//CONTAB ", true},     {"/ABCDEFCONTAB ", false},
    };
    for (const auto& c : cases) {
        TCTab t;
        Counter n;
        n.Attach(t);
        OwnedText f_text(std::string(c.prefix) + "4 2\n" + kEthaneRecords);
    TextFile& f = f_text.file;
        EXPECT_EQ(t.ReadFromClearTextFile(f), c.found) << c.prefix;
        EXPECT_EQ(t.NAtoms, c.found ? 2 : 0) << c.prefix;
        if (!c.found) {
            // A failed search still notifies twice, against three times for a full read.
            EXPECT_EQ(n.n, 2) << c.prefix;
        }
    }
}

TEST(ClearText, FirstCountBelowOneKeepsThePreviousStructure) {
    TCTab t;
    OwnedText f_text(std::string("/CONTAB 4 2\n") + kEthaneRecords +
                                    "/CONTAB 0 0\n");
    TextFile& f = f_text.file;
    ASSERT_TRUE(t.ReadFromClearTextFile(f));
    // A first count of 0 makes the read fail and leaves the previous two atoms in place.
    EXPECT_FALSE(t.ReadFromClearTextFile(f));
    EXPECT_EQ(t.NAtoms, 2);
}

TEST(ClearText, NameLinesAreJoinedWithoutSeparator) {
    TCTab t;
    OwnedText f_text(std::string("/CONTAB 7 2\n-Eth\n-a\n-ne\n") + kEthaneRecords);
    TextFile& f = f_text.file;
    EXPECT_TRUE(t.ReadFromClearTextFile(f));
    EXPECT_EQ(t.StrucName, "Ethane");
}

TEST(ClearText, ValuesAreStoredAsTheyStand) {
    // Bond type 5 is kept, the weight is not an element mass, a byte field wraps.
    TCTab t;
    // Each atom line holds number, atomic number, weight, attribute, charge and x, y, z. The
    // second line holds the neighbour count, the neighbours, then the bond types.
    OwnedText f_text(
        "/CONTAB 4 2\n1 6 300 7 -2 0 0 0\n1 2 5\n2 8 17 0 1 1 1 1\n1 1 5\n");
    TextFile& f = f_text.file;
    EXPECT_TRUE(t.ReadFromClearTextFile(f));
    EXPECT_EQ(t.GetTypConn(1, 1), 5);
    // A weight of 300 is stored as 300 % 256 = 44.
    EXPECT_EQ(t.GetAtWeight(1), 300 % 256);
    EXPECT_EQ(t.GetAttrib(1), 7);
    EXPECT_EQ(t.GetCharge(1), -2);
    EXPECT_EQ(t.GetAtWeight(2), 17);
}

TEST(ClearText, MoreThanTenNeighboursAreReadAndDropped) {
    // The line gives twelve neighbours, all atom 2, followed by twelve bond types of 1.
    std::string text = "/CONTAB 4 2\n1 6 12 0 0 0 0 0\n12";
    for (int i = 0; i < 12; ++i) text += " 2";
    for (int i = 0; i < 12; ++i) text += " 1";
    text += "\n2 8 16 0 0 1 1 1\n1 1 2\n";
    TCTab t;
    TextFile f = TextFile::FromText(text);
    EXPECT_TRUE(t.ReadFromClearTextFile(f));
    EXPECT_EQ(t.NAtoms, 2);
    EXPECT_EQ(t.GetAtNum(2), 8);  // the second record is read from the right tokens
    // Atom 2's line "1 1 2" gives one neighbour, atom 1, with bond type 2.
    EXPECT_EQ(t.CheckConnect(2, 1), 2);
}

TEST(ClearText, SixtyFourthRecordIsDropped) {
    std::string text = "/CONTAB 128 64\n";
    for (int i = 1; i <= 64; ++i) text += std::to_string(i) + " 6 12 0 0 0 0 0\n0\n";
    TCTab t;
    TextFile f = TextFile::FromText(text);
    // The table holds 63 atoms, so the 64th record is dropped and the read returns false.
    EXPECT_FALSE(t.ReadFromClearTextFile(f));
    EXPECT_EQ(t.NAtoms, 63);
}

TEST(ClearText, NonNumericTokenRaisesAndEndOfFileStops) {
    TCTab t;
    OwnedText bad_text("/CONTAB 4 2\n1 6 twelve 0 0 0 0 0\n");
    TextFile& bad = bad_text.file;
    EXPECT_THROW(t.ReadFromClearTextFile(bad), EInOutError);
    TCTab u;
    // The third record is cut after two tokens; the read stops at the end of the input and keeps
    // the two complete atoms.
    OwnedText cut_text(std::string("/CONTAB 4 3\n") + kEthaneRecords + "3 6");
    TextFile& cut = cut_text.file;
    EXPECT_TRUE(u.ReadFromClearTextFile(cut));
    EXPECT_EQ(u.NAtoms, 2);
    // Huge counts at the end of the input end at once.
    TCTab v;
    // Counts this large with no lines after them end at the end of the input and leave the table
    // empty.
    OwnedText huge_text("/CONTAB 2000000000 1000000000\n");
    TextFile& huge = huge_text.file;
    EXPECT_TRUE(v.ReadFromClearTextFile(huge));
    EXPECT_EQ(v.NAtoms, 0);
}

TEST(ClearText, CtabgHasEightSlotsAndNoZ) {
    TCTab t;
    Counter n;
    n.Attach(t);
    // Counts 3 2 are one name line plus two atom lines. Each atom line holds atomic number,
    // weight, two more fields, x, y, eight neighbour slots and eight bond types.
    OwnedText f_text(
        "/CTABG 3 2\n Methanol\n"
        "6 12 0 0 0.5 1.5 2 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n"
        "8 16 0 0 2.5 1.5 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0 1\n");
    TextFile& f = f_text.file;
    EXPECT_TRUE(t.ReadFromClearTextFileCTABG(f));
    // A CTABG read notifies twice, not three times like CONTAB.
    EXPECT_EQ(n.n, 2);
    EXPECT_EQ(t.StrucName, "Methanol");
    EXPECT_EQ(t.NAtoms, 2);
    EXPECT_EQ(t.GetConnTo(2, 1), 1);  // packed from slot 8
    EXPECT_EQ(t.GetTypConn(2, 1), 1);
    // CTABG lines carry no z, so it reads as 0.
    EXPECT_EQ(t.GetCoords(1, 3), 0.0f);
    EXPECT_EQ(t.GetCoords(1, 2), 1.5f);
}

TEST(ClearText, CtabgWithoutTagNotifiesOnce) {
    TCTab t;
    Counter n;
    n.Attach(t);
    OwnedText f_text("nothing here / CTABG 1 1\n");
    TextFile& f = f_text.file;
    EXPECT_FALSE(t.ReadFromClearTextFileCTABG(f));
    // Without the tag only one notification is made.
    EXPECT_EQ(n.n, 1);
}

}  // namespace
