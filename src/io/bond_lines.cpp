// Bond lines in an order that the MDL readers turn back into the same neighbour lists.
//
// Reading enters each bond line at its first atom, in line order, and then completes every list
// in ascending atom order. So each list is a part written from that atom's own lines followed
// by an ascending part that the completion appends: a split point per atom, at or before the
// start of the list's longest ascending tail. Every bond must be written from exactly one of its
// two atoms, and a bond with a stereo mark from the atom where the mark begins. With one
// Boolean per list entry ("written from this atom"), the split points are prefixes and each
// bond is an exclusive or of two entries: a 2-satisfiability problem, solved exactly through
// the strongly connected components of its implication graph.
#include "bond_lines.h"

#include <algorithm>
#include <array>

namespace qel::detail {

namespace {

constexpr std::int32_t kVars = MaxAtoms * MaxConn;  // one per list entry
constexpr std::int32_t kLits = 2 * kVars;           // 2v: v true, 2v + 1: v false
constexpr std::int32_t kEdges = 5 * kVars;          // prefix 2, forced 1, exclusive or 2 per entry

// Position (0-based) of neighbour b in atom a's list, or MaxConn.
std::int32_t SlotOf(const TCTab& Tab, std::int32_t a, std::int32_t b) {
    const CTElem& e = Tab.AtomRef(a);
    for (std::int32_t k = 1; k <= MaxConn; ++k) {
        if (e.ConnTo[k] == b) return k - 1;
    }
    return MaxConn;
}

// Every connection once (from the lower-numbered atom, or from the only side that lists it).
std::int32_t CollectPlain(const TCTab& Tab, BondLine (&Lines)[MaxAtoms * MaxConn]) {
    std::int32_t nb = 0;
    const std::int32_t n = Tab.AtomsInTable();
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& e = Tab.AtomRef(i);
        for (std::int32_t k = 1; k <= MaxConn; ++k) {
            const std::int32_t j = e.ConnTo[k];
            if (j == 0 || j == i || j > n) continue;
            std::int32_t a = i, b = j;
            if (j < i) {
                if (SlotOf(Tab, j, i) != MaxConn) continue;
                a = j;
                b = i;
            }
            // A stereo mark is written from the atom where it begins.
            std::int32_t stereo = Tab.GetBondStereo(a, b);
            if (stereo == 0 && (stereo = Tab.GetBondStereo(b, a)) != 0) std::swap(a, b);
            Lines[nb++] = {a, b, e.TypConn[k], stereo};
        }
    }
    return nb;
}

// Implication graph over the literals, gathered as pairs and then laid out by source.
struct Implications {
    std::int32_t Count = 0;
    std::array<std::int16_t, kEdges> From, To;
    std::array<std::int32_t, kLits + 1> Start;  // edges of literal l: Order[Start[l]..Start[l+1])
    std::array<std::int16_t, kEdges> Order;

    void Add(std::int32_t a, std::int32_t b) {
        From[Count] = static_cast<std::int16_t>(a);
        To[Count++] = static_cast<std::int16_t>(b);
    }
    // a implies b, and so not b implies not a.
    void Imply(std::int32_t a, std::int32_t b) {
        Add(a, b);
        Add(b ^ 1, a ^ 1);
    }
    void Lay(std::int32_t Lits) {
        std::fill(Start.begin(), Start.begin() + Lits + 1, 0);
        for (std::int32_t e = 0; e < Count; ++e) ++Start[From[e] + 1];
        for (std::int32_t l = 0; l < Lits; ++l) Start[l + 1] += Start[l];
        std::array<std::int32_t, kLits> fill;
        std::copy(Start.begin(), Start.begin() + Lits, fill.begin());
        for (std::int32_t e = 0; e < Count; ++e) Order[fill[From[e]]++] = To[e];
    }
};

// Tarjan's strongly connected components without recursion. Components are numbered in reverse
// topological order, so a literal is true when its component comes before its negation's.
bool Solve(const Implications& G, std::int32_t Lits, std::array<std::int16_t, kLits>& Comp) {
    std::array<std::int16_t, kLits> index, low, stack, callStack;
    std::array<std::int32_t, kLits> nextEdge;
    std::array<bool, kLits> onStack{};
    std::fill(index.begin(), index.begin() + Lits, std::int16_t{-1});
    std::int32_t counter = 0, top = 0, comps = 0;
    for (std::int32_t root = 0; root < Lits; ++root) {
        if (index[root] >= 0) continue;
        std::int32_t depth = 0;
        callStack[depth++] = static_cast<std::int16_t>(root);
        index[root] = low[root] = static_cast<std::int16_t>(counter++);
        nextEdge[root] = G.Start[root];
        stack[top++] = static_cast<std::int16_t>(root);
        onStack[root] = true;
        while (depth > 0) {
            const std::int32_t v = callStack[depth - 1];
            if (nextEdge[v] < G.Start[v + 1]) {
                const std::int32_t w = G.Order[nextEdge[v]++];
                if (index[w] < 0) {
                    index[w] = low[w] = static_cast<std::int16_t>(counter++);
                    nextEdge[w] = G.Start[w];
                    stack[top++] = static_cast<std::int16_t>(w);
                    onStack[w] = true;
                    callStack[depth++] = static_cast<std::int16_t>(w);
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            if (low[v] == index[v]) {
                std::int32_t w;
                do {
                    w = stack[--top];
                    onStack[w] = false;
                    Comp[w] = static_cast<std::int16_t>(comps);
                } while (w != v);
                ++comps;
            }
            if (--depth > 0) {
                const std::int32_t u = callStack[depth - 1];
                low[u] = std::min(low[u], low[v]);
            }
        }
    }
    for (std::int32_t l = 0; l < Lits; l += 2) {
        if (Comp[l] == Comp[l + 1]) return false;
    }
    return true;
}

}  // namespace

std::int32_t CollectBondLines(const TCTab& Tab, BondLine (&Lines)[MaxAtoms * MaxConn],
                              bool* KeepsLists) {
    if (KeepsLists != nullptr) *KeepsLists = false;
    const std::int32_t n = Tab.AtomsInTable();
    std::array<std::int32_t, MaxAtoms + 2> base{};  // entry p of atom i is variable base[i] + p
    std::array<std::int32_t, MaxAtoms + 1> tail{};  // entries from tail[i] on ascend
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& e = Tab.AtomRef(i);
        std::int32_t m = 0;
        while (m < MaxConn && e.ConnTo[m + 1] != 0) ++m;
        for (std::int32_t k = m + 1; k <= MaxConn; ++k) {
            if (e.ConnTo[k] != 0) return CollectPlain(Tab, Lines);  // not packed
        }
        for (std::int32_t k = 1; k <= m; ++k) {
            const std::int32_t j = e.ConnTo[k];
            if (j == i || j > n) return CollectPlain(Tab, Lines);  // foreign
            const std::int32_t back = SlotOf(Tab, j, i);
            if (back == MaxConn || Tab.AtomRef(j).TypConn[back + 1] != e.TypConn[k])
                return CollectPlain(Tab, Lines);  // one-sided or mistyped
        }
        std::int32_t t = m - 1;
        while (t > 0 && e.ConnTo[t] < e.ConnTo[t + 1]) --t;
        tail[i] = std::max(t, 0);
        base[i + 1] = base[i] + m;
    }
    const std::int32_t lits = 2 * base[n + 1];
    Implications g;
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& e = Tab.AtomRef(i);
        for (std::int32_t p = 0; p < base[i + 1] - base[i]; ++p) {
            const std::int32_t w = 2 * (base[i] + p);  // "atom i writes its entry p"
            const std::int32_t j = e.ConnTo[p + 1];
            // What the list's order or the stereo mark needs from this atom's own lines.
            if (p < tail[i] || Tab.GetBondStereo(i, j) != 0) g.Add(w + 1, w);
            if (p > 0) g.Imply(w, w - 2);  // a written entry follows written ones
            if (j > i) {
                const std::int32_t o = 2 * (base[j] + SlotOf(Tab, j, i));
                g.Imply(w, o + 1);  // written from exactly one side
                g.Imply(w + 1, o);
            }
        }
    }
    g.Lay(lits);
    std::array<std::int16_t, kLits> comp;
    if (!Solve(g, lits, comp)) return CollectPlain(Tab, Lines);
    std::int32_t nb = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& e = Tab.AtomRef(i);
        for (std::int32_t p = 0; p < base[i + 1] - base[i]; ++p) {
            const std::int32_t w = 2 * (base[i] + p);
            if (comp[w] > comp[w + 1]) break;  // from here on the other atoms write them
            const std::int32_t j = e.ConnTo[p + 1];
            Lines[nb++] = {i, j, e.TypConn[p + 1], Tab.GetBondStereo(i, j)};
        }
    }
    if (KeepsLists != nullptr) *KeepsLists = true;
    return nb;
}

}  // namespace qel::detail
