// SMILES writing over the real records: canonical strings do not depend on the atom order or
// on the Kekule structure, and plain strings read back to the same molecule.
#include <gtest/gtest.h>

#include <qel/smiles.h>

#include <random>

#include "io/smiles_util.h"

namespace qel {
namespace {

using testing_smiles::RealRecords;
using testing_smiles::Shuffled;

// Canonical output, compared here across shuffled and re-read copies of each record.
std::string Canonical(const TCTab& t) { return WriteSmiles(t, {.Canonical = true}); }

// Each record is renumbered twice with a fixed seed, so failures repeat run to run. Every mismatch
// is counted, but only the first ten are printed.
TEST(SmilesRealData, CanonicalStringIgnoresAtomOrder) {
    const auto& records = RealRecords();
    // RealRecords is empty when the shared data directory is missing.
    if (records.empty()) GTEST_SKIP() << "shared data not found";
    std::mt19937 rng(12345);
    int failures = 0;
    for (const auto& rec : records) {
        const std::string want = Canonical(*rec);
        for (int round = 0; round < 2; ++round) {
            TCTab other;
            Shuffled(*rec, other, rng);
            const std::string got = Canonical(other);
            if (got != want && ++failures <= 10)
                ADD_FAILURE() << rec->StrucName << "\n  " << want << "\n  " << got;
        }
    }
    EXPECT_EQ(failures, 0);
}

// The canonical string must read back with the same hydrogen count and canonicalise to itself.
// This holds even when the reader picks another Kekule structure.
TEST(SmilesRealData, CanonicalStringReadsBackToItself) {
    const auto& records = RealRecords();
    if (records.empty()) GTEST_SKIP() << "shared data not found";
    int failures = 0;
    for (const auto& rec : records) {
        const std::string s = Canonical(*rec);
        TCTab back;
        SmilesError err;
        if (!ReadSmiles(s, back, &err)) {
            if (++failures <= 10) ADD_FAILURE() << s << ": " << err.Message;
            continue;
        }
        // Same hydrogens, and the same string again (another Kekule structure gives it too).
        if ((back.CalcMissingH() != rec->CalcMissingH() || Canonical(back) != s) && ++failures <= 10)
            ADD_FAILURE() << rec->StrucName << "\n  " << s << "\n  " << Canonical(back);
    }
    EXPECT_EQ(failures, 0);
}

// The plain string must read back to the same atom count, hydrogens and canonical string as the
// source record.
TEST(SmilesRealData, PlainStringReadsBackToTheSameTable) {
    const auto& records = RealRecords();
    if (records.empty()) GTEST_SKIP() << "shared data not found";
    int failures = 0;
    for (const auto& rec : records) {
        const std::string s = WriteSmiles(*rec);
        TCTab back;
        SmilesError err;
        if (!ReadSmiles(s, back, &err)) {
            if (++failures <= 10) ADD_FAILURE() << s << ": " << err.Message;
            continue;
        }
        if ((back.NAtoms != rec->NAtoms || back.CalcMissingH() != rec->CalcMissingH() ||
             Canonical(back) != Canonical(*rec)) &&
            ++failures <= 10)
            ADD_FAILURE() << rec->StrucName << "\n  " << s << "\n  " << WriteSmiles(back);
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace qel
