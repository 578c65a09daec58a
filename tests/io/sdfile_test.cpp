// SD file reader (ReadFromMDLSDFile) and the record-framing SDFileReader.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "io_test_util.h"

namespace {

using namespace qel;
using namespace qel::testing_io;

// A record of a C atom and an O atom joined by a bond of type 2, followed by the data part after M
// END and then the terminator, "$$$$" by default.
std::string Record(const std::string& name, const std::string& dataPart,
                   const std::string& terminator = "$$$$\n") {
    return Header(name) + CountsLine(2, 1) + AtomLine(0, 0, 0, "C") + AtomLine(1.5, 0, 0, "O") +
           BondLine(1, 2, 2) + "M  END\n" + dataPart + terminator;
}

// Reads one record into t and its recognised numeric items into props.
bool ReadSD(TCTab& t, TextFile& f, TPropRec& props) { return t.ReadFromMDLSDFile(f, &props); }

TEST(SDFile, NumericDataItemsFillEntriesInOrder) {
    TCTab t;
    TPropRec p;
    // A stale name in entry 5 must be gone afterwards, so the reader clears every entry before
    // filling any.
    p[5].PropName = "stale";
    OwnedText f_text(
        Record("x", "> <MELTP>\n80.5\n\n> <OTHER>\n12\n\n> <BOILP>\n218 at 1 atm\n\n"));
    TextFile& f = f_text.file;
    EXPECT_TRUE(ReadSD(t, f, p));
    EXPECT_EQ(p[1].PropName, "MELTP");
    EXPECT_EQ(p[1].PropValue, 80.5);
    EXPECT_EQ(p[2].PropName, "BOILP");
    EXPECT_EQ(p[2].PropValue, 218.0);
    // Entries 3 through 20, the stale entry 5 among them, stay empty.
    for (int i = 3; i <= 20; ++i) EXPECT_TRUE(p[i].PropName.empty()) << i;
    EXPECT_TRUE(f.Eof());
}

// Leading and trailing blanks and letter case are ignored. A second blank before "<", a suffix
// such as "(1)", a missing blank or an unknown name each leave the header unrecognised.
TEST(SDFile, HeaderRecognitionIgnoresCaseAndOuterBlanksOnly) {
    const struct {
        const char* header;
        bool recognised;
    } cases[] = {
        {"> <MELTP>", true},   {"> <meltp>", true},  {"   > <MELTP>", true},
        {"> <MELTP>   ", true}, {">  <MELTP>", false}, {"> <MELTP> (1)", false},
        {"><MELTP>", false},   {"> <MELT>", false},  {"> <POLAR>", true},
    };
    for (const auto& c : cases) {
        TCTab t;
        TPropRec p;
        OwnedText f_text(Record("x", std::string(c.header) + "\n42\n\n"));
    TextFile& f = f_text.file;
        EXPECT_TRUE(ReadSD(t, f, p)) << c.header;
        EXPECT_EQ(!p[1].PropName.empty(), c.recognised) << c.header;
    }
}

// Unlike SDFileReader, which marks such a record bad, ReadFromMDLSDFile throws EInOutError for a
// recognised item whose value is not a number.
TEST(SDFile, NonNumericValueOfARecognisedItemRaisesInOutError) {
    TCTab t;
    TPropRec p;
    OwnedText f_text(Record("x", "> <MELTP>\nabout 80\n\n"));
    TextFile& f = f_text.file;
    EXPECT_THROW(ReadSD(t, f, p), EInOutError);
}

TEST(SDFile, CasNumberHeadersSetCASNr) {
    // Both header spellings, in either letter case, set the CAS number.
    for (const char* header : {"> <CAS_RN>", "> <casregnr>"}) {
        TCTab t;
        TPropRec p;
        // Counter tallies the table's change notifications from here on.
        Counter n;
        n.Attach(t);
        OwnedText f_text(Record("x", std::string(header) + "\n50-00-0\n\n"));
    TextFile& f = f_text.file;
        EXPECT_TRUE(ReadSD(t, f, p));
        EXPECT_EQ(t.GetCASNr(), "50-00-0");
        EXPECT_EQ(n.n, 3);  // Clear, SetCASNr, and the final notification
    }
}

// Each call reads exactly one record, and the file reports its end only after the second.
TEST(SDFile, TwoRecordsTwoCallsThenEndOfFile) {
    TCTab t;
    TPropRec p;
    OwnedText f_text(Record("first", "") + Record("second", "> <DENSI>\n1.5\n\n"));
    TextFile& f = f_text.file;
    EXPECT_TRUE(ReadSD(t, f, p));
    EXPECT_EQ(t.StrucName, "first");
    EXPECT_FALSE(f.Eof());
    EXPECT_TRUE(ReadSD(t, f, p));
    EXPECT_EQ(t.StrucName, "second");
    EXPECT_EQ(p[1].PropName, "DENSI");
    EXPECT_TRUE(f.Eof());
}

// The second record announces 0 atoms, so that call returns false and leaves the table as the
// first record left it. Its property record is still cleared and filled from the bad record's own
// items, and the third record then reads normally.
TEST(SDFile, RejectedCountsLineKeepsStructureButTakesThisRecordsItems) {
    TCTab t;
    TPropRec p;
    const std::string bad =
        Header("empty") + CountsLine(0, 0) + "M  END\n> <WSOLU>\n3\n\n$$$$\n";
    OwnedText f_text(Record("first", "> <MELTP>\n1\n\n") + bad +
                                    Record("third", ""));
    TextFile& f = f_text.file;
    EXPECT_TRUE(ReadSD(t, f, p));
    Counter n;
    n.Attach(t);
    EXPECT_FALSE(ReadSD(t, f, p));
    EXPECT_EQ(n.n, 1);  // only the final notification
    EXPECT_EQ(t.StrucName, "first");
    EXPECT_EQ(t.NAtoms, 2);
    EXPECT_EQ(p[1].PropName, "WSOLU");
    EXPECT_TRUE(p[2].PropName.empty());
    EXPECT_TRUE(ReadSD(t, f, p));
    EXPECT_EQ(t.StrucName, "third");
}

// Of 21 recognised items only 20 fit; the last is dropped silently, and reading still reaches the
// end of the file.
TEST(SDFile, TwentyFirstNumericItemIsDropped) {
    std::string items;
    for (int i = 1; i <= 21; ++i) items += "> <DIPOL>\n" + std::to_string(i) + "\n\n";
    TCTab t;
    TPropRec p;
    OwnedText f_text(Record("x", items));
    TextFile& f = f_text.file;
    EXPECT_TRUE(ReadSD(t, f, p));
    EXPECT_EQ(p[20].PropValue, 20.0);
    EXPECT_TRUE(f.Eof());
}

// Each coordinate fills its whole ten-character column with no blank between them, so the line
// must be read by fixed columns. The charge code 3 on the nitrogen gives charge +1.
TEST(SDFile, AtomLineWithCoordinatesRunTogetherIsReadByColumns) {
    const std::string text = Header("wide") + CountsLine(2, 1) +
                             "-1234.5678-1234.5678-1234.5678 C   0  0  0  0\n" +
                             "12345.678912345.678912345.6789 N   0  3  0  0\n" + BondLine(1, 2, 1) +
                             "M  END\n$$$$\n";
    TCTab t;
    TPropRec p;
    TextFile f = TextFile::FromText(text);
    EXPECT_TRUE(ReadSD(t, f, p));
    EXPECT_EQ(t.GetAtNum(1), 6);
    EXPECT_EQ(t.GetAtNum(2), 7);
    EXPECT_EQ(t.GetCharge(2), 1);
    EXPECT_EQ(t.GetCoords(2, 1), 800.0f);
}

// With no M  END and no terminator, the SD reader still accepts the record but marks coordinates
// absent, while ReadMol gives the same block the coordinate and connection values checked below.
TEST(SDFile, FileEndingRightAfterTheBondLinesKeepsCoordinatesZero) {
    const std::string text = Header("x") + CountsLine(2, 1) + AtomLine(0, 0, 0, "C") +
                             AtomLine(1.5, 0, 0, "O") + BondLine(1, 2, 2);
    TCTab t;
    TPropRec p;
    TextFile f = TextFile::FromText(text);
    EXPECT_TRUE(ReadSD(t, f, p));
    EXPECT_FALSE(t.GetCoordsPresent());
    EXPECT_EQ(t.CheckConnect(2, 1), 0);
    // The molfile reader normalises the same block.
    TCTab u;
    EXPECT_TRUE(ReadMol(u, text));
    EXPECT_EQ(u.GetCoords(2, 1), 800.0f);
    EXPECT_EQ(u.CheckConnect(2, 1), 2);
}

TEST(SDFile, ChargeAndIsotopeLinesAreApplied) {
    // As in files that give charges only in property lines: N+ and O- of a nitro group.
    const std::string text = Header("nitro") + CountsLine(3, 2) + AtomLine(0, 0, 0, "N") +
                             AtomLine(1, 0, 0, "O") + AtomLine(-1, 0, 0, "O", 0, 3) +
                             BondLine(1, 2, 2) + BondLine(1, 3, 1) +
                             "M  CHG  2   1   1   3  -1\nM  ISO  1   2  18\nM  END\n"
                             "> <NOTE>\nM  CHG  1   1   3\n\n$$$$\n";
    // The M  CHG line inside the NOTE item is only item text, so atom 1 keeps +1. M  ISO sets mass
    // 18 on atom 2, and atom 3 keeps 16.
    TCTab t;
    TPropRec p;
    TextFile f = TextFile::FromText(text);
    EXPECT_TRUE(ReadSD(t, f, p));
    EXPECT_EQ(t.GetCharge(1), 1);
    EXPECT_EQ(t.GetCharge(2), 0);
    EXPECT_EQ(t.GetCharge(3), -1);
    EXPECT_EQ(t.GetAtWeight(2), 18);
    EXPECT_EQ(t.GetAtWeight(3), 16);
}

// Items are read and discarded when no property record is given.
TEST(SDFile, NullPropertyRecordIsTolerated) {
    TCTab t;
    OwnedText f_text(Record("x", "> <MELTP>\n1\n\n"));
    TextFile& f = f_text.file;
    EXPECT_TRUE(t.ReadFromMDLSDFile(f, nullptr));
    EXPECT_EQ(t.NAtoms, 2);
}

// A "$$$$" after zero to two junk lines closes a record of its own, which fails without touching
// the table; the next call reads "b" and reaches the end.
TEST(SDFile, SeparatorAmongTheHeaderLinesEndsThatRecord) {
    for (int junk = 0; junk < 3; ++junk) {
        std::string lines;
        for (int i = 0; i < junk; ++i) lines += "junk\n";
        OwnedText f_text(Record("a", "") + lines + "$$$$\n" + Record("b", ""));
        TextFile& f = f_text.file;
        TCTab t;
        TPropRec p;
        EXPECT_TRUE(ReadSD(t, f, p));
        EXPECT_FALSE(ReadSD(t, f, p)) << junk;
        EXPECT_EQ(t.StrucName, "a");  // the table is left as it was
        EXPECT_TRUE(ReadSD(t, f, p)) << junk;
        EXPECT_EQ(t.StrucName, "b");
        EXPECT_TRUE(f.Eof());
    }
}

// ---- SDFileReader over the bad-input fixtures ----------------------------------------------

struct Outcome {
    std::vector<std::string> good;     // names of the good records, in order
    std::vector<std::int64_t> bad;     // indices of the bad records
    std::vector<std::string> reasons;  // their problems
    std::vector<std::string> warnings;
};

// Reads every record with SDFileReader, recording good names, bad indices with their problems, and
// each warning passed to OnWarning.
Outcome ReadAll(const std::string& text) {
    Outcome o;
    SDReaderParams params;
    params.OnWarning = [&o](const ReadIssue& w) { o.warnings.push_back(w.Message); };
    SDFileReader reader(text, params);
    TCTab t;
    SDRecord rec;
    while (reader.ReadNext(t, rec)) {
        if (rec.Good) {
            o.good.push_back(t.StrucName);
        } else {
            o.bad.push_back(rec.Index);
            o.reasons.push_back(rec.Problem);
        }
    }
    return o;
}

// The callers assert that the fixture text is not empty.
std::string Fixture(const char* name) {
    return ReadFileText(std::string(QEL_TEST_DATA_DIR) + "/io/" + name);
}

// Record indices start at 1, as index 2 for the bad middle record of bad_between_good.sdf shows;
// an empty reason matches any problem.
TEST(SDFileReader, BadRecordsAreReportedAndGoodOnesKept) {
    const struct {
        const char* file;
        std::vector<std::string> good;
        std::vector<std::int64_t> bad;
        const char* reason;  // part of the first bad record's problem
    } cases[] = {
        {"bad_between_good.sdf", {"caffeine", "ibuprofen"}, {2}, "not a number"},
        {"counts_out_of_range.sdf", {"caffeine", "ibuprofen"}, {1, 3, 4}, "announces 0 atoms"},
        {"truncated.sdf", {"caffeine"}, {2}, "ends after"},
        {"missing_terminator.sdf", {"caffeine", "aspirin"}, {}, ""},
        {"bond_to_missing_atom.sdf", {"ibuprofen"}, {1}, "has no atom"},
        {"nonnumeric_fields.sdf", {"caffeine", "ibuprofen"}, {1}, "'x' is not a number"},
        {"overlong_lines.sdf", {std::string(200000, 'N'), "ibuprofen"}, {}, ""},
        {"binary_junk.sdf", {"ibuprofen"}, {1}, ""},
    };
    for (const auto& c : cases) {
        const std::string text = Fixture(c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        const Outcome o = ReadAll(text);
        EXPECT_EQ(o.good, c.good) << c.file;
        EXPECT_EQ(o.bad, c.bad) << c.file;
        if (!o.reasons.empty()) {
            EXPECT_NE(o.reasons[0].find(c.reason), std::string::npos) << o.reasons[0];
        }
        // CR LF line ends give the same records.
        std::string crlf;
        // Inserts a CR before each LF, so every line ends in CR LF.
        for (char ch : text) {
            if (ch == '\n') crlf += '\r';
            crlf += ch;
        }
        const Outcome o2 = ReadAll(crlf);
        EXPECT_EQ(o2.good, o.good) << c.file << " (CR LF)";
        EXPECT_EQ(o2.bad, o.bad) << c.file << " (CR LF)";
    }
}

// With MaxLineLength at 1000, the middle record holds two overlong lines, yet only one problem is
// reported for it, at its first overlong line. The records before and after it read as good.
TEST(SDFileReader, OverlongLinesMakeTheirRecordBadAndArePassedOver) {
    // The middle record has two lines over the limit: its name and a data value.
    const std::string text = Record("first", "") +
                             Record(std::string(5000, 'x'),
                                    "> <NOTE>\n" + std::string(5000, 'y') + "\n\n") +
                             Record("last", "");
    std::istringstream in(text);
    SDReaderParams params;
    params.MaxLineLength = 1000;
    SDFileReader reader(in, params);
    TCTab t;
    SDRecord rec;
    std::vector<std::string> good;
    std::vector<std::string> problems;
    while (reader.ReadNext(t, rec)) {
        if (rec.Good) good.push_back(t.StrucName);
        if (!rec.Good) problems.push_back(std::to_string(rec.ProblemLine) + " " + rec.Problem);
    }
    EXPECT_EQ(good, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(problems, (std::vector<std::string>{"10 Line too long to read"}));
}

TEST(SDFileReader, KeepsEachRecordsLines) {
    // Good and bad records alike: together the texts give the file back.
    std::string bad = Record("bad", "");
    // Spoils the oxygen's x coordinate, so this record is bad.
    bad.replace(bad.find("1.5000"), 6, "1.5x00");
    const std::string records[] = {Record("first", ""), bad,
                                   Record("last", "> <NOTE>\nsome text\n\n")};
    const std::string text = records[0] + records[1] + records[2];
    SDReaderParams params;
    params.KeepRecordText = true;
    for (bool crlf : {false, true}) {
        std::string input = text;
        if (crlf) {
            input.clear();
            for (char c : text) input += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        SDFileReader reader(input, params);
        TCTab t;
        SDRecord rec;
        std::vector<std::string> got;
        while (reader.ReadNext(t, rec)) got.push_back(rec.Text);
        // For CR LF input the kept texts are still compared with the LF records, so rec.Text holds
        // lines ending in LF either way.
        EXPECT_EQ(got, (std::vector<std::string>{records[0], records[1], records[2]}));
    }
}

TEST(SDFileReader, EleventhConnectionIsAWarning) {
    const Outcome o = ReadAll(Fixture("eleventh_connection.sdf"));
    EXPECT_EQ(o.good, std::vector<std::string>{"crowded"});
    // The dropped bond, then the crowded atom's valence, which no model explains.
    ASSERT_EQ(o.warnings.size(), 2u);
    EXPECT_NE(o.warnings[0].find("atoms 1 and 12"), std::string::npos) << o.warnings[0];
    EXPECT_NE(o.warnings[1].find("atom 1 (C)"), std::string::npos) << o.warnings[1];
}

// Blank lines after the last terminator, and an empty text, give no record.
TEST(SDFileReader, TrailingBlankLinesAreNoRecord) {
    const Outcome o = ReadAll(Record("x", "") + "\n\n  \n");
    EXPECT_EQ(o.good.size(), 1u);
    EXPECT_TRUE(o.bad.empty());
    EXPECT_TRUE(ReadAll("").good.empty());
}

TEST(SDFileReader, CollectsEveryDataItem) {
    SDReaderParams params;
    params.CollectDataItems = true;
    // Here a header with extra blanks and a "(1)" suffix still names NAME. A multi-line value is
    // joined with "\n" without its closing blank line, an empty item keeps an empty value, and
    // MELTP also fills Props[1].
    const std::string text =
        Record("x", ">  <NAME>  (1) \nfirst line\nsecond line\n\n> <MELTP>\n80\n\n> <EMPTY>\n\n");
    SDFileReader reader(text, params);
    TCTab t;
    SDRecord rec;
    ASSERT_TRUE(reader.ReadNext(t, rec));
    ASSERT_EQ(rec.DataItems.size(), 3u);
    EXPECT_EQ(rec.DataItems[0].Name, "NAME");
    EXPECT_EQ(rec.DataItems[0].Value, "first line\nsecond line");
    EXPECT_EQ(rec.DataItems[1].Name, "MELTP");
    EXPECT_EQ(rec.DataItems[1].Value, "80");
    EXPECT_EQ(rec.DataItems[2].Value, "");
    EXPECT_EQ(rec.Props[1].PropValue, 80.0);
    EXPECT_FALSE(reader.ReadNext(t, rec));
    // After the last record, BytesConsumed covers the whole text.
    EXPECT_EQ(reader.BytesConsumed(), static_cast<std::int64_t>(text.size()));
}

// A CAS header with a blank before it sets the CAS number, so it starts an item too and is
// never taken as a value line of the item before it.
TEST(SDFileReader, IndentedCasHeaderStartsAnItem) {
    SDReaderParams params;
    params.CollectDataItems = true;
    // The bare ">" line opens an item of its own whose value stays empty, because the indented CAS
    // line after it starts the next item.
    const std::string text = Record("x", ">\n > <CAS_RN>\n50-00-0\n\n");
    SDFileReader reader(text, params);
    TCTab t;
    SDRecord rec;
    ASSERT_TRUE(reader.ReadNext(t, rec));
    EXPECT_EQ(t.GetCASNr(), "50-00-0");
    ASSERT_EQ(rec.DataItems.size(), 2u);
    EXPECT_EQ(rec.DataItems[0].Value, "");
    EXPECT_EQ(rec.DataItems[1].Name, "CAS_RN");
    EXPECT_EQ(rec.DataItems[1].Value, "50-00-0");
}

// In collecting mode a non-numeric MELTP marks only this record bad, with a message quoting the
// value. Its later item is not carried over, and the next record reads good with its own single
// item.
TEST(SDFileReader, BadValueWhileCollectingItemsGoesOnAtTheNextRecord) {
    SDReaderParams params;
    params.CollectDataItems = true;
    const std::string text = Record("bad", "> <NAME>\nfoo\n\n> <MELTP>\nabc\n\n> <MORE>\nbar\n\n") +
                             Record("good", "> <NAME>\nbaz\n\n");
    SDFileReader reader(text, params);
    TCTab t;
    SDRecord rec;
    ASSERT_TRUE(reader.ReadNext(t, rec));
    EXPECT_FALSE(rec.Good);
    EXPECT_NE(rec.Problem.find("'abc' is not a number"), std::string::npos) << rec.Problem;
    ASSERT_TRUE(reader.ReadNext(t, rec));
    EXPECT_TRUE(rec.Good);
    EXPECT_EQ(t.StrucName, "good");
    ASSERT_EQ(rec.DataItems.size(), 1u);
    EXPECT_EQ(rec.DataItems[0].Value, "baz");
}

// The same molfile text is detected as MolFile or as SDFile depending on the second argument.
// Lines holding "/CONTAB" or "/CTABG" select the clear text forms, and unrecognised or empty text
// gives Unknown.
TEST(FormatDetection, FromContent) {
    const std::string mol = ReadFileText(std::string(QEL_EXAMPLES_DIR) + "/caffeine.mol");
    const std::string sdf = ReadFileText(std::string(QEL_EXAMPLES_DIR) + "/drugs.sdf");
    EXPECT_EQ(DetectStructureFormat(mol, true), StructureFormat::MolFile);
    EXPECT_EQ(DetectStructureFormat(mol, false), StructureFormat::SDFile);
    EXPECT_EQ(DetectStructureFormat(sdf, true), StructureFormat::SDFile);
    EXPECT_EQ(DetectStructureFormat("text /CONTAB 5 2\n", true), StructureFormat::ClearText);
    EXPECT_EQ(DetectStructureFormat("/CTABG 2 2\n", true), StructureFormat::ClearTextCTABG);
    EXPECT_EQ(DetectStructureFormat("hello\n", true), StructureFormat::Unknown);
    EXPECT_EQ(DetectStructureFormat("", true), StructureFormat::Unknown);
}

}  // namespace
