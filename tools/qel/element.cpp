// qel element: all data of one element, or the periodic grid.
#include <qel/elements.h>

#include <iomanip>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "command.h"
#include "common.h"
#include "element_args.h"

namespace qel::tool {
namespace {

// The element text, if given, and the --table and --json flags.
struct Options {
    std::string element;
    bool table = false;
    bool json = false;
};

// A value of 0 from the element data is taken as no value and shown as null.
nlohmann::json NumberOrNull(double value) {
    return value == 0.0 ? nlohmann::json(nullptr) : nlohmann::json(value);
}

// The plain-text form of NumberOrNull: a dash where the value is 0.
std::string NumberOrDash(double value) { return value == 0.0 ? "-" : FormatNumber(value); }

// The JSON form holds the raw PerSysCell values row by row; the text form prints each cell's
// symbol in a column three characters wide.
int PrintTable(bool json) {
    if (json) {
        auto grid = nlohmann::json::array();
        for (std::int32_t row = 0; row < PerSysRows; ++row) {
            auto cells = nlohmann::json::array();
            for (std::int32_t col = 0; col < PerSysCols; ++col)
                cells.push_back(PerSysCell(row, col));
            grid.push_back(cells);
        }
        std::cout << nlohmann::json{{"grid", grid}}.dump(2) << '\n';
        return ExitOk;
    }
    for (std::int32_t row = 0; row < PerSysRows; ++row) {
        if (row == 7) std::cout << '\n';  // lanthanides and actinides apart, as usually drawn
        std::string line;
        for (std::int32_t col = 0; col < PerSysCols; ++col) {
            std::string symb = CElemSymb(PerSysCell(row, col));
            // Pads short symbols, and cuts longer text, to exactly three characters so the columns
            // line up.
            symb.resize(3, ' ');
            line += symb;
        }
        // Drops the blanks of empty cells at the row's end; a row of only blanks becomes an empty
        // line, since npos + 1 is 0.
        line.erase(line.find_last_not_of(' ') + 1);
        std::cout << line << '\n';
    }
    return ExitOk;
}

int PrintElement(const Options& opts) {
    // ParseElementArg gives 0 for any text that names no element.
    const std::int32_t z = ParseElementArg(opts.element);
    if (z == 0) {
        Error("not an element: '" + opts.element + "' (give a symbol, a name or 1 to 103)");
        return ExitBadInput;
    }
    // The mass of the most abundant isotope, from the isotope table where it has it.
    const double isotope = IsotopeMass(z, IntAtWeight(z));
    // Where the isotope table has no mass for that nominal mass (0), the element's exact weight is
    // used.
    const double monoisotopic = isotope != 0.0 ? isotope : ExactAtWeight(z);
    const std::int32_t group = ElementGroup(z);
    const std::int32_t period = ElementPeriod(z);
    double k = 0.0, l = 0.0, m = 0.0;
    // has_xray is true only when GetEDXLines reports at least one line.
    const bool has_xray = GetEDXLines(z, k, l, m) > 0;

    if (opts.json) {
        nlohmann::json xray = nullptr;
        if (has_xray)
            xray = {{"K", NumberOrNull(k)}, {"L", NumberOrNull(l)}, {"M", NumberOrNull(m)}};
        const nlohmann::json out = {
            {"atomic_number", z},
            {"symbol", CElemSymb(z)},
            {"name", CElemName(z)},
            {"nominal_mass", IntAtWeight(z)},
            {"monoisotopic_mass", monoisotopic},
            {"weight", NumberOrNull(StandardAtomicWeight(z))},
            {"vdw_radius", NumberOrNull(VDWRadius(z))},
            {"group", group},
            {"period", period},
            {"outer_electrons", NumOuterElectrons(z)},
            {"configuration", ShortElectronConfig(z)},
            {"full_configuration", FullElectronConfig(z)},
            {"xray_lines_kev", xray},
        };
        std::cout << out.dump(2) << '\n';
        return ExitOk;
    }

    std::string xray = "-";
    if (has_xray) {
        xray.clear();
        for (const auto& [shell, e] : {std::pair{"K", k}, std::pair{"L", l}, std::pair{"M", m}}) {
            // Lines at or below zero are left out; the rest are joined with two spaces, e.g. "K
            // 1.5  L 0.2".
            if (e <= 0.0) continue;
            if (!xray.empty()) xray += "  ";
            xray += std::string(shell) + " " + FormatNumber(e);
        }
    }
    const std::pair<const char*, std::string> rows[] = {
        {"atomic number", std::to_string(z)},
        {"symbol", CElemSymb(z)},
        {"name", CElemName(z)},
        {"nominal mass", std::to_string(IntAtWeight(z))},
        {"monoisotopic mass", FormatNumber(monoisotopic)},
        {"weight", NumberOrDash(StandardAtomicWeight(z))},
        {"vdW radius (A)", NumberOrDash(VDWRadius(z))},
        {"group", std::to_string(group)},
        {"period", std::to_string(period)},
        {"outer electrons", std::to_string(NumOuterElectrons(z))},
        {"configuration", ShortElectronConfig(z)},
        {"full configuration", FullElectronConfig(z)},
        {"X-ray lines (keV)", xray},
    };
    for (const auto& [label, value] : rows) {
        // Labels are padded to 20 characters so the values form one column.
        std::cout << std::left << std::setw(20) << label << value << '\n';
    }
    return ExitOk;
}

// --table excludes an element argument, and without --table an element is required; each misuse is
// a usage error.
int Run(const Options& opts) {
    if (opts.table) {
        if (!opts.element.empty()) {
            Error("--table takes no element");
            return ExitUsage;
        }
        return PrintTable(opts.json);
    }
    if (opts.element.empty()) {
        Error("give an element (symbol, name or atomic number) or --table");
        return ExitUsage;
    }
    return PrintElement(opts);
}

Subcommand Setup(CLI::App& app) {
    auto* cmd =
        app.add_subcommand("element", "Show the data of one element, or the periodic table");
    auto opts = std::make_shared<Options>();
    cmd->add_option("element", opts->element, "Symbol (Fe), name (iron) or atomic number (26)");
    cmd->add_flag("--table", opts->table, "Print the periodic table grid");
    cmd->add_flag("--json", opts->json, "Machine-readable output");
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("element", Setup);

}  // namespace
}  // namespace qel::tool
