// The per-record subcommands (info, rings, fragments, geometry): one row per record of a
// structure file in the tool's vocabulary (record_output.h); a bad record gets a row with its
// number, name and reason (and is reported on stderr unless both are the terminal), and reading
// goes on with the next.
#pragma once

#include <qel/ctab.h>

#include <CLI/CLI.hpp>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "record_output.h"
#include "structure_input.h"

namespace qel::tool {

struct RecordTableOptions {
    std::string command;  // the subcommand's name
    std::vector<std::string> inputs;
    OutputFlags output;
};

// Adds such a subcommand with its FILE argument, the output flags, the reading flags and -j.
inline CLI::App* AddRecordTableCommand(CLI::App& App, const std::string& Name,
                                       const std::string& Description,
                                       RecordTableOptions& Options) {
    auto* cmd = App.add_subcommand(Name, Description);
    AddInputsArgument(*cmd, Options.inputs);
    AddOutputFlags(*cmd, Options.output);
    AddStructureReadFlags(*cmd);
    AddJobsFlag(*cmd);
    Options.command = Name;
    return cmd;
}

// Prints the table: Fields adds the members of the Columns to a good record's row, which
// already holds "record" and "name" (and "file", the record's input, when several are read). Model
// says what the records are read as (a record that the table cannot hold is a bad row when the
// table is asked for). Fields runs on several threads at once (-j): it prints only through the row
// and Error / Warning. Returns the exit code.
inline int PrintRecords(
    const RecordTableOptions& Options, std::vector<Column> Columns, RecordModel Model,
    const std::function<void(const StructureRecord&, nlohmann::ordered_json&)>& Fields) {
    const std::vector<std::string> inputs = ExpandInputs(Options.inputs);
    const bool several = inputs.size() > 1;
    if (several) Columns.insert(Columns.begin(), FileColumn());
    const RecordOutput out(ChosenMode(Options.output), std::move(Columns));
    StructureReadOptions ro;
    ro.Model = Model;
    ro.Command = Options.command;
    ro.Rows = &out;
    ro.Jobs = ChosenJobs();
    const StructureReadResult result = ForEachStructure(inputs, ro, [&](const StructureRecord& r) {
        nlohmann::ordered_json row = {
            {"record", r.Index}, {"name", r.Table != nullptr ? r.Table->StrucName : r.Mol->Name}};
        if (several) row["file"] = *r.File;
        Fields(r, row);
        out.Row(row);
    });
    return result.Opened && result.Bad == 0 ? ExitOk : ExitBadInput;
}

// The same for a subcommand that works on the table.
inline int PrintRecordTable(const RecordTableOptions& Options, std::vector<Column> Columns,
                            const std::function<void(TCTab&, nlohmann::ordered_json&)>& Fields) {
    return PrintRecords(
        Options, std::move(Columns), RecordModel::Table,
        [&](const StructureRecord& r, nlohmann::ordered_json& row) { Fields(*r.Table, row); });
}

}  // namespace qel::tool
