// qel depict: draw structures from a molfile or SD file through TChemGraph, as PNG (through
// TBitmap), SVG or PDF (through the vector canvas); one record, every record, or one contact
// sheet of many records.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
#include <qel/chemgraph.h>
#include <qel/ctab.h>
#include <qel/graphics.h>
#include <qel/textfile.h>

#include "command.h"
#include "common.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

struct Options {
    std::string input;
    std::string output;
    std::string size = "400x300";
    std::string mode = "hetero";
    std::string format;
    std::string outdir;
    std::string background = "FFFFFF";
    std::string color = "000000";
    int record = 0;
    bool all = false;
    bool grid = false;
    int columns = 8;
    int cell = 200;
    int limit = 0;
    int frame = 0;
    int maxBond = 30;
    int labelMargin = 8;
    bool captions = true;
    bool json = false;
};

enum class OutFormat { png, svg, pdf };

bool ParseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    const char* b = text.data();
    const char* e = text.data() + text.size();
    auto r1 = std::from_chars(b, b + x, w);
    auto r2 = std::from_chars(b + x + 1, e, h);
    return r1.ec == std::errc{} && r1.ptr == b + x && r2.ec == std::errc{} && r2.ptr == e &&
           w >= 1 && h >= 1 && w <= 8192 && h <= 8192;
}

bool ParseMode(const std::string& text, TCGDispMode& mode) {
    if (text == "skeleton") mode = dmSkeleton;
    else if (text == "hetero") mode = dmHeteroOnly;
    else if (text == "all") mode = dmAllAtoms;
    else if (text == "numbers") mode = dmNumbers;
    else return false;
    return true;
}

// RRGGBB (as on the web) to the platform's 0x00BBGGRR.
bool ParseColour(std::string text, TColor& colour) {
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    std::uint32_t rgb = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), rgb, 16);
    if (text.size() != 6 || r.ec != std::errc{} || r.ptr != text.data() + text.size()) return false;
    colour = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    return true;
}

bool FormatFromName(const std::string& name, OutFormat& f) {
    std::string ext = std::filesystem::path(name).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".png") f = OutFormat::png;
    else if (ext == ".svg") f = OutFormat::svg;
    else if (ext == ".pdf") f = OutFormat::pdf;
    else return false;
    return true;
}

const char* Extension(OutFormat f) {
    switch (f) {
        case OutFormat::svg: return ".svg";
        case OutFormat::pdf: return ".pdf";
        default: return ".png";
    }
}

// Reads the records of a structure file one after another into the control's structure,
// painting nothing while a record loads: the records and numbers of the other subcommands, bad
// ones reported on stderr and passed to Bad. Visit(index) returns false to stop.
StructureReadResult ForEachRecord(Input& in, TChemGraph& g,
                                  const std::function<bool(std::int64_t index)>& visit,
                                  const std::function<bool(std::int64_t index)>& bad) {
    bool stop = false;
    StructureReadOptions ro;
    ro.Quiet = true;
    ro.Stop = &stop;
    ro.OnBadRecord = [&](std::int64_t index, const std::string&) { stop = !bad(index); };
    const StructureReadResult result = ForEachStructure(in, ro, [&](const StructureRecord& r) {
        g.SetSuppressPaint(true);
        g.Structure().Assign(r.Table);
        stop = !visit(r.Index);
    });
    g.SetSuppressPaint(true);
    return result;
}

void Configure(TChemGraph& g, const Options& o, TCGDispMode mode, TColor bkg, TColor colour) {
    g.SetSuppressPaint(true);
    g.SetDispMode(mode);
    g.SetColorBakG(bkg);
    g.SetMolColor(colour);
    g.SetFrameStyle(static_cast<TFrameStyle>(o.frame));
    g.SetMaxbondleng(o.maxBond);
    g.SetOptions(TChemGraphOptions{o.labelMargin});
}

// Paints the control once with what it holds now.
void PaintNow(TChemGraph& g) {
    if (g.SuppressPaint()) {
        g.SetSuppressPaint(false);
    } else {
        g.Paint();
    }
}

// Draws the structure now in the control into a file of the given format.
void WriteOne(TChemGraph& g, const std::string& path, OutFormat format) {
    if (format == OutFormat::png) {
        PaintNow(g);
        g.Bitmap().SaveToFile(path);
        g.SetSuppressPaint(true);
        return;
    }
    TVectorCanvas canvas(path, g.Width(), g.Height(), format == OutFormat::svg ? vfSvg : vfPdf);
    g.PaintTo(canvas, g.Width(), g.Height());
    canvas.Finish();
}

int Run(const Options& o) {
    TCGDispMode mode{};
    if (!ParseMode(o.mode, mode)) {
        Error("unknown --mode '" + o.mode + "' (skeleton, hetero, all, numbers)");
        return ExitUsage;
    }
    int w = 0, h = 0;
    if (!ParseSize(o.size, w, h)) {
        Error("bad --size '" + o.size + "' (WIDTHxHEIGHT, 1 to 8192 each)");
        return ExitUsage;
    }
    TColor bkg = 0, colour = 0;
    if (!ParseColour(o.background, bkg) || !ParseColour(o.color, colour)) {
        Error("colours are given as RRGGBB");
        return ExitUsage;
    }
    const int modesGiven = (o.record > 0) + o.all + o.grid;
    if (modesGiven > 1) {
        Error("give at most one of --record, --all and --grid");
        return ExitUsage;
    }
    OutFormat format = OutFormat::png;
    if (o.all) {
        if (o.outdir.empty()) {
            Error("--all writes one file per record: give --outdir DIR");
            return ExitUsage;
        }
        if (!o.format.empty() && !FormatFromName("x." + o.format, format)) {
            Error("unknown --format '" + o.format + "' (png, svg, pdf)");
            return ExitUsage;
        }
    } else {
        if (o.output.empty()) {
            Error("give the output file with -o (.png, .svg or .pdf)");
            return ExitUsage;
        }
        if (!FormatFromName(o.output, format)) {
            Error("cannot tell the format of '" + o.output + "' (.png, .svg or .pdf)");
            return ExitUsage;
        }
        if (o.grid && format != OutFormat::png) {
            Error("the contact sheet is written as PNG");
            return ExitUsage;
        }
    }

    Input in(o.input);
    if (!in.Ok()) return ExitBadInput;
    TChemGraph g;
    Configure(g, o, mode, bkg, colour);

    int drawn = 0, failed = 0;
    nlohmann::json files = nlohmann::json::array();

    if (o.grid) {
        const int cell = std::clamp(o.cell, 40, 2000);
        const int cols = std::clamp(o.columns, 1, 100);
        g.SetWidth(cell);
        g.SetHeight(cell);
        struct Cell {
            std::unique_ptr<TBitmap> image;
            std::string caption;
        };
        std::vector<Cell> cells;
        const StructureReadResult read = ForEachRecord(in, g, [&](std::int64_t index) {
            PaintNow(g);
            auto image = std::make_unique<TBitmap>(cell, cell);
            image->Canvas().Draw(0, 0, g.Bitmap());
            std::string caption = std::to_string(index);
            if (!g.Structure().StrucName.empty()) caption += " " + g.Structure().StrucName;
            cells.push_back({std::move(image), caption});
            ++drawn;
            return o.limit <= 0 || drawn < o.limit;
        }, [&](std::int64_t) {
            ++failed;
            return true;
        });
        if (!read.Opened) return ExitBadInput;
        if (cells.empty()) {
            Error("no records in '" + o.input + "'");
            return ExitBadInput;
        }
        const int n = static_cast<int>(cells.size());
        const int rows = (n + cols - 1) / cols;
        const int usedCols = std::min(n, cols);
        const std::int64_t area = std::int64_t{cell} * usedCols * cell * rows;
        if (area > TBitmap::MaxPixels || cell * rows > TBitmap::MaxSide) {
            Error("the contact sheet would be too large: use --limit or a smaller --cell");
            return ExitUsage;
        }
        TBitmap sheet(cell * usedCols, cell * rows);
        sheet.Clear(bkg);
        auto& canvas = sheet.Canvas();
        for (int i = 0; i < n; ++i) {
            const int x = (i % cols) * cell, y = (i / cols) * cell;
            canvas.Draw(x, y, *cells[static_cast<std::size_t>(i)].image);
            if (o.captions) {
                canvas.Font().Size = 7;
                canvas.Font().Color = 0x808080;
                canvas.Brush().Style = bsClear;
                std::string caption = cells[static_cast<std::size_t>(i)].caption;
                if (caption.size() > 40) caption = caption.substr(0, 40);
                canvas.TextOut(x + 3, y + 2, caption);
            }
            // Cell borders.
            canvas.Pen().Color = 0xD0D0D0;
            canvas.MoveTo(x + cell - 1, y);
            canvas.LineTo(x + cell - 1, y + cell - 1);
            canvas.LineTo(x - 1, y + cell - 1);
        }
        sheet.SaveToFile(o.output);
        files.push_back(o.output);
    } else {
        g.SetWidth(w);
        g.SetHeight(h);
        if (o.all) {
            std::error_code ec;
            std::filesystem::create_directories(o.outdir, ec);
            if (ec) {
                Error("cannot create '" + o.outdir + "': " + ec.message());
                return ExitBadInput;
            }
        }
        const int wanted = o.record > 0 ? o.record : 1;
        bool found = false;
        const StructureReadResult read = ForEachRecord(in, g, [&](std::int64_t index) {
            if (!o.all && index != wanted) return true;
            found = true;
            const std::string path =
                o.all ? (std::filesystem::path(o.outdir) / (std::to_string(index) + Extension(format))).string()
                      : o.output;
            WriteOne(g, path, format);
            files.push_back(path);
            ++drawn;
            return o.all;
        }, [&](std::int64_t index) {
            // With --record only the wanted record decides the outcome.
            if (o.all) {
                ++failed;
                return true;
            }
            if (index != wanted) return true;
            ++failed;
            found = true;
            return false;
        });
        if (!read.Opened) return ExitBadInput;
        if (!found) {
            Error("'" + o.input + "' has no record " + std::to_string(wanted));
            return ExitBadInput;
        }
    }
    if (o.json) {
        std::cout << nlohmann::json{{"drawn", drawn}, {"unreadable", failed}, {"files", files}}.dump()
                  << '\n';
    }
    return failed > 0 ? ExitBadInput : ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("depict", "Draw structures as PNG, SVG or PDF");
    auto o = std::make_shared<Options>();
    cmd->add_option("input", o->input, "Molfile or SD file, or - for standard input")->required();
    cmd->add_option("-o,--output", o->output, "Output file: .png, .svg or .pdf");
    cmd->add_option("--size", o->size, "Picture size WIDTHxHEIGHT in pixels")->capture_default_str();
    cmd->add_option("--mode", o->mode, "Atom labels: skeleton, hetero, all or numbers")
        ->capture_default_str();
    cmd->add_option("--record", o->record, "Draw record N (1-based) of an SD file");
    cmd->add_flag("--all", o->all, "Draw every record into --outdir");
    cmd->add_option("--outdir", o->outdir, "Directory for --all (files 1.png, 2.png, ...)");
    cmd->add_option("--format", o->format, "File format for --all: png, svg or pdf");
    cmd->add_flag("--grid", o->grid, "Draw all records (or --limit) on one contact-sheet PNG");
    cmd->add_option("--columns", o->columns, "Contact sheet: cells per row")->capture_default_str();
    cmd->add_option("--cell", o->cell, "Contact sheet: cell size in pixels")->capture_default_str();
    cmd->add_option("--limit", o->limit, "Contact sheet: at most N records");
    cmd->add_flag("!--no-captions", o->captions, "Contact sheet: no record numbers and names");
    cmd->add_option("--background", o->background, "Background colour RRGGBB")->capture_default_str();
    cmd->add_option("--color", o->color, "Structure colour RRGGBB")->capture_default_str();
    cmd->add_option("--frame", o->frame, "Frame style 0 (none) to 5")->capture_default_str()
        ->check(CLI::Range(0, 255));
    cmd->add_option("--max-bond", o->maxBond, "Longest mean bond in pixels, 0 for no limit")
        ->capture_default_str();
    cmd->add_option("--label-margin", o->labelMargin,
                    "Extra pixels kept free at the edges for labels of outer atoms")
        ->capture_default_str()
        ->check(CLI::Range(0, 1000));
    cmd->add_flag("--json", o->json, "Print a machine-readable summary");
    AddStructureReadFlags(*cmd);
    return {cmd, [o] { return Run(*o); }};
}

const Registrar registrar("depict", Setup);

}  // namespace
}  // namespace qel::tool
