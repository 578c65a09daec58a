// qel convert: structures from a molfile, SD file or clear-text table into a molfile or an SD
// file. SD output keeps the data items of SD input.
#include <qel/qel.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "command.h"
#include "common.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

struct Options {
    std::string input;
    std::string output;
    std::string format;  // "sdf" or "mol"; empty: from the output's extension
};

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int Run(const Options& opts) {
    std::string format = opts.format;
    if (format.empty()) format = (EndsWith(opts.output, ".mol") || EndsWith(opts.output, ".MOL"))
                                     ? "mol"
                                     : "sdf";
    std::unique_ptr<std::ofstream> file;
    std::ostream* out = &std::cout;
    if (opts.output != "-") {
        file = std::make_unique<std::ofstream>(opts.output, std::ios::binary | std::ios::trunc);
        if (!*file) {
            Error("cannot write '" + opts.output + "'");
            return ExitBadInput;
        }
        out = file.get();
    }
    TextFile w(*out);
    std::int64_t written = 0, skipped = 0;
    StructureReadOptions ro;
    ro.CollectDataItems = format == "sdf";
    const auto result = ForEachStructure(opts.input, ro, [&](const StructureRecord& r) {
        if (format == "mol") {
            if (written > 0) {
                ++skipped;
                return;
            }
            std::string name;
            r.Table->WriteToMDLMolFile(w, name, "qel", 0, "");
        } else if (r.Items != nullptr) {
            WriteSDRecord(*r.Table, w, nullptr, *r.Items);
        } else {
            WriteSDRecord(*r.Table, w);
        }
        ++written;
    });
    w.Flush();
    if (!result.Opened) return ExitBadInput;
    if (skipped > 0) {
        Error(opts.output + ": a molfile holds one structure; " + std::to_string(skipped) +
              " more not written (write an SD file instead)");
        return ExitBadInput;
    }
    return result.Bad > 0 ? ExitBadInput : ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "convert", "Convert a molfile, SD file or clear-text table into a molfile or SD file");
    auto opts = std::make_shared<Options>();
    cmd->add_option("input", opts->input, "Structure file, or - for standard input")->required();
    cmd->add_option("output,-o,--output", opts->output,
                    "Output file (.mol: molfile, otherwise SD file), or - for standard output")
        ->required();
    cmd->add_option("-f,--format", opts->format, "Output format: sdf or mol")
        ->check(CLI::IsMember({"sdf", "mol"}));
    AddStructureReadFlags(*cmd);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("convert", Setup);

}  // namespace
}  // namespace qel::tool
