// StructureReader: one reader for molfiles, SD files and clear-text tables, with the same
// record numbers, lines and verdicts whatever the format or the way the text comes in.
#include <gtest/gtest.h>

#include <qel/io.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io_test_util.h"

namespace {

using namespace qel;
using namespace qel::testing_io;

// Ethanol (three heavy atoms) as a molfile; Extra lines go before "M  END".
std::string Ethanol(const std::string& name = "ethanol", const std::string& extra = "") {
    return Header(name) + CountsLine(3, 2) + AtomLine(0, 0, 0, "C") + AtomLine(1.3, 0.75, 0, "C") +
           AtomLine(2.6, 0, 0, "O") + BondLine(1, 2, 1) + BondLine(2, 3, 1) + extra + "M  END\n";
}

struct Seen {
    std::int64_t index, firstLine;
    bool good;
    std::string nameOrProblem;
    std::int64_t problemLine;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> ReadAll(StructureReader& reader) {
    std::vector<Seen> out;
    TCTab t;
    SDRecord rec;
    while (reader.ReadNext(t, rec)) {
        out.push_back({rec.Index, rec.FirstLine, rec.Good, rec.Good ? t.StrucName : rec.Problem,
                       rec.ProblemLine});
    }
    return out;
}

std::vector<Seen> ReadText(const std::string& text, StructureReaderParams params = {}) {
    StructureReader reader(std::string_view(text), params);
    return ReadAll(reader);
}

TEST(StructureReader, MemoryStreamAndFileGiveTheSameRecords) {
    const std::string text = Ethanol("a") + "$$$$\n" + Ethanol("b").substr(0, 40) + "\n$$$$\n" +
                             Ethanol("c") + "$$$$\n";
    const std::vector<Seen> fromText = ReadText(text);
    ASSERT_EQ(fromText.size(), 3u);
    EXPECT_EQ(fromText[0], (Seen{1, 1, true, "a", 0}));
    EXPECT_EQ(fromText[1].index, 2);
    EXPECT_EQ(fromText[1].firstLine, 12);
    EXPECT_FALSE(fromText[1].good);
    EXPECT_EQ(fromText[2], (Seen{3, 17, true, "c", 0}));

    std::istringstream in(text);
    StructureReader fromStream(in);
    EXPECT_EQ(fromStream.Format(), StructureFormat::SDFile);
    EXPECT_EQ(ReadAll(fromStream), fromText);

    const std::string path = ::testing::TempDir() + "qel_structure_reader.sdf";
    { std::ofstream(path, std::ios::binary) << text; }
    StructureReader fromFile = StructureReader::Open(path);
    EXPECT_EQ(ReadAll(fromFile), fromText);
    std::remove(path.c_str());
    EXPECT_THROW(StructureReader::Open(path), EInOutError);
}

TEST(StructureReader, AMolfileGetsTheVerdictOfTheSameTextAsAnSDRecord) {
    const std::string good = Ethanol();
    const std::string atoms = Header("m") + CountsLine(3, 2) + AtomLine(0, 0, 0, "C") +
                              AtomLine(1.3, 0.75, 0, "C") + AtomLine(2.6, 0, 0, "O");
    std::string nul = good;
    nul[nul.find(" O ") + 1] = '\0';
    const std::string cases[] = {
        good,
        atoms + BondLine(1, 2, 1) + BondLine(3, 7, 1) + "M  END\n",         // no atom 7
        atoms + BondLine(1, 2, 1) + BondLine(2, 2, 1) + "M  END\n",         // atom to itself
        nul,                                                                // NUL symbol
        Header("m") + CountsLine(3, 2) + AtomLine(0, 0, 0, "C") + "M  END\n",  // cut short
        Header("m") + CountsLine(2, 1) + "       nan    0.0000    0.0000 C   0  0\n" +
            AtomLine(1, 0, 0, "C") + BondLine(1, 2, 1) + "M  END\n",
        Header("m") + CountsLine(2, 1) + "    1e+308    0.0000    0.0000 C   0  0\n" +
            "   -1e+308    0.0000    0.0000 C   0  0\n" + BondLine(1, 2, 1) + "M  END\n",
        Header("m") + "  0  0  0     0  0            999 V3000\nM  END\n",
        Header("m") + CountsLine(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1, 0, 0, "C") +
            BondLine(1, 2, 9) + "M  END\n",  // query bond type
    };
    for (const std::string& mol : cases) {
        const std::vector<Seen> alone = ReadText(mol);
        ASSERT_EQ(alone.size(), 1u) << mol;
        // The same text as the second record of an SD file, between good ones.
        const std::string sd = Ethanol("before") + "$$$$\n" + mol + "$$$$\n" + Ethanol("after") +
                               "$$$$\n";
        const std::vector<Seen> inFile = ReadText(sd);
        ASSERT_EQ(inFile.size(), 3u) << sd;
        EXPECT_EQ(inFile[1].good, alone[0].good) << mol;
        EXPECT_EQ(inFile[1].nameOrProblem, alone[0].nameOrProblem) << mol;
        if (!alone[0].good) {
            EXPECT_EQ(inFile[1].problemLine - inFile[1].firstLine, alone[0].problemLine - 1)
                << mol;
        }
        EXPECT_EQ(inFile[2].nameOrProblem, "after");
        if (&mol != &cases[0]) {
            EXPECT_FALSE(alone[0].good) << mol;
        }
    }
    EXPECT_EQ(ReadText(cases[7])[0].nameOrProblem, "V3000 is not supported");
    // The molfile method keeps its Boolean contract: the bond to atom 7 is ignored.
    TCTab t;
    EXPECT_TRUE(ReadMol(t, cases[1]));
}

TEST(StructureReader, ASeparatorInTheFirstLinesEndsThatRecordOnly) {
    for (int lines = 0; lines < 3; ++lines) {
        std::string junk;
        for (int i = 0; i < lines; ++i) junk += "junk\n";
        const std::vector<Seen> seen =
            ReadText(Ethanol("a") + "$$$$\n" + junk + "$$$$\n" + Ethanol("b") + "$$$$\n");
        ASSERT_EQ(seen.size(), 3u) << lines;
        EXPECT_FALSE(seen[1].good);
        EXPECT_EQ(seen[1].problemLine, 12 + lines);
        EXPECT_EQ(seen[2], (Seen{3, 13 + lines, true, "b", 0}));
    }
}

// Methane's carbon with its four hydrogens drawn, plus N more carbons in a chain each with two
// hydrogens; Extra lines go before "M  END".
std::string Hydrocarbon(int carbons, const std::string& extra = "") {
    std::string atoms, bonds;
    int n = 0, b = 0;
    std::vector<int> chain;
    for (int c = 0; c < carbons; ++c) {
        atoms += AtomLine(c * 1.5, 0, 0, "C");
        chain.push_back(++n);
        if (c > 0) {
            bonds += BondLine(chain[c - 1], n, 1);
            ++b;
        }
    }
    for (int c = 0; c < carbons; ++c) {
        const int hs = (c == 0 || c == carbons - 1) ? 3 : 2;
        for (int h = 0; h < hs; ++h) {
            atoms += AtomLine(c * 1.5, h + 1.0, 0, "H");
            bonds += BondLine(chain[c], ++n, 1);
            ++b;
        }
    }
    return Header("alkane") + CountsLine(n, b) + atoms + bonds + extra + "M  END\n";
}

TEST(StructureReader, FoldedHydrogensKeepTheFormulaAndLetLargeRecordsIn) {
    StructureReaderParams fold;
    fold.SD.FoldHydrogens = true;
    TCTab plain, folded;
    SDRecord rec;
    const std::string propane = Hydrocarbon(3) + "$$$$\n";
    ASSERT_TRUE(StructureReader(std::string_view(propane)).ReadNext(plain, rec) && rec.Good);
    ASSERT_TRUE(StructureReader(std::string_view(propane), fold).ReadNext(folded, rec));
    ASSERT_TRUE(rec.Good) << rec.Problem;
    EXPECT_EQ(plain.NAtoms, 11);
    EXPECT_EQ(folded.NAtoms, 3);
    EXPECT_EQ(rec.AtomsAnnounced, 11);
    EXPECT_DOUBLE_EQ(folded.CalcChemMolWeight(), plain.CalcChemMolWeight());

    // A hydrogen with an isotope or charge entry stays; the atom numbers of the entry follow.
    const std::string labelled = Hydrocarbon(2, "M  ISO  1   8   2\n") + "$$$$\n";
    ASSERT_TRUE(StructureReader(std::string_view(labelled), fold).ReadNext(folded, rec));
    ASSERT_TRUE(rec.Good) << rec.Problem;
    EXPECT_EQ(folded.NAtoms, 3);
    EXPECT_EQ(folded.GetAtNum(3), 1);
    EXPECT_EQ(folded.GetAtWeight(3), 2);

    // 25 carbons and 52 hydrogens: too many atoms as drawn, 25 once folded. 70 carbons stay
    // too many, with the count after folding in the reason; the data items are kept.
    const std::string text = Hydrocarbon(25) + "> <NOTE>\nicosane\n\n$$$$\n" + Hydrocarbon(70) +
                             "> <NOTE>\ntoo large\n\n$$$$\n";
    std::vector<Seen> seen = ReadText(text);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].good);
    fold.SD.CollectDataItems = true;
    StructureReader reader(std::string_view(text), fold);
    ASSERT_TRUE(reader.ReadNext(folded, rec));
    EXPECT_TRUE(rec.Good) << rec.Problem;
    EXPECT_EQ(folded.NAtoms, 25);
    ASSERT_TRUE(reader.ReadNext(folded, rec));
    EXPECT_FALSE(rec.Good);
    EXPECT_NE(rec.Problem.find("announces 70 atoms without the hydrogens folded (212 with"),
              std::string::npos)
        << rec.Problem;
    EXPECT_EQ(rec.ProblemLine, rec.FirstLine + 3);
    ASSERT_EQ(rec.DataItems.size(), 1u);
    EXPECT_EQ(rec.DataItems[0].Value, "too large");

    // A problem in a folded record is reported at its line of the file.
    std::string bad = Hydrocarbon(3);
    bad.replace(bad.rfind("  3 11  1"), 9, "  3 11  x");
    ASSERT_TRUE(StructureReader(std::string_view(bad), fold).ReadNext(folded, rec));
    EXPECT_FALSE(rec.Good);
    EXPECT_EQ(rec.ProblemLine, 4 + 11 + 10);
}

TEST(StructureReader, ClearTextValuesThatDoNotFitMakeTheirTableBad) {
    const std::string ethane = "1 6 12 0 0 0 0 0 1 2 1\n2 6 12 0 0 1 0 0 1 1 1\n";
    const struct {
        std::string table;
        const char* reason;  // empty for a good table
    } cases[] = {
        {"/CONTAB 5 2\n Ethane\n" + ethane, ""},
        {"/CONTAB 5 2\n Ethane\n1 262 12 0 0 0 0 0 1 2 1\n2 6 12 0 0 1 0 0 1 1 1\n",
         "atomic number 262"},
        {"/CONTAB 5 2\n Ethane\n1 6 268 0 0 0 0 0 1 2 1\n2 6 12 0 0 1 0 0 1 1 1\n", "mass 268"},
        {"/CONTAB 5 2\n Ethane\n1 6 12 0 300 0 0 0 1 2 1\n2 6 12 0 0 1 0 0 1 1 1\n",
         "charge 300"},
        {"/CONTAB 5 2\n Ethane\n1 6 12 0 0 0 0 0 1 2 1\n", "ends after 1 of 2"},
        {"/CONTAB 99999 2\n Ethane\n" + ethane, "runs past the end"},
        {"/CONTAB 1 0\n Empty\n", "no atoms"},
        {"/CTABG 3 2\n Ethane\n6 12 0 0 0 0 2 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n"
         "6 12 0 0 1 0 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n",
         ""},
        {"/CTABG 3 2\n Ethane\n300 12 0 0 0 0 2 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n"
         "6 12 0 0 1 0 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n",
         "atomic number 300"},
        // A name may hold the tag of its format: it is a name line, not the next table.
        {"/CONTAB 6 2\n Ethane\n /CONTAB 5 2\n" + ethane, ""},
        {"/CTABG 3 2\n /CTABG 3 2\n6 12 0 0 0 0 2 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n"
         "6 12 0 0 1 0 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n",
         ""},
    };
    for (const auto& c : cases) {
        // Each table between two good ones of its format: those stay records 1 and 3.
        const bool ctabg = c.table.rfind("/CTABG", 0) == 0;
        const std::string good =
            ctabg ? cases[7].table : cases[0].table;
        const std::vector<Seen> seen = ReadText("header line\n" + good + c.table + good);
        ASSERT_EQ(seen.size(), 3u) << c.table;
        EXPECT_EQ(seen[0], (Seen{1, 2, true, "Ethane", 0}));
        EXPECT_EQ(seen[2].index, 3);
        EXPECT_TRUE(seen[2].good) << c.table << seen[2].nameOrProblem;
        EXPECT_EQ(seen[1].firstLine, seen[0].firstLine + 4);
        EXPECT_EQ(seen[2].firstLine, seen[1].firstLine + std::count(c.table.begin(), c.table.end(), '\n'))
            << c.table;
        EXPECT_EQ(seen[1].good, std::string(c.reason).empty()) << c.table;
        EXPECT_NE(seen[1].nameOrProblem.find(c.reason), std::string::npos)
            << c.table << seen[1].nameOrProblem;
        if (!seen[1].good) {
            EXPECT_GE(seen[1].problemLine, seen[1].firstLine);
        }
    }
}

TEST(StructureReader, BadRecordHandlerAndUnknownInput) {
    StructureReaderParams params;
    std::vector<std::int64_t> bad;
    params.OnBadRecord = [&](const SDRecord& r) { bad.push_back(r.Index); };
    ReadText(Ethanol() + "$$$$\n$$$$\n" + Ethanol() + "$$$$\n", params);
    EXPECT_EQ(bad, std::vector<std::int64_t>{2});

    // A clear-text table shorter than a string's inline buffer survives moving the reader.
    const std::string tiny = "/CTABG 1 0\n X\n";
    std::istringstream in(tiny);
    StructureReader first(in);
    StructureReader moved(std::move(first));
    TCTab t;
    SDRecord rec;
    ASSERT_TRUE(moved.ReadNext(t, rec));
    EXPECT_FALSE(rec.Good);
    EXPECT_NE(rec.Problem.find("no atoms"), std::string::npos) << rec.Problem;

    for (const char* junk : {"", "hello\n", "\x01\x02\x03"}) {
        StructureReader reader{std::string_view(junk)};
        EXPECT_EQ(reader.Format(), StructureFormat::Unknown);
        EXPECT_TRUE(ReadAll(reader).empty());
    }
}

// An input without text is told apart from one of no known format, from memory and from a
// stream alike, also when the blanks run past the part read to detect the format.
TEST(StructureReader, BlankInputIsToldFromUnknownContent) {
    const std::string manyBlankLines(200000, '\n');
    const struct {
        std::string text;
        bool blank;
    } cases[] = {
        {"", true},
        {"\n\n\n", true},
        {"\r\n\r\n", true},
        {"\r\r\r\r\r", true},
        {"  \t\n \f\v\n   ", true},
        {manyBlankLines, true},
        {std::string(100000, ' '), true},
        {"hello world\nthis is no structure\n", false},
        {"\n\n\n\n.\n", false},
        {std::string(1, '\0'), false},
        {manyBlankLines + "junk\n", false},
    };
    for (const auto& c : cases) {
        const std::string shown = c.text.substr(0, 20) + "(" + std::to_string(c.text.size()) + ")";
        StructureReader fromText{std::string_view(c.text)};
        std::istringstream in(c.text);
        StructureReader fromStream(in);
        for (StructureReader* r : {&fromText, &fromStream}) {
            EXPECT_EQ(r->Format(), StructureFormat::Unknown) << shown;
            EXPECT_EQ(r->InputBlank(), c.blank) << shown;
            EXPECT_TRUE(ReadAll(*r).empty()) << shown;
        }
    }
    // With a format given, a blank input is that format without records.
    StructureReaderParams sd;
    sd.Format = StructureFormat::SDFile;
    StructureReader given(std::string_view("\n\n"), sd);
    EXPECT_EQ(given.Format(), StructureFormat::SDFile);
    EXPECT_FALSE(given.InputBlank());
    EXPECT_TRUE(ReadAll(given).empty());
}

TEST(StructureReader, SmilesFilesByContentOrName) {
    // Content: text, stream and file agree; bad lines are bad records with their column.
    const std::string text = "# drugs\nCCO ethanol\n\nC1CC ring\r\nc1ccccc1\tbenzene\nCC(C\n";
    const std::vector<Seen> want = {{1, 2, true, "ethanol", 0},
                                    {2, 4, false, "column 2: unclosed ring", 4},
                                    {3, 5, true, "benzene", 0},
                                    {4, 6, false, "column 3: unclosed branch", 6}};
    // A bad line among the first ones is a bad record: the good line beside it tells the format.
    EXPECT_EQ(ReadText(text), want);
    // Only bad lines: the content alone tells nothing, a name ending in .smi decides.
    const std::string allBad = "C1CC ring\nCC(C branch\nCCO ethanol\n";
    const std::vector<Seen> wantAllBad = {{1, 1, false, "column 2: unclosed ring", 1},
                                          {2, 2, false, "column 3: unclosed branch", 2},
                                          {3, 3, true, "ethanol", 0}};
    EXPECT_TRUE(ReadText(allBad.substr(0, allBad.rfind("CCO"))).empty());
    StructureReaderParams named;
    named.FallbackFormat = StructureFormatFromName("in.SMI");
    EXPECT_EQ(ReadText(text, named), want);
    std::istringstream in(text);
    StructureReader fromStream(in, named);
    EXPECT_EQ(fromStream.Format(), StructureFormat::Smiles);
    EXPECT_EQ(ReadAll(fromStream), want);
    const std::string path = ::testing::TempDir() + "qel_structure_reader.smiles";
    { std::ofstream(path, std::ios::binary) << text; }
    StructureReader fromFile = StructureReader::Open(path);
    EXPECT_EQ(ReadAll(fromFile), want);
    // A file named .smi is a SMILES file whatever its first line holds: a line longer than the
    // head the content is judged by, or only bad lines.
    const std::string longFirst = "C" + std::string(100000, 'C') + "(\nCCO ethanol\n";
    for (const std::string& content : {longFirst, allBad}) {
        { std::ofstream(path, std::ios::binary | std::ios::trunc) << content; }
        StructureReader smi = StructureReader::Open(path);
        EXPECT_EQ(smi.Format(), StructureFormat::Smiles);
        const std::vector<Seen> seen = ReadAll(smi);
        if (content == allBad) {
            EXPECT_EQ(seen, wantAllBad);
        } else {
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_FALSE(seen[0].good);
            EXPECT_EQ(seen[0].problemLine, 1);
            EXPECT_EQ(seen[1], (Seen{2, 2, true, "ethanol", 0}));
        }
    }
    std::remove(path.c_str());

    const struct {
        const char* head;
        StructureFormat format;
    } detect[] = {
        {"CCO\n", StructureFormat::Smiles},
        {"c1ccccc1 benzene\nCC(=O)O acetic acid\n", StructureFormat::Smiles},
        {"CCO", StructureFormat::Smiles},
        {"hello world\n", StructureFormat::Unknown},
        {"C1CC ring\nCCO ethanol\n", StructureFormat::Smiles},
        {"C1CC ring\n", StructureFormat::Unknown},
        {"C1CC ring\nhello world\n", StructureFormat::Unknown},
        {"", StructureFormat::Unknown},
    };
    for (const auto& d : detect) EXPECT_EQ(DetectStructureFormat(d.head, true), d.format) << d.head;
    for (const char* name : {"a.smi", "dir/b.Smiles", "c.SMI"})
        EXPECT_EQ(StructureFormatFromName(name), StructureFormat::Smiles) << name;
    for (const char* name : {"a.sdf", "smi", "a.smi/b", "a.smix", ""})
        EXPECT_EQ(StructureFormatFromName(name), StructureFormat::Unknown) << name;
}

TEST(StructureReader, LayoutGivesCoordinatesWhereAsked) {
    const std::string smiles = "c1ccccc1O phenol\n";
    const std::string mol = Ethanol();
    auto coords = [](const std::string& text, CoordinateLayout layout) {
        StructureReaderParams p;
        p.Layout = layout;
        StructureReader reader(std::string_view(text), p);
        TCTab t;
        SDRecord rec;
        std::vector<float> xy;
        while (reader.ReadNext(t, rec))
            for (std::int32_t a = 1; a <= t.NAtoms; ++a)
                xy.insert(xy.end(), {t.GetCoords(a, 1), t.GetCoords(a, 2)});
        return xy;
    };
    const std::vector<float> zeros(14, 0.0f);
    EXPECT_EQ(coords(smiles, CoordinateLayout::Keep), zeros);
    EXPECT_NE(coords(smiles, CoordinateLayout::IfMissing), zeros);
    EXPECT_EQ(coords(smiles, CoordinateLayout::Always), coords(smiles, CoordinateLayout::IfMissing));
    EXPECT_EQ(coords(mol, CoordinateLayout::IfMissing), coords(mol, CoordinateLayout::Keep));
    EXPECT_NE(coords(mol, CoordinateLayout::Always), coords(mol, CoordinateLayout::Keep));
}

}  // namespace
