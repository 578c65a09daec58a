// Formula weights, the comparison of two formulas and the Hill order.
#include <qel/elements.h>
#include <qel/formula.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

namespace {

// The entries a record holds: NumAtoms within 0..20.
std::int32_t Entries(const TFormulaRec& Formula) noexcept {
    // NumAtoms is clamped, so a negative count gives an empty walk and one above 20 reads only the
    // 20 slots the record holds.
    return std::clamp(Formula.NumAtoms, 0, MaxFormulaEntries);
}

}  // namespace

// Sums ChemAtWeight of each entry's element times its count. The mass number in AtWgt is not
// consulted, so a labelled entry such as [13C] weighs like natural carbon; an empty record gives
// 0.
double ChemFormulaWeight(const TFormulaRec& Formula) noexcept {
    double w = 0.0;
    const std::int32_t n = Entries(Formula);
    for (std::int32_t i = 1; i <= n; ++i) w += ChemAtWeight(Formula.AtNum[i]) * Formula.AtCnt[i];
    return w;
}

// Same walk as ChemFormulaWeight with ExactAtWeight per element, again ignoring the entry's mass
// number.
double ExactFormulaWeight(const TFormulaRec& Formula) noexcept {
    double w = 0.0;
    const std::int32_t n = Entries(Formula);
    for (std::int32_t i = 1; i <= n; ++i) w += ExactAtWeight(Formula.AtNum[i]) * Formula.AtCnt[i];
    return w;
}

// Integer sum of mass number times count. With at most 20 entries of at most 255 each, the largest
// total is 20 × 255 × 255 = 1,300,500, well inside 32 bits; H/1×2 plus O/16×1 gives 18.
std::int32_t NominalFormulaWeight(const TFormulaRec& Formula) noexcept {
    std::int32_t w = 0;
    const std::int32_t n = Entries(Formula);
    for (std::int32_t i = 1; i <= n; ++i) w += Formula.AtWgt[i] * Formula.AtCnt[i];
    return w;
}

// Returns -2 when either record is empty and 0 when both hold the same count of every (element,
// mass number) pair. It returns 1 when A holds at least as much of every pair and more of one, 2
// when B does, and -1 when each holds more of some pair.
std::int32_t CompareFormulas(const TFormulaRec& A, const TFormulaRec& B) noexcept {
    const std::int32_t na = Entries(A);
    const std::int32_t nb = Entries(B);
    if (na == 0 || nb == 0) return -2;
    // Two formulas of at most 20 entries each hold at most 40 distinct pairs, so the table
    // never overflows and the result is exact.
    struct Pair {
        std::int32_t AtNum;
        std::int32_t MassNum;
        std::int32_t Diff;
    };
    std::array<Pair, 2 * MaxFormulaEntries> pairs{};
    std::size_t used = 0;
    // Diff accumulates A's count minus B's, so entries repeated within one record add up before
    // the signs are read.
    auto add = [&](std::int32_t z, std::int32_t m, std::int32_t d) {
        for (std::size_t k = 0; k < used; ++k) {
            if (pairs[k].AtNum == z && pairs[k].MassNum == m) {
                pairs[k].Diff += d;
                return;
            }
        }
        if (used < pairs.size()) pairs[used++] = Pair{z, m, d};
    };
    for (std::int32_t i = 1; i <= na; ++i) add(A.AtNum[i], A.AtWgt[i], A.AtCnt[i]);
    for (std::int32_t i = 1; i <= nb; ++i) add(B.AtNum[i], B.AtWgt[i], -B.AtCnt[i]);
    bool positive = false;
    bool negative = false;
    for (std::size_t k = 0; k < used; ++k) {
        if (pairs[k].Diff > 0) positive = true;
        if (pairs[k].Diff < 0) negative = true;
    }
    if (!positive && !negative) return 0;
    if (!positive) return 2;
    if (!negative) return 1;
    return -1;
}

// ---- Hill order -----------------------------------------------------------------------------

std::string HillFormula(const TFormulaRec& Formula) {
    struct Item {
        std::int32_t AtNum;
        std::int32_t MassNum;
        std::int64_t Count;
        std::string Label;
    };
    std::vector<Item> items;
    const std::int32_t n = std::clamp(Formula.NumAtoms, 0, MaxFormulaEntries);
    bool hasCarbon = false;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t z = Formula.AtNum[i];
        const std::int32_t m = Formula.AtWgt[i];
        const std::int32_t cnt = Formula.AtCnt[i];
        // Entries with an atomic number outside 1..103 or a count of 0 are skipped. A repeated
        // (element, mass number) pair adds into the first one's count.
        if (z < 1 || z > 103 || cnt < 1) continue;
        auto it = std::find_if(items.begin(), items.end(),
                               [&](const Item& e) { return e.AtNum == z && e.MassNum == m; });
        if (it != items.end()) {
            it->Count += cnt;
            continue;
        }
        std::string label;
        if (z == 1 && m == 2) {
            label = "D";
        } else if (z == 1 && m == 3) {
            label = "T";
        } else if (m != IntAtWeight(z)) {
            label.reserve(8);
            label += '[';
            label += std::to_string(m);
            label += CElemSymb(z);
            label += ']';
        } else {
            label = CElemSymb(z);
        }
        if (z == 6) hasCarbon = true;
        items.push_back(Item{z, m, cnt, label});
    }
    // Rank: with carbon, C first and H (D after H) second; then by symbol, then mass number.
    auto rank = [&](const Item& e) {
        if (!hasCarbon) return 2;
        if (e.AtNum == 6) return 0;
        if (e.AtNum == 1) return 1;
        return 2;
    };
    // Symbols are compared as text, not by atomic number, so without carbon a record of Na and Cl
    // prints as "ClNa" and water as "H2O".
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        const int ra = rank(a);
        const int rb = rank(b);
        if (ra != rb) return ra < rb;
        const std::string sa = CElemSymb(a.AtNum);
        const std::string sb = CElemSymb(b.AtNum);
        if (sa != sb) return sa < sb;
        return a.MassNum < b.MassNum;
    });
    std::string out;
    for (const auto& e : items) {
        out += e.Label;
        // A count of 1 is left implicit: C×2, H×6, O×1 prints as "C2H6O".
        if (e.Count > 1) out += std::to_string(e.Count);
    }
    return out;
}

}  // namespace qel
