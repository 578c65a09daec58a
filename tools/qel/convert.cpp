// qel convert: structures from a molfile, SD file, clear-text table or SMILES file into a
// molfile, an SD file or a SMILES file. SD output keeps the data items of SD input; records
// without coordinates are laid out in 2D for molfile and SD output; coordinates are written in
// the input's units (--grid: the reader's grid, scaled to a mean bond length of 1.5). What a
// record holds that the table cannot keep is named in one warning per record.
#include <qel/qel.h>

#include <filesystem>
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
    std::string format;  // "sdf", "mol" or "smi"; empty: from the output's extension
    bool canonical = false;  // canonical SMILES
    bool layout = false;     // lay out every record again
    bool grid = false;  // write the reader's grid, not the input's units
};

// The output format an output name tells: "mol", "sdf" or "smi" by its extension (any case),
// "sdf" for standard output, empty for any other name.
std::string FormatFromName(const std::string& name) {
    if (name == "-") return "sdf";
    if (StructureFormatFromName(name) == StructureFormat::Smiles) return "smi";
    std::string ext = std::filesystem::path(name).extension().string();
    for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (ext == ".mol") return "mol";
    if (ext == ".sdf" || ext == ".sd") return "sdf";
    return {};
}

int Run(const Options& opts) {
    const std::string format = opts.format.empty() ? FormatFromName(opts.output) : opts.format;
    if (format.empty()) {
        // Nothing is written in a format the name does not ask for.
        Error("cannot tell the output format of '" + opts.output +
              "' (.mol, .sdf, .sd, .smi or .smiles): rename it or give --format sdf, mol or smi");
        return ExitUsage;
    }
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
    ro.Layout = opts.layout        ? CoordinateLayout::Always
                : format == "smi" ? CoordinateLayout::Keep
                                  : CoordinateLayout::IfMissing;
    // What the table cannot keep is named for molfile and SD output, which promise to keep it.
    ro.NoteUnkept = format != "smi";
    const auto result = ForEachStructure(opts.input, ro, [&](const StructureRecord& r) {
        if (format == "smi") {
            // The SMILES, then the name after a tab (line breaks in it become blanks).
            std::string line = WriteSmiles(*r.Table, {.Canonical = opts.canonical});
            if (!r.Table->StrucName.empty()) {
                std::string name = r.Table->StrucName;
                for (char& c : name)
                    if (c == '\n' || c == '\r') c = ' ';
                line += '\t' + name;
            }
            *out << line << '\n';
            ++written;
            return;
        }
        if (format == "mol" && written > 0) {
            ++skipped;
            return;
        }
        if (r.Unkept != nullptr && !r.Unkept->empty())
            Warning(opts.input + ": record " + std::to_string(r.Index) + ": not written: " +
                    *r.Unkept);
        if (opts.grid) r.Table->GridMapping = TGridMapping{};
        if (format == "mol") {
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
    out->flush();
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
        "convert",
        "Convert a molfile, SD file, clear-text table or SMILES file into a molfile, SD file or "
        "SMILES file");
    auto opts = std::make_shared<Options>();
    cmd->add_option("input", opts->input, "Structure file, or - for standard input")->required();
    cmd->add_option("output,-o,--output", opts->output,
                    "Output file (.sdf or .sd: SD file, .mol: molfile, .smi or .smiles: SMILES "
                    "file; other names need --format), or - for standard output (SD file)")
        ->required();
    cmd->add_option("-f,--format,--to", opts->format, "Output format: sdf, mol or smi")
        ->check(CLI::IsMember({"sdf", "mol", "smi"}));
    cmd->add_flag("--canonical", opts->canonical,
                  "SMILES output: canonical SMILES (the same string for the same molecule)");
    cmd->add_flag("--layout", opts->layout,
                  "Lay every structure out in 2D anew (records without coordinates always are)");
    cmd->add_flag("--grid", opts->grid,
                  "Write the coordinates of the reader's drawing grid (scaled to a mean bond "
                  "length of 1.5) instead of the input's units");
    AddStructureReadFlags(*cmd);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("convert", Setup);

}  // namespace
}  // namespace qel::tool
