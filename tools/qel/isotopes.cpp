// qel isotopes: the isotope pattern of a formula or of its ion, printed and, with -o, drawn as
// a bar chart (PNG or SVG by the file's extension).
#include <qel/bitmap.h>
#include <qel/canvas.h>
#include <qel/colors.h>
#include <qel/formula.h>
#include <qel/mass_spec.h>
#include <qel/platform.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "record_output.h"

namespace qel::tool {
namespace {

// Filled by the command-line parser in Setup, which range-checks resolution, minAbundance, width
// and height; a resolution of 0 asks for one peak per nominal mass.
struct Options {
    std::string formula;
    std::string ion;
    double resolution = 0.0;
    double minAbundance = 0.001;
    std::string output;
    std::int32_t width = 640;
    std::int32_t height = 360;
    OutputFlags flags;
};

// Fixed-point text with exactly `decimals` digits, e.g. Fixed(12.3456, 2) gives "12.35" and
// Fixed(179.0, 0) gives "179".
std::string Fixed(double v, int decimals) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

// Bars at their m/z over an axis with a tick at each whole m/z, the relative abundance in
// percent above each bar of 1 % or more.
void DrawChart(TCanvas& c, const std::vector<TIsotopePeak>& peaks, const std::string& title,
               std::int32_t w, std::int32_t h) {
    c.Brush().Color = clWhite;
    c.Brush().Style = bsSolid;
    c.FillRect({0, 0, w, h});
    c.Font().Color = clBlack;
    c.Font().Size = 9;
    // The margins leave room for the percent labels on the left, the title above, and the m/z
    // labels below; the smallest width Setup allows, 200, still leaves a 130-pixel plot.
    const std::int32_t left = 50, right = w - 20, top = 40, bottom = h - 40;
    // Takes the first and last peak as the lowest and highest m/z and pads each side by one whole
    // unit; e.g. peaks from 180.06 to 183.07 give lo 179 and hi 185. Run has already returned on
    // an empty list, so front() and back() are valid here.
    const double lo = std::floor(peaks.front().Mz) - 1.0;
    const double hi = std::ceil(peaks.back().Mz) + 1.0;
    // Maps m/z linearly onto the plot, so x(lo) is `left` and x(hi) is `right`.
    auto x = [&](double mz) {
        return left +
               static_cast<std::int32_t>(std::lround((mz - lo) / (hi - lo) * (right - left)));
    };
    // Maps an abundance fraction from 0 to 1 onto bottom-to-top; pixel y grows downward, so the
    // value is subtracted from `bottom`.
    auto y = [&](double a) {
        return bottom - static_cast<std::int32_t>(std::lround(a * (bottom - top)));
    };
    // A clear brush keeps the title and labels from painting a white box over the axes.
    c.Brush().Style = bsClear;
    c.TextOut(left, 10, title);
    c.Pen().Color = clBlack;
    c.MoveTo(left, bottom);
    c.LineTo(right, bottom);
    c.MoveTo(left, bottom);
    c.LineTo(left, top - 5);
    // At least one unit per tick and no more than about 13 ticks: a range of 6 gives step 1, a
    // range of 40 gives step 4.
    const double step = std::max(1.0, std::ceil((hi - lo) / 12.0));
    for (double m = lo; m <= hi; m += step) {
        c.MoveTo(x(m), bottom);
        c.LineTo(x(m), bottom + 5);
        const std::string label = Fixed(m, 0);
        c.TextOut(x(m) - c.TextWidth(label) / 2, bottom + 8, label);
    }
    // The y axis is labelled 0, 50 and 100 percent, each label right-aligned 8 pixels left of the
    // axis and centred on its height.
    for (const double a : {0.0, 0.5, 1.0}) {
        const std::string label = Fixed(100 * a, 0);
        c.TextOut(left - 8 - c.TextWidth(label), y(a) - c.TextHeight(label) / 2, label);
    }
    c.Brush().Style = bsSolid;
    c.Brush().Color = clNavy;
    c.Pen().Color = clNavy;
    // Each bar is 4 pixels wide, centred on its m/z, and runs from the axis up to its abundance.
    for (const TIsotopePeak& p : peaks) {
        const std::int32_t px = x(p.Mz);
        c.Rectangle(px - 2, y(p.Abundance), px + 2, bottom);
    }
    c.Brush().Style = bsClear;
    for (const TIsotopePeak& p : peaks) {
        // Only peaks of at least 1 % get a label, so small peaks crowded around a large one add no
        // overlapping text.
        if (p.Abundance < 0.01) continue;
        const std::string label = Fixed(100 * p.Abundance, 1);
        c.TextOut(x(p.Mz) - c.TextWidth(label) / 2, y(p.Abundance) - c.TextHeight(label) - 2,
                  label);
    }
}

int Run(const Options& opts) {
    TFormulaRec m;
    std::int32_t charge = 0;
    FormulaParseError parseError;
    // The parser's error position is zero-based, so it is reported one-based to match what a user
    // counts.
    if (!ParseFormula(opts.formula, m, charge, &parseError)) {
        Error("cannot read formula '" + opts.formula + "' at character " +
              std::to_string(parseError.Position + 1) + ": " + parseError.Message);
        return ExitBadInput;
    }
    // `atoms` is the composition the pattern is computed for, either the formula itself or its
    // ion; `m` stays the neutral formula used in the chart title.
    TFormulaRec atoms = m;
    std::string ionName;
    if (!opts.ion.empty()) {
        TIonType ion;
        std::string why;
        // A charge written in the formula and an ion from --ion would both set the charge, so the
        // two together are a usage error.
        if (charge != 0) {
            Error("give the charge either in the formula or with --ion");
            return ExitUsage;
        }
        if (!ParseIonType(opts.ion, ion, &why)) {
            Error(why);
            return ExitUsage;
        }
        if (!IonFormula(m, ion, atoms)) {
            Error("the ion " + opts.ion + " of " + opts.formula + " has no valid formula");
            return ExitBadInput;
        }
        // The ion's own charge replaces the formula's charge, which the check above guarantees was
        // zero.
        charge = ion.Charge;
        ionName = ion.Name;
    }
    // The charge is passed so that the peak positions are m/z values rather than masses.
    const auto peaks = IsotopePattern(
        atoms,
        {.Resolution = opts.resolution, .Charge = charge, .MinAbundance = opts.minAbundance});
    // An empty pattern is an input error here, and it also keeps DrawChart from reading front() of
    // an empty list.
    if (peaks.empty()) {
        Error("no isotope pattern for '" + opts.formula + "': an element without natural isotopes");
        return ExitBadInput;
    }
    const OutputMode mode = ChosenMode(opts.flags);
    // JSON lines carry their own keys, so only TSV and the table get a header line.
    if (mode == OutputMode::Tsv) std::cout << "mz\trelative_abundance\n";
    if (mode == OutputMode::Table)
        std::cout << std::left << std::setw(14) << "mz"
                  << " relative_abundance\n";
    for (const TIsotopePeak& p : peaks) {
        switch (mode) {
            case OutputMode::Json:
                // Abundances are fractions internally and are printed as percent in every mode.
                std::cout << JsonLine({{"mz", p.Mz}, {"relative_abundance", 100 * p.Abundance}})
                          << '\n';
                break;
            case OutputMode::Tsv:
                std::cout << Fixed(p.Mz, 5) << '\t' << Fixed(100 * p.Abundance, 4) << '\n';
                break;
            case OutputMode::Table:
                std::cout << std::left << std::setw(14) << Fixed(p.Mz, 5) << ' '
                          << Fixed(100 * p.Abundance, 4) << '\n';
                break;
        }
    }
    // The peaks are always printed first; the chart is only an additional output, so a later chart
    // error still leaves the table on stdout.
    if (opts.output.empty()) return ExitOk;
    // For example "C6H12O6 [M+H]+  R = 30000": the ion name and the resolution each appear only
    // when they were given.
    const std::string title = HillFormula(m) + (ionName.empty() ? "" : " " + ionName) +
                              (opts.resolution > 0 ? "  R = " + Fixed(opts.resolution, 0) : "");
    // A case-sensitive suffix test: "out.svg" matches ".svg", while "out.SVG" and a name shorter
    // than the suffix do not.
    const auto ends = [&](const char* ext) {
        const std::string e = ext;
        return opts.output.size() >= e.size() &&
               opts.output.compare(opts.output.size() - e.size(), e.size(), e) == 0;
    };
    // A write failure from either canvas is reported as an input error instead of escaping to
    // main's generic handler.
    try {
        if (ends(".svg")) {
            TSvgCanvas svg(opts.output, opts.width, opts.height);
            svg.SetTitle("isotope pattern of " + title);
            DrawChart(svg, peaks, title, opts.width, opts.height);
            // The SVG output is completed only by this call after drawing, so Finish must come
            // last.
            svg.Finish();
        } else if (ends(".png")) {
            TBitmap bitmap(opts.width, opts.height);
            DrawChart(bitmap.Canvas(), peaks, title, opts.width, opts.height);
            bitmap.SaveToFile(opts.output);
        } else {
            // The extension is checked only here, after the peak list has already been printed.
            Error("-o takes a .png or .svg file name");
            return ExitUsage;
        }
    } catch (const EInOutError& e) {
        Error(std::string("cannot write ") + opts.output + ": " + e.what());
        return ExitBadInput;
    }
    return ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("isotopes", "Show the isotope pattern of a formula");
    auto opts = std::make_shared<Options>();
    cmd->add_option("formula", opts->formula, "Formula, e.g. C17H24ClNO3 or C8H11N4O2+")
        ->required();
    cmd->add_option("--ion", opts->ion, "The pattern of this ion of the formula, e.g. [M+H]+");
    // A negative resolving power is rejected by the parser; 0 keeps the default of one peak per
    // nominal mass.
    cmd->add_option("--resolution", opts->resolution,
                    "Resolving power (m/FWHM); default one peak per nominal mass")
        ->check(CLI::NonNegativeNumber);
    cmd->add_option("--min", opts->minAbundance,
                    "Leave out peaks below this fraction of the highest (0.001)")
        ->check(CLI::Range(0.0, 1.0));
    cmd->add_option("-o,--output", opts->output, "Draw a bar chart into a .png or .svg file");
    // Sizes are bounded so that DrawChart's fixed margins always leave a positive plot area.
    cmd->add_option("--width", opts->width, "Chart width in pixels (640)")
        ->check(CLI::Range(200, 4000));
    cmd->add_option("--height", opts->height, "Chart height in pixels (360)")
        ->check(CLI::Range(150, 4000));
    AddOutputFlags(*cmd, opts->flags);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("isotopes", Setup);

}  // namespace
}  // namespace qel::tool
