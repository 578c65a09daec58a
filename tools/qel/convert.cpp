// qel convert: structures from a molfile, SD file, clear-text table or SMILES file into a
// molfile, an SD file (V2000, or V3000 with --v3000 / -f v3000 and for records above 999 atoms
// or bonds), a SMILES file or a file of standard InChIs or InChIKeys (one per line, the
// record's name after a tab).
//
// Every input is read as Molecules of any size and written back by the Molecule's writers: the
// coordinate fields, charges, isotopes, radicals, stereo marks and parities, and every data
// item under its header line as read. A record without coordinates (a SMILES, say) or every
// record with --layout is laid out in 2D first; --grid goes through the table where the record
// fits it. SMILES are written by the Molecule's writer for every record (aromatic rings
// perceived, stereo kept unless --no-stereo). Several inputs are written one after another
// into one output; a name ending in ".gz" gives a gzip-compressed file.
#include <qel/qel.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "parallel.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

struct Options {
    std::vector<std::string> inputs;
    std::string output;
    // "sdf", "mol", "smi", "inchi", "inchikey" or "v3000"; empty: from the output's extension
    std::string format;
    bool canonical = false;  // canonical SMILES
    bool noStereo = false;   // SMILES without "@", "@@", "/", "\\"
    bool kekule = false;     // SMILES with the bonds as stored, no aromatic lower case
    bool layout = false;     // lay out every record again
    bool grid = false;       // write the reader's grid, not the input's units
    bool v3000 = false;      // molfiles and SD records in V3000
};

// The output format an output name tells: "mol", "sdf", "smi", "inchi", "inchikey" or "v3000"
// (an SD file in V3000) by its extension (any case), "sdf" for standard output, empty for any
// other name.
std::string FormatFromName(const std::string& fullName) {
    if (fullName == "-") return "sdf";
    const std::string name(WithoutGzipName(fullName));  // out.sdf.gz: an SD file, compressed
    if (StructureFormatFromName(name) == StructureFormat::Smiles) return "smi";
    std::string ext = std::filesystem::path(name).extension().string();
    for (char& c : ext) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (ext == ".mol") return "mol";
    if (ext == ".sdf" || ext == ".sd") return "sdf";
    if (ext == ".inchi" || ext == ".inchikey" || ext == ".v3000") return ext.substr(1);
    return {};
}

// A tab and the record's name (line breaks in it become blanks), or "" for a record without.
std::string NameField(const std::string& Name) {
    if (Name.empty()) return {};
    std::string name = Name;
    for (char& c : name)
        if (c == '\n' || c == '\r') c = ' ';
    return '\t' + name;
}

// True when an atom of Mol has a coordinate other than 0 (a record with none is laid out).
bool HasCoordinates(const Molecule& Mol) {
    for (const MolAtom& a : Mol.Atoms())
        if (a.X != 0.0 || a.Y != 0.0 || a.Z != 0.0) return true;
    return false;
}

// A molfile holds a stated hydrogen count only as a query (its hhh field, which other programs
// read as a query and drop the hydrogens): the counts a SMILES states are left to the reader's
// valence model where it gives the same number, so that only an unusual count stays stated.
void LeaveHydrogensToValence(Molecule& Mol) {
    Molecule plain = Mol;
    for (MolAtom& a : plain.Atoms()) a.StatedHydrogens = -1;
    plain.UpdateImplicitHydrogens();
    for (std::int32_t i = 0; i < Mol.AtomCount(); ++i)
        if (Mol.Atom(i).StatedHydrogens == plain.Atom(i).ImplicitHydrogens)
            Mol.Atom(i).StatedHydrogens = -1;
}

// What the table writers make of a table: a molfile, or an SD record with the items.
std::string TableText(TCTab& Tab, bool Molfile, const std::vector<SDDataItem>* Items) {
    std::ostringstream text;
    TextFile w(text);
    if (Molfile) {
        std::string name;
        Tab.WriteToMDLMolFile(w, name, "qel", 0, "");
    } else if (Items != nullptr) {
        WriteSDRecord(Tab, w, nullptr, *Items);
    } else {
        WriteSDRecord(Tab, w);
    }
    w.Flush();
    return text.str();
}

struct Counts {
    std::atomic<std::int64_t> written{0}, skipped{0}, failed{0};
};

class Converter {
  public:
    Converter(const Options& Opts, std::string Format) : FOpts(Opts), FFormat(std::move(Format)) {
        FInChI = FFormat == "inchi" || FFormat == "inchikey";
        FMolfile = FFormat == "mol";
        FWrite.Version =
            FOpts.v3000 || FFormat == "v3000" ? MolfileVersion::V3000 : MolfileVersion::Auto;
        FSmiles = {
            .Canonical = FOpts.canonical, .Isomeric = !FOpts.noStereo, .Kekule = FOpts.kekule};
    }
    Counts& Tally() { return FCounts; }

    void Record(const StructureRecord& r) {
        const std::string where = *r.File + ": record " + std::to_string(r.Index) + ": ";
        const Molecule& mol = *r.Mol;
        TCTab tab;
        std::string why;
        if (FFormat == "smi") {
            Smiles(WriteSmiles(mol, FSmiles), mol.Name);
            return;
        }
        if (FInChI) {
            InChI(ToCTab(mol, tab) ? ComputeInChI(tab) : ComputeInChI(mol), mol.Name, where);
            return;
        }
        if (!Claim()) return;
        const bool layout = FOpts.layout || !HasCoordinates(mol);
        if (FOpts.grid) {
            // The drawing grid belongs to the table.
            if (!ToCTab(mol, tab, &why)) {
                Fail(where + "not written: the drawing grid needs the table, and " + why);
                return;
            }
            if (layout) Compute2DCoords(tab);
            Table(tab, r, where);
            return;
        }
        if (!layout && !r.FromSmiles) {
            Write(mol);
            return;
        }
        Molecule copy = mol;
        if (r.FromSmiles) LeaveHydrogensToValence(copy);
        if (layout && !Compute2DCoords(copy) && !ReadFlags().Quiet)
            Warning(where + "written without 2D coordinates: the record holds no atoms");
        Write(copy);
    }

  private:
    // A molfile or an SD record by the Molecule's writers.
    void Write(const Molecule& Mol) {
        std::string text;
        if (FMolfile)
            AppendMolfile(Mol, text, FWrite);
        else
            AppendSDRecord(Mol, text, FWrite);
        PrintOut(text);
        ++FCounts.written;
    }

    // A molfile holds one structure: true for the one record written into it.
    bool Claim() {
        if (!FMolfile) return true;
        if (FCounts.written > 0 || FClaimed.exchange(true)) {
            ++FCounts.skipped;
            return false;
        }
        return true;
    }

    void Smiles(const std::string& Smiles, const std::string& Name) {
        PrintOut(Smiles + NameField(Name) + '\n');
        ++FCounts.written;
    }

    // The InChI or key, then the name after a tab; a record without one is named.
    void InChI(const TInChIResult& Id, const std::string& Name, const std::string& Where) {
        if (!Id.Made()) {
            Fail(Where + "no InChI: " + Id.Message);
            return;
        }
        if (!Id.Message.empty() && !ReadFlags().Quiet) Warning(Where + Id.Message);
        PrintOut((FFormat == "inchi" ? Id.InChI : Id.Key) + NameField(Name) + '\n');
        ++FCounts.written;
    }

    void Fail(const std::string& Message) {
        Error(Message);
        ++FCounts.failed;
    }

    // A record as a table: SMILES, InChI, or a molfile or SD record by the table's writers
    // (V3000 through the Molecule).
    void Table(TCTab& Tab, const StructureRecord& r, const std::string& where) {
        if (FFormat == "smi") {
            // The Molecule's writer for every record: what the table holds (its wedges
            // among it) turned into a Molecule.
            Molecule mol;
            FromCTab(Tab, mol);
            Smiles(WriteSmiles(mol, FSmiles), Tab.StrucName);
            return;
        }
        if (FInChI) {
            InChI(ComputeInChI(Tab), Tab.StrucName, where);
            return;
        }
        if (FOpts.grid) Tab.GridMapping = TGridMapping{};
        if (FWrite.Version == MolfileVersion::V3000) {
            Molecule mol;
            FromCTab(Tab, mol);
            if (r.Mol != nullptr)
                for (const MolDataItem& item : r.Mol->DataItems()) mol.AddDataItem() = item;
            std::string text;
            if (FMolfile)
                AppendMolfile(mol, text, FWrite);
            else
                AppendSDRecord(mol, text, FWrite);
            PrintOut(text);
        } else {
            PrintOut(TableText(Tab, FMolfile, r.Items));
        }
        ++FCounts.written;
    }

    const Options& FOpts;
    std::string FFormat;
    bool FInChI = false;
    bool FMolfile = false;
    MolfileWriteParams FWrite;
    MolSmilesParams FSmiles;
    Counts FCounts;
    std::atomic<bool> FClaimed{false};
};

int Run(Options opts) {
    // The last of several names is the output, unless -o named it.
    if (opts.output.empty() && opts.inputs.size() > 1) {
        opts.output = opts.inputs.back();
        opts.inputs.pop_back();
    }
    if (opts.output.empty()) {
        Error("convert: an output is needed (a file name, or - for standard output)");
        return ExitUsage;
    }
    const std::string format = opts.format.empty() ? FormatFromName(opts.output) : opts.format;
    if (format.empty()) {
        // Nothing is written in a format the name does not ask for.
        Error("cannot tell the output format of '" + opts.output +
              "' (.mol, .sdf, .sd, .v3000, .smi, .smiles, .inchi or .inchikey): rename it or "
              "give --format sdf, mol, v3000, smi, inchi or inchikey");
        return ExitUsage;
    }
    const bool inchi = format == "inchi" || format == "inchikey";
    if (opts.v3000 && (format == "smi" || inchi)) {
        Error("--v3000 writes molfiles and SD files, not " + format);
        return ExitUsage;
    }
    if (inchi && !InChIAvailable()) {
        Error("InChI support not built: qel was configured without the IUPAC InChI library");
        return ExitBadInput;
    }
    // The records are printed in order (also from several threads); a file takes them in
    // standard output's place.
    OutputFile file(opts.output);
    if (!file.Ok()) return ExitBadInput;
    Converter convert(opts, format);
    StructureReadOptions ro;
    ro.Model = RecordModel::Molecule;
    ro.Command = "convert";
    ro.CollectDataItems = format == "sdf" || format == "v3000";
    // A molfile holds the first record: one thread keeps "first" the first.
    ro.Jobs = format == "mol" ? 1 : ChosenJobs();
    const auto result = ForEachStructure(ExpandInputs(opts.inputs), ro,
                                         [&](const StructureRecord& r) { convert.Record(r); });
    if (!file.Close()) return ExitBadInput;
    if (!result.Opened) return ExitBadInput;
    Counts& n = convert.Tally();
    if (n.skipped > 0) {
        Error(opts.output + ": a molfile holds one structure; " + std::to_string(n.skipped) +
              " more not written (write an SD file instead)");
        return ExitBadInput;
    }
    return result.Bad > 0 || n.failed > 0 ? ExitBadInput : ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "convert",
        "Convert a molfile, SD file, clear-text table or SMILES file into a molfile, SD file, "
        "SMILES file or standard InChI / InChIKey file");
    auto opts = std::make_shared<Options>();
    AddInputsArgument(*cmd, opts->inputs,
                      "Structure files, then the output file (unless -o names it)");
    cmd->add_option("-o,--output", opts->output,
                    "Output file (.sdf or .sd: SD file, .mol: molfile, .smi or .smiles: SMILES "
                    "file, .inchi or .inchikey: one standard InChI or InChIKey per line; other "
                    "names need --format; a further .gz compresses it with gzip), or - for "
                    "standard output (SD file)");
    cmd->add_option("-f,--format,--to", opts->format,
                    "Output format: sdf, mol, v3000 (an SD file in V3000), smi, inchi or "
                    "inchikey")
        ->check(CLI::IsMember({"sdf", "mol", "v3000", "smi", "inchi", "inchikey"}));
    cmd->add_flag("--v3000", opts->v3000,
                  "Molfiles and SD records in V3000 (records above 999 atoms or bonds always "
                  "are)");
    cmd->add_flag("--canonical", opts->canonical,
                  "SMILES output: canonical SMILES (the same string for the same molecule)");
    cmd->add_flag("--no-stereo", opts->noStereo,
                  "SMILES output: leave out the configuration of stereocentres and double bonds "
                  "('@', '@@', '/', '\\'; written by default)");
    cmd->add_flag("--kekule", opts->kekule,
                  "SMILES output: the bonds as the input gives them, no aromatic lower-case "
                  "atoms (aromatic rings are perceived and written in lower case by default)");
    cmd->add_flag("--layout", opts->layout,
                  "Lay every structure out in 2D anew (records without coordinates always are)");
    cmd->add_flag("--grid", opts->grid,
                  "Write the coordinates of the reader's drawing grid (scaled to a mean bond "
                  "length of 1.5) instead of the input's units");
    AddStructureReadFlags(*cmd);
    AddJobsFlag(*cmd);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("convert", Setup);

}  // namespace
}  // namespace qel::tool
