// Terms of the layout score that TChemGraph::OptimizeMolShape maximises. Each is a small
// function of its own so that it can be checked alone.
#pragma once

#include <cstdint>

namespace qel {
class TCTab;
}

namespace qel::layout {

// Distance of two atoms a bond angle of 120 degrees apart, per unit bond length.
inline constexpr double AngleDistanceFactor = 1.732;

// Three-dimensional distance between atoms I and J of Mol.
double AtomDistance(const TCTab& Mol, std::int32_t I, std::int32_t J) noexcept;

// Reward of an unbonded pair: its distance.
inline double NonBondedTerm(double Dist) noexcept { return Dist; }

// Penalty of a bond of length Dist against the requested length L.
inline double BondLengthTerm(double Dist, double L) noexcept {
    const double d = Dist - L;
    return -0.5 * d * d;
}

// Penalty of two atoms two bonds apart at distance Dist against 1.732 * L.
inline double BondAngleTerm(double Dist, double L) noexcept {
    const double d = Dist - AngleDistanceFactor * L;
    return -0.5 * d * d;
}

// The score of the whole layout: over all pairs i < j, NonBondedTerm when j is not in i's
// connection list, otherwise BondLengthTerm of the bond plus BondAngleTerm for every
// neighbour of i other than j (measured to j) and of j other than i (measured to i).
double LayoutScore(const TCTab& Mol, std::int32_t L) noexcept;

}  // namespace qel::layout
