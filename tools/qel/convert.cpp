// qel convert: structures from a molfile, SD file, clear-text table or SMILES file into a
// molfile, an SD file, a SMILES file or a file of standard InChIs or InChIKeys (one per line,
// the record's name after a tab). SD output keeps the data items of SD input; records without
// coordinates are laid out in 2D for molfile and SD output; coordinates are written in the
// input's units (--grid: the reader's grid, scaled to a mean bond length of 1.5). What a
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
    // "sdf", "mol", "smi", "inchi" or "inchikey"; empty: from the output's extension
    std::string format;
    bool canonical = false;  // canonical SMILES
    bool layout = false;     // lay out every record again
    bool grid = false;  // write the reader's grid, not the input's units
};

// The output format an output name tells: "mol", "sdf", "smi", "inchi" or "inchikey" by its
// extension (any case), "sdf" for standard output, empty for any other name.
std::string FormatFromName(const std::string& name) {
    if (name == "-") return "sdf";
    if (StructureFormatFromName(name) == StructureFormat::Smiles) return "smi";
    std::string ext = std::filesystem::path(name).extension().string();
    for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (ext == ".mol") return "mol";
    if (ext == ".sdf" || ext == ".sd") return "sdf";
    if (ext == ".inchi" || ext == ".inchikey") return ext.substr(1);
    return {};
}

// A tab and the record's name (line breaks in it become blanks), or "" for a record without.
std::string NameField(const TCTab& Tab) {
    if (Tab.StrucName.empty()) return {};
    std::string name = Tab.StrucName;
    for (char& c : name)
        if (c == '\n' || c == '\r') c = ' ';
    return '\t' + name;
}

int Run(const Options& opts) {
    const std::string format = opts.format.empty() ? FormatFromName(opts.output) : opts.format;
    if (format.empty()) {
        // Nothing is written in a format the name does not ask for.
        Error("cannot tell the output format of '" + opts.output +
              "' (.mol, .sdf, .sd, .smi, .smiles, .inchi or .inchikey): rename it or give "
              "--format sdf, mol, smi, inchi or inchikey");
        return ExitUsage;
    }
    const bool inchi = format == "inchi" || format == "inchikey";
    if (inchi && !InChIAvailable()) {
        Error("InChI support not built: qel was configured without the IUPAC InChI library");
        return ExitBadInput;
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
    std::int64_t written = 0, skipped = 0, noInChI = 0;
    StructureReadOptions ro;
    ro.CollectDataItems = format == "sdf";
    ro.Layout = opts.layout                ? CoordinateLayout::Always
                : format == "smi" || inchi ? CoordinateLayout::Keep
                                           : CoordinateLayout::IfMissing;
    // What the table cannot keep is named for molfile and SD output, which promise to keep it.
    ro.NoteUnkept = format != "smi" && !inchi;
    const auto result = ForEachStructure(opts.input, ro, [&](const StructureRecord& r) {
        if (format == "smi") {
            // The SMILES, then the name after a tab.
            *out << WriteSmiles(*r.Table, {.Canonical = opts.canonical}) << NameField(*r.Table)
                 << '\n';
            ++written;
            return;
        }
        if (inchi) {
            // The InChI or key, then the name after a tab; a record without one is named.
            const TInChIResult id = ComputeInChI(*r.Table);
            const std::string where = opts.input + ": record " + std::to_string(r.Index) + ": ";
            if (!id.Made()) {
                Error(where + "no InChI: " + id.Message);
                ++noInChI;
                return;
            }
            if (!id.Message.empty() && !ReadFlags().Quiet) Warning(where + id.Message);
            *out << (format == "inchi" ? id.InChI : id.Key) << NameField(*r.Table) << '\n';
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
    return result.Bad > 0 || noInChI > 0 ? ExitBadInput : ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "convert",
        "Convert a molfile, SD file, clear-text table or SMILES file into a molfile, SD file, "
        "SMILES file or standard InChI / InChIKey file");
    auto opts = std::make_shared<Options>();
    cmd->add_option("input", opts->input, "Structure file, or - for standard input")->required();
    cmd->add_option("output,-o,--output", opts->output,
                    "Output file (.sdf or .sd: SD file, .mol: molfile, .smi or .smiles: SMILES "
                    "file, .inchi or .inchikey: one standard InChI or InChIKey per line; other "
                    "names need --format), or - for standard output (SD file)")
        ->required();
    cmd->add_option("-f,--format,--to", opts->format,
                    "Output format: sdf, mol, smi, inchi or inchikey")
        ->check(CLI::IsMember({"sdf", "mol", "smi", "inchi", "inchikey"}));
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
