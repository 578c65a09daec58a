// Symmetry classes of atoms: a ranking by atom invariants, refined by the ranks of each atom's
// neighbours (with the bond orders to them) until the number of classes stops growing. Atoms
// of one class are alike as far as the refinement can tell; no ties are broken, so two atoms
// of one molecule that a symmetry maps onto each other always share a class.
//
// Written once over the graph view (support/graph.h), for the table and the molecule model.
// A class is numbered by the number of atoms in the classes placed before it.
#pragma once

#include <algorithm>
#include <compare>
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
//
// The classes live in one ordered array of atoms cut into cells, a class numbered by the
// position where its cell starts. A cell is sorted again only for its atoms whose neighbours
// changed class since it was last sorted ("touched"); the untouched ones still share one key,
// which one of them stands for. Of the parts a cell splits into, the largest keeps the cell's
// number and only the others touch their neighbours, so an atom changes class O(log n)
// times and a long chain costs O(n log n), not a sort of every atom per round.
template <GraphView G>
std::int32_t SymmetryClasses(const G& g, std::vector<std::int32_t>& Rank) {
    const std::int32_t n = g.AtomCount();
    Rank.assign(static_cast<std::size_t>(n), 0);
    if (n <= 0) return 0;
    const auto at = [](std::int32_t i) { return static_cast<std::size_t>(i); };
    // Buffers kept from call to call (one set per thread and graph type).
    thread_local std::vector<std::uint64_t> inv;
    thread_local std::vector<std::int32_t> start, order, pos, cellEnd, head, next, queue, round,
        touched, moved;
    thread_local std::vector<std::uint8_t> isTouched, queued;
    thread_local std::vector<std::int64_t> key;
    inv.resize(at(n));
    start.assign(at(n) + 1, 0);
    for (std::int32_t a = 0; a < n; ++a) {
        inv[at(a)] = AtomInvariant(g, a);
        start[at(a) + 1] = start[at(a)] + std::max(g.Degree(a), 0);
    }
    order.resize(at(n));
    pos.resize(at(n));
    cellEnd.resize(at(n));
    head.assign(at(n), -1);
    next.assign(at(n), -1);
    queue.clear();
    isTouched.assign(at(n), 0);
    queued.assign(at(n), 0);
    key.resize(at(start[at(n)]));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::int32_t x, std::int32_t y) { return inv[at(x)] < inv[at(y)]; });
    std::int32_t classes = 0;
    for (std::int32_t p = 0; p < n;) {
        std::int32_t e = p + 1;
        while (e < n && inv[at(order[at(e)])] == inv[at(order[at(p)])]) ++e;
        cellEnd[at(p)] = e;
        for (std::int32_t i = p; i < e; ++i) {
            Rank[at(order[at(i)])] = p;
            pos[at(order[at(i)])] = i;
        }
        ++classes;
        p = e;
    }
    const auto touch = [&](std::int32_t a) {
        const std::int32_t c = Rank[at(a)];
        if (isTouched[at(a)] || cellEnd[at(c)] - c == 1) return;
        isTouched[at(a)] = 1;
        next[at(a)] = head[at(c)];
        head[at(c)] = a;
        if (!queued[at(c)]) {
            queued[at(c)] = 1;
            queue.push_back(c);
        }
    };
    const auto computeKey = [&](std::int32_t a) {
        std::int32_t l = start[at(a)];
        for (std::int32_t k = 0; k < start[at(a) + 1] - start[at(a)]; ++k)
            key[at(l++)] = static_cast<std::int64_t>(Rank[at(g.Neighbor(a, k))]) * 16 +
                           (g.BondOrder(a, k) & 15);
        std::sort(key.begin() + start[at(a)], key.begin() + start[at(a) + 1]);
    };
    const auto compare = [&](std::int32_t x, std::int32_t y) {
        return std::lexicographical_compare_three_way(
            key.begin() + start[at(x)], key.begin() + start[at(x) + 1], key.begin() + start[at(y)],
            key.begin() + start[at(y) + 1]);
    };
    const auto place = [&](std::int32_t a, std::int32_t p) {
        order[at(p)] = a;
        pos[at(a)] = p;
    };
    struct Part {
        std::int32_t Start, Size;
    };
    thread_local std::vector<Part> parts;
    for (const std::int32_t a : order) touch(a);
    while (!queue.empty()) {
        round.swap(queue);
        queue.clear();
        for (const std::int32_t c : round) {
            queued[at(c)] = 0;
            const std::int32_t e = cellEnd[at(c)];
            touched.clear();
            for (std::int32_t a = head[at(c)]; a >= 0; a = next[at(a)]) touched.push_back(a);
            head[at(c)] = -1;
            // Touched atoms to the back, sorted by key; an untouched one stands for the rest.
            const std::int32_t tail = e - static_cast<std::int32_t>(touched.size());
            for (std::int32_t j = tail; const std::int32_t x : touched) {
                if (pos[at(x)] >= tail) continue;
                while (isTouched[at(order[at(j)])]) ++j;
                const std::int32_t y = order[at(j)], px = pos[at(x)];
                place(x, j);
                place(y, px);
            }
            for (const std::int32_t x : touched) {
                computeKey(x);
                isTouched[at(x)] = 0;
            }
            if (tail > c) computeKey(order[at(c)]);
            std::sort(order.begin() + tail, order.begin() + e,
                      [&](std::int32_t x, std::int32_t y) { return compare(x, y) < 0; });
            for (std::int32_t p = tail; p < e; ++p) pos[at(order[at(p)])] = p;
            // Parts: the untouched atoms with the touched ones of their key, then each run.
            parts.clear();
            std::int32_t p = tail;
            if (tail > c) {
                std::int32_t q = tail;
                while (q < e && compare(order[at(c)], order[at(q)]) > 0) ++q;
                std::int32_t r = q;
                while (r < e && compare(order[at(c)], order[at(r)]) == 0) ++r;
                std::rotate(order.begin() + tail, order.begin() + q, order.begin() + r);
                for (std::int32_t i = tail; i < e; ++i) pos[at(order[at(i)])] = i;
                parts.push_back({c, tail - c + (r - q)});
                p = tail + (r - q);
            }
            for (std::int32_t first = p; p <= e; ++p) {
                if (p < e && (p == first || compare(order[at(p - 1)], order[at(p)]) == 0)) continue;
                if (p > first) parts.push_back({first, p - first});
                first = p;
            }
            if (parts.size() == 1) continue;
            classes += static_cast<std::int32_t>(parts.size()) - 1;
            // The largest part first (the untouched one among equals), keeping the number.
            std::stable_sort(parts.begin(), parts.end(),
                             [](const Part& x, const Part& y) { return x.Size > y.Size; });
            const bool keepFront = parts[0].Start == c;
            moved.clear();
            for (std::size_t i = keepFront ? 1 : 0; i < parts.size(); ++i)
                moved.insert(moved.end(), order.begin() + parts[i].Start,
                             order.begin() + parts[i].Start + parts[i].Size);
            const std::int32_t from = keepFront ? c + parts[0].Size : c;
            for (std::size_t i = 0; i < moved.size(); ++i)
                place(moved[i], from + static_cast<std::int32_t>(i));
            touched.clear();
            for (std::int32_t q = c, i = 0; q < e; q += parts[at(i++)].Size) {
                cellEnd[at(q)] = q + parts[at(i)].Size;
                if (q == c) continue;
                for (std::int32_t k = q; k < cellEnd[at(q)]; ++k) {
                    Rank[at(order[at(k)])] = q;
                    touched.push_back(order[at(k)]);
                }
            }
            for (const std::int32_t x : touched)
                for (std::int32_t k = 0; k < g.Degree(x); ++k) touch(g.Neighbor(x, k));
        }
    }
    return classes;
}

}  // namespace qel::detail
