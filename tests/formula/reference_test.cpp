// Molecular formula and weight of real SD records against an independent toolkit (RDKit,
// values committed in tests/data/formula_reference.tsv by make_formula_reference.py).
//
// Differences that follow from this library's own rules are listed below with their reason;
// any other difference fails, and so does a listed one that no longer differs.
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/io.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct RefRow {
    std::string formula;
    double weight = 0.0;
    int atoms = 0;
};

using Key = std::pair<std::string, int>;  // file, record

std::map<Key, RefRow> LoadReference() {
    std::map<Key, RefRow> rows;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/formula_reference.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream cols(line);
        std::string file, record, atoms, formula, weight, charge;
        std::getline(cols, file, '\t');
        std::getline(cols, record, '\t');
        std::getline(cols, atoms, '\t');
        std::getline(cols, formula, '\t');
        std::getline(cols, weight, '\t');
        if (formula == "-") continue;
        rows[{file, std::stoi(record)}] = RefRow{formula, std::stod(weight), std::stoi(atoms)};
    }
    return rows;
}

// Hill formula of element counts, isotopes merged into their element (as the reference).
std::string PlainHill(const qel::TFormulaRec& f) {
    std::map<std::string, long> counts;
    for (int i = 1; i <= f.NumAtoms; ++i) {
        if (f.AtCnt[i] > 0) counts[qel::CElemSymb(f.AtNum[i])] += f.AtCnt[i];
    }
    std::string out;
    auto put = [&](const std::string& sym) {
        const long n = counts[sym];
        if (n > 0) out += sym + (n > 1 ? std::to_string(n) : std::string());
        counts.erase(sym);
    };
    if (counts.count("C")) {
        put("C");
        if (counts.count("H")) put("H");
    }
    for (const auto& [sym, n] : std::map<std::string, long>(counts)) put(sym);
    return out;
}

// Records whose result differs from the reference by the library's own rules.
//   "large": more than 63 atoms (explicit hydrogens included), which a table cannot hold: the
//            reader refuses the record.
// Weight differences from the library's older atomic weights (C 12.01115, H 1.00797, ...)
// stay within the tolerance of the comparison (2e-4 relative; one hydrogen more or less is
// well outside it) and are not listed.
struct Expected {
    const char* file;
    int record;
    const char* kind;
};
const std::vector<Expected> kExpected = {
    {"egfr.sdf", 187, "large"},  // 66 atoms
    {"egfr.sdf", 188, "large"},  // 69 atoms
    {"egfr.sdf", 189, "large"},  // 64 atoms
    {"egfr.sdf", 190, "large"},  // 66 atoms
    {"egfr.sdf", 192, "large"},  // 69 atoms
    {"egfr.sdf", 345, "large"},  // 65 atoms
    {"egfr.sdf", 347, "large"},  // 68 atoms
    {"egfr.sdf", 349, "large"},  // 65 atoms
    {"egfr.sdf", 350, "large"},  // 66 atoms
    {"egfr.sdf", 353, "large"},  // 64 atoms
    {"egfr.sdf", 357, "large"},  // 71 atoms
    {"egfr.sdf", 360, "large"},  // 71 atoms
    {"egfr.sdf", 361, "large"},  // 76 atoms
};

TEST(FormulaReference, RealRecordsAgreeWithIndependentToolkit) {
    const std::filesystem::path dir = std::filesystem::path(QEL_SHARED_DATA_DIR) / "real";
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no shared data at " << dir;
    const auto reference = LoadReference();
    ASSERT_FALSE(reference.empty());

    std::set<Key> expected;
    for (const auto& e : kExpected) expected.insert({e.file, e.record});
    std::set<Key> differing;
    std::ostringstream unexpected;
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".sdf") continue;
        const std::string file = entry.path().filename().string();
        std::ifstream in(entry.path(), std::ios::binary);
        qel::SDFileReader reader(in);
        qel::TCTab tab;
        qel::SDRecord rec;
        while (reader.ReadNext(tab, rec)) {
            const Key key{file, static_cast<int>(rec.Index)};
            const auto ref = reference.find(key);
            if (ref == reference.end()) continue;
            ++compared;
            std::string why;
            qel::TFormulaRec f;
            if (!rec.Good || tab.NAtoms == 0) {
                why = "not loaded: " + rec.Problem;
            } else if (!tab.CalcMolecularFormula(f)) {
                why = "no formula";
            } else {
                const std::string ours = PlainHill(f);
                const double weight = tab.CalcChemMolWeight();
                if (ours != ref->second.formula) {
                    why = "formula " + ours + " vs " + ref->second.formula;
                } else if (std::fabs(weight - ref->second.weight) > 2e-4 * ref->second.weight) {
                    why = "weight " + std::to_string(weight) + " vs " +
                          std::to_string(ref->second.weight);
                }
            }
            if (why.empty()) continue;
            differing.insert(key);
            if (!expected.count(key)) {
                unexpected << "    {\"" << file << "\", " << rec.Index << ", \"?\"},  // " << why
                           << "\n";
            }
        }
    }
    EXPECT_EQ(compared, static_cast<int>(reference.size()));
    EXPECT_TRUE(unexpected.str().empty()) << "unexpected differences:\n" << unexpected.str();
    for (const auto& e : kExpected) {
        EXPECT_TRUE(differing.count({e.file, e.record}))
            << e.file << " record " << e.record << " (" << e.kind << ") no longer differs";
    }
}

}  // namespace
