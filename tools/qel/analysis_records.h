// The per-record subcommands (info, rings, fragments, geometry): one row per record of a
// structure file in the tool's vocabulary (record_output.h); a bad record gets a row with its
// number, name and reason (and is reported on stderr unless both are the terminal), and reading
// goes on with the next.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <qel/ctab.h>

#include <functional>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "record_output.h"
#include "structure_input.h"

namespace qel::tool {

struct RecordTableOptions {
    std::string input;
    OutputFlags output;
};

// Adds such a subcommand with its FILE argument, the output flags and the reading flags.
inline CLI::App* AddRecordTableCommand(CLI::App& App, const std::string& Name,
                                       const std::string& Description,
                                       RecordTableOptions& Options) {
    auto* cmd = App.add_subcommand(Name, Description);
    cmd->add_option("file", Options.input,
                    "Molfile, SD file or clear-text table ('-' for standard input)")
        ->required();
    AddOutputFlags(*cmd, Options.output);
    AddStructureReadFlags(*cmd);
    return cmd;
}

// Prints the table: Fields adds the members of the Columns to a good record's row, which
// already holds "record" and "name". Returns the exit code.
inline int PrintRecordTable(const RecordTableOptions& Options, std::vector<Column> Columns,
                            const std::function<void(TCTab&, nlohmann::ordered_json&)>& Fields) {
    Input in(Options.input);
    if (!in.Ok()) return ExitBadInput;
    const RecordOutput out(ChosenMode(Options.output), std::move(Columns));
    StructureReadOptions ro;
    ro.Rows = &out;
    const StructureReadResult result = ForEachStructure(in, ro, [&](const StructureRecord& r) {
        nlohmann::ordered_json row = {{"record", r.Index}, {"name", r.Table->StrucName}};
        Fields(*r.Table, row);
        out.Row(row);
    });
    return result.Opened && result.Bad == 0 ? ExitOk : ExitBadInput;
}

}  // namespace qel::tool
