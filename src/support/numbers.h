// Whole-token number parsing, the one rule for every reader of text numbers: an optional '+'
// (not followed by a second sign; the structure-file fields also take "+-"), then an integer
// or a decimal/scientific real that runs to the end of the token. Integers must fit 32 bits;
// reals must be finite (no inf or nan). The usual short forms are converted directly, with
// the same result as std::from_chars.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace qel::detail {

// Strips the '+' of a token; false when nothing or a second sign follows it.
inline bool StripPlus(std::string_view& t) noexcept {
    if (t.empty() || t.front() != '+') return !t.empty();
    t.remove_prefix(1);
    return !t.empty() && t.front() != '+' && t.front() != '-';
}

inline bool ParseIntToken(std::string_view t, std::int32_t& Value) noexcept {
    if (!StripPlus(t)) return false;
    // Up to nine digits cannot overflow: read them directly.
    const bool neg = t.front() == '-';
    const std::size_t first = neg ? 1 : 0;
    if (t.size() > first && t.size() - first <= 9) {
        std::int32_t v = 0;
        std::size_t i = first;
        for (; i < t.size(); ++i) {
            const unsigned d = static_cast<unsigned char>(t[i]) - static_cast<unsigned>('0');
            if (d > 9) break;
            v = v * 10 + static_cast<std::int32_t>(d);
        }
        if (i == t.size()) {
            Value = neg ? -v : v;
            return true;
        }
    }
    std::int32_t v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
    Value = v;
    return true;
}

// Plain decimals ("-12.3456") of at most 15 digits: the digits form an exact integer and
// 10^k is exact, so one division gives the correctly rounded value, the same double as
// from_chars. False when the token has another form.
inline bool ParsePlainDecimal(std::string_view t, double& Value) noexcept {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = 0;
    const bool neg = !t.empty() && t.front() == '-';
    if (neg) ++i;
    std::int64_t m = 0;
    int digits = 0;
    int fraction = -1;  // digits after the point; -1 before a point is met
    for (; i < t.size(); ++i) {
        const char c = t[i];
        const unsigned d = static_cast<unsigned char>(c) - static_cast<unsigned>('0');
        if (d <= 9) {
            if (++digits > 15) return false;
            m = m * 10 + static_cast<std::int64_t>(d);
            if (fraction >= 0) ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (digits == 0) return false;
    const double v = static_cast<double>(m) / kPow10[fraction > 0 ? fraction : 0];
    Value = neg ? -v : v;
    return true;
}

inline bool ParseRealToken(std::string_view t, double& Value) noexcept {
    if (!StripPlus(t)) return false;
    // Digits or a point must follow the sign: no inf, nan or second sign.
    const std::size_t i = t.front() == '-' ? 1 : 0;
    if (i >= t.size()) return false;
    const char c = t[i];
    if (!(c >= '0' && c <= '9') && c != '.') return false;
    if (ParsePlainDecimal(t, Value)) return true;
    double v = 0.0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return false;
    Value = v;
    return true;
}

// Integers of the structure-file fields and tokens: as ParseIntToken, except that one '+' may
// stand before a '-' ("+-1" is -1), as these fields always allowed.
inline bool ParseFieldIntToken(std::string_view t, std::int32_t& Value) noexcept {
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (t.empty() || t.front() == '+') return false;
    return ParseIntToken(t, Value);
}

// Reals of the structure-file fields and tokens: as ParseRealToken, except that one '+' may
// stand before a '-' ("+-1.5" is -1.5), as these fields always allowed. Value is unchanged
// when the token is refused.
inline bool ParseFieldRealToken(std::string_view t, double& Value) noexcept {
    if (t.size() >= 2 && t[0] == '+' && t[1] == '-') t.remove_prefix(1);
    return ParseRealToken(t, Value);
}

}  // namespace qel::detail
