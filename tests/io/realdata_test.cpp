// Real SD files: agreement with an independent reader (RDKit, values committed in
// tests/data/io_reference.tsv by tests/data/make_io_reference.py) and round trips through
// every writer.
#include <gtest/gtest.h>

#include <qel/elements.h>
#include <qel/formula.h>

#include <algorithm>
#include <iostream>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "io_test_util.h"

namespace {

using namespace qel;
using namespace qel::testing_io;

// The six SD files these tests read. The reference covers all six, and the record round trip takes
// only those under "real/".
const char* const kFiles[] = {"real/bzr.sdf",          "real/cdk2.sdf",
                              "real/egfr.sdf",         "real/first_200.props.sdf",
                              "real/pubchem.200.sdf",  "bench/nci5k.sdf"};

// One record's reference values; simple is set when its column holds "1".
struct Ref {
    int atoms = 0, bonds = 0, hydrogens = 0;
    std::string heavy;
    bool simple = false;
};

// Keyed by file and record index, with the header line skipped. std::stoi and std::stoll throw on
// a malformed number, while an absent file gives an empty map that the size assertion in the test
// rejects.
std::map<std::pair<std::string, std::int64_t>, Ref> LoadReference() {
    std::map<std::pair<std::string, std::int64_t>, Ref> refs;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/io_reference.tsv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string file, rec, atoms, bonds, heavy, hyd, simple;
        std::getline(s, file, '\t');
        std::getline(s, rec, '\t');
        std::getline(s, atoms, '\t');
        std::getline(s, bonds, '\t');
        std::getline(s, heavy, '\t');
        std::getline(s, hyd, '\t');
        std::getline(s, simple, '\t');
        refs[{file, std::stoll(rec)}] =
            Ref{std::stoi(atoms), std::stoi(bonds), std::stoi(hyd), heavy, simple == "1"};
    }
    return refs;
}

// Element composition without hydrogen and unknown atoms, "C:6,N:1", sorted by symbol.
std::string HeavyComposition(const TCTab& t) {
    std::map<std::string, int> counts;
    for (int i = 1; i <= t.NAtoms; ++i) {
        const int z = t.GetAtNum(i);
        if (z > 1) ++counts[CElemSymb(z)];
    }
    std::string r;
    for (const auto& [sym, n] : counts) {
        if (!r.empty()) r += ",";
        r += sym + ":" + std::to_string(n);
    }
    return r;
}

// Sums the per-atom bond counts, which meet each bond once from either end, and halves the sum: a
// chain of three atoms gives 1 + 2 + 1 = 4, and so 2 bonds.
int BondCount(const TCTab& t) {
    int n = 0;
    for (int i = 1; i <= t.NAtoms; ++i) n += t.GetNBonds(i);
    return n / 2;
}

TEST(RealData, AtomsBondsAndElementsAgreeWithRDKit) {
    const auto refs = LoadReference();
    ASSERT_EQ(refs.size(), 5962u);
    int checked = 0, tooLarge = 0, hydrogenRuleDifferences = 0;
    for (const char* file : kFiles) {
        std::ifstream in(SharedPath(file), std::ios::binary);
        if (!in) GTEST_SKIP() << "shared data not found";
        SDFileReader reader(in);
        TCTab t;
        SDRecord rec;
        while (reader.ReadNext(t, rec)) {
            // Every record the reader yields, good or bad, must have a reference row under the
            // same file and index.
            const auto it = refs.find({file, rec.Index});
            ASSERT_NE(it, refs.end()) << file << " record " << rec.Index;
            const Ref& ref = it->second;
            // Records whose reference atom count exceeds MaxAtoms must come back bad but still
            // report the announced count; they are tallied and skip every other check.
            if (ref.atoms > MaxAtoms) {
                // More atoms than a table holds: reported, the table keeps its old content.
                EXPECT_FALSE(rec.Good);
                EXPECT_EQ(rec.AtomsAnnounced, ref.atoms);
                ++tooLarge;
                continue;
            }
            ASSERT_TRUE(rec.Good) << file << " record " << rec.Index << ": " << rec.Problem;
            EXPECT_EQ(t.NAtoms, ref.atoms) << file << " record " << rec.Index;
            EXPECT_EQ(BondCount(t), ref.bonds) << file << " record " << rec.Index;
            EXPECT_EQ(HeavyComposition(t), ref.heavy) << file << " record " << rec.Index;
            // Hydrogens follow the table's standard valences; they agree with RDKit wherever
            // every atom is uncharged and of an element with a standard valence.
            if (ref.simple) {
                EXPECT_EQ(t.CalcMissingH(), ref.hydrogens) << file << " record " << rec.Index;
            } else if (t.CalcMissingH() != ref.hydrogens) {
                ++hydrogenRuleDifferences;
            }
            ++checked;
        }
        // After each file, the reader's record count must equal that file's number of reference
        // rows, so no record is dropped or split in two.
        EXPECT_EQ(reader.RecordCount(), static_cast<std::int64_t>(
            std::count_if(refs.begin(), refs.end(), [&](const auto& r) {
                return r.first.first == file;
            })));
    }
    EXPECT_EQ(tooLarge, 13);  // egfr.sdf, explicit hydrogens
    EXPECT_EQ(checked, 5962 - 13);
    std::cout << "checked " << checked << " records; hydrogen counts by the valence rules "
              << "differ from RDKit in " << hydrogenRuleDifferences
              << " records with charged or non-standard-valence atoms\n";
}

// Compares name, CAS number and the entries of all 63 atom slots, not only the first NAtoms, so
// leftovers past the last atom count too. An ASSERT failure returns from this helper only, and the
// calling test goes on.
void ExpectSameTable(const TCTab& a, const TCTab& b, const std::string& where) {
    ASSERT_EQ(a.NAtoms, b.NAtoms) << where;
    EXPECT_EQ(a.StrucName, b.StrucName) << where;
    EXPECT_EQ(a.GetCASNr(), b.GetCASNr()) << where;
    for (int i = 1; i <= 63; ++i) {
        ASSERT_EQ(a.GetAtomEntries(i), b.GetAtomEntries(i)) << where << " atom " << i;
    }
}

TEST(RoundTrip, EveryRealRecordReadsBackToTheSameTable) {
    int records = 0;
    for (const char* file : kFiles) {
        // rfind from position 0 tests for the "real/" prefix, which leaves out the bench file.
        if (std::string(file).rfind("real/", 0) != 0) continue;
        std::ifstream in(SharedPath(file), std::ios::binary);
        if (!in) GTEST_SKIP() << "shared data not found";
        SDReaderParams params;
        // Data items are collected so the written record carries them and the read-back item count
        // can be checked.
        params.CollectDataItems = true;
        SDFileReader reader(in, params);
        TCTab t;
        SDRecord rec;
        while (reader.ReadNext(t, rec)) {
            if (!rec.Good) continue;
            const std::string where = std::string(file) + " record " + std::to_string(rec.Index);
            ++records;

            // SD record, with its data items.
            std::ostringstream sd;
            TextFile w(sd);
            WriteSDRecord(t, w, &rec.Props, rec.DataItems);
            w.Flush();
            SDReaderParams p2;
            p2.CollectDataItems = true;
            const std::string sdText = sd.str();
            SDFileReader back2(std::string_view(sdText), p2);
            TCTab u;
            SDRecord rec2;
            ASSERT_TRUE(back2.ReadNext(u, rec2)) << where;
            ASSERT_TRUE(rec2.Good) << where << ": " << rec2.Problem;
            ExpectSameTable(t, u, where + " (SD)");
            // The read-back record must hold the original items, plus one for a nonzero CAS
            // number, plus one per named numeric property: 2 items, a CAS number and 1 named
            // property give 5.
            ASSERT_EQ(rec2.DataItems.size(), rec.DataItems.size() + (t.CASNrValue() != 0 ? 1 : 0) +
                                                  [&] {
                                                      int n = 0;
                                                      for (const auto& e : rec.Props)
                                                          n += !e.PropName.empty();
                                                      return n;
                                                  }()) << where;

            // Molfile, then its property lines.
            std::ostringstream mol;
            TextFile wm(mol);
            std::string name;
            t.WriteToMDLMolFile(wm, name, "qel", 0, "round trip");
            wm.Flush();
            const std::string molText = mol.str();
            OwnedText rm(molText);
            TCTab v;
            ASSERT_TRUE(v.ReadFromMDLMolFile(rm.file)) << where;
            // Property lines that follow the molfile block are read into the same table.
            EXPECT_TRUE(ReadMDLPropertyLines(v, rm.file)) << where;
            // The CAS number is copied over before comparing, so this path does not compare it.
            v.SetCASNr(t.GetCASNr());
            ExpectSameTable(t, v, where + " (molfile)");

            // Clear text: CONTAB keeps everything but the CAS number.
            std::ostringstream ct;
            TextFile wc(ct);
            t.WriteToClearTextFile(wc);
            wc.Flush();
            OwnedText rc(ct.str());
            TCTab c;
            ASSERT_TRUE(c.ReadFromClearTextFile(rc.file)) << where;
            c.SetCASNr(t.GetCASNr());
            ExpectSameTable(t, c, where + " (CONTAB)");
        }
    }
    EXPECT_GT(records, 900);
}

TEST(RoundTrip, CtabgKeepsTwoCoordinatesAndEightNeighbours) {
    const std::string text = ReadFileText(std::string(QEL_EXAMPLES_DIR) + "/testosterone.mol");
    TCTab t;
    ASSERT_TRUE(ReadMol(t, text));
    // Sets the third coordinate of atom 1 to 7 before writing and back to 0 before comparing, so
    // the CTABG text is expected to keep no third coordinate.
    t.SetCoords(1, 3, 7.0f);
    std::ostringstream out;
    TextFile w(out);
    t.WriteToMolConnXFile(42, w);
    w.Flush();
    OwnedText r(out.str());
    TCTab u;
    ASSERT_TRUE(u.ReadFromClearTextFileCTABG(r.file));
    t.SetCoords(1, 3, 0.0f);
    ExpectSameTable(t, u, "CTABG");
    // The record number handed to the writer must appear in the written text.
    EXPECT_NE(r.text.find("* MolConnX record 42"), std::string::npos);
}

TEST(RoundTrip, StreamWritersMatchTextFileWriters) {
    const std::string text = ReadFileText(std::string(QEL_EXAMPLES_DIR) + "/caffeine.mol");
    TCTab t;
    ASSERT_TRUE(ReadMol(t, text));
    std::ostringstream a;
    TextFile w(a);
    std::string n1, n2;
    t.WriteToMDLMolFile(w, n1, "", 1, "");
    t.WriteToMDLCTabFile(w);
    w.Flush();
    TStringStream s;
    t.WriteToMDLMolStream(s, n2, "", 1, "");
    t.WriteToMDLCTabStream(s);
    // Writing through TStringStream must give exactly the bytes the TextFile writers gave, and n1
    // receives the structure name.
    EXPECT_EQ(s.DataString(), a.str());
    EXPECT_EQ(n1, "caffeine");
    // The block written alone reads back through the block reader.
    TStringStream blockOnly;
    t.WriteToMDLCTabStream(blockOnly);
    // Rewinds to the start of the stream before reading it.
    blockOnly.SetPosition(0);
    TCTab u;
    ASSERT_TRUE(u.ReadFromMDLCTabStream(blockOnly));
    // The name is copied so that it is not part of this comparison.
    u.StrucName = t.StrucName;
    ExpectSameTable(t, u, "CTab stream");
}

}  // namespace

namespace {

// Reads each file twice in lockstep, once plainly and once with FoldHydrogens, through two
// separate streams.
TEST(RealData, FoldedHydrogensKeepEveryFormulaAndLetMoreRecordsIn) {
    for (const char* file : kFiles) {
        std::ifstream plainIn(SharedPath(file), std::ios::binary);
        std::ifstream foldIn(SharedPath(file), std::ios::binary);
        if (!plainIn) GTEST_SKIP() << "shared data not found";
        SDReaderParams fold;
        fold.FoldHydrogens = true;
        SDFileReader plain(plainIn), folded(foldIn, fold);
        TCTab t, u;
        SDRecord a, b;
        TFormulaRec fa, fb;
        int gained = 0;
        // Records pair by index. A record that is bad when read plainly only adds to gained if
        // folding makes it good, and every plainly good record must stay good with the same
        // molecular formula and weight.
        while (plain.ReadNext(t, a)) {
            ASSERT_TRUE(folded.ReadNext(u, b)) << file;
            ASSERT_EQ(a.Index, b.Index);
            if (!a.Good) {
                gained += b.Good;
                continue;
            }
            ASSERT_TRUE(b.Good) << file << " record " << b.Index << ": " << b.Problem;
            ASSERT_TRUE(t.CalcMolecularFormula(fa) && u.CalcMolecularFormula(fb));
            EXPECT_EQ(fa, fb) << file << " record " << a.Index;
            EXPECT_DOUBLE_EQ(t.CalcChemMolWeight(), u.CalcChemMolWeight());
        }
        // egfr.sdf has 13 records that only their explicit hydrogens keep out.
        if (std::string(file) == "real/egfr.sdf") {
            EXPECT_EQ(gained, 13);
        }
    }
}

}  // namespace
