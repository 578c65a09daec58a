// qel compare A.mol B.mol: which kinds of stored data differ between two structures, compared
// atom by atom in file order; with --same, whether they are the same molecule (the same
// canonical isomeric SMILES of the molecule model, whatever the order of the atoms).
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <qel/qel.h>

#include "command.h"
#include "common.h"
#include "record_output.h"
#include "structure_input.h"

namespace {

struct Options {
    std::string first;
    std::string second;
    bool same = false;
    bool noStereo = false;  // --same: stereoisomers count as the same molecule
    qel::tool::OutputFlags output;
};

// Reads the first record of a molfile or SD file into t (its property lines applied, as the
// other structure subcommands read records).
bool Load(const std::string& name, qel::TCTab& t) { return qel::tool::ReadFirstStructure(name, t); }

// Reads the first record of any structure file into a Molecule of any size, with the stereo
// its input states. False (the reason on stderr) when there is none or it is bad.
bool Load(const std::string& name, qel::Molecule& mol) {
    using namespace qel::tool;
    StructureReadOptions ro;
    ro.Model = RecordModel::Molecule;
    ro.Command = "compare";
    ro.Quiet = true;
    bool stop = false, got = false;
    ro.Stop = &stop;
    ro.OnBadRecord = [&stop](std::int64_t, const std::string&) { stop = true; };
    const StructureReadResult read = ForEachStructure(name, ro, [&](const StructureRecord& r) {
        if (stop) return;
        mol = *r.Mol;
        got = stop = true;
    });
    if (read.Opened && read.Records == 0)
        Error(name + ": not a structure file (molfile, SD file, clear-text table or SMILES file)");
    return got;
}

int Run(const Options& opts) {
    using namespace qel;
    if (opts.first == "-" && opts.second == "-") {
        tool::Error("only one of the two inputs can be standard input");
        return tool::ExitUsage;
    }
    if (opts.same) {
        // The molecule model's canonical SMILES: stereoisomers are different molecules unless
        // --no-stereo.
        Molecule a, b;
        if (!Load(opts.first, a) || !Load(opts.second, b)) return tool::ExitBadInput;
        const MolSmilesParams canonical{.Canonical = true, .Isomeric = !opts.noStereo};
        const std::string first = WriteSmiles(a, canonical);
        const std::string second = WriteSmiles(b, canonical);
        const bool same = first == second;
        switch (tool::ChosenMode(opts.output)) {
            case tool::OutputMode::Json:
                std::cout << tool::JsonLine({{"same", same}, {"first", first}, {"second", second}})
                          << '\n';
                break;
            case tool::OutputMode::Tsv:
                std::cout << "same\tfirst\tsecond\n"
                          << (same ? "true" : "false") << '\t' << first << '\t' << second << '\n';
                break;
            case tool::OutputMode::Table:
                std::cout << (same ? "the same molecule: " : "not the same molecule: ") << first
                          << (same ? "" : " and " + second) << '\n';
                break;
        }
        return tool::ExitOk;
    }
    TCTab a, b;
    if (!Load(opts.first, a) || !Load(opts.second, b)) return tool::ExitBadInput;
    const std::uint16_t bits = a.CompareWith(b);
    const auto names = CompareDiffNames(bits);
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(bits));
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "" : ",") + name;
    switch (tool::ChosenMode(opts.output)) {
        case tool::OutputMode::Json: {
            nlohmann::ordered_json out;
            out["bits"] = bits;
            out["hex"] = hex;
            out["differences"] = names;
            std::cout << out.dump() << '\n';
            break;
        }
        case tool::OutputMode::Tsv:
            std::cout << "bits\thex\tdifferences\n" << bits << '\t' << hex << '\t' << list << '\n';
            break;
        case tool::OutputMode::Table:
            std::cout << "bits   hex     differences\n"
                      << std::left << std::setw(6) << bits << ' ' << std::setw(7) << hex << ' '
                      << list << '\n';
            break;
    }
    return tool::ExitOk;
}

qel::tool::Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "compare", "Compare two structures field by field and name the kinds of data that differ");
    auto opts = std::make_shared<Options>();
    cmd->add_option("first", opts->first, "First molfile ('-' for standard input)")->required();
    cmd->add_option("second", opts->second, "Second molfile")->required();
    cmd->add_flag("--same", opts->same,
                  "Only tell whether the two are the same molecule: the same canonical SMILES "
                  "(atom order, coordinates and names aside; stereoisomers differ)");
    cmd->add_flag("--no-stereo", opts->noStereo,
                  "With --same: compare without the configuration of stereocentres and double "
                  "bonds, so that stereoisomers count as the same molecule");
    qel::tool::AddOutputFlags(*cmd, opts->output);
    qel::tool::AddStructureReadFlags(*cmd);
    return {cmd, [opts] { return Run(*opts); }};
}

const qel::tool::Registrar registrar("compare", Setup);

}  // namespace
