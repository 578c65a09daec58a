/*
 * Rewrites one V2000-style record without its foldable explicit hydrogens, so the record can be
 * handed to the normal reader in place of the original. FoldHydrogens checks the counts line,
 * reads each atom line through CutAtomLine and each bond line through CutBond, and tracks per atom
 * its bond count, its last bond partner and whether it may fold. Atoms named in "M  CHG", "M  ISO"
 * or "M  RAD" lines are then barred from folding. Kept atoms get dense new numbers, and the record
 * is rebuilt with the counts, bond and property lines renumbered. LineMap records the original
 * file line of each output line.
 */
#include "fold_hydrogens.h"

#include <cstdio>

#include <qel/elements.h>

#include "line_cursor.h"
#include "mdl_common.h"

namespace qel::detail {

namespace {

// Whitespace-separated tokens of a line.
std::vector<std::string_view> Tokens(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && IsBlank(s[i])) ++i;
        std::size_t j = i;
        while (j < s.size() && !IsBlank(s[j])) ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

struct Bond {
    std::int32_t A = 0, B = 0, Type = 0;
    std::string_view Rest;  // the line after the three fields
};

// The three fields of a bond line: by their columns 1-3, 4-6 and 7-9 when each holds a whole
// number (atom numbers of three digits run together as tokens), otherwise its first three
// tokens.
bool CutBond(std::string_view line, Bond& b) {
    // The column path needs the line to be exactly nine characters or to have a blank in column
    // 10, so "100101  1" reads as atoms 100 and 101 with type 1, where tokens would give "100101"
    // and "1".
    if (line.size() >= 9 && (line.size() == 9 || IsBlank(line[9]))) {
        std::int32_t v[3];
        bool whole = true;
        for (std::size_t f = 0; f < 3 && whole; ++f)
            whole = ParseFieldIntToken(StripBlanks(line.substr(3 * f, 3)), v[f]);
        if (whole) {
            b = {v[0], v[1], v[2], line.substr(9)};
            return true;
        }
    }
    const auto tok = Tokens(line);
    if (tok.size() < 3 || !ParseFieldIntToken(tok[0], b.A) || !ParseFieldIntToken(tok[1], b.B) ||
        !ParseFieldIntToken(tok[2], b.Type))
        return false;
    // The tokens are views into line, so the pointer difference is the offset just past the third
    // field, and Rest keeps everything after it.
    const std::size_t end = static_cast<std::size_t>(tok[2].data() + tok[2].size() - line.data());
    b.Rest = line.substr(end);
    return true;
}

void Append(std::string& text, std::vector<std::int64_t>& map, std::int64_t fileLine,
            std::string_view line) {
    text.append(line);
    text.push_back('\n');
    map.push_back(fileLine);
}

// "%3d" right-aligns the value in three columns, for example 7 becomes "  7", matching the fixed
// fields of counts and bond lines.
std::string Int3(std::int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d", static_cast<int>(v));
    return buf;
}

}  // namespace

bool FoldHydrogens(const std::vector<std::string_view>& Lines, std::int64_t FirstLine,
                   std::string& Text, std::vector<std::int64_t>& LineMap,
                   std::int32_t& AtomsBefore) {
    if (Lines.size() < 4) return false;
    const std::string_view counts = Lines[3];
    if (counts.find("V3000") != counts.npos) return false;
    const std::int32_t a = FieldInt(Columns(counts, 1, 3));
    const std::int32_t b = FieldInt(Columns(counts, 4, 6));
    // Both counts must fit their three-column fields, and a record with no atom has nothing to
    // fold.
    if (a < 1 || a > 999 || b < 0 || b > 999) return false;
    const std::size_t atomStart = 4, bondStart = atomStart + static_cast<std::size_t>(a);
    const std::size_t propStart = bondStart + static_cast<std::size_t>(b);
    // Every atom and bond line must be present, and a "$$$$" inside them means the record is cut
    // short, so it is left for the reader to report.
    if (Lines.size() < propStart) return false;
    for (std::size_t i = 0; i < propStart; ++i) {
        if (IsSDRecordEnd(Lines[i])) return false;
    }

    // The arrays are indexed by 1-based atom number, and slot 0 stays zero, so a partner of 0
    // counts as neither hydrogen nor charged.
    const std::size_t n = static_cast<std::size_t>(a) + 1;
    // charged: a charge code or a charge, isotope or radical entry (implicit hydrogens are
    // counted by the standard valence of an uncharged atom, so an explicit hydrogen on a
    // charged atom stays where it is).
    std::vector<std::uint8_t> hydrogen(n, 0), candidate(n, 0), degree(n, 0), charged(n, 0);
    std::vector<std::int32_t> partner(n, 0);
    for (std::int32_t k = 1; k <= a; ++k) {
        const AtomFields f = CutAtomLine(Lines[atomStart + static_cast<std::size_t>(k - 1)]);
        if (!f.Numeric) return false;
        // hydrogen marks any symbol of atomic number 1 and so blocks folding onto it, while only
        // the literal "H" can itself become a candidate.
        hydrogen[static_cast<std::size_t>(k)] = AtomicNumber(f.Symbol) == 1;
        charged[static_cast<std::size_t>(k)] = f.ChargeCode != 0;
        candidate[static_cast<std::size_t>(k)] =
            f.Symbol == "H" && f.MassDiff == 0 && f.ChargeCode == 0;
    }
    std::vector<Bond> bonds(static_cast<std::size_t>(b));
    for (std::int32_t j = 0; j < b; ++j) {
        Bond& bond = bonds[static_cast<std::size_t>(j)];
        if (!CutBond(Lines[bondStart + static_cast<std::size_t>(j)], bond)) return false;
        if (bond.A < 1 || bond.A > a || bond.B < 1 || bond.B > a || bond.A == bond.B) return false;
        for (auto [p, q] : {std::pair{bond.A, bond.B}, std::pair{bond.B, bond.A}}) {
            const auto i = static_cast<std::size_t>(p);
            // The count saturates instead of wrapping the byte, so a busy atom never looks like a
            // single-bonded one.
            if (degree[i] < 255) ++degree[i];
            // Only the last partner is kept, which is enough because folding requires exactly one
            // bond.
            partner[i] = q;
            // A double or any non-single bond disqualifies both of its ends.
            if (bond.Type != 1) candidate[i] = 0;
        }
        // A hydrogen on a stereo bond (wedge, hash) carries the configuration: it stays.
        if (FieldInt(Columns(Lines[bondStart + static_cast<std::size_t>(j)], 10, 12)) != 0) {
            candidate[static_cast<std::size_t>(bond.A)] = 0;
            candidate[static_cast<std::size_t>(bond.B)] = 0;
        }
    }
    // Atoms named by charge, isotope and radical lines keep their place.
    std::size_t end = propStart;
    for (; end < Lines.size(); ++end) {
        const std::string_view line = Lines[end];
        // end marks where the property block stops, so only lines before it are renumbered later.
        if (IsSDRecordEnd(line) || line.rfind("M  END", 0) == 0) break;
        if (line.rfind("M  CHG", 0) != 0 && line.rfind("M  ISO", 0) != 0 &&
            line.rfind("M  RAD", 0) != 0)
            continue;
        const auto tok = Tokens(line.substr(6));
        // After the six-column key, token 0 is the entry count and the tokens at odd positions are
        // atom numbers, each followed by its value.
        for (std::size_t t = 1; t < tok.size(); t += 2) {
            std::int32_t atom = 0;
            if (ParseFieldIntToken(tok[t], atom) && atom >= 1 && atom <= a) {
                candidate[static_cast<std::size_t>(atom)] = 0;
                charged[static_cast<std::size_t>(atom)] = 1;
            }
        }
    }

    std::vector<std::int32_t> newIndex(n, 0);
    std::int32_t kept = 0;
    for (std::int32_t k = 1; k <= a; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const auto p = static_cast<std::size_t>(partner[i]);
        // For example, in H2 each hydrogen's partner is a hydrogen, so neither folds, and a
        // hydrogen on an "M  CHG" atom stays.
        const bool fold =
            candidate[i] != 0 && degree[i] == 1 && hydrogen[p] == 0 && charged[p] == 0;
        // Kept atoms are renumbered densely in file order: atoms C, H, O with H folded become C =
        // 1 and O = 2, and 0 marks a dropped atom.
        newIndex[i] = fold ? 0 : ++kept;
    }
    // Returning here leaves Text, LineMap and AtomsBefore untouched.
    if (kept == a) return false;

    std::string text;
    std::vector<std::int64_t> map;
    auto fileLine = [&](std::size_t i) { return FirstLine + static_cast<std::int64_t>(i); };
    for (std::size_t i = 0; i < 3; ++i) Append(text, map, fileLine(i), Lines[i]);
    std::int32_t keptBonds = 0;
    for (const Bond& bond : bonds) {
        keptBonds += newIndex[static_cast<std::size_t>(bond.A)] != 0 &&
                     newIndex[static_cast<std::size_t>(bond.B)] != 0;
    }
    // The new counts go in columns 1-6, and everything from column 7 on is copied unchanged.
    Append(text, map, fileLine(3),
           Int3(kept) + Int3(keptBonds) + std::string(counts.size() > 6 ? counts.substr(6) : ""));
    for (std::int32_t k = 1; k <= a; ++k) {
        if (newIndex[static_cast<std::size_t>(k)] == 0) continue;
        const std::size_t i = atomStart + static_cast<std::size_t>(k - 1);
        Append(text, map, fileLine(i), Lines[i]);
    }
    for (std::size_t j = 0; j < bonds.size(); ++j) {
        const Bond& bond = bonds[j];
        const std::int32_t p = newIndex[static_cast<std::size_t>(bond.A)];
        const std::int32_t q = newIndex[static_cast<std::size_t>(bond.B)];
        if (p == 0 || q == 0) continue;
        // Bonds to a folded hydrogen are dropped, and the rest of each kept bond line, such as the
        // stereo field, follows the three rewritten fields.
        Append(text, map, fileLine(bondStart + j),
               Int3(p) + Int3(q) + Int3(bond.Type) + std::string(bond.Rest));
    }
    for (std::size_t i = propStart; i < Lines.size(); ++i) {
        const std::string_view line = Lines[i];
        const bool renumber = i < end && (line.rfind("M  CHG", 0) == 0 ||
                                          line.rfind("M  ISO", 0) == 0 ||
                                          line.rfind("M  RAD", 0) == 0);
        if (!renumber) {
            Append(text, map, fileLine(i), line);
            continue;
        }
        const auto tok = Tokens(line.substr(6));
        std::string out(line.substr(0, 6));
        // Every atom these lines name was barred from folding, so its newIndex is never 0, and the
        // entry count in token 0 stays valid.
        for (std::size_t t = 0; t < tok.size(); ++t) {
            std::int32_t v = 0;
            const bool atomField = t % 2 == 1;
            if (atomField && ParseFieldIntToken(tok[t], v) && v >= 1 && v <= a) {
                out += " " + Int3(newIndex[static_cast<std::size_t>(v)]);
            } else if (ParseFieldIntToken(tok[t], v)) {
                // Token 0 gets no leading space, so the count fills columns 7-9, and each later
                // field takes four columns (" " plus three), keeping the fixed layout.
                out += (t == 0 ? "" : " ") + Int3(v);
            } else {
                out += " ";
                out.append(tok[t]);
            }
        }
        Append(text, map, fileLine(i), out);
    }
    // The outputs are assigned only after the whole record has been rebuilt.
    Text = std::move(text);
    LineMap = std::move(map);
    AtomsBefore = a;
    return true;
}

}  // namespace qel::detail
