// Ring perception: ring count, shortest rings through an atom, the smallest set of smallest
// rings and the per-atom ring/chain attribute bits.
//
// The shortest-ring search is a depth-first walk over the connection lists in slot order, so
// each ring comes out as the path from the start atom in the direction the walk first meets
// it, and rings are listed in the order the walk finds them. Before walking, breadth-first
// searches fix the length of the shortest ring through the start atom and the distance of
// every atom back to it; the walk then only enters atoms from which a ring of that length
// can still close. This finds exactly the rings a plain exhaustive walk finds, in the same
// order, without its exponential cost on cages and fused systems.
#include <qel/ctab.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/ring_set.h"
#include "support/fastpath.h"

namespace qel {

namespace {

using Mask = std::uint64_t;  // bit a stands for atom a (1..63)

constexpr std::uint8_t kRingBits = abRing | abRingOther | abRing5 | abRing6;  // 0x2E

inline Mask Bit(std::int32_t a) noexcept { return Mask{1} << a; }

// The connection lists as the ring search reads them: slots in order up to the first empty
// one; neighbours outside 1..n and self references are left out.
// Entries 1..n are filled by Build; nothing beyond them is read.
struct RingGraph {
    std::int32_t n = 0;
    std::array<std::array<std::uint8_t, MaxConn>, MaxAtoms + 1> nb;
    std::array<std::uint8_t, MaxAtoms + 1> deg;     // entries in nb
    std::array<Mask, MaxAtoms + 1> pred;            // atoms whose list names this atom
    std::array<Mask, MaxAtoms + 1> succ;            // atoms this atom's list names
    std::array<std::uint8_t, MaxAtoms + 1> nbonds;  // occupied slots (GetNBonds)
    Mask core = 0;  // atoms left after repeatedly stripping atoms with one bond or none:
                    // every ring lies inside, chains and isolated atoms do not
    bool symmetric = false;  // every list names each neighbour once, and the neighbour
                             // names the atom back
    Mask twoInCore = 0;      // core atoms with exactly two neighbours in the core

    void Build(const TCTab& tab) noexcept {
        n = tab.AtomsInTable();
        std::fill(pred.begin(), pred.begin() + n + 1, Mask{0});
        static_assert(MaxConn == 10);
        for (std::int32_t a = 1; a <= n; ++a) {
            const std::uint8_t* conn = tab.AtomRef(a).ConnTo.begin();
            // The ten slots as words: which bytes are in use, where the first empty one is.
            std::uint64_t lo;
            std::uint16_t hi;
            std::memcpy(&lo, conn, 8);
            std::memcpy(&hi, conn + 8, 2);
            const std::uint64_t usedLo = detail::NonZeroBytes(lo);
            const std::uint64_t usedHi = detail::NonZeroBytes(hi) & 0x8080u;
            const Mask freeLo = ~usedLo & 0x8080808080808080ull;
            const std::int32_t listed =
                freeLo != 0 ? std::countr_zero(freeLo) / 8
                            : 8 + ((usedHi & 0x80u) == 0 ? 0 : (usedHi & 0x8000u) == 0 ? 1 : 2);
            std::uint8_t d = 0;
            Mask out = 0;
            for (std::int32_t k = 0; k < listed; ++k) {
                const std::int32_t b = conn[k];
                if (b > n || b == a) continue;
                nb[a][d++] = static_cast<std::uint8_t>(b);
                pred[b] |= Bit(a);
                out |= Bit(b);
            }
            deg[a] = d;
            nbonds[a] =
                static_cast<std::uint8_t>(detail::PopCount(usedLo) + detail::PopCount(usedHi));
            succ[a] = out;
        }
        std::array<Mask, MaxAtoms + 1> adj;
        symmetric = true;
        for (std::int32_t a = 1; a <= n; ++a) {
            adj[a] = succ[a] | pred[a];
            symmetric = symmetric && succ[a] == pred[a] && detail::PopCount(succ[a]) == deg[a];
        }
        core = n == 0 ? 0 : (~Mask{0} >> (63 - n)) & ~Mask{1};
        std::array<std::uint8_t, MaxAtoms + 1> left{};
        std::array<std::uint8_t, MaxAtoms> stack;
        std::int32_t top = 0;
        for (std::int32_t a = 1; a <= n; ++a) {
            left[a] = static_cast<std::uint8_t>(detail::PopCount(adj[a]));
            if (left[a] <= 1) {
                core &= ~Bit(a);
                stack[top++] = static_cast<std::uint8_t>(a);
            }
        }
        while (top > 0) {
            const std::int32_t a = stack[--top];
            for (Mask m = adj[a] & core; m != 0; m &= m - 1) {
                const std::int32_t b = std::countr_zero(m);
                if (--left[b] <= 1) {
                    core &= ~Bit(b);
                    stack[top++] = static_cast<std::uint8_t>(b);
                }
            }
        }
        twoInCore = 0;  // left[a] now counts a's neighbours in the core
        for (Mask m = core; m != 0; m &= m - 1) {
            if (left[std::countr_zero(m)] == 2) twoInCore |= m & -m;
        }
    }
};

// Marks the atoms of a ring as a bit set over atom numbers 0..255.
struct AtomSet {
    std::array<Mask, 4> w{};
    void Add(std::uint8_t a) noexcept { w[a >> 6] |= Mask{1} << (a & 63); }
    bool Has(std::uint8_t a) const noexcept { return (w[a >> 6] >> (a & 63)) & 1; }
};

std::int32_t RingLength(const RingType& r) noexcept {
    return std::min<std::int32_t>(r.NAtoms, static_cast<std::int32_t>(r.Atoms.size()));
}

Mask RingMask(const RingType& r) noexcept {
    Mask m = 0;
    const std::int32_t len = RingLength(r);
    for (std::int32_t k = 1; k <= len; ++k) m |= Bit(r.Atoms[k] & 63);
    return m;
}

// Enumerates the shortest rings through one start atom of a prepared graph.
class ShortestRingSearch {
public:
    ShortestRingSearch(const RingGraph& g, RingListType& list) : FG(g), FList(list) {}

    std::int32_t Run(std::int32_t start) {
        FStart = start;
        FBest = ShortestRingLength();
        if (FBest == 0) return 0;
        DistancesBack();
        FPathLen = 0;
        FOnPath = 0;
        FStop = false;
        Walk();
        return FList.NRings;
    }

private:
    // Length of the shortest ring through the start atom (0 when there is none): for each
    // neighbour a, a breadth-first search from a back to the start that does not return
    // along the bond it came by.
    std::int32_t ShortestRingLength() noexcept {
        // Level by level over atom sets: the first level that holds an atom whose list leads
        // back to the start closes the shortest ring from that neighbour.
        // Every ring lies in the core, and so does every shortest path between two of its
        // atoms: the levels leave the other atoms out.
        const Mask closing = FG.pred[FStart] & FG.core;
        std::int32_t best = 0;
        for (std::int32_t i = 0; i < FG.deg[FStart]; ++i) {
            const std::int32_t a = FG.nb[FStart][i];
            if (!(FG.core & Bit(a))) continue;
            Mask seen = Bit(a) | Bit(FStart) | ~FG.core;
            Mask frontier = Bit(a);
            for (std::int32_t d = 0; frontier != 0; ++d) {
                if (best != 0 && d + 2 >= best) break;
                const Mask hit = frontier & closing & (d == 0 ? ~Bit(a) : ~Mask{0});
                if (hit != 0) {
                    best = d + 2;
                    break;
                }
                Mask next = 0;
                for (Mask f = frontier; f != 0; f &= f - 1) next |= FG.succ[std::countr_zero(f)];
                next &= ~seen;
                seen |= next;
                frontier = next;
            }
        }
        return best;
    }

    // FWithin[k]: the atoms from which a walk along the lists reaches the start atom in k
    // bonds or fewer. The walk only enters an atom whose distance back fits the ring still to
    // close (at most FBest - 1 bonds), so the levels stop there.
    // Only core atoms are entered (a ring never leaves the core, nor does a shortest path
    // between two of its atoms).
    void DistancesBack() noexcept {
        Mask frontier = Bit(FStart);
        Mask seen = frontier;
        FWithin[0] = seen;
        std::int32_t d = 1;
        for (; frontier != 0 && d < FBest; ++d) {
            Mask next = 0;
            for (Mask f = frontier; f != 0; f &= f - 1) next |= FG.pred[std::countr_zero(f)];
            next &= FG.core & ~seen;
            seen |= next;
            FWithin[d] = seen;
            frontier = next;
        }
        for (; d <= FBest; ++d) FWithin[d] = seen;
    }

    // The depth-first walk from the start atom, with its own stack: one frame per atom on
    // the path, each going through its atom's list in slot order.
    void Walk() {
        struct Frame {
            Mask open;  // atoms off the path from which the ring can still close in time
            std::uint8_t cur, prev, slot;
        };
        std::array<Frame, MaxAtoms + 1> stack;
        std::int32_t top = 0;
        auto enter = [&](std::int32_t cur, std::int32_t prev) {
            FPath[FPathLen++] = static_cast<std::uint8_t>(cur);
            FOnPath |= Bit(cur);
            stack[top++] = Frame{FWithin[FBest - FPathLen] & ~FOnPath,
                                 static_cast<std::uint8_t>(cur), static_cast<std::uint8_t>(prev),
                                 0};
        };
        enter(FStart, 0);
        while (top > 0) {
            Frame& f = stack[top - 1];
            const std::int32_t deg = FG.deg[f.cur];
            if (f.slot < deg && !FStop) {
                const std::int32_t b = FG.nb[f.cur][f.slot];
                if (f.open & Bit(b)) {  // never the start: it is on the path
                    ++f.slot;
                    // Enter b only if its frame would do something: go on to an atom from
                    // which the ring can still close, or close it at full length.
                    const std::int32_t depth = FPathLen + 1;
                    const Mask next =
                        FWithin[FBest - depth] & ~FOnPath & ~Bit(b) & FG.succ[b];
                    if (next != 0 || (depth == FBest && (FG.succ[b] & Bit(FStart)) != 0))
                        enter(b, f.cur);
                } else if (b == FStart && b != f.prev) {
                    if (FPathLen == FBest) Store();
                    f.slot = static_cast<std::uint8_t>(deg);  // the list is left here
                } else {
                    ++f.slot;
                }
                continue;
            }
            FOnPath &= ~Bit(f.cur);
            --FPathLen;
            --top;
        }
    }

    void Store() {
        const Mask m = FOnPath;
        for (std::int32_t k = 0; k < FStored; ++k) {
            if (FMasks[k] == m) return;
        }
        if (FList.NRings >= MaxRings) {
            FList.Overflow = true;
            FStop = true;  // no shorter ring can follow, so the list is final
            return;
        }
        FMasks[FStored++] = m;
        RingType& r = FList.Rings[++FList.NRings];
        r.NAtoms = static_cast<std::uint8_t>(FPathLen);
        for (std::int32_t k = 0; k < FPathLen; ++k) r.Atoms[k + 1] = FPath[k];
    }

    const RingGraph& FG;
    RingListType& FList;
    std::int32_t FStart = 0;
    std::int32_t FBest = 0;
    // filled before they are read
    std::array<Mask, MaxAtoms + 1> FWithin;
    std::array<std::uint8_t, MaxAtoms + 1> FPath;
    std::int32_t FPathLen = 0;
    Mask FOnPath = 0;
    bool FStop = false;
    std::array<Mask, MaxRings> FMasks;
    std::int32_t FStored = 0;
};

void ResetList(RingListType& list) noexcept {
    list.NRings = 0;
    list.Overflow = false;
}

std::int32_t FindShortestRingsIn(const RingGraph& g, std::int32_t start, RingListType& list) {
    ResetList(list);
    if (start < 1 || start > g.n || !(g.core & Bit(start))) return 0;
    ShortestRingSearch search(g, list);
    return search.Run(start);
}

// With symmetric lists, a core piece whose atoms all have two neighbours in the core is one
// plain cycle: it holds one ring, and the walk from any of its atoms finds just that ring,
// from the atom on towards its first neighbour in the core in slot order. Follows the cycle
// from atom a that way; true with the ring in list when it closes through such atoms only.
// Otherwise false, with the atoms passed taken out of Plain (their piece is not plain).
bool TracePlainCycle(const RingGraph& g, std::int32_t a, RingListType& list,
                     Mask& Plain) noexcept {
    ResetList(list);
    RingType& r = list.Rings[1];
    std::int32_t cur = 0;
    for (std::int32_t i = 0; i < g.deg[a] && cur == 0; ++i) {
        if (g.core & Bit(g.nb[a][i])) cur = g.nb[a][i];
    }
    std::int32_t prev = a;
    std::int32_t len = 1;
    r.Atoms[1] = static_cast<std::uint8_t>(a);
    Mask passed = Bit(a);
    while (cur != a && (g.twoInCore & Bit(cur)) && len < MaxAtoms) {
        r.Atoms[++len] = static_cast<std::uint8_t>(cur);
        passed |= Bit(cur);
        const Mask next = g.succ[cur] & g.core & ~Bit(prev);
        prev = cur;
        cur = next != 0 ? std::countr_zero(next) : 0;
    }
    if (cur != a) {
        Plain &= ~passed;
        return false;
    }
    r.NAtoms = static_cast<std::uint8_t>(len);
    list.NRings = 1;
    return true;
}

// ---- completing the ring set to a basis of the cycle space --------------------------------
//
// The shortest rings through each atom miss a ring whose every atom also lies on a smaller
// ring (the middle ring of an indolocarbazole). The set is completed to span the cycle space
// (bonds - atoms + components rings): the rings found stay as they are, and candidate rings
// of Horton's set (for every atom v and bond x-y, the shortest paths v..x and y..v closed by
// the bond) are added shortest first wherever they are independent of the rings listed, by
// elimination over GF(2) on their bond sets.

constexpr std::int32_t kMaxEdges = MaxAtoms * MaxConn / 2 + 1;
using EdgeSet = std::array<Mask, (kMaxEdges + 63) / 64>;

struct CycleSpace {
    std::array<std::array<std::int16_t, MaxAtoms + 1>, MaxAtoms + 1> edge;  // -1: no bond
    std::array<std::pair<std::uint8_t, std::uint8_t>, kMaxEdges> ends;
    std::int32_t nEdges = 0;
    std::int32_t rank = 0;  // bonds - atoms + components over the core
    std::array<EdgeSet, MaxRings> basis;
    std::int32_t nBasis = 0;

    void Build(const RingGraph& g) noexcept {
        for (auto& row : edge) row.fill(-1);
        std::int32_t atoms = 0;
        std::int32_t components = 0;
        Mask seen = 0;
        for (Mask m = g.core; m != 0; m &= m - 1) {
            const std::int32_t a = std::countr_zero(m);
            ++atoms;
            for (Mask n = (g.succ[a] | g.pred[a]) & g.core; n != 0; n &= n - 1) {
                const std::int32_t b = std::countr_zero(n);
                if (b <= a || nEdges >= kMaxEdges) continue;
                edge[a][b] = edge[b][a] = static_cast<std::int16_t>(nEdges);
                ends[nEdges++] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
            }
            if (seen & Bit(a)) continue;
            ++components;
            Mask frontier = Bit(a);
            seen |= frontier;
            while (frontier != 0) {
                Mask next = 0;
                for (Mask f = frontier; f != 0; f &= f - 1) {
                    const std::int32_t x = std::countr_zero(f);
                    next |= (g.succ[x] | g.pred[x]) & g.core;
                }
                frontier = next & ~seen;
                seen |= frontier;
            }
        }
        rank = nEdges - atoms + components;
    }

    EdgeSet Edges(const RingType& r) const noexcept {
        EdgeSet e{};
        const std::int32_t len = RingLength(r);
        for (std::int32_t k = 1; k <= len; ++k) {
            const std::int32_t a = r.Atoms[k] & 63;
            const std::int32_t b = r.Atoms[k == len ? 1 : k + 1] & 63;
            const std::int32_t id = edge[a][b];
            if (id >= 0) e[id >> 6] ^= Mask{1} << (id & 63);
        }
        return e;
    }

    // Adds the ring's bond set to the basis when it is independent of it.
    bool Insert(EdgeSet e) noexcept {
        for (std::int32_t i = 0; i < nBasis; ++i) {
            const std::int32_t p = Pivot(basis[i]);
            if ((e[p >> 6] >> (p & 63)) & 1) {
                for (std::size_t w = 0; w < e.size(); ++w) e[w] ^= basis[i][w];
            }
        }
        if (Pivot(e) < 0 || nBasis >= MaxRings) return false;
        basis[nBasis++] = e;
        return true;
    }

    static std::int32_t Pivot(const EdgeSet& e) noexcept {
        for (std::size_t w = 0; w < e.size(); ++w) {
            if (e[w] != 0) return static_cast<std::int32_t>(w * 64) + std::countr_zero(e[w]);
        }
        return -1;
    }
};

void CompleteRingSet(const RingGraph& g, RingListType& list) {
    if (list.Overflow || g.core == 0) return;
    // Kept per thread rather than built on the heap for every table.
    thread_local CycleSpace storage;
    CycleSpace* space = &storage;
    space->nEdges = 0;
    space->nBasis = 0;
    space->Build(g);
    for (std::int32_t k = 1; k <= list.NRings; ++k) space->Insert(space->Edges(list.Rings[k]));
    if (space->nBasis >= space->rank) return;

    struct Candidate {
        std::uint8_t Length, Root, X, Y;
    };
    std::vector<Candidate> candidates;
    std::array<std::array<std::uint8_t, MaxAtoms + 1>, MaxAtoms + 1> parent;
    std::array<std::array<std::uint8_t, MaxAtoms + 1>, MaxAtoms + 1> depth;
    for (Mask m = g.core; m != 0; m &= m - 1) {
        const std::int32_t v = std::countr_zero(m);
        // Breadth-first tree from v over the core, neighbours taken in atom order.
        std::array<std::uint8_t, MaxAtoms + 1>& par = parent[v];
        std::array<std::uint8_t, MaxAtoms + 1>& dep = depth[v];
        par.fill(0);
        dep.fill(0xFF);
        dep[v] = 0;
        std::array<std::uint8_t, MaxAtoms> queue;
        std::int32_t head = 0, tail = 0;
        queue[tail++] = static_cast<std::uint8_t>(v);
        while (head < tail) {
            const std::int32_t x = queue[head++];
            for (Mask n = (g.succ[x] | g.pred[x]) & g.core; n != 0; n &= n - 1) {
                const std::int32_t y = std::countr_zero(n);
                if (dep[y] != 0xFF) continue;
                dep[y] = static_cast<std::uint8_t>(dep[x] + 1);
                par[y] = static_cast<std::uint8_t>(x);
                queue[tail++] = static_cast<std::uint8_t>(y);
            }
        }
        for (std::int32_t id = 0; id < space->nEdges; ++id) {
            const auto [x, y] = space->ends[id];
            if (dep[x] == 0xFF || dep[y] == 0xFF || par[x] == y || par[y] == x) continue;
            // The two tree paths must meet only at v.
            Mask px = 0;
            for (std::int32_t a = x; a != v; a = par[a]) px |= Bit(a);
            bool disjoint = true;
            for (std::int32_t a = y; a != v && disjoint; a = par[a]) disjoint = !(px & Bit(a));
            if (!disjoint) continue;
            const std::int32_t len = dep[x] + dep[y] + 1;
            if (len > MaxAtoms) continue;
            candidates.push_back(
                {static_cast<std::uint8_t>(len), static_cast<std::uint8_t>(v), x, y});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.Length < b.Length; });
    for (const Candidate& c : candidates) {
        if (space->nBasis >= space->rank) break;
        // The ring from v down to x, across the bond, and from y back up to v.
        RingType r;
        std::array<std::uint8_t, MaxAtoms + 1> up;
        std::int32_t nUp = 0;
        for (std::int32_t a = c.X; a != c.Root; a = parent[c.Root][a])
            up[nUp++] = static_cast<std::uint8_t>(a);
        std::int32_t len = 0;
        r.Atoms[++len] = c.Root;
        for (std::int32_t i = nUp - 1; i >= 0; --i) r.Atoms[++len] = up[i];
        for (std::int32_t a = c.Y; a != c.Root; a = parent[c.Root][a])
            r.Atoms[++len] = static_cast<std::uint8_t>(a);
        r.NAtoms = static_cast<std::uint8_t>(len);
        if (!space->Insert(space->Edges(r))) continue;
        if (list.NRings >= MaxRings) {
            list.Overflow = true;
            return;
        }
        list.Rings[++list.NRings] = r;
    }
}

std::int32_t FindSSSRIn(const RingGraph& g, RingListType& list) {
    ResetList(list);
    std::array<Mask, MaxRings> masks;  // masks[j] for the rings listed so far
    Mask covered = 0;
    // Scratch list for the rings through one start atom; kept per thread rather than cleared
    // on every call (only its first NRings entries are ever read).
    thread_local RingListType local;
    if (g.core == 0) return 0;  // no ring anywhere
    // Atoms whose piece may be one plain cycle; the first start in such a piece lists its ring
    // and covers the whole piece (its other atoms would only find that ring again).
    Mask plain = g.symmetric ? g.twoInCore : 0;
    for (std::int32_t a = 1; a <= g.n; ++a) {
        if (covered & Bit(a)) continue;
        if ((plain & Bit(a)) && TracePlainCycle(g, a, local, plain)) {
            covered |= RingMask(local.Rings[1]);
        } else {
            plain &= ~Bit(a);
            FindShortestRingsIn(g, a, local);
        }
        if (local.Overflow) list.Overflow = true;
        for (std::int32_t k = 1; k <= local.NRings; ++k) {
            const RingType& r = local.Rings[k];
            const Mask m = RingMask(r);
            bool inside = false;
            for (std::int32_t j = 0; j < list.NRings && !inside; ++j) {
                inside = (m & ~masks[j]) == 0;
            }
            if (inside) continue;
            if (list.NRings >= MaxRings) {
                list.Overflow = true;
                return list.NRings;
            }
            masks[list.NRings] = m;
            list.Rings[++list.NRings] = r;
            const std::int32_t len = RingLength(r);
            for (std::int32_t j = 1; j <= len; ++j) {
                const std::int32_t x = r.Atoms[j];
                if (g.nbonds[x] <= 2) covered |= Bit(x);
            }
        }
    }
    CompleteRingSet(g, list);
    return list.NRings;
}

}  // namespace

bool RingInRingList(const RingType& Ring, const RingListType& List) {
    const std::int32_t nRings = std::clamp(List.NRings, 0, MaxRings);
    const std::int32_t len = RingLength(Ring);
    for (std::int32_t k = 1; k <= nRings; ++k) {
        const RingType& listed = List.Rings[k];
        AtomSet marks;
        const std::int32_t listedLen = RingLength(listed);
        for (std::int32_t j = 1; j <= listedLen; ++j) marks.Add(listed.Atoms[j]);
        bool all = true;
        for (std::int32_t j = 1; j <= len && all; ++j) all = marks.Has(Ring.Atoms[j]);
        if (all) return true;
    }
    return false;
}

std::int32_t TCTab::RingsInMolecule() const noexcept {
    const std::int32_t n = AtomsInTable();
    std::int32_t bonds = 0;
    for (std::int32_t a = 1; a <= n; ++a) bonds += GetNBonds(a);
    return bonds / 2 - n + 1;
}

std::int32_t TCTab::FindShortestRings(std::uint16_t StartAtom, RingListType& List) {
    ResetList(List);
    if (StartAtom == 0 || StartAtom > NAtoms) return 0;
    const std::int32_t n = AtomsInTable();
    for (std::int32_t a = 1; a <= n; ++a) FAtoms[a].AtFlag = 0;
    RingGraph g;
    g.Build(*this);
    return FindShortestRingsIn(g, StartAtom, List);
}

std::int32_t TCTab::FindSSSR(RingListType& List) {
    const std::int32_t n = AtomsInTable();
    for (std::int32_t a = 1; a <= n; ++a) FAtoms[a].AtFlag = 0;
    RingGraph g;
    g.Build(*this);
    return FindSSSRIn(g, List);
}

std::int32_t TCTab::CalcAttributes() {
    for (auto& atom : FAtoms) atom.Attrib = 0;
    const std::int32_t n = AtomsInTable();
    for (std::int32_t a = 1; a <= n; ++a) FAtoms[a].AtFlag = 0;
    RingGraph g;
    g.Build(*this);
    RingListType rings;
    const std::int32_t nRings = FindSSSRIn(g, rings);
    for (std::int32_t k = 1; k <= nRings; ++k) {
        const RingType& r = rings.Rings[k];
        const std::int32_t len = RingLength(r);
        std::uint8_t mark = abRing | abRingOther;
        if (len == 5) mark = abRing | abRing5;
        if (len == 6) mark = abRing | abRing6;
        for (std::int32_t j = 1; j <= len; ++j) {
            CTElem& atom = FAtoms[r.Atoms[j]];
            atom.Attrib |= (atom.Attrib & kRingBits) ? static_cast<std::uint8_t>(mark | abMultiRing)
                                                     : mark;
        }
    }
    for (std::int32_t a = 1; a <= n; ++a) {
        CTElem& atom = FAtoms[a];
        const std::int32_t conns = g.nbonds[a];
        if (atom.Attrib == 0) atom.Attrib = conns == 1 ? (abTerminal | abChain) : abChain;
        if (conns > 2) atom.Attrib |= abBranch;
    }
    return nRings;
}

namespace detail {

std::int32_t FindRingSet(const TCTab& Tab, RingListType& List) {
    RingGraph g;
    g.Build(Tab);
    return FindSSSRIn(g, List);
}

}  // namespace detail

}  // namespace qel
