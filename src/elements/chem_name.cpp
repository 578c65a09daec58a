// Chemical name compression: dictionary fragments replaced by single code bytes 128..255.
#include <qel/elements.h>

#include <array>
#include <bitset>
#include <cstddef>
#include <cstring>

#include "support/ascii.h"

namespace qel {
namespace {

constexpr int kFirstCode = 128;

// Fragment of code 128 + i; longest first, which is also the order compression tries them.
// clang-format off
constexpr std::array<std::string_view, NumChemNameFragments> kFragments = {
    "benzoyl", "deutero", "methoxy", "hydroxy", "bicyclo", "aldehyd", "phospho", "carboxy",  // 128-135
    "mercapt", "salicyl", "benzyl", "methyl", "propyl", "naphth", "ethoxy", "sulfid",  // 136-143
    "phenyl", "acetyl", "formyl", "anthra", "chinon", "pentyl", "heptyl", "saeure",  // 144-151
    "nitril", "nitrid", "phosph", "sulfon", "pyrrol", "phthal", "styrol", "erythr",  // 152-159
    "butyl", "ethyl", "indol", "nitro", "amino", "chlor", "ether", "fluor",  // 160-167
    "allyl", "tetra", "penta", "hepta", "furan", "hydro", "cyano", "hexyl",  // 168-175
    "octyl", "epoxy", "cyclo", "ester", "inden", "pyren", "lacto", "menth",  // 176-183
    "silic", "quino", "piper", "malon", "stear", "xanth", "xylol", "vinyl",  // 184-191
    "ortho", "ammon", "thren", "alpha", "gamma", "gluc", "brom", "imid",  // 192-199
    "mono", "hexa", "octa", "nona", "deca", "glyc", "thio", "carb",  // 200-207
    "oxim", "dien", "semi", "acid", "tolu", "tert", "anil", "para",  // 208-215
    "meta", "acet", "pyri", "oxid", "amid", "amin", "phen", "benz",  // 216-223
    "oxal", "keto", "prop", "tere", "prog", "terp", "quin", "meth",  // 224-231
    "imin", "fruc", "ilid", "hydr", "beta", "oxy", "per", "ose",  // 232-239
    "oyl", "iod", "lin", "sil", "tri", "iso", "oxo", "bis",  // 240-247
    "azo", "yl", "on", "en", "an", "ol", "di", "in",  // 248-255
};
// clang-format on

constexpr bool DictionaryWellFormed() {
    for (std::size_t i = 0; i < kFragments.size(); ++i) {
        const auto f = kFragments[i];
        if (f.empty() || f.size() > 7) return false;
        if (i > 0 && f.size() > kFragments[i - 1].size()) return false;
        for (const char c : f) {
            if (c < 'a' || c > 'z') return false;
        }
    }
    return true;
}
static_assert(DictionaryWellFormed(), "name dictionary: fragments must be a-z, longest first");

// Replaces every occurrence of Frag, scanning left to right, by the byte Code. A code byte is
// never a letter, so no later match can overlap an earlier replacement: this is the same as
// replacing the first occurrence again and again while one is left.
void ReplaceFragment(std::string& s, std::string_view frag, char code) {
    std::size_t in = s.find(frag);
    if (in == std::string::npos) return;
    std::size_t out = in;
    for (;;) {
        s[out++] = code;
        in += frag.size();
        const std::size_t next = s.find(frag, in);
        const std::size_t end = next == std::string::npos ? s.size() : next;
        if (end > in) std::memmove(&s[out], &s[in], end - in);
        out += end - in;
        in = end;
        if (next == std::string::npos) break;
    }
    s.resize(out);
}

}  // namespace

std::string_view ChemNameFragment(std::int32_t Code) noexcept {
    if (Code < kFirstCode || Code >= kFirstCode + NumChemNameFragments) return {};
    return kFragments[static_cast<std::size_t>(Code - kFirstCode)];
}

std::string CompressChemName(const std::string& Name) {
    std::string s = Name;
    // Letter pairs present in the name. Replacing a fragment puts a non-letter between its
    // neighbours, so no pair ever appears later: a fragment whose first or last pair is
    // missing cannot occur and is skipped without a scan.
    std::bitset<26 * 26> pairs;
    int prev = -1;
    for (char& c : s) {
        c = detail::AsciiLower(c);
        const int letter = c >= 'a' && c <= 'z' ? c - 'a' : -1;
        if (prev >= 0 && letter >= 0) pairs.set(static_cast<std::size_t>(prev * 26 + letter));
        prev = letter;
    }
    if (pairs.none()) return s;
    const auto pair = [](char a, char b) {
        return static_cast<std::size_t>((a - 'a') * 26 + (b - 'a'));
    };
    for (std::size_t i = 0; i < kFragments.size(); ++i) {
        const std::string_view frag = kFragments[i];
        if (s.size() < frag.size()) continue;
        if (!pairs.test(pair(frag[0], frag[1]))) continue;
        if (!pairs.test(pair(frag[frag.size() - 2], frag[frag.size() - 1]))) continue;
        ReplaceFragment(s, frag, static_cast<char>(kFirstCode + static_cast<int>(i)));
    }
    return s;
}

std::string DeCompressChemName(const std::string& Name) {
    std::size_t size = 0;
    for (const char c : Name) {
        const auto b = static_cast<unsigned char>(c);
        size += b >= kFirstCode ? kFragments[b - kFirstCode].size() : 1;
    }
    std::string out;
    out.reserve(size);
    for (const char c : Name) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= kFirstCode) {
            out.append(kFragments[b - kFirstCode]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace qel
