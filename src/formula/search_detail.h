// Internal pieces shared by the accurate-mass search, its rules and the isotope patterns.
#pragma once

#include <qel/elements.h>
#include <qel/mass_spec.h>

#include <array>
#include <cstdint>

namespace qel::detail {

// Atom counts by atomic number (index 0 unused).
using TAtomCounts = std::array<std::int32_t, NumElements + 1>;

// The valence the rules count an element with: its outer electrons up to 4, else 8 less them.
std::int32_t RuleValence(std::int32_t AtNum) noexcept;
// Formula's counts, Times over, added to Counts.
void AddCounts(TAtomCounts& Counts, const TFormulaRec& Formula, std::int32_t Times) noexcept;
// The rules of TFormulaRules that fail: counts and ratios of M (mass MassOfM), parity, RDBE
// and valence sums of the ion's atoms with Charge.
std::uint32_t CheckRules(const TAtomCounts& M, double MassOfM, const TAtomCounts& Ion,
                         std::int32_t Charge, const TFormulaRules& Rules) noexcept;

}  // namespace qel::detail
