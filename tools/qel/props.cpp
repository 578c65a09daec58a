// qel props: the data items of an SD file, one row per item (record number, structure name,
// item name, value), or one JSON object per record.
#include <qel/qel.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "record_output.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

struct Options {
    std::vector<std::string> inputs;
    OutputFlags output;
};

// A value in one cell: line breaks become "\n", tabs blanks.
std::string Escaped(const std::string& s) {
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

// The record's rows: one object with all items in JSON Lines, one row per item otherwise. Row
// holds "record" and "name" (a good record) or "record" and "error" (a bad one).
void PrintItems(const RecordOutput& out, nlohmann::ordered_json row,
                const std::vector<SDDataItem>* items) {
    if (out.Mode() == OutputMode::Json) {
        auto& list = row["items"] = nlohmann::ordered_json::array();
        if (items != nullptr)
            for (const auto& item : *items)
                list.push_back({{"name", item.Name}, {"value", item.Value}});
        out.Row(row);
        return;
    }
    if (items == nullptr || items->empty()) {
        if (row.contains("error")) out.Row(row);
        return;
    }
    for (const auto& item : *items) {
        row["item"] = Escaped(item.Name);
        row["value"] = Escaped(item.Value);
        out.Row(row);
    }
}

int Run(const Options& opts) {
    const std::vector<std::string> inputs = ExpandInputs(opts.inputs);
    const bool several = inputs.size() > 1;
    std::vector<Column> columns = {{"item", 12}, {"value", 12}};
    if (several) columns.insert(columns.begin(), FileColumn());
    const RecordOutput out(ChosenMode(opts.output), std::move(columns));
    StructureReadOptions ro;
    ro.Model = RecordModel::Molecule;  // the items only: a record of any size
    ro.Jobs = ChosenJobs();
    ro.CollectDataItems = true;
    // A bad record's data items are listed too, with the reason it could not be read.
    std::string problem;
    ro.OnBadRecord = [&](std::int64_t, const std::string& Problem) { problem = Problem; };
    ro.BadRecordRows = true;
    ro.OnBadRecordRead = [&](const StructureRecord& r) {
        nlohmann::ordered_json row = {{"record", r.Index}};
        if (!r.Name->empty()) row["name"] = *r.Name;
        if (several) row["file"] = *r.File;
        row["error"] = problem;
        PrintItems(out, row, r.Items);
    };
    const auto result = ForEachStructure(inputs, ro, [&](const StructureRecord& r) {
        nlohmann::ordered_json row = {{"record", r.Index}, {"name", *r.Name}};
        if (several) row["file"] = *r.File;
        PrintItems(out, std::move(row), r.Items);
    });
    return result.Opened && result.Bad == 0 ? ExitOk : ExitBadInput;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("props", "List the data items of the records of an SD file");
    auto opts = std::make_shared<Options>();
    AddInputsArgument(*cmd, opts->inputs, "SD files");
    AddOutputFlags(*cmd, opts->output);
    AddStructureReadFlags(*cmd);
    AddJobsFlag(*cmd);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("props", Setup);

}  // namespace
}  // namespace qel::tool
