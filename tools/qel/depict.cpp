// qel depict: pictures of a file's records, files per record or a sheet, through depict.h.
#include <qel/depict.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <vector>

#include "command.h"
#include "common.h"
#include "parallel.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

// Values straight from the command line; -1 in maxBond, labelMargin and lineWidth means the flag
// was not given, so ParamsOf leaves that setting as the chosen look has it.
struct Options {
    std::string input, output, size = "400x300", mode = "hetero", format = "png", outdir;
    std::string background = "FFFFFF", color = "000000", frame = "none";
    int record = 0, columns = 8, cell = 200, limit = 0, maxBond = -1, labelMargin = -1;
    bool all = false, grid = false, captions = true, json = false, classic = false;
    bool noColors = false, keepHydrogens = false, principalAxes = false, layout = false;
    double lineWidth = -1;
};

// The params the command line asks for; empty, or what is wrong.
std::string ParamsOf(const Options& o, DepictParams& p) {
    // The look is set before the single Look fields below, so each of those flags changes only its
    // own field on top of the classic or publication look.
    p.SetLook(o.classic ? "classic" : "publication");
    if (!DepictModeFromName(o.mode, p.Mode))
        return "unknown --mode '" + o.mode + "' (skeleton, hetero, all, numbers)";
    if (!DepictSizeFromText(o.size, p.Width, p.Height))
        return "bad --size '" + o.size + "': WIDTHxHEIGHT up to " + std::to_string(MaxDepictSide);
    if (!ColorFromHex(o.background, p.Background)) return "bad --background (RRGGBB)";
    if (!ColorFromHex(o.color, p.Foreground)) return "bad --color (RRGGBB)";
    if (!FrameStyleFromName(o.frame, p.Frame)) return "unknown --frame '" + o.frame + "'";
    if (o.noColors) p.Look.ElementColors = false;
    if (o.keepHydrogens) p.Look.HideExplicitHydrogens = false;
    if (o.principalAxes) p.Look.PrincipalAxes = true;
    if (o.lineWidth >= 0) p.Look.LineWidthScale = o.lineWidth;
    if (o.maxBond >= 0) p.MaxBondLength = o.maxBond;
    if (o.maxBond >= 0) p.Look.BondLengthFraction = 0.0;  // in place of the picture's fifth
    if (o.labelMargin >= 0) p.LabelMargin = o.labelMargin;
    p.Relayout = o.layout;
    // Every flag has been applied by now, so the check sees the params exactly as they will be
    // drawn with; its text is returned as the error.
    return CheckDepictParams(p);
}

// One record on its way: read in order, drawn on any thread, reported in order.
struct Item {
    // The record's number as the reader gives it, the same numbering --record uses.
    std::int64_t index = 0;
    Molecule mol;
    std::string path, bytes, error;  // its file, the picture's bytes or why it was not drawn
    TBitmap cell;                    // its picture on a contact sheet
};

// Turns options into params and an output pattern, reads records into batches, draws each batch on
// the pool and reports it in reading order, and ends with a summary and an exit code: ExitOk only
// when something was drawn and nothing failed.
int Run(const Options& o) {
    // Prints the reason through Error, and the comma operator then returns the exit code.
    auto Fail = [](const std::string& why, int code) { return Error(why), code; };
    DepictParams p;
    if (std::string why = ParamsOf(o, p); !why.empty()) return Fail(why, ExitUsage);
    std::string pattern = o.output;  // the output name, or one per record
    if (o.all) {
        // With --all every record gets a file named by its number, e.g. --outdir out --format svg
        // gives the pattern "out/{n}.svg".
        pattern = (std::filesystem::path(o.outdir) / "{n}.").string() + o.format;
        std::error_code ec;  // a directory that cannot be made fails at the first write
        std::filesystem::create_directories(o.outdir, ec);
    }
    if (!DepictFormatFromPath(pattern, p.Format))
        return Fail("give the output file with -o as .png, .svg or .pdf", ExitUsage);
    const bool perRecord = DepictNamesPerRecord(pattern);
    bool sheetMode = o.grid, stop = false;
    // The bools add up to the number of ways chosen, e.g. --record 3 with --grid gives 2 and is
    // refused.
    if ((o.record > 0) + o.grid + perRecord > 1)
        return Fail("give at most one of --record, --grid and {n}/{name} (--all)", ExitUsage);
    ContactSheet sheet(SheetParams{o.cell, o.columns, o.captions, p});
    std::vector<std::unique_ptr<Item>> batch;
    BatchPool pool(ChosenJobs());
    // taken counts records kept toward --limit; wanted is the --record number, or 0 for all
    // records.
    std::int64_t drawn = 0, failed = 0, taken = 0, wanted = o.record;
    std::string fatal, usage;  // a picture not written, a sheet too large: the run ends
    nlohmann::json files = nlohmann::json::array();
    // Draws the held batch on the pool, then on this thread reports, writes or adds each item to
    // the sheet in reading order, so files and messages come out in record order whatever thread
    // drew them.
    auto flush = [&] {
        const std::function<void(std::size_t)> draw = [&](std::size_t i) {
            Item& it = *batch[i];
            // A failed draw that gave no reason still gets one, so the loop below counts it as
            // failed.
            if (!(sheetMode ? sheet.DrawCell(it.mol, it.cell, &it.error)
                            : Depict(it.mol, p, it.bytes, &it.error)) &&
                it.error.empty())
                it.error = "cannot draw";
        };
        pool.Start(batch.size(), draw);
        pool.Wait();
        for (auto& it : batch) {
            if (!it->error.empty()) {
                Error(o.input + ": record " + std::to_string(it->index) + ": " + it->error);
                ++failed;
            } else if (sheetMode) {
                sheet.Add(it->cell, ContactSheet::Caption(it->index, it->mol.Name));
            } else if (fatal.empty() && WriteDepiction(it->path, it->bytes, &fatal)) {
                files.push_back(it->path);
            }
            drawn += it->error.empty() && fatal.empty();
        }
        batch.clear();
        // A failed write also makes the reader stop.
        stop = stop || !fatal.empty();
    };
    // Records per batch: 256, and at most 2^26 pixels of pictures held at once.
    const std::int64_t pixels =
        std::int64_t{o.grid ? o.cell : p.Width} * (o.grid ? o.cell : p.Height);
    const auto batchSize =
        static_cast<std::size_t>(std::clamp<std::int64_t>((1 << 26) / pixels, 1, 256));
    StructureReadOptions ro;
    ro.Model = RecordModel::Molecule;
    ro.Quiet = true;
    ro.Stop = &stop;
    // With --record only a bad record of that number counts as failed and ends the reading;
    // without it every bad record counts.
    ro.OnBadRecord = [&](std::int64_t index, const std::string&) {
        failed += wanted == 0 || index == wanted;  // with --record only that record counts
        stop = stop || index == wanted;
    };
    const StructureReadResult read = ForEachStructure(o.input, ro, [&](const StructureRecord& r) {
        // With --record every other record is passed over.
        if (wanted > 0 && r.Index != wanted) return;
        // One picture name for several records: a contact sheet when it is a PNG.
        sheetMode = sheetMode || (!perRecord && wanted == 0 && !batch.empty());
        const auto held = static_cast<std::int64_t>(batch.size());
        if (sheetMode && p.Format != DepictFormat::Png)
            usage =
                "a contact sheet of several records is a PNG: for one file per record put "
                "{n} or {name} in the output name, or pick one with --record N";
        else if (sheetMode && !sheet.Fits(sheet.Count() + held + 1))
            usage = "the contact sheet would be too large: use --limit or a smaller --cell";
        // The record is not kept; reading ends and the usage error is given once reading has
        // returned.
        if (!usage.empty()) return void(stop = true);
        Item& it = *batch.emplace_back(std::make_unique<Item>());
        it.index = r.Index;
        // The item keeps its own molecule, since it is drawn only when the batch is flushed.
        it.mol = *r.Mol;
        it.path = DepictFileName(pattern, r.Index, r.Mol->Name);
        // Reading ends after the wanted record, or once --limit records have been taken.
        stop = wanted > 0 || (o.limit > 0 && ++taken >= o.limit);
        // In single-picture mode nothing is flushed here, so the first record stays held until
        // reading ends.
        if (batch.size() >= batchSize && (perRecord || sheetMode)) flush();
    });
    if (!read.Opened) return ExitBadInput;
    // This comes before the last flush, so no sheet is saved when the sheet was refused.
    if (!usage.empty()) return Fail(usage, ExitUsage);
    // The last, partly filled batch; in single-picture mode it is the only one.
    flush();
    // Saved only when at least one cell was added.
    if (sheetMode && sheet.Count() > 0 && sheet.Save(pattern, &fatal)) files.push_back(pattern);
    if (!fatal.empty()) return Fail(fatal, ExitBadInput);
    // A --record number past the end of the file leaves both counts at 0.
    if (wanted > 0 && drawn == 0 && failed == 0)
        return Fail("'" + o.input + "' has no record " + std::to_string(wanted), ExitBadInput);
    // The summary is printed even when the run then fails because nothing was drawn.
    const nlohmann::json summary{{"drawn", drawn}, {"unreadable", failed}, {"files", files}};
    if (o.json) PrintOut(summary.dump() + "\n");
    if (drawn == 0)
        return Fail("no file written: no record of '" + o.input + "' could be drawn", ExitBadInput);
    // Some records failed, so the run reports bad input even if pictures were written.
    return failed > 0 ? ExitBadInput : ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("depict", "Draw structures as PNG, SVG or PDF");
    auto o = std::make_shared<Options>();
    cmd->add_option("input", o->input, "Structure file, or - for standard input")->required();
    // Rows of name, target and help; capture_default_str shows each string's default in the help.
    for (const auto& [name, value, help] :
         {std::tuple{"-o,--output", &o->output,
                     "Output .png, .svg or .pdf; {n} or {name} in "
                     "it: a file per record; a .png for several records: a contact sheet"},
          {"--size", &o->size, "Picture size WIDTHxHEIGHT in pixels (1 to 8192 each)"},
          {"--mode", &o->mode, "Atom labels: skeleton, hetero, all or numbers"},
          {"--background", &o->background, "Background colour RRGGBB"},
          {"--color", &o->color, "Structure colour RRGGBB"},
          {"--outdir", &o->outdir, "Directory for --all (files 1.png, 2.png, ...)"},
          {"--frame", &o->frame, "Frame: none, single, lowered, raised, etched, bump"}})
        cmd->add_option(name, *value, help)->capture_default_str();
    // Each integer option is checked against its range, e.g. --columns must be 1 to 100.
    for (const auto& [name, value, help, low, high] :
         {std::tuple{"--columns", &o->columns, "Contact sheet: cells per row", 1, 100},
          {"--cell", &o->cell, "Contact sheet: cell size in pixels", 40, 2000},
          {"--max-bond", &o->maxBond, "Longest mean bond in pixels, 0 for no limit", 0, 1 << 30},
          {"--label-margin", &o->labelMargin, "Extra pixels kept free for labels", 0, 1000}})
        cmd->add_option(name, *value, help)->check(CLI::Range(low, high));
    // The leading "!" makes --no-captions a negating flag: it sets captions, true by default, to
    // false.
    for (const auto& [name, flag, help] :
         {std::tuple{"--all", &o->all, "Draw every record into --outdir"},
          {"--grid", &o->grid, "Draw all records (or --limit) on one contact-sheet PNG"},
          {"!--no-captions", &o->captions, "Contact sheet: no record numbers and names"},
          {"--classic", &o->classic, "The classic picture: y down, one colour, thin lines"},
          {"--no-colors", &o->noColors, "Labels and bonds in the structure colour only"},
          {"--keep-hydrogens", &o->keepHydrogens, "Draw explicit hydrogen atoms"},
          {"--layout", &o->layout, "Lay every structure out in 2D anew"},
          {"--principal-axes", &o->principalAxes, "Turn each structure to its principal axes"},
          {"--json", &o->json, "Print a machine-readable summary"}})
        cmd->add_flag(name, *flag, help);
    cmd->add_option("--format", o->format, "File format for --all: png, svg or pdf")
        ->check(CLI::IsMember({"png", "svg", "pdf"}, CLI::ignore_case));
    cmd->add_option("--line-width", o->lineWidth, "Pen width as a fraction of the bond length")
        ->check(CLI::Range(0.0, 0.5));
    cmd->get_option("--all")->needs("--outdir");
    cmd->add_option("--record", o->record, "Draw record N (1-based) only")->check(AtLeast(1));
    cmd->add_option("--limit", o->limit, "Contact sheet: at most N records")->check(AtLeast(0));
    // These shape only a contact sheet, so CLI11 refuses them unless --grid is given.
    for (const char* name : {"--columns", "--cell", "--limit", "--no-captions"})
        cmd->get_option(name)->needs("--grid");
    AddStructureReadFlags(*cmd);
    AddJobsFlag(*cmd);
    // The callback shares ownership of the options, so the parsed values are still there when Run
    // is called after parsing.
    return {cmd, [o] { return Run(*o); }};
}

// Registers the subcommand through a static object at start-up.
const Registrar registrar("depict", Setup);

}  // namespace
}  // namespace qel::tool
