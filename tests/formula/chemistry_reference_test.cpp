// Formula, molecular weight and monoisotopic mass of real structures against an independent
// toolkit: every record of the shared real SD files and the NCI SMILES set, as RDKit reads
// them (tests/data/chemistry_reference.tsv, written by make_chemistry_reference.py).
//
// The weight column is RDKit's atoms weighed with the same current IUPAC table (RDKit's own
// MolWt uses an older one: S 32.067, Cl 35.453), so it checks the atoms, isotopes and sums.
// Records the table cannot hold (more than 63 atoms) are counted apart. Every disagreement is
// printed; at least 99.9% of the rest must agree.
#include <gtest/gtest.h>
#include <qel/ctab.h>
#include <qel/formula.h>
#include <qel/io.h>
#include <qel/smiles.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Reference {
    std::string Source;
    long Record = 0;
    std::string Smiles;
    std::string Formula;
    std::optional<double> Weight;
    double Exact = 0.0;
};

std::vector<Reference> LoadReference() {
    std::vector<Reference> rows;
    std::ifstream in(std::string(QEL_TEST_DATA_DIR) + "/chemistry_reference.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream cols(line);
        std::string record, weight, molWt, exact;
        Reference r;
        std::getline(cols, r.Source, '\t');
        std::getline(cols, record, '\t');
        std::getline(cols, r.Smiles, '\t');
        std::getline(cols, r.Formula, '\t');
        std::getline(cols, weight, '\t');
        std::getline(cols, molWt, '\t');
        std::getline(cols, exact, '\t');
        if (r.Formula == "-") continue;  // RDKit did not read it
        r.Record = std::stol(record);
        if (weight != "-") r.Weight = std::stod(weight);
        r.Exact = std::stod(exact);
        rows.push_back(r);
    }
    return rows;
}

// The reference formula in Hill order: RDKit writes hydrogen first in a formula without carbon
// ("H2FO3P"), Hill and this library alphabetically ("FH2O3P").
std::string InHillOrder(const std::string& Text) {
    qel::TFormulaRec f;
    std::int32_t charge = 0;
    if (!qel::ParseFormula(Text, f, charge)) return Text;
    return qel::CompositionFormula(qel::FormulaComposition(f, charge));
}

// "" when the table's values agree with the reference, else what differs.
std::string Compare(const qel::TCTab& Tab, const Reference& Ref) {
    const qel::TComposition c = qel::TableComposition(Tab);
    const std::string formula = qel::CompositionFormula(c);
    if (formula != InHillOrder(Ref.Formula)) return "formula " + formula + " vs " + Ref.Formula;
    const std::optional<double> weight = qel::CompositionWeight(c);
    if (weight.has_value() != Ref.Weight.has_value()) return "weight given on one side only";
    if (weight && std::fabs(*weight - *Ref.Weight) > 0.01)
        return "weight " + std::to_string(*weight) + " vs " + std::to_string(*Ref.Weight);
    const double exact = qel::CompositionMonoisotopicMass(c);
    if (std::fabs(exact - Ref.Exact) > 0.0005)
        return "monoisotopic " + std::to_string(exact) + " vs " + std::to_string(Ref.Exact);
    return {};
}

TEST(ChemistryReference, RealStructuresAgreeWithRDKit) {
    const std::vector<Reference> reference = LoadReference();
    ASSERT_GT(reference.size(), 4000u);
    std::map<std::pair<std::string, long>, const Reference*> sd;
    for (const Reference& r : reference) {
        if (r.Source != "nci5k.smi") sd[{r.Source, r.Record}] = &r;
    }
    long compared = 0, agreed = 0, tooLarge = 0;
    std::ostringstream differences;
    auto tally = [&](const Reference& r, const std::string& why) {
        ++compared;
        if (why.empty()) {
            ++agreed;
        } else {
            differences << "  " << r.Source << " " << r.Record << " " << r.Smiles << ": " << why
                        << "\n";
        }
    };

    // The SMILES set travels with the reference.
    for (const Reference& r : reference) {
        if (r.Source != "nci5k.smi") continue;
        qel::TCTab tab;
        qel::SmilesError err;
        if (!qel::ReadSmiles(r.Smiles, tab, &err)) {
            if (err.Message.find("63") != std::string::npos) {
                ++tooLarge;
                continue;
            }
            tally(r, "not read: " + err.Message);
            continue;
        }
        tally(r, Compare(tab, r));
    }

    // QEL_SHARED_DATA in the environment points at the shared data from elsewhere.
    const char* shared = std::getenv("QEL_SHARED_DATA");
    const std::filesystem::path dir =
        std::filesystem::path(shared != nullptr ? shared : QEL_SHARED_DATA_DIR) / "real";
    const bool haveFiles = std::filesystem::is_directory(dir);
    if (haveFiles) {
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".sdf") continue;
            const std::string file = entry.path().filename().string();
            std::ifstream in(entry.path(), std::ios::binary);
            qel::SDFileReader reader(in);
            qel::TCTab tab;
            qel::SDRecord rec;
            while (reader.ReadNext(tab, rec)) {
                const auto ref = sd.find({file, static_cast<long>(rec.Index)});
                if (ref == sd.end()) continue;
                if (!rec.Good && rec.AtomsAnnounced > qel::MaxAtoms) {
                    ++tooLarge;
                    continue;
                }
                tally(*ref->second,
                      rec.Good ? Compare(tab, *ref->second) : "not read: " + rec.Problem);
            }
        }
    }
    std::cout << "agree " << agreed << " of " << compared << " ("
              << (compared > 0 ? 100.0 * static_cast<double>(agreed) / static_cast<double>(compared)
                               : 0.0)
              << "%); " << tooLarge << " records over 63 atoms"
              << (haveFiles ? "" : "; no shared SD files") << "\n"
              << differences.str();
    EXPECT_GE(static_cast<double>(agreed), 0.999 * static_cast<double>(compared))
        << differences.str();
}

}  // namespace
