// qel mass-search: the formulas that explain a measured m/z. By default the accurate-mass
// search of the library (ion type, tolerance in ppm or mDa, chemical rules, ranked by error or,
// with a measured isotope pattern, by its fit); with --nominal or --exact the plain search by
// mass, one formula per line in the order it visits them.
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/mass_spec.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "element_args.h"
#include "record_output.h"

namespace qel::tool {
namespace {

// Holds both searches' settings; elements, limit, maxSteps, maxCandidates and timeout are read by
// both, and the other fields only by the search their group names.
struct Options {
    std::string mass;
    std::string elements;
    // the accurate-mass search
    std::string ion = "M";
    double ppm = 5.0;
    // Kept at 0 unless --mda is given; --ppm keeps its default of 5 alongside it, which is why
    // RunAccurate can require a positive ppm even when mDa is chosen.
    double mda = 0.0;
    std::vector<std::string> skipRules;
    bool oddElectron = false;
    bool extendedRatios = false;
    bool verbose = false;
    std::string pattern;
    std::string patternFile;
    double resolution = 0.0;
    std::size_t maxCandidates = 100'000;
    double timeout = 60.0;
    // the plain search by mass
    bool nominal = false;
    bool exact = false;
    double tol = 0.005;
    bool check = false;
    std::size_t limit = 0;
    std::uint64_t maxSteps = 0;  // 0: the default of the chosen search
    OutputFlags output;
};

// Parses a range list such as "C0-30,H0-60" and reports a failure with a one-based position;
// callers turn false into a usage error.
bool ReadRanges(const std::string& text, std::vector<TElementRange>& ranges) {
    TElementRangeError error;
    if (ParseElementRanges(text, ranges, &error)) return true;
    Error("--elements '" + text + "' at character " + std::to_string(error.Position + 1) + ": " +
          error.Message);
    return false;
}

// The plain search by mass in its visiting order.
int RunPlain(const Options& opts, double mass) {
    // `!(tol > 0)` rejects zero, negative values and NaN; the nominal search is not checked here,
    // because --tol requires --exact.
    if (opts.exact && !(opts.tol > 0)) {
        Error("--tol must be positive");
        return ExitUsage;
    }
    std::vector<TElementRange> ranges;
    // The plain search gets its own default element set when --elements is absent; the accurate
    // search instead leaves p.Elements empty.
    if (!ReadRanges(opts.elements.empty() ? "C0-30,H0-60,N0-5,O0-10" : opts.elements, ranges)) {
        return ExitUsage;
    }
    TPlainSearchParams p;
    p.Mass = mass;
    p.Tolerance = opts.tol;
    // RunPlain is reached only with --nominal or --exact, and the two exclude each other, so
    // `!exact` means nominal.
    p.Nominal = !opts.exact;
    p.Check = opts.check;
    p.Elements = std::move(ranges);
    p.Limit = opts.limit;
    // A step limit of 0 leaves the default already set in TPlainSearchParams.
    if (opts.maxSteps != 0) p.MaxSteps = opts.maxSteps;
    p.MaxCandidates = opts.maxCandidates;
    p.MaxSeconds = opts.timeout;
    const TPlainSearchResult r = PlainMassSearch(p);
    // Only invalid parameters stop the run before any output; a search that ran out of time, steps
    // or candidates still prints what it found.
    if (r.Status == TMassSearchStatus::BadInput) {
        Error(r.Message);
        return ExitUsage;
    }
    const OutputMode mode = ChosenMode(opts.output);
    const char* massKey = opts.exact ? "exact_mass" : "nominal_mass";
    if (mode == OutputMode::Tsv) std::cout << "formula\t" << massKey << '\n';
    if (mode == OutputMode::Table)
        std::cout << std::left << std::setw(20) << "formula" << ' ' << massKey << '\n';
    for (const TFormulaRec& rec : r.Formulas) {
        const std::string hill = HillFormula(rec);
        // The second column is the exact mass with --exact, and the integer nominal mass
        // otherwise, matching the header name in massKey.
        const std::string fit = opts.exact ? FormatNumber(ExactFormulaWeight(rec))
                                           : std::to_string(NominalFormulaWeight(rec));
        switch (mode) {
            case OutputMode::Json:
                // The JSON line carries every mass of the formula, whichever search produced it.
                std::cout << JsonLine({{"formula", hill},
                                       {"control_text_with_masses", FormulaToString(rec, 1)},
                                       {"nominal_mass", NominalFormulaWeight(rec)},
                                       {"exact_mass", ExactFormulaWeight(rec)},
                                       {"weight", ChemFormulaWeight(rec)}})
                          << '\n';
                break;
            case OutputMode::Tsv:
                std::cout << hill << '\t' << fit << '\n';
                break;
            case OutputMode::Table:
                std::cout << std::left << std::setw(20) << hill << ' ' << fit << '\n';
                break;
        }
    }
    // An incomplete search prints its formulas first and then fails, so a script can tell a
    // partial list from a complete one by the exit code.
    if (r.Status != TMassSearchStatus::Complete) {
        Error(r.Message + " (" + std::to_string(r.Formulas.size()) + " formulas above)");
        return ExitBadInput;
    }
    return ExitOk;
}

std::string Fixed(double v, int decimals) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

// --pattern-file, which the parser makes exclusive with --pattern, replaces the inline text with
// the whole file; parse errors name whichever source was read.
bool ReadPattern(const Options& opts, std::vector<TIsotopePeak>& peaks) {
    std::string text = opts.pattern;
    std::string source = "--pattern";
    if (!opts.patternFile.empty()) {
        Input in(opts.patternFile, false);
        // Returns false without a message of its own; the caller maps this to ExitBadInput.
        if (!in.Ok()) return false;
        std::ostringstream all;
        all << in.Stream().rdbuf();
        text = all.str();
        source = opts.patternFile;
    }
    TPeakListError error;
    if (ParsePeakList(text, peaks, &error)) return true;
    Error(source + " line " + std::to_string(error.Line) + ": " + error.Message);
    return false;
}

int RunAccurate(const Options& opts, double mz) {
    TMassSearchParams p;
    p.Mz = mz;
    std::string why;
    if (!ParseIonType(opts.ion, p.Ion, &why)) {
        Error(why);
        return ExitUsage;
    }
    // `!(ppm > 0)` also rejects NaN; a zero --mda passes, leaving the tolerance to ppm.
    if (!(opts.ppm > 0) || opts.mda < 0) {
        Error("--ppm and --mda must be positive");
        return ExitUsage;
    }
    p.Ppm = opts.ppm;
    p.MDa = opts.mda;
    if (!opts.elements.empty() && !ReadRanges(opts.elements, p.Elements)) return ExitUsage;
    // Each name is matched against the single-bit rules from 1 up to RuleAll, with "all" standing
    // for every bit, and the matching bits are cleared from Enabled; naming a rule twice clears
    // the same bit again, which changes nothing.
    for (const std::string& name : opts.skipRules) {
        std::uint32_t bit = 0;
        for (std::uint32_t b = 1; b <= RuleAll; b <<= 1) {
            if (FormulaRuleName(b) == name) bit = b;
        }
        if (name == "all") bit = RuleAll;
        if (bit == 0) {
            Error("--skip-rule '" + name + "': not one of all, " + FormulaRuleNames(RuleAll));
            return ExitUsage;
        }
        p.Rules.Enabled &= ~bit;
    }
    p.Rules.AllowOddElectron = opts.oddElectron;
    p.Rules.ExtendedRatios = opts.extendedRatios;
    p.KeepRejected = opts.verbose;
    // A peak list that cannot be read is bad input, not a usage error.
    if ((!opts.pattern.empty() || !opts.patternFile.empty()) &&
        !ReadPattern(opts, p.MeasuredPattern)) {
        return ExitBadInput;
    }
    p.PatternResolution = opts.resolution;
    if (opts.maxSteps != 0) p.MaxSteps = opts.maxSteps;
    p.MaxCandidates = opts.maxCandidates;
    p.MaxSeconds = opts.timeout;

    const TMassSearchResult r = MassSearch(p);
    if (r.Status == TMassSearchStatus::BadInput) {
        Error(r.Message);
        return ExitUsage;
    }
    // Decides whether pattern_score holds a fit or stays empty or null.
    const bool withPattern = !p.MeasuredPattern.empty();
    const OutputMode mode = ChosenMode(opts.output);
    const std::vector<std::string> keys = {"formula",   "ion",  "mz",           "error_ppm",
                                           "error_mda", "rdbe", "rules_failed", "pattern_score"};
    const std::vector<int> widths = {20, 10, 12, 9, 9, 6, 16, 13};
    // TSV cells are separated by tabs; table cells are left-padded to the width at the same index
    // in keys, except the last cell, which is not padded so lines end without trailing spaces.
    auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (mode == OutputMode::Tsv) {
                std::cout << (k > 0 ? "\t" : "") << cells[k];
            } else {
                std::cout << (k > 0 ? " " : "") << std::left
                          << std::setw(k + 1 < cells.size() ? widths[k] : 0) << cells[k];
            }
        }
        std::cout << '\n';
    };
    if (mode != OutputMode::Json) line(keys);
    std::size_t count = 0;
    for (const TMassCandidate& c : r.Candidates) {
        // With limit 3, the candidates with count 0, 1 and 2 print and the fourth breaks out; with
        // limit 0 the short circuit skips the increment, so every candidate prints.
        if (opts.limit != 0 && count++ == opts.limit) break;
        if (mode == OutputMode::Json) {
            nlohmann::ordered_json row = {{"formula", c.Hill},
                                          {"ion", p.Ion.Name},
                                          {"mz", c.Mz},
                                          {"error_ppm", c.ErrorPpm},
                                          {"error_mda", c.ErrorMDa},
                                          {"rdbe", c.Rdbe},
                                          {"neutral_mass", c.NeutralMass}};
            row["rules_failed"] = FormulaRuleNames(c.Failed);
            row["pattern_score"] = withPattern ? nlohmann::ordered_json(c.PatternScore) : nullptr;
            std::cout << JsonLine(row) << '\n';
            continue;
        }
        std::vector<std::string> cells = {
            c.Hill,          p.Ion.Name, Fixed(c.Mz, 5), Fixed(c.ErrorPpm, 2), Fixed(c.ErrorMDa, 3),
            Fixed(c.Rdbe, 1)};
        // An empty cell would shift the table's columns, so the table shows "-"; TSV leaves the
        // cell empty.
        const std::string none = mode == OutputMode::Tsv ? "" : "-";
        cells.push_back(c.Failed == 0 ? none : FormulaRuleNames(c.Failed));
        cells.push_back(withPattern ? Fixed(c.PatternScore, 4) : none);
        line(cells);
    }
    // Same rule as the plain search: partial results are printed and the run fails.
    if (r.Status != TMassSearchStatus::Complete) {
        Error(r.Message + " (" + std::to_string(r.Candidates.size()) + " candidates so far above)");
        return ExitBadInput;
    }
    return ExitOk;
}

int Run(const Options& opts) {
    // Text that is not a number, or a mass that is zero or negative, is rejected before either
    // search runs.
    const auto mass = ParseDoubleArg(opts.mass);
    if (!mass || *mass <= 0) {
        Error("not a mass: '" + opts.mass + "'");
        return ExitUsage;
    }
    // --nominal or --exact choose the plain search first, which is why --check is accepted only
    // together with them.
    if (opts.nominal || opts.exact) return RunPlain(opts, *mass);
    if (opts.check) {
        Error(
            "--check belongs to --nominal and --exact; the default search applies its chemical "
            "rules (see --skip-rule)");
        return ExitUsage;
    }
    return RunAccurate(opts, *mass);
}

Subcommand Setup(CLI::App& app) {
    auto* cmd =
        app.add_subcommand("mass-search",
                           "List the formulas that explain an m/z, ranked by mass error (see "
                           "docs/mass-spectrometry.md)");
    auto opts = std::make_shared<Options>();
    cmd->add_option("mass", opts->mass, "Measured m/z (or neutral mass with --ion M)")->required();
    cmd->add_option(
        "--elements", opts->elements,
        "Elements with count ranges, e.g. C0-30,H0-60,N0-5,O0-10 or CHNOS (13C0-2, D0-4 "
        "for isotopes; default CHNOPS, and C0-30,H0-60,N0-5,O0-10 with --nominal/--exact)");
    cmd->add_option("--ion", opts->ion,
                    "Ion type: M (neutral, default), [M]+, [M+H]+, [M+Na]+, [M+K]+, [M+NH4]+, "
                    "[M+2H]2+, [M]-, [M-H]-, [M+Cl]-, [M+HCOO]- or any [nM+adduct-loss]z+");
    auto* ppm = cmd->add_option("--ppm", opts->ppm, "Tolerance in ppm of the m/z (5)");
    // CLI11 rejects --mda given together with --ppm.
    cmd->add_option("--mda", opts->mda, "Tolerance in mDa instead of ppm")->excludes(ppm);
    cmd->add_option(
        "--skip-rule", opts->skipRules,
        "Leave out a chemical rule (element-counts, rdbe, electron-parity, senior, h/c, "
        "hetero/c, or all); repeatable");
    cmd->add_flag("--odd-electron", opts->oddElectron, "Accept odd-electron (radical) ions");
    cmd->add_flag("--extended-ratios", opts->extendedRatios,
                  "Use the extended H/C and heteroatom/C ranges instead of the common ones");
    cmd->add_flag("--verbose", opts->verbose,
                  "List the candidates that break a rule too, naming the rules");
    auto* pattern = cmd->add_option("--pattern", opts->pattern,
                                    "Measured isotope pattern: 'mz:intensity;mz:intensity;...'");
    cmd->add_option("--pattern-file", opts->patternFile,
                    "Measured isotope pattern from a file: m/z and intensity per line")
        ->excludes(pattern);
    cmd->add_option("--resolution", opts->resolution,
                    "Resolving power of the computed patterns (default: one peak per nominal mass)")
        ->check(CLI::NonNegativeNumber);
    cmd->add_option("--max-candidates", opts->maxCandidates,
                    "Give up beyond this many candidates (100000; 0: no limit)");
    cmd->add_option("--timeout", opts->timeout, "Give up after this many seconds (60; 0: no limit)")
        ->check(CLI::NonNegativeNumber);
    auto* nominal = cmd->add_flag("--nominal", opts->nominal,
                                  "The plain search: whole mass numbers, in visiting order");
    // --exact and --nominal are mutually exclusive, and --tol requires --exact, so --tol alone is
    // rejected at parse time.
    auto* exact = cmd->add_flag("--exact", opts->exact,
                                "The plain search: exact mass within --tol, in visiting order")
                      ->excludes(nominal);
    cmd->add_option("--tol", opts->tol, "Half-width of the plain exact search's window (0.005)")
        ->needs(exact);
    cmd->add_flag("--check", opts->check,
                  "Plain search: skip formulas with more H and halogens than 2C+N+2");
    cmd->add_option("--limit", opts->limit, "Print at most this many formulas (0: all)")
        ->check(AtLeast(0));
    cmd->add_option("--max-steps", opts->maxSteps,
                    "Give up after this many steps of the enumeration (0: the default, 2e9)")
        ->check(AtLeast(0));
    AddOutputFlags(*cmd, opts->output);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("mass-search", Setup);

}  // namespace
}  // namespace qel::tool
