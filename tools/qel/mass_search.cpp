// qel mass-search: the formulas whose nominal or exact mass fits a given mass, within bounds on
// the count of each element, one per line in the order the search visits them.
#include <cctype>
#include <charconv>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <qel/elements.h>
#include <qel/formula.h>

#include "command.h"
#include "common.h"
#include "element_args.h"
#include "record_output.h"

namespace qel::tool {
namespace {

struct Options {
    std::string mass;
    std::string elements = "C0-30,H0-60,N0-5,O0-10";
    bool exact = false;
    double tol = 0.005;
    bool check = false;
    std::size_t limit = 0;
    std::uint64_t maxSteps = 200'000'000;
    OutputFlags output;
};

std::optional<int> ParseCount(const std::string& s) {
    int v = 0;
    const auto* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || s.empty()) return std::nullopt;
    return v;
}

// One bound: [mass number]Symbol min-max, e.g. "C0-30", "13C0-2", "D0-4".
bool ParseBound(const std::string& item, std::int32_t i, TFormulaRec& lo, TFormulaRec& hi,
                std::string& why) {
    std::size_t p = 0;
    while (p < item.size() && std::isdigit(static_cast<unsigned char>(item[p]))) ++p;
    const std::string massText = item.substr(0, p);
    const std::size_t symStart = p;
    while (p < item.size() && std::isalpha(static_cast<unsigned char>(item[p]))) ++p;
    const std::string symbol = item.substr(symStart, p - symStart);
    const std::string range = item.substr(p);
    const auto dash = range.find('-');
    if (symbol.empty() || dash == std::string::npos) {
        why = "expected [mass]Symbol<min>-<max>, as in C0-30 or 13C0-2";
        return false;
    }
    std::int32_t z = symbol == "D" ? 1 : AtomicNumber(symbol);
    if (z == 0) {
        why = "unknown element symbol '" + symbol + "'";
        return false;
    }
    std::int32_t mass = symbol == "D" ? 2 : IntAtWeight(z);
    if (!massText.empty()) {
        const auto m = ParseCount(massText);
        mass = m ? *m : -1;
    }
    const auto mn = ParseCount(range.substr(0, dash));
    const auto mx = ParseCount(range.substr(dash + 1));
    if (!mn || !mx) {
        why = "counts must be whole numbers";
        return false;
    }
    if (mass < 1 || mass > 255 || *mn < 0 || *mn > 255 || *mx < 0 || *mx > 255) {
        why = "mass numbers and counts must lie in 0..255 (a mass number of 256 or more does "
              "not fit the formula record)";
        return false;
    }
    if (*mn > *mx) {
        why = "the minimum exceeds the maximum";
        return false;
    }
    lo.AtNum[i] = hi.AtNum[i] = static_cast<std::uint8_t>(z);
    lo.AtWgt[i] = hi.AtWgt[i] = static_cast<std::uint8_t>(mass);
    lo.AtCnt[i] = static_cast<std::uint8_t>(*mn);
    hi.AtCnt[i] = static_cast<std::uint8_t>(*mx);
    return true;
}

int Run(const Options& opts) {
    const auto mass = ParseDoubleArg(opts.mass);
    if (!mass || *mass < 0) {
        Error("not a mass: '" + opts.mass + "'");
        return ExitUsage;
    }
    if (opts.exact && !(opts.tol > 0)) {
        Error("--tol must be positive");
        return ExitUsage;
    }
    TFormulaRec lo, hi;
    std::size_t start = 0;
    while (start <= opts.elements.size()) {
        auto end = opts.elements.find(',', start);
        if (end == std::string::npos) end = opts.elements.size();
        const std::string item = opts.elements.substr(start, end - start);
        start = end + 1;
        if (item.empty()) continue;
        if (hi.NumAtoms == MaxFormulaEntries) {
            Error("--elements takes at most 20 entries");
            return ExitUsage;
        }
        std::string why;
        if (!ParseBound(item, hi.NumAtoms + 1, lo, hi, why)) {
            Error("--elements '" + item + "': " + why);
            return ExitUsage;
        }
        lo.NumAtoms = ++hi.NumAtoms;
    }
    if (hi.NumAtoms == 0) {
        Error("--elements names no element");
        return ExitUsage;
    }

    TFormulaSearch search;
    search.SetParams({.Prune = true, .MaxSteps = opts.maxSteps});
    search.Init(*mass, opts.tol, lo, hi);
    TFormulaRec rec;
    const OutputMode mode = ChosenMode(opts.output);
    const char* massKey = opts.exact ? "exact_mass" : "nominal_mass";
    if (mode == OutputMode::Tsv) std::cout << "formula\t" << massKey << '\n';
    if (mode == OutputMode::Table) std::cout << std::left << std::setw(20) << "formula" << ' ' << massKey << '\n';
    std::size_t count = 0;
    bool stopped = false;
    // One formula per call; stop when the enumeration wraps (also after a find on its last
    // combination, which a plain loop would repeat for ever).
    while (opts.limit == 0 || count < opts.limit) {
        if (!search.Find(!opts.exact, opts.check, rec)) {
            stopped = search.Stopped();
            break;
        }
        ++count;
        const std::string hill = HillFormula(rec);
        const std::string fit = opts.exact ? FormatNumber(ExactFormulaWeight(rec))
                                           : std::to_string(NominalFormulaWeight(rec));
        switch (mode) {
            case OutputMode::Json:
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
        if (search.Wrapped()) break;
    }
    if (stopped) {
        Error("search stopped after " + std::to_string(opts.maxSteps) +
              " steps without finishing; narrow the bounds or raise --max-steps");
        return ExitBadInput;
    }
    return ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("mass-search", "List the formulas that fit a mass");
    auto opts = std::make_shared<Options>();
    cmd->add_option("mass", opts->mass, "Target mass")->required();
    cmd->add_option("--elements", opts->elements,
                    "Candidates with count bounds, e.g. C0-30,H0-60,N0-5,O0-10 (13C0-2, D0-4 "
                    "for isotopes)");
    cmd->add_flag("--exact", opts->exact, "Fit the exact mass within --tol (default: nominal)");
    auto* exact = cmd->get_option("--exact");
    cmd->add_option("--tol", opts->tol, "Half-width of the exact-mass window (0.005)")
        ->needs(exact);
    cmd->add_flag("--check", opts->check, "Skip formulas with more H and halogens than 2C+N+2");
    cmd->add_option("--limit", opts->limit, "Stop after this many formulas (0: all)")
        ->check(AtLeast(0));
    cmd->add_option("--max-steps", opts->maxSteps,
                    "Give up when one search step visits more combinations (0: no limit)")
        ->check(AtLeast(0));
    AddOutputFlags(*cmd, opts->output);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("mass-search", Setup);

}  // namespace
}  // namespace qel::tool
