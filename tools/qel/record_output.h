// Output of the per-record subcommands in one vocabulary: an aligned table on a terminal,
// tab-separated values with a header line when piped or with --tsv, JSON Lines with --json.
// Every row starts with the record number ("record") and the structure's name ("name"); a
// record that could not be read gives a row with its number, its name as far as it was read
// and the reason ("error").
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace qel::tool {

enum class OutputMode { Table, Tsv, Json };

struct OutputFlags {
    bool Tsv = false;
    bool Json = false;
    bool Table = false;
};

// Adds --tsv, --json and --table (one of them) to Command.
void AddOutputFlags(CLI::App& Command, OutputFlags& Flags);

// --json, --tsv, --table, else the table on a terminal and TSV when standard output is no
// terminal.
OutputMode ChosenMode(const OutputFlags& Flags);

// A column after record and name: its key (the TSV header and the JSON member), the table's
// width, and for numbers with a fraction the digits after the point (-1: up to ten significant
// digits). Arrays are written comma-separated, null as an empty cell.
struct Column {
    std::string Key;
    int Width = 8;
    int Decimals = -1;
};

// The column that names each record's input when several are read, after "name".
inline Column FileColumn() { return {"file", 16}; }

class RecordOutput {
  public:
    // Prints the header line (not in JSON Lines).
    RecordOutput(OutputMode Mode, std::vector<Column> Columns);
    OutputMode Mode() const noexcept { return FMode; }
    // One row: the members "record", "name", those of the columns and "error" (for a row about
    // a bad record). In JSON Lines the object is written as it is (members beyond the columns
    // included).
    void Row(const nlohmann::ordered_json& Row) const;
    // A record that could not be read: its number, its name (empty when its name line was not
    // read) and the reason. Extra members that are columns (the input's "file") fill their
    // cells; the others go into the JSON object only.
    void Bad(std::int64_t Record, const std::string& Name, const std::string& Reason,
             const nlohmann::ordered_json& Extra = nullptr) const;

  private:
    void Line(const std::vector<std::string>& Cells) const;
    OutputMode FMode;
    std::vector<Column> FColumns;
};

// A text for one TSV cell: tabs and line breaks become blanks.
std::string TsvField(std::string s);

// One JSON object on one line (invalid UTF-8 replaced).
std::string JsonLine(const nlohmann::ordered_json& Object);

}  // namespace qel::tool
