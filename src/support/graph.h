// The read-only view of a molecular graph that the analysis templates take, so that one
// implementation of an algorithm serves every structure model (the 63-atom table and the
// molecule model of any size).
//
// Atoms are numbered 0..AtomCount()-1. An atom's neighbours are visited in the order its
// model keeps them, k = 0..Degree(a)-1; every bond appears in both atoms' lists. Bond orders
// use the structure-file codes: 1 single, 2 double, 3 triple, 4 aromatic.
#pragma once

#include <concepts>
#include <cstdint>

namespace qel::detail {

template <class G>
concept GraphView = requires(const G& g, std::int32_t a, std::int32_t k) {
    { g.AtomCount() } -> std::convertible_to<std::int32_t>;
    { g.Degree(a) } -> std::convertible_to<std::int32_t>;
    { g.Neighbor(a, k) } -> std::convertible_to<std::int32_t>;   // the k-th neighbour of a
    { g.BondOrder(a, k) } -> std::convertible_to<std::int32_t>;  // order of the bond to it
    { g.AtomicNumber(a) } -> std::convertible_to<std::int32_t>;  // 0: no element
    { g.Charge(a) } -> std::convertible_to<std::int32_t>;
    { g.MassNumber(a) } -> std::convertible_to<std::int32_t>;    // 0: natural abundance
    { g.ImplicitHydrogens(a) } -> std::convertible_to<std::int32_t>;  // not counting H atoms
};

}  // namespace qel::detail
