// qel info: one row per structure of a structure file: record number, name, atoms, bonds,
// molecular formula (Hill order, isotopes and net charge), molecular weight (current IUPAC
// standard atomic weights), monoisotopic mass and CAS number; with --inchikey the standard
// InChIKey too (a record without one gets an empty cell, the reason on stderr and exit code 1);
// with --cip the CIP labels.
#include <qel/qel.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "analysis_records.h"
#include "command.h"
#include "common.h"

namespace qel::tool {
namespace {

struct InfoOptions : RecordTableOptions {
    bool inchikey = false;
    bool cip = false;
};

// The record's CIP labels as one cell ("2R,5S;7E").
std::string CipCell(const TCTab& t) {
    Molecule m;
    FromCTab(t, m);
    return CipLabelText(m);
}

int Run(const InfoOptions& opts) {
    std::vector<Column> columns = {
        {"atoms", 5}, {"bonds", 5}, {"formula", 20}, {"weight", 10, 3}, {"monoisotopic", 12, 5},
        {"cas", 12}};
    if (opts.cip) columns.push_back({"cip", 16});
    if (opts.inchikey) {
        if (!InChIAvailable()) {
            Error("InChI support not built: qel was configured without the IUPAC InChI library");
            return ExitBadInput;
        }
        columns.push_back({"inchikey", 27});
    }
    std::int64_t noKey = 0;
    const int rc =
        PrintRecordTable(opts, std::move(columns), [&](TCTab& t, nlohmann::ordered_json& row) {
            const TComposition c = TableComposition(t);
            const std::optional<double> weight = CompositionWeight(c);
            row["atoms"] = t.NAtoms;
            row["bonds"] = BondCount(t);
            row["formula"] = CompositionFormula(c);
            row["weight"] =
                weight ? nlohmann::ordered_json(*weight) : nlohmann::ordered_json(nullptr);
            row["monoisotopic"] = c.UnknownAtoms == 0
                                      ? nlohmann::ordered_json(CompositionMonoisotopicMass(c))
                                      : nlohmann::ordered_json(nullptr);
            row["cas"] = t.CASNrValue() != 0 ? nlohmann::ordered_json(t.GetCASNr())
                                             : nlohmann::ordered_json(nullptr);
            if (opts.cip) row["cip"] = CipCell(t);
            if (!opts.inchikey) return;
            const TInChIResult id = ComputeInChI(t);
            row["inchikey"] = id.Made() ? nlohmann::ordered_json(id.Key) : nullptr;
            if (!id.Made()) {
                Error(opts.input + ": record " + row["record"].dump() +
                      ": no InChIKey: " + id.Message);
                ++noKey;
            }
        });
    return rc == ExitOk && noKey > 0 ? ExitBadInput : rc;
}

Subcommand Setup(CLI::App& app) {
    auto opts = std::make_shared<InfoOptions>();
    auto* cmd = AddRecordTableCommand(
        app, "info",
        "One row per structure of a molfile, SD file or clear-text table: record, name, atoms, "
        "bonds, formula, weight, CAS number",
        *opts);
    cmd->add_flag("--inchikey", opts->inchikey, "Add the standard InChIKey of each structure");
    cmd->add_flag("--cip", opts->cip,
                  "Add the CIP labels of the specified stereocentres and double bonds, e.g. "
                  "\"2R,5S;7E\" (1-based atoms; a double bond by its lower atom)");
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("info", Setup);

}  // namespace
}  // namespace qel::tool
