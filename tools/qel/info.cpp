// qel info: one row per structure of a structure file: record number, name, atoms, bonds,
// molecular formula (Hill order, isotopes and net charge), molecular weight (current IUPAC
// standard atomic weights), monoisotopic mass and CAS number; with --inchikey the standard
// InChIKey too (a record without one gets an empty cell, the reason on stderr and exit code 1);
// with --cip the CIP labels.
#include <qel/qel.h>

#include <atomic>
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
    std::atomic<std::int64_t> noKey{0};
    const int rc = PrintRecords(
        opts, std::move(columns), RecordModel::Molecule,
        [&](const StructureRecord& r, nlohmann::ordered_json& row) {
            const Molecule& mol = *r.Mol;
            const TComposition c = MoleculeComposition(mol);
            const std::optional<double> weight = CompositionWeight(c);
            const std::int32_t cas = MoleculeCASNr(mol);
            row["atoms"] = mol.AtomCount();
            row["bonds"] = mol.BondCount();
            row["formula"] = CompositionFormula(c);
            row["weight"] =
                weight ? nlohmann::ordered_json(*weight) : nlohmann::ordered_json(nullptr);
            row["monoisotopic"] = c.UnknownAtoms == 0
                                      ? nlohmann::ordered_json(CompositionMonoisotopicMass(c))
                                      : nlohmann::ordered_json(nullptr);
            row["cas"] = cas != 0 ? nlohmann::ordered_json(FormatCASNr(cas))
                                  : nlohmann::ordered_json(nullptr);
            if (opts.cip) row["cip"] = CipLabelText(mol);
            if (!opts.inchikey) return;
            // Through the table where the record fits it (the key the table has always given),
            // through the Molecule otherwise.
            TCTab tab;
            const TInChIResult id = ToCTab(mol, tab) ? ComputeInChI(tab) : ComputeInChI(mol);
            row["inchikey"] = id.Made() ? nlohmann::ordered_json(id.Key) : nullptr;
            if (!id.Made()) {
                Error(RecordMessage(*r.File, row["record"].get<std::int64_t>(), 0,
                                    "no InChIKey: " + id.Message));
                ++noKey;
            }
        });
    return rc == ExitOk && noKey > 0 ? ExitBadInput : rc;
}

Subcommand Setup(CLI::App& app) {
    auto opts = std::make_shared<InfoOptions>();
    auto* cmd = AddRecordTableCommand(
        app, "info",
        "One row per structure of a molfile, SD file, clear-text table or SMILES file: record, "
        "name, atoms (hydrogen atoms of the file included), bonds, formula, weight, CAS number",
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
