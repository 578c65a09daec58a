// 2D coordinates for a table: ring systems from regular polygons, chains in zigzag,
// substituents spread into the widest free angle, parts side by side, then a clean-up that
// mirrors or turns the smaller side of chain bonds while that removes close contacts and bond
// crossings. Works in units of one bond length; the result goes onto the drawing grid the
// readers use.
#include <qel/smiles.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "analysis/coords2d.h"
#include "analysis/cycles.h"
#include "ctab/grid.h"
#include "ctab/tab_access.h"

namespace qel {

namespace {

using detail::AtomSet;
using detail::Cycle;
using detail::MolGraph;
using layout2d::Point;

inline AtomSet Bit(int a) noexcept { return AtomSet{1} << a; }
constexpr double kPi = std::numbers::pi;

Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
double Norm(Point a) { return std::hypot(a.x, a.y); }
Point Rot(Point a, double ang) {
    const double c = std::cos(ang), s = std::sin(ang);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}
Point Unit(Point a) {
    const double n = Norm(a);
    return n > 1e-9 ? a * (1.0 / n) : Point{1, 0};
}
double Angle(Point a) { return std::atan2(a.y, a.x); }

struct Layout {
    const MolGraph& g;
    std::vector<Point> p;
    AtomSet placed = 0;
    std::vector<Cycle> rings;           // smallest set of smallest rings
    std::array<int, MaxAtoms> system{};  // ring system of an atom, -1 for chain atoms
    std::vector<AtomSet> systems;
    std::array<signed char, MaxAtoms> side{};  // zigzag turn used at a chain atom

    explicit Layout(const MolGraph& G) : g(G), p(static_cast<std::size_t>(G.n)) {}

    Point Centroid(AtomSet s) const {
        Point c{0, 0};
        int k = 0;
        for (; s; s &= s - 1, ++k) c = c + p[static_cast<std::size_t>(std::countr_zero(s))];
        return k ? c * (1.0 / k) : c;
    }

    // ---- ring systems ------------------------------------------------------------------

    void FindSystems() {
        std::vector<Cycle> all;
        detail::ShortestCycles(g, all);
        detail::SmallestRingSet(g, all, rings);
        system.fill(-1);
        std::vector<int> owner(rings.size());
        for (std::size_t i = 0; i < rings.size(); ++i) owner[i] = static_cast<int>(i);
        auto find = [&](int x) {
            while (owner[static_cast<std::size_t>(x)] != x) x = owner[static_cast<std::size_t>(x)];
            return x;
        };
        for (std::size_t i = 0; i < rings.size(); ++i)
            for (std::size_t j = i + 1; j < rings.size(); ++j)
                if (rings[i].set & rings[j].set) owner[static_cast<std::size_t>(find(static_cast<int>(i)))] = find(static_cast<int>(j));
        std::vector<int> index(rings.size(), -1);
        for (std::size_t i = 0; i < rings.size(); ++i) {
            const int r = find(static_cast<int>(i));
            if (index[static_cast<std::size_t>(r)] < 0) {
                index[static_cast<std::size_t>(r)] = static_cast<int>(systems.size());
                systems.push_back(0);
            }
            systems[static_cast<std::size_t>(index[static_cast<std::size_t>(r)])] |= rings[i].set;
        }
        for (std::size_t s = 0; s < systems.size(); ++s)
            for (AtomSet m = systems[s]; m; m &= m - 1) system[std::countr_zero(m)] = static_cast<int>(s);
    }

    void Polygon(const Cycle& r, Point center, Point first, int firstIndex, int dir) {
        const int n = r.size;
        const double rad = 0.5 / std::sin(kPi / n);
        const double a0 = Angle(first - center);
        for (int k = 0; k < n; ++k) {
            const int idx = (firstIndex + k) % n;
            const double a = a0 + dir * 2 * kPi * k / n;
            p[r.atoms[idx]] = center + Point{std::cos(a), std::sin(a)} * rad;
        }
    }

    // Places the rings of system S around atom coordinates relative to each other; the ring
    // with the most ring neighbours goes first, at the origin.
    void PlaceSystem(int s, AtomSet& done) {
        std::vector<int> members;
        for (std::size_t i = 0; i < rings.size(); ++i)
            if (rings[i].set & systems[static_cast<std::size_t>(s)]) members.push_back(static_cast<int>(i));
        int first = members[0];
        int bestScore = -1;
        for (int i : members) {
            int sc = 0;
            for (int j : members)
                if (j != i && std::popcount(rings[static_cast<std::size_t>(i)].set & rings[static_cast<std::size_t>(j)].set) >= 2) ++sc;
            sc = sc * 100 + rings[static_cast<std::size_t>(i)].size;
            if (sc > bestScore) {
                bestScore = sc;
                first = i;
            }
        }
        const Cycle& r0 = rings[static_cast<std::size_t>(first)];
        const double rad = 0.5 / std::sin(kPi / r0.size);
        Polygon(r0, {0, 0}, {rad, 0}, 0, 1);
        done |= r0.set;
        std::vector<char> used(rings.size(), 0);
        used[static_cast<std::size_t>(first)] = 1;
        for (;;) {
            // Next ring: the one sharing most placed atoms (ties: smaller, then earlier).
            int next = -1, share = 0;
            for (int i : members) {
                if (used[static_cast<std::size_t>(i)]) continue;
                const int sh = std::popcount(rings[static_cast<std::size_t>(i)].set & done);
                if (sh > share) {
                    share = sh;
                    next = i;
                }
            }
            if (next < 0) break;
            used[static_cast<std::size_t>(next)] = 1;
            const Cycle& r = rings[static_cast<std::size_t>(next)];
            if ((r.set & ~done) == 0) continue;
            const Point sysCenter = Centroid(done);
            if (share == 1) {
                int k0 = 0;
                while (!(done & Bit(r.atoms[k0]))) ++k0;
                const int at = r.atoms[k0];
                Point out = Unit(p[at] - sysCenter);
                if (Norm(p[at] - sysCenter) < 1e-6) out = {1, 0};
                const double rr = 0.5 / std::sin(kPi / r.size);
                Polygon(r, p[at] + out * rr, p[at], k0, 1);
                done |= r.set;
                continue;
            }
            // The placed atoms of the ring as one run along it: find where the run starts.
            const int n = r.size;
            int start = -1;
            for (int k = 0; k < n; ++k) {
                const bool in = done & Bit(r.atoms[k]);
                const bool prevIn = done & Bit(r.atoms[(k + n - 1) % n]);
                if (in && !prevIn) {
                    start = k;
                    break;
                }
            }
            if (start < 0) continue;
            int run = 0;
            while (run < n && (done & Bit(r.atoms[(start + run) % n]))) ++run;
            const int e1 = r.atoms[(start + run - 1) % n];  // last placed atom of the run
            const int e2 = r.atoms[start];                   // first placed atom of the run
            const int free = n - run;                         // atoms to place, from e1 on to e2
            if (run == 2 && std::abs(Norm(p[e1] - p[e2]) - 1.0) < 0.2) {
                // A fused ring on the shared bond, on the side away from the placed atoms.
                const Point mid = (p[e1] + p[e2]) * 0.5;
                Point normal = Unit(Rot(p[e2] - p[e1], kPi / 2));
                if (Norm(mid + normal - sysCenter) < Norm(mid - normal - sysCenter)) normal = normal * -1.0;
                const double apothem = 0.5 / std::tan(kPi / n);
                const Point c = mid + normal * apothem;
                // Walk from e1 around the new centre, away from e2.
                const double a1 = Angle(p[e1] - c), a2 = Angle(p[e2] - c);
                double step = 2 * kPi / n;
                double diff = std::remainder(a2 - a1, 2 * kPi);
                const int dir = diff > 0 ? -1 : 1;
                const double rr = 0.5 / std::sin(kPi / n);
                for (int k = 1; k <= free; ++k) {
                    const double a = a1 + dir * step * k;
                    p[r.atoms[(start + run - 1 + k) % n]] = c + Point{std::cos(a), std::sin(a)} * rr;
                }
            } else {
                // A bridge: the free atoms on an arc from e1 to e2, bulging away from the system.
                const Point mid = (p[e1] + p[e2]) * 0.5;
                Point normal = Unit(Rot(p[e2] - p[e1], kPi / 2));
                if (Norm(mid + normal - sysCenter) < Norm(mid - normal - sysCenter)) normal = normal * -1.0;
                const double chord = Norm(p[e2] - p[e1]);
                const double bulge = std::max(0.6, 0.5 * free);
                for (int k = 1; k <= free; ++k) {
                    const double t = static_cast<double>(k) / (free + 1);
                    p[r.atoms[(start + run - 1 + k) % n]] =
                        p[e1] + (p[e2] - p[e1]) * t + normal * (bulge * std::sin(kPi * t) + (chord < 0.3 ? 0.5 : 0.0));
                }
            }
            done |= r.set;
        }
    }

    // ---- assembling ----------------------------------------------------------------------

    // Atoms on b's side of the bond a-b (b included); everything reachable when a-b is cut.
    // With a = -1, b's whole part.
    AtomSet Side(int a, int b, AtomSet within) const {
        AtomSet seen = Bit(b), front = Bit(b);
        while (front) {
            const int u = std::countr_zero(front);
            front &= front - 1;
            AtomSet nb = g.adj[u] & within & ~seen;
            if (u == b && a >= 0) nb &= ~Bit(a);
            seen |= nb;
            front |= nb;
        }
        return seen;
    }

    bool Linear(int a) const {
        int doubles = 0;
        for (int k = 0; k < g.deg[a]; ++k) {
            if (g.bt[a][k] == 3) return true;
            doubles += g.bt[a][k] == 2;
        }
        return doubles >= 2 && g.deg[a] == 2;
    }

    // Places the ring system of atom b so that b sits at Pos and the system points away from
    // the placed atom a.
    void AttachSystem(int b, int a, Point pos) {
        const int s = system[b];
        AtomSet done = 0;
        PlaceSystem(s, done);
        // b's ring neighbours' mean.
        Point inner{0, 0};
        int k = 0;
        for (int j = 0; j < g.deg[b]; ++j) {
            const int c = g.nb[b][j];
            if (done & Bit(c)) {
                inner = inner + p[c];
                ++k;
            }
        }
        inner = k ? inner * (1.0 / k) : Centroid(done);
        // The system's inside lies beyond b, seen from a.
        Point out = inner - p[b];
        if (Norm(out) < 1e-6) out = Centroid(done) - p[b];
        const double rot = Angle(pos - p[a]) - Angle(out);
        const Point origin = p[b];
        for (AtomSet m = done; m; m &= m - 1) {
            const int u = std::countr_zero(m);
            p[u] = pos + Rot(p[u] - origin, rot);
        }
        placed |= done;
    }

    void PlaceNeighbours(int a, std::vector<int>& queue) {
        std::array<int, MaxConn> todo{};
        int nt = 0;
        std::array<double, MaxConn> occ{};
        int no = 0;
        for (int k = 0; k < g.deg[a]; ++k) {
            const int b = g.nb[a][k];
            if (placed & Bit(b))
                occ[no++] = Angle(p[b] - p[a]);
            else
                todo[nt++] = b;
        }
        if (nt == 0) return;
        // Bigger branches first, so they take the directions that continue the chain.
        std::array<int, MaxConn> size{};
        for (int i = 0; i < nt; ++i) size[i] = std::popcount(Side(a, todo[i], ~placed));
        for (int i = 1; i < nt; ++i)
            for (int j = i; j > 0 && size[j] > size[j - 1]; --j) {
                std::swap(size[j], size[j - 1]);
                std::swap(todo[j], todo[j - 1]);
            }
        std::array<double, MaxConn> dirs{};
        if (no == 0) {
            for (int i = 0; i < nt; ++i) dirs[i] = (nt == 2 ? -kPi / 6 : 0.0) + 2 * kPi * i / nt;
            if (nt == 2) dirs[1] = dirs[0] + 2 * kPi / 3;
        } else if (no == 1) {
            const double back = occ[0];
            if (nt == 1) {
                const int turn = side[a] != 0 ? side[a] : 1;
                dirs[0] = Linear(a) ? back + kPi : back + turn * 2 * kPi / 3;
            } else if (nt == 2 && !Linear(a)) {
                dirs[0] = back + 2 * kPi / 3;
                dirs[1] = back - 2 * kPi / 3;
                const int turn = side[a] != 0 ? side[a] : 1;
                if (turn < 0) std::swap(dirs[0], dirs[1]);
            } else {
                for (int i = 0; i < nt; ++i) dirs[i] = back + 2 * kPi * (i + 1) / (nt + 1);
            }
        } else {
            // The widest free gap between the placed directions.
            std::sort(occ.begin(), occ.begin() + no);
            double best = -1, from = 0;
            for (int i = 0; i < no; ++i) {
                const double lo = occ[i];
                const double hi = i + 1 < no ? occ[i + 1] : occ[0] + 2 * kPi;
                if (hi - lo > best) {
                    best = hi - lo;
                    from = lo;
                }
            }
            for (int i = 0; i < nt; ++i) dirs[i] = from + best * (i + 1) / (nt + 1);
            // One substituent of a ring atom goes out on the bisector; for more, the middle
            // directions are taken first.
        }
        for (int i = 0; i < nt; ++i) {
            const int b = todo[i];
            if (placed & Bit(b)) continue;  // placed with an earlier ring system
            const Point pos = p[a] + Point{std::cos(dirs[i]), std::sin(dirs[i])};
            if (system[b] >= 0) {
                AttachSystem(b, a, pos);
                for (AtomSet m = systems[static_cast<std::size_t>(system[b])]; m; m &= m - 1)
                    queue.push_back(std::countr_zero(m));
            } else {
                p[b] = pos;
                placed |= Bit(b);
                // Zigzag: the next turn goes the other way.
                const double turn = std::remainder(dirs[i] - (no > 0 ? occ[0] : dirs[i]), 2 * kPi);
                side[b] = static_cast<signed char>(turn > 0 ? -1 : 1);
                queue.push_back(b);
            }
        }
    }

    // Lays out the part that holds atom Seed; returns its atoms.
    AtomSet PlacePart(int seed) {
        AtomSet part = Side(-1, seed, ~AtomSet{0});
        int start = -1;
        // Start from the biggest ring system, else from one end of the longest chain.
        int bestSize = 0;
        for (std::size_t s = 0; s < systems.size(); ++s) {
            if (!(systems[s] & part)) continue;
            const int sz = std::popcount(systems[s]);
            if (sz > bestSize) {
                bestSize = sz;
                start = std::countr_zero(systems[s]);
            }
        }
        std::vector<int> queue;
        if (start >= 0) {
            AtomSet done = 0;
            PlaceSystem(system[start], done);
            placed |= done;
            for (AtomSet m = done; m; m &= m - 1) queue.push_back(std::countr_zero(m));
        } else {
            start = Farthest(seed, part);
            start = Farthest(start, part);
            p[start] = {0, 0};
            placed |= Bit(start);
            queue.push_back(start);
        }
        for (std::size_t q = 0; q < queue.size(); ++q) PlaceNeighbours(queue[q], queue);
        return part;
    }

    int Farthest(int from, AtomSet part) const {
        AtomSet seen = Bit(from), front = Bit(from);
        int last = from;
        while (front) {
            AtomSet next = 0;
            for (AtomSet m = front; m; m &= m - 1) next |= g.adj[std::countr_zero(m)];
            next &= part & ~seen;
            if (next) last = std::countr_zero(next);
            seen |= next;
            front = next;
        }
        return last;
    }

    // ---- clean-up ------------------------------------------------------------------------

    double Crowding(AtomSet part) const {
        double s = 0;
        for (AtomSet m = part; m; m &= m - 1) {
            const int i = std::countr_zero(m);
            for (AtomSet o = part & ~(Bit(i + 1) - 1) & ~Bit(i); o; o &= o - 1) {
                const int j = std::countr_zero(o);
                if (g.adj[i] & Bit(j)) continue;
                const double d = Norm(p[i] - p[j]);
                if (d < 1.0) s += (1.0 - d) * (1.0 - d) * 10 + (d < 0.5 ? 100 : 0);
            }
        }
        return s + 100.0 * layout2d::BondCrossings(g, p, part);
    }

    void CleanUp(AtomSet part) {
        double score = Crowding(part);
        if (score == 0) return;
        // Chain bonds (not in a ring) whose smaller side can be mirrored or turned.
        struct Move {
            int a, b;
            AtomSet side;
        };
        std::vector<Move> moves;
        for (AtomSet m = part; m; m &= m - 1) {
            const int a = std::countr_zero(m);
            for (int k = 0; k < g.deg[a]; ++k) {
                const int b = g.nb[a][k];
                if (b < a || (system[a] >= 0 && system[a] == system[b])) continue;
                AtomSet sb = Side(a, b, part);
                if (sb & Bit(a)) continue;  // the bond lies on a ring
                AtomSet sa = part & ~sb;
                if (std::popcount(sb) <= std::popcount(sa))
                    moves.push_back({a, b, sb});
                else
                    moves.push_back({b, a, sa});
            }
        }
        std::vector<Point> saved(p.size());
        for (int pass = 0; pass < 6 && score > 0; ++pass) {
            bool improved = false;
            for (const Move& mv : moves) {
                for (int kind = 0; kind < 5 && score > 0; ++kind) {
                    saved = p;
                    const Point o = p[mv.a];
                    const Point axis = Unit(p[mv.b] - o);
                    static constexpr double turns[] = {0, kPi / 6, -kPi / 6, kPi / 3, -kPi / 3};
                    for (AtomSet s = mv.side; s; s &= s - 1) {
                        const int u = std::countr_zero(s);
                        if (kind == 0) {
                            // Mirror across the bond line.
                            const Point d = p[u] - o;
                            const double along = d.x * axis.x + d.y * axis.y;
                            const Point foot = o + axis * along;
                            p[u] = foot * 2.0 - p[u];
                        } else {
                            p[u] = o + Rot(p[u] - o, turns[kind]);
                        }
                    }
                    const double s2 = Crowding(part);
                    if (s2 < score - 1e-9) {
                        score = s2;
                        improved = true;
                    } else {
                        p = saved;
                    }
                }
            }
            if (!improved) break;
        }
    }
};

}  // namespace

namespace layout2d {

int BondCrossings(const detail::MolGraph& G, const std::vector<Point>& P, AtomSet Part) {
    auto cross = [](Point o, Point a, Point b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Bonds as pairs, then every pair of bonds without a shared atom.
    std::array<std::array<std::uint8_t, 2>, MaxAtoms * MaxConn / 2> bonds{};
    int nb = 0;
    for (AtomSet m = Part; m; m &= m - 1) {
        const int a = std::countr_zero(m);
        for (int k = 0; k < G.deg[a]; ++k) {
            const int b = G.nb[a][k];
            if (b > a && (Part & Bit(b)) && nb < static_cast<int>(bonds.size()))
                bonds[static_cast<std::size_t>(nb++)] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
        }
    }
    int n = 0;
    for (int i = 0; i < nb; ++i) {
        const Point a1 = P[bonds[static_cast<std::size_t>(i)][0]], a2 = P[bonds[static_cast<std::size_t>(i)][1]];
        for (int j = i + 1; j < nb; ++j) {
            const auto& bj = bonds[static_cast<std::size_t>(j)];
            const auto& bi = bonds[static_cast<std::size_t>(i)];
            if (bj[0] == bi[0] || bj[0] == bi[1] || bj[1] == bi[0] || bj[1] == bi[1]) continue;
            const Point b1 = P[bj[0]], b2 = P[bj[1]];
            const double d1 = cross(a1, a2, b1), d2 = cross(a1, a2, b2);
            const double d3 = cross(b1, b2, a1), d4 = cross(b1, b2, a2);
            if (((d1 > 1e-9 && d2 < -1e-9) || (d1 < -1e-9 && d2 > 1e-9)) &&
                ((d3 > 1e-9 && d4 < -1e-9) || (d3 < -1e-9 && d4 > 1e-9)))
                ++n;
        }
    }
    return n;
}

bool LayOut(const detail::MolGraph& G, std::vector<Point>& P) {
    if (G.n == 0) return false;
    Layout l(G);
    l.FindSystems();
    // Parts one after another, each laid out on its own, then set side by side.
    double right = 0;
    for (int a = 0; a < G.n; ++a) {
        if (l.placed & Bit(a)) continue;
        const AtomSet part = l.PlacePart(a);
        l.CleanUp(part);
        // Long axis of the part along x.
        const Point c = l.Centroid(part);
        double sxx = 0, syy = 0, sxy = 0;
        for (AtomSet m = part; m; m &= m - 1) {
            const Point d = l.p[static_cast<std::size_t>(std::countr_zero(m))] - c;
            sxx += d.x * d.x;
            syy += d.y * d.y;
            sxy += d.x * d.y;
        }
        const double ang = 0.5 * std::atan2(2 * sxy, sxx - syy);
        double minX = 1e300, maxX = -1e300;
        for (AtomSet m = part; m; m &= m - 1) {
            Point& q = l.p[static_cast<std::size_t>(std::countr_zero(m))];
            q = Rot(q - c, -ang);
            minX = std::min(minX, q.x);
            maxX = std::max(maxX, q.x);
        }
        const double shift = right - minX + (right > 0 || a > 0 ? 1.5 : 0.0);
        for (AtomSet m = part; m; m &= m - 1) l.p[static_cast<std::size_t>(std::countr_zero(m))].x += shift;
        right = maxX + shift;
    }
    P = l.p;
    return true;
}

}  // namespace layout2d

bool Compute2DCoords(TCTab& Tab) {
    detail::MolGraph g;
    g.Build(Tab);
    std::vector<Point> p;
    if (!layout2d::LayOut(g, p)) return false;
    detail::GridPoints xyz;
    for (int a = 0; a < g.n; ++a)
        xyz[static_cast<std::size_t>(a) + 1] = {p[static_cast<std::size_t>(a)].x,
                                                 p[static_cast<std::size_t>(a)].y, 0.0};
    TGridMapping layout;
    detail::PlaceOnGrid(detail::TabAccess::Atoms(Tab), g.n, xyz, layout);
    Tab.GridMapping = TGridMapping{};  // laid out: the coordinates have no file units
    Tab.Changed();
    return true;
}

}  // namespace qel
