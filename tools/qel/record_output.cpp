/*
 * Formats the rows of the per-record subcommands. The constructor prints the header, except in
 * JSON. Row and Bad build cells in a fixed order: record, name, the columns, then error. Cell
 * turns JSON values into text with tabs and line breaks blanked. Line joins the cells with tabs
 * (TSV) or pads them to widths (table). Every line goes through PrintOut, so output captured
 * during parallel work keeps record order.
 */
#include "record_output.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "common.h"
#include "parallel.h"

namespace qel::tool {
namespace {

constexpr int kRecordWidth = 6;
constexpr int kNameWidth = 24;

std::string Number(double v, int decimals) {
    // -0.0 compares equal to 0.0, so this turns it into +0.0 and "%.2f" prints "0.00", not
    // "-0.00".
    if (v == 0.0) v = 0.0;  // no "-0"
    char buf[64];
    if (decimals >= 0) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    } else {
        // Decimals -1 gives up to ten significant digits: 1.0/3 prints as 0.3333333333.
        std::snprintf(buf, sizeof buf, "%.10g", v);
    }
    return buf;
}

std::string Cell(const nlohmann::ordered_json& v, int decimals) {
    if (v.is_null()) return {};
    if (v.is_string()) return TsvField(v.get<std::string>());
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_float()) return Number(v.get<double>(), decimals);
    if (v.is_number()) return v.dump();
    // Array elements are formatted one by one and joined with commas, so nested arrays come out
    // flattened.
    if (v.is_array()) {
        std::string s;
        for (const auto& e : v) {
            if (!s.empty()) s += ',';
            s += Cell(e, decimals);
        }
        return s;
    }
    // Objects become compact JSON, with tabs and line breaks blanked.
    return TsvField(v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Pads a short cell with blanks; with cut, a long cell is cut to width - 1 characters plus "~". A
// 30-character name at width 24 keeps 23 characters and gets "~". A cell of exactly width is left
// unchanged.
std::string Fit(const std::string& s, std::size_t width, bool cut) {
    if (s.size() < width) return s + std::string(width - s.size(), ' ');
    if (cut && s.size() > width) return s.substr(0, width - 1) + "~";
    return s;
}

}  // namespace

void AddOutputFlags(CLI::App& Command, OutputFlags& Flags) {
    auto* tsv = Command.add_flag("--tsv", Flags.Tsv,
                                 "Tab-separated values with a header line (the default when "
                                 "standard output is no terminal)");
    auto* json =
        Command.add_flag("--json", Flags.Json, "JSON Lines: one object per line")->excludes(tsv);
    Command
        .add_flag("--table", Flags.Table,
                  "Columns aligned with blanks, under a header line (the default on a terminal)")
        ->excludes(tsv)
        ->excludes(json);
}

OutputMode ChosenMode(const OutputFlags& Flags) {
    if (Flags.Json) return OutputMode::Json;
    if (Flags.Table) return OutputMode::Table;
    // An explicit --tsv, or standard output that is not a terminal, gives TSV; only a terminal
    // falls through to the table.
    if (Flags.Tsv || !StdoutIsTerminal()) return OutputMode::Tsv;
    return OutputMode::Table;
}

std::string TsvField(std::string s) {
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

std::string JsonLine(const nlohmann::ordered_json& Object) {
    return Object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

RecordOutput::RecordOutput(OutputMode Mode, std::vector<Column> Columns)
    : FMode(Mode), FColumns(std::move(Columns)) {
    if (FMode == OutputMode::Json) return;
    std::vector<std::string> header{"record", "name"};
    for (const Column& c : FColumns) header.push_back(c.Key);
    // The header always ends with "error", matching the last cell of every row.
    header.emplace_back("error");
    Line(header);
}

void RecordOutput::Line(const std::vector<std::string>& Cells) const {
    std::string line;
    for (std::size_t k = 0; k < Cells.size(); ++k) {
        if (FMode == OutputMode::Tsv) {
            if (k > 0) line += '\t';
            line += Cells[k];
            continue;
        }
        if (k > 0) line += ' ';
        // The last cell (error) is never padded.
        if (k + 1 == Cells.size()) {
            line += Cells[k];
        } else if (k == 0) {
            line += Fit(Cells[k], kRecordWidth, false);
        } else if (k == 1) {
            line += Fit(Cells[k], kNameWidth, true);
        } else {
            // Cells after record and name belong to FColumns[k - 2]. A column is at least as wide
            // as its key, so the header lines up: key "compressed_length" (17 characters) with
            // width 8 gets 17.
            const Column& c = FColumns[k - 2];
            line +=
                Fit(Cells[k],
                    std::max<std::size_t>(static_cast<std::size_t>(c.Width), c.Key.size()), false);
        }
    }
    // Trims trailing blanks from table lines. On an all-blank line, find_last_not_of returns npos,
    // and npos + 1 wraps to 0, so the whole line is erased.
    if (FMode == OutputMode::Table) line.erase(line.find_last_not_of(' ') + 1);
    line += '\n';
    PrintOut(line);
}

void RecordOutput::Row(const nlohmann::ordered_json& Row) const {
    if (FMode == OutputMode::Json) {
        PrintOut(JsonLine(Row) + '\n');
        return;
    }
    std::vector<std::string> cells;
    // Three more cells than columns: record, name and error.
    cells.reserve(FColumns.size() + 3);
    // A missing record or name becomes null, which Cell writes as an empty cell.
    cells.push_back(Cell(Row.value("record", nlohmann::ordered_json()), -1));
    cells.push_back(Cell(Row.value("name", nlohmann::ordered_json()), -1));
    for (const Column& c : FColumns) {
        const auto it = Row.find(c.Key);
        cells.push_back(it == Row.end() ? std::string() : Cell(*it, c.Decimals));
    }
    const auto error = Row.find("error");
    cells.push_back(error == Row.end() ? std::string() : Cell(*error, -1));
    Line(cells);
}

void RecordOutput::Bad(std::int64_t Record, const std::string& Name, const std::string& Reason,
                       const nlohmann::ordered_json& Extra) const {
    const bool extra = Extra.is_object();
    if (FMode == OutputMode::Json) {
        nlohmann::ordered_json row = {{"record", Record}};
        if (!Name.empty()) row["name"] = Name;
        // Members that are columns (the input's "file") come before the reason, as in a row.
        if (extra)
            for (const Column& c : FColumns)
                if (Extra.contains(c.Key)) row[c.Key] = Extra[c.Key];
        row["error"] = Reason;
        if (extra) row.update(Extra);
        PrintOut(JsonLine(row) + '\n');
        return;
    }
    // Sized up front, so columns that Extra does not fill stay empty.
    std::vector<std::string> cells(FColumns.size() + 3);
    cells.front() = std::to_string(Record);
    cells[1] = TsvField(Name);
    if (extra)
        for (std::size_t k = 0; k < FColumns.size(); ++k)
            if (Extra.contains(FColumns[k].Key))
                cells[k + 2] = Cell(Extra[FColumns[k].Key], FColumns[k].Decimals);
    cells.back() = TsvField(Reason);
    Line(cells);
}

}  // namespace qel::tool
