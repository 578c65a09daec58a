// qel props: the data items of an SD file, one row per item (record index, structure name,
// item name, value), or one JSON object per record.
#include <qel/qel.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "command.h"
#include "common.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

struct Options {
    std::string input;
    bool json = false;
    bool quiet = false;
};

// A value in one cell: line breaks become "\n", tabs blanks.
std::string Cell(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
        if (c == '\n') {
            r += "\\n";
        } else if (c == '\t' || c == '\r') {
            r += ' ';
        } else {
            r += c;
        }
    }
    return r;
}

int Run(const Options& opts) {
    if (!opts.json) std::cout << "index\tname\titem\tvalue\n";
    StructureReadOptions ro;
    ro.Quiet = opts.quiet;
    ro.CollectDataItems = true;
    // A bad record's data items are listed too (without a name: its structure was not read).
    ro.OnBadRecordRead = [&](const StructureRecord& r) {
        if (r.Items == nullptr) return;
        if (opts.json) {
            nlohmann::ordered_json items = nlohmann::json::array();
            for (const auto& item : *r.Items) items.push_back({{"name", item.Name}, {"value", item.Value}});
            nlohmann::ordered_json row = {{"index", r.Index}, {"name", ""}, {"error", true},
                                          {"items", items}};
            std::cout << row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << '\n';
            return;
        }
        for (const auto& item : *r.Items)
            std::cout << r.Index << "\t\t" << Cell(item.Name) << '\t' << Cell(item.Value) << '\n';
    };
    const auto result = ForEachStructure(opts.input, ro, [&](const StructureRecord& r) {
        const TCTab& t = *r.Table;
        if (opts.json) {
            nlohmann::ordered_json items = nlohmann::json::array();
            if (r.Items != nullptr) {
                for (const auto& item : *r.Items) {
                    items.push_back({{"name", item.Name}, {"value", item.Value}});
                }
            }
            nlohmann::ordered_json row = {{"index", r.Index}, {"name", t.StrucName}, {"items", items}};
            std::cout << row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << '\n';
            return;
        }
        if (r.Items == nullptr) return;
        for (const auto& item : *r.Items) {
            std::cout << r.Index << '\t' << Cell(t.StrucName) << '\t' << Cell(item.Name) << '\t'
                      << Cell(item.Value) << '\n';
        }
    });
    std::cout.flush();
    if (!result.Opened) return ExitBadInput;
    return result.Bad > 0 ? ExitBadInput : ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("props", "List the data items of the records of an SD file");
    auto opts = std::make_shared<Options>();
    cmd->add_option("input", opts->input, "SD file, or - for standard input")->required();
    cmd->add_flag("--json", opts->json, "One JSON object per record");
    cmd->add_flag("-q,--quiet", opts->quiet, "No progress bar");
    AddStructureReadFlags(*cmd);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("props", Setup);

}  // namespace
}  // namespace qel::tool
