// SMILES reading and writing: what a string gives, where a bad one fails, what is warned about,
// SMILES file lines and their recognition.
#include <gtest/gtest.h>

#include <qel/formula.h>
#include <qel/smiles.h>

#include <string>
#include <vector>

namespace qel {
namespace {

// Writes the canonical string, so tests can compare molecules however they were spelled or
// numbered.
std::string Canonical(const TCTab& t) { return WriteSmiles(t, {.Canonical = true}); }

// Expected outcome of reading one string. A case with explicit hydrogens shows how atoms and
// hydrogens differ: "[H]C([H])([H])[H]" gives 5 table atoms but 4 hydrogens, and its canonical
// form is just "C".
struct ReadCase {
    const char* smiles;
    int atoms;          // atoms of the table, explicit hydrogens included
    int hydrogens;      // CalcMissingH
    const char* canon;  // canonical SMILES
};

TEST(SmilesRead, StringsGiveTheirMolecules) {
    const ReadCase cases[] = {
        {"CC(=O)Oc1ccccc1C(=O)O", 13, 8, "CC(=O)Oc1ccccc1C(=O)O"},
        {"c1ccccc1", 6, 6, "c1ccccc1"},
        {"C1=CC=CC=C1", 6, 6, "c1ccccc1"},         // Kekule input, aromatic output
        {"c1cc[nH]c1", 5, 5, "c1cc[nH]c1"},        // pyrrole keeps its NH
        {"O=c1cccc[nH]1", 7, 5, "O=c1cccc[nH]1"},  // exocyclic C=O in an aromatic ring
        {"C[n+]1ccccc1", 7, 8, "C[n+]1ccccc1"},
        {"[nH+]1ccccc1", 6, 6, "c1cc[nH+]cc1"},  // the valence model gives N+ its H
        {"[cH-]1cccc1", 5, 5, "[cH-]1cccc1"},
        {"c1ccc2ccccc2c1", 10, 8, "c1ccc2ccccc2c1"},
        {"[NH4+].[Cl-]", 2, 4, "[NH4+].[Cl-]"},
        {"C1CC1%10CC%10", 5, 8, "C1CC12CC2"},  // two-digit ring closure
        {"C%(123)CC%(123)", 3, 6, "C1CC1"},
        {"[2H]C", 2, 4, "[2H]C"},
        {"[13CH4]", 1, 4, "[13CH4]"},
        {"[H][H]", 2, 2, "[H][H]"},
        {"[H]C([H])([H])[H]", 5, 4, "C"},  // explicit hydrogens fold into counts
        {"F/C=C/F", 4, 2, "FC=CF"},        // stereo dropped
        {"C[C@@H](N)O", 4, 7, "CC(N)O"},
        {"[Na+].[O-]C(=O)C", 5, 3, "CC([O-])=O.[Na+]"},
        {"OS(=O)(=O)O", 5, 2, "O=S(=O)(O)O"},
        {"  CCO \t", 3, 6, "CCO"},
        {"*C", 2, 3, "*C"},
        {"[Fe+2]", 1, 0, "[Fe+2]"},
        {"[O--]", 1, 0, "[O-2]"},
        {"C#C", 2, 2, "C#C"},
        {"C:1:C:C:C:C:C:1", 6, 6, "c1ccccc1"},  // explicit aromatic bonds
    };
    // Each case gets a fresh table. ASSERT stops at an unreadable string, since the atom, hydrogen
    // and canonical checks would mean nothing for it.
    for (const ReadCase& c : cases) {
        TCTab t;
        SmilesError err;
        ASSERT_TRUE(ReadSmiles(c.smiles, t, &err)) << c.smiles << ": " << err.Message;
        EXPECT_EQ(t.NAtoms, c.atoms) << c.smiles;
        EXPECT_EQ(t.CalcMissingH(), c.hydrogens) << c.smiles;
        EXPECT_EQ(Canonical(t), c.canon) << c.smiles;
    }
}

// Table atoms are numbered from 1. Atom 1 is the nitrogen with its stated isotope 15. Atom 2, a
// carbon with no isotope, reports 12. CheckConnect returns the bond order from either end.
TEST(SmilesRead, IsotopeAndChargeAreStored) {
    TCTab t;
    ASSERT_TRUE(ReadSmiles("[15NH3+]C", t));
    EXPECT_EQ(t.GetAtWeight(1), 15);
    EXPECT_EQ(t.GetCharge(1), 1);
    EXPECT_EQ(t.GetAtWeight(2), 12);
    EXPECT_EQ(t.CheckConnect(1, 2), 1);
    EXPECT_EQ(t.CheckConnect(2, 1), 1);
}

// Position is a zero-based offset into the string. "CC(" points at the '(' (2). "   " points past
// the blanks (3). In the last case the first carbon is at 0 and ten "(C)" branches fill offsets 1
// to 30, so the final carbon at 31 adds the eleventh bond.
TEST(SmilesRead, BadStringsNameTheirPosition) {
    struct Bad {
        const char* smiles;
        std::size_t position;
        const char* message;
    };
    const Bad cases[] = {
        {"", 0, "empty SMILES"},
        {"   ", 3, "empty SMILES"},
        {"CC(", 2, "unclosed branch"},
        {"CC)C", 2, "')' without '('"},
        {"C1CC", 1, "unclosed ring"},
        {"C[Xx]C", 2, "unknown element symbol"},
        {"C[C", 1, "unclosed '['"},
        {"CC=", 2, "bond without a following atom"},
        {"=CC", 0, "bond without a preceding atom"},
        {"C==C", 2, "two bond symbols in a row"},
        {"CC11", 3, "ring closure bonds an atom to itself"},
        {"C1CC11", 5, "unclosed ring"},
        {"C12CC12", 6, "two bonds between the same atoms"},
        {"C=1CC-1", 5, "ring closure with two different bond orders"},
        {"C.", 1, "'.' without a following atom"},
        {".C", 0, "'.' without a preceding atom"},
        {"C(.C)", 2, "'.' inside a branch"},
        {"C()C", 1, "empty branch"},
        {"CC>CC", 2, "reaction SMILES are not read"},
        {"C$C", 1, "quadruple bonds are not supported"},
        {"C%1C", 1, "'%' needs two digits"},
        {"[300C]", 1, "isotope mass number above 255"},
        {"[C+16]", 2, "charge out of range"},
        {"CC C", 2, "unexpected character"},
        {"C(C)(C)(C)(C)(C)(C)(C)(C)(C)(C)C", 31, "an atom with more than 10 bonds"},
    };
    // Every bad string must fail, and both the offset and the exact message are compared.
    for (const Bad& c : cases) {
        TCTab t;
        SmilesError err;
        EXPECT_FALSE(ReadSmiles(c.smiles, t, &err)) << c.smiles;
        EXPECT_EQ(err.Position, c.position) << c.smiles;
        EXPECT_EQ(err.Message, c.message) << c.smiles;
    }
}

// Sixty-three atoms is the limit. Position 63 is the sixty-fourth 'C', the first atom past the
// limit, and the failed read leaves the earlier table of 63 untouched.
TEST(SmilesRead, SixtyFourAtomsAreRefused) {
    TCTab t;
    SmilesError err;
    EXPECT_TRUE(ReadSmiles(std::string(63, 'C'), t, &err));
    EXPECT_EQ(t.NAtoms, 63);
    EXPECT_FALSE(ReadSmiles(std::string(64, 'C'), t, &err));
    EXPECT_EQ(err.Position, 63u);
    EXPECT_EQ(err.Message, "more than 63 atoms");
    EXPECT_EQ(t.NAtoms, 63);  // unchanged
    // Explicit hydrogens count: 62 carbons, the last one asking for more hydrogens than any
    // valence gives, which only explicit hydrogen atoms can hold.
    EXPECT_FALSE(ReadSmiles(std::string(61, 'C') + "[CH5]", t, &err));
    // The 62 heavy atoms fit, so the failure comes from the hydrogen atoms the last carbon needs,
    // and the message says so.
    EXPECT_EQ(err.Message, "more than 63 atoms with the explicit hydrogens");
}

// A failed read leaves atoms and StrucName alone and calls no OnChange. A good read replaces the
// whole table, name included, and calls OnChange exactly once.
TEST(SmilesRead, FailureKeepsTheTableAndSuccessNotifiesOnce) {
    TCTab t;
    ASSERT_TRUE(ReadSmiles("CCO", t));
    t.StrucName = "ethanol";
    int notes = 0;
    // Installed after the first read, so only the reads below are counted.
    t.OnChange = [&](TObject*) { ++notes; };
    EXPECT_FALSE(ReadSmiles("C1CC", t));
    EXPECT_EQ(notes, 0);
    EXPECT_EQ(t.NAtoms, 3);
    EXPECT_EQ(t.StrucName, "ethanol");
    EXPECT_TRUE(ReadSmiles("CN", t));
    EXPECT_EQ(notes, 1);
    EXPECT_EQ(t.NAtoms, 2);
    EXPECT_EQ(t.StrucName, "");
}

// Warnings arrive through OnWarning in order and at most once per kind. "F/C=C/C=C/F" carries four
// direction marks but yields one message. The mapped centre yields the stereo warning before the
// atom-class one.
TEST(SmilesRead, LossesAreWarnedOncePerKind) {
    struct Case {
        const char* smiles;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"F/C=C/C=C/F", {"stereo marks dropped: the table keeps no configuration"}},
        {"[CH3:1][C@@H]([OH:2])N",
         {"stereo marks dropped: the table keeps no configuration", "atom classes dropped"}},
        {"c1cccc1", {"aromatic system without a Kekule structure: its bonds kept as aromatic"}},
        {"[CH2]", {}},  // fewer hydrogens than the model gives: kept by the atom's valence
        {"CCO", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        SmilesReadParams p;
        p.OnWarning = [&](std::string_view m) { got.emplace_back(m); };
        TCTab t;
        // The error object may be null when only the warnings matter.
        ASSERT_TRUE(ReadSmiles(c.smiles, t, nullptr, p)) << c.smiles;
        EXPECT_EQ(got, c.warnings) << c.smiles;
    }
    // An aromatic system without a Kekule structure keeps aromatic bonds.
    TCTab t;
    ASSERT_TRUE(ReadSmiles("c1cccc1", t));
    // The five-membered all-carbon ring has no Kekule structure, so the bond keeps type 4, the
    // aromatic bond.
    EXPECT_EQ(t.CheckConnect(1, 2), 4);
}

// Round trip through the plain writer: the string read back must give the same atom count,
// hydrogens and canonical string. Writing it again must reproduce the plain string exactly.
TEST(SmilesWrite, PlainStringKeepsTheTable) {
    const char* cases[] = {"C1=CC=CC=C1", "[2H]C([H])(Cl)Br", "C[N+](C)(C)C.[Br-]", "C#N",
                           "C1CCC2(CC1)CCCC2", "c1cccc1", "CC(C)C(=O)[O-]"};
    for (const char* s : cases) {
        TCTab t;
        ASSERT_TRUE(ReadSmiles(s, t)) << s;
        const std::string plain = WriteSmiles(t);
        TCTab back;
        ASSERT_TRUE(ReadSmiles(plain, back)) << plain;
        EXPECT_EQ(back.NAtoms, t.NAtoms) << s;
        EXPECT_EQ(back.CalcMissingH(), t.CalcMissingH()) << s;
        EXPECT_EQ(Canonical(back), Canonical(t)) << s;
        // The plain writer keeps atom 1 first and the table's bond types.
        EXPECT_EQ(WriteSmiles(back), plain) << s;
    }
    // A table with no atoms writes an empty string.
    TCTab empty;
    EXPECT_EQ(WriteSmiles(empty), "");
}

TEST(SmilesWrite, ManyRingsUseTwoDigitClosures) {
    // Twelve nested rings keep twelve closures open at once.
    std::string s;
    // Labels below 10 are one digit and later ones take '%' with two digits. For example, k = 12
    // appends "C%12", so the first half opens closures 1 to 12 and all of them are still open at
    // the middle carbon.
    for (int k = 1; k <= 12; ++k) s += "C" + std::string(k < 10 ? "" : "%") + std::to_string(k);
    s += "C";
    for (int k = 12; k >= 1; --k) s += "C" + std::string(k < 10 ? "" : "%") + std::to_string(k);
    TCTab t;
    ASSERT_TRUE(ReadSmiles(s, t));
    // Both the plain and the canonical writer must emit closures the reader accepts.
    for (bool canonical : {false, true}) {
        const std::string out = WriteSmiles(t, {.Canonical = canonical});
        TCTab back;
        ASSERT_TRUE(ReadSmiles(out, back)) << out;
        EXPECT_EQ(Canonical(back), Canonical(t)) << out;
    }
}

TEST(SmilesWrite, DenseTableReadsBack) {
    // 63 atoms, each bonded to the five next ones on either side: 315 bonds, 253 of them ring
    // closures, many open at the same time.
    TCTab t;
    for (int a = 1; a <= MaxAtoms; ++a) {
        CTElem e;
        e.AtNum = 6;
        e.AtWeight = 12;
        ASSERT_TRUE(t.AddAtom(e));
    }
    for (int a = 1; a <= MaxAtoms; ++a)
        for (int d = 1; d <= 5; ++d) t.MakeConnection(a, (a - 1 + d) % MaxAtoms + 1, 1);
    for (bool canonical : {false, true}) {
        const std::string out = WriteSmiles(t, {.Canonical = canonical});
        // More than nine closures open at once force two-digit labels.
        EXPECT_NE(out.find('%'), std::string::npos);
        TCTab back;
        SmilesError err;
        ASSERT_TRUE(ReadSmiles(out, back, &err)) << err.Message;
        EXPECT_EQ(back.NAtoms, MaxAtoms);
        // Ten bonds per atom sits exactly at the reader's limit, since an eleventh is refused as
        // "more than 10 bonds".
        for (int a = 1; a <= MaxAtoms; ++a) EXPECT_EQ(back.GetNBonds(a), 10);
        EXPECT_EQ(Canonical(back), Canonical(t));
    }
}

// ReadLine takes the line, its line number and the target table. The SMILES ends at the first
// blank. The rest, with its comma and inner space, becomes the name on both the result and the
// table, and the trailing CR LF is stripped.
TEST(SmilesFile, LinesGiveRecordsWithNames) {
    SmilesLineReader reader;
    TCTab t;
    SmilesLineResult r = reader.ReadLine("CCO ethanol, absolute\r\n", 7, t);
    EXPECT_TRUE(r.Record);
    EXPECT_TRUE(r.Good);
    EXPECT_EQ(r.Name, "ethanol, absolute");
    EXPECT_EQ(t.StrucName, "ethanol, absolute");
    EXPECT_EQ(t.NAtoms, 3);

    // Leading blanks are skipped and a tab also separates the name.
    r = reader.ReadLine("  c1ccccc1\tbenzene", 8, t);
    EXPECT_TRUE(r.Good);
    EXPECT_EQ(r.Name, "benzene");

    // Empty, blank, '#' comment and lone CR lines are not records and leave the table as it was.
    for (const char* empty : {"", "   ", "# a comment", "\r"}) {
        r = reader.ReadLine(empty, 9, t);
        EXPECT_FALSE(r.Record) << empty;
        EXPECT_EQ(t.StrucName, "benzene");
    }

    // The column is one-based within the whole line. The '(' sits at index 4 after two blanks and
    // "CC", which gives column 5. The name is still reported though the table keeps its old
    // contents.
    r = reader.ReadLine("  CC(C bad one", 10, t);
    EXPECT_TRUE(r.Record);
    EXPECT_FALSE(r.Good);
    EXPECT_EQ(r.ProblemLine, 10);
    EXPECT_EQ(r.ProblemColumn, 5u);
    EXPECT_EQ(r.Problem, "column 5: unclosed branch");
    EXPECT_EQ(r.Name, "bad one");
    EXPECT_EQ(t.StrucName, "benzene");  // unchanged

    // A dropped stereo mark is warned about but the record stays good.
    r = reader.ReadLine("C[C@H](O)N alaninol-ish", 11, t);
    EXPECT_TRUE(r.Good);
    ASSERT_EQ(r.Warnings.size(), 1u);
}

// Judges the head of a file. A commented or blank start and a cut-off last line still count as
// SMILES. Molfile headers, name-only lines, words, an unreadable "C1CC", empty input and binary
// bytes do not.
TEST(SmilesFile, ContentIsRecognised) {
    struct Case {
        const char* head;
        bool smiles;
    };
    const Case cases[] = {
        {"CCO ethanol\nc1ccccc1 benzene\n", true},
        {"CCO\n", true},
        {"# made by hand\n\nCC(=O)O acetic acid\n", true},
        {"CC(=O)Oc1ccccc1C(=O)O aspirin\nCN1C=NC2=C1C(=O)N(C(=O)N2C)C caf", true},
        {"aspirin\n  qel\n\n 13 13  0  0  0  0  0  0  0  0999 V2000\n", false},
        {"benzene\n\n\n", false},
        {"/CONTAB  ethane\n", false},
        {"", false},
        {"\n\n", false},
        {"hello world\n", false},
        {"C1CC\n", false},
        {"\x01\x02\x03", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LooksLikeSmilesFile(c.head), c.smiles) << c.head;
}

}  // namespace
}  // namespace qel
