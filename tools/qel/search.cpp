// qel search: the records of a structure file that contain a query: a structure (file or
// SMILES text) or a SMARTS pattern.
#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/search.h>
#include <qel/smiles.h>
#include <qel/textfile.h>

#include <filesystem>
#include <fstream>
#include <iostream>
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
    std::string query;
    std::string input;
    std::string smarts;
    bool anyBond = false;
    bool bonds = false;
    bool aromatic = false;
    bool map = false;
    bool sdf = false;
    bool attrib = false;
    OutputFlags output;
    std::string trace;
};

// The structure atoms assigned to the query atoms, comma-separated in query order.
std::string MapText(const std::vector<std::int32_t>& atoms) {
    std::string s;
    for (std::size_t t = 0; t < atoms.size(); ++t) {
        if (t > 0) s += ',';
        s += std::to_string(atoms[t]);
    }
    return s;
}

// The query structure: a file when one has that name (or "-"), else SMILES text. False with
// the exit code in Code when neither can be read.
bool ReadQueryStructure(const std::string& text, TCTab& query, int& code) {
    std::error_code ec;
    if (text == "-" || std::filesystem::exists(text, ec)) {
        code = ExitBadInput;
        return ReadFirstStructure(text, query);
    }
    SmilesError err;
    if (ReadSmiles(text, query, &err)) return true;
    Error("the query '" + text + "' is no file, nor SMILES (column " +
          std::to_string(err.Position + 1) + ": " + err.Message + ")");
    code = ExitUsage;
    return false;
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

int Run(Options opts) {
    if (!opts.smarts.empty() && opts.input.empty()) opts.input = opts.query;  // --smarts P FILE
    if (opts.input.empty()) {
        Error("search: a query and a file to search are needed");
        return ExitUsage;
    }
    // The table's own search (bonds ignored, or compared as drawn) when asked for; otherwise
    // bond orders compared and aromatic rings matched in any Kekule form.
    const bool classic =
        opts.anyBond || opts.bonds || opts.aromatic || opts.attrib || !opts.trace.empty();
    TCTab query;
    Query pattern;
    if (!opts.smarts.empty()) {
        if (classic) {
            Error("--smarts takes none of --any-bond, --bonds, --aromatic, --attrib, --trace");
            return ExitUsage;
        }
        try {
            pattern = Query::FromSmarts(opts.smarts);
        } catch (const QueryError& e) {
            Error("--smarts '" + opts.smarts + "': " + e.what());
            return ExitUsage;
        }
    } else {
        int code = ExitBadInput;
        if (!ReadQueryStructure(opts.query, query, code)) return code;
        if (opts.attrib) query.CalcAttributes();
        if (!classic) pattern = Query::FromStructure(query);
    }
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

    std::unique_ptr<RecordOutput> out;
    if (!opts.sdf) {
        std::vector<Column> columns;
        if (opts.map) columns.push_back({"map", 12});
        out = std::make_unique<RecordOutput>(ChosenMode(opts.output), columns);
    }
    StructureReadOptions read;
    read.KeepRecordText = opts.sdf;
    read.Rows = out.get();
    std::vector<std::int32_t> atoms;
    const StructureReadResult result = ForEachStructure(input, read, [&](const StructureRecord& r) {
        TCTab& mol = *r.Table;
        atoms.clear();
        if (classic) {
            if (opts.attrib) mol.CalcAttributes();
            SubStrucMatch match;
            if (!SearchSubStruc(mol, query, nullptr, opts.bonds, search, &match)) return;
            for (std::int32_t t = 1; t <= match.NAtoms; ++t) atoms.push_back(match.Atoms[t]);
        } else {
            atoms = pattern.FirstMatch(SearchTarget(mol));
            if (atoms.empty()) return;
        }
        if (!opts.sdf) {
            nlohmann::ordered_json row = {{"record", r.Index}, {"name", mol.StrucName}};
            if (opts.map) row["map"] = atoms;
            out->Row(row);
            return;
        }
        const std::string map = MapText(atoms);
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
    auto* cmd =
        app.add_subcommand("search", "Records that contain a query structure or SMARTS pattern");
    auto opts = std::make_shared<Options>();
    cmd->add_option("query", opts->query,
                    "Query: a structure file, else SMILES text (with --smarts: the file to search)")
        ->required();
    cmd->add_option("file", opts->input, "Structure file to search ('-' for standard input)");
    cmd->add_option("--smarts", opts->smarts, "Search for this SMARTS pattern");
    cmd->add_flag("--any-bond", opts->anyBond,
                  "The connection table's own search: elements and connections only, bond types "
                  "ignored");
    cmd->add_flag("--bonds", opts->bonds,
                  "The connection table's search with bond types compared as drawn (Kekule forms "
                  "must agree)");
    cmd->add_flag("--aromatic", opts->aromatic,
                  "The connection table's search with aromatic bonds matching aromatic bonds "
                  "(with --bonds: other bonds compared as drawn)");
    cmd->add_flag("--map", opts->map,
                  "Print the structure atom matched to each query atom, in query order");
    cmd->add_flag("--attrib", opts->attrib,
                  "The connection table's search with ring/chain attributes of query and records, "
                  "so ring atoms only match ring atoms and chain ends only chain ends");
    auto* sdf = cmd->add_flag("--sdf", opts->sdf,
                              "Write the matching records as an SD file (with --map: a QEL_MATCH "
                              "data item)");
    AddOutputFlags(*cmd, opts->output);
    for (const char* name : {"--tsv", "--json", "--table"}) cmd->get_option(name)->excludes(sdf);
    AddStructureReadFlags(*cmd);
    cmd->add_option("--trace", opts->trace,
                    "The connection table's search, its step trace appended to this file");
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("search", Setup);

}  // namespace
}  // namespace qel::tool
