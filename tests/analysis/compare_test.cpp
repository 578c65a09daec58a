// Field-by-field comparison of two tables.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <qel/analysis.h>
#include <qel/ctab.h>

#include "table_builder.h"

namespace qel {
namespace {

using testing::Build;

// x = 1.5*i and y = 0.25*i differ for every atom while z is always -0.5, so exchanging two atoms
// changes X and Y but never Z.
void Propanol(TCTab& t) {
    Build(t, "C C C O", {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}});
    t.StrucName = "Propanol";
    for (int i = 1; i <= 4; ++i) {
        t.SetCoords(i, 1, 1.5f * static_cast<float>(i));
        t.SetCoords(i, 2, 0.25f * static_cast<float>(i));
        t.SetCoords(i, 3, -0.5f);
    }
}

// The change is applied to the second of two identical tables, and expected is the exact bit mask
// CompareWith must return, with no other bits set.
struct Mutation {
    const char* name;
    std::function<void(TCTab&)> change;
    std::uint16_t expected;
};

class CompareMutations : public ::testing::TestWithParam<Mutation> {};

TEST_P(CompareMutations, SetsExactlyTheBitsOfTheChangedData) {
    TCTab a, b;
    Propanol(a);
    Propanol(b);
    GetParam().change(b);
    // Comparing in both directions requires the result to be symmetric.
    EXPECT_EQ(a.CompareWith(b), GetParam().expected);
    EXPECT_EQ(b.CompareWith(a), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CompareMutations,
    ::testing::Values(
        Mutation{"nothing", [](TCTab&) {}, 0},
        Mutation{"name_case_only", [](TCTab& t) { t.StrucName = "PROPANOL"; }, 0},
        Mutation{"name", [](TCTab& t) { t.StrucName = "Propanal"; }, cdStrucName},
        Mutation{"coord_unit", [](TCTab& t) { t.CoordUnit = CoordUnitType::cuAngstrom; },
                 cdCoordUnit},
        Mutation{"cas_number", [](TCTab& t) { t.SetCASNr("71-23-8"); }, cdCASNr},
        Mutation{"element", [](TCTab& t) { t.SetAtNum(4, 16); }, cdAtNum},
        Mutation{"isotope", [](TCTab& t) { t.SetAtWeight(1, 13); }, cdAtWeight},
        Mutation{"flag", [](TCTab& t) { t.SetAtFlag(2, 1); }, cdAtFlag},
        Mutation{"attributes", [](TCTab& t) { t.SetAttrib(3, 0x20); }, cdAttrib},
        Mutation{"charge", [](TCTab& t) { t.SetCharge(4, -1); }, cdCharge},
        Mutation{"x_by_a_thousandth",
                 [](TCTab& t) { t.SetCoords(2, 1, t.GetCoords(2, 1) + 0.001f); }, cdCoordX},
        Mutation{"y", [](TCTab& t) { t.SetCoords(2, 2, 9.0f); }, cdCoordY},
        Mutation{"z", [](TCTab& t) { t.SetCoords(2, 3, 9.0f); }, cdCoordZ},
        Mutation{"bond_type", [](TCTab& t) { t.MakeConnection(3, 4, 2); }, cdTypConn},
        Mutation{"display_word_ignored",
                 [](TCTab& t) {
                     // The display word is outside the compared fields, so changing it leaves the
                     // result 0.
                     auto e = t.GetAtomEntries(1);
                     e.DispWord = 0x00FF00;
                     t.SetAtomEntries(1, e);
                 },
                 0},
        Mutation{"swapped_numbering",
                 [](TCTab& t) {
                     // Exchanging entries 1 and 4 swaps a C and an O together with their
                     // coordinates and connection lists. Since every bond is single, the bond
                     // types at each position stay equal and no TypConn bit is set.
                     const auto a1 = t.GetAtomEntries(1);
                     const auto a4 = t.GetAtomEntries(4);
                     t.SetAtomEntries(1, a4);
                     t.SetAtomEntries(4, a1);
                 },
                 cdAtNum | cdCoordX | cdCoordY | cdConnTo},
        Mutation{"appended_atom",
                 [](TCTab& t) {
                     // The expected bits show the fifth entry is compared against the other
                     // table's unused entry: element and x differ, while y, z and bonds do not.
                     CTElem e;
                     e.AtNum = 8;
                     e.Coords[1] = 3.0f;
                     t.AddAtom(e);
                 },
                 cdNAtoms | cdAtNum | cdCoordX},
        Mutation{"stale_entry_beyond_natoms_ignored",
                 [](TCTab& t) {
                     CTElem e;
                     e.AtNum = 6;
                     t.AddAtom(e);
                     t.NAtoms = 4;  // entry 5 still holds a carbon, but is not in use
                 },
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompareWith, TableEqualsItselfAndItsCopyEvenWithNaNCoordinates) {
    TCTab a;
    Propanol(a);
    // A NaN is unequal to itself under ==, yet the table must still compare equal to itself and to
    // its copy.
    a.SetCoords(1, 1, std::numeric_limits<float>::quiet_NaN());
    TCTab copy;
    copy.CopyFrom(a);
    EXPECT_EQ(a.CompareWith(a), 0);
    EXPECT_EQ(a.CompareWith(copy), 0);
    TCTab empty1, empty2;
    EXPECT_EQ(empty1.CompareWith(empty2), 0);
}

TEST(CompareWith, GarbageAtomCountIsComparedWithoutOverrun) {
    TCTab a, b;
    Propanol(a);
    Propanol(b);
    b.NAtoms = 1000;
    // An atom count far past the table's capacity must still be reported through the NAtoms bit;
    // the other bits are left unchecked.
    EXPECT_EQ(a.CompareWith(b) & cdNAtoms, cdNAtoms);
}

TEST(CompareDiffNames, NamesTheBitsInOrder) {
    EXPECT_TRUE(CompareDiffNames(0).empty());
    // Names come out in bit order, and bits without a name, such as 0xC000, add nothing.
    EXPECT_EQ(CompareDiffNames(cdNAtoms | cdCoordX | cdTypConn | 0xC000),
              (std::vector<std::string>{"NAtoms", "X", "TypConn"}));
}

}  // namespace
}  // namespace qel
