// qel info: one row per structure of a structure file: record number, name, atoms, bonds,
// molecular formula (Hill order), chemical weight and CAS number.
#include <qel/qel.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "analysis_records.h"
#include "command.h"
#include "common.h"

namespace qel::tool {
namespace {

int Run(const RecordTableOptions& opts) {
    return PrintRecordTable(
        opts, {{"atoms", 5}, {"bonds", 5}, {"formula", 20}, {"weight", 10, 3}, {"cas", 12}},
        [](TCTab& t, nlohmann::ordered_json& row) {
            TFormulaRec formula;
            const bool haveFormula = t.CalcMolecularFormula(formula);
            row["atoms"] = t.NAtoms;
            row["bonds"] = BondCount(t);
            row["formula"] = haveFormula ? HillFormula(formula) : std::string("?");
            row["weight"] = t.CalcChemMolWeight();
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
