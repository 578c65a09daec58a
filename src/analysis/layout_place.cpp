// Placement of the 2D layout: ring systems from regular polygons (fused rings on their shared
// bond, bridges as arcs, spiro rings outward), chains in zigzag from the largest ring system
// or a chain end, substituents spread into the widest free angle, bigger branches first.
#include <algorithm>
#include <array>
#include <numeric>

#include "analysis/layout_work.h"

namespace qel::layout2d {

Work::Work(const Graph& G, std::span<const BondGeometry> Geometry)
    : g(G),
      geo(Geometry),
      n(G.AtomCount()),
      p(static_cast<std::size_t>(n)),
      placed(static_cast<std::size_t>(n), 0),
      turn(static_cast<std::size_t>(n), 0),
      geoAt(static_cast<std::size_t>(n), -1),
      stamp(static_cast<std::size_t>(n), 0),
      parent(static_cast<std::size_t>(n), -1),
      in(static_cast<std::size_t>(n), -1),
      out(static_cast<std::size_t>(n), -1) {
    detail::FindSmallestRings(g.Adj, rings);
    // Ring systems: atoms joined by ring bonds.
    std::vector<std::int32_t> uf(static_cast<std::size_t>(n));
    std::iota(uf.begin(), uf.end(), 0);
    auto find = [&](std::int32_t x) {
        while (uf[x] != x) x = uf[x] = uf[uf[x]];
        return x;
    };
    system.assign(static_cast<std::size_t>(n), -1);
    for (std::int32_t a = 0; a < n; ++a)
        for (std::int32_t h = Begin(a); h < End(a); ++h)
            if (RingBond(h)) {
                uf[find(a)] = find(Nbr(h));
                system[a] = 0;
            }
    std::vector<std::int32_t> id(static_cast<std::size_t>(n), -1);
    std::int32_t systems = 0;
    for (std::int32_t a = 0; a < n; ++a) {
        if (system[a] < 0) continue;
        const std::int32_t r = find(a);
        if (id[r] < 0) id[r] = systems++;
        system[a] = id[r];
    }
    sysSize.assign(static_cast<std::size_t>(systems), 0);
    for (std::int32_t a = 0; a < n; ++a)
        if (system[a] >= 0) ++sysSize[system[a]];
    // Rings per system and per atom.
    const std::int32_t nr = rings.Count();
    sysRingStart.assign(static_cast<std::size_t>(systems) + 1, 0);
    for (std::int32_t k = 0; k < nr; ++k) ++sysRingStart[system[rings.Ring(k)[0]] + 1];
    std::partial_sum(sysRingStart.begin(), sysRingStart.end(), sysRingStart.begin());
    sysRings.resize(static_cast<std::size_t>(nr));
    {
        std::vector<std::int32_t> fill(sysRingStart.begin(), sysRingStart.end() - 1);
        for (std::int32_t k = 0; k < nr; ++k) sysRings[fill[system[rings.Ring(k)[0]]]++] = k;
    }
    atomRingStart.assign(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t a : rings.Atoms) ++atomRingStart[a + 1];
    std::partial_sum(atomRingStart.begin(), atomRingStart.end(), atomRingStart.begin());
    atomRings.resize(rings.Atoms.size());
    {
        std::vector<std::int32_t> fill(atomRingStart.begin(), atomRingStart.end() - 1);
        for (std::int32_t k = 0; k < nr; ++k)
            for (std::int32_t a : rings.Ring(k)) atomRings[fill[a]++] = k;
    }
    share.assign(static_cast<std::size_t>(nr), 0);
    auto bonded = [&](std::int32_t a, std::int32_t b) {
        for (std::int32_t h = Begin(a); h < End(a); ++h)
            if (Nbr(h) == b) return true;
        return false;
    };
    for (std::size_t i = 0; i < geo.size(); ++i) {
        const BondGeometry& d = geo[i];
        const auto ok = [&](std::int32_t x) { return x >= 0 && x < n; };
        if (!ok(d.A) || !ok(d.B) || !ok(d.RefA) || !ok(d.RefB) || !bonded(d.A, d.B) ||
            !bonded(d.A, d.RefA) || !bonded(d.B, d.RefB) || d.RefA == d.B || d.RefB == d.A)
            continue;
        geoAt[d.A] = geoAt[d.B] = static_cast<std::int32_t>(i);
    }
}

std::span<const std::int32_t> Work::Tree(std::int32_t Root) {
    const std::size_t first = order.size();
    std::vector<std::pair<std::int32_t, std::int32_t>> stack{{Root, Begin(Root)}};
    parent[Root] = -1;
    in[Root] = static_cast<std::int32_t>(order.size());
    order.push_back(Root);
    while (!stack.empty()) {
        auto& [a, h] = stack.back();
        if (h == End(a)) {
            out[a] = static_cast<std::int32_t>(order.size());
            stack.pop_back();
            continue;
        }
        const std::int32_t b = Nbr(h++);
        if (in[b] >= 0) continue;
        parent[b] = a;
        in[b] = static_cast<std::int32_t>(order.size());
        order.push_back(b);
        stack.emplace_back(b, Begin(b));
    }
    return {order.data() + first, order.size() - first};
}

void Work::SmallerSide(std::int32_t A, std::int32_t B, std::span<const std::int32_t> Part,
                       std::vector<std::int32_t>& Out, std::int32_t& Far) const {
    // The child end of the bond in the tree; its subtree is one side, the rest the other.
    const std::int32_t child = parent[B] == A ? B : A;
    const std::int32_t lo = in[child], hi = out[child];
    const std::int32_t begin = in[Part[0]], end = begin + static_cast<std::int32_t>(Part.size());
    Out.clear();
    if (2 * (hi - lo) <= end - begin) {
        Out.assign(order.begin() + lo, order.begin() + hi);
        Far = child;
    } else {
        Out.assign(order.begin() + begin, order.begin() + lo);
        Out.insert(Out.end(), order.begin() + hi, order.begin() + end);
        Far = child == A ? B : A;
    }
}

std::int32_t PartRoot(const Work& W, std::int32_t Seed, std::vector<std::int32_t>& Scratch) {
    // Breadth-first from From; returns the last atom reached (one farthest away).
    auto sweep = [&](std::int32_t from, std::int32_t mark) {
        Scratch.assign(1, from);
        W.stamp[from] = mark;
        for (std::size_t q = 0; q < Scratch.size(); ++q)
            for (std::int32_t h = W.Begin(Scratch[q]); h < W.End(Scratch[q]); ++h) {
                const std::int32_t b = W.Nbr(h);
                if (W.stamp[b] == mark) continue;
                W.stamp[b] = mark;
                Scratch.push_back(b);
            }
        return Scratch.back();
    };
    const std::int32_t far = sweep(Seed, ++W.stampNo);
    std::int32_t best = -1;
    for (std::int32_t a : Scratch)
        if (W.system[a] >= 0 && (best < 0 || W.sysSize[W.system[a]] > W.sysSize[W.system[best]] ||
                                 (W.sysSize[W.system[a]] == W.sysSize[W.system[best]] && a < best)))
            best = a;
    if (best >= 0) return best;
    return sweep(far, ++W.stampNo);
}

namespace {

// Bridged systems of up to this many atoms are drawn several ways and the best kept; larger
// ones (whose every drawing costs as much as the ring count squared) once.
constexpr std::int32_t kMaxTried = 64;

struct Placer {
    Work& w;
    std::vector<std::int32_t> queue;
    std::vector<std::int32_t> newly;  // atoms of the system being placed
    std::int32_t arcs = 0;            // bridges placed as arcs in it

    void Polygon(std::span<const std::int32_t> r, Point centre, double a0, std::int32_t first,
                 int dir) {
        const auto n = static_cast<std::int32_t>(r.size());
        const double rad = 0.5 / std::sin(kPi / n);
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t a = r[(first + k) % n];
            if (w.placed[a]) continue;
            w.p[a] = centre + Dir(a0 + dir * 2 * kPi * k / n) * rad;
            Mark(a);
        }
    }

    void Mark(std::int32_t a) {
        w.placed[a] = 1;
        newly.push_back(a);
        for (std::int32_t i = w.atomRingStart[a]; i < w.atomRingStart[a + 1]; ++i)
            ++w.share[w.atomRings[i]];
    }

    Point Centroid() const {
        Point c{0, 0};
        for (std::int32_t a : newly) c = c + w.p[a];
        return newly.empty() ? c : c * (1.0 / static_cast<double>(newly.size()));
    }

    // The M atoms of Stretch on an arc of unit chords from E1 to E2, bulging along Normal.
    void Arc(std::span<const std::int32_t> stretch, std::int32_t e1, std::int32_t e2, Point normal,
             bool straight) {
        const auto m = static_cast<std::int32_t>(stretch.size());
        const Point a = w.p[e1], b = w.p[e2];
        const double d = Norm(b - a);
        if (straight || d >= m + 1 - 1e-6 || d < 1e-6) {
            // Too far apart for unit bonds, or on one spot: a straight line, or a bump.
            for (std::int32_t k = 1; k <= m; ++k) {
                const double t = static_cast<double>(k) / (m + 1);
                const double bump = d < 1e-6 ? 0.5 * (m + 1) * std::sin(kPi * t) : 0.0;
                w.p[stretch[k - 1]] = a + (b - a) * t + normal * bump;
                Mark(stretch[k - 1]);
            }
            return;
        }
        // Half the angle a unit chord subtends: sin((m+1)x)/sin(x) = d, by bisection.
        double lo = 1e-9, hi = kPi / (m + 1);
        for (int it = 0; it < 60; ++it) {
            const double x = 0.5 * (lo + hi);
            (std::sin((m + 1) * x) / std::sin(x) > d ? lo : hi) = x;
        }
        const double alpha = 0.5 * (lo + hi);
        const double radius = 0.5 / std::sin(alpha);
        const double theta = 2 * alpha * (m + 1);
        const Point mid = (a + b) * 0.5;
        const Point centre = mid - normal * (radius * std::cos(theta / 2));
        const Point from = a - centre;
        // The turning sense that ends on E2 and passes the bulge side.
        int dir = 1;
        double best = 1e300;
        for (int s : {1, -1}) {
            const Point end = centre + Rot(from, s * theta);
            const Point half = centre + Rot(from, s * theta / 2);
            const double score = Norm(end - b) + (Dot(half - mid, normal) < 0 ? 10 : 0);
            if (score < best) best = score, dir = s;
        }
        for (std::int32_t k = 1; k <= m; ++k) {
            w.p[stretch[k - 1]] = centre + Rot(from, dir * 2 * alpha * k);
            Mark(stretch[k - 1]);
        }
    }

    // Places the rings of system S in coordinates of its own; the ring with most fused
    // neighbours, then the largest, goes first, then the ring sharing most placed atoms.
    // Places system S; where its drawing has close atoms or crossing bonds (bridged
    // systems), other starting rings and arcs bent the other way are tried, and the best kept.
    void PlaceSystem(std::int32_t s) {
        if (Cube(s)) return;
        PlaceSystemAs(s, 0, 0);
        if (arcs == 0 || w.sysSize[s] > kMaxTried) return;
        double best = SystemPenalty(w, newly);
        if (best == 0) return;
        // Each of the first four arcs outward, inward or straight across.
        const std::int32_t tries = std::min<std::int32_t>(arcs, 4);
        std::int32_t variants = 1;
        for (std::int32_t k = 0; k < tries; ++k) variants *= 3;
        std::int32_t bestStart = 0, bestFlips = 0;
        for (std::int32_t start = 0; start < 3; ++start)
            for (std::int32_t flips = 0; flips < variants; ++flips) {
                if (start == 0 && flips == 0) continue;
                Unplace(s);
                PlaceSystemAs(s, start, flips);
                const double penalty = SystemPenalty(w, newly);
                if (penalty < best) best = penalty, bestStart = start, bestFlips = flips;
                if (best == 0) return;
            }
        Unplace(s);
        PlaceSystemAs(s, bestStart, bestFlips);
    }

    // A cube (cubane and its hetero forms) drawn as a square within a square, which crosses
    // no bond; regular polygons and arcs cannot draw it without crossings.
    bool Cube(std::int32_t s) {
        if (w.sysSize[s] != 8 || w.sysRingStart[s + 1] - w.sysRingStart[s] != 6) return false;
        const std::span<const std::int32_t> outer = w.rings.Ring(w.sysRings[w.sysRingStart[s]]);
        if (outer.size() != 4) return false;
        std::array<std::int32_t, 4> inner{};
        for (std::size_t k = 0; k < 4; ++k) {
            std::int32_t found = 0;
            for (std::int32_t h = w.Begin(outer[k]); h < w.End(outer[k]); ++h) {
                const std::int32_t b = w.Nbr(h);
                if (!w.RingBond(h) || std::find(outer.begin(), outer.end(), b) != outer.end())
                    continue;
                inner[k] = b;
                ++found;
            }
            if (found != 1) return false;
        }
        auto bonded = [&](std::int32_t a, std::int32_t b) {
            for (std::int32_t h = w.Begin(a); h < w.End(a); ++h)
                if (w.Nbr(h) == b) return true;
            return false;
        };
        for (std::size_t k = 0; k < 4; ++k)
            if (!bonded(inner[k], inner[(k + 1) % 4])) return false;
        newly.clear();
        for (std::size_t k = 0; k < 4; ++k) {
            const Point d = Dir(kPi / 4 + kPi / 2 * static_cast<double>(k));
            w.p[outer[k]] = d * 1.1;
            w.p[inner[k]] = d * 0.4;
            Mark(outer[k]);
            Mark(inner[k]);
        }
        for (std::int32_t i = w.sysRingStart[s]; i < w.sysRingStart[s + 1]; ++i)
            w.share[w.sysRings[i]] = 0;
        return true;
    }

    void Unplace(std::int32_t s) {
        for (std::int32_t a : newly) w.placed[a] = 0;
        for (std::int32_t i = w.sysRingStart[s]; i < w.sysRingStart[s + 1]; ++i)
            w.share[w.sysRings[i]] = 0;
    }

    // The ring ranked Start by fused neighbours and size goes first; arc k bends outward,
    // inward or runs straight as digit k of Flips in base 3 is 0, 1 or 2.
    void PlaceSystemAs(std::int32_t s, std::int32_t start, std::int32_t flips) {
        newly.clear();
        arcs = 0;
        const std::span<const std::int32_t> members(w.sysRings.data() + w.sysRingStart[s],
                                                    w.sysRings.data() + w.sysRingStart[s + 1]);
        std::vector<std::pair<std::int32_t, std::int32_t>> ranked;  // (-score, ring)
        for (std::int32_t r : members) {
            // Rings sharing two atoms or more with r.
            std::int32_t fused = 0;
            std::vector<std::int32_t> hits;
            for (std::int32_t a : w.rings.Ring(r))
                for (std::int32_t i = w.atomRingStart[a]; i < w.atomRingStart[a + 1]; ++i)
                    if (w.atomRings[i] != r) hits.push_back(w.atomRings[i]);
            std::sort(hits.begin(), hits.end());
            for (std::size_t i = 0; i < hits.size();) {
                std::size_t j = i;
                while (j < hits.size() && hits[j] == hits[i]) ++j;
                fused += j - i >= 2;
                i = j;
            }
            const std::int32_t score =
                fused * 1000 + static_cast<std::int32_t>(w.rings.Ring(r).size());
            ranked.emplace_back(-score, r);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](auto x, auto y) { return x.first < y.first; });
        const std::int32_t first = ranked[static_cast<std::size_t>(std::min<std::int32_t>(
                                              start, static_cast<std::int32_t>(ranked.size()) - 1))]
                                       .second;
        std::vector<std::uint8_t> used(members.size(), 0);
        Polygon(w.rings.Ring(first), {0, 0}, 0.0, 0, 1);
        for (;;) {
            std::int32_t next = -1, most = 0;
            for (std::size_t i = 0; i < members.size(); ++i)
                if (!used[i] && w.share[members[i]] > most)
                    most = w.share[members[i]], next = static_cast<std::int32_t>(i);
            if (next < 0) break;
            used[next] = 1;
            const std::span<const std::int32_t> r = w.rings.Ring(members[next]);
            const auto n = static_cast<std::int32_t>(r.size());
            if (most == n) continue;
            const Point centre = Centroid();
            if (most == 1) {
                // Spiro: the new ring into the widest free angle at the shared atom.
                std::int32_t k0 = 0;
                while (!w.placed[r[k0]]) ++k0;
                const Point at = w.p[r[k0]];
                const Point outward =
                    WidestGap(r[k0], Norm(at - centre) < 1e-6 ? Point{1, 0} : Unit(at - centre));
                const double rad = 0.5 / std::sin(kPi / n);
                Polygon(r, at + outward * rad, Angle(outward * -1.0), k0, 1);
                continue;
            }
            // Stretches of unplaced atoms, each between two placed ones.
            std::int32_t start = 0;
            while (!(w.placed[r[start]] && !w.placed[r[(start + 1) % n]])) ++start;
            std::vector<std::int32_t> stretch;
            for (std::int32_t k = 0; k < n; ++k) {
                const std::int32_t at = (start + k) % n;
                if (w.placed[r[at]] && !w.placed[r[(at + 1) % n]]) {
                    const std::int32_t e1 = r[at];
                    stretch.clear();
                    std::int32_t j = (at + 1) % n;
                    while (!w.placed[r[j]]) stretch.push_back(r[j]), j = (j + 1) % n;
                    const std::int32_t e2 = r[j];
                    const Point mid = (w.p[e1] + w.p[e2]) * 0.5;
                    Point normal = Unit(Rot(w.p[e2] - w.p[e1], kPi / 2));
                    if (Dot(mid - centre, normal) < 0) normal = normal * -1.0;
                    if (most == 2 && std::abs(Norm(w.p[e2] - w.p[e1]) - 1) < 0.2) {
                        // A fused ring: a regular polygon on the shared bond.
                        const Point c = mid + normal * (0.5 / std::tan(kPi / n));
                        const double a1 = Angle(w.p[e1] - c);
                        const int dir = Cross(w.p[e1] - c, w.p[e2] - c) > 0 ? -1 : 1;
                        const double rad = 0.5 / std::sin(kPi / n);
                        for (std::size_t i = 0; i < stretch.size(); ++i) {
                            w.p[stretch[i]] =
                                c + Dir(a1 + dir * 2 * kPi * static_cast<double>(i + 1) / n) * rad;
                            Mark(stretch[i]);
                        }
                    } else {
                        std::int32_t mode = flips;
                        for (std::int32_t k = 0; k < arcs && mode > 0; ++k) mode /= 3;
                        mode %= 3;
                        if (mode == 1) normal = normal * -1.0;
                        ++arcs;
                        Arc(stretch, e1, e2, normal, mode == 2);
                    }
                }
            }
        }
        for (std::int32_t r : members) w.share[r] = 0;
    }

    // The middle of the widest angle between A's placed neighbours; Fallback without any.
    Point WidestGap(std::int32_t a, Point fallback) const {
        std::vector<double> dirs;
        for (std::int32_t h = w.Begin(a); h < w.End(a); ++h)
            if (w.placed[w.Nbr(h)]) dirs.push_back(Angle(w.p[w.Nbr(h)] - w.p[a]));
        if (dirs.empty()) return fallback;
        std::sort(dirs.begin(), dirs.end());
        double gap = -1, from = 0;
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            const double hi = i + 1 < dirs.size() ? dirs[i + 1] : dirs[0] + 2 * kPi;
            if (hi - dirs[i] > gap) gap = hi - dirs[i], from = dirs[i];
        }
        return Dir(from + gap / 2);
    }

    bool Linear(std::int32_t a) const {
        std::int32_t doubles = 0;
        for (std::int32_t h = w.Begin(a); h < w.End(a); ++h) {
            if (w.g.Order[h] == 3) return true;
            doubles += w.g.Order[h] == 2;
        }
        return doubles >= 2 && w.Degree(a) == 2;
    }

    // Places the ring system of B so that B sits at Pos, its inside pointing away from A.
    void AttachSystem(std::int32_t b, std::int32_t a, Point pos) {
        PlaceSystem(w.system[b]);
        Point inner{0, 0};
        std::int32_t k = 0;
        for (std::int32_t h = w.Begin(b); h < w.End(b); ++h)
            if (w.RingBond(h)) inner = inner + w.p[w.Nbr(h)], ++k;
        inner = k ? inner * (1.0 / k) : Centroid();
        Point outward = inner - w.p[b];
        if (Norm(outward) < 1e-6) outward = Centroid() - w.p[b];
        const double rot = Angle(pos - w.p[a]) - Angle(outward);
        const Point origin = w.p[b];
        for (std::int32_t u : newly) w.p[u] = pos + Rot(w.p[u] - origin, rot);
        queue.insert(queue.end(), newly.begin(), newly.end());
    }

    // The side of Ref from the line Other -> End, where Ref is a neighbour of End.
    static int SideOf(Point other, Point end, Point ref) {
        const double c = Cross(end - other, ref - other);
        return c > 1e-9 ? 1 : c < -1e-9 ? -1 : 0;
    }

    void PlaceNeighbours(std::int32_t a) {
        std::array<std::int32_t, 16> todo{};
        std::array<double, 16> occ{}, dirs{};
        std::int32_t nt = 0, no = 0;
        std::vector<std::int32_t> moreTodo;
        for (std::int32_t h = w.Begin(a); h < w.End(a); ++h) {
            const std::int32_t b = w.Nbr(h);
            if (w.placed[b]) {
                if (no < 16) occ[no++] = Angle(w.p[b] - w.p[a]);
            } else if (nt < 16) {
                todo[nt++] = b;
            } else {
                moreTodo.push_back(b);
            }
        }
        if (nt == 0) return;
        // Bigger branches first, so they continue the chain.
        std::stable_sort(todo.begin(), todo.begin() + nt, [&](std::int32_t x, std::int32_t y) {
            return w.SubtreeSize(x) > w.SubtreeSize(y);
        });
        if (no == 0) {
            for (std::int32_t i = 0; i < nt; ++i)
                dirs[i] = (nt == 2 ? -kPi / 6 : 0.0) + 2 * kPi * i / nt;
            if (nt == 2) dirs[1] = dirs[0] + 2 * kPi / 3;
        } else if (no == 1) {
            const double back = occ[0];
            const int t = w.turn[a] != 0 ? w.turn[a] : 1;
            if (nt == 1) {
                dirs[0] = Linear(a) ? back + kPi : back + t * 2 * kPi / 3;
            } else if (nt == 2 && !Linear(a)) {
                dirs[0] = back + t * 2 * kPi / 3;
                dirs[1] = back - t * 2 * kPi / 3;
            } else {
                for (std::int32_t i = 0; i < nt; ++i) dirs[i] = back + 2 * kPi * (i + 1) / (nt + 1);
            }
            FollowGeometry(a, nt, todo, dirs, back);
        } else {
            // The widest free gap between the placed directions.
            std::sort(occ.begin(), occ.begin() + no);
            double best = -1, from = 0;
            for (std::int32_t i = 0; i < no; ++i) {
                const double lo = occ[i], hi = i + 1 < no ? occ[i + 1] : occ[0] + 2 * kPi;
                if (hi - lo > best) best = hi - lo, from = lo;
            }
            for (std::int32_t i = 0; i < nt; ++i) dirs[i] = from + best * (i + 1) / (nt + 1);
        }
        for (std::int32_t i = 0; i < nt; ++i) {
            const std::int32_t b = todo[i];
            if (w.placed[b]) continue;
            const Point pos = w.p[a] + Dir(dirs[i]);
            if (w.system[b] >= 0) {
                AttachSystem(b, a, pos);
            } else {
                w.p[b] = pos;
                w.placed[b] = 1;
                // Zigzag: the next turn goes the other way.
                const double bent = std::remainder(dirs[i] - (no > 0 ? occ[0] : dirs[i]), 2 * kPi);
                w.turn[b] = static_cast<signed char>(bent > 0 ? -1 : 1);
                queue.push_back(b);
            }
        }
        for (std::int32_t b : moreTodo) {  // beyond any real valence: somewhere near
            if (w.placed[b]) continue;
            w.p[b] = w.p[a] + Dir(static_cast<double>(b));
            w.placed[b] = 1;
            queue.push_back(b);
        }
    }

    // At an end A of a double bond with a given geometry, reached from the other end: turns
    // the directions chosen for A's substituents to the side that geometry asks for.
    void FollowGeometry(std::int32_t a, std::int32_t nt, const std::array<std::int32_t, 16>& todo,
                        std::array<double, 16>& dirs, double back) {
        const std::int32_t gi = w.geoAt[a];
        if (gi < 0) return;
        const BondGeometry& d = w.geo[gi];
        const std::int32_t other = d.A == a ? d.B : d.A;
        const std::int32_t refHere = d.A == a ? d.RefA : d.RefB;
        const std::int32_t refThere = d.A == a ? d.RefB : d.RefA;
        if (!w.placed[other] || !w.placed[refThere]) return;
        const int there = SideOf(w.p[other], w.p[a], w.p[refThere]);
        for (std::int32_t i = 0; i < nt; ++i) {
            if (todo[i] != refHere) continue;
            const int here = SideOf(w.p[other], w.p[a], w.p[a] + Dir(dirs[i]));
            if (there == 0 || here == 0) return;
            // Seen along other -> a, the two references on one side make the bond cis.
            const bool trans = here != there;
            if (trans != d.Trans)
                for (std::int32_t j = 0; j < nt; ++j) dirs[j] = 2 * back - dirs[j];
            return;
        }
    }

    void Run(std::span<const std::int32_t> part) {
        const std::int32_t root = part[0];
        queue.clear();
        if (w.system[root] >= 0) {
            PlaceSystem(w.system[root]);
            queue.assign(newly.begin(), newly.end());
        } else {
            w.p[root] = {0, 0};
            w.placed[root] = 1;
            queue.push_back(root);
        }
        for (std::size_t q = 0; q < queue.size(); ++q) PlaceNeighbours(queue[q]);
    }
};

}  // namespace

void PlacePart(Work& W, std::span<const std::int32_t> Part) {
    Placer placer{W, {}, {}, 0};
    placer.Run(Part);
}

}  // namespace qel::layout2d
