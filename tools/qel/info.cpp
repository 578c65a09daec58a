// qel info: one row per structure of a structure file: record number, name, atoms, bonds,
// molecular formula (Hill order, isotopes and net charge), molecular weight (current IUPAC
// standard atomic weights), monoisotopic mass and CAS number.
#include <qel/qel.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "analysis_records.h"
#include "command.h"
#include "common.h"

namespace qel::tool {
namespace {

int Run(const RecordTableOptions& opts) {
    return PrintRecordTable(
        opts,
        {{"atoms", 5},
         {"bonds", 5},
         {"formula", 20},
         {"weight", 10, 3},
         {"monoisotopic", 12, 5},
         {"cas", 12}},
        [](TCTab& t, nlohmann::ordered_json& row) {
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
        });
}

Subcommand Setup(CLI::App& app) {
    auto opts = std::make_shared<RecordTableOptions>();
    auto* cmd = AddRecordTableCommand(
        app, "info",
        "One row per structure of a molfile, SD file or clear-text table: record, name, atoms, "
        "bonds, formula, weight, CAS number",
        *opts);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("info", Setup);

}  // namespace
}  // namespace qel::tool
