// Helpers shared by the element-data subcommands (element, xray): reading an element from
// the command line and printing numbers without losing digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qel::tool {

// An element given as atomic number ("26"), or symbol or English name in any case ("Fe",
// "fe", "iron", "Lithium"; see FindElement). Returns 0 when the text names no element.
std::int32_t ParseElementArg(const std::string& text);

// A finite decimal number; nullopt for anything else (trailing characters included).
std::optional<double> ParseDoubleArg(const std::string& text);

// Shortest text that reads back as the same double ("55.934934", "12").
std::string FormatNumber(double value);

}  // namespace qel::tool
