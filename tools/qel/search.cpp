// qel search: the records of a structure file that contain a query: a structure (file or
// SMILES text) or a SMARTS pattern.
#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/search.h>
#include <qel/textfile.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "ordered_batches.h"
#include "query_input.h"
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
    bool noScreen = false;
    int threads = 0;  // 0: every core
    OutputFlags output;
    std::string trace;
};

// One record on its way through the threads: a copy of what was read, then the match.
struct Job {
    std::int64_t index = 0;
    std::unique_ptr<TCTab> table;  // null for a bad record
    std::unique_ptr<std::string> text;
    std::string name, problem;  // a bad record: its name as far as read, and the reason
    bool hit = false;
    std::vector<std::int32_t> atoms;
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
    const ScreenFingerprint screen =
        classic ? ScreenFingerprint{} : pattern.Screen(ScreenDepth::Atoms);
    // The match of one record (atoms of the query in order); false when there is none.
    auto find = [&](TCTab& mol, std::vector<std::int32_t>& atoms) {
        atoms.clear();
        if (classic) {
            if (opts.attrib) mol.CalcAttributes();
            SubStrucMatch match;
            if (!SearchSubStruc(mol, query, nullptr, opts.bonds, search, &match)) return false;
            for (std::int32_t t = 1; t <= match.NAtoms; ++t) atoms.push_back(match.Atoms[t]);
            return true;
        }
        // The screen from the table alone skips records before their rings are perceived.
        if (!opts.noScreen && !AtomScreen(mol).Covers(screen)) return false;
        const SearchTarget target(mol);
        atoms = pattern.FirstMatch(target);
        return !atoms.empty();
    };
    auto print = [&](std::int64_t index, TCTab& mol, const std::string* text,
                     const std::vector<std::int32_t>& atoms) {
        if (!opts.sdf) {
            nlohmann::ordered_json row = {{"record", index}, {"name", mol.StrucName}};
            if (opts.map) row["map"] = atoms;
            out->Row(row);
            return;
        }
        const std::string map = MapText(atoms);
        if (text != nullptr) {
            WriteRecord(*text, opts.map ? &map : nullptr);
        } else {  // a clear-text table: written as an SD record
            TextFile file(std::cout);
            const std::vector<SDDataItem> items =
                opts.map ? std::vector<SDDataItem>{{"QEL_MATCH", map}} : std::vector<SDDataItem>{};
            WriteSDRecord(mol, file, nullptr, items);
        }
    };

    StructureReadOptions read;
    read.KeepRecordText = opts.sdf;
    // The trace file takes the steps of one search after another: one thread.
    const int threads = search.Trace ? 1 : ChosenThreads(opts.threads);
    StructureReadResult result;
    if (threads == 1) {
        read.Rows = out.get();
        std::vector<std::int32_t> atoms;
        result = ForEachStructure(input, read, [&](const StructureRecord& r) {
            if (find(*r.Table, atoms)) print(r.Index, *r.Table, r.Text, atoms);
        });
    } else {
        OrderedBatches<Job> jobs(
            threads, 256, [&](Job& j) { j.hit = j.table && find(*j.table, j.atoms); },
            [&](Job& j) {
                if (!j.table) {
                    if (out) out->Bad(j.index, j.name, j.problem);
                } else if (j.hit) {
                    print(j.index, *j.table, j.text.get(), j.atoms);
                }
            });
        read.BadRecordRows = out != nullptr;  // rows in input order, below
        std::string problem;
        read.OnBadRecord = [&](std::int64_t, const std::string& reason) { problem = reason; };
        read.OnBadRecordRead = [&](const StructureRecord& r) {
            Job j;
            j.index = r.Index;
            j.name = r.Name != nullptr ? *r.Name : std::string();
            j.problem = problem;
            jobs.Push(std::move(j));
        };
        result = ForEachStructure(input, read, [&](const StructureRecord& r) {
            Job j;
            j.index = r.Index;
            j.table = std::make_unique<TCTab>();
            j.table->Assign(r.Table);
            if (r.Text != nullptr) j.text = std::make_unique<std::string>(*r.Text);
            jobs.Push(std::move(j));
        });
        jobs.Finish();
    }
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
    cmd->add_option("-j,--threads", opts->threads,
                    "Search on this many threads (default 0: every core); the output is the same")
        ->check(CLI::Range(0, 1024));
    cmd->add_flag("--no-screen", opts->noScreen,
                  "Match every record, without the screen that skips records which cannot "
                  "contain the query (the results are the same)");
    cmd->add_option("--trace", opts->trace,
                    "The connection table's search, its step trace appended to this file");
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("search", Setup);

}  // namespace
}  // namespace qel::tool
