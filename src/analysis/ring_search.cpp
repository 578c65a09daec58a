// Smallest set of smallest rings of a graph of any size (see ring_search.h).
#include "analysis/ring_search.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace qel::detail {

namespace {

using Row = std::vector<std::uint64_t>;

// Rows kept reduced with their pivots (Gaussian elimination over GF(2)).
struct Basis {
    std::vector<Row> Rows;
    std::vector<std::int32_t> Pivots;

    // Reduces V by the rows; true when something is left (V was independent of them).
    bool Reduce(Row& V) const {
        for (std::size_t r = 0; r < Rows.size(); ++r) {
            const std::int32_t p = Pivots[r];
            if ((V[static_cast<std::size_t>(p) / 64] >> (p % 64)) & 1u)
                for (std::size_t w = 0; w < V.size(); ++w) V[w] ^= Rows[r][w];
        }
        for (std::uint64_t w : V)
            if (w != 0) return true;
        return false;
    }
    bool Add(Row V) {
        if (!Reduce(V)) return false;
        std::int32_t p = 0;
        for (std::size_t w = 0; w < V.size(); ++w)
            if (V[w] != 0) {
                p = static_cast<std::int32_t>(w * 64) + std::countr_zero(V[w]);
                break;
            }
        Rows.push_back(std::move(V));
        Pivots.push_back(p);
        return true;
    }
};

struct Candidate {
    std::int32_t Size = 0;  // atoms (= bonds)
    std::int32_t AtomOff = 0, EdgeOff = 0;
};

class RingFinder {
  public:
    // Buffers are kept from call to call (one finder per thread).
    void Run(const Adjacency& g, RingSet& out) {
        FG = &g;
        FOut = &out;
        const std::int32_t n = FG->AtomCount();
        FOut->Clear();
        const std::int32_t halves = FG->Start[n];
        FOut->RingHalf.assign(static_cast<std::size_t>(halves), 0);
        NumberEdges(n);
        FindBridges(n);
        const auto edges = static_cast<std::int32_t>(FEdgeA.size());
        FRingDeg.assign(static_cast<std::size_t>(n), 0);
        for (std::int32_t h = 0; h < halves; ++h) {
            const std::int32_t e = FEdge[h];
            if (e >= 0 && FRingEdge[e]) {
                FOut->RingHalf[h] = 1;
                ++FRingDeg[FHalfAtom[h]];
            }
        }
        FSystem.assign(static_cast<std::size_t>(n), -1);
        FFrom.assign(static_cast<std::size_t>(n), -1);
        FDist.assign(static_cast<std::size_t>(n), -1);
        FVia.assign(static_cast<std::size_t>(n), -1);
        FChainDone.assign(static_cast<std::size_t>(edges), 0);
        FCovered.assign(static_cast<std::size_t>(edges), 0);
        FLocal.assign(static_cast<std::size_t>(edges), -1);
        for (std::int32_t a = 0; a < n; ++a)
            if (FRingDeg[a] > 0 && FSystem[a] < 0) System(a);
    }

  private:
    // Edge numbers per neighbour slot; both slots of a bond share one, a repeated bond gets -1.
    void NumberEdges(std::int32_t n) {
        const std::int32_t halves = FG->Start[n];
        FEdge.assign(static_cast<std::size_t>(halves), -1);
        FHalfAtom.resize(static_cast<std::size_t>(halves));
        FEdgeA.clear();
        FEdgeB.clear();
        for (std::int32_t a = 0; a < n; ++a)
            for (std::int32_t h = FG->Start[a]; h < FG->Start[a + 1]; ++h) FHalfAtom[h] = a;
        for (std::int32_t a = 0; a < n; ++a) {
            for (std::int32_t h = FG->Start[a]; h < FG->Start[a + 1]; ++h) {
                const std::int32_t b = FG->Nbr[h];
                if (b <= a || b >= n) continue;
                bool repeated = false;
                for (std::int32_t j = FG->Start[a]; j < h && !repeated; ++j)
                    repeated = FG->Nbr[j] == b;
                if (repeated) continue;
                std::int32_t back = -1;
                for (std::int32_t j = FG->Start[b]; j < FG->Start[b + 1] && back < 0; ++j)
                    if (FG->Nbr[j] == a) back = j;
                const auto id = static_cast<std::int32_t>(FEdgeA.size());
                FEdge[h] = id;
                if (back >= 0) FEdge[back] = id;
                FEdgeA.push_back(a);
                FEdgeB.push_back(b);
            }
        }
    }

    // Bonds on cycles: those that are no bridge (depth-first search with low links).
    void FindBridges(std::int32_t n) {
        FRingEdge.assign(FEdgeA.size(), 1);
        std::vector<std::int32_t>&order = FOrder, &low = FLow, &parentEdge = FParentEdge,
        &next = FNext, &stack = FStack;
        order.assign(static_cast<std::size_t>(n), -1);
        low.assign(static_cast<std::size_t>(n), 0);
        parentEdge.assign(static_cast<std::size_t>(n), -1);
        next.assign(static_cast<std::size_t>(n), 0);
        stack.clear();
        std::int32_t counter = 0;
        for (std::int32_t root = 0; root < n; ++root) {
            if (order[root] >= 0) continue;
            order[root] = low[root] = counter++;
            next[root] = FG->Start[root];
            stack.push_back(root);
            while (!stack.empty()) {
                const std::int32_t a = stack.back();
                if (next[a] < FG->Start[a + 1]) {
                    const std::int32_t h = next[a]++;
                    const std::int32_t e = FEdge[h];
                    if (e < 0 || e == parentEdge[a]) continue;
                    const std::int32_t b = FG->Nbr[h];
                    if (order[b] < 0) {
                        order[b] = low[b] = counter++;
                        parentEdge[b] = e;
                        next[b] = FG->Start[b];
                        stack.push_back(b);
                    } else {
                        low[a] = std::min(low[a], order[b]);
                    }
                } else {
                    stack.pop_back();
                    if (!stack.empty()) {
                        const std::int32_t p = stack.back();
                        low[p] = std::min(low[p], low[a]);
                        if (low[a] > order[p]) FRingEdge[parentEdge[a]] = 0;
                    }
                }
            }
        }
    }

    // The ring system of atom Root: its atoms and ring bonds, then its rings.
    void System(std::int32_t root) {
        const auto id = static_cast<std::int32_t>(FSysCount++);
        FSysAtoms.assign(1, root);
        FSysEdges.clear();
        FSystem[root] = id;
        for (std::size_t i = 0; i < FSysAtoms.size(); ++i) {
            const std::int32_t a = FSysAtoms[i];
            for (std::int32_t h = FG->Start[a]; h < FG->Start[a + 1]; ++h) {
                if (!FOut->RingHalf[h]) continue;
                const std::int32_t b = FG->Nbr[h];
                if (a < b) FSysEdges.push_back(FEdge[h]);
                if (FSystem[b] < 0) {
                    FSystem[b] = id;
                    FSysAtoms.push_back(b);
                }
            }
        }
        const auto rank = static_cast<std::int32_t>(FSysEdges.size() - FSysAtoms.size() + 1);
        FOut->Rank += rank;
        if (rank == 1) {
            PlainCycle(root);
            return;
        }
        for (std::size_t i = 0; i < FSysEdges.size(); ++i)
            FLocal[FSysEdges[i]] = static_cast<std::int32_t>(i);
        FWords = (FSysEdges.size() + 63) / 64;
        FindCandidates();
        Select(rank);
        for (std::int32_t e : FSysEdges) {
            FLocal[e] = -1;
            FCovered[e] = 0;
        }
    }

    // A system of one cycle: its atoms in path order.
    void PlainCycle(std::int32_t root) {
        std::int32_t prev = -1, cur = root;
        do {
            FOut->Atoms.push_back(cur);
            std::int32_t next = -1;
            for (std::int32_t h = FG->Start[cur]; h < FG->Start[cur + 1] && next < 0; ++h)
                if (FOut->RingHalf[h] && FG->Nbr[h] != prev) next = FG->Nbr[h];
            prev = cur;
            cur = next;
        } while (cur != root && cur >= 0);
        FOut->Start.push_back(static_cast<std::int32_t>(FOut->Atoms.size()));
    }

    // Marks the bonds of the chain of two-connected atoms through bond E as searched.
    void MarkChain(std::int32_t e) {
        FChainDone[e] = 1;
        for (std::int32_t end : {FEdgeA[e], FEdgeB[e]}) {
            std::int32_t atom = end, edge = e;
            while (FRingDeg[atom] == 2) {
                std::int32_t nextEdge = -1, nextAtom = -1;
                for (std::int32_t h = FG->Start[atom]; h < FG->Start[atom + 1]; ++h)
                    if (FOut->RingHalf[h] && FEdge[h] != edge) {
                        nextEdge = FEdge[h];
                        nextAtom = FG->Nbr[h];
                    }
                if (nextEdge < 0 || FChainDone[nextEdge]) break;
                FChainDone[nextEdge] = 1;
                edge = nextEdge;
                atom = nextAtom;
            }
        }
    }

    // The shortest cycles through every ring bond (one search per chain, a few cycles when
    // several are equally short), without repeats, by size. A search that passes more than
    // kSearchBudget atoms before its cycle closes is put off (FDeferred): such great rings
    // are looked for only while the rings taken fall short of the rank.
    void FindCandidates() {
        FCands.clear();
        FCandAtoms.clear();
        FCandEdges.clear();
        FDeferred.clear();
        for (std::int32_t e : FSysEdges) {
            if (FChainDone[e]) continue;
            if (FRingDeg[FEdgeA[e]] == 2 || FRingDeg[FEdgeB[e]] == 2) MarkChain(e);
            if (!Search(e, kSearchBudget)) FDeferred.push_back(e);
        }
        auto edgesOf = [&](const Candidate& c) { return FCandEdges.begin() + c.EdgeOff; };
        std::sort(FCands.begin(), FCands.end(), [&](const Candidate& x, const Candidate& y) {
            if (x.Size != y.Size) return x.Size < y.Size;
            return std::lexicographical_compare(edgesOf(x), edgesOf(x) + x.Size, edgesOf(y),
                                                edgesOf(y) + y.Size);
        });
        FCands.erase(std::unique(FCands.begin(), FCands.end(),
                                 [&](const Candidate& x, const Candidate& y) {
                                     return x.Size == y.Size &&
                                            std::equal(edgesOf(x), edgesOf(x) + x.Size, edgesOf(y));
                                 }),
                     FCands.end());
    }

    // Breadth-first search from one end of bond E to the other without E; adds the shortest
    // cycles it closes. False when it passed Budget atoms first (nothing added).
    bool Search(std::int32_t e, std::size_t budget) {
        const std::int32_t u = FEdgeA[e], v = FEdgeB[e];
        FDist[u] = 0;
        FQueue.assign(1, u);
        for (std::size_t head = 0; head < FQueue.size() && FDist[v] < 0; ++head) {
            if (FQueue.size() > budget) break;
            const std::int32_t x = FQueue[head];
            for (std::int32_t h = FG->Start[x]; h < FG->Start[x + 1]; ++h) {
                const std::int32_t y = FG->Nbr[h];
                if (!FOut->RingHalf[h] || FEdge[h] == e || FEdge[h] < 0 || FDist[y] >= 0) continue;
                FDist[y] = FDist[x] + 1;
                FQueue.push_back(y);
            }
        }
        const bool closed = FDist[v] >= 0;
        if (closed) PathsBack(e, u, v);
        for (std::int32_t x : FQueue) FDist[x] = -1;
        return closed || FQueue.size() <= budget;
    }

    // Walks back from V to U along strictly falling distances; each walk, closed by bond E,
    // is one shortest cycle through E. Keeps up to kPathsPerBond of them.
    void PathsBack(std::int32_t e, std::int32_t u, std::int32_t v) {
        constexpr std::int32_t kPathsPerBond = 8;
        using Frame = PathFrame;
        FPath.assign(1, Frame{v, FG->Start[v], e});
        std::int32_t found = 0;
        while (!FPath.empty() && found < kPathsPerBond) {
            Frame& f = FPath.back();
            if (f.Atom == u) {
                Candidate c;
                c.AtomOff = static_cast<std::int32_t>(FCandAtoms.size());
                c.EdgeOff = static_cast<std::int32_t>(FCandEdges.size());
                for (const Frame& p : FPath) {
                    FCandAtoms.push_back(p.Atom);
                    FCandEdges.push_back(p.Edge);
                }
                c.Size = static_cast<std::int32_t>(FPath.size());
                std::sort(FCandEdges.begin() + c.EdgeOff, FCandEdges.end());
                FCands.push_back(c);
                ++found;
                FPath.pop_back();
                continue;
            }
            bool pushed = false;
            while (f.Slot < FG->Start[f.Atom + 1]) {
                const std::int32_t h = f.Slot++;
                const std::int32_t y = FG->Nbr[h];
                if (!FOut->RingHalf[h] || FEdge[h] == e || FEdge[h] < 0) continue;
                if (FDist[y] >= 0 && FDist[y] + 1 == FDist[f.Atom]) {
                    const std::int32_t edge = FEdge[h];
                    FPath.push_back(Frame{y, FG->Start[y], edge});
                    pushed = true;
                    break;
                }
            }
            if (!pushed) FPath.pop_back();
        }
    }

    Row RowOf(const std::int32_t* edges, std::int32_t size) const {
        Row r(FWords, 0);
        for (std::int32_t i = 0; i < size; ++i) {
            const auto l = static_cast<std::size_t>(FLocal[edges[i]]);
            r[l / 64] ^= std::uint64_t{1} << (l % 64);
        }
        return r;
    }

    void Emit(const std::int32_t* atoms, std::int32_t size) {
        FOut->Atoms.insert(FOut->Atoms.end(), atoms, atoms + size);
        FOut->Start.push_back(static_cast<std::int32_t>(FOut->Atoms.size()));
    }

    // Takes candidates shortest first while independent, then the others (each a shortest
    // cycle through one of its bonds, so no larger than the rings taken), and
    // completes the set with Horton's candidates when it falls short of the rank.
    void Select(std::int32_t rank) {
        std::int32_t taken = 0;
        Basis all;
        bool allBuilt = false;
        std::vector<std::size_t> takenList, left;
        auto edgesOf = [&](std::size_t c) { return FCandEdges.data() + FCands[c].EdgeOff; };
        // Takes candidate C when independent of the rings taken.
        auto tryTake = [&](std::size_t c) {
            const Candidate cand = FCands[c];
            const std::int32_t* e = edgesOf(c);
            bool fresh = false;
            for (std::int32_t k = 0; k < cand.Size && !fresh; ++k) fresh = !FCovered[e[k]];
            if (!fresh) {
                if (!allBuilt) {
                    for (std::size_t t : takenList) all.Add(RowOf(edgesOf(t), FCands[t].Size));
                    allBuilt = true;
                }
                Row r = RowOf(e, cand.Size);
                if (!all.Reduce(r)) return false;
            }
            if (allBuilt) all.Add(RowOf(e, cand.Size));
            for (std::int32_t k = 0; k < cand.Size; ++k) FCovered[e[k]] = 1;
            Emit(FCandAtoms.data() + cand.AtomOff, cand.Size);
            takenList.push_back(c);
            ++taken;
            return true;
        };
        std::size_t i = 0;
        while (i < FCands.size()) {
            std::size_t j = i;
            while (j < FCands.size() && FCands[j].Size == FCands[i].Size) ++j;
            left.clear();
            for (std::size_t c = i; c < j; ++c)
                if (taken >= rank || !tryTake(c)) left.push_back(c);
            // The symmetric ones: a shortest cycle through some bond that is the sum of
            // rings taken (no larger than itself, as candidates come by size).
            for (std::size_t l : left) Emit(FCandAtoms.data() + FCands[l].AtomOff, FCands[l].Size);
            i = j;
        }
        // Great rings: the searches put off, in bond order, while rings are missing.
        for (std::size_t d = 0; d < FDeferred.size() && taken < rank; ++d) {
            const std::size_t first = FCands.size();
            Search(FDeferred[d], static_cast<std::size_t>(-1));
            for (std::size_t c = first; c < FCands.size() && taken < rank; ++c) tryTake(c);
        }
        if (taken < rank) {
            if (!allBuilt)
                for (std::size_t t : takenList) all.Add(RowOf(edgesOf(t), FCands[t].Size));
            Complete(all, rank - taken);
        }
    }

    // Horton's candidates of the system: for every atom v and ring bond x-y, the tree paths
    // v..x and y..v of a breadth-first tree from v closed by the bond, when they meet only at
    // v; taken shortest first while independent, up to Missing rings.
    void Complete(Basis& all, std::int32_t missing) {
        struct Horton {
            std::int32_t Length, Root, Edge;
        };
        std::vector<Horton> cands;
        std::vector<std::int32_t> dist(static_cast<std::size_t>(FG->AtomCount()), -1), queue;
        auto tree = [&](std::int32_t v) {
            for (std::int32_t a : queue) {
                dist[a] = -1;
                FFrom[a] = -1;
            }
            queue.assign(1, v);
            dist[v] = 0;
            FFrom[v] = v;
            for (std::size_t head = 0; head < queue.size(); ++head) {
                const std::int32_t x = queue[head];
                for (std::int32_t h = FG->Start[x]; h < FG->Start[x + 1]; ++h) {
                    const std::int32_t y = FG->Nbr[h];
                    if (!FOut->RingHalf[h] || FEdge[h] < 0 || dist[y] >= 0) continue;
                    dist[y] = dist[x] + 1;
                    FFrom[y] = x;
                    FVia[y] = FEdge[h];
                    queue.push_back(y);
                }
            }
        };
        auto disjoint = [&](std::int32_t v, std::int32_t x, std::int32_t y) {
            if (FFrom[x] == y || FFrom[y] == x) return false;
            for (std::int32_t a = x; a != v; a = FFrom[a])
                for (std::int32_t b = y; b != v; b = FFrom[b])
                    if (a == b) return false;
            return true;
        };
        for (std::int32_t v : FSysAtoms) {
            tree(v);
            for (std::int32_t e : FSysEdges) {
                const std::int32_t x = FEdgeA[e], y = FEdgeB[e];
                if (disjoint(v, x, y)) cands.push_back({dist[x] + dist[y] + 1, v, e});
            }
        }
        std::stable_sort(cands.begin(), cands.end(),
                         [](const Horton& a, const Horton& b) { return a.Length < b.Length; });
        std::vector<std::int32_t> atoms, edges;
        for (const Horton& c : cands) {
            if (missing == 0) break;
            tree(c.Root);
            const std::int32_t x = FEdgeA[c.Edge], y = FEdgeB[c.Edge];
            atoms.clear();
            edges.assign(1, c.Edge);
            for (std::int32_t a = x; a != c.Root; a = FFrom[a]) {
                atoms.push_back(a);
                edges.push_back(FVia[a]);
            }
            atoms.push_back(c.Root);
            std::reverse(atoms.begin(), atoms.end());
            for (std::int32_t a = y; a != c.Root; a = FFrom[a]) {
                atoms.push_back(a);
                edges.push_back(FVia[a]);
            }
            if (!all.Add(RowOf(edges.data(), static_cast<std::int32_t>(edges.size())))) continue;
            Emit(atoms.data(), static_cast<std::int32_t>(atoms.size()));
            --missing;
        }
        for (std::int32_t a : queue) FFrom[a] = -1;
    }

    const Adjacency* FG = nullptr;
    RingSet* FOut = nullptr;
    std::vector<std::int32_t> FEdge, FHalfAtom, FEdgeA, FEdgeB;
    std::vector<std::uint8_t> FRingEdge, FChainDone, FCovered;
    std::vector<std::int32_t> FRingDeg, FSystem, FFrom, FVia, FDist, FLocal;
    std::vector<std::int32_t> FSysAtoms, FSysEdges, FOrder, FLow, FParentEdge, FNext, FStack;
    std::size_t FSysCount = 0, FWords = 0;
    std::vector<Candidate> FCands;
    std::vector<std::int32_t> FCandAtoms, FCandEdges, FDeferred, FQueue;
    static constexpr std::size_t kSearchBudget = 1024;
    struct PathFrame {
        std::int32_t Atom, Slot, Edge;
    };
    std::vector<PathFrame> FPath;
};

}  // namespace

void FindSmallestRings(const Adjacency& G, RingSet& Out) {
    thread_local RingFinder finder;
    finder.Run(G, Out);
}

}  // namespace qel::detail
