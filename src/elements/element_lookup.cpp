// Looking an element up by what people type: its symbol or its English name, in any case.
#include <qel/elements.h>

#include <array>
#include <cstddef>

#include "support/ascii.h"

namespace qel {
namespace {

// English names and common spellings that differ from the stored element names.
struct NameAlias {
    std::string_view Name;
    std::int32_t AtNum;
};
constexpr std::array<NameAlias, 8> kAliases = {{
    {"lithium", 3},
    {"fluorine", 9},
    {"aluminium", 13},
    {"sulphur", 16},
    {"vanadium", 23},
    {"caesium", 55},
    {"promethium", 61},
    {"actinium", 89},
}};

constexpr bool EqualsFolded(std::string_view text, std::string_view lowerName) noexcept {
    if (text.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (detail::AsciiLower(text[i]) != lowerName[i]) return false;
    }
    return true;
}

}  // namespace

std::int32_t FindElement(std::string_view Text) noexcept {
    if (Text.empty() || Text.size() > 16) return 0;
    if (Text.size() <= 2) return AtomicNumberAnyCase(Text);
    for (std::int32_t z = 1; z <= NumElements; ++z) {
        if (EqualsFolded(Text, CElemName(z))) return z;
    }
    for (const NameAlias& alias : kAliases) {
        if (EqualsFolded(Text, alias.Name)) return alias.AtNum;
    }
    return 0;
}

}  // namespace qel
