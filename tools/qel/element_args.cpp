/*
 * Reads elements and numbers from the command line and prints doubles, all through from_chars and
 * to_chars, which ignore the locale.
 */
#include "element_args.h"

#include <qel/elements.h>

#include <charconv>
#include <cmath>

namespace qel::tool {

std::int32_t ParseElementArg(const std::string& text) {
    if (text.empty()) return 0;
    // Text of digits only is a number, e.g. "26" gives 26, while "0" or "104" gives 0; "+5" goes
    // on to FindElement.
    if (text.find_first_not_of("0123456789") == std::string::npos) {
        std::int32_t z = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), z);
        if (res.ec != std::errc{} || z < 1 || z > NumElements) return 0;
        return z;
    }
    return FindElement(text);
}

std::optional<double> ParseDoubleArg(const std::string& text) {
    double value = 0.0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars does not accept a leading plus.
    if (first != last && *first == '+') ++first;
    const auto res = std::from_chars(first, last, value);
    // Trailing text such as "1.5x", infinity and NaN are all refused.
    if (res.ec != std::errc{} || res.ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatNumber(double value) {
    char buf[32];
    // Without a format, to_chars writes the shortest text that reads back as the same double.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace qel::tool
