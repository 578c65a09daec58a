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

namespace qel {
namespace {

constexpr std::int64_t kNumberCap = 1'000'000'000;  // numbers and products stop growing here
constexpr std::size_t kMaxDepth = 64;               // nested groups

struct Item {
    std::int32_t AtNum;
    std::int32_t MassNum;
    std::int64_t Count;
    std::size_t Pos;
};

struct Group {
    std::size_t FirstItem;
    char Close;  // ')' or ']'
    std::size_t Pos;
};

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsUpper(char c) noexcept { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) noexcept { return c >= 'a' && c <= 'z'; }
bool IsBlank(char c) noexcept { return c == ' ' || c == '\t'; }

std::int64_t CappedProduct(std::int64_t a, std::int64_t b) noexcept {
    if (a == 0 || b == 0) return 0;
    return a > kNumberCap / b ? kNumberCap : a * b;
}

class NotationParser {
  public:
    explicit NotationParser(std::string_view text) : t_(text) {}

    bool Run(TFormulaRec& formula, std::int32_t& charge, FormulaParseError* error) {
        const bool ok = Parse() && Merge(formula);
        if (ok) {
            charge = charge_;
        } else if (error != nullptr) {
            error->Position = errPos_;
            error->Message = errMsg_;
        }
        return ok;
    }

  private:
    bool Fail(std::size_t pos, std::string message) {
        errPos_ = pos;
        errMsg_ = std::move(message);
        return false;
    }

    bool AtEnd() const noexcept { return p_ >= end_; }
    char Peek() const noexcept { return AtEnd() ? '\0' : t_[p_]; }
    void SkipBlanks() noexcept {
        while (!AtEnd() && IsBlank(t_[p_])) ++p_;
    }

    // Digits at the position as a number (0 when there are none; capped).
    std::int64_t Number() noexcept {
        std::int64_t v = 0;
        while (!AtEnd() && IsDigit(t_[p_])) {
            v = std::min<std::int64_t>(v * 10 + (t_[p_] - '0'), kNumberCap);
            ++p_;
        }
        return v;
    }

    // A count after an element or a group: 1 when no digit follows.
    bool Count(std::int64_t& count) {
        count = 1;
        if (!IsDigit(Peek())) return true;
        const std::size_t at = p_;
        count = Number();
        if (count == 0) return Fail(at, "a count of 0");
        return true;
    }

    // Splits a trailing charge off the text: signs ("+", "--"), a sign and its size ("+2"), or
    // a size and a sign after a blank, '^' or ']' ("SO4 2-", "SO4^2-", "[Fe(CN)6]4-"). Digits
    // directly after a symbol or ')' stay a count: "NH4+" is NH4 with charge +1.
    bool SplitCharge() {
        std::size_t e = end_;
        if (e == 0) return true;
        const char last = t_[e - 1];
        std::size_t signEnd = e;
        std::int64_t size = 0;
        char sign = '\0';
        if (last == '+' || last == '-') {
            sign = last;
            std::size_t s = e;
            while (s > 0 && t_[s - 1] == sign) --s;
            const std::size_t signs = e - s;
            std::size_t d = s;
            while (d > 0 && IsDigit(t_[d - 1])) --d;
            const bool separated =
                d > 0 && (IsBlank(t_[d - 1]) || t_[d - 1] == '^' || t_[d - 1] == ']');
            if (!separated) d = s;  // the digits are a count
            if (d < s && signs > 1)
                return Fail(d, "a charge is written \"2+\" or \"++\", not both");
            if (d < s) {
                for (std::size_t i = d; i < s; ++i)
                    size = std::min<std::int64_t>(size * 10 + (t_[i] - '0'), kNumberCap);
            } else {
                size = static_cast<std::int64_t>(signs);
            }
            signEnd = d;
        } else if (IsDigit(last)) {
            std::size_t d = e;
            while (d > 0 && IsDigit(t_[d - 1])) --d;
            if (d == 0 || (t_[d - 1] != '+' && t_[d - 1] != '-')) return true;
            sign = t_[d - 1];
            for (std::size_t i = d; i < e; ++i)
                size = std::min<std::int64_t>(size * 10 + (t_[i] - '0'), kNumberCap);
            signEnd = d - 1;
        } else {
            return true;
        }
        if (size == 0) return Fail(signEnd, "a charge of 0");
        if (size > 255) return Fail(signEnd, "a charge beyond 255");
        charge_ = static_cast<std::int32_t>(sign == '-' ? -size : size);
        // a blank or '^' may stand before the charge
        if (signEnd > 0 && (IsBlank(t_[signEnd - 1]) || t_[signEnd - 1] == '^')) --signEnd;
        if (signEnd == 0 || t_[signEnd - 1] == '^')
            return Fail(signEnd, "no formula before the charge");
        end_ = signEnd;
        while (end_ > 0 && IsBlank(t_[end_ - 1])) --end_;
        return true;
    }

    // "[13C]", "[2H]": true with the isotope read; false (position unchanged) when the bracket
    // does not hold a mass number and a symbol only.
    bool Isotope(bool& taken) {
        taken = false;
        std::size_t q = p_ + 1;
        if (q >= end_ || !IsDigit(t_[q])) return true;
        std::int64_t mass = 0;
        while (q < end_ && IsDigit(t_[q]))
            mass = std::min<std::int64_t>(mass * 10 + (t_[q++] - '0'), kNumberCap);
        if (q >= end_ || !IsUpper(t_[q]))
            return Fail(q, "expected an element symbol after the mass number");
        const std::size_t symPos = q;
        std::size_t len = 1;
        if (q + 1 < end_ && IsLower(t_[q + 1])) len = 2;
        const std::int32_t z = AtomicNumber(t_.substr(symPos, len));
        if (z == 0)
            return Fail(symPos,
                        "unknown element symbol '" + std::string(t_.substr(symPos, len)) + "'");
        q += len;
        if (q >= end_ || t_[q] != ']') return Fail(q, "expected ']' after the isotope");
        if (IsotopeMass(z, static_cast<std::int32_t>(mass)) == 0.0) {
            return Fail(p_ + 1,
                        "no isotope " + std::to_string(mass) + " of " + CElemSymb(z) + " is known");
        }
        const std::size_t at = p_;
        p_ = q + 1;
        std::int64_t count = 1;
        if (!Count(count)) return false;
        items_.push_back({z, static_cast<std::int32_t>(mass), count, at});
        taken = true;
        return true;
    }

    bool Element() {
        const std::size_t at = p_;
        std::size_t len = 1;
        if (p_ + 1 < end_ && IsLower(t_[p_ + 1])) len = 2;
        std::int32_t z = AtomicNumber(t_.substr(p_, len));
        if (z == 0 && len == 2) {
            // "Dy" is dysprosium; a lone "D" or "T" before a lower-case letter is not accepted
            return Fail(at, "unknown element symbol '" + std::string(t_.substr(p_, len)) + "'");
        }
        std::int32_t mass = 0;
        if (z == 0 && len == 1 && (t_[p_] == 'D' || t_[p_] == 'T')) {
            z = 1;
            mass = t_[p_] == 'D' ? 2 : 3;
        }
        if (z == 0)
            return Fail(at, "unknown element symbol '" + std::string(t_.substr(p_, len)) + "'");
        if (mass == 0) mass = IntAtWeight(z);
        p_ += len;
        std::int64_t count = 1;
        if (!Count(count)) return false;
        items_.push_back({z, mass, count, at});
        return true;
    }

    bool Parse() {
        end_ = t_.size();
        while (p_ < end_ && IsBlank(t_[p_])) ++p_;
        while (end_ > p_ && IsBlank(t_[end_ - 1])) --end_;
        if (!SplitCharge()) return false;
        if (p_ >= end_) return Fail(p_, "no formula");
        std::vector<Group> groups;
        std::size_t componentFirst = 0;
        std::int64_t componentMult = 1;
        bool expectMultiplier = true;  // a component may start with a number
        while (true) {
            SkipBlanks();
            if (AtEnd()) break;
            const char c = t_[p_];
            if (expectMultiplier && items_.size() == componentFirst && groups.empty() &&
                IsDigit(c)) {
                const std::size_t at = p_;
                componentMult = Number();
                expectMultiplier = false;
                if (componentMult == 0) return Fail(at, "a multiplier of 0");
                SkipBlanks();
                if (AtEnd()) return Fail(p_, "expected a formula after the multiplier");
                continue;
            }
            if (c == '.' || (c == '\xC2' && p_ + 1 < end_ && t_[p_ + 1] == '\xB7')) {
                if (!groups.empty())
                    return Fail(p_, "'" + std::string(1, groups.back().Close == ')' ? '(' : '[') +
                                        "' is not closed");
                if (items_.size() == componentFirst) return Fail(p_, "expected an element symbol");
                for (std::size_t i = componentFirst; i < items_.size(); ++i)
                    items_[i].Count = CappedProduct(items_[i].Count, componentMult);
                p_ += c == '.' ? 1 : 2;
                componentFirst = items_.size();
                componentMult = 1;
                expectMultiplier = true;
                SkipBlanks();
                if (AtEnd()) return Fail(p_, "expected a formula after the separator");
                continue;
            }
            if (c == '(' || c == '[') {
                if (c == '[') {
                    bool taken = false;
                    if (!Isotope(taken)) return false;
                    if (taken) continue;
                }
                if (groups.size() >= kMaxDepth) return Fail(p_, "groups nested too deeply");
                groups.push_back({items_.size(), c == '(' ? ')' : ']', p_});
                ++p_;
                continue;
            }
            if (c == ')' || c == ']') {
                if (groups.empty() || groups.back().Close != c) {
                    return Fail(p_, std::string("unexpected '") + c + "'");
                }
                const Group g = groups.back();
                groups.pop_back();
                if (items_.size() == g.FirstItem) return Fail(g.Pos, "empty group");
                ++p_;
                std::int64_t count = 1;
                if (!Count(count)) return false;
                for (std::size_t i = g.FirstItem; i < items_.size(); ++i)
                    items_[i].Count = CappedProduct(items_[i].Count, count);
                continue;
            }
            if (IsUpper(c)) {
                if (!Element()) return false;
                continue;
            }
            if (IsDigit(c))
                return Fail(p_, "a number where an element symbol or a group was expected");
            if (IsLower(c)) return Fail(p_, "element symbols start with a capital letter");
            return Fail(p_, "unexpected character '" + std::string(1, c) + "'");
        }
        if (!groups.empty())
            return Fail(
                groups.back().Pos,
                std::string("'") + (groups.back().Close == ')' ? '(' : '[') + "' is not closed");
        for (std::size_t i = componentFirst; i < items_.size(); ++i)
            items_[i].Count = CappedProduct(items_[i].Count, componentMult);
        return true;
    }

    bool Merge(TFormulaRec& formula) {
        TFormulaRec rec;
        std::int64_t counts[MaxFormulaEntries + 1] = {};
        std::size_t firstPos[MaxFormulaEntries + 1] = {};
        for (const Item& it : items_) {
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

    std::string_view t_;
    std::size_t p_ = 0;
    std::size_t end_ = 0;
    std::int32_t charge_ = 0;
    std::vector<Item> items_;
    std::size_t errPos_ = 0;
    std::string errMsg_;
};

}  // namespace

bool ParseFormula(std::string_view Text, TFormulaRec& Formula, std::int32_t& Charge,
                  FormulaParseError* Error) {
    NotationParser parser(Text);
    return parser.Run(Formula, Charge, Error);
}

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
