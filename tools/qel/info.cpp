// qel info: one row per structure of a molfile, SD file or clear-text table: index, name,
// atoms, bonds, molecular formula, chemical weight and CAS number.
#include <qel/qel.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "command.h"
#include "common.h"
#include "structure_input.h"

namespace qel::tool {
namespace {

struct Options {
    std::string input;
    bool tsv = false;
    bool json = false;
    bool quiet = false;
};

// Names go into one cell: tabs and line breaks become blanks.
std::string Cell(std::string s) {
    for (char& c : s) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return s;
}

std::string Fit(const std::string& s, std::size_t width) {
    if (s.size() <= width) return s + std::string(width - s.size(), ' ');
    return s.substr(0, width - 1) + "~";
}

int Run(const Options& opts) {
    enum class Mode { Table, Tsv, Json } mode = Mode::Tsv;
    if (opts.json) {
        mode = Mode::Json;
    } else if (!opts.tsv && StdoutIsTerminal()) {
        mode = Mode::Table;
    }
    if (mode == Mode::Tsv) std::cout << "index\tname\tatoms\tbonds\tformula\tweight\tcas\n";
    if (mode == Mode::Table) {
        std::cout << Fit("#", 6) << ' ' << Fit("name", 24) << ' ' << Fit("atoms", 5) << ' '
                  << Fit("bonds", 5) << ' ' << Fit("formula", 20) << ' ' << Fit("weight", 10)
                  << " cas\n";
    }
    StructureReadOptions ro;
    ro.Quiet = opts.quiet;
    if (mode == Mode::Json) {
        ro.OnBadRecord = [](std::int64_t index, const std::string& problem) {
            std::cout << nlohmann::json{{"index", index}, {"error", problem}}.dump(
                             -1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << '\n';
        };
    }
    const auto result = ForEachStructure(opts.input, ro, [&](const StructureRecord& r) {
        const TCTab& t = *r.Table;
        TFormulaRec formula;
        const bool haveFormula = t.CalcMolecularFormula(formula);
        const std::string text = haveFormula ? HillFormula(formula) : std::string("?");
        const double weight = t.CalcChemMolWeight();
        char w[32];
        std::snprintf(w, sizeof w, "%.3f", weight);
        const std::string cas = t.CASNrValue() != 0 ? t.GetCASNr() : std::string();
        const std::int32_t bonds = BondCount(t);
        switch (mode) {
            case Mode::Json: {
                nlohmann::ordered_json row = {{"index", r.Index}, {"name", t.StrucName},
                                      {"atoms", t.NAtoms}, {"bonds", bonds},
                                      {"formula", text},   {"weight", weight},
                                      {"cas", nullptr}};
                if (!cas.empty()) row["cas"] = cas;
                std::cout << row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                          << '\n';
                break;
            }
            case Mode::Tsv:
                std::cout << r.Index << '\t' << Cell(t.StrucName) << '\t' << t.NAtoms << '\t'
                          << bonds << '\t' << text << '\t' << w << '\t' << cas << '\n';
                break;
            case Mode::Table:
                std::cout << Fit(std::to_string(r.Index), 6) << ' ' << Fit(Cell(t.StrucName), 24)
                          << ' ' << Fit(std::to_string(t.NAtoms), 5) << ' '
                          << Fit(std::to_string(bonds), 5) << ' ' << Fit(text, 20) << ' '
                          << Fit(w, 10) << ' ' << cas << '\n';
                break;
        }
    });
    std::cout.flush();
    if (!result.Opened) return ExitBadInput;
    return result.Bad > 0 ? ExitBadInput : ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "info", "One row per structure of a molfile, SD file or clear-text table: index, name, "
                "atoms, bonds, formula, weight, CAS number");
    auto opts = std::make_shared<Options>();
    cmd->add_option("input", opts->input, "Structure file, or - for standard input")->required();
    auto* tsv = cmd->add_flag("--tsv", opts->tsv, "Tab-separated values with a header line");
    cmd->add_flag("--json", opts->json, "One JSON object per line")->excludes(tsv);
    cmd->add_flag("-q,--quiet", opts->quiet, "No progress bar");
    AddStructureReadFlags(*cmd);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("info", Setup);

}  // namespace
}  // namespace qel::tool
