// Findings of the differential and round-trip fuzzers: the SD reader's Result is what
// ReadFromMDLSDFile returns for the same text, and an SD record written with its data items
// reads back good with every item.
#include <gtest/gtest.h>

#include <qel/io.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "io_test_util.h"

namespace {

using namespace qel;
using namespace qel::testing_io;

TEST(Agreement, ControlCharacterInSymbolKeepsTheLenientResult) {
    // The second atom line has two control bytes where the element symbol goes, and the bond line
    // refers to that atom.
    const std::string bad = Header("nul") + CountsLine(2, 1) + AtomLine(0, 0, 0, "C") +
                            std::string("    1.0000    0.0000    0.0000 \x01\x02  0  0\n") +
                            BondLine(1, 2, 1) + "M  END\n$$$$\n";
    const std::string text = bad + Header("good") + CountsLine(1, 0) + AtomLine(0, 0, 0, "O") +
                             "M  END\n$$$$\n";
    SDFileReader reader{std::string_view(text)};
    TCTab t;
    SDRecord rec;
    ASSERT_TRUE(reader.ReadNext(t, rec));
    EXPECT_FALSE(rec.Good);
    EXPECT_NE(rec.Problem.find("atom 2 holds a control character"), std::string::npos);
    EXPECT_EQ(rec.ProblemLine, 6);

    OwnedText lenient(text);
    TCTab u;
    // The lenient reader, given the same text without parameters, must return the Result code the
    // strict reader recorded.
    EXPECT_EQ(u.ReadFromMDLSDFile(lenient.file, nullptr), rec.Result);

    // A bad record does not stop the reader; the next record still comes back good.
    ASSERT_TRUE(reader.ReadNext(t, rec));
    EXPECT_TRUE(rec.Good) << rec.Problem;
    EXPECT_EQ(t.StrucName, "good");
}

TEST(Agreement, ItemsNamedLikeNumericItemsWithoutANumberReadBack) {
    TCTab t;
    ASSERT_TRUE(ReadMol(t, Header("x") + CountsLine(1, 0) + AtomLine(0, 0, 0, "C") + "M  END\n"));
    const std::vector<SDDataItem> items = {
        {"MELTP", ""}, {"boilp", "n/a"}, {"DENSI", "\n1.25"}, {"MELTP", "12.5"}, {"NAME", ""}};
    std::ostringstream out;
    TextFile w(out);
    WriteSDRecord(t, w, nullptr, items);
    w.Flush();
    const std::string text = out.str();
    SDReaderParams p;
    p.CollectDataItems = true;
    SDFileReader reader(std::string_view(text), p);
    SDRecord rec;
    ASSERT_TRUE(reader.ReadNext(t, rec));
    ASSERT_TRUE(rec.Good) << rec.Problem << "\n" << text;
    ASSERT_EQ(rec.DataItems.size(), items.size());
    // Names come back in written order, the repeated MELTP included.
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(rec.DataItems[i].Name, items[i].Name);
    // Only the items that hold a number are numeric items.
    EXPECT_EQ(rec.Props[1].PropName, "DENSI");
    EXPECT_DOUBLE_EQ(rec.Props[1].PropValue, 1.25);
    EXPECT_EQ(rec.Props[2].PropName, "MELTP");
    EXPECT_DOUBLE_EQ(rec.Props[2].PropValue, 12.5);
    EXPECT_TRUE(rec.Props[3].PropName.empty());
}

}  // namespace
