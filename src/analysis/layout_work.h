// The working state of the 2D layout (coords2d.h), shared by its placement
// (layout_place.cpp) and its repairs (layout_repair.cpp).
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "analysis/coords2d.h"
#include "analysis/ring_search.h"

namespace qel::layout2d {

constexpr double kPi = std::numbers::pi;

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
inline Point operator*(Point a, double s) { return {a.x * s, a.y * s}; }
inline double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double Cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
inline double Norm(Point a) { return std::hypot(a.x, a.y); }
inline double Angle(Point a) { return std::atan2(a.y, a.x); }
inline Point Dir(double ang) { return {std::cos(ang), std::sin(ang)}; }
inline Point Rot(Point a, double ang) {
    const double c = std::cos(ang), s = std::sin(ang);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}
inline Point Unit(Point a) {
    const double n = Norm(a);
    return n > 1e-9 ? a * (1.0 / n) : Point{1, 0};
}
// Q mirrored across the line through O along the unit vector Axis.
inline Point Mirror(Point q, Point o, Point axis) {
    const Point d = q - o;
    return o + axis * (2 * Dot(d, axis)) - d;
}

struct Work {
    Work(const Graph& G, std::span<const BondGeometry> Geometry);

    const Graph& g;
    std::span<const BondGeometry> geo;
    std::int32_t n;
    std::vector<Point> p;
    std::vector<std::uint8_t> placed;
    std::vector<signed char> turn;  // zigzag turn of a chain atom: +1 left, -1 right, 0 free

    detail::RingSet rings;
    std::vector<std::int32_t> system;                  // ring system of an atom, -1 for chain atoms
    std::vector<std::int32_t> sysSize;                 // atoms of system s
    std::vector<std::int32_t> sysRingStart, sysRings;  // rings of system s
    std::vector<std::int32_t> atomRingStart, atomRings;  // rings through atom a
    std::vector<std::int32_t> geoAt;  // the entry of geo with atom a as an end, or -1
    std::vector<std::int32_t> share;  // per ring: its atoms placed so far (ring-system placement)
    mutable std::vector<std::int32_t> stamp;  // per atom: the last search that reached it
    mutable std::int32_t stampNo = 0;

    // A depth-first tree of the part being laid out: preorder Order, atom a's subtree
    // Order[In[a] .. Out[a]).
    std::vector<std::int32_t> parent, in, out, order;

    std::int32_t Begin(std::int32_t a) const { return g.Adj.Start[a]; }
    std::int32_t End(std::int32_t a) const { return g.Adj.Start[a + 1]; }
    std::int32_t Nbr(std::int32_t h) const { return g.Adj.Nbr[h]; }
    bool RingBond(std::int32_t h) const { return rings.RingHalf[h] != 0; }
    std::int32_t Degree(std::int32_t a) const { return End(a) - Begin(a); }
    std::int32_t SubtreeSize(std::int32_t a) const { return out[a] - in[a]; }

    // Builds the tree from Root over Root's part; returns the part's atoms in preorder.
    std::span<const std::int32_t> Tree(std::int32_t Root);
    // The atoms on B's side of the chain bond A-B (not on a ring), or those on A's side when
    // they are fewer (Far is then A); Out receives them.
    void SmallerSide(std::int32_t A, std::int32_t B, std::span<const std::int32_t> Part,
                     std::vector<std::int32_t>& Out, std::int32_t& Far) const;
};

// Placement (layout_place.cpp): lays out the part in Work's tree from its root.
void PlacePart(Work& W, std::span<const std::int32_t> Part);
// The root a part is laid out from: an atom of its largest ring system, else a chain end.
std::int32_t PartRoot(const Work& W, std::int32_t Seed, std::vector<std::int32_t>& Scratch);

// Repairs (layout_repair.cpp): turns double bonds to their given geometry, then moves branches
// and ring atoms while that removes close contacts and crossings.
void HonourGeometry(Work& W, std::span<const std::int32_t> Part);
// Close contacts and crossings among Atoms alone, weighted as the clean-up weighs them.
double SystemPenalty(const Work& W, std::span<const std::int32_t> Atoms);
void CleanUp(Work& W, std::span<const std::int32_t> Part);

}  // namespace qel::layout2d
