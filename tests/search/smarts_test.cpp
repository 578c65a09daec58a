// SMARTS queries: what each primitive matches on small molecules, the refusals with their
// columns, and structure queries searched with bond orders and aromaticity.
#include <gtest/gtest.h>
#include <qel/search.h>
#include <qel/smiles.h>

#include <memory>
#include <string>

namespace qel {
namespace {

// Parses into a heap table and reports the parse message through gtest on failure; the table is
// returned either way.
std::unique_ptr<TCTab> FromSmiles(const std::string& Smiles) {
    auto t = std::make_unique<TCTab>();
    SmilesError err;
    EXPECT_TRUE(ReadSmiles(Smiles, *t, &err)) << Smiles << ": " << err.Message;
    return t;
}

// True when the SMARTS matches anywhere in the molecule built from the SMILES.
bool Hit(const std::string& Smarts, const std::string& Smiles) {
    return Query::FromSmarts(Smarts).Matches(*FromSmiles(Smiles));
}

// Each case is a SMARTS, a SMILES and whether it should hit. The notes give the rule a case pins
// down.
TEST(Smarts, PrimitivesOnSmallMolecules) {
    struct Case {
        const char* smarts;
        const char* smiles;
        bool hit;
    };
    // Many cases lean on aromaticity read from SMILES: benzene written in Kekule form still
    // matches aromatic SMARTS, while C-C and CC miss aromatic ring bonds and atoms.
    const Case cases[] = {
        {"[CX3](=O)[OX2H1]", "OC(=O)c1ccccc1", true},
        {"[CX3](=O)[OX2H1]", "COC(=O)C", false},
        {"c1ccccc1", "C1=CC=CC=C1", true},  // any Kekule form
        {"C1CCCCC1", "c1ccccc1", false},    // aliphatic atoms, single bonds
        {"[#6]1:[#6]:[#6]:[#6]:[#6]:[#6]:1", "c1ccccc1", true},
        {"C-C", "c1ccccc1", false},
        {"CC", "c1ccccc1C", false},  // the methyl C is aliphatic, ring C is not
        {"cC", "c1ccccc1C", true},
        {"c~c", "c1ccccc1", true},
        {"c!:c", "c1ccccc1", false},
        {"c-!:c", "c1ccccc1-c1ccccc1", true},  // the biphenyl bond
        {"c@c", "c1ccccc1-c1ccccc1", true},
        {"c!@c", "c1ccccc1-c1ccccc1", true},
        {"c!@c", "c1ccccc1", false},
        {"[OH]", "CO", true},
        {"[OH2]", "O", true},
        {"[CH3]", "CC(C)(C)O", true},
        {"[CH0]", "CC(C)(C)O", true},
        {"[CH4]", "CC", false},
        {"[C;D4]", "CC(C)(C)O", true},
        {"[C;D3]", "CC(C)(C)O", false},
        {"[C;X4]", "C", true},
        {"[N;X3;v3]", "CN(C)C", true},
        {"[N;v4]", "C[N+](C)(C)C", true},
        {"[N+]", "C[N+](C)(C)C", true},
        {"[N;+1]", "CN", false},
        {"[O-]", "CC(=O)[O-]", true},
        {"[O--]", "[O-2]", true},
        {"[13C]", "[13CH4]", true},
        {"[13C]", "C", false},
        {"[#7]", "c1ccncc1", true},
        {"[n]", "c1ccncc1", true},
        {"[N]", "c1ccncc1", false},
        {"[nH]", "c1cc[nH]c1", true},
        {"[R]", "C1CC1", true},
        {"[R]", "CCC", false},
        {"[R0]", "C1CC1C", true},
        {"[R2]", "c1ccc2ccccc2c1", true},  // the fusion atoms
        {"[R3]", "c1ccc2ccccc2c1", false},
        {"[r5]", "C1CCCC1", true},
        {"[r6]", "C1CCCC1", false},
        {"[r3]", "C12CC1C2", true},
        {"[x3]", "c1ccc2ccccc2c1", true},
        {"[x2]", "CC", false},
        {"[x]", "CC1CC1", true},
        {"[$(C=O)]", "CC=O", true},
        {"[$(C=O);!$(C(=O)O)]", "CC(=O)O", false},
        {"[C;!$(C-[OH])]=O", "CC=O", true},
        {"[Cl,Br,I]", "CBr", true},
        {"[Cl,Br,I]", "CF", false},
        {"[!#6;!#1]", "CO", true},
        {"[c,n;H1]", "c1ccncc1", true},
        {"[C&!R]", "C1CC1", false},
        {"C=C-C=C", "C1=CC=CC=C1", false},  // a Kekule form does not make dienes
        {"[#6]=[#6]", "c1ccccc1", false},
        {"C.C", "C", false},  // pieces on different atoms
        {"C.C", "CC", true},
        {"*", "[Na+].[Cl-]", true},
        {"[Na]", "[Na+].[Cl-]", true},
        {"[H]", "C", false},  // hydrogens are counts, not atoms
        {"[a]", "c1ccoc1", true},
        {"o", "c1ccoc1", true},
        {"s1cccc1", "c1ccsc1", true},
        {"[h]", "CC(C)(C)O", true},
        {"[C;h0]", "C(C)(C)(C)C", true},
        {"C1CC1", "C1CCC1", false},
        {"C%10CC%10", "C1CC1", true},
        {"C1CC=1", "C1CC=1", true},
        {"[C@H](F)(Cl)Br", "[C@@H](F)(Cl)Br", true},  // chirality is not compared
        {"[CH2:1][OH:2]", "CCO", true},
    };
    // All cases run even when one fails, and each message names its pair.
    for (const Case& c : cases)
        EXPECT_EQ(Hit(c.smarts, c.smiles), c.hit) << c.smarts << " in " << c.smiles;
}

// Columns count from 1 and may point one past the end: "C(" has two characters and reports column
// 3, and the empty string reports column 1.
TEST(Smarts, SyntaxErrorsNameTheirColumn) {
    struct Case {
        const char* smarts;
        std::int32_t column;
    };
    // "C1CC" reports column 2, where its ring digit stands; "C=1CC-1" reports column 7, its last
    // character.
    const Case cases[] = {
        {"", 1},       {"C(", 3},      {"C)", 2},      {"C1CC", 2},    {"[C", 3},   {"[C;]", 4},
        {"[Q]", 2},    {"=C", 1},      {"C=", 2},      {"C=(C)", 3},   {"Xx", 1},   {"C.", 3},
        {".C", 1},     {"(C).(C)", 1}, {"C>>C", 2},    {"[$(C]", 5},   {"[$C]", 2}, {"[#]", 3},
        {"[#999]", 2}, {"C%1C", 3},    {"C11", 3},     {"[C@TH1]", 4}, {"C C", 2},  {"C()", 3},
        {"[C&]", 4},   {"C=1CC-1", 7}, {"C12CC12", 7}, {"[+99]", 2},
    };
    // Every case must throw QueryError. A query that parses is a failure of its own, and any other
    // exception type would end the test.
    for (const Case& c : cases) {
        try {
            Query::FromSmarts(c.smarts);
            ADD_FAILURE() << "'" << c.smarts << "' was accepted";
        } catch (const QueryError& e) {
            // Both the column accessor and the message text must name the same column.
            EXPECT_EQ(e.Column(), c.column) << "'" << c.smarts << "': " << e.what();
            EXPECT_NE(std::string(e.what()).find("column " + std::to_string(e.Column())),
                      std::string::npos);
        }
    }
}

// FirstMatch gives 1-based table atoms in the order of the query's atoms: in CCO, "OC" gives the
// oxygen, atom 3, then its bonded carbon, atom 2.
TEST(Smarts, FirstMatchGivesTableAtomsInQueryOrder) {
    // CCO numbers its atoms 1 to 3 in SMILES order.
    const auto mol = FromSmiles("CCO");
    EXPECT_EQ(Query::FromSmarts("OC").FirstMatch(SearchTarget(*mol)),
              (std::vector<std::int32_t>{3, 2}));
    // No match gives an empty vector.
    EXPECT_TRUE(Query::FromSmarts("N").FirstMatch(SearchTarget(*mol)).empty());
}

// Structure queries built from a table: bonds are matched by order, aromatic rings match their
// Kekule forms, and a charge counts only when the query sets it.
TEST(StructureQuery, BondOrdersAndAromaticRingsInAnyKekuleForm) {
    struct Case {
        const char* query;
        const char* structure;
        bool hit;
    };
    const Case cases[] = {
        {"C1CCCCC1", "c1ccccc1", false},
        {"C1=CC=CC=C1", "c1ccccc1", true},
        {"C1=CC=CC=C1", "C1=CC=C2C=CC=CC2=C1", true},  // a ring drawn across the fusion
        {"c1ccncc1", "Cc1ccncc1", true},
        {"C(=O)O", "CCC(=O)O", true},
        {"C(=O)O", "CC(OC)OC", false},  // acetals have no C=O
        {"[O-]C=O", "CC(=O)O", false},  // a charge set in the query counts
        {"OC=O", "CC(=O)[O-]", true},   // a charge not set does not
        {"CC", "C", false},
    };
    // A fresh table is parsed for each side of every case.
    for (const Case& c : cases)
        EXPECT_EQ(Query::FromStructure(*FromSmiles(c.query)).Matches(*FromSmiles(c.structure)),
                  c.hit)
            << c.query << " in " << c.structure;
}

}  // namespace
}  // namespace qel
