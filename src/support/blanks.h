// Blanks in text: the space and the tab (line ends are not blanks).
#pragma once

#include <string_view>

namespace qel::detail {

inline bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

// S without its leading and trailing blanks.
inline std::string_view StripBlanks(std::string_view s) noexcept {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace qel::detail
