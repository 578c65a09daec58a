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

struct Options {
    std::string input;
    bool json = false;
};

int Run(const Options& opts) {
    using namespace qel;
    tool::Input in(opts.input);
    if (!in.Ok()) return tool::ExitBadInput;

    if (!opts.json) {
        std::cout << "record\tname";
        for (std::int32_t k = 0; k < FrgTypeCount; ++k) {
            std::cout << '\t' << FrgTypeName(static_cast<FrgType>(k));
        }
        std::cout << '\n';
    } else {
        std::cout << "[";
    }
    bool first = true;
    const bool ok = tool::ForEachRecord(in, [&](std::int64_t index, TCTab& t, bool good) {
        if (opts.json) {
            nlohmann::ordered_json row;
            row["record"] = index;
            row["name"] = t.StrucName;
            if (good) {
                auto& counts = row["counts"];
                counts = nlohmann::ordered_json::object();
                for (std::int32_t k = 0; k < FrgTypeCount; ++k) {
                    const auto kind = static_cast<FrgType>(k);
                    counts[std::string(FrgTypeName(kind))] = t.FragmentCount(kind);
                }
            } else {
                row["error"] = "unreadable record";
            }
            std::cout << (first ? "\n" : ",\n") << row.dump(-1, ' ', false,
                                                            nlohmann::json::error_handler_t::replace);
        } else {
            std::cout << index << '\t' << tool::TsvField(t.StrucName);
            for (std::int32_t k = 0; k < FrgTypeCount; ++k) {
                std::cout << '\t';
                if (good) std::cout << t.FragmentCount(static_cast<FrgType>(k));
            }
            std::cout << '\n';
        }
        first = false;
    });
    if (opts.json) std::cout << (first ? "]\n" : "\n]\n");
    return ok ? tool::ExitOk : tool::ExitBadInput;
}

qel::tool::Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "fragments", "Count the 29 kinds of bonds and functional groups in every record");
    auto opts = std::make_shared<Options>();
    cmd->add_option("file", opts->input, "Molfile or SD file ('-' for standard input)")
        ->required();
    cmd->add_flag("--json", opts->json, "One JSON object per record, in an array");
    cmd->add_flag("--tsv", [](std::int64_t) {}, "Tab-separated columns (the default)");
    return {cmd, [opts] { return Run(*opts); }};
}

const qel::tool::Registrar registrar("fragments", Setup);

}  // namespace
