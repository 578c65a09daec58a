// qel fragments FILE: the counts of the 29 fragment kinds for every record of a structure file.
#include <cstdint>
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <qel/qel.h>

#include "analysis_records.h"
#include "command.h"
#include "common.h"

namespace {

using namespace qel;

int Run(const tool::RecordTableOptions& opts) {
    std::string header;
    for (std::int32_t k = 0; k < FrgTypeCount; ++k) {
        header += '\t';
        header += FrgTypeName(static_cast<FrgType>(k));
    }
    return tool::PrintRecordTable(
        opts, header,
        [](TCTab& t, bool good) {
            for (std::int32_t k = 0; k < FrgTypeCount; ++k) {
                std::cout << '\t';
                if (good) std::cout << t.FragmentCount(static_cast<FrgType>(k));
            }
        },
        [](TCTab& t, nlohmann::ordered_json& row) {
            auto& counts = row["counts"];
            counts = nlohmann::ordered_json::object();
            for (std::int32_t k = 0; k < FrgTypeCount; ++k) {
                const auto kind = static_cast<FrgType>(k);
                counts[std::string(FrgTypeName(kind))] = t.FragmentCount(kind);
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
