// Chemical rules for candidate formulas: element counts by mass range and the H/C and
// heteroatom/C ratios (Kind and Fiehn, BMC Bioinformatics 8:105, 2007), and the LEWIS and
// SENIOR rules (ring-plus-double-bond equivalents, electron parity and valence sums).
#include <qel/elements.h>
#include <qel/mass_spec.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formula/search_detail.h"

namespace qel {
namespace {

// Element-count limits by the molecule's mass (below 500, 1000, 2000 and 3000 u) of the
// golden-rules paper, drawn from two large compound databases; no limit above 3000 u.
struct CountLimits {
    double BelowMass;
    std::int32_t C, H, N, O, P, S, F, Cl, Br, Si;
};
constexpr std::array<CountLimits, 4> kCountLimits = {{
    {500, 39, 72, 20, 20, 9, 10, 16, 10, 5, 8},
    {1000, 78, 126, 25, 27, 9, 14, 34, 14, 8, 14},
    {2000, 156, 180, 32, 63, 9, 14, 48, 18, 10, 15},
    {3000, 162, 208, 48, 78, 6, 9, 16, 11, 8, 15},
}};

// Ratio ranges to carbon: the common range and the extended one.
struct RatioLimit {
    std::int32_t AtNum;
    double Common, Extended;
};
constexpr std::array<RatioLimit, 8> kRatioLimits = {{
    {7, 1.3, 4.0},
    {8, 1.2, 3.0},
    {15, 0.3, 2.0},
    {16, 0.8, 3.0},
    {9, 1.5, 6.0},
    {17, 0.8, 2.0},
    {35, 0.8, 2.0},
    {14, 0.5, 1.0},
}};

}  // namespace

namespace detail {

std::int32_t RuleValence(std::int32_t AtNum) noexcept {
    const std::int32_t outer = NumOuterElectrons(AtNum);
    return outer <= 4 ? outer : 8 - outer;
}

std::uint32_t CheckRules(const TAtomCounts& M, double MassOfM, const TAtomCounts& Ion,
                         std::int32_t Charge, const TFormulaRules& Rules) noexcept {
    std::uint32_t failed = 0;
    const std::uint32_t on = Rules.Enabled;
    if ((on & RuleElementCounts) != 0) {
        for (const CountLimits& l : kCountLimits) {
            if (MassOfM >= l.BelowMass) continue;
            if (M[6] > l.C || M[1] > l.H || M[7] > l.N || M[8] > l.O || M[15] > l.P ||
                M[16] > l.S || M[9] > l.F || M[17] > l.Cl || M[35] > l.Br || M[14] > l.Si) {
                failed |= RuleElementCounts;
            }
            break;
        }
    }
    if ((on & (RuleRdbe | RuleElectronParity | RuleSenior)) != 0) {
        std::int64_t electrons = -Charge;
        std::int64_t valenceSum = 0;  // of all atoms
        std::int64_t atoms = 0;
        std::int32_t maxValence = 0;
        for (std::int32_t z = 1; z <= NumElements; ++z) {
            const std::int32_t n = Ion[static_cast<std::size_t>(z)];
            if (n == 0) continue;
            const std::int32_t v = RuleValence(z);
            electrons += static_cast<std::int64_t>(z) * n;
            valenceSum += static_cast<std::int64_t>(v) * n;
            atoms += n;
            if (v > maxValence) maxValence = v;
        }
        // 2 RDBE = 2 + sum n (v - 2); an ion may carry half a unit less.
        const std::int64_t twiceRdbe = 2 + valenceSum - 2 * atoms;
        if ((on & RuleRdbe) != 0 && twiceRdbe < (Charge != 0 ? -1 : 0)) failed |= RuleRdbe;
        if ((on & RuleElectronParity) != 0 && !Rules.AllowOddElectron && electrons % 2 != 0) {
            failed |= RuleElectronParity;
        }
        // A connected graph of the atoms needs valence sums of at least twice the largest
        // valence and twice the number of bonds of a tree; each charge can lend one bond.
        const std::int64_t lent = std::abs(Charge);
        if ((on & RuleSenior) != 0 && atoms > 1 &&
            (valenceSum + lent < 2 * maxValence || valenceSum + lent < 2 * (atoms - 1))) {
            failed |= RuleSenior;
        }
    }
    const std::int32_t carbon = M[6];
    if (carbon > 0 && (on & RuleHydrogenCarbon) != 0) {
        const double hc = static_cast<double>(M[1]) / carbon;
        const double lo = Rules.ExtendedRatios ? 0.1 : 0.2;
        const double hi = Rules.ExtendedRatios ? 6.0 : 3.1;
        if (hc < lo || hc > hi) failed |= RuleHydrogenCarbon;
    }
    if (carbon > 0 && (on & RuleHeteroCarbon) != 0) {
        for (const RatioLimit& l : kRatioLimits) {
            const double r = static_cast<double>(M[static_cast<std::size_t>(l.AtNum)]) / carbon;
            if (r > (Rules.ExtendedRatios ? l.Extended : l.Common)) failed |= RuleHeteroCarbon;
        }
    }
    return failed;
}

void AddCounts(TAtomCounts& Counts, const TFormulaRec& Formula, std::int32_t Times) noexcept {
    const std::int32_t n = std::min(Formula.NumAtoms, MaxFormulaEntries);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t z = Formula.AtNum[i];
        if (z >= 1 && z <= NumElements)
            Counts[static_cast<std::size_t>(z)] += Times * Formula.AtCnt[i];
    }
}

}  // namespace detail

std::string FormulaRuleName(std::uint32_t Rule) {
    switch (Rule) {
        case RuleElementCounts:
            return "element-counts";
        case RuleRdbe:
            return "rdbe";
        case RuleElectronParity:
            return "electron-parity";
        case RuleSenior:
            return "senior";
        case RuleHydrogenCarbon:
            return "h/c";
        case RuleHeteroCarbon:
            return "hetero/c";
        default:
            return "";
    }
}

std::string FormulaRuleNames(std::uint32_t Rules) {
    std::string out;
    for (std::uint32_t bit = 1; bit <= RuleHeteroCarbon; bit <<= 1) {
        if ((Rules & bit) == 0) continue;
        if (!out.empty()) out += ',';
        out += FormulaRuleName(bit);
    }
    return out;
}

double Rdbe(const TFormulaRec& Formula) noexcept {
    std::int64_t twice = 2;
    const std::int32_t n = std::min(Formula.NumAtoms, MaxFormulaEntries);
    for (std::int32_t i = 1; i <= n; ++i) {
        twice += static_cast<std::int64_t>(Formula.AtCnt[i]) *
                 (detail::RuleValence(Formula.AtNum[i]) - 2);
    }
    return 0.5 * static_cast<double>(twice);
}

std::uint32_t CheckFormulaRules(const TFormulaRec& M, const TIonType& Ion,
                                const TFormulaRules& Rules) {
    detail::TAtomCounts m{};
    detail::AddCounts(m, M, 1);
    detail::TAtomCounts ion{};
    detail::AddCounts(ion, M, Ion.Multimer);
    for (const auto& d : Ion.Atoms) {
        if (d.AtNum >= 1 && d.AtNum <= NumElements)
            ion[static_cast<std::size_t>(d.AtNum)] += d.Count;
    }
    return detail::CheckRules(m, MonoisotopicMass(M), ion, Ion.Charge, Rules);
}

}  // namespace qel
