// qel fragments FILE: the counts of the 29 fragment kinds for every record of a structure file.
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <qel/qel.h>

#include "analysis_records.h"
#include "command.h"
#include "common.h"

namespace {

using namespace qel;

// Builds one 2-wide column per fragment kind, from kind 0 up to FrgTypeCount - 1, named by
// FrgTypeName; the row callback writes values under those same names, so each count lands in its
// column.
int Run(const tool::RecordTableOptions& opts) {
    std::vector<tool::Column> columns;
    for (std::int32_t k = 0; k < FrgTypeCount; ++k)
        columns.push_back({std::string(FrgTypeName(static_cast<FrgType>(k))), 2});
    // Called once per record; every kind gets a value, including zero counts, so every row has the
    // same keys as the header.
    return tool::PrintRecordTable(opts, columns, [](TCTab& t, nlohmann::ordered_json& row) {
        for (std::int32_t k = 0; k < FrgTypeCount; ++k) {
            const auto kind = static_cast<FrgType>(k);
            row[std::string(FrgTypeName(kind))] = t.FragmentCount(kind);
        }
    });
}

tool::Subcommand Setup(CLI::App& app) {
    auto opts = std::make_shared<tool::RecordTableOptions>();
    auto* cmd = tool::AddRecordTableCommand(
        app, "fragments", "Count the 29 kinds of bonds and functional groups in every record",
        *opts);
    return {cmd, [opts] { return Run(*opts); }};
}

const tool::Registrar registrar("fragments", Setup);

}  // namespace
