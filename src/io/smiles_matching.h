// Maximum matching in a small general graph (Edmonds' blossom algorithm), used to give an
// aromatic system its Kekule structure: the atoms that need a double bond are matched along
// aromatic bonds. At most 64 vertices; no allocation.
#pragma once

#include <array>
#include <cstdint>

namespace qel::detail {

// Call Reset(n), then AddEdge for each edge, then Solve, then read results with Mate. Each
// vertex's neighbours are a 64-bit mask, and FMatch holds its mate or -1.
class SmallMatching {
public:
    // Vertex indices must be below N, because they are used as bit positions in the 64-bit masks.
    static constexpr int N = 64;

    // Only the first n entries are cleared, so n must not exceed N.
    void Reset(int n) noexcept {
        FN = n;
        for (int i = 0; i < n; ++i) {
            FAdj[i] = 0;
            FMatch[i] = -1;
        }
    }
    // The edge is undirected, so the bit is set on both ends.
    void AddEdge(int a, int b) noexcept {
        FAdj[a] |= std::uint64_t{1} << b;
        FAdj[b] |= std::uint64_t{1} << a;
    }
    // Matches greedily, then augments from every vertex left unmatched among Want.
    void Solve(std::uint64_t want) noexcept {
        for (int v = 0; v < FN; ++v) {
            if (!((want >> v) & 1u) || FMatch[v] >= 0) continue;
            // Only wanted neighbours are considered, so the greedy pass pairs v with its
            // lowest-index unmatched wanted neighbour.
            std::uint64_t nb = FAdj[v] & want;
            while (nb != 0) {
                // For nb=0b1010, u is 1 and nb becomes 0b1000.
                const int u = __builtin_ctzll(nb);
                nb &= nb - 1;
                if (FMatch[u] < 0) {
                    FMatch[u] = v;
                    FMatch[v] = u;
                    break;
                }
            }
        }
        for (int v = 0; v < FN; ++v) {
            // A vertex with no augmenting path stays at -1. Solve reports nothing, so callers must
            // check Mate.
            if (((want >> v) & 1u) && FMatch[v] < 0) Augment(v, want);
        }
    }
    int Mate(int v) const noexcept { return FMatch[v]; }

private:
    // First walks from a toward the root of the alternating tree, marking each base it passes.
    // Then walks from b until it meets a marked base, which is the blossom's base.
    int Lca(int a, int b) const noexcept {
        std::uint64_t seen = 0;
        for (;;) {
            a = FBase[a];
            seen |= std::uint64_t{1} << a;
            if (FMatch[a] < 0) break;
            a = FParent[FMatch[a]];
        }
        for (;;) {
            b = FBase[b];
            if ((seen >> b) & 1u) return b;
            b = FParent[FMatch[b]];
        }
    }
    // Points the parents along one side of the odd cycle back across the edge, so a later path
    // flip can pass through the blossom in either direction. It also marks every base on that
    // side.
    void MarkPath(int v, int b, int child, std::uint64_t& blossom) noexcept {
        while (FBase[v] != b) {
            blossom |= (std::uint64_t{1} << FBase[v]) | (std::uint64_t{1} << FBase[FMatch[v]]);
            FParent[v] = child;
            child = FMatch[v];
            v = FParent[FMatch[v]];
        }
    }
    bool Augment(int root, std::uint64_t want) noexcept {
        // used marks the vertices already queued, which are the outer vertices of the tree.
        std::uint64_t used = 0;
        for (int i = 0; i < FN; ++i) {
            FParent[i] = -1;
            FBase[i] = i;
        }
        int head = 0, tail = 0;
        FQueue[tail++] = root;
        used |= std::uint64_t{1} << root;
        while (head < tail) {
            const int v = FQueue[head++];
            std::uint64_t nb = FAdj[v] & want;
            while (nb != 0) {
                const int to = __builtin_ctzll(nb);
                nb &= nb - 1;
                // Edges inside one contracted blossom and the vertex's own matched edge do not
                // extend the tree.
                if (FBase[v] == FBase[to] || FMatch[v] == to) continue;
                // Reaching another outer vertex closes an odd cycle, which is then contracted into
                // its base.
                if (to == root || (FMatch[to] >= 0 && FParent[FMatch[to]] >= 0)) {
                    const int cur = Lca(v, to);
                    std::uint64_t blossom = 0;
                    MarkPath(v, cur, to, blossom);
                    MarkPath(to, cur, v, blossom);
                    for (int i = 0; i < FN; ++i) {
                        if ((blossom >> FBase[i]) & 1u) {
                            FBase[i] = cur;
                            // Inner vertices that join a blossom become outer, so they are queued
                            // once here.
                            if (!((used >> i) & 1u)) {
                                used |= std::uint64_t{1} << i;
                                if (tail < N) FQueue[tail++] = i;
                            }
                        }
                    }
                } else if (FParent[to] < 0) {
                    FParent[to] = v;
                    if (FMatch[to] < 0) {
                        // Flip the path back to the root.
                        int u = to;
                        // Each vertex u is matched to its parent pv, and the walk continues from
                        // pv's old mate. The loop stops at the root, whose old mate is -1.
                        while (u >= 0) {
                            const int pv = FParent[u];
                            const int ppv = FMatch[pv];
                            FMatch[u] = pv;
                            FMatch[pv] = u;
                            u = ppv;
                        }
                        return true;
                    }
                    // The mate of a new inner vertex becomes outer and is searched from.
                    if (!((used >> FMatch[to]) & 1u)) {
                        used |= std::uint64_t{1} << FMatch[to];
                        if (tail < N) FQueue[tail++] = FMatch[to];
                    }
                }
            }
        }
        return false;
    }

    int FN = 0;
    std::array<std::uint64_t, N> FAdj{};
    std::array<int, N> FMatch{};
    std::array<int, N> FParent{};
    std::array<int, N> FBase{};
    std::array<int, N> FQueue{};
};

}  // namespace qel::detail
