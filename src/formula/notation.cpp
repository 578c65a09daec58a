// Formulas as chemists write them: "C17H24ClNO3", "Ca(OH)2", "[Cu(NH3)4]SO4", "[13C]H4",
// "D2O", "CuSO4.5H2O", "SO4 2-".
//
// The text is read left to right into a flat list of items (element, mass number, count, the
// byte where the item starts). A group remembers where its items begin; its closing bracket
// multiplies them by the group's count, and a component's leading number multiplies all
// items of the component. At the end the items are merged by element and mass number, in
// the order of their first appearance, into the formula record.
#include <qel/elements.h>
#include <qel/formula.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/blanks.h"

namespace qel {
namespace {

// Keeps every product and sum of counts inside int64. Counts above 255 are rejected later in Merge
// and charge sizes in SplitCharge, so the cap never reaches the record.
constexpr std::int64_t kNumberCap = 1'000'000'000;  // numbers and products stop growing here
constexpr std::size_t kMaxDepth = 64;               // nested groups

// One element occurrence as read, before merging. Count already includes the group multipliers
// applied so far, and Pos is its starting byte for error messages.
struct Item {
    std::int32_t AtNum;
    std::int32_t MassNum;
    std::int64_t Count;
    std::size_t Pos;
};

// FirstItem indexes the first item inside the bracket, and closing multiplies FItems from there to
// the end; Pos is the opening bracket's byte.
struct Group {
    std::size_t FirstItem;
    char Close;  // ')' or ']'
    std::size_t Pos;
};

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
using detail::IsBlank;

// A zero operand returns at once, which also avoids dividing by a zero b. Otherwise a > cap / b
// catches overflow before it happens: 3 × 400,000,000 gives the cap because 3 > 2.
std::int64_t CappedProduct(std::int64_t a, std::int64_t b) noexcept {
    if (a == 0 || b == 0) return 0;
    return a > kNumberCap / b ? kNumberCap : a * b;
}

class NotationParser {
  public:
    // The text is held as a view, so it must outlive the parser; ParseFormula keeps both within
    // one call.
    explicit NotationParser(std::string_view text) : FT(text) {}

    // Merge runs only after Parse succeeds. Formula and charge are written only on success, and
    // the error only on failure when a pointer is given.
    bool Run(TFormulaRec& formula, std::int32_t& charge, FormulaParseError* error) {
        const bool ok = Parse() && Merge(formula);
        if (ok) {
            charge = FCharge;
        } else if (error != nullptr) {
            error->Position = FErrPos;
            error->Message = FErrMsg;
        }
        return ok;
    }

  private:
    bool Fail(std::size_t pos, std::string message) {
        FErrPos = pos;
        FErrMsg = std::move(message);
        return false;
    }

    // FEnd may sit before the text's end once a charge is split off, so reads stop there.
    bool AtEnd() const noexcept { return FP >= FEnd; }
    char Peek() const noexcept { return AtEnd() ? '\0' : FT[FP]; }
    void SkipBlanks() noexcept {
        while (!AtEnd() && IsBlank(FT[FP])) ++FP;
    }

    // Digits at the position as a number (0 when there are none; capped).
    std::int64_t Number() noexcept {
        std::int64_t v = 0;
        while (!AtEnd() && IsDigit(FT[FP])) {
            // v is at most 1e9 before each step, so v × 10 + 9 fits int64 before the cap applies.
            v = std::min<std::int64_t>(v * 10 + (FT[FP] - '0'), kNumberCap);
            ++FP;
        }
        return v;
    }

    // A count after an element or a group: 1 when no digit follows.
    bool Count(std::int64_t& count) {
        count = 1;
        if (!IsDigit(Peek())) return true;
        const std::size_t at = FP;
        count = Number();
        // "H0" or "(OH)0" fail here, pointing at the digit.
        if (count == 0) return Fail(at, "a count of 0");
        return true;
    }

    // Splits a trailing charge off the text: signs ("+", "--"), a sign and its size ("+2"), or
    // a size and a sign after a blank, '^' or ']' ("SO4 2-", "SO4^2-", "[Fe(CN)6]4-"). Digits
    // directly after a symbol or ')' stay a count: "NH4+" is NH4 with charge +1.
    bool SplitCharge() {
        // In "SO4 2-" the sign run is one '-' and the digit run "2" follows a blank, so it is the
        // size and FEnd drops back to the end of "SO4". In "NH4+" the '4' follows 'H', so d is
        // reset and the single sign gives charge +1.
        std::size_t e = FEnd;
        if (e == 0) return true;
        const char last = FT[e - 1];
        std::size_t signEnd = e;
        std::int64_t size = 0;
        char sign = '\0';
        if (last == '+' || last == '-') {
            sign = last;
            std::size_t s = e;
            while (s > 0 && FT[s - 1] == sign) --s;
            const std::size_t signs = e - s;
            std::size_t d = s;
            while (d > 0 && IsDigit(FT[d - 1])) --d;
            const bool separated =
                d > 0 && (IsBlank(FT[d - 1]) || FT[d - 1] == '^' || FT[d - 1] == ']');
            if (!separated) d = s;  // the digits are a count
            if (d < s && signs > 1)
                return Fail(d, "a charge is written \"2+\" or \"++\", not both");
            if (d < s) {
                for (std::size_t i = d; i < s; ++i)
                    size = std::min<std::int64_t>(size * 10 + (FT[i] - '0'), kNumberCap);
            } else {
                // Without a separated size, each repeated sign adds one: "SO4--" gives -2.
                size = static_cast<std::int64_t>(signs);
            }
            signEnd = d;
        } else if (IsDigit(last)) {
            std::size_t d = e;
            while (d > 0 && IsDigit(FT[d - 1])) --d;
            if (d == 0 || (FT[d - 1] != '+' && FT[d - 1] != '-')) return true;
            sign = FT[d - 1];
            for (std::size_t i = d; i < e; ++i)
                size = std::min<std::int64_t>(size * 10 + (FT[i] - '0'), kNumberCap);
            signEnd = d - 1;
        } else {
            return true;
        }
        // Sizes are capped while read, so a very long size fails as beyond 255 rather than
        // overflowing.
        if (size == 0) return Fail(signEnd, "a charge of 0");
        if (size > 255) return Fail(signEnd, "a charge beyond 255");
        FCharge = static_cast<std::int32_t>(sign == '-' ? -size : size);
        // a blank or '^' may stand before the charge
        if (signEnd > 0 && (IsBlank(FT[signEnd - 1]) || FT[signEnd - 1] == '^')) --signEnd;
        // Text that is only a charge, such as "+" or "^2-", fails because nothing remains before
        // it.
        if (signEnd == 0 || FT[signEnd - 1] == '^')
            return Fail(signEnd, "no formula before the charge");
        FEnd = signEnd;
        while (FEnd > 0 && IsBlank(FT[FEnd - 1])) --FEnd;
        return true;
    }

    // "[13C]", "[2H]": true with the isotope read; false (position unchanged) when the bracket
    // does not hold a mass number and a symbol only.
    bool Isotope(bool& taken) {
        // A bracket not followed by a digit is left to Parse as a group opener, with taken false.
        // Once a digit is seen, anything but a mass number, a symbol and ']' is an error, and
        // IsotopeMass must know the isotope.
        taken = false;
        std::size_t q = FP + 1;
        if (q >= FEnd || !IsDigit(FT[q])) return true;
        std::int64_t mass = 0;
        while (q < FEnd && IsDigit(FT[q]))
            mass = std::min<std::int64_t>(mass * 10 + (FT[q++] - '0'), kNumberCap);
        if (q >= FEnd || !IsUpper(FT[q]))
            return Fail(q, "expected an element symbol after the mass number");
        const std::size_t symPos = q;
        std::size_t len = 1;
        if (q + 1 < FEnd && IsLower(FT[q + 1])) len = 2;
        const std::int32_t z = AtomicNumber(FT.substr(symPos, len));
        if (z == 0)
            return Fail(symPos,
                        "unknown element symbol '" + std::string(FT.substr(symPos, len)) + "'");
        q += len;
        if (q >= FEnd || FT[q] != ']') return Fail(q, "expected ']' after the isotope");
        if (IsotopeMass(z, static_cast<std::int32_t>(mass)) == 0.0) {
            return Fail(FP + 1,
                        "no isotope " + std::to_string(mass) + " of " + CElemSymb(z) + " is known");
        }
        const std::size_t at = FP;
        FP = q + 1;
        std::int64_t count = 1;
        if (!Count(count)) return false;
        FItems.push_back({z, static_cast<std::int32_t>(mass), count, at});
        taken = true;
        return true;
    }

    bool Element() {
        const std::size_t at = FP;
        std::size_t len = 1;
        if (FP + 1 < FEnd && IsLower(FT[FP + 1])) len = 2;
        std::int32_t z = AtomicNumber(FT.substr(FP, len));
        if (z == 0 && len == 2) {
            // "Dy" is dysprosium; a lone "D" or "T" before a lower-case letter is not accepted
            return Fail(at, "unknown element symbol '" + std::string(FT.substr(FP, len)) + "'");
        }
        std::int32_t mass = 0;
        // When the lookup finds no element for a single D or T, the letter is read as hydrogen
        // with mass number 2 or 3.
        if (z == 0 && len == 1 && (FT[FP] == 'D' || FT[FP] == 'T')) {
            z = 1;
            mass = FT[FP] == 'D' ? 2 : 3;
        }
        if (z == 0)
            return Fail(at, "unknown element symbol '" + std::string(FT.substr(FP, len)) + "'");
        // Plain symbols carry the element's IntAtWeight as mass number, so Merge joins them with a
        // bracketed isotope only when the two numbers are equal.
        if (mass == 0) mass = IntAtWeight(z);
        FP += len;
        std::int64_t count = 1;
        if (!Count(count)) return false;
        FItems.push_back({z, mass, count, at});
        return true;
    }

    bool Parse() {
        // Blanks are trimmed from both ends before the charge is split, so "SO4 2-  " still finds
        // its sign.
        FEnd = FT.size();
        while (FP < FEnd && IsBlank(FT[FP])) ++FP;
        while (FEnd > FP && IsBlank(FT[FEnd - 1])) --FEnd;
        if (!SplitCharge()) return false;
        if (FP >= FEnd) return Fail(FP, "no formula");
        std::vector<Group> groups;
        std::size_t componentFirst = 0;
        std::int64_t componentMult = 1;
        bool expectMultiplier = true;  // a component may start with a number
        while (true) {
            SkipBlanks();
            if (AtEnd()) break;
            const char c = FT[FP];
            // A leading number multiplies a whole component, but only before the component's first
            // item and outside any group: in "CuSO4.5H2O" the 5 multiplies H and O.
            if (expectMultiplier && FItems.size() == componentFirst && groups.empty() &&
                IsDigit(c)) {
                const std::size_t at = FP;
                componentMult = Number();
                expectMultiplier = false;
                if (componentMult == 0) return Fail(at, "a multiplier of 0");
                SkipBlanks();
                if (AtEnd()) return Fail(FP, "expected a formula after the multiplier");
                continue;
            }
            // A '.' or the two-byte sequence tested here ends a component. Its items take
            // componentMult, and the next component may start with its own number.
            if (c == '.' || (c == '\xC2' && FP + 1 < FEnd && FT[FP + 1] == '\xB7')) {
                if (!groups.empty())
                    return Fail(FP, "'" + std::string(1, groups.back().Close == ')' ? '(' : '[') +
                                        "' is not closed");
                if (FItems.size() == componentFirst) return Fail(FP, "expected an element symbol");
                for (std::size_t i = componentFirst; i < FItems.size(); ++i)
                    FItems[i].Count = CappedProduct(FItems[i].Count, componentMult);
                FP += c == '.' ? 1 : 2;
                componentFirst = FItems.size();
                componentMult = 1;
                expectMultiplier = true;
                SkipBlanks();
                if (AtEnd()) return Fail(FP, "expected a formula after the separator");
                continue;
            }
            if (c == '(' || c == '[') {
                if (c == '[') {
                    bool taken = false;
                    // "[13C]" is taken as an isotope, while "[Cu(NH3)4]" falls through to a group;
                    // an isotope error ends the parse.
                    if (!Isotope(taken)) return false;
                    if (taken) continue;
                }
                if (groups.size() >= kMaxDepth) return Fail(FP, "groups nested too deeply");
                groups.push_back({FItems.size(), c == '(' ? ')' : ']', FP});
                ++FP;
                continue;
            }
            if (c == ')' || c == ']') {
                // Brackets must close in the order they opened, so "(]" fails at the ']'.
                if (groups.empty() || groups.back().Close != c) {
                    return Fail(FP, std::string("unexpected '") + c + "'");
                }
                const Group g = groups.back();
                groups.pop_back();
                if (FItems.size() == g.FirstItem) return Fail(g.Pos, "empty group");
                ++FP;
                std::int64_t count = 1;
                if (!Count(count)) return false;
                // Closing multiplies every item since the group opened, nested ones included: in
                // "[Cu(NH3)4]2" N gets 4 and then 2, giving 8.
                for (std::size_t i = g.FirstItem; i < FItems.size(); ++i)
                    FItems[i].Count = CappedProduct(FItems[i].Count, count);
                continue;
            }
            if (IsUpper(c)) {
                if (!Element()) return false;
                continue;
            }
            if (IsDigit(c))
                return Fail(FP, "a number where an element symbol or a group was expected");
            if (IsLower(c)) return Fail(FP, "element symbols start with a capital letter");
            return Fail(FP, "unexpected character '" + std::string(1, c) + "'");
        }
        if (!groups.empty())
            return Fail(
                groups.back().Pos,
                std::string("'") + (groups.back().Close == ')' ? '(' : '[') + "' is not closed");
        // The last component has no separator after it, so its multiplier is applied here.
        for (std::size_t i = componentFirst; i < FItems.size(); ++i)
            FItems[i].Count = CappedProduct(FItems[i].Count, componentMult);
        return true;
    }

    // Items merge into record entries in order of first appearance, keyed by atomic number and
    // mass number; "CH3CH3" yields C with count 2, then H with 6. Sums stop at the cap, and a
    // total above 255 fails at the first item of that entry.
    bool Merge(TFormulaRec& formula) {
        TFormulaRec rec;
        std::int64_t counts[MaxFormulaEntries + 1] = {};
        std::size_t firstPos[MaxFormulaEntries + 1] = {};
        for (const Item& it : FItems) {
            std::int32_t k = 1;
            while (k <= rec.NumAtoms && !(rec.AtNum[k] == it.AtNum && rec.AtWgt[k] == it.MassNum))
                ++k;
            if (k > rec.NumAtoms) {
                if (rec.NumAtoms >= MaxFormulaEntries) {
                    return Fail(it.Pos, "more than 20 different elements and isotopes");
                }
                if (it.MassNum > 255) {
                    return Fail(it.Pos, "mass number " + std::to_string(it.MassNum) + " of " +
                                            CElemSymb(it.AtNum) + " does not fit 0..255");
                }
                // Slots are 1-based, so the first new entry lands in slot 1.
                k = ++rec.NumAtoms;
                rec.AtNum[k] = static_cast<std::uint8_t>(it.AtNum);
                rec.AtWgt[k] = static_cast<std::uint8_t>(it.MassNum);
                firstPos[k] = it.Pos;
            }
            counts[k] = std::min(counts[k] + it.Count, kNumberCap);
        }
        for (std::int32_t k = 1; k <= rec.NumAtoms; ++k) {
            if (counts[k] > 255) {
                return Fail(firstPos[k], "count " + std::to_string(counts[k]) + " of " +
                                             CElemSymb(rec.AtNum[k]) + " does not fit 1..255");
            }
            rec.AtCnt[k] = static_cast<std::uint8_t>(counts[k]);
        }
        formula = rec;
        return true;
    }

    std::string_view FT;
    std::size_t FP = 0;
    std::size_t FEnd = 0;
    std::int32_t FCharge = 0;
    std::vector<Item> FItems;
    std::size_t FErrPos = 0;
    std::string FErrMsg;
};

}  // namespace

bool ParseFormula(std::string_view Text, TFormulaRec& Formula, std::int32_t& Charge,
                  FormulaParseError* Error) {
    NotationParser parser(Text);
    return parser.Run(Formula, Charge, Error);
}

// A mass number of 0 means the element's principal isotope. When the table lacks the isotope, the
// principal one falls back to ExactAtWeight and any other to its mass number; atomic numbers
// outside 1..NumElements are skipped.
double MonoisotopicMass(const TFormulaRec& Formula) {
    double sum = 0.0;
    const std::int32_t n = std::clamp(Formula.NumAtoms, 0, MaxFormulaEntries);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t z = Formula.AtNum[i];
        if (z < 1 || z > NumElements) continue;
        const std::int32_t principal = IntAtWeight(z);
        const std::int32_t mass = Formula.AtWgt[i] == 0 ? principal : Formula.AtWgt[i];
        double m = IsotopeMass(z, mass);
        if (m == 0.0) m = mass == principal ? ExactAtWeight(z) : mass;
        sum += m * Formula.AtCnt[i];
    }
    return sum;
}

// Unlabelled entries, with mass 0 or equal to IntAtWeight, weigh ChemAtWeight. Labelled ones use
// the isotope's mass, or the mass number itself when the table lacks it.
double LabelledFormulaWeight(const TFormulaRec& Formula) {
    double sum = 0.0;
    const std::int32_t n = std::clamp(Formula.NumAtoms, 0, MaxFormulaEntries);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t z = Formula.AtNum[i];
        const std::int32_t mass = Formula.AtWgt[i];
        double each = ChemAtWeight(z);
        if (mass != 0 && mass != IntAtWeight(z)) {
            each = IsotopeMass(z, mass);
            if (each == 0.0) each = mass;
        }
        sum += each * Formula.AtCnt[i];
    }
    return sum;
}

}  // namespace qel
