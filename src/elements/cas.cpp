// CAS registry numbers: check digit, hyphenated text form and parsing.
#include <qel/elements.h>

#include <charconv>
#include <cstddef>
#include <limits>

namespace qel {

// The last digit is the check digit; the others are weighted 1, 2, 3 and so on from the right and
// summed mod 10. For 7732-18-5: 8·1 + 1·2 + 2·3 + 3·4 + 7·5 + 7·6 = 105, which ends in 5, so it
// passes.
bool CheckCASNr(std::int32_t Number) noexcept {
    if (Number < 0) return false;
    const std::int32_t check = Number % 10;
    std::int32_t body = Number / 10;
    std::int32_t sum = 0;
    std::int32_t weight = 1;
    do {
        sum += (body % 10) * weight;
        ++weight;
        body /= 10;
    } while (body > 0);
    return sum % 10 == check;
}

std::string FormatCASNr(std::int32_t Number) {
    if (Number < 0) return {};
    char digits[16];
    const auto res = std::to_chars(digits, digits + sizeof digits, Number);
    const std::string_view text(digits, static_cast<std::size_t>(res.ptr - digits));
    std::string out;
    out.reserve(text.size() + 6);
    // Padding to four digits leaves room for both hyphens: 5 becomes "0005" and then "0-00-5".
    if (text.size() < 4) out.append(4 - text.size(), '0');
    out.append(text);
    out.insert(out.size() - 1, 1, '-');
    // The first insert puts a hyphen before the last digit, and the second puts one before the two
    // digits ahead of it: 7732185 becomes "773218-5" and then "7732-18-5".
    out.insert(out.size() - 4, 1, '-');
    return out;
}

bool ConvertStrToCASNr(const std::string& Text, std::int32_t& Number) noexcept {
    std::string_view text(Text);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);

    std::size_t hyphens = 0;
    std::size_t first = 0;
    std::size_t second = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '-') continue;
        if (hyphens == 0) first = i;
        if (hyphens == 1) second = i;
        ++hyphens;
    }
    // After trimming, exactly two hyphens must remain, with two characters between them and one
    // after the second.
    if (hyphens != 2 || second != first + 3 || second + 2 != text.size()) return false;

    // The digits without the two hyphens, converted as one decimal integer: an optional
    // plus sign, then digits only, within the 32-bit range.
    std::size_t pos = 0;
    if (text[0] == '+') pos = 1;
    std::int64_t value = 0;
    std::size_t ndigits = 0;
    for (; pos < text.size(); ++pos) {
        if (pos == first || pos == second) continue;
        const char c = text[pos];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Accumulating in 64 bits lets the overflow test run after each digit, before the value
        // could wrap.
        if (value > std::numeric_limits<std::int32_t>::max()) return false;
        ++ndigits;
    }
    if (ndigits == 0) return false;
    // Number is written before the check digit is tested, so it changes even when the result is
    // false.
    Number = static_cast<std::int32_t>(value);
    return CheckCASNr(Number);
}

}  // namespace qel
