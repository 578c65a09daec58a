/*
 * Turns formula text into a TFormulaRec and computes masses from such a record. Parser walks the
 * text once: ParseStandardFormula reads dot-separated parts through Sequence, which recurses for
 * bracketed groups and calls Element and Number for atoms and counts. Counts collect in a map
 * keyed by atomic number and mass number, so repeated elements merge. Only after the whole text
 * parses are they packed into the record's 1-based entries, which FormulaExactMass and
 * FormulaWeight read back, using LabelMass for mass numbers that differ from the element's integer
 * weight.
 */
#include "formula_text.h"

#include <algorithm>
#include <map>
#include <utility>

#include <qel/elements.h>

namespace qel::python {
namespace {

// Bound on any count, multiplier or merged total. Number fails as soon as a value passes it, so
// value * 10 never exceeds about 1e10 and cannot overflow int64.
constexpr std::int64_t kMaxCount = 1'000'000'000;

using Counts = std::map<std::pair<std::int32_t, std::int32_t>, std::int64_t>;  // (Z, mass)

// A cursor over the text plus the first error met. Each step returns false on failure, so callers
// unwind without parsing further.
struct Parser {
    std::string_view text;
    std::size_t pos = 0;
    FormulaTextError error;

    // Only the first failure is kept, so an outer caller's later Fail cannot replace the position
    // of the innermost cause.
    bool Fail(std::string message) {
        if (error.Message.empty()) error = {pos, std::move(message)};
        return false;
    }
    bool AtEnd() const { return pos >= text.size(); }
    // Past the end this returns '\0', which matches no character class, so the scanning loops stop
    // without separate bounds checks.
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }
    static bool Digit(char c) { return c >= '0' && c <= '9'; }
    static bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
    static bool Lower(char c) { return c >= 'a' && c <= 'z'; }

    // Digits at pos as a number (1 when there are none); false on overflow.
    bool Number(std::int64_t& value, bool& given) {
        value = 0;
        given = false;
        while (!AtEnd() && Digit(Peek())) {
            value = value * 10 + (Peek() - '0');
            given = true;
            ++pos;
            // Checked after each digit: "10000000000" fails at its eleventh digit.
            if (value > kMaxCount) return Fail("count too large");
        }
        // A missing count means 1; given lets callers tell "C" apart from an explicit "C0".
        if (!given) value = 1;
        return true;
    }

    // An element symbol (case as written; "D" and "T" for the heavy hydrogens).
    bool Element(std::int32_t& z, std::int32_t& mass) {
        const std::size_t start = pos;
        if (!Upper(Peek())) return Fail("expected an element symbol");
        ++pos;
        // At most one lower-case letter is taken, so "Co" is one symbol while "CO" reads as C
        // followed by O.
        if (Lower(Peek())) ++pos;
        std::string_view sym = text.substr(start, pos - start);
        if (sym == "D" || sym == "T") {
            z = 1;
            mass = sym == "D" ? 2 : 3;
            return true;
        }
        // A zero from AtomicNumber is treated as unknown, and pos is rewound so the error points
        // at the symbol's first letter.
        z = AtomicNumber(sym);
        if (z == 0) {
            pos = start;
            return Fail("unknown element symbol '" + std::string(sym) + "'");
        }
        // Unlabelled atoms store the element's integer weight as mass number, which is how the
        // mass functions below recognise them as natural.
        mass = IntAtWeight(z);
        return true;
    }

    static void Add(Counts& into, const Counts& from, std::int64_t times) {
        // Each count is multiplied before merging: for "(OH)2" the unit {O:1, H:1} adds 2 O and 2
        // H.
        for (const auto& [key, n] : from) into[key] += n * times;
    }

    // A sequence of units with counts, up to a closing bracket, a dot or the end.
    bool Sequence(Counts& out, int depth) {
        bool any = false;
        while (!AtEnd()) {
            const char c = Peek();
            Counts unit;
            if (c == '(' || c == '[') {
                const char close = c == '(' ? ')' : ']';
                ++pos;
                // A digit right after '[' makes it an isotope label; "[Cu(NH3)4]" starts with a
                // letter and is parsed as a group.
                if (c == '[' && Digit(Peek())) {  // an isotope label: [13C]
                    std::int64_t mass = 0;
                    bool given = false;
                    if (!Number(mass, given)) return false;
                    std::int32_t z = 0, natural = 0;
                    if (!Element(z, natural)) return false;
                    // The range matches the uint8_t that the record stores mass numbers in.
                    if (mass < 1 || mass > 255) return Fail("mass number outside 1..255");
                    if (Peek() != ']') return Fail("expected ']' after the isotope");
                    ++pos;
                    unit[{z, static_cast<std::int32_t>(mass)}] = 1;
                } else {
                    if (depth >= 32) return Fail("groups nested too deeply");
                    if (!Sequence(unit, depth + 1)) return false;
                    // A group must close with its own kind of bracket, so "(OH]" fails here.
                    if (Peek() != close) return Fail(std::string("expected '") + close + "'");
                    ++pos;
                }
            } else if (Upper(c)) {
                std::int32_t z = 0, mass = 0;
                if (!Element(z, mass)) return false;
                unit[{z, mass}] = 1;
            } else {
                // Any other character ends the sequence and is left to the caller: a closing
                // bracket for a group, a dot for a part, or a sign for Charge.
                break;
            }
            std::int64_t n = 1;
            bool given = false;
            if (!Number(n, given)) return false;
            // An explicit zero is refused, while an explicit 1 ("C1") is accepted.
            if (given && n == 0) return Fail("count 0");
            Add(out, unit, n);
            any = true;
        }
        // An empty sequence, as in "()" or an empty text, is an error.
        if (!any) return Fail("expected an element symbol or a group");
        return true;
    }

    // A trailing charge: "+", "-", "2+", "+2", "3-", "++".
    bool Charge(std::int32_t& charge) {
        charge = 0;
        if (AtEnd()) return true;
        const std::size_t start = pos;
        std::int64_t n = 0;
        bool given = false;
        if (!Number(n, given)) return false;
        const char sign = Peek();
        if (sign != '+' && sign != '-') {
            pos = start;
            return Fail("unexpected character");
        }
        std::int64_t repeat = 0;
        while (Peek() == sign) {
            ++repeat;
            ++pos;
        }
        // Traces: "+" gives n 1; "+2" gives n 2 from the digits after the sign; "++" gives n 2
        // from the repeat; "2+" gives n 2; "2++" fails below.
        if (!given && repeat == 1) {
            std::int64_t after = 1;
            bool afterGiven = false;
            if (!Number(after, afterGiven)) return false;
            n = after;
        } else if (!given) {
            n = repeat;
        } else if (repeat != 1) {
            return Fail("unexpected character");
        }
        // The charge must end the text, so "Na+Cl" fails here.
        if (!AtEnd()) return Fail("unexpected character after the charge");
        if (n > 127) return Fail("charge too large");
        charge = static_cast<std::int32_t>(sign == '+' ? n : -n);
        return true;
    }
};

// Exact masses of the isotopes that labelled formulas use most (AME2020).
double LabelMass(std::int32_t z, std::int32_t mass) {
    struct Entry {
        std::int32_t Z, Mass;
        double Exact;
    };
    static constexpr Entry kTable[] = {
        {1, 2, 2.01410177812},   {1, 3, 3.01604928132},   {6, 13, 13.00335483507},
        {6, 14, 14.00324198843}, {7, 15, 15.00010889888}, {8, 17, 16.99913175650},
        {8, 18, 17.99915961286}, {16, 34, 33.967867004},  {17, 37, 36.965902602},
        {35, 81, 80.916287},     {15, 32, 31.97390764},   {53, 125, 124.9046294},
    };
    // A return of 0.0 means the pair is not listed; FormulaExactMass treats that as unknown and
    // FormulaWeight falls back to the mass number.
    for (const Entry& e : kTable) {
        if (e.Z == z && e.Mass == mass) return e.Exact;
    }
    return 0.0;
}

}  // namespace

bool ParseStandardFormula(std::string_view Text, TFormulaRec& Formula, std::int32_t& Charge,
                          FormulaTextError& Error) {
    Parser p;
    p.text = Text;
    Counts total;
    // Parts joined by '.' or the middle dot (UTF-8 C2 B7), each with an optional multiplier.
    for (;;) {
        // In "CuSO4.5H2O" the part after the dot starts with the multiplier 5, which applies to
        // the whole H2O part.
        std::int64_t times = 1;
        bool given = false;
        // A failing step has already recorded its error; the loop only stops, and the check after
        // it reports the error.
        if (!p.Number(times, given)) break;
        if (given && times == 0) {
            p.Fail("multiplier 0");
            break;
        }
        Counts part;
        if (!p.Sequence(part, 0)) break;
        Parser::Add(total, part, times);
        if (p.Peek() == '.') {
            ++p.pos;
            continue;
        }
        // The middle dot is two bytes in UTF-8, so it is matched as a pair.
        if (p.text.substr(p.pos, 2) == "\xC2\xB7") {
            p.pos += 2;
            continue;
        }
        // Whatever follows the last part must be a charge; its result is not checked because any
        // failure is already in p.error.
        p.Charge(Charge);
        break;
    }
    if (!p.error.Message.empty()) {
        Error = p.error;
        return false;
    }
    TFormulaRec rec;
    for (const auto& [key, count] : total) {
        // Multipliers and nesting can push a merged total past kMaxCount even when every written
        // number is within it; the error position is then the end of the text.
        if (count > kMaxCount) {
            Error = {Text.size(), "count too large"};
            return false;
        }
        // Counts above 255 are split into entries with the same key: 600 carbons become 255, 255
        // and 90, using three slots.
        for (std::int64_t left = count; left > 0; left -= 255) {
            if (rec.NumAtoms == MaxFormulaEntries) {
                Error = {Text.size(), "more than 20 formula entries"};
                return false;
            }
            // Entries are 1-based, so NumAtoms is incremented before it indexes the arrays.
            ++rec.NumAtoms;
            rec.AtNum[rec.NumAtoms] = static_cast<std::uint8_t>(key.first);
            rec.AtWgt[rec.NumAtoms] = static_cast<std::uint8_t>(key.second);
            rec.AtCnt[rec.NumAtoms] = static_cast<std::uint8_t>(left > 255 ? 255 : left);
        }
    }
    Formula = rec;
    return true;
}

bool FormulaExactMass(const TFormulaRec& Formula, double& Mass) {
    Mass = 0.0;
    // The bound is clamped to MaxFormulaEntries, so a larger NumAtoms cannot index past the
    // arrays.
    for (std::int32_t i = 1; i <= std::min(Formula.NumAtoms, MaxFormulaEntries); ++i) {
        const std::int32_t z = Formula.AtNum[i], m = Formula.AtWgt[i];
        // A mass number equal to the integer weight means natural abundance and takes
        // ExactAtWeight; any other needs a LabelMass entry, and a missing entry makes the whole
        // mass unknown.
        const double each = m == IntAtWeight(z) ? ExactAtWeight(z) : LabelMass(z, m);
        if (each == 0.0) return false;
        Mass += each * Formula.AtCnt[i];
    }
    return true;
}

double FormulaWeight(const TFormulaRec& Formula) {
    double w = 0.0;
    for (std::int32_t i = 1; i <= std::min(Formula.NumAtoms, MaxFormulaEntries); ++i) {
        const std::int32_t z = Formula.AtNum[i], m = Formula.AtWgt[i];
        double each = ChemAtWeight(z);
        if (m != IntAtWeight(z)) {
            each = LabelMass(z, m);
            // Unlike FormulaExactMass, an unlisted isotope still contributes, approximated by its
            // mass number, so this function has no failure case.
            if (each == 0.0) each = m;
        }
        w += each * Formula.AtCnt[i];
    }
    return w;
}

}  // namespace qel::python
