// Canonical ranking: classes of atom invariants refined by their neighbours' classes until
// stable, ties broken at the smallest tied rank and refined again.
#include <algorithm>

#include "io/smiles_mol.h"

namespace qel::detail {

// Packs a bond into a code below 8: 4 if the neighbour's bit is set in aromBond[a], otherwise the
// bond type when it is 1 to 3, and 5 for any other type. Keeping every code under 8 lets refine()
// pack rank*8+code without two different pairs colliding.
int BondCode(const Mol& m, int a, int k) {
    const int b = m.g.nb[a][k];
    if (m.aromBond[a] & Bit(b)) return 4;
    const int t = m.g.bt[a][k];
    return t >= 1 && t <= 3 ? t : 5;
}

// Only present atoms get a rank. A rank is the sorted position of the first atom in its class, so
// the ranks have gaps, for example 0,0,2. Slots for absent atoms are left untouched.
void CanonicalRanks(const Mol& m, std::array<int, MaxAtoms>& rank) {
    const int n = m.g.n;
    std::array<int, MaxAtoms> atoms{};
    int na = 0;
    std::array<std::uint64_t, MaxAtoms> inv{};
    for (int a = 0; a < n; ++a) {
        if (!(m.present & Bit(a))) continue;
        atoms[na++] = a;
        int deg = 0, sum = 0;
        for (int k = 0; k < m.g.deg[a]; ++k) {
            if (!(m.present & Bit(m.g.nb[a][k]))) continue;
            ++deg;
            sum += BondCode(m, a, k);
        }
        // The invariant compares field by field from z downward, with the bond-code sum in the low
        // bits. The charge is offset by 64, so a charge of -1 is stored as 63 and sorts below
        // neutral (64), and +1 sorts above it.
        inv[a] = (std::uint64_t{m.z[a]} << 48) | (std::uint64_t{m.weight[a]} << 40) |
                 (std::uint64_t{static_cast<std::uint8_t>(m.charge[a] + 64)} << 32) |
                 (std::uint64_t(deg) << 24) | (std::uint64_t(m.h[a]) << 16) |
                 (std::uint64_t((m.aromAtom >> a) & 1u) << 15) | std::uint64_t(sum);
    }
    // Initial classes: rank = number of atoms with a smaller invariant.
    std::array<int, MaxAtoms> order{};
    for (int i = 0; i < na; ++i) order[i] = atoms[i];
    std::sort(order.begin(), order.begin() + na, [&](int x, int y) { return inv[x] < inv[y]; });
    // Invariants sorted as 5,5,9 give ranks 0,0,2.
    for (int i = 0; i < na; ++i)
        rank[order[i]] = (i > 0 && inv[order[i]] == inv[order[i - 1]]) ? rank[order[i - 1]] : i;

    // Each atom's key is the sorted list of rank*8+code over its present neighbours. For example,
    // a neighbour of rank 2 joined by a double bond gives 18.
    std::array<std::array<std::uint16_t, MaxConn>, MaxAtoms> key{};
    std::array<std::uint8_t, MaxAtoms> keyLen{};
    auto refine = [&]() {
        for (;;) {
            for (int i = 0; i < na; ++i) {
                const int a = atoms[i];
                int l = 0;
                for (int k = 0; k < m.g.deg[a]; ++k) {
                    const int b = m.g.nb[a][k];
                    if (!(m.present & Bit(b))) continue;
                    key[a][l++] = static_cast<std::uint16_t>(rank[b] * 8 + BondCode(m, a, k));
                }
                std::sort(key[a].begin(), key[a].begin() + l);
                keyLen[a] = static_cast<std::uint8_t>(l);
            }
            // Current rank is compared first, so refinement can only split a class, never merge or
            // reorder classes.
            auto less = [&](int x, int y) {
                if (rank[x] != rank[y]) return rank[x] < rank[y];
                return std::lexicographical_compare(key[x].begin(), key[x].begin() + keyLen[x],
                                                    key[y].begin(), key[y].begin() + keyLen[y]);
            };
            std::sort(order.begin(), order.begin() + na, less);
            std::array<int, MaxAtoms> next{};
            int classes = 0;
            for (int i = 0; i < na; ++i) {
                // Order is sorted by less, so "not less than the previous atom" means equal to it.
                const bool same = i > 0 && !less(order[i - 1], order[i]);
                next[order[i]] = same ? next[order[i - 1]] : i;
                classes += same ? 0 : 1;
            }
            int before = 0;
            // This counts the old classes along the new order. A round can only split classes, so
            // an equal count means nothing split and the ranks are stable.
            for (int i = 0; i < na; ++i) before += (i == 0 || rank[order[i]] != rank[order[i - 1]]);
            for (int i = 0; i < na; ++i) rank[order[i]] = next[order[i]];
            if (classes == before) return classes;
        }
    };
    int classes = refine();
    while (classes < na) {
        // Break the tie of the smallest tied rank: its first atom keeps the rank, the others
        // move up by one.
        int tied = -1;
        for (int i = 1; i < na; ++i)
            if (rank[order[i]] == rank[order[i - 1]]) {
                tied = rank[order[i]];
                break;
            }
        bool first = true;
        for (int i = 0; i < na; ++i) {
            if (rank[order[i]] != tied) continue;
            if (first) {
                first = false;
                continue;
            }
            // Rank tied+1 is free because the tied class fills positions tied to tied+size-1 and
            // has size at least 2.
            rank[order[i]] = tied + 1;
        }
        // Each tie break adds at least one class, so this loop runs at most na times.
        classes = refine();
    }
}

}  // namespace qel::detail
