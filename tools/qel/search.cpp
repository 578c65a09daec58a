// qel search: the records of a molfile or SD file that contain a query structure.
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>
#include <string>

#include <nlohmann/json.hpp>
#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/textfile.h>

#include "command.h"
#include "common.h"
#include "record_output.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

struct Options {
    std::string query;
    std::string input;
    bool bonds = false;
    bool aromatic = false;
    bool map = false;
    bool sdf = false;
    bool attrib = false;
    OutputFlags output;
    std::string trace;
};

// The structure atoms assigned to query atoms 1..n, comma-separated in query order.
std::string MapText(const SubStrucMatch& match) {
    std::string s;
    for (std::int32_t t = 1; t <= match.NAtoms; ++t) {
        if (t > 1) s += ',';
        s += std::to_string(match.Atoms[t]);
    }
    return s;
}

// The record's text with a QEL_MATCH data item inserted before its "$$$$" line.
void WriteRecord(const std::string& text, const std::string* map) {
    std::string body = text;
    if (!body.empty() && body.back() != '\n') body += '\n';
    std::string end = "$$$$\n";
    const auto pos = body.rfind("$$$$");
    if (pos != std::string::npos && body.find_first_not_of("$\r\n", pos) == std::string::npos) {
        end = body.substr(pos);
        body.erase(pos);
    }
    std::cout << body;
    if (map != nullptr) std::cout << "> <QEL_MATCH>\n" << *map << "\n\n";
    std::cout << end;
}

int Run(const Options& opts) {
    TCTab query;
    if (!ReadFirstStructure(opts.query, query)) return ExitBadInput;
    if (opts.attrib) query.CalcAttributes();
    Input input(opts.input);
    if (!input.Ok()) return ExitBadInput;

    SubStrucOptions search;
    search.Trace = !opts.trace.empty();
    search.TraceFile = opts.trace;
    search.Aromatic = opts.aromatic;
    std::ofstream trace;
    if (search.Trace) {
        trace.open(opts.trace, std::ios::out | std::ios::app);
        if (!trace) {
            Error("cannot write the trace file '" + opts.trace + "'");
            return ExitBadInput;
        }
        search.TraceStream = &trace;
    }

    SubStrucMatch match;
    std::unique_ptr<RecordOutput> out;
    if (!opts.sdf) {
        std::vector<Column> columns;
        if (opts.map) columns.push_back({"map", 12});
        out = std::make_unique<RecordOutput>(ChosenMode(opts.output), columns);
    }
    StructureReadOptions read;
    read.KeepRecordText = opts.sdf;
    read.Rows = out.get();
    const StructureReadResult result = ForEachStructure(input, read, [&](const StructureRecord& r) {
        TCTab& mol = *r.Table;
        if (opts.attrib) mol.CalcAttributes();
        if (!SearchSubStruc(mol, query, nullptr, opts.bonds, search, &match)) return;
        if (!opts.sdf) {
            nlohmann::ordered_json row = {{"record", r.Index}, {"name", mol.StrucName}};
            if (opts.map) {
                auto& atoms = row["map"] = nlohmann::ordered_json::array();
                for (std::int32_t t = 1; t <= match.NAtoms; ++t) atoms.push_back(match.Atoms[t]);
            }
            out->Row(row);
            return;
        }
        const std::string map = MapText(match);
        if (r.Text != nullptr) {
            WriteRecord(*r.Text, opts.map ? &map : nullptr);
        } else {  // a clear-text table: written as an SD record
            TextFile text(std::cout);
            const std::vector<SDDataItem> items =
                opts.map ? std::vector<SDDataItem>{{"QEL_MATCH", map}} : std::vector<SDDataItem>{};
            WriteSDRecord(mol, text, nullptr, items);
        }
    });
    const bool bad = !result.Opened || result.Bad > 0;
    return bad ? ExitBadInput : ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("search", "Records that contain a query structure");
    auto opts = std::make_shared<Options>();
    cmd->add_option("query", opts->query, "Query molfile")->required();
    cmd->add_option("file", opts->input, "Molfile or SD file to search ('-' for standard input)")
        ->required();
    cmd->add_flag("--bonds", opts->bonds, "Compare bond types too");
    cmd->add_flag("--aromatic", opts->aromatic,
                  "Aromatic bonds of the query match aromatic bonds of the records, whatever "
                  "Kekule form either was drawn in; other bonds match bonds that are not aromatic");
    cmd->add_flag("--map", opts->map,
                  "Print the structure atom matched to each query atom, in query order");
    cmd->add_flag("--attrib", opts->attrib,
                  "Compute ring/chain attributes of query and records, so ring atoms only match "
                  "ring atoms and chain ends only chain ends");
    auto* sdf = cmd->add_flag("--sdf", opts->sdf,
                              "Write the matching records as an SD file (with --map: a QEL_MATCH "
                              "data item)");
    AddOutputFlags(*cmd, opts->output);
    for (const char* name : {"--tsv", "--json", "--table"}) cmd->get_option(name)->excludes(sdf);
    AddStructureReadFlags(*cmd);
    cmd->add_option("--trace", opts->trace, "Append the search's step trace to this file");
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("search", Setup);

}  // namespace
}  // namespace qel::tool
