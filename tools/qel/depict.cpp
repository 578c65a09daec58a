// qel depict: draw structures from a molfile or SD file through TChemGraph, as PNG (through
// TBitmap), SVG or PDF (through the vector canvas); one record, every record, or one contact
// sheet of many records.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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
    int jobs = 0;
    // Looks: the publication look unless --classic; single looks can be turned off or on.
    bool classic = false;
    bool noColors = false;
    bool keepHydrogens = false;
    bool principalAxes = false;
    bool layout = false;  // lay out every record again (records without coordinates always are)
    bool maxBondGiven = false;
    bool labelMarginGiven = false;
    double lineWidth = -1;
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
StructureReadResult ForEachRecord(Input& in, TChemGraph& g, CoordinateLayout layout,
                                  const std::function<bool(std::int64_t index)>& visit,
                                  const std::function<bool(std::int64_t index)>& bad) {
    bool stop = false;
    StructureReadOptions ro;
    ro.Quiet = true;
    ro.Layout = layout;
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

// The depiction options the command line asks for.
TDepictOptions LookOf(const Options& o) {
    TDepictOptions d = o.classic ? TDepictOptions{} : TDepictOptions::Publication();
    if (o.noColors) d.ElementColors = false;
    if (o.keepHydrogens) d.HideExplicitHydrogens = false;
    if (o.principalAxes) d.PrincipalAxes = true;
    if (o.lineWidth >= 0) d.LineWidthScale = o.lineWidth;
    // An explicit bond length limit replaces the fill of the picture.
    if (o.maxBondGiven) d.BondLengthFraction = 0.0;
    return d;
}

void Configure(TChemGraph& g, const Options& o, TCGDispMode mode, TColor bkg, TColor colour) {
    g.SetSuppressPaint(true);
    g.SetDispMode(mode);
    g.SetColorBakG(bkg);
    g.SetMolColor(colour);
    g.SetFrameStyle(static_cast<TFrameStyle>(o.frame));  // 0..5, checked by the option
    g.SetMaxbondleng(o.maxBond);
    // Hydrogens beside the outer atoms' symbols need more room than the classic labels.
    g.SetOptions(TChemGraphOptions{o.classic || o.labelMarginGiven ? o.labelMargin : 2 * o.labelMargin});
    g.SetDepictOptions(LookOf(o));
}

// One record to draw: its number in the file and its table.
struct Record {
    std::int64_t index = 0;
    std::unique_ptr<TCTab> tab;
};

// Draws a list of records on up to Jobs threads, each with its own control set up by Setup:
// Draw(control, record, slot) runs once per record with the record's table loaded into the
// control (painting suppressed). The slots are the records' positions in the list, so what
// each call leaves in its slot does not depend on the number of threads. An exception of
// Draw is kept and the first one in list order rethrown after all threads end.
void DrawRecords(const std::vector<Record>& records, int jobs,
                 const std::function<void(TChemGraph&)>& setup,
                 const std::function<void(TChemGraph&, const Record&, std::size_t)>& draw) {
    const std::size_t n = records.size();
    if (n == 0) return;
    const std::size_t threads = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), 1, n);
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> errors(n);
    auto worker = [&] {
        TChemGraph g;
        setup(g);
        for (std::size_t i = next++; i < n; i = next++) {
            try {
                g.SetSuppressPaint(true);
                g.Structure().CopyFrom(*records[i].tab);
                draw(g, records[i], i);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
        g.SetSuppressPaint(true);
    };
    if (threads == 1) {
        worker();
    } else {
        std::vector<std::thread> pool;
        pool.reserve(threads);
        for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
        for (auto& t : pool) t.join();
    }
    for (const auto& e : errors)
        if (e) std::rethrow_exception(e);
}

// Records per batch: read, drawn in parallel, reported in order.
constexpr std::size_t BatchSize = 256;

// Paints the control once with what it holds now.
void PaintNow(TChemGraph& g) {
    if (g.SuppressPaint()) {
        g.SetSuppressPaint(false);
    } else {
        g.Paint();
    }
}

// Draws the structure now in the control into a file of the given format.
// SVG of the publication look is written by TSvgCanvas (atoms and bonds as groups with ids
// and classes, the record name as the title); --classic keeps Cairo's SVG.
void WriteOne(TChemGraph& g, const std::string& path, OutFormat format, bool classic) {
    if (format == OutFormat::png) {
        PaintNow(g);
        g.Bitmap().SaveToFile(path);
        g.SetSuppressPaint(true);
        return;
    }
    if (format == OutFormat::svg && !classic) {
        TSvgCanvas canvas(path, g.Width(), g.Height());
        canvas.SetTitle(g.Structure().StrucName);
        g.PaintTo(canvas, g.Width(), g.Height());
        canvas.Finish();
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
    if (!ParseColour(o.background, bkg)) {
        Error("bad --background '" + o.background + "' (RRGGBB)");
        return ExitUsage;
    }
    if (!ParseColour(o.color, colour)) {
        Error("bad --color '" + o.color + "' (RRGGBB)");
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
    // Structures without coordinates (SMILES, molfiles of zeros) are laid out in 2D.
    const CoordinateLayout layout = o.layout ? CoordinateLayout::Always : CoordinateLayout::IfMissing;
    TChemGraph g;
    Configure(g, o, mode, bkg, colour);

    int drawn = 0, failed = 0;
    nlohmann::json files = nlohmann::json::array();

    const int jobs = o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    auto setup = [&](TChemGraph& c) { Configure(c, o, mode, bkg, colour); };
    std::vector<Record> batch;
    auto take = [&](std::int64_t index) {
        Record r{index, std::make_unique<TCTab>(nullptr)};
        r.tab->CopyFrom(g.Structure());
        batch.push_back(std::move(r));
    };

    if (o.grid) {
        const int cell = std::clamp(o.cell, 40, 2000);
        const int cols = std::clamp(o.columns, 1, 100);
        // The caption strip under each picture.
        const int strip = o.captions ? std::clamp(cell / 12, 12, 24) : 0;
        struct Cell {
            std::unique_ptr<TBitmap> image;
            std::string caption;
        };
        std::vector<Cell> cells;
        // Whether a sheet of n cells stays within the bitmap's limits. Checked before each
        // record is kept, so a file too large for one sheet stops at the first record that does
        // not fit, with at most one sheet's worth of pictures drawn.
        const int pitch = cell + strip;
        auto fits = [&](std::int64_t n) {
            const std::int64_t usedCols = std::min<std::int64_t>(n, cols);
            const std::int64_t rows = (n + cols - 1) / cols;
            return cell * usedCols <= TBitmap::MaxSide && pitch * rows <= TBitmap::MaxSide &&
                   cell * usedCols * pitch * rows <= TBitmap::MaxPixels;
        };
        bool tooLarge = false;
        auto flush = [&] {
            const std::size_t first = cells.size();
            cells.resize(first + batch.size());
            DrawRecords(batch, jobs,
                        [&](TChemGraph& c) {
                            setup(c);
                            c.SetWidth(cell);
                            c.SetHeight(cell);
                        },
                        [&](TChemGraph& c, const Record& r, std::size_t slot) {
                            PaintNow(c);
                            auto image = std::make_unique<TBitmap>(cell, cell);
                            image->Canvas().Draw(0, 0, c.Bitmap());
                            std::string caption = std::to_string(r.index);
                            // The name, unless it only repeats the number.
                            const std::string& name = c.Structure().StrucName;
                            if (!name.empty() && name != caption) caption += " " + name;
                            cells[first + slot] = {std::move(image), caption};
                        });
            batch.clear();
        };
        const StructureReadResult read = ForEachRecord(in, g, layout, [&](std::int64_t index) {
            if (!fits(drawn + 1)) {
                tooLarge = true;
                return false;
            }
            take(index);
            ++drawn;
            if (batch.size() >= BatchSize) flush();
            return o.limit <= 0 || drawn < o.limit;
        }, [&](std::int64_t) {
            ++failed;
            return true;
        });
        if (!read.Opened) return ExitBadInput;
        if (tooLarge) {
            Error("the contact sheet would be too large: use --limit or a smaller --cell");
            return ExitUsage;
        }
        flush();
        if (cells.empty()) {
            Error("no records in '" + o.input + "'");
            return ExitBadInput;
        }
        const int n = static_cast<int>(cells.size());
        const int rows = (n + cols - 1) / cols;
        const int usedCols = std::min(n, cols);
        TBitmap sheet(cell * usedCols, pitch * rows);
        sheet.Clear(bkg);
        auto& canvas = sheet.Canvas();
        canvas.Font().Size = -std::max(10, strip * 3 / 4);
        canvas.Font().Color = 0x404040;
        canvas.Brush().Style = bsClear;
        for (int i = 0; i < n; ++i) {
            const int x = (i % cols) * cell, y = (i / cols) * pitch;
            canvas.Draw(x, y, *cells[static_cast<std::size_t>(i)].image);
            cells[static_cast<std::size_t>(i)].image.reset();
            if (o.captions) {
                // Centred under the picture, shortened with an ellipsis to fit the cell.
                std::string caption = cells[static_cast<std::size_t>(i)].caption;
                // No glyph is narrower than a pixel: what lies beyond the cell's width in bytes
                // can go at once (a name may be as long as a line).
                bool cut = false;
                if (caption.size() > static_cast<std::size_t>(cell)) {
                    caption.resize(static_cast<std::size_t>(cell));
                    while (!caption.empty() && (static_cast<unsigned char>(caption.back()) & 0xC0) == 0x80)
                        caption.pop_back();
                    if (!caption.empty() && static_cast<unsigned char>(caption.back()) >= 0xC0) caption.pop_back();
                    cut = true;
                }
                int width = canvas.TextWidth(cut ? caption + "..." : caption);
                while (width > cell - 6 && caption.size() > 1) {
                    caption.pop_back();
                    // Never end inside a multi-byte character.
                    while (!caption.empty() && (static_cast<unsigned char>(caption.back()) & 0xC0) == 0x80)
                        caption.pop_back();
                    if (!caption.empty() && static_cast<unsigned char>(caption.back()) >= 0xC0) caption.pop_back();
                    cut = true;
                    width = canvas.TextWidth(caption + "...");
                }
                if (cut) caption += "...";
                canvas.TextOut(x + (cell - width) / 2, y + cell + (strip - canvas.TextHeight(caption)) / 2,
                               caption);
            }
            // Cell borders.
            canvas.Pen().Color = 0xD0D0D0;
            canvas.MoveTo(x + cell - 1, y);
            canvas.LineTo(x + cell - 1, y + pitch - 1);
            canvas.LineTo(x - 1, y + pitch - 1);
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
        auto pathOf = [&](std::int64_t index) {
            return o.all ? (std::filesystem::path(o.outdir) / (std::to_string(index) + Extension(format))).string()
                         : o.output;
        };
        auto flush = [&] {
            DrawRecords(batch, o.all ? jobs : 1,
                        [&](TChemGraph& c) {
                            setup(c);
                            c.SetWidth(w);
                            c.SetHeight(h);
                        },
                        [&](TChemGraph& c, const Record& r, std::size_t) {
                            WriteOne(c, pathOf(r.index), format, o.classic);
                        });
            for (const Record& r : batch) {
                files.push_back(pathOf(r.index));
                ++drawn;
            }
            batch.clear();
        };
        const StructureReadResult read = ForEachRecord(in, g, layout, [&](std::int64_t index) {
            if (!o.all && index != wanted) return true;
            found = true;
            take(index);
            if (batch.size() >= BatchSize) flush();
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
        flush();
        if (!found && !o.all) {
            Error("'" + o.input + "' has no record " + std::to_string(wanted));
            return ExitBadInput;
        }
    }
    if (o.json) {
        std::cout << nlohmann::json{{"drawn", drawn}, {"unreadable", failed}, {"files", files}}.dump()
                  << '\n';
    }
    if (drawn == 0) {
        Error("no file written: no record of '" + o.input + "' could be drawn");
        return ExitBadInput;
    }
    return failed > 0 ? ExitBadInput : ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("depict", "Draw structures as PNG, SVG or PDF");
    auto o = std::make_shared<Options>();
    cmd->add_option("input", o->input, "Structure file (molfile, SD, SMILES...), or - for standard input")
        ->required();
    cmd->add_option("-o,--output", o->output, "Output file: .png, .svg or .pdf");
    cmd->add_option("--size", o->size, "Picture size WIDTHxHEIGHT in pixels")->capture_default_str();
    cmd->add_option("--mode", o->mode, "Atom labels: skeleton, hetero, all or numbers")
        ->capture_default_str();
    cmd->add_option("--record", o->record, "Draw record N (1-based) of an SD file")
        ->check(AtLeast(1));
    auto* all = cmd->add_flag("--all", o->all, "Draw every record into --outdir");
    cmd->add_option("--outdir", o->outdir, "Directory for --all (files 1.png, 2.png, ...)")
        ->needs(all);
    cmd->add_option("--format", o->format, "File format for --all: png, svg or pdf")
        ->needs(all)
        ->check(CLI::IsMember({"png", "svg", "pdf"}, CLI::ignore_case));
    auto* grid = cmd->add_flag("--grid", o->grid, "Draw all records (or --limit) on one contact-sheet PNG");
    cmd->add_option("--columns", o->columns, "Contact sheet: cells per row (1 to 100)")
        ->capture_default_str()
        ->check(CLI::Range(1, 100))
        ->needs(grid);
    cmd->add_option("--cell", o->cell, "Contact sheet: cell size in pixels (40 to 2000)")
        ->capture_default_str()
        ->check(CLI::Range(40, 2000))
        ->needs(grid);
    cmd->add_option("--limit", o->limit, "Contact sheet: at most N records (0: all)")
        ->check(AtLeast(0))
        ->needs(grid);
    cmd->add_flag("!--no-captions", o->captions, "Contact sheet: no record numbers and names")
        ->needs(grid);
    cmd->add_option("--background", o->background, "Background colour RRGGBB")->capture_default_str();
    cmd->add_option("--color", o->color, "Structure colour RRGGBB")->capture_default_str();
    const std::map<std::string, int> frames = {{"none", 0},   {"single", 1}, {"lowered", 2},
                                               {"raised", 3}, {"etched", 4}, {"bump", 5}};
    cmd->add_option("--frame", o->frame,
                    "Frame style: none, single, lowered, raised, etched or bump (or 0 to 5)")
        ->capture_default_str()
        ->transform(CLI::CheckedTransformer(frames, CLI::ignore_case));
    cmd->add_option("--max-bond", o->maxBond,
                    "Longest mean bond in pixels, 0 for no limit (default: bonds of at most a "
                    "fifth of the picture; with --classic 30)")
        ->check(AtLeast(0))
        ->each([o](const std::string&) { o->maxBondGiven = true; });
    cmd->add_option("-j,--jobs", o->jobs, "Threads for --all and --grid (default: all cores)")
        ->check(CLI::Range(0, 1024));
    cmd->add_flag("--classic", o->classic,
                  "The control's classic picture: y down, one colour, thin lines, plain labels");
    cmd->add_flag("--no-colors", o->noColors, "Labels and bonds in the structure colour only");
    cmd->add_flag("--keep-hydrogens", o->keepHydrogens, "Draw explicit hydrogen atoms");
    cmd->add_flag("--layout", o->layout,
                  "Lay every structure out in 2D anew (structures without coordinates always are)");
    cmd->add_flag("--principal-axes", o->principalAxes,
                  "Turn the structure to its principal axes (for 3D files)");
    cmd->add_option("--line-width", o->lineWidth,
                    "Pen width as a fraction of the bond length (0: 1-pixel lines)")
        ->check(CLI::Range(0.0, 0.5));
    cmd->add_option("--label-margin", o->labelMargin,
                    "Extra pixels kept free at the edges for labels of outer atoms (default 16; "
                    "with --classic 8)")
        ->each([o](const std::string&) { o->labelMarginGiven = true; })
        ->check(CLI::Range(0, 1000));
    cmd->add_flag("--json", o->json, "Print a machine-readable summary");
    AddStructureReadFlags(*cmd);
    return {cmd, [o] { return Run(*o); }};
}

const Registrar registrar("depict", Setup);

}  // namespace
}  // namespace qel::tool
