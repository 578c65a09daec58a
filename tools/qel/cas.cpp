// qel cas: check, format and parse CAS registry numbers.
#include <qel/elements.h>

#include <charconv>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "command.h"
#include "common.h"

namespace qel::tool {
namespace {

// Check and format share value and json, and parse uses them too. The three pointers let the run
// function tell which subcommand was given.
struct Options {
    std::string value;
    bool json = false;
    CLI::App* check = nullptr;
    CLI::App* format = nullptr;
    CLI::App* parse = nullptr;
};

// A CAS number as a plain non-negative decimal integer (digits only, 32-bit range).
bool ParseNumber(const std::string& text, std::int32_t& number) {
    // The digit test runs first because from_chars would accept a leading '-'. from_chars then
    // fails on values beyond 32 bits, so "99999999999" is rejected too.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), number);
    return res.ec == std::errc{} && res.ptr == text.data() + text.size();
}

// One number, hyphenated, with its verdict in JSON or after the text.
void PrintNumber(std::int32_t number, bool ok, bool json, std::string_view plainVerdict) {
    if (json) {
        std::cout << nlohmann::json{{"number", number},
                                    {"text", FormatCASNr(number)},
                                    {"valid", ok}}
                         .dump()
                  << '\n';
    } else {
        std::cout << FormatCASNr(number) << plainVerdict << '\n';
    }
}

// The exit code follows the check digit. A number with a wrong digit is still printed, with its
// verdict.
int Check(const Options& opts) {
    std::int32_t number = 0;
    if (!ParseNumber(opts.value, number)) {
        Error("not a CAS number: '" + opts.value +
              "' (expected digits without hyphens; use 'qel cas parse' for 7732-18-5)");
        return ExitBadInput;
    }
    const bool ok = CheckCASNr(number);
    PrintNumber(number, ok, opts.json, ok ? ": valid" : ": wrong check digit");
    return ok ? ExitOk : ExitBadInput;
}

// Unlike Check, a wrong check digit only gives a warning: the number is printed and the exit code
// is ExitOk.
int Format(const Options& opts) {
    std::int32_t number = 0;
    if (!ParseNumber(opts.value, number)) {
        Error("not a CAS number: '" + opts.value + "' (expected digits without hyphens)");
        return ExitBadInput;
    }
    const bool ok = CheckCASNr(number);
    PrintNumber(number, ok, opts.json, "");
    if (!ok) Warning("the check digit of " + FormatCASNr(number) + " is wrong");
    return ExitOk;
}

int Parse(const Options& opts) {
    // The code reads an unchanged number as text it could not read, and a changed number with a
    // false result as a wrong check digit.
    constexpr std::int32_t kUnread = -1;
    std::int32_t number = kUnread;
    const bool ok = ConvertStrToCASNr(opts.value, number);
    if (opts.json) {
        nlohmann::json out = {{"text", opts.value}, {"valid", ok}, {"number", nullptr}};
        if (number != kUnread) out["number"] = number;
        // The replace handler puts U+FFFD for invalid UTF-8 in the user's text, where dump would
        // otherwise throw.
        std::cout << out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else if (ok) {
        std::cout << number << '\n';
    }
    if (ok) return ExitOk;
    if (number == kUnread) {
        Error("not a CAS number: '" + opts.value + "' (expected the form 7732-18-5)");
    } else {
        Error("wrong check digit in '" + opts.value + "'");
    }
    return ExitBadInput;
}

Subcommand Setup(CLI::App& app) {
    auto* cmd = app.add_subcommand("cas", "Check, format and parse CAS registry numbers");
    // Exactly one of check, format or parse must be given; "qel cas" alone is a usage error.
    cmd->require_subcommand(1);
    // The shared_ptr keeps the options alive after Setup returns, because the bound options and
    // the run lambda refer to them.
    auto opts = std::make_shared<Options>();
    opts->check = cmd->add_subcommand("check", "Test the check digit of a number (7732185)");
    opts->format = cmd->add_subcommand("format", "Write a number in the hyphenated form");
    opts->parse = cmd->add_subcommand("parse", "Read the hyphenated form (7732-18-5)");
    for (auto* sub : {opts->check, opts->format}) {
        sub->add_option("number", opts->value, "CAS number as digits without hyphens")->required();
        sub->add_flag("--json", opts->json, "Machine-readable output");
    }
    opts->parse->add_option("text", opts->value, "CAS number text")->required();
    opts->parse->add_flag("--json", opts->json, "Machine-readable output");
    // Parse is the fallback: require_subcommand(1) guarantees that one of the three was parsed.
    return {cmd, [opts] {
                if (opts->check->parsed()) return Check(*opts);
                if (opts->format->parsed()) return Format(*opts);
                return Parse(*opts);
            }};
}

// The registrar's constructor adds "cas" to the registry during static initialization.
const Registrar registrar("cas", Setup);

}  // namespace
}  // namespace qel::tool
