// Fragment counts, fragment codes and their texts.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <qel/analysis.h>
#include <qel/ctab.h>

#include "table_builder.h"

namespace qel {
namespace {

using testing::Bond;
using testing::Build;
using testing::Ring;
using F = FrgType;

// Atoms 1 to 6 joined in a ring. The count cases expect this version to give six aromatic bonds
// and no single or double ones. They expect the Kekulé version below, whose bond types alternate 1
// and 2, to give three single and three double bonds.
const std::vector<Bond> kAroBenzene = Ring(1, 6, 4, 4);
const std::vector<Bond> kKekBenzene = Ring(1, 6, 1, 2);

// One molecule for the count test. atoms is the space-separated element list handed to Build,
// numbered from 1 in order, and bonds are {atom, atom, type} triples over those numbers. expected
// holds only the kinds to check, so a kind left out of the map is not tested for that molecule.
struct CountCase {
    const char* name;
    const char* atoms;
    std::vector<Bond> bonds;
    std::map<FrgType, int> expected;
};

class FragmentCountCases : public ::testing::TestWithParam<CountCase> {};

TEST_P(FragmentCountCases, CountsFollowTheRuleOfEachKind) {
    const auto& c = GetParam();
    TCTab t;
    Build(t, c.atoms, c.bonds);
    for (const auto& [kind, want] : c.expected) {
        EXPECT_EQ(t.FragmentCount(kind), want) << c.name << " " << FrgTypeName(kind);
    }
}

// The name generator uses each case's name as the test name, so names must stay unique and use
// only letters, digits and underscores. Neighbouring cases mark the edges of each rule. A carboxyl
// carbon with only two connections gives no COOH. A nitro group counts with two N=O double bonds,
// or with N+ and O-, but not with one double bond and no charges. Aromatic chlorine needs the
// ring's aromatic bond type, and chlorine adds to XCnt while fluorine does not.
INSTANTIATE_TEST_SUITE_P(
    Molecules, FragmentCountCases,
    ::testing::Values(
        CountCase{"benzene_aromatic", "C C C C C C", kAroBenzene,
                  {{F::NAroBnd, 6}, {F::NSglBnd, 0}, {F::NDblBnd, 0}, {F::NBranch, 0}}},
        CountCase{"benzene_kekule", "C C C C C C", kKekBenzene,
                  {{F::NSglBnd, 3}, {F::NDblBnd, 3}, {F::NCCDbl, 3}, {F::NCCSgl, 3},
                   {F::NAroBnd, 0}}},
        CountCase{"acetic_acid", "C C O O", {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}},
                  {{F::COOH, 1}, {F::AnyCO, 1}, {F::AnyOH, 1}, {F::COO, 0}, {F::NBranch, 1}}},
        CountCase{"formic_acid_two_connections", "C O O", {{1, 2, 2}, {1, 3, 1}},
                  {{F::COOH, 0}, {F::AnyCO, 1}}},
        CountCase{"methyl_acetate", "C C O O C", {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}},
                  {{F::COO, 1}, {F::OCH3, 1}, {F::COOH, 0}, {F::AnyOH, 0}}},
        CountCase{"dimethyl_ether_counts_oxygen_once", "C O C", {{1, 2, 1}, {2, 3, 1}},
                  {{F::OCH3, 1}, {F::NCCSgl, 0}, {F::NSglBnd, 2}}},
        CountCase{"acetamide", "C C O N", {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}},
                  {{F::CONR2, 1}, {F::NH2, 0}, {F::AnyCO, 1}, {F::NCON, 0}}},
        CountCase{"urea", "N C O N", {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}},
                  {{F::NCON, 1}, {F::CONR2, 0}, {F::NH2, 0}}},
        CountCase{"methylamine", "C N", {{1, 2, 1}}, {{F::NH2, 1}, {F::NHR, 0}}},
        CountCase{"dimethylamine", "C N C", {{1, 2, 1}, {2, 3, 1}}, {{F::NHR, 1}, {F::NR2, 0}}},
        CountCase{"trimethylamine", "C N C C", {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}},
                  {{F::NR2, 1}, {F::NHR, 0}, {F::NBranch, 1}}},
        CountCase{"dimethylacetamide", "C C O N C C",
                  {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}, {4, 6, 1}},
                  {{F::NR2, 0}, {F::CONR2, 1}}},
        CountCase{"nitrobenzene_two_double_bonds", "C C C C C C N O O",
                  kAroBenzene + std::vector<Bond>{{1, 7, 1}, {7, 8, 2}, {7, 9, 2}},
                  {{F::NO2, 1}, {F::NAroBnd, 6}}},
        CountCase{"nitrobenzene_charged_nitrogen", "C C C C C C N+ O O-",
                  kAroBenzene + std::vector<Bond>{{1, 7, 1}, {7, 8, 2}, {7, 9, 1}},
                  {{F::NO2, 1}}},
        CountCase{"nitro_without_charge_is_not_nitro", "C C C C C C N O O",
                  kAroBenzene + std::vector<Bond>{{1, 7, 1}, {7, 8, 2}, {7, 9, 1}},
                  {{F::NO2, 0}}},
        CountCase{"acetonitrile", "C C N", {{1, 2, 1}, {2, 3, 3}},
                  {{F::CN, 1}, {F::NTrplBnd, 1}, {F::NCCTrpl, 0}}},
        CountCase{"hydrogen_cyanide_one_connection", "C N", {{1, 2, 3}}, {{F::CN, 0}}},
        CountCase{"propyne", "C C C", {{1, 2, 1}, {2, 3, 3}},
                  {{F::NCCTrpl, 1}, {F::NCCSgl, 1}}},
        CountCase{"formaldehyde", "C O", {{1, 2, 2}}, {{F::CHO, 1}, {F::AnyCO, 1}}},
        CountCase{"carbon_dioxide", "O C O", {{2, 1, 2}, {2, 3, 2}},
                  {{F::CHO, 0}, {F::AnyCO, 1}}},
        CountCase{"acetyl_chloride", "C C O Cl", {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}},
                  {{F::COX, 1}, {F::XCnt, 1}, {F::CHO, 0}}},
        CountCase{"acetyl_fluoride", "C C O F", {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}},
                  {{F::COX, 0}, {F::XCnt, 0}}},
        CountCase{"chlorobenzene_aromatic", "C C C C C C Cl",
                  kAroBenzene + std::vector<Bond>{{1, 7, 1}}, {{F::AroCl, 1}, {F::XCnt, 1}}},
        CountCase{"chlorobenzene_kekule", "C C C C C C Cl",
                  kKekBenzene + std::vector<Bond>{{1, 7, 1}}, {{F::AroCl, 0}}},
        CountCase{"bromobenzene_aromatic", "C C C C C C Br",
                  kAroBenzene + std::vector<Bond>{{1, 7, 1}}, {{F::AroBr, 1}, {F::AroCl, 0}}},
        CountCase{"lone_chlorine", "Cl", {}, {{F::AroCl, 0}, {F::XCnt, 1}}},
        CountCase{"phenol_aromatic", "C C C C C C O",
                  kAroBenzene + std::vector<Bond>{{1, 7, 1}}, {{F::PhOH, 1}, {F::AnyOH, 1}}},
        CountCase{"phenylhydrazine", "C C C C C C N N",
                  kAroBenzene + std::vector<Bond>{{1, 7, 1}, {7, 8, 1}},
                  {{F::NNH2, 1}, {F::NH2, 0}, {F::NHR, 0}}},
        CountCase{"dimethyl_sulfoxide", "C S O C", {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}},
                  {{F::AnySO, 1}}},
        CountCase{"nitrosomethane", "C N O", {{1, 2, 1}, {2, 3, 2}}, {{F::NO, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Kinds 0 to 31 reach past the enumeration, since FrgTypeName names nothing at 29. An empty table
// must give 0 for every one of them, and a filled benzene table must still give 0 for 29 and 255.
TEST(FragmentCount, EmptyTableAndKindsOutsideTheEnumerationCountNothing) {
    TCTab empty;
    for (int k = 0; k < 32; ++k) EXPECT_EQ(empty.FragmentCount(static_cast<FrgType>(k)), 0);
    TCTab t;
    Build(t, "C C C C C C", kAroBenzene);
    EXPECT_EQ(t.FragmentCount(static_cast<FrgType>(29)), 0);
    EXPECT_EQ(t.FragmentCount(static_cast<FrgType>(255)), 0);
}

TEST(FragmentCount, OneSidedConnectionCountsAsHalfABond) {
    TCTab t;
    Build(t, "C C C", {});
    t.EnterConn(1, 2, 1);  // listed at atom 1 only
    // MakeConnection lists the bond at both atoms, so together with atom 1's one-sided entry there
    // are three single-bond entries. The count halves that total and drops the remainder.
    t.MakeConnection(2, 3, 1);
    EXPECT_EQ(t.FragmentCount(F::NSglBnd), 1);  // (1 + 2) / 2
}

TEST(FragmentCount, NeighbourNumbersOutsideTheTableAreHarmless) {
    TCTab t;
    Build(t, "N C", {{1, 2, 1}});
    t.SetConnTo(1, 2, 200);  // a raw entry naming an atom that does not exist
    // Marks that raw entry as a double bond, which shows up as the 2RR field of the code below.
    t.SetTypConn(1, 2, 2);
    // Runs every kind over the bad entry with the results unchecked; the calls only need to
    // return.
    for (int k = 0; k < FrgTypeCount; ++k) t.FragmentCount(static_cast<FrgType>(k));
    // The missing atom reads as a cleared entry: unknown element, no connections.
    std::int32_t shells = 0;
    // 14308 is 4 + 16 * (62 + 64 * 13). The central field 4 reads N. The field 62 has bond bits 2
    // and element 15 (RR, the cleared entry), and 13 has bond bits 1 and element 3 (C), giving
    // N2RR1C.
    EXPECT_EQ(t.FragmentCode(1, shells), 14308);
    EXPECT_EQ(FragmentStr(14308), "N2RR1C");
    EXPECT_EQ(shells, -1);
}

// atom is the number passed to FragmentCode, code and text are the expected code and its
// FragmentStr text, and shells is the value the call must write to its second argument.
struct CodeCase {
    const char* name;
    const char* atoms;
    std::vector<Bond> bonds;
    std::int32_t atom;
    std::int32_t code;
    const char* text;
    std::int32_t shells;
};

class FragmentCodeCases : public ::testing::TestWithParam<CodeCase> {};

TEST_P(FragmentCodeCases, CodeTextAndShellCount) {
    const auto& c = GetParam();
    TCTab t;
    Build(t, c.atoms, c.bonds);
    // -99 matches no expected shell count, so every case shows that FragmentCode wrote the
    // argument.
    std::int32_t shells = -99;
    EXPECT_EQ(t.FragmentCode(c.atom, shells), c.code);
    EXPECT_EQ(shells, c.shells);
    EXPECT_EQ(FragmentStr(c.code), c.text);
}

const std::vector<Bond> kStar5 = {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}};

// Negative codes read as ERROR. Five connections give -2, a sodium atom at the centre or as a
// neighbour gives -1, and -1 wins when both apply. Atom numbers outside 1..2 here (0, 3, 64, -7)
// read as a cleared entry with code 15, RR. Example: acetone's 865635 is 3 + 16 * (22 + 64 * (13 +
// 64 * 13)). That is centre C, then 22 = bond bits 2 and element 5 (O), then twice 13 = bond bits
// 1 and element 3 (C): C2O1C1C.
INSTANTIATE_TEST_SUITE_P(
    Atoms, FragmentCodeCases,
    ::testing::Values(
        CodeCase{"acetone_carbonyl", "C C O C", {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}, 2, 865635,
                 "C2O1C1C", 0},
        CodeCase{"benzene_aromatic", "C C C C C C", Ring(1, 6, 4, 4), 1, 12483, "C4C4C", 2},
        CodeCase{"methanol_oxygen", "C O", {{1, 2, 1}}, 2, 213, "O1C", 0},
        CodeCase{"tetrachloromethane", "C Cl Cl Cl Cl",
                 {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}, 1, 174696083, "C1Cl1Cl1Cl1Cl",
                 0},
        CodeCase{"acetonitrile_nitrile_carbon", "C C N", {{1, 2, 1}, {2, 3, 3}}, 2, 13619,
                 "C3N1C", 0},
        CodeCase{"unknown_element_on_ethyl", "R C C", {{1, 2, 1}, {2, 3, 1}}, 1, 223, "RR1C",
                 1},
        CodeCase{"lone_atom", "O", {}, 1, 5, "O", 0},
        CodeCase{"five_connections", "C C C C C C", kStar5, 1, -2, "ERROR", 0},
        CodeCase{"sodium_centre", "Na C", {{1, 2, 1}}, 1, -1, "ERROR", 0},
        CodeCase{"sodium_neighbour_counts_full_shell", "C Na C C", {{1, 2, 1}, {1, 3, 1},
                 {3, 4, 1}}, 1, -1, "ERROR", 1},
        CodeCase{"unknown_beats_too_many", "C Na C C C C", kStar5, 1, -1, "ERROR", 0},
        CodeCase{"atom_zero_reads_as_cleared_entry", "C C", {{1, 2, 1}}, 0, 15, "RR", 0},
        CodeCase{"atom_after_the_table", "C C", {{1, 2, 1}}, 3, 15, "RR", 0},
        CodeCase{"atom_beyond_capacity", "C C", {{1, 2, 1}}, 64, 15, "RR", 0},
        CodeCase{"negative_atom", "C C", {{1, 2, 1}}, -7, 15, "RR", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A centre carbon with ten oxygens whose bond types cycle 3, 4, 1, 2 as k runs from 2 to 11, twice
// the five connections that already give -2.
TEST(FragmentCode, TenConnectionsGiveTooManyWithoutOverrun) {
    TCTab t;
    std::string atoms = "C";
    std::vector<Bond> bonds;
    for (int k = 2; k <= 11; ++k) {
        atoms += " O";
        bonds.push_back({1, k, static_cast<std::uint8_t>(k % 4 + 1)});
    }
    Build(t, atoms, bonds);
    // Confirms the table really holds ten bonds at atom 1, so the -2 below comes from that count.
    ASSERT_EQ(t.GetNBonds(1), 10);
    std::int32_t shells = 0;
    EXPECT_EQ(t.FragmentCode(1, shells), -2);
    EXPECT_EQ(shells, 0);
}

TEST(FragmentStr, ErrorsEmptyCodeAndArbitraryBits) {
    EXPECT_EQ(FragmentStr(-1), "ERROR");
    EXPECT_EQ(FragmentStr(-2), "ERROR");
    EXPECT_EQ(FragmentStr(0), "");
    EXPECT_EQ(FragmentStr(15), "RR");
    // Bond character from the two low bits, element from the next four, central code 0.
    EXPECT_EQ(FragmentStr((4 * 3 + 0) << 4), "4C");
    // Every value decodes to something without touching more than four fields.
    EXPECT_EQ(FragmentStr(0x7FFFFFFF), "RR3RR3RR3RR3RR");
}

// A value outside the enumeration, 29, gives an empty name.
TEST(FrgTypeName, NamesEveryKindInOrder) {
    EXPECT_EQ(FrgTypeName(F::NSglBnd), "NSglBnd");
    EXPECT_EQ(FrgTypeName(F::COOH), "COOH");
    EXPECT_EQ(FrgTypeName(F::NNH2), "NNH2");
    EXPECT_EQ(FrgTypeName(static_cast<FrgType>(29)), "");
}

}  // namespace
}  // namespace qel
