// qel rings: the smallest set of smallest rings of every record of a structure file.
#include <qel/ctab.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "analysis_records.h"
#include "command.h"
#include "common.h"

namespace qel::tool {
namespace {

// Each record's table goes through FindSSSR, which returns the ring count n; the row gets the atom
// count, n and the list of ring sizes, printed in columns 5, 5 and 12 wide.
int Run(const RecordTableOptions& opts) {
    return PrintRecords(opts, {{"atoms", 5}, {"rings", 5}, {"sizes", 12}}, RecordModel::Table,
                        [&](const StructureRecord& r, nlohmann::ordered_json& row) {
                            TCTab& mol = *r.Table;
                            RingListType rings;
                            const std::int32_t n = mol.FindSSSR(rings);
                            nlohmann::ordered_json sizes = nlohmann::ordered_json::array();
                            // Rings are numbered from 1 to n, so index 0 is skipped; a record with
                            // two six-membered rings gives rings 2 and sizes [6,6], in the order
                            // FindSSSR stored them.
                            for (std::int32_t k = 1; k <= n; ++k)
                                sizes.push_back(rings.Rings[k].NAtoms);
                            row["atoms"] = mol.NAtoms;
                            row["rings"] = n;
                            row["sizes"] = sizes;
                            if (rings.Overflow) {
                                // The row must already hold "record" when this runs, since
                                // get<std::int64_t>() on a missing entry would throw; the warning
                                // goes to stderr while the row stays in the table, marked by
                                // "overflow".
                                Warning(RecordMessage(*r.File, row["record"].get<std::int64_t>(), 0,
                                                      "more than 100 rings; the first 100 are "
                                                      "listed"));
                                row["overflow"] = true;
                            }
                        });
}

Subcommand Setup(CLI::App& app) {
    auto opts = std::make_shared<RecordTableOptions>();
    auto* cmd = AddRecordTableCommand(
        app, "rings", "Smallest set of smallest rings per record: ring count and ring sizes",
        *opts);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("rings", Setup);

}  // namespace
}  // namespace qel::tool
