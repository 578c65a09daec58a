// Reading the records of a structure file one after another for the analysis subcommands,
// through ForEachStructure: a bad record is reported and reading goes on with the next.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <qel/ctab.h>
#include <qel/io.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <string>

#include "command.h"
#include "common.h"
#include "structure_input.h"

namespace qel::tool {

// A text for one TSV field: tabs and line breaks become blanks.
inline std::string TsvField(std::string s) {
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

// Calls Record(index, table, good) for every record of In (index from 1), in order. good is
// false when the record could not be loaded (it has been reported on stderr); the table is
// then empty. Returns false when the input is no structure file or any record was bad.
inline bool ForEachRecord(Input& In,
                          const std::function<void(std::int64_t, TCTab&, bool)>& Record) {
    TCTab empty;
    StructureReadOptions options;
    options.OnBadRecord = [&](std::int64_t Index, const std::string&) {
        empty.Clear();
        Record(Index, empty, false);
    };
    const StructureReadResult result = ForEachStructure(
        In, options, [&](const StructureRecord& r) { Record(r.Index, *r.Table, true); });
    return result.Opened && result.Bad == 0;
}

// A subcommand that prints one row per record of a structure file: TSV columns under a
// header line, or with --json one JSON array with an object per record.
struct RecordTableOptions {
    std::string input;
    bool json = false;
};

// Adds such a subcommand with its FILE argument and the --json and --tsv flags.
inline CLI::App* AddRecordTableCommand(CLI::App& App, const std::string& Name,
                                       const std::string& Description,
                                       RecordTableOptions& Options) {
    auto* cmd = App.add_subcommand(Name, Description);
    cmd->add_option("file", Options.input,
                    "Molfile, SD file or clear-text table ('-' for standard input)")
        ->required();
    cmd->add_flag("--json", Options.json, "One JSON object per record, in an array");
    cmd->add_flag("--tsv", [](std::int64_t) {}, "Tab-separated columns (the default)");
    AddStructureReadFlags(*cmd);
    return cmd;
}

// Prints the table: each row starts with the record's number and name; Columns writes the
// rest of a TSV row (each column after a tab; good is false for a record that could not be
// read), Fields adds the members of a good record's JSON object (a bad one gets "error").
// Returns the exit code.
inline int PrintRecordTable(const RecordTableOptions& Options, const std::string& Header,
                            const std::function<void(TCTab&, bool)>& Columns,
                            const std::function<void(TCTab&, nlohmann::ordered_json&)>& Fields) {
    Input in(Options.input);
    if (!in.Ok()) return ExitBadInput;
    std::cout << (Options.json ? "[" : "record\tname" + Header + "\n");
    bool first = true;
    const bool ok = ForEachRecord(in, [&](std::int64_t index, TCTab& t, bool good) {
        if (Options.json) {
            nlohmann::ordered_json row;
            row["record"] = index;
            row["name"] = t.StrucName;
            if (good) {
                Fields(t, row);
            } else {
                row["error"] = "unreadable record";
            }
            std::cout << (first ? "\n" : ",\n")
                      << row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        } else {
            std::cout << index << '\t' << TsvField(t.StrucName);
            Columns(t, good);
            std::cout << '\n';
        }
        first = false;
    });
    if (Options.json) std::cout << (first ? "]\n" : "\n]\n");
    return ok ? ExitOk : ExitBadInput;
}

}  // namespace qel::tool
