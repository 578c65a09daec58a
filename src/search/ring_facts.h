// Ring facts of a graph view for queries: which bonds lie in rings, and a smallest set of
// smallest rings made symmetric (a ring left out only because another of the same size was
// taken is added back, so bicyclo[2.2.2]octane has three six-rings and cubane six four-rings).
// Per atom: how many of those rings hold it and which sizes they have.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "support/graph.h"

namespace qel::detail {

struct RingFacts {
    std::vector<std::int32_t> Start;       // half-edge k of atom a is Start[a] + k
    std::vector<std::uint8_t> RingBond;    // per half-edge: the bond lies in a ring
    std::vector<std::int32_t> AtomRings;   // rings of the set that hold the atom
    std::vector<std::uint64_t> AtomSizes;  // bit s (3..63): the atom lies in a ring of size s
    std::vector<std::uint8_t> BigRing;     // the atom lies in a ring of more than 63 atoms
    std::vector<std::int32_t> RingBondCount;
};

namespace ring_facts {

using Bits = std::vector<std::uint64_t>;

inline void Flip(Bits& b, std::int32_t e) {
    b[static_cast<std::size_t>(e) / 64] ^= 1ULL << (e % 64);
}
inline bool Test(const Bits& b, std::int32_t e) {
    return (b[static_cast<std::size_t>(e) / 64] >> (e % 64)) & 1;
}

// Gaussian elimination over GF(2): Rows kept reduced with their pivots; Add reports whether V
// was independent of them (and keeps it when it was).
struct Basis {
    std::vector<Bits> Rows;
    std::vector<std::int32_t> Pivots;
    bool Reduce(Bits& V) const {
        for (std::size_t r = 0; r < Rows.size(); ++r)
            if (Test(V, Pivots[r]))
                for (std::size_t w = 0; w < V.size(); ++w) V[w] ^= Rows[r][w];
        for (std::size_t w = 0; w < V.size(); ++w)
            if (V[w] != 0) return true;
        return false;
    }
    bool Add(Bits V) {
        if (!Reduce(V)) return false;
        std::int32_t p = 0;
        for (std::size_t w = 0; w < V.size(); ++w)
            if (V[w] != 0) {
                p = static_cast<std::int32_t>(w * 64) + __builtin_ctzll(V[w]);
                break;
            }
        Rows.push_back(std::move(V));
        Pivots.push_back(p);
        return true;
    }
};

}  // namespace ring_facts

template <GraphView G>
RingFacts FindRingFacts(const G& g) {
    using namespace ring_facts;
    RingFacts f;
    const std::int32_t n = g.AtomCount();
    f.Start.assign(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t a = 0; a < n; ++a) f.Start[a + 1] = f.Start[a] + g.Degree(a);
    const std::int32_t halves = f.Start[n];
    // Edge numbers: both halves of a bond share one.
    std::vector<std::int32_t> edge(static_cast<std::size_t>(halves), -1);
    std::vector<std::int32_t> edgeA, edgeB;
    for (std::int32_t a = 0; a < n; ++a)
        for (std::int32_t k = 0; k < g.Degree(a); ++k) {
            const std::int32_t b = g.Neighbor(a, k);
            if (b <= a) continue;
            const auto id = static_cast<std::int32_t>(edgeA.size());
            edge[f.Start[a] + k] = id;
            for (std::int32_t j = 0; j < g.Degree(b); ++j)
                if (g.Neighbor(b, j) == a) edge[f.Start[b] + j] = id;
            edgeA.push_back(a);
            edgeB.push_back(b);
        }
    const auto edges = static_cast<std::int32_t>(edgeA.size());
    f.RingBond.assign(static_cast<std::size_t>(halves), 0);
    f.AtomRings.assign(static_cast<std::size_t>(n), 0);
    f.AtomSizes.assign(static_cast<std::size_t>(n), 0);
    f.BigRing.assign(static_cast<std::size_t>(n), 0);
    f.RingBondCount.assign(static_cast<std::size_t>(n), 0);

    // Bonds in rings: those that are no bridge (depth-first search with low links, no recursion).
    std::vector<std::uint8_t> ringEdge(static_cast<std::size_t>(edges), 1);
    {
        std::vector<std::int32_t> order(static_cast<std::size_t>(n), -1),
            low(static_cast<std::size_t>(n), 0);
        std::vector<std::int32_t> parentEdge(static_cast<std::size_t>(n), -1),
            next(static_cast<std::size_t>(n), 0);
        std::vector<std::int32_t> stack;
        std::int32_t counter = 0;
        for (std::int32_t root = 0; root < n; ++root) {
            if (order[root] >= 0) continue;
            order[root] = low[root] = counter++;
            stack.push_back(root);
            while (!stack.empty()) {
                const std::int32_t a = stack.back();
                if (next[a] < g.Degree(a)) {
                    const std::int32_t k = next[a]++;
                    const std::int32_t b = g.Neighbor(a, k);
                    const std::int32_t e = edge[f.Start[a] + k];
                    if (e < 0 || e == parentEdge[a]) continue;
                    if (order[b] < 0) {
                        order[b] = low[b] = counter++;
                        parentEdge[b] = e;
                        stack.push_back(b);
                    } else {
                        low[a] = std::min(low[a], order[b]);
                    }
                } else {
                    stack.pop_back();
                    if (!stack.empty()) {
                        const std::int32_t p = stack.back();
                        low[p] = std::min(low[p], low[a]);
                        if (low[a] > order[p])
                            ringEdge[static_cast<std::size_t>(parentEdge[a])] = 0;
                    }
                }
            }
        }
    }
    std::int32_t ringEdges = 0;
    for (std::int32_t h = 0; h < halves; ++h) {
        if (edge[h] >= 0 && ringEdge[static_cast<std::size_t>(edge[h])]) f.RingBond[h] = 1;
    }
    for (std::int32_t a = 0; a < n; ++a)
        for (std::int32_t k = 0; k < g.Degree(a); ++k)
            f.RingBondCount[a] += f.RingBond[f.Start[a] + k];
    for (std::int32_t e = 0; e < edges; ++e) ringEdges += ringEdge[static_cast<std::size_t>(e)];
    if (ringEdges == 0) return f;

    // Independent rings: ring bonds - ring atoms + pieces of the ring subgraph.
    std::int32_t ringAtoms = 0, pieces = 0;
    {
        std::vector<std::uint8_t> seen(static_cast<std::size_t>(n), 0);
        std::vector<std::int32_t> queue;
        for (std::int32_t a = 0; a < n; ++a) {
            if (f.RingBondCount[a] == 0 || seen[a]) continue;
            ++pieces;
            seen[a] = 1;
            queue.assign(1, a);
            while (!queue.empty()) {
                const std::int32_t x = queue.back();
                queue.pop_back();
                ++ringAtoms;
                for (std::int32_t k = 0; k < g.Degree(x); ++k) {
                    const std::int32_t y = g.Neighbor(x, k);
                    if (f.RingBond[f.Start[x] + k] && !seen[y]) {
                        seen[y] = 1;
                        queue.push_back(y);
                    }
                }
            }
        }
    }
    const std::int32_t rank = ringEdges - ringAtoms + pieces;

    // Candidates: for every ring bond, the shortest ring through it (breadth-first search from
    // one end to the other without the bond itself).
    struct Cycle {
        Bits Edges;
        std::vector<std::int32_t> Atoms;
    };
    std::vector<Cycle> cycles;
    const std::size_t words = (static_cast<std::size_t>(edges) + 63) / 64;
    {
        std::vector<std::int32_t> from(static_cast<std::size_t>(n), -1),
            via(static_cast<std::size_t>(n), -1);
        std::vector<std::int32_t> queue;
        for (std::int32_t e = 0; e < edges; ++e) {
            if (!ringEdge[static_cast<std::size_t>(e)]) continue;
            const std::int32_t u = edgeA[e], v = edgeB[e];
            std::fill(from.begin(), from.end(), -1);
            from[u] = u;
            queue.assign(1, u);
            for (std::size_t head = 0; head < queue.size() && from[v] < 0; ++head) {
                const std::int32_t x = queue[head];
                for (std::int32_t k = 0; k < g.Degree(x); ++k) {
                    const std::int32_t h = f.Start[x] + k;
                    const std::int32_t y = g.Neighbor(x, k);
                    if (!f.RingBond[h] || edge[h] == e || from[y] >= 0) continue;
                    from[y] = x;
                    via[y] = edge[h];
                    queue.push_back(y);
                }
            }
            if (from[v] < 0) continue;
            Cycle c{Bits(words, 0), {}};
            Flip(c.Edges, e);
            for (std::int32_t x = v; x != u; x = from[x]) {
                c.Atoms.push_back(x);
                Flip(c.Edges, via[x]);
            }
            c.Atoms.push_back(u);
            cycles.push_back(std::move(c));
        }
    }
    std::stable_sort(cycles.begin(), cycles.end(), [](const Cycle& x, const Cycle& y) {
        return x.Atoms.size() < y.Atoms.size();
    });
    // The same ring is found from each of its bonds: keep it once.
    std::vector<Cycle> unique;
    for (Cycle& c : cycles) {
        bool seen = false;
        for (auto it = unique.rbegin(); it != unique.rend() && it->Atoms.size() == c.Atoms.size();
             ++it)
            if (it->Edges == c.Edges) {
                seen = true;
                break;
            }
        if (!seen) unique.push_back(std::move(c));
    }

    Basis basis;
    std::vector<const Cycle*> rings;
    std::size_t i = 0;
    while (i < unique.size()) {
        std::size_t j = i;
        while (j < unique.size() && unique[j].Atoms.size() == unique[i].Atoms.size()) ++j;
        // Rings of this size: the independent ones, then those that are sums of rings of this
        // size alone (the symmetric additions).
        Basis sameSize;
        std::vector<std::size_t> left;
        for (std::size_t c = i; c < j; ++c) {
            if (static_cast<std::int32_t>(basis.Rows.size()) < rank && basis.Add(unique[c].Edges)) {
                rings.push_back(&unique[c]);
                sameSize.Add(unique[c].Edges);
            } else {
                left.push_back(c);
            }
        }
        if (!sameSize.Rows.empty())
            for (std::size_t c : left) {
                Bits v = unique[c].Edges;
                if (!sameSize.Reduce(v)) rings.push_back(&unique[c]);
            }
        i = j;
    }
    for (const Cycle* c : rings) {
        const auto size = c->Atoms.size();
        for (std::int32_t a : c->Atoms) {
            ++f.AtomRings[a];
            if (size < 64)
                f.AtomSizes[a] |= 1ULL << size;
            else
                f.BigRing[a] = 1;
        }
    }
    return f;
}

}  // namespace qel::detail
