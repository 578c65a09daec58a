// qel xray: X-ray emission lines of one element, or every line in an energy window.
#include <qel/elements.h>

#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "element_args.h"

namespace qel::tool {
namespace {

// Filled in by CLI11 while the command line is parsed; window holds the two strings of --window
// (expected(2) in Setup) or stays empty when the flag is absent.
struct Options {
    std::string element;
    std::vector<std::string> window;
    bool json = false;
};

// The shell (K, L or M) of an element's line of the given energy.
const char* ShellOf(std::int32_t z, double energy) {
    // Compares exactly, so an energy gets a shell only when it is identical to one of the
    // element's tabulated K, L or M values; anything else gives "?". If two shells share a value,
    // the first in K, L, M order wins.
    double k = 0.0, l = 0.0, m = 0.0;
    GetEDXLines(z, k, l, m);
    if (energy == k) return "K";
    if (energy == l) return "L";
    if (energy == m) return "M";
    return "?";
}

int Element(const Options& opts) {
    // Zero means the argument names no element, so it is rejected before any table lookup.
    const std::int32_t z = ParseElementArg(opts.element);
    if (z == 0) {
        Error("not an element: '" + opts.element + "' (give a symbol, a name or 1 to 103)");
        return ExitBadInput;
    }
    double k = 0.0, l = 0.0, m = 0.0;
    // A negative result means no lines are tabulated for this atomic number.
    if (GetEDXLines(z, k, l, m) < 0) {
        Error("no X-ray lines tabulated for " + CElemSymb(z) +
              " (the table covers Be to U, atomic numbers 4 to 92)");
        return ExitBadInput;
    }
    // A shell with no positive energy counts as absent: JSON gives it null and text output skips
    // its row, so an element with only a K line prints one row.
    const std::pair<const char*, double> lines[] = {{"K", k}, {"L", l}, {"M", m}};
    if (opts.json) {
        auto out = nlohmann::json{{"atomic_number", z}, {"symbol", CElemSymb(z)}};
        for (const auto& [shell, e] : lines) {
            out[shell] = e > 0.0 ? nlohmann::json(e) : nlohmann::json(nullptr);
        }
        std::cout << out.dump() << '\n';
        return ExitOk;
    }
    for (const auto& [shell, e] : lines) {
        if (e > 0.0) std::cout << CElemSymb(z) << '\t' << shell << '\t' << FormatNumber(e) << '\n';
    }
    return ExitOk;
}

int Window(const Options& opts) {
    // Both ends are parsed before either is used, and the error echoes both raw strings.
    const auto lo = ParseDoubleArg(opts.window[0]);
    const auto hi = ParseDoubleArg(opts.window[1]);
    if (!lo || !hi) {
        Error("--window takes two energies in keV, got '" + opts.window[0] + "' '" +
              opts.window[1] + "'");
        return ExitBadInput;
    }
    TDoubleArray energies;
    TIntArray atnums;
    // The result is the number of lines found; energies and atnums are read in step at indices 0
    // to n-1.
    const std::int32_t n = GetEDXLines(*lo, *hi, energies, atnums);
    if (opts.json) {
        auto out = nlohmann::json::array();
        for (std::int32_t i = 0; i < n; ++i) {
            const auto z = atnums[static_cast<std::size_t>(i)];
            const auto e = energies[static_cast<std::size_t>(i)];
            out.push_back({{"energy", e},
                           {"atomic_number", z},
                           {"symbol", CElemSymb(z)},
                           {"shell", ShellOf(z, e)}});
        }
        std::cout << out.dump() << '\n';
        return ExitOk;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const auto z = atnums[static_cast<std::size_t>(i)];
        const auto e = energies[static_cast<std::size_t>(i)];
        std::cout << FormatNumber(e) << '\t' << CElemSymb(z) << '\t' << ShellOf(z, e) << '\n';
    }
    return ExitOk;
}

int Run(const Options& opts) {
    // --window is checked first, and giving it together with an element is a usage error rather
    // than a silent choice.
    if (!opts.window.empty()) {
        if (!opts.element.empty()) {
            Error("give either an element or --window, not both");
            return ExitUsage;
        }
        return Window(opts);
    }
    if (opts.element.empty()) {
        Error("give an element or --window <lo> <hi>");
        return ExitUsage;
    }
    return Element(opts);
}

Subcommand Setup(CLI::App& app) {
    auto* cmd =
        app.add_subcommand("xray", "X-ray emission lines (keV) of an element or in a window");
    // Shared so the run callback still owns the options after Setup returns, since CLI11 writes
    // into them while parsing, before the callback runs.
    auto opts = std::make_shared<Options>();
    cmd->add_option("element", opts->element, "Symbol, name or atomic number");
    cmd->add_option("--window", opts->window, "Lower and upper energy in keV (inclusive)")
        ->expected(2)
        ->allow_extra_args(false);
    cmd->add_flag("--json", opts->json, "Machine-readable output");
    return {cmd, [opts] { return Run(*opts); }};
}

// Registers Setup under "xray" when the program's static objects are initialised.
const Registrar registrar("xray", Setup);

}  // namespace
}  // namespace qel::tool
