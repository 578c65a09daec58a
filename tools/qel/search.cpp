// qel search: the records of a structure file that contain a query: a structure (file or
// SMILES text) or a SMARTS pattern. Records are searched as read, of any size; the connection
// table's own search (--any-bond, --bonds, --aromatic, --attrib, --trace) works on tables.
#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/io.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/search.h>
#include <qel/textfile.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "parallel.h"
#include "query_input.h"
#include "record_output.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

// Settings of one search run. The positional query is a structure file or SMILES text, except with
// --smarts, where it is the first file to search. A non-empty trace names the file that receives
// the step trace.
struct Options {
    std::string query;
    std::vector<std::string> inputs;
    std::string smarts;
    bool anyBond = false;
    bool bonds = false;
    bool aromatic = false;
    bool map = false;
    bool sdf = false;
    bool attrib = false;
    bool chiral = false;
    bool noScreen = false;
    int threads = 0;  // 0: every core
    OutputFlags output;
    std::string trace;
};

// The structure atoms assigned to the query atoms, comma-separated in query order.
std::string MapText(const std::vector<std::int32_t>& atoms) {
    // Example: atoms {3,1,7} give "3,1,7"; an empty list gives an empty string.
    std::string s;
    for (std::size_t t = 0; t < atoms.size(); ++t) {
        if (t > 0) s += ',';
        s += std::to_string(atoms[t]);
    }
    return s;
}

// The record's text with a QEL_MATCH data item inserted before its "$$$$" line.
std::string RecordWithMatch(const std::string& text, const std::string* map) {
    // The text is first made to end in a newline. The last "$$$$" counts as the record's end only
    // if nothing but '$', CR or LF follows it. That end, with its own line ending (for example
    // "$$$$\r\n"), is cut off and put back after the data item. Otherwise "$$$$\n" is appended.
    // With a null map only this end handling is done.
    std::string body = text;
    if (!body.empty() && body.back() != '\n') body += '\n';
    std::string end = "$$$$\n";
    const auto pos = body.rfind("$$$$");
    if (pos != std::string::npos && body.find_first_not_of("$\r\n", pos) == std::string::npos) {
        end = body.substr(pos);
        body.erase(pos);
    }
    if (map != nullptr) body += "> <QEL_MATCH>\n" + *map + "\n\n";
    return body + end;
}

int Run(Options opts) {
    // "--smarts P FILE" leaves FILE in the query slot, so it becomes the one input when no further
    // files were given.
    if (!opts.smarts.empty() && opts.inputs.empty()) opts.inputs = {opts.query};  // --smarts P FILE
    if (opts.inputs.empty()) {
        Error("search: a query and a file to search are needed");
        return ExitUsage;
    }
    // The table's own search (bonds ignored, or compared as drawn) when asked for; otherwise
    // bond orders compared and aromatic rings matched in any Kekule form.
    const bool classic =
        opts.anyBond || opts.bonds || opts.aromatic || opts.attrib || !opts.trace.empty();
    // Both --smarts and --chiral need the Query path, which the connection table's search does not
    // use; the message names --chiral when both are set.
    if (classic && (!opts.smarts.empty() || opts.chiral)) {
        Error(std::string(opts.chiral ? "--chiral" : "--smarts") +
              " takes none of --any-bond, --bonds, --aromatic, --attrib, --trace");
        return ExitUsage;
    }
    TCTab query;
    Query pattern;
    if (!opts.smarts.empty()) {
        try {
            // FromSmarts throws QueryError on a pattern it cannot parse; that counts as a usage
            // error, not bad input.
            pattern = Query::FromSmarts(opts.smarts);
        } catch (const QueryError& e) {
            Error("--smarts '" + opts.smarts + "': " + e.what());
            return ExitUsage;
        }
        if (opts.chiral && pattern.HasUncomparedChirality()) {
            Error(
                "--chiral: the configuration of SMARTS atoms ('@') is not compared; give the "
                "query as SMILES or as a structure file");
            return ExitUsage;
        }
    } else if (classic) {
        // ReadQueryStructure may change code to tell why it failed; ExitBadInput stands otherwise.
        int code = ExitBadInput;
        if (!ReadQueryStructure(opts.query, query, code)) return code;
        // Attributes are computed once for the query here and for each record inside find, so both
        // sides carry them.
        if (opts.attrib) query.CalcAttributes();
    } else {
        Molecule mol;
        int code = ExitBadInput;
        if (!ReadQueryMolecule(opts.query, mol, code)) return code;
        pattern = Query::FromStructure(mol);
    }
    // A stereo-free query is still searched; only the warning tells that --chiral changes nothing.
    if (opts.chiral && !pattern.HasStereo())
        Warning("--chiral: the query states no configuration; every match counts");
    const std::vector<std::string> inputs = ExpandInputs(opts.inputs);
    const bool several = inputs.size() > 1;

    SubStrucOptions search;
    search.Trace = !opts.trace.empty();
    search.TraceFile = opts.trace;
    search.Aromatic = opts.aromatic;
    // The stream lives in Run's scope, so it outlives every search that writes to it; append mode
    // keeps the traces of earlier runs in the file.
    std::ofstream trace;
    if (search.Trace) {
        trace.open(opts.trace, std::ios::out | std::ios::app);
        if (!trace) {
            Error("cannot write the trace file '" + opts.trace + "'");
            return ExitBadInput;
        }
        search.TraceStream = &trace;
    }

    // With --sdf there is no RecordOutput: matches are written through PrintOut, and bad records
    // get no rows.
    std::unique_ptr<RecordOutput> out;
    if (!opts.sdf) {
        std::vector<Column> columns;
        if (several) columns.push_back(FileColumn());
        if (opts.map) columns.push_back({"map", 12});
        out = std::make_unique<RecordOutput>(ChosenMode(opts.output), columns);
    }
    // The classic search has no screen; the empty fingerprint is never compared because find
    // returns before the screen.
    const ScreenFingerprint screen =
        classic ? ScreenFingerprint{} : pattern.Screen(ScreenDepth::Atoms);
    // Targets carry stereo only when the comparison needs it: --chiral was given and the query
    // states a configuration.
    const SearchTargetParams targetParams{.Stereo = opts.chiral && pattern.HasStereo()};
    const MatchParams matchParams{.Chiral = opts.chiral};
    // The match of one record (atoms of the query in order); false when there is none.
    auto find = [&](const StructureRecord& r, std::vector<std::int32_t>& atoms) {
        atoms.clear();
        if (classic) {
            TCTab& mol = *r.Table;
            if (opts.attrib) mol.CalcAttributes();
            SubStrucMatch match;
            if (!SearchSubStruc(mol, query, nullptr, opts.bonds, search, &match)) return false;
            for (std::int32_t t = 1; t <= match.NAtoms; ++t) atoms.push_back(match.Atoms[t]);
            return true;
        }
        // The atom screen skips records before their rings are perceived.
        if (!opts.noScreen && !AtomScreen(*r.Mol).Covers(screen)) return false;
        atoms = pattern.FirstMatch(SearchTarget(*r.Mol, targetParams), matchParams);
        return !atoms.empty();
    };
    // A row holds the record number and name, plus the file when there are several inputs and the
    // atom list with --map. With --sdf, the kept record text is used when there is one; otherwise
    // a table or molecule is written as an SD record.
    auto print = [&](const StructureRecord& r, const std::vector<std::int32_t>& atoms) {
        const std::string& name = classic ? r.Table->StrucName : r.Mol->Name;
        if (!opts.sdf) {
            nlohmann::ordered_json row = {{"record", r.Index}, {"name", name}};
            if (several) row["file"] = *r.File;
            if (opts.map) row["map"] = atoms;
            out->Row(row);
            return;
        }
        const std::string map = MapText(atoms);
        if (r.Text != nullptr) {
            PrintOut(RecordWithMatch(*r.Text, opts.map ? &map : nullptr));
        } else if (classic) {  // a clear-text table or SMILES: written as an SD record
            std::ostringstream text;
            TextFile file(text);
            const std::vector<SDDataItem> items =
                opts.map ? std::vector<SDDataItem>{{"QEL_MATCH", map}} : std::vector<SDDataItem>{};
            WriteSDRecord(*r.Table, file, nullptr, items);
            file.Flush();
            PrintOut(text.str());
        } else {
            // A copy, so the QEL_MATCH item is never added to the record's own molecule.
            Molecule mol = *r.Mol;
            if (opts.map) {
                MolDataItem& item = mol.AddDataItem();
                item.Name = "QEL_MATCH";
                item.Value = map;
            }
            std::string text;
            AppendSDRecord(mol, text);
            PrintOut(text);
        }
    };

    StructureReadOptions read;
    read.Model = classic ? RecordModel::Table : RecordModel::Molecule;
    // Command is only read for the table model, that is when classic holds, so one of these flags
    // is set; the chain names the first one set, in this order.
    read.Command = "search " + std::string(opts.anyBond    ? "--any-bond"
                                           : opts.bonds    ? "--bonds"
                                           : opts.aromatic ? "--aromatic"
                                           : opts.attrib   ? "--attrib"
                                                           : "--trace");
    read.KeepRecordText = opts.sdf;
    read.Rows = out.get();
    // Bad records appear as rows alongside the matches whenever rows are printed.
    read.BadRecordRows = out != nullptr;
    // The trace file takes the steps of one search after another: one thread.
    read.Jobs = search.Trace ? 1 : ChosenThreads(opts.threads);
    const StructureReadResult result =
        ForEachStructure(inputs, read, [&](const StructureRecord& r) {
            std::vector<std::int32_t> atoms;
            if (find(r, atoms)) print(r, atoms);
        });
    // Any input that could not be opened, or any bad record, gives ExitBadInput even when matches
    // were printed.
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
    cmd->add_option("files", opts->inputs,
                    "Structure files to search (also gzip-compressed; a quoted pattern is "
                    "expanded; '-' for standard input)");
    cmd->add_option("--smarts", opts->smarts, "Search for this SMARTS pattern");
    cmd->add_flag("--chiral", opts->chiral,
                  "Compare stereo: the tetrahedral centres and double bonds whose configuration "
                  "the query states match only records with the same configuration there");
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
    // --sdf writes records, not rows, so it cannot be combined with any row format.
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
