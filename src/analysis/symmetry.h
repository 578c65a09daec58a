// Symmetry classes of atoms: a ranking by atom invariants, refined by the ranks of each atom's
// neighbours (with the bond orders to them) until the number of classes stops growing. Atoms
// of one class are alike as far as the refinement can tell; no ties are broken, so two atoms
// of one molecule that a symmetry maps onto each other always share a class.
//
// Written once over the graph view (support/graph.h), for the table and the molecule model.
// The rank of a class is the number of atoms in lower classes, so ranks only split as the
// refinement goes on and a class keeps its place among the others.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

#include "support/graph.h"

namespace qel::detail {

// Invariant of one atom: element, mass number, charge, degree, hydrogens it carries and the
// sum of its bond orders, packed so that one comparison orders atoms.
template <GraphView G>
std::uint64_t AtomInvariant(const G& g, std::int32_t a) {
    std::uint64_t orders = 0;
    const std::int32_t deg = g.Degree(a);
    for (std::int32_t k = 0; k < deg; ++k)
        orders += static_cast<std::uint64_t>(g.BondOrder(a, k) & 0xff);
    const auto u = [](std::int64_t v, std::int64_t lo, std::int64_t hi) {
        return static_cast<std::uint64_t>(std::clamp(v, lo, hi) - lo);
    };
    return (u(g.AtomicNumber(a), 0, 255) << 56) | (u(g.MassNumber(a), 0, 1023) << 46) |
           (u(g.Charge(a), -128, 127) << 38) | (u(deg, 0, 1023) << 28) |
           (u(g.ImplicitHydrogens(a), 0, 255) << 20) |
           u(static_cast<std::int64_t>(orders), 0, 0xfffff);
}

// Fills Rank[a] with the class of atom a (0..AtomCount()-1, equal for atoms of one class).
// Returns the number of classes.
template <GraphView G>
std::int32_t SymmetryClasses(const G& g, std::vector<std::int32_t>& Rank) {
    const std::int32_t n = g.AtomCount();
    Rank.assign(static_cast<std::size_t>(n), 0);
    if (n <= 0) return 0;
    std::vector<std::uint64_t> inv(static_cast<std::size_t>(n));
    std::vector<std::int32_t> start(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t a = 0; a < n; ++a) {
        inv[a] = AtomInvariant(g, a);
        start[a + 1] = start[a] + std::max(g.Degree(a), 0);
    }
    std::vector<std::int32_t> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::int32_t x, std::int32_t y) { return inv[x] < inv[y]; });
    std::int32_t classes = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const bool same = i > 0 && inv[order[i]] == inv[order[i - 1]];
        Rank[order[i]] = same ? Rank[order[i - 1]] : i;
        classes += same ? 0 : 1;
    }

    // Each atom's key: its neighbours' ranks with the bond orders, sorted.
    std::vector<std::int64_t> key(static_cast<std::size_t>(start[n]));
    std::vector<std::int32_t> next(static_cast<std::size_t>(n));
    const auto less = [&](std::int32_t x, std::int32_t y) {
        if (Rank[x] != Rank[y]) return Rank[x] < Rank[y];
        return std::lexicographical_compare(key.begin() + start[x], key.begin() + start[x + 1],
                                            key.begin() + start[y], key.begin() + start[y + 1]);
    };
    while (classes < n) {
        for (std::int32_t a = 0; a < n; ++a) {
            std::int32_t l = start[a];
            for (std::int32_t k = 0; k < start[a + 1] - start[a]; ++k)
                key[l++] = static_cast<std::int64_t>(Rank[g.Neighbor(a, k)]) * 16 +
                           (g.BondOrder(a, k) & 15);
            std::sort(key.begin() + start[a], key.begin() + start[a + 1]);
        }
        std::sort(order.begin(), order.end(), less);
        std::int32_t refined = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            const bool same = i > 0 && !less(order[i - 1], order[i]);
            next[order[i]] = same ? next[order[i - 1]] : i;
            refined += same ? 0 : 1;
        }
        Rank.swap(next);
        if (refined == classes) break;
        classes = refined;
    }
    return classes;
}

}  // namespace qel::detail
