// qel formula: read a formula text and show its entries, printed forms and weights; optionally
// paint it to a PNG file through the formula control (created only for that).
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/graphics.h>
#include <qel/molform.h>
#include <qel/support.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "common.h"
#include "element_args.h"

namespace qel::tool {
namespace {

// All options of the subcommand in one place; painting options only matter with -o.
struct Options {
    std::string text;
    bool json = false;
    bool controlSyntax = false;  // the formula control's text syntax instead of ParseFormula
    bool noGroups = false;       // with the control's syntax: ReadFromString
    std::string output;          // PNG file to paint into
    std::int32_t width = 200;
    std::int32_t fontSize = 12;
    std::string isotopes = "special";
    bool asText = false;
};

std::string TrimRight(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A quantity with a fixed number of decimals, as the tables print it.
std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v == 0.0 ? 0.0 : v);
    return buf;
}

int Paint(const Options& opts, const TFormulaRec& rec) {
    TIsotVisib vis = ivSpecial;
    if (opts.isotopes == "none") {
        vis = ivNone;
    } else if (opts.isotopes == "always") {
        vis = ivAlways;
    } else if (opts.isotopes != "special") {
        Error("--isotopes takes none, special or always");
        return ExitUsage;
    }
    if (opts.width < 1 || opts.width > 4000 || opts.fontSize < 1 || opts.fontSize > 200) {
        Error("--width takes 1 to 4000 and --font-size 1 to 200");
        return ExitUsage;
    }
    TMolForm form;
    form.SetMolFormula(opts.text);  // the text is painted with --as-text
    form.SetFormula(rec);           // the entries as read in the chosen syntax
    form.SetWidth(opts.width);
    form.Font().Size = opts.fontSize;
    form.SetColorBkg(clWhite);
    form.SetColorTxt(clBlack);
    form.SetIsotVis(vis);
    form.SetShowAsText(opts.asText);
    form.Paint();
    form.Bitmap().SaveToFile(opts.output);
    return ExitOk;
}

// Where the control's syntax stops reading Text: the 0-based offset of the first part it
// cannot read or store, or npos when it reads the text to its end (what follows the last part
// holds no letter, digit or parenthesis). StoredParts is the number of entries the control
// kept from the same text.
std::size_t ControlSyntaxStop(const std::string& text, bool groups, std::int32_t storedParts) {
    const auto len = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX - 2));
    std::int32_t pos = 1;
    std::int32_t parts = 0;
    while (pos >= 1 && pos <= len) {
        const char c = text[static_cast<std::size_t>(pos - 1)];
        if (groups && c == '(') {
            ++pos;
        } else if (groups && c == ')') {
            ++pos;
            ScanDecimal(text, pos);
        } else {
            const std::int32_t start = pos;
            std::int32_t z = 0, mass = 0, count = 0;
            if (!ScanNextFormPart(text, pos, z, mass, count) || parts == storedParts) {
                const auto rest = text.find_first_of(
                    "0123456789()ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz",
                    static_cast<std::size_t>(start - 1));
                return rest;
            }
            ++parts;
        }
    }
    return std::string::npos;
}

// The formula of the text in the chosen syntax; false (after an error naming the position)
// when the text cannot be read to its end.
bool ReadFormula(const Options& opts, TFormulaRec& rec, std::int32_t& charge) {
    if (!opts.controlSyntax) {
        FormulaParseError err;
        if (!ParseFormula(opts.text, rec, charge, &err)) {
            Error("cannot read the formula '" + opts.text + "' at position " +
                  std::to_string(err.Position + 1) + ": " + err.Message);
            return false;
        }
        return true;
    }
    std::vector<std::string> warnings;
    rec = ScanFormulaText(opts.text, !opts.noGroups,
                          [&](const std::string& m) { warnings.push_back(m); });
    for (const auto& w : warnings) Warning(w);
    const std::size_t stop = ControlSyntaxStop(opts.text, !opts.noGroups, rec.NumAtoms);
    if (stop != std::string::npos) {
        Error("the control's syntax cannot read '" + opts.text + "' from position " +
              std::to_string(stop + 1) + " on: '" + opts.text.substr(stop) + "'");
        return false;
    }
    if (rec.NumAtoms == 0) {
        Error("no formula could be read from '" + opts.text + "'");
        return false;
    }
    charge = 0;
    return true;
}

int Run(const Options& opts) {
    TFormulaRec rec;
    std::int32_t charge = 0;
    if (!ReadFormula(opts, rec, charge)) return ExitBadInput;

    if (!opts.output.empty()) {
        const int rc = Paint(opts, rec);
        if (rc != ExitOk) return rc;
    }

    const TComposition composition = FormulaComposition(rec, charge);
    const std::optional<double> weight = CompositionWeight(composition);
    const double monoisotopic = CompositionMonoisotopicMass(composition);
    if (opts.json) {
        auto entries = nlohmann::json::array();
        for (std::int32_t i = 1; i <= rec.NumAtoms; ++i) {
            entries.push_back({{"atomic_number", rec.AtNum[i]},
                               {"symbol", CElemSymb(rec.AtNum[i])},
                               {"mass_number", rec.AtWgt[i]},
                               {"count", rec.AtCnt[i]}});
        }
        const nlohmann::json out = {
            {"text", opts.text},
            {"entries", entries},
            {"formula", CompositionFormula(composition)},
            {"control_text", TrimRight(FormulaToString(rec, 0))},
            {"control_text_with_masses", TrimRight(FormulaToString(rec, 1))},
            {"weight", weight ? nlohmann::json(*weight) : nlohmann::json(nullptr)},
            {"monoisotopic_mass", monoisotopic},
            {"charge", charge},
            {"nominal_mass", NominalFormulaWeight(rec)},
        };
        std::cout << out.dump(2) << '\n';
        return ExitOk;
    }
    std::cout << "entries\n";
    for (std::int32_t i = 1; i <= rec.NumAtoms; ++i) {
        std::cout << "  " << std::setw(2) << i << "  " << std::left << std::setw(3)
                  << CElemSymb(rec.AtNum[i]) << std::right << "  Z " << std::setw(3)
                  << int{rec.AtNum[i]} << "  mass " << std::setw(3) << int{rec.AtWgt[i]}
                  << "  count " << std::setw(3) << int{rec.AtCnt[i]} << '\n';
    }
    const std::pair<const char*, std::string> rows[] = {
        {"formula", CompositionFormula(composition)},
        {"control text", TrimRight(FormulaToString(rec, 0))},
        {"with masses", TrimRight(FormulaToString(rec, 1))},
        {"weight", weight ? Fixed(*weight, 3) : std::string("-")},
        {"monoisotopic", Fixed(monoisotopic, 5)},
        {"nominal mass", std::to_string(NominalFormulaWeight(rec))},
    };
    for (const auto& [label, value] : rows) {
        std::cout << std::left << std::setw(17) << label << value << '\n';
    }
    if (charge != 0) std::cout << std::left << std::setw(17) << "charge" << charge << '\n';
    return ExitOk;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand(
        "formula",
        "Read a molecular formula as chemists write it (\"C17H24ClNO3\", \"Ca(OH)2\", \"[13C]H4\", "
        "\"CuSO4.5H2O\", \"NH4+\") and weigh it");
    auto opts = std::make_shared<Options>();
    cmd->add_option("text", opts->text, "Formula text")->required();
    cmd->add_flag("--json", opts->json, "Machine-readable output");
    auto* control = cmd->add_flag("--control-syntax", opts->controlSyntax,
                                  "Read the formula control's syntax (\"C2 H6 O1\", \"13C1 H4\", "
                                  "\"C2(O1H1)2\": letters in a row form one symbol, any case)");
    cmd->add_flag("--no-groups", opts->noGroups,
                  "With --control-syntax: do not treat parentheses as groups")
        ->needs(control);
    cmd->add_option("-o,--output", opts->output, "Paint the formula into this PNG file");
    auto* output = cmd->get_option("--output");
    cmd->add_option("--width", opts->width, "Width of the painting in pixels (200)")
        ->check(CLI::Range(1, 4000))
        ->needs(output);
    cmd->add_option("--font-size", opts->fontSize, "Font size in points (12)")
        ->check(CLI::Range(1, 200))
        ->needs(output);
    cmd->add_option("--isotopes", opts->isotopes, "Mass numbers painted: none, special, always")
        ->check(CLI::IsMember({"none", "special", "always"}))
        ->needs(output);
    cmd->add_flag("--as-text", opts->asText, "Paint the text as typed")->needs(output);
    return {cmd, [opts] { return Run(*opts); }};
}

const Registrar registrar("formula", Setup);

}  // namespace
}  // namespace qel::tool
