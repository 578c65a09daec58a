// The configuration of each stereogenic unit, from the marks and coordinates of the input,
// turned into the normalised form of stereo.h.
#include <qel/stereo.h>

#include <algorithm>
#include <cmath>

#include "analysis/symmetry.h"
#include "stereo/units.h"

namespace qel {

namespace {

struct Vec {
    double X = 0, Y = 0, Z = 0;
};
Vec operator-(Vec a, Vec b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
Vec operator*(double s, Vec a) { return {s * a.X, s * a.Y, s * a.Z}; }
double Dot(Vec a, Vec b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
double Norm(Vec a) { return std::sqrt(Dot(a, a)); }
Vec Cross(Vec a, Vec b) {
    return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}
double Det(Vec a, Vec b, Vec c) { return Dot(a, Cross(b, c)); }
Vec Position(const MolAtom& a) { return {a.X, a.Y, a.Z}; }

// Volumes below this (for bonds of unit length) are taken as flat: no configuration.
constexpr double kFlat = 1e-3;

// True when the permutation that takes From to To (the same four entries) is odd.
bool OddPermutation(std::array<std::int32_t, 4> From, const std::array<std::int32_t, 4>& To) {
    bool odd = false;
    for (int i = 0; i < 4; ++i) {
        if (From[i] == To[i]) continue;
        for (int j = i + 1; j < 4; ++j)
            if (From[j] == To[i]) {
                std::swap(From[i], From[j]);
                odd = !odd;
                break;
            }
    }
    return odd;
}

// Seen from P0 towards the centre, P1, P2, P3 run clockwise when the volume is positive.
// The points are relative to the centre; the flatness test scales with their mean distance
// from it, so it does not depend on their order. Returns 0 for a flat arrangement, else +1
// or -1.
int Handedness(Vec p0, Vec p1, Vec p2, Vec p3) {
    const double mean = (Norm(p0) + Norm(p1) + Norm(p2) + Norm(p3)) / 4;
    const double v = Det(p1 - p0, p2 - p0, p3 - p0);
    if (!(mean > 0) || !(std::fabs(v) > kFlat * mean * mean * mean)) return 0;
    return v > 0 ? 1 : -1;
}

bool HasWavyBondFrom(const Molecule& m, std::int32_t a) {
    for (std::int32_t k = 0; k < m.Degree(a); ++k) {
        const MolBond& b = m.Bond(m.NeighborBond(a, k));
        if (b.Stereo == BondStereo::Either && b.A == a) return true;
    }
    return false;
}

// 3D: the neighbours' positions; with three neighbours the hydrogen or lone pair lies on the
// far side of the centre from them.
int FromSpace(const Molecule& m, const TetrahedralStereo& c, std::int32_t deg) {
    const Vec centre = Position(m.Atom(c.Atom));
    Vec p[4];
    for (std::int32_t k = 0; k < deg; ++k) p[k] = Position(m.Atom(c.Neighbors[k])) - centre;
    if (deg == 4) return Handedness(p[0], p[1], p[2], p[3]);
    // Seen from the fourth place, the three run clockwise when their volume about the centre
    // is positive; the neighbour order puts the fourth place last (an odd permutation).
    const double scale = Norm(p[0]) * Norm(p[1]) * Norm(p[2]);
    const double v = Det(p[0], p[1], p[2]);
    if (!(scale > 0) || !(std::fabs(v) > kFlat * scale)) return 0;
    return v > 0 ? -1 : 1;
}

// 2D: bond directions in the plane, raised by the wedges and lowered by the hashes whose
// narrow end is at the centre (Only: that mark alone, on the centre's Only-th bond). Returns 0
// when no such mark or a flat result.
int FromDrawing(const Molecule& m, const TetrahedralStereo& c, std::int32_t deg,
                std::int32_t Only = -1, BondStereo OnlyMark = BondStereo::None) {
    const Vec centre = Position(m.Atom(c.Atom));
    Vec p[4];
    Vec sum;
    bool marked = false;
    for (std::int32_t k = 0; k < deg; ++k) {
        Vec d = Position(m.Atom(c.Neighbors[k])) - centre;
        d.Z = 0;
        const double len = Norm(d);
        if (len > 0) d = (1.0 / len) * d;
        const MolBond& b = m.Bond(m.NeighborBond(c.Atom, k));
        const BondStereo mark = Only < 0    ? (b.A == c.Atom ? b.Stereo : BondStereo::None)
                                : Only == k ? OnlyMark
                                            : BondStereo::None;
        if (mark == BondStereo::Wedge) d.Z = 1, marked = true;
        if (mark == BondStereo::Hash) d.Z = -1, marked = true;
        p[k] = d;
        sum = {sum.X + d.X, sum.Y + d.Y, sum.Z + d.Z};
    }
    if (!marked) return 0;
    if (deg == 3) p[3] = -1.0 * sum;  // the hydrogen or lone pair, opposite the others
    return Handedness(p[0], p[1], p[2], p[3]);
}

// MDL parity: seen with the highest-numbered neighbour (the hydrogen or lone pair counting
// highest) pointing away, the others in ascending order run clockwise for Odd.
bool ClockwiseFromParity(const TetrahedralStereo& c, bool odd) {
    std::array<std::int32_t, 4> sorted = c.Neighbors;
    // kNoAtom sorts first; as the highest it belongs last.
    std::sort(sorted.begin(), sorted.end(), [](std::int32_t x, std::int32_t y) {
        return static_cast<std::uint32_t>(x) < static_cast<std::uint32_t>(y);
    });
    // From the highest neighbour (the viewer's far side) the others run the other way.
    const std::array<std::int32_t, 4> view{sorted[3], sorted[0], sorted[1], sorted[2]};
    return !odd != OddPermutation(view, c.Neighbors);
}

void Configure(const Molecule& m, TetrahedralStereo& c) {
    const MolAtom& at = m.Atom(c.Atom);
    const std::int32_t deg = m.Degree(c.Atom);
    if (at.Stereo == AtomStereo::Either || HasWavyBondFrom(m, c.Atom)) {
        c.State = StereoState::Either;
        return;
    }
    int hand = 0;
    if (at.Stereo == AtomStereo::Anticlockwise || at.Stereo == AtomStereo::Clockwise) {
        const bool cw = at.Stereo == AtomStereo::Clockwise;
        // With three neighbours the mark is seen from the hydrogen or lone pair, which the
        // normalised order puts last (an odd permutation).
        hand = (deg == 4 ? cw : !cw) ? 1 : -1;
    } else if (m.Dimension == 3) {
        hand = FromSpace(m, c, deg);
    } else if (m.Dimension == 2) {
        hand = FromDrawing(m, c, deg);
    }
    if (hand == 0 && (at.Stereo == AtomStereo::Odd || at.Stereo == AtomStereo::Even))
        hand = ClockwiseFromParity(c, at.Stereo == AtomStereo::Odd) ? 1 : -1;
    if (hand != 0) {
        c.State = StereoState::Specified;
        c.Clockwise = hand > 0;
    }
}

// The SMILES direction mark at End (on a bond other than the one to Other): +1 when the
// marked neighbour (Marked) lies "up" from End, -1 "down", 0 when End has no mark.
int DirectionMark(const Molecule& m, std::int32_t End, std::int32_t Other, std::int32_t& Marked) {
    for (std::int32_t k = 0; k < m.Degree(End); ++k) {
        const std::int32_t nb = m.Neighbor(End, k);
        if (nb == Other) continue;
        const MolBond& b = m.Bond(m.NeighborBond(End, k));
        if (b.Stereo != BondStereo::Up && b.Stereo != BondStereo::Down) continue;
        Marked = nb;
        return ((b.Stereo == BondStereo::Up) == (b.A == End)) ? 1 : -1;
    }
    return 0;
}

// The side of End's reference neighbour: the part of its bond perpendicular to the double
// bond, with the reversed part of the other substituent's bond added. False when neither
// leaves the axis, or when both substituents are drawn on one side (no answer).
bool Perpendicular(const Molecule& m, std::int32_t End, std::int32_t Other, std::int32_t Ref,
                   Vec& Out) {
    const Vec e = Position(m.Atom(End));
    const Vec axis = Position(m.Atom(Other)) - e;
    const double len = Norm(axis);
    if (!(len > 0)) return false;
    const Vec unit = (1.0 / len) * axis;
    int found = 0;
    for (std::int32_t k = 0; k < m.Degree(End); ++k) {
        const std::int32_t nb = m.Neighbor(End, k);
        if (nb == Other) continue;
        const Vec d = Position(m.Atom(nb)) - e;
        Vec perp = d - Dot(d, unit) * unit;
        if (!(Norm(perp) > 0.05 * Norm(d))) continue;
        perp = (1.0 / Norm(perp)) * perp;
        if (nb != Ref) perp = -1.0 * perp;
        if (found > 0 && !(Dot(Out, perp) > 0)) return false;
        Out = found > 0 ? Vec{Out.X + perp.X, Out.Y + perp.Y, Out.Z + perp.Z} : perp;
        ++found;
    }
    return found > 0;
}

void Configure(const Molecule& m, DoubleBondStereo& d) {
    const auto [x, y] = d.Atoms;
    if (m.Bond(d.Bond).Stereo == BondStereo::EitherDouble || HasWavyBondFrom(m, x) ||
        HasWavyBondFrom(m, y)) {
        d.State = StereoState::Either;
        return;
    }
    std::int32_t mx = -1, my = -1;
    const int ux = DirectionMark(m, x, y, mx), uy = DirectionMark(m, y, x, my);
    if (ux != 0 && uy != 0) {
        d.State = StereoState::Specified;
        d.Trans = ((ux != uy) != (mx != d.Refs[0])) != (my != d.Refs[1]);
        return;
    }
    if (ux != 0 || uy != 0 || m.Dimension == 0) return;
    Vec px, py;
    if (!Perpendicular(m, x, y, d.Refs[0], px) || !Perpendicular(m, y, x, d.Refs[1], py)) return;
    const double cosine = Dot(px, py) / (Norm(px) * Norm(py));
    if (!(std::fabs(cosine) > 0.1)) return;
    d.State = StereoState::Specified;
    d.Trans = cosine < 0;
}

}  // namespace

namespace detail {

int DrawnSense(const Molecule& Mol, const TetrahedralStereo& Centre, std::int32_t K,
               BondStereo Mark) {
    return FromDrawing(Mol, Centre, Mol.Degree(Centre.Atom), K, Mark);
}

}  // namespace detail

AtomStereo MdlParity(const TetrahedralStereo& Centre) {
    if (Centre.State != StereoState::Specified) return AtomStereo::None;
    return ClockwiseFromParity(Centre, true) == Centre.Clockwise ? AtomStereo::Odd
                                                                 : AtomStereo::Even;
}

void PerceiveStereo(const Molecule& Mol, StereoPerception& Out) {
    thread_local std::vector<std::int32_t> rank;
    detail::FindStereoUnits(Mol, rank, Out);
    for (TetrahedralStereo& c : Out.Centres) Configure(Mol, c);
    for (DoubleBondStereo& d : Out.DoubleBonds) Configure(Mol, d);
}

StereoPerception PerceiveStereo(const Molecule& Mol) {
    StereoPerception out;
    PerceiveStereo(Mol, out);
    return out;
}

std::vector<std::int32_t> SymmetryClasses(const Molecule& Mol) {
    std::vector<std::int32_t> rank;
    detail::SymmetryClasses(Mol, rank);
    return rank;
}

}  // namespace qel
