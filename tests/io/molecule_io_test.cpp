// Molecules read from molfiles and SD files (V2000 and V3000) and written back.
#include <gtest/gtest.h>
#include <qel/elements.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace qel;

// Opens the file in binary mode so that CR LF line ends reach the caller unchanged; Lines then
// strips the CR. A file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The project's real data: QEL_SHARED_DATA_DIR in the environment, else the build's.
std::string SharedData(const std::string& name) {
    // The environment variable wins over the compiled-in directory, so the real data can be
    // pointed elsewhere without rebuilding.
    const char* env = std::getenv("QEL_SHARED_DATA_DIR");
    return std::string(env != nullptr ? env : QEL_SHARED_DATA_DIR) + "/" + name;
}

// Splits on '\n' and drops one trailing '\r' from each line, so CR LF and LF files compare alike.
// The views point into text, which must outlive the result. A final newline adds no empty last
// line: "a\r\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        out.push_back(line);
        text = nl == text.npos ? std::string_view() : text.substr(nl + 1);
    }
    return out;
}

// The parts of a V2000 SD record that a round trip must give back character for character:
// the name, the coordinate and symbol columns of the atom lines, the atoms, order and stereo
// columns of the bond lines, and the data part after "M  END".
struct RecordText {
    // Each string is a copy, because the views from Lines die with the text they came from.
    std::string Name;
    std::vector<std::string> Atoms, Bonds, Data;
};

// Expects well-formed V2000 records, each ending in "$$$$". The counts line is the fourth line of
// a record, with the atom count in columns 1-3 and the bond count in columns 4-6: "  7  6 ..."
// gives n = 7 and nb = 6.
std::vector<RecordText> SplitV2000(std::string_view text) {
    std::vector<RecordText> records;
    const auto lines = Lines(text);
    for (std::size_t i = 0; i < lines.size();) {
        RecordText r;
        r.Name = lines[i];
        // Lines i to i + 2 are the name, program and comment lines, so the counts line is three
        // lines below the name.
        const std::string_view counts = lines[i + 3];
        const int n = std::stoi(std::string(counts.substr(0, 3)));
        const int nb = std::stoi(std::string(counts.substr(3, 3)));
        std::size_t k = i + 4;
        // The first 34 characters are three 10-wide coordinates, a space and the 3-wide symbol
        // field. Charge, mass and other columns are left out because the writer may spell them
        // differently.
        for (int a = 0; a < n; ++a) r.Atoms.emplace_back(lines[k++].substr(0, 34));
        // The first 12 characters are the first atom, second atom, order and stereo fields, each 3
        // wide.
        for (int b = 0; b < nb; ++b) r.Bonds.emplace_back(lines[k++].substr(0, 12));
        while (lines[k].substr(0, 6) != "M  END") ++k;
        // Property lines before "M  END" are skipped and not compared. Everything from there up to
        // "$$$$" is data and must match line for line.
        for (++k; lines[k] != "$$$$"; ++k) r.Data.emplace_back(lines[k]);
        records.push_back(std::move(r));
        // The next record starts on the line after "$$$$".
        i = k + 1;
    }
    return records;
}

// Reads every record of text and appends each one, written with params, to a single output string.
// A bad record still gets written after its failed expectation, so the output keeps one record per
// input record.
std::string WriteAll(std::string_view text, std::int64_t* records = nullptr,
                     MolfileWriteParams params = {}) {
    MoleculeReader reader(text);
    Molecule mol;
    SDRecord rec;
    std::string out;
    while (reader.ReadNext(mol, rec)) {
        EXPECT_TRUE(rec.Good) << "record " << rec.Index << " line " << rec.ProblemLine << ": "
                              << rec.Problem;
        AppendSDRecord(mol, out, params);
    }
    // The reader's own count is given so that the caller can check it against the records that
    // SplitV2000 finds.
    if (records != nullptr) *records = reader.RecordCount();
    return out;
}

// Every record of real SD files read and written back: the same coordinate digits, symbols,
// bonds and data items with their header lines; read again, the same Molecule.
TEST(MoleculeIO, RealFilesComeBackCharacterForCharacter) {
    for (const char* name : {"cdk2.sdf", "egfr.sdf", "pubchem.200.sdf"}) {
        const std::string path = SharedData(std::string("real/") + name);
        // GTEST_SKIP returns from the test, so an absent file also skips the files after it.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " absent";
        const std::string text = Slurp(path);
        std::int64_t count = 0;
        const std::string written = WriteAll(text, &count);
        const auto before = SplitV2000(text);
        const auto after = SplitV2000(written);
        // The reader must count exactly as many records as the plain line split finds. A record
        // that the reader merged or dropped would show up here.
        ASSERT_EQ(static_cast<std::int64_t>(before.size()), count) << name;
        ASSERT_EQ(before.size(), after.size()) << name;
        for (std::size_t r = 0; r < before.size(); ++r) {
            EXPECT_EQ(before[r].Name, after[r].Name) << name << " record " << r + 1;
            EXPECT_EQ(before[r].Atoms, after[r].Atoms) << name << " record " << r + 1;
            EXPECT_EQ(before[r].Bonds, after[r].Bonds) << name << " record " << r + 1;
            EXPECT_EQ(before[r].Data, after[r].Data) << name << " record " << r + 1;
        }
        // Written and read again: the same molecule, through V2000 and through V3000.
        for (MolfileVersion version : {MolfileVersion::V2000, MolfileVersion::V3000}) {
            MoleculeReader first(text);
            const std::string again = WriteAll(text, nullptr, {version});
            MoleculeReader second(again);
            Molecule a, b;
            SDRecord ra, rb;
            while (first.ReadNext(a, ra)) {
                ASSERT_TRUE(second.ReadNext(b, rb));
                ASSERT_TRUE(rb.Good) << rb.Problem;
                // Whole MolAtom and MolBond values are compared, so coordinates, charges, isotopes
                // and stereo must all survive the rewrite, not just the compared columns.
                EXPECT_TRUE(std::equal(a.Atoms().begin(), a.Atoms().end(), b.Atoms().begin(),
                                       b.Atoms().end()))
                    << name << " record " << ra.Index;
                EXPECT_TRUE(std::equal(a.Bonds().begin(), a.Bonds().end(), b.Bonds().begin(),
                                       b.Bonds().end()))
                    << name << " record " << ra.Index;
                ASSERT_EQ(a.DataItems().size(), b.DataItems().size());
                EXPECT_EQ(a.Name, b.Name);
            }
            // The written file must not hold more records than the original.
            EXPECT_FALSE(second.ReadNext(b, rb));
        }
    }
}

// Hill formula of a Molecule: atoms plus implicit hydrogens (a plain reference for the test).
std::string HillFormula(const Molecule& m) {
    std::map<std::string, int> count;
    int c = 0, h = 0;
    for (const MolAtom& a : m.Atoms()) {
        h += a.ImplicitHydrogens;
        if (a.Element == 6)
            ++c;
        else if (a.Element == 1)
            ++h;
        else if (a.Element != 0)
            ++count[CElemSymb(a.Element)];
    }
    std::string out;
    auto put = [&](const std::string& sym, int n) {
        if (n == 0) return;
        out += sym;
        if (n > 1) out += std::to_string(n);
    };
    put("C", c);
    put("H", h);
    for (const auto& [sym, n] : count) put(sym, n);
    return out;
}

// Records that RDKit wrote in V3000 (tests/data/make_v3000_reference.py), read here: atoms,
// bonds, formula, charges, isotopes and bond configurations as RDKit gives them; written
// again as V3000 and read back, the same Molecule.
TEST(MoleculeIO, ReadsV3000AsRDKitWritesIt) {
    const std::string text = Slurp(std::string(QEL_TEST_DATA_DIR) + "/io/rdkit_v3000.sdf");
    std::ifstream tsv(std::string(QEL_TEST_DATA_DIR) + "/v3000_reference.tsv");
    std::string row;
    // The first row of the reference table is a header.
    std::getline(tsv, row);
    MoleculeReader reader(text);
    Molecule m;
    SDRecord rec;
    int records = 0;
    // Rows are walked in step with the records, so the table's order must match the file's order.
    while (std::getline(tsv, row)) {
        std::istringstream f(row);
        int index = 0, atoms = 0, bonds = 0;
        std::string formula, charges, isotopes, cfg;
        // Columns are separated by whitespace. Charges, isotopes and configurations are written as
        // comma lists such as "3:-1,5:1", with 1-based numbers, and "-" when there are none.
        f >> index >> atoms >> bonds >> formula >> charges >> isotopes >> cfg;
        ASSERT_TRUE(reader.ReadNext(m, rec));
        ASSERT_TRUE(rec.Good) << index << ": " << rec.Problem;
        EXPECT_EQ(m.AtomCount(), atoms) << index;
        EXPECT_EQ(m.BondCount(), bonds) << index;
        EXPECT_EQ(HillFormula(m), formula) << index;
        std::string c, i, b;
        for (std::int32_t a = 0; a < m.AtomCount(); ++a) {
            if (m.Atom(a).Charge != 0)
                c += (c.empty() ? "" : ",") + std::to_string(a + 1) + ":" +
                     std::to_string(m.Atom(a).Charge);
            if (m.Atom(a).MassNumber != 0)
                i += (i.empty() ? "" : ",") + std::to_string(a + 1) + ":" +
                     std::to_string(m.Atom(a).MassNumber);
        }
        for (std::int32_t k = 0; k < m.BondCount(); ++k) {
            const BondStereo s = m.Bond(k).Stereo;
            if (s == BondStereo::None) continue;
            // Wedge is written as 1 and hash as 3. Every other non-None bond stereo is folded into
            // 2.
            const int code = s == BondStereo::Wedge ? 1 : (s == BondStereo::Hash ? 3 : 2);
            b += (b.empty() ? "" : ",") + std::to_string(k + 1) + ":" + std::to_string(code);
        }
        EXPECT_EQ(c.empty() ? "-" : c, charges) << index;
        EXPECT_EQ(i.empty() ? "-" : i, isotopes) << index;
        EXPECT_EQ(b.empty() ? "-" : b, cfg) << index;
        std::string out;
        AppendSDRecord(m, out, {MolfileVersion::V3000});
        Molecule back;
        std::string error;
        ASSERT_TRUE(ReadMolfile(out, back, &error)) << error;
        EXPECT_TRUE(std::equal(m.Atoms().begin(), m.Atoms().end(), back.Atoms().begin(),
                               back.Atoms().end()));
        EXPECT_TRUE(std::equal(m.Bonds().begin(), m.Bonds().end(), back.Bonds().begin(),
                               back.Bonds().end()));
        ++records;
    }
    EXPECT_GT(records, 10);
    // The file holds no record beyond the last reference row.
    EXPECT_FALSE(reader.ReadNext(m, rec));
}

// The V3000 details: continued lines, atom numbers with gaps, quoted labels with a doubled
// quote, NOT lists, blocks passed over, stated hydrogen counts and valences.
TEST(MoleculeIO, V3000Details) {
    // The trailing " -" continues atom 1 onto the HCOUNT line. Atom numbers 1, 2 and 4 leave a
    // gap, so bond 2 to atom 4 must land on index 2. The last COUNTS field sets the chiral flag,
    // and the SGROUP block is read past.
    const char* text =
        "blocks\n  test              3D\n\n"
        "  0  0  0     0  0            999 V3000\n"
        "M  V30 BEGIN CTAB\n"
        "M  V30 COUNTS 3 2 1 0 1\n"
        "M  V30 BEGIN ATOM\n"
        "M  V30 1 C 1.5 -2.25 0.125 0 CHG=-1 MASS=13 CFG=2 -\n"
        "M  V30 HCOUNT=2\n"
        "M  V30 2 \"R1 \"\"x\"\"\" 0 0 0 0\n"
        "M  V30 4 NOT [N,O] 1 1 1 0 RAD=2 VAL=-1\n"
        "M  V30 END ATOM\n"
        "M  V30 BEGIN BOND\n"
        "M  V30 1 2 1 2 CFG=2\n"
        "M  V30 2 1 1 4 CFG=1\n"
        "M  V30 END BOND\n"
        "M  V30 BEGIN SGROUP\n"
        "M  V30 1 SUP 0 ATOMS=(1 2) LABEL=\"x y\"\n"
        "M  V30 END SGROUP\n"
        "M  V30 END CTAB\n"
        "M  END\n"
        ">  <ID>  (7)\nabc\n\n$$$$\n";
    // Pass 0 reads the text directly. Pass 1 reads it, writes it as V2000 and reads that. Pass 2
    // does the same through V3000. The same expectations must hold for all three passes.
    for (int pass = 0; pass < 3; ++pass) {
        Molecule m;
        std::string error;
        std::string input = text;
        if (pass > 0) {
            Molecule first;
            ASSERT_TRUE(ReadMolfile(text, first, &error)) << error;
            input.clear();
            AppendSDRecord(first, input,
                           {pass == 1 ? MolfileVersion::V2000 : MolfileVersion::V3000});
        }
        ASSERT_TRUE(ReadMolfile(input, m, &error)) << error << "\n" << input;
        ASSERT_EQ(m.AtomCount(), 3) << pass;
        EXPECT_TRUE(m.ChiralFlag);
        EXPECT_EQ(m.Dimension, 3);
        const MolAtom& c = m.Atom(0);
        EXPECT_EQ(c.X, 1.5);
        EXPECT_EQ(c.Y, -2.25);
        EXPECT_EQ(c.Z, 0.125);
        EXPECT_EQ(c.Charge, -1);
        EXPECT_EQ(c.MassNumber, 13);
        EXPECT_EQ(c.Stereo, AtomStereo::Even);
        EXPECT_EQ(c.StatedHydrogens, 2);
        // The doubled quote inside the quoted label reads as one quote, and the trailing space
        // inside the quotes is kept.
        EXPECT_EQ(m.AtomLabel(1), "R1 \"x\"") << pass;
        EXPECT_EQ(m.AtomLabel(2), "![N,O]") << pass;
        EXPECT_EQ(m.Atom(2).Radical, 2);
        // VAL=-1 must come back as 15, also after the V2000 and V3000 rewrites.
        EXPECT_EQ(m.Atom(2).Valence, 15);
        ASSERT_EQ(m.BondCount(), 2);
        EXPECT_EQ(m.Bond(0).Stereo, BondStereo::EitherDouble);
        // Atom 4 of the file is the third atom read, so the bond's B index is 2.
        EXPECT_EQ(m.Bond(1).B, 2);
        EXPECT_EQ(m.Bond(1).Stereo, BondStereo::Wedge);
        ASSERT_EQ(m.DataItems().size(), 1u);
        EXPECT_EQ(m.DataItems()[0].Header, ">  <ID>  (7)");
    }
}

// Atom and bond features of a small record, read from V2000 and from the same record written
// as V3000.
const char* const kFeatures =
    "features\n"
    "  test              2D\n"
    "comment line\n"
    "  7  6  0  0  1  0  0  0  0  0999 V2000\n"
    "   -1.2425    4.8451    0.0000 C   1  0  1  0  0  0  0  0  0  3  0  0\n"
    "    0.1000    0.2000    0.0000 N   0  3  0  0  0  0  0  0  0  0  0  0\n"
    "    1.0000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    2.0000    0.0000    0.0000 D   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    3.0000    0.0000    0.0000 R#  0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    4.0000    0.0000    0.0000 L   0  0  0  0  0  0  0  0  0  0  0  0\n"
    "    5.0000    0.0000    0.0000 C   0  4  0  0  0  0  0  0  0  0  0  0\n"
    "  1  2  1  1\n"
    "  2  3  1  6\n"
    "  1  4  1  0\n"
    "  1  5  1  4\n"
    "  5  6  8  0\n"
    "  6  7  2  3\n"
    "M  CHG  2   2   1   3  -1\n"
    "M  ISO  1   3  18\n"
    "M  ALS   6  2 F N   O  \n"
    "M  END\n"
    ">  <CID>  (1)\n"
    "2244\n"
    "\n"
    "> <multi>\n"
    "line one\n"
    "line two\n"
    "\n"
    "$$$$\n";

// The counts line's fifth field sets ChiralFlag. Atom block code 4 in the charge column is a
// doublet radical, stereo column 1 gives Odd, and the tenth field is the map number. The "D"
// symbol becomes hydrogen with mass 2, and M ALS turns the "L" atom into the list label. Bond
// stereo 1 is Wedge, 6 is Hash, and 4 is Either. Stereo 3 on a double bond is EitherDouble.
void ExpectFeatures(const Molecule& m) {
    ASSERT_EQ(m.AtomCount(), 7);
    ASSERT_EQ(m.BondCount(), 6);
    EXPECT_EQ(m.Name, "features");
    EXPECT_EQ(m.Comment, "comment line");
    EXPECT_TRUE(m.ChiralFlag);
    EXPECT_EQ(m.Dimension, 2);
    EXPECT_EQ(m.Atom(0).X, -1.2425);
    EXPECT_EQ(m.Atom(0).Y, 4.8451);
    EXPECT_EQ(m.Atom(0).MassNumber, 0);  // M  ISO supersedes the mass difference
    EXPECT_EQ(m.Atom(0).Stereo, AtomStereo::Odd);
    EXPECT_EQ(m.Atom(0).MapNumber, 3);
    EXPECT_EQ(m.Atom(1).Charge, 1);  // M  CHG supersedes the atom block's code 3
    EXPECT_EQ(m.Atom(2).Charge, -1);
    EXPECT_EQ(m.Atom(2).MassNumber, 18);
    EXPECT_EQ(m.Atom(3).Element, 1);
    EXPECT_EQ(m.Atom(3).MassNumber, 2);
    EXPECT_EQ(m.Atom(4).Element, 0);
    EXPECT_EQ(m.AtomLabel(4), "R#");
    EXPECT_EQ(m.AtomLabel(5), "[N,O]");
    EXPECT_EQ(m.Atom(6).Radical, 0);  // M  CHG cleared the atom block's doublet too
    EXPECT_EQ(m.Bond(0).Stereo, BondStereo::Wedge);
    EXPECT_EQ(m.Bond(1).Stereo, BondStereo::Hash);
    EXPECT_EQ(m.Bond(3).Stereo, BondStereo::Either);
    EXPECT_EQ(m.Bond(4).Order, 8);
    EXPECT_EQ(m.Bond(5).Stereo, BondStereo::EitherDouble);
    ASSERT_EQ(m.DataItems().size(), 2u);
    EXPECT_EQ(m.DataItems()[0].Header, ">  <CID>  (1)");
    EXPECT_EQ(m.DataItems()[0].Name, "CID");
    EXPECT_EQ(m.DataItems()[0].Value, "2244");
    // A value of several lines is joined with '\n', and the blank line that ends the item is not
    // part of the value.
    EXPECT_EQ(m.DataItems()[1].Value, "line one\nline two");
    EXPECT_EQ(*m.DataValue("CID"), "2244");
}

TEST(MoleculeIO, FeaturesSurviveBothVersions) {
    Molecule m;
    std::string error;
    ASSERT_TRUE(ReadMolfile(kFeatures, m, &error)) << error;
    ExpectFeatures(m);
    for (MolfileVersion version : {MolfileVersion::V2000, MolfileVersion::V3000}) {
        std::string out;
        AppendSDRecord(m, out, {version});
        // With only 7 atoms, V3000 appears in the output only when it is asked for.
        EXPECT_EQ(out.find("V3000") != out.npos, version == MolfileVersion::V3000);
        Molecule back;
        ASSERT_TRUE(ReadMolfile(out, back, &error)) << error << "\n" << out;
        ExpectFeatures(back);
    }
}

// Above 999 atoms the writer turns to V3000 (with continued lines for long ones), and the
// reader takes it back.
TEST(MoleculeIO, LargeMoleculesGoToV3000) {
    // Every third atom is oxygen, and atom 7 carries a charge of -2. With 1500 atoms, above 999,
    // the default write must switch to V3000.
    Molecule m;
    m.Name = "chain";
    for (int i = 0; i < 1500; ++i) {
        MolAtom a;
        a.Element = i % 3 == 0 ? 8 : 6;
        a.X = i * 1.5;
        a.Y = -0.25 * (i % 2);
        a.Z = 1e-4 * i;
        if (i == 7) a.Charge = -2;
        m.AddAtom(a);
        if (i > 0) m.AddBond(i - 1, i, 1);
    }
    // The 120-character label cannot fit on one V3000 line, so the writer has to continue it onto
    // further lines.
    m.SetAtomLabel(3, std::string(120, 'x'));  // a label longer than a line
    m.Atom(3).Element = 0;
    m.UpdateImplicitHydrogens();
    std::string out;
    AppendSDRecord(m, out);
    ASSERT_NE(out.find("V3000"), out.npos);
    Molecule back;
    std::string error;
    ASSERT_TRUE(ReadMolfile(out, back, &error)) << error;
    ASSERT_EQ(back.AtomCount(), 1500);
    ASSERT_EQ(back.BondCount(), 1499);
    // The three-iterator std::equal reads back's atoms only as far as m's, which is sound because
    // the atom and bond counts were asserted first.
    EXPECT_TRUE(std::equal(m.Atoms().begin(), m.Atoms().end(), back.Atoms().begin()));
    EXPECT_TRUE(std::equal(m.Bonds().begin(), m.Bonds().end(), back.Bonds().begin()));
    EXPECT_EQ(back.AtomLabel(3), m.AtomLabel(3));
    // m.Dimension is never set here, yet the record must read back as three-dimensional.
    EXPECT_EQ(back.Dimension, 3);
}

// Bad records: a reason and the line, and the next record is read.
TEST(MoleculeIO, BadRecordsNameLineAndReason) {
    // The good record is 7 lines long: the name, two blank lines, the counts line, one atom, "M
    // END" and "$$$$".
    const std::string good =
        "good\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
        "    0.0000    0.0000    0.0000 C   0  0  0  0\nM  END\n$$$$\n";
    struct Case {
        const char* What;
        std::string Record;
        std::int64_t Line;
        const char* Reason;
    };
    const Case cases[] = {
        {"short atom block",
         "x\n\n\n  2  0  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0\nM  END\n$$$$\n",
         6, "record ends after 1 of 2 atom lines"},
        {"bond to a missing atom",
         "x\n\n\n  1  1  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0\n  1  2  1  0\nM  END\n$$$$\n",
         6, "the record has no atom 2"},
        {"bond twice",
         "x\n\n\n  2  2  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0\n"
         "    0.0000    0.0000    0.0000 C   0  0\n  1  2  1  0\n  2  1  1  0\nM  END\n$$$$\n",
         8, "bound twice"},
        {"coordinate not a number",
         "x\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0x00    0.0000 C   0  0\nM  END\n$$$$\n",
         5, "is not a number"},
        {"counts not a number", "x\n\n\n  a  0  0  0  0  0  0  0  0  0999 V2000\nM  END\n$$$$\n", 4,
         "the atom count"},
        {"M  CHG beyond the atoms",
         "x\n\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
         "    0.0000    0.0000    0.0000 C   0  0\nM  CHG  1   2   1\nM  END\n$$$$\n",
         6, "names atom 2"},
        {"V3000 bond to a missing atom",
         "x\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"
         "M  V30 COUNTS 1 1 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\n"
         "M  V30 BEGIN BOND\nM  V30 1 1 1 5\nM  V30 END BOND\nM  V30 END CTAB\nM  END\n$$$$\n",
         11, "bond to atom 5"},
        {"V3000 count differs",
         "x\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"
         "M  V30 COUNTS 2 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\n"
         "M  V30 END CTAB\nM  END\n$$$$\n",
         11, "announces 2 atoms"},
        {"V3000 cut off",
         "x\n\n\n  0  0  0     0  0            999 V3000\nM  V30 BEGIN CTAB\n"
         "M  V30 COUNTS 1 0 0 0 0\nM  V30 BEGIN ATOM\nM  V30 1 C 0 0 -\n$$$$\n",
         9, "\"$$$$\" inside its V3000 block"},
    };
    // The bad record sits between two good ones, so the test checks both the report and that
    // reading carries on after it.
    for (const Case& c : cases) {
        const std::string text = good + c.Record + good;
        MoleculeReader reader(text);
        Molecule m;
        SDRecord rec;
        ASSERT_TRUE(reader.ReadNext(m, rec)) << c.What;
        EXPECT_TRUE(rec.Good) << c.What;
        ASSERT_TRUE(reader.ReadNext(m, rec)) << c.What;
        EXPECT_FALSE(rec.Good) << c.What;
        EXPECT_EQ(rec.Index, 2) << c.What;
        EXPECT_EQ(rec.ProblemLine, c.Line + 7) << c.What << ": " << rec.Problem;
        // The reason only has to appear somewhere in the message; the rest of the wording is free.
        EXPECT_NE(rec.Problem.find(c.Reason), std::string::npos) << c.What << ": " << rec.Problem;
        // After a bad record the reader must pick up at the following record, which is the good
        // one named "good".
        ASSERT_TRUE(reader.ReadNext(m, rec)) << c.What;
        EXPECT_TRUE(rec.Good) << c.What << ": " << rec.Problem;
        EXPECT_EQ(m.Name, "good") << c.What;
        EXPECT_FALSE(reader.ReadNext(m, rec)) << c.What;
    }
}

TEST(MoleculeIO, BlankTailAndEmptyInputHoldNoRecord) {
    // Empty text and text of blank lines only must both give no record, not a bad one.
    for (const char* text : {"", "\n", "\n\n\n\n\n\n"}) {
        MoleculeReader reader{std::string_view(text)};
        Molecule m;
        SDRecord rec;
        EXPECT_FALSE(reader.ReadNext(m, rec)) << '"' << text << '"';
    }
}

}  // namespace
