// Repairs of the 2D layout: double bonds turned to their given geometry (a chain bond by
// mirroring one side, a ring bond of a large ring by folding one end into the ring), then
// close contacts and crossings removed by mirroring or turning the smaller side of chain
// bonds on the path between the two atoms at fault. Contacts and crossings are found over a
// grid of cells one bond wide, and a move is judged by the atoms it moves alone.
#include <algorithm>
#include <utility>

#include "analysis/layout_work.h"

namespace qel::layout2d {

namespace {

// Items (atoms or bond midpoints) sorted by the grid cell they lie in.
class CellGrid {
  public:
    // Each item is keyed by its packed cell and paired with its index. Sorting puts the items of
    // one cell together, so Near finds a cell's run by binary search. Near reaches only
    // neighbouring cells, so a search radius must not exceed Cell.
    void Build(const std::vector<Point>& Pts, double Cell) {
        FCell = Cell;
        FItems.resize(Pts.size());
        for (std::size_t i = 0; i < Pts.size(); ++i)
            FItems[i] = {Key(Pts[i]), static_cast<std::int32_t>(i)};
        std::sort(FItems.begin(), FItems.end());
    }
    // Calls F(item) for every item in the 3 x 3 cells around Q.
    template <class F>
    void Near(Point q, F&& f) const {
        const auto [cx, cy] = CellOf(q);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const std::int64_t k = Pack(cx + dx, cy + dy);
                // Indices are never negative, so the probe {k, -1} sorts before every item of cell
                // k, and lower_bound lands on the first of them, or past the run when the cell is
                // empty.
                auto it = std::lower_bound(FItems.begin(), FItems.end(),
                                           std::pair<std::int64_t, std::int32_t>{k, -1});
                for (; it != FItems.end() && it->first == k; ++it) f(it->second);
            }
    }

  private:
    std::pair<std::int64_t, std::int64_t> CellOf(Point q) const {
        // Clamping the scaled coordinate to ±1e9 keeps the cast to a 64-bit integer defined for
        // points far out, and keeps Pack within range.
        const auto clamp = [](double v) { return std::clamp(v, -1e9, 1e9); };
        return {static_cast<std::int64_t>(std::floor(clamp(q.x / FCell))),
                static_cast<std::int64_t>(std::floor(clamp(q.y / FCell)))};
    }
    // Neighbour offsets keep y within about ±(1e9 + 1), a span below the multiplier, so distinct
    // cells get distinct keys, and x times the multiplier stays below 2^63. Example: cell (2, -3)
    // packs to 8000000014 - 3 = 8000000011.
    static std::int64_t Pack(std::int64_t x, std::int64_t y) { return x * 4000000007LL + y; }
    std::int64_t Key(Point q) const {
        const auto [x, y] = CellOf(q);
        return Pack(x, y);
    }
    double FCell = 1;
    std::vector<std::pair<std::int64_t, std::int32_t>> FItems;
};

struct Bond {
    std::int32_t a, b;
};

// Lists each undirected bond once, as (a, b) with a < b, by keeping only the half-edge whose
// neighbour has the larger index.
void Bonds(const Graph& g, std::vector<Bond>& out) {
    out.clear();
    for (std::int32_t a = 0; a < g.AtomCount(); ++a)
        for (std::int32_t h = g.Adj.Start[a]; h < g.Adj.Start[a + 1]; ++h)
            if (g.Adj.Nbr[h] > a) out.push_back({a, g.Adj.Nbr[h]});
}

bool Bonded(const Graph& g, std::int32_t a, std::int32_t b) {
    for (std::int32_t h = g.Adj.Start[a]; h < g.Adj.Start[a + 1]; ++h)
        if (g.Adj.Nbr[h] == b) return true;
    return false;
}

// True only for a proper crossing, where each segment's ends lie strictly on opposite sides of the
// other's line. A shared atom or collinear bonds give a side of 0 and so no crossing.
bool Crossing(Point a1, Point a2, Point b1, Point b2) {
    const auto side = [](Point o, Point a, Point b) {
        const double c = Cross(a - o, b - o);
        return c > 1e-9 ? 1 : c < -1e-9 ? -1 : 0;
    };
    const int d1 = side(a1, a2, b1), d2 = side(a1, a2, b2);
    const int d3 = side(b1, b2, a1), d4 = side(b1, b2, a2);
    return d1 * d2 < 0 && d3 * d4 < 0;
}

// The clean-up moves branches of up to this many atoms, so that its work stays near the fault.
constexpr std::size_t kMaxMoved = 400;

// Zero at a distance of 1 or more, (1 - d)^2 * 10 below it, and 100 more under 0.5. Example: d =
// 0.8 gives 0.4, and d = 0.4 gives 3.6 + 100 = 103.6, about the weight of one crossing.
double Contact(double d) { return d < 1.0 ? (1 - d) * (1 - d) * 10 + (d < 0.5 ? 100 : 0) : 0.0; }
constexpr double kCrossing = 100;

Point Mid(const std::vector<Point>& p, Bond b) { return (p[b.a] + p[b.b]) * 0.5; }

// Holds each bond once, the bonds at each atom in one flat array indexed by bondStart, and grids
// that Index rebuilds from w.p. A trial flags its atoms in moved, and Local then weighs only the
// flagged atoms against the rest.
struct Repair {
    Work& w;
    std::span<const std::int32_t> part;
    std::vector<Bond> bonds;
    std::vector<Point> mids;
    std::vector<std::uint8_t> moved;    // per atom, during one trial
    std::vector<std::int32_t> bondsAt;  // bonds by atom: bondsAt[bondStart[a] ..]
    std::vector<std::int32_t> bondStart;
    CellGrid atoms, middles;
    double reach = 1;  // the longest bond

    // bondStart becomes a prefix sum of per-atom bond counts, and fill copies its starts as write
    // cursors. Example: bonds (0,1) and (1,2) give counts [0,1,2,1], starts [0,1,3,4] and bondsAt
    // [0,0,1,1].
    Repair(Work& W, std::span<const std::int32_t> Part) : w(W), part(Part) {
        Bonds(w.g, bonds);
        moved.assign(static_cast<std::size_t>(w.n), 0);
        bondStart.assign(static_cast<std::size_t>(w.n) + 1, 0);
        for (const Bond& b : bonds) ++bondStart[b.a + 1], ++bondStart[b.b + 1];
        for (std::int32_t a = 0; a < w.n; ++a) bondStart[a + 1] += bondStart[a];
        bondsAt.resize(2 * bonds.size());
        std::vector<std::int32_t> fill(bondStart.begin(), bondStart.end() - 1);
        for (std::size_t i = 0; i < bonds.size(); ++i) {
            bondsAt[fill[bonds[i].a]++] = static_cast<std::int32_t>(i);
            bondsAt[fill[bonds[i].b]++] = static_cast<std::int32_t>(i);
        }
    }

    // Must run again after any accepted move, because later lookups go through these grids. Atom
    // cells of 1.0 match the contact range. Two crossing bonds no longer than L have midpoints
    // within L of each other, so midpoint cells as wide as the longest bond, capped at 50, keep
    // such pairs in the 3 x 3 search.
    void Index() {
        atoms.Build(w.p, 1.0);
        mids.resize(bonds.size());
        reach = 1;
        for (std::size_t i = 0; i < bonds.size(); ++i) {
            mids[i] = Mid(w.p, bonds[i]);
            reach = std::max(reach, Norm(w.p[bonds[i].a] - w.p[bonds[i].b]));
        }
        middles.Build(mids, std::min(reach, 50.0));
    }

    // The penalty between the atoms of Set (flagged in moved) and the others, at the current
    // positions of Set and the indexed positions of the others.
    double Local(const std::vector<std::int32_t>& set) const {
        double s = 0;
        for (std::int32_t m : set)
            atoms.Near(w.p[m], [&](std::int32_t j) {
                if (moved[j] || Bonded(w.g, m, j)) return;
                s += Contact(Norm(w.p[m] - w.p[j]));
            });
        for (std::int32_t m : set)
            for (std::int32_t i = bondStart[m]; i < bondStart[m + 1]; ++i) {
                const Bond b = bonds[bondsAt[i]];
                // A bond with both ends moved would otherwise be met from each end, so it is
                // counted only from its smaller-index end.
                if (moved[b.a] && moved[b.b] && std::min(b.a, b.b) != m) continue;
                const Point p1 = w.p[b.a], p2 = w.p[b.b];
                middles.Near((p1 + p2) * 0.5, [&](std::int32_t k) {
                    const Bond c = bonds[k];
                    if (moved[c.a] || moved[c.b] || c.a == b.a || c.a == b.b || c.b == b.a ||
                        c.b == b.b)
                        return;
                    if (Crossing(p1, p2, w.p[c.a], w.p[c.b])) s += kCrossing;
                });
            }
        return s;
    }

    bool Holds(std::int32_t a) const {
        const std::int32_t gi = w.geoAt[a];
        return gi < 0 || GeometryHolds(w.p, w.geo[gi]);
    }

    // Tries the moves of the chain bond Pivot-Far's smaller side; keeps the best that lowers
    // the penalty without breaking a given geometry. True when one was kept.
    bool TryBond(std::int32_t x, std::int32_t y, std::vector<std::int32_t>& side,
                 std::vector<Point>& saved) {
        // SmallerSide decides which end moves. far is the end on the moved side, and pivot stays
        // fixed as the centre of the turns and the origin of the mirror line.
        std::int32_t far = -1;
        w.SmallerSide(x, y, part, side, far);
        if (side.size() > kMaxMoved) return false;
        const std::int32_t pivot = far == x ? y : x;
        const std::int32_t gi = w.geoAt[pivot];
        // The bond that carries the pivot's given geometry is never moved here.
        if (gi >= 0 && (w.geo[gi].A == far || w.geo[gi].B == far)) return false;
        for (std::int32_t m : side) moved[m] = 1;
        saved.resize(side.size());
        for (std::size_t i = 0; i < side.size(); ++i) saved[i] = w.p[side[i]];
        const double before = Local(side);
        // A move is kept only when it lowers the penalty by more than 1e-6, so ties and rounding
        // noise leave the layout as it was.
        double best = before - 1e-6;
        int bestKind = -1;
        // Kind 0 mirrors the side across the bond line. Kinds 1 to 6 turn it about the pivot by
        // ±30, ±60 and ±90 degrees. Kinds 7 and 8 shift it outwards along the bond by 0.5 and 1.0.
        static constexpr double kTurns[] = {0,        kPi / 6, -kPi / 6, kPi / 3,
                                            -kPi / 3, kPi / 2, -kPi / 2};
        const Point o = w.p[pivot];
        const Point axis = Unit(w.p[far] - o);
        // Around a crowded centre (five neighbours or more: metal complexes) a branch may also
        // move out along its bond.
        const int kinds = w.Degree(pivot) >= 5 ? 9 : 7;
        // Every trial starts from saved, so trials never compound, and a rejected trial needs no
        // undo before the next one.
        auto apply = [&](int kind) {
            for (std::size_t i = 0; i < side.size(); ++i)
                w.p[side[i]] = kind == 0   ? Mirror(saved[i], o, axis)
                               : kind >= 7 ? saved[i] + axis * (0.5 * (kind - 6))
                                           : o + Rot(saved[i] - o, kTurns[kind]);
        };
        // A side with no penalty skips every trial and is restored unchanged.
        for (int kind = 0; kind < kinds && before > 0; ++kind) {
            apply(kind);
            if (!Holds(pivot) || !Holds(far)) continue;
            const double s = Local(side);
            if (s < best) best = s, bestKind = kind;
        }
        if (bestKind >= 0)
            apply(bestKind);
        else
            for (std::size_t i = 0; i < side.size(); ++i) w.p[side[i]] = saved[i];
        for (std::int32_t m : side) moved[m] = 0;
        return bestKind >= 0;
    }

    // The chain bonds on the tree path between A and B, nearest to either end first.
    void PathBonds(std::int32_t a, std::int32_t b,
                   std::vector<std::pair<std::int32_t, std::int32_t>>& out) const {
        out.clear();
        auto ancestor = [&](std::int32_t x, std::int32_t y) {
            return w.in[x] <= w.in[y] && w.in[y] < w.out[x];
        };
        for (std::int32_t from : {a, b}) {
            const std::int32_t to = from == a ? b : a;
            std::int32_t steps = 0;
            for (std::int32_t x = from; !ancestor(x, to) && w.parent[x] >= 0 && steps < 12;
                 x = w.parent[x]) {
                for (std::int32_t h = w.Begin(x); h < w.End(x); ++h)
                    if (w.Nbr(h) == w.parent[x] && !w.RingBond(h))
                        out.emplace_back(w.parent[x], x), ++steps;
            }
        }
    }

    // Each of at most six passes reindexes, gathers every fault in the part, and takes, for each
    // fault, the first path bond whose move TryBond accepts. It ends when a pass finds no fault or
    // improves nothing. TryBond keeps only moves that lower the local penalty, so a fault already
    // gone costs only time.
    void CleanUp() {
        std::vector<std::int32_t> side;
        std::vector<Point> saved;
        std::vector<std::pair<std::int32_t, std::int32_t>> faults, path;
        for (int pass = 0; pass < 6; ++pass) {
            Index();
            faults.clear();
            for (std::int32_t m : part)
                atoms.Near(w.p[m], [&](std::int32_t j) {
                    if (j > m && !Bonded(w.g, m, j) && Norm(w.p[m] - w.p[j]) < 1.0)
                        faults.emplace_back(m, j);
                });
            for (std::int32_t m : part)
                for (std::int32_t i = bondStart[m]; i < bondStart[m + 1]; ++i) {
                    const std::int32_t k = bondsAt[i];
                    const Bond b = bonds[k];
                    // Bonds are stored with a < b, so each bond is visited once, from its smaller
                    // end. The test l > k records each crossing pair once, by one end of each
                    // bond.
                    if (b.a != m) continue;
                    middles.Near(mids[k], [&](std::int32_t l) {
                        const Bond c = bonds[l];
                        if (l > k && c.a != b.a && c.a != b.b && c.b != b.a && c.b != b.b &&
                            Crossing(w.p[b.a], w.p[b.b], w.p[c.a], w.p[c.b]))
                            faults.emplace_back(b.a, c.a);
                    });
                }
            if (faults.empty()) return;
            bool improved = false;
            for (const auto& [a, b] : faults) {
                PathBonds(a, b, path);
                for (const auto& [x, y] : path) {
                    if (TryBond(x, y, side, saved)) {
                        improved = true;
                        // Reindexing before the next fault puts the moved atoms in the grids.
                        Index();
                        break;
                    }
                }
            }
            if (!improved) return;
        }
    }

    // Folds atom V of a ring bond into its ring: mirrored across the line of its two ring
    // neighbours, with its branches. False (nothing moved) when V lies on more than one ring.
    bool Fold(std::int32_t v, std::vector<std::int32_t>& set, std::vector<Point>& saved) {
        std::int32_t ends[2], ne = 0;
        set.assign(1, v);
        std::vector<std::int32_t> side;
        for (std::int32_t h = w.Begin(v); h < w.End(v); ++h) {
            const std::int32_t u = w.Nbr(h);
            if (w.RingBond(h)) {
                if (ne == 2) return false;
                ends[ne++] = u;
            } else {
                std::int32_t far = -1;
                w.SmallerSide(v, u, part, side, far);
                if (far != u) return false;
                set.insert(set.end(), side.begin(), side.end());
            }
        }
        if (ne != 2) return false;
        const Point o = w.p[ends[0]], axis = Unit(w.p[ends[1]] - o);
        saved.resize(set.size());
        for (std::size_t i = 0; i < set.size(); ++i) {
            saved[i] = w.p[set[i]];
            w.p[set[i]] = Mirror(saved[i], o, axis);
        }
        if (Holds(v) && Holds(ends[0]) && Holds(ends[1])) return true;
        for (std::size_t i = 0; i < set.size(); ++i) w.p[set[i]] = saved[i];
        return false;
    }

    // Each geometry is handled once, from the atom recorded as its A. For a chain bond, mirroring
    // the smaller side across the bond line moves that side's reference atom across the bond and
    // swaps cis and trans, and the result is not checked. For a ring bond, B is folded first, and
    // A only when that fails.
    void HonourGeometry() {
        std::vector<std::int32_t> side;
        std::vector<Point> saved;
        for (std::int32_t a : part) {
            const std::int32_t gi = w.geoAt[a];
            if (gi < 0 || w.geo[gi].A != a || GeometryHolds(w.p, w.geo[gi])) continue;
            const BondGeometry& d = w.geo[gi];
            bool ring = false;
            for (std::int32_t h = w.Begin(d.A); h < w.End(d.A); ++h)
                if (w.Nbr(h) == d.B) ring = w.RingBond(h);
            if (!ring) {
                std::int32_t far = -1;
                w.SmallerSide(d.A, d.B, part, side, far);
                const Point o = w.p[d.A], axis = Unit(w.p[d.B] - o);
                for (std::int32_t m : side) w.p[m] = Mirror(w.p[m], o, axis);
            } else if (!Fold(d.B, side, saved)) {
                Fold(d.A, side, saved);
            }
        }
    }
};

}  // namespace

// s1 and s2 give each reference atom's side of the directed line from A to B. A reference within a
// tolerance scaled by the squared bond length counts as on the line, and the geometry then fails.
// Example: A (0,0), B (1,0), RefA (-0.5,0.8) and RefB (1.5,-0.8) give s1 = 0.8 and s2 = -0.8, so
// the geometry holds when Trans is set.
bool GeometryHolds(const std::vector<Point>& P, const BondGeometry& G) noexcept {
    const Point a = P[G.A], axis = P[G.B] - a;
    const double s1 = Cross(axis, P[G.RefA] - a), s2 = Cross(axis, P[G.RefB] - a);
    const double eps = 1e-6 * Dot(axis, axis);
    if (std::abs(s1) <= eps || std::abs(s2) <= eps) return false;
    return (s1 > 0) != (s2 > 0) ? G.Trans : !G.Trans;
}

void HonourGeometry(Work& W, std::span<const std::int32_t> Part) {
    // With no given geometry there is nothing to turn, and no bond index is built.
    if (W.geo.empty()) return;
    Repair(W, Part).HonourGeometry();
}

void CleanUp(Work& W, std::span<const std::int32_t> Part) { Repair(W, Part).CleanUp(); }

double SystemPenalty(const Work& W, std::span<const std::int32_t> Atoms) {
    // The system's atoms, then one stand-in for each substituent it will carry, spread over
    // the widest free angle of its atom: a drawing that leaves them no room costs too.
    std::vector<Point> pts;
    std::vector<std::int32_t> owner;  // the atom of each point (itself for an atom)
    std::vector<double> dirs;
    for (std::int32_t a : Atoms) pts.push_back(W.p[a]), owner.push_back(a);
    // Only placed neighbours of the same system count as in-system. The widest gap between the
    // sorted in-system directions, the last one wrapping past 2*pi, receives the other neighbours
    // as evenly spaced unit-distance points. Example: directions 0 and 2*pi/3 leave a gap of
    // 4*pi/3 from 2*pi/3, so one outside neighbour lands at 4*pi/3.
    for (std::int32_t a : Atoms) {
        dirs.clear();
        std::int32_t outside = 0;
        for (std::int32_t h = W.Begin(a); h < W.End(a); ++h) {
            const std::int32_t b = W.Nbr(h);
            if (W.placed[b] && W.system[b] == W.system[a])
                dirs.push_back(Angle(W.p[b] - W.p[a]));
            else
                ++outside;
        }
        if (outside == 0 || dirs.empty()) continue;
        std::sort(dirs.begin(), dirs.end());
        double gap = -1, from = 0;
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            const double hi = i + 1 < dirs.size() ? dirs[i + 1] : dirs[0] + 2 * kPi;
            if (hi - dirs[i] > gap) gap = hi - dirs[i], from = dirs[i];
        }
        for (std::int32_t k = 1; k <= outside; ++k)
            pts.push_back(W.p[a] + Dir(from + gap * k / (outside + 1))), owner.push_back(a);
    }
    const std::size_t atoms = Atoms.size();
    CellGrid grid;
    grid.Build(pts, 1.0);
    double s = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        grid.Near(pts[i], [&](std::int32_t jj) {
            const auto j = static_cast<std::size_t>(jj);
            // Each pair is weighed once. An atom is never weighed against its own points, and
            // bonded atoms are never weighed against each other. Pairs that involve an added point
            // weigh half.
            if (j <= i || owner[i] == owner[j]) return;
            if (i < atoms && j < atoms && Bonded(W.g, owner[i], owner[j])) return;
            s += Contact(Norm(pts[i] - pts[j])) * (i < atoms && j < atoms ? 1.0 : 0.5);
        });
    std::vector<Bond> bonds;
    std::vector<Point> mids;
    double reach = 1;
    // Only bonds between placed atoms of the same system are tested for crossings, each pair once
    // through k > i.
    for (std::int32_t a : Atoms)
        for (std::int32_t h = W.Begin(a); h < W.End(a); ++h)
            if (W.Nbr(h) > a && W.placed[W.Nbr(h)] && W.system[W.Nbr(h)] == W.system[a]) {
                bonds.push_back({a, W.Nbr(h)});
                mids.push_back(Mid(W.p, bonds.back()));
                reach = std::max(reach, Norm(W.p[a] - W.p[W.Nbr(h)]));
            }
    CellGrid middles;
    middles.Build(mids, std::min(reach, 50.0));
    for (std::size_t i = 0; i < bonds.size(); ++i)
        middles.Near(mids[i], [&](std::int32_t k) {
            const Bond b = bonds[i], c = bonds[static_cast<std::size_t>(k)];
            if (static_cast<std::size_t>(k) > i && c.a != b.a && c.a != b.b && c.b != b.a &&
                c.b != b.b && Crossing(W.p[b.a], W.p[b.b], W.p[c.a], W.p[c.b]))
                s += kCrossing;
        });
    return s;
}

// Counts over the whole graph the unbonded atom pairs closer than Close and the proper crossings.
// The atom cell is at least 1e-3, so a zero or negative Close still yields a usable grid. The
// midpoint cell spans the longest bond with no cap of 50.
Faults CountFaults(const Graph& G, const std::vector<Point>& P, double Close) {
    Faults f;
    const std::int32_t n = G.AtomCount();
    if (n < 2) return f;
    std::vector<Bond> bonds;
    Bonds(G, bonds);
    CellGrid atoms;
    atoms.Build(P, std::max(Close, 1e-3));
    for (std::int32_t a = 0; a < n; ++a)
        atoms.Near(P[a], [&](std::int32_t b) {
            if (b > a && !Bonded(G, a, b) && Norm(P[a] - P[b]) < Close) ++f.CloseAtoms;
        });
    double reach = 1e-3;
    std::vector<Point> mids(bonds.size());
    for (std::size_t i = 0; i < bonds.size(); ++i) {
        mids[i] = Mid(P, bonds[i]);
        reach = std::max(reach, Norm(P[bonds[i].a] - P[bonds[i].b]));
    }
    CellGrid middles;
    middles.Build(mids, reach);
    for (std::size_t i = 0; i < bonds.size(); ++i)
        middles.Near(mids[i], [&](std::int32_t k) {
            const Bond b = bonds[i], c = bonds[static_cast<std::size_t>(k)];
            if (static_cast<std::size_t>(k) > i && c.a != b.a && c.a != b.b && c.b != b.a &&
                c.b != b.b && Crossing(P[b.a], P[b.b], P[c.a], P[c.b]))
                ++f.Crossings;
        });
    return f;
}

}  // namespace qel::layout2d
