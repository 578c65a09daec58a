// qel fingerprint: circular fingerprints of a structure file in the FPS text format.
// qel similar: the records most similar to a query (Tanimoto on those fingerprints), from a
// structure file or an FPS file.
#include <qel/molecule.h>
#include <qel/search.h>
#include <qel/version.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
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

// The ECFP number is twice the radius: radius 2 with 2048 bits gives "#type=qel-ECFP4/1 radius=2
// bits=2048".
std::string TypeLine(const FingerprintParams& p) {
    return "#type=qel-ECFP" + std::to_string(2 * p.Radius) +
           "/1 radius=" + std::to_string(p.Radius) + " bits=" + std::to_string(p.Bits);
}

struct FingerprintOptions {
    std::vector<std::string> inputs;
    std::string output;
    bool counts = false;
    FingerprintParams params;
};

// One JSON line of the count form: record, name, size, radius and the [bit, count] pairs.
std::string CountsLine(std::int64_t record, const std::string& name, const Fingerprint& fp,
                       const FingerprintParams& p) {
    // "counts" starts as an empty array, so a fingerprint without counts still yields "counts":[];
    // each pair is added as a two-element array [bit, count].
    nlohmann::ordered_json row = {{"record", record},
                                  {"name", name},
                                  {"bits", p.Bits},
                                  {"radius", p.Radius},
                                  {"counts", nlohmann::json::array()}};
    for (const auto& [bit, n] : fp.Counts) row["counts"].push_back({bit, n});
    return JsonLine(row);
}

int RunFingerprint(const FingerprintOptions& opts) {
    // The lines are printed in order (also from several threads) into the file, in standard
    // output's place.
    OutputFile out(opts.output.empty() ? "-" : opts.output);
    // An output that cannot be opened stops the run before any header or record is written.
    if (!out.Ok()) return ExitBadInput;
    const std::vector<std::string> inputs = ExpandInputs(opts.inputs);
    // Only the bit form has an FPS header; it has one #source line for each expanded input, in
    // order. The count form is headerless JSON Lines.
    if (!opts.counts) {
        std::string sources;
        for (const std::string& name : inputs) sources += "#source=" + name + '\n';
        PrintOut("#FPS1\n#num_bits=" + std::to_string(opts.params.Bits) + '\n' +
                 TypeLine(opts.params) + "\n#software=qel/" + std::to_string(VersionMajor) + '.' +
                 std::to_string(VersionMinor) + '\n' + sources);
    }
    StructureReadOptions ro;
    ro.Jobs = ChosenJobs();
    ro.Model = RecordModel::Molecule;
    const StructureReadResult result = ForEachStructure(inputs, ro, [&](const StructureRecord& r) {
        if (opts.counts) {
            PrintOut(CountsLine(r.Index, r.Mol->Name,
                                CircularFingerprint(SearchTarget(*r.Mol), opts.params),
                                opts.params) +
                     '\n');
            return;
        }
        std::string id = r.Mol->Name;
        // FPS lines are tab-separated, one per record, so tabs and line breaks in the name become
        // spaces ("a\tb" gives "a b"); an empty name is replaced by the record number.
        for (char& c : id)
            if (c == '\t' || c == '\r' || c == '\n') c = ' ';
        if (id.empty()) id = std::to_string(r.Index);
        PrintOut(FingerprintHex(CircularFingerprint(SearchTarget(*r.Mol), opts.params)) + '\t' +
                 id + '\n');
    });
    // A failure when closing the output, such as a write error, gives ExitBadInput even after
    // every record was written.
    if (!out.Close()) return ExitBadInput;
    return !result.Opened || result.Bad > 0 ? ExitBadInput : ExitOk;
}

struct SimilarOptions {
    std::string query;
    std::string input;
    std::int64_t top = 10;
    double min = 0.0;
    bool counts = false;
    int threads = 0;  // 0: every core
    FingerprintParams params;
};

// One listed record: its Tanimoto value, its 1-based record number and its name or FPS id.
struct Hit {
    double similarity;
    std::int64_t record;
    std::string name;
};

// The whole of an input (an FPS file is searched in memory), read straight into one string.
std::string ReadAll(Input& in) {
    std::string text;
    std::size_t have = 0;
    // With a known size, the first read asks for one byte more than the size, so a single pass
    // both fills the string and reaches end of file. Otherwise chunks start at 1 MiB: for 3 MiB of
    // input the string grows 1, 2, 4 MiB and is then cut back to 3 MiB.
    std::size_t chunk =
        in.Size() > 0 ? static_cast<std::size_t>(in.Size()) + 1 : std::size_t{1} << 20;
    for (;;) {
        text.resize(have + chunk);
        in.Stream().read(text.data() + have, static_cast<std::streamsize>(chunk));
        have += static_cast<std::size_t>(in.Stream().gcount());
        if (!in.Stream()) break;
        chunk = std::max(chunk, have);  // doubles the string while more comes
    }
    text.resize(have);
    return text;
}

int RunSimilar(const SimilarOptions& opts) {
    Molecule query;
    int code = ExitBadInput;
    if (!ReadQueryMolecule(opts.query, query, code)) return code;
    std::vector<Hit> hits;
    FingerprintParams params = opts.params;
    bool ok = true;
    Input input(opts.input);
    if (!input.Ok()) return ExitBadInput;
    // A first character of '#' is the only test for an FPS file; anything else is read as
    // structures.
    if (input.Stream().peek() == '#') {  // an FPS file
        if (opts.counts) {
            Error("--counts: FPS files hold bits, not counts; search the structure file");
            return ExitUsage;
        }
        FpsReadResult read;
        const FingerprintSet set = ReadFps(ReadAll(input), read);
        // A type line whose radius could not be taken means another fingerprint kind. Without a
        // type line the radius given on the command line stays.
        if (!read.Type.empty() && read.Radius < 0) {
            Error(opts.input + ": fingerprints of another kind (" + read.Type + ")");
            return ExitBadInput;
        }
        // The query is fingerprinted to the set's size and radius, overriding --bits and --radius,
        // so the two fingerprints are comparable.
        params.Bits = set.Bits();
        if (read.Radius >= 0) params.Radius = read.Radius;
        const Fingerprint q = CircularFingerprint(SearchTarget(query), params);
        for (const SimilarityHit& h : SimilaritySearch(
                 q, set, {opts.top, opts.min, opts.threads > 0 ? opts.threads : DefaultJobs()}))
            hits.push_back({h.Similarity, h.Index + 1, std::string(set.Id(h.Index))});
        // An FPS read error still lists the hits found, but the exit code is ExitBadInput.
        if (!read.Error.empty()) {
            Error(opts.input + ": line " + std::to_string(read.Line) + ": " + read.Error);
            ok = false;
        }
    } else {
        const Fingerprint q = CircularFingerprint(SearchTarget(query), params);
        StructureReadOptions ro;
        ro.Jobs = ChosenThreads(opts.threads);
        ro.Model = RecordModel::Molecule;
        // Records are handled on several threads, so every push into hits holds this lock; hits
        // below --min return before taking it.
        std::mutex hold;
        const StructureReadResult result =
            ForEachStructure(input, ro, [&](const StructureRecord& r) {
                const Fingerprint fp = CircularFingerprint(SearchTarget(*r.Mol), params);
                const double s = opts.counts ? CountTanimoto(q, fp) : Tanimoto(q, fp);
                if (s < opts.min) return;
                const std::lock_guard<std::mutex> lock(hold);
                hits.push_back({s, r.Index, r.Mol->Name});
            });
        ok = result.Opened && result.Bad == 0;
        // Equal similarities in input order, whatever order the threads found them in.
        std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
            return a.similarity != b.similarity ? a.similarity > b.similarity : a.record < b.record;
        });
        if (static_cast<std::int64_t>(hits.size()) > opts.top)
            hits.resize(static_cast<std::size_t>(opts.top));
    }
    // Tab-separated output with ranks from 1 and similarities to four decimals.
    std::cout << "rank\trecord\tname\tsimilarity\n";
    char buf[32];
    for (std::size_t k = 0; k < hits.size(); ++k) {
        std::snprintf(buf, sizeof buf, "%.4f", hits[k].similarity);
        std::cout << k + 1 << '\t' << hits[k].record << '\t' << hits[k].name << '\t' << buf << '\n';
    }
    return ok ? ExitOk : ExitBadInput;
}

Subcommand SetupFingerprint(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "fingerprint", "Circular fingerprints (ECFP4) of a structure file, in FPS format");
    auto opts = std::make_shared<FingerprintOptions>();
    AddInputsArgument(*cmd, opts->inputs, "Structure files");
    cmd->add_option("-o,--output", opts->output, "FPS file to write (default: standard output)");
    cmd->add_option("--bits", opts->params.Bits, "Fingerprint size in bits")
        ->check(CLI::Range(1, 65536));
    cmd->add_option("--radius", opts->params.Radius, "Radius (2: ECFP4)")->check(CLI::Range(0, 8));
    cmd->add_flag("--counts", opts->counts,
                  "Write the count form (how often each bit was met) as JSON Lines instead of FPS");
    AddStructureReadFlags(*cmd);
    AddJobsFlag(*cmd);
    return {cmd, [opts] { return RunFingerprint(*opts); }};
}

Subcommand SetupSimilar(CLI::App& app) {
    auto* cmd =
        app.add_subcommand("similar", "The records most similar to a query (Tanimoto on ECFP4)");
    auto opts = std::make_shared<SimilarOptions>();
    cmd->add_option("query", opts->query, "Query: a structure file, else SMILES text")->required();
    cmd->add_option("file", opts->input, "Structure file or FPS file ('-' for standard input)")
        ->required();
    cmd->add_option("--top", opts->top, "How many records to list")
        ->check(CLI::Range(std::int64_t{1}, std::int64_t{1} << 40));
    cmd->add_option("--min", opts->min, "Lowest similarity listed")->check(CLI::Range(0.0, 1.0));
    cmd->add_option("--bits", opts->params.Bits, "Fingerprint size for structure files")
        ->check(CLI::Range(1, 65536));
    cmd->add_option("--radius", opts->params.Radius, "Radius for structure files (2: ECFP4)")
        ->check(CLI::Range(0, 8));
    cmd->add_flag("--counts", opts->counts,
                  "Tanimoto on the count forms (structure files only): the sum of the smaller "
                  "counts over the sum of the larger");
    cmd->add_option("-j,--threads", opts->threads,
                    "Threads for the fingerprints of a structure file or searching an FPS file "
                    "(default 0: every core); the output is the same")
        ->check(CLI::Range(0, 1024));
    AddStructureReadFlags(*cmd);
    return {cmd, [opts] { return RunSimilar(*opts); }};
}

const Registrar fingerprintRegistrar("fingerprint", SetupFingerprint);
const Registrar similarRegistrar("similar", SetupSimilar);

}  // namespace
}  // namespace qel::tool
