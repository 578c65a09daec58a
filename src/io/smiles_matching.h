// Maximum matching in a small general graph (Edmonds' blossom algorithm), used to give an
// aromatic system its Kekule structure: the atoms that need a double bond are matched along
// aromatic bonds. At most 64 vertices; no allocation.
#pragma once

#include <array>
#include <cstdint>

namespace qel::smiles_detail {

class SmallMatching {
public:
    static constexpr int N = 64;

    void Reset(int n) noexcept {
        n_ = n;
        for (int i = 0; i < n; ++i) {
            adj_[i] = 0;
            match_[i] = -1;
        }
    }
    void AddEdge(int a, int b) noexcept {
        adj_[a] |= std::uint64_t{1} << b;
        adj_[b] |= std::uint64_t{1} << a;
    }
    // Matches greedily, then augments from every vertex left unmatched among Want.
    void Solve(std::uint64_t want) noexcept {
        for (int v = 0; v < n_; ++v) {
            if (!((want >> v) & 1u) || match_[v] >= 0) continue;
            std::uint64_t nb = adj_[v] & want;
            while (nb != 0) {
                const int u = __builtin_ctzll(nb);
                nb &= nb - 1;
                if (match_[u] < 0) {
                    match_[u] = v;
                    match_[v] = u;
                    break;
                }
            }
        }
        for (int v = 0; v < n_; ++v) {
            if (((want >> v) & 1u) && match_[v] < 0) Augment(v, want);
        }
    }
    int Mate(int v) const noexcept { return match_[v]; }

private:
    int Lca(int a, int b) const noexcept {
        std::uint64_t seen = 0;
        for (;;) {
            a = base_[a];
            seen |= std::uint64_t{1} << a;
            if (match_[a] < 0) break;
            a = parent_[match_[a]];
        }
        for (;;) {
            b = base_[b];
            if ((seen >> b) & 1u) return b;
            b = parent_[match_[b]];
        }
    }
    void MarkPath(int v, int b, int child, std::uint64_t& blossom) noexcept {
        while (base_[v] != b) {
            blossom |= (std::uint64_t{1} << base_[v]) | (std::uint64_t{1} << base_[match_[v]]);
            parent_[v] = child;
            child = match_[v];
            v = parent_[match_[v]];
        }
    }
    bool Augment(int root, std::uint64_t want) noexcept {
        std::uint64_t used = 0;
        for (int i = 0; i < n_; ++i) {
            parent_[i] = -1;
            base_[i] = i;
        }
        int head = 0, tail = 0;
        queue_[tail++] = root;
        used |= std::uint64_t{1} << root;
        while (head < tail) {
            const int v = queue_[head++];
            std::uint64_t nb = adj_[v] & want;
            while (nb != 0) {
                const int to = __builtin_ctzll(nb);
                nb &= nb - 1;
                if (base_[v] == base_[to] || match_[v] == to) continue;
                if (to == root || (match_[to] >= 0 && parent_[match_[to]] >= 0)) {
                    const int cur = Lca(v, to);
                    std::uint64_t blossom = 0;
                    MarkPath(v, cur, to, blossom);
                    MarkPath(to, cur, v, blossom);
                    for (int i = 0; i < n_; ++i) {
                        if ((blossom >> base_[i]) & 1u) {
                            base_[i] = cur;
                            if (!((used >> i) & 1u)) {
                                used |= std::uint64_t{1} << i;
                                if (tail < N) queue_[tail++] = i;
                            }
                        }
                    }
                } else if (parent_[to] < 0) {
                    parent_[to] = v;
                    if (match_[to] < 0) {
                        // Flip the path back to the root.
                        int u = to;
                        while (u >= 0) {
                            const int pv = parent_[u];
                            const int ppv = match_[pv];
                            match_[u] = pv;
                            match_[pv] = u;
                            u = ppv;
                        }
                        return true;
                    }
                    if (!((used >> match_[to]) & 1u)) {
                        used |= std::uint64_t{1} << match_[to];
                        if (tail < N) queue_[tail++] = match_[to];
                    }
                }
            }
        }
        return false;
    }

    int n_ = 0;
    std::array<std::uint64_t, N> adj_{};
    std::array<int, N> match_{};
    std::array<int, N> parent_{};
    std::array<int, N> base_{};
    std::array<int, N> queue_{};
};

}  // namespace qel::smiles_detail
