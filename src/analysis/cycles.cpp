// Graph view of a table and its shortest cycles (see cycles.h).
#include "analysis/cycles.h"

#include <algorithm>
#include <bit>

namespace qel::detail {

namespace {

// Atom a must lie below 64, because shifting a 64-bit value by 64 or more is undefined.
inline AtomSet Bit(int a) noexcept { return AtomSet{1} << a; }

// After this many complete back-walks for one bond, ShortestCycles stops searching for that bond,
// even if further equally short cycles exist.
constexpr int kPathsPerBond = 4;  // equally short cycles kept per bond

// Breadth-first distances from S to every atom, not using the bond S-T.
void Distances(const MolGraph& G, int s, int t, std::array<std::uint8_t, MaxAtoms>& dist) {
    // 255 marks an atom that has not been reached.
    dist.fill(255);
    // An atom is queued only when its distance is first set, so it is queued at most once and
    // MaxAtoms slots are enough.
    std::array<std::uint8_t, MaxAtoms> queue{};
    int head = 0, tail = 0;
    dist[s] = 0;
    queue[tail++] = static_cast<std::uint8_t>(s);
    while (head < tail) {
        const int u = queue[head++];
        for (int k = 0; k < G.deg[u]; ++k) {
            const int v = G.nb[u][k];
            // Skipping only the step s to t is enough, because t back to s never adds anything: s
            // already has distance 0.
            if (dist[v] != 255 || (u == s && v == t)) continue;
            dist[v] = static_cast<std::uint8_t>(dist[u] + 1);
            queue[tail++] = static_cast<std::uint8_t>(v);
        }
    }
}

}  // namespace

// A zero ConnTo gives b = -1 and ends that atom's list, so slots after the first empty one are not
// read.
void MolGraph::Build(const TCTab& Tab) noexcept {
    n = Tab.AtomsInTable();
    for (int a = 0; a < n; ++a) {
        deg[a] = 0;
        adj[a] = 0;
    }
    for (int a = 0; a < n; ++a) {
        const CTElem& e = Tab.AtomRef(a + 1);
        for (int k = 1; k <= MaxConn; ++k) {
            const int b = e.ConnTo[k] - 1;
            if (b < 0) break;
            if (b >= n || b == a) continue;
            const int t = e.TypConn[k];
            // At the higher atom's turn the pair is already set, so its type is ignored. At the
            // lower atom's turn this branch is reached only through a repeated slot, and the later
            // slot's type wins.
            if (adj[a] & Bit(b)) {
                // Listed on both sides: the lower atom's type stands.
                if (a < b) {
                    for (int j = 0; j < deg[a]; ++j)
                        if (nb[a][j] == b) bt[a][j] = static_cast<std::uint8_t>(t);
                    for (int j = 0; j < deg[b]; ++j)
                        if (nb[b][j] == a) bt[b][j] = static_cast<std::uint8_t>(t);
                }
                continue;
            }
            // A bond that would give either atom more than MaxConn neighbours is dropped, so the
            // nb and bt rows never overflow.
            if (deg[a] >= MaxConn || deg[b] >= MaxConn) continue;
            nb[a][deg[a]] = static_cast<std::uint8_t>(b);
            bt[a][deg[a]++] = static_cast<std::uint8_t>(t);
            nb[b][deg[b]] = static_cast<std::uint8_t>(a);
            bt[b][deg[b]++] = static_cast<std::uint8_t>(t);
            adj[a] |= Bit(b);
            adj[b] |= Bit(a);
        }
    }
}

std::array<AtomSet, MaxAtoms> RingBonds(const MolGraph& G) noexcept {
    // Strip atoms with one neighbour until none is left: ring bonds join two remaining atoms
    // and lie on a cycle unless they are bridges; bridges are found by removing each bond.
    std::array<AtomSet, MaxAtoms> out{};
    // The n == 64 case needs a full mask, because Bit(64) would shift past the word.
    AtomSet core = G.n == 64 ? ~AtomSet{0} : (Bit(G.n) - 1);
    for (bool changed = true; changed;) {
        changed = false;
        for (int a = 0; a < G.n; ++a) {
            // Atoms with no neighbours in the core go as well. Repeating until nothing changes
            // peels off whole chains.
            if ((core & Bit(a)) && std::popcount(G.adj[a] & core) <= 1) {
                core &= ~Bit(a);
                changed = true;
            }
        }
    }
    std::array<std::uint8_t, MaxAtoms> dist{};
    for (int a = 0; a < G.n; ++a) {
        if (!(core & Bit(a))) continue;
        for (int k = 0; k < G.deg[a]; ++k) {
            const int b = G.nb[a][k];
            // Each bond is visited once, from its lower atom, and only when both of its ends are
            // still in the core.
            if (b < a || !(core & Bit(b))) continue;
            Distances(G, a, b, dist);
            // If b is still reachable without the bond a-b, the bond lies on a cycle. A bridge
            // between two ring systems survives the stripping but fails here.
            if (dist[b] != 255) {
                out[a] |= Bit(b);
                out[b] |= Bit(a);
            }
        }
    }
    return out;
}

void ShortestCycles(const MolGraph& G, std::vector<Cycle>& Out) {
    Out.clear();
    const std::array<AtomSet, MaxAtoms> ring = RingBonds(G);
    std::array<std::uint8_t, MaxAtoms> dist{};
    for (int a = 0; a < G.n; ++a) {
        for (int k = 0; k < G.deg[a]; ++k) {
            const int b = G.nb[a][k];
            if (b < a || !(ring[a] & Bit(b))) continue;
            Distances(G, a, b, dist);
            // len is the length of the shortest path from b back to a without the direct bond, so
            // the cycle has len + 1 atoms.
            const int len = dist[b];
            if (len == 255) continue;
            // Walk back from b to a along strictly decreasing distances; each walk is one
            // shortest path, which with the bond a-b closes a shortest cycle.
            struct Frame {
                std::uint8_t atom, next;
            };
            std::array<Frame, MaxAtoms + 1> stack{};
            int top = 0;
            int found = 0;
            stack[0] = Frame{static_cast<std::uint8_t>(b), 0};
            // stack[0] holds b at distance len, and each push goes one step lower. Atom a
            // (distance 0) is therefore met at top == len. In a six-membered ring, dist[b] = 5 and
            // the cycle size is 6.
            while (top >= 0 && found < kPathsPerBond) {
                Frame& f = stack[top];
                if (f.atom == a) {
                    Cycle c;
                    c.size = static_cast<std::uint8_t>(top + 1);
                    for (int i = 0; i <= top; ++i) {
                        // The atoms are stored from a to b, so the ring closes through the bond
                        // b-a.
                        c.atoms[i] = stack[top - i].atom;
                        c.set |= Bit(stack[top - i].atom);
                    }
                    bool seen = false;
                    // Comparing atom sets stores a ring once, even though it is found again from
                    // each of its bonds.
                    for (const Cycle& o : Out) seen |= o.set == c.set;
                    if (!seen) Out.push_back(c);
                    // Repeated cycles also count toward found, so kPathsPerBond limits the walks
                    // made, not the number of new cycles.
                    ++found;
                    --top;
                    continue;
                }
                bool pushed = false;
                while (f.next < G.deg[f.atom]) {
                    const int v = G.nb[f.atom][f.next++];
                    if (dist[v] != 255 && dist[v] + 1 == dist[f.atom]) {
                        stack[++top] = Frame{static_cast<std::uint8_t>(v), 0};
                        pushed = true;
                        break;
                    }
                }
                if (!pushed) --top;
            }
        }
    }
    // A stable sort keeps the discovery order among cycles of equal size.
    std::stable_sort(Out.begin(), Out.end(),
                     [](const Cycle& x, const Cycle& y) { return x.size < y.size; });
}

void SmallestRingSet(const MolGraph& G, const std::vector<Cycle>& All, std::vector<Cycle>& Out) {
    Out.clear();
    // Bond numbers, then each cycle as a bit row over the bonds.
    std::array<std::array<std::int16_t, MaxConn>, MaxAtoms> bondId{};
    int nbonds = 0;
    for (int a = 0; a < G.n; ++a)
        for (int k = 0; k < G.deg[a]; ++k) {
            const int b = G.nb[a][k];
            // A bond is numbered only at its lower atom. id() swaps its arguments so the lookup
            // starts there. Every consecutive pair in a cycle, including the closing pair, is a
            // bond.
            if (b > a) bondId[a][k] = static_cast<std::int16_t>(nbonds++);
        }
    auto id = [&](int a, int b) {
        if (a > b) std::swap(a, b);
        for (int k = 0; k < G.deg[a]; ++k)
            if (G.nb[a][k] == b) return static_cast<int>(bondId[a][k]);
        return 0;
    };
    // Cycle rank: bonds - atoms + parts.
    int parts = 0;
    AtomSet seen = 0;
    // A breadth-first flood over the adjacency bit sets counts the connected parts.
    for (int a = 0; a < G.n; ++a) {
        if (seen & Bit(a)) continue;
        ++parts;
        AtomSet front = Bit(a);
        seen |= front;
        while (front) {
            const int u = std::countr_zero(front);
            front &= front - 1;
            const AtomSet nw = G.adj[u] & ~seen;
            seen |= nw;
            front |= nw;
        }
    }
    // For example, naphthalene has 11 bonds, 10 atoms and 1 part, which gives a rank of 2.
    const int rank = nbonds - G.n + parts;
    // A graph with no cycle leaves Out empty.
    if (rank <= 0) return;
    constexpr int W = (MaxAtoms * MaxConn / 2 + 63) / 64;
    using Row = std::array<std::uint64_t, W>;
    std::vector<Row> basis;  // reduced rows with their pivot bits
    std::vector<int> pivots;
    for (const Cycle& c : All) {
        Row r{};
        for (int i = 0; i < c.size; ++i) {
            const int e = id(c.atoms[i], c.atoms[(i + 1) % c.size]);
            r[e / 64] ^= std::uint64_t{1} << (e % 64);
        }
        // Elimination over GF(2). Each basis row was already reduced against the rows before it,
        // so it has no bits at their pivots. Applying the rows in order therefore never brings
        // back a pivot that was cleared earlier.
        for (std::size_t j = 0; j < basis.size(); ++j) {
            const int p = pivots[j];
            if ((r[p / 64] >> (p % 64)) & 1u)
                for (int w = 0; w < W; ++w) r[w] ^= basis[j][w];
        }
        int p = -1;
        for (int w = 0; w < W && p < 0; ++w)
            if (r[w]) p = w * 64 + std::countr_zero(r[w]);
        // A row that reduces to zero is the sum of cycles already taken, such as naphthalene's
        // outer perimeter, and is skipped.
        if (p < 0) continue;
        basis.push_back(r);
        pivots.push_back(p);
        Out.push_back(c);
        // The set is complete once it holds rank cycles.
        if (static_cast<int>(Out.size()) == rank) break;
    }
}

}  // namespace qel::detail
