// Stereo compared through a match. A tetrahedral centre is read as "seen from the first
// neighbour, the other three run clockwise or not"; the query's neighbours are carried to the
// structure by the match, and the order they then take in the structure atom's own list (an
// even or odd permutation of it) says whether the two statements agree. A double bond compares
// which neighbours lie on opposite sides, after carrying the query's reference neighbours over.
#include "search/stereo_match.h"

#include <qel/molecule.h>
#include <qel/stereo.h>

namespace qel::detail {

void FillTargetStereo(const Molecule& Mol, TargetStereo& T) {
    const StereoPerception found = PerceiveStereo(Mol);
    T.Known = true;
    T.CentreOf.assign(static_cast<std::size_t>(Mol.AtomCount()), -1);
    T.Centres.clear();
    T.DoubleBonds.clear();
    for (const TetrahedralStereo& c : found.Centres) {
        if (c.State != StereoState::Specified) continue;
        PatternCentre x;
        x.Atom = c.Atom;
        for (std::size_t k = 0; k < 4; ++k)
            x.Nbr[k] = c.Neighbors[k] == kNoAtom ? -1 : c.Neighbors[k];
        x.Clockwise = c.Clockwise;
        T.CentreOf[static_cast<std::size_t>(c.Atom)] = static_cast<std::int32_t>(T.Centres.size());
        T.Centres.push_back(x);
    }
    for (const DoubleBondStereo& d : found.DoubleBonds) {
        if (d.State != StereoState::Specified) continue;
        T.DoubleBonds.push_back({d.Atoms[0], d.Atoms[1], d.Refs[0], d.Refs[1], d.Trans});
    }
}

namespace {

// The query atom standing for reference Ref at end End of a double bond to Partner: Ref's own,
// else (Ref left out of the query, or an implicit hydrogen) another neighbour of End, which lies on
// the other side (Flip toggled). -1 when End has no other neighbour in the query.
std::int32_t QueryRef(const Molecule& Mol, const std::vector<std::int32_t>& QueryAtom,
                      std::int32_t End, std::int32_t Partner, std::int32_t Ref, bool& Flip) {
    // Ref < 0: an implicit hydrogen is the reference.
    if (Ref >= 0 && QueryAtom[static_cast<std::size_t>(Ref)] >= 0)
        return QueryAtom[static_cast<std::size_t>(Ref)];
    for (std::int32_t k = 0; k < Mol.Degree(End); ++k) {
        const std::int32_t b = Mol.Neighbor(End, k);
        if (b == Partner || b == Ref || QueryAtom[static_cast<std::size_t>(b)] < 0) continue;
        Flip = !Flip;
        return QueryAtom[static_cast<std::size_t>(b)];
    }
    return -1;
}

}  // namespace

void FillPatternStereo(const Molecule& Mol, const std::vector<std::int32_t>& QueryAtom,
                       QueryPattern& P) {
    const StereoPerception found = PerceiveStereo(Mol);
    for (const TetrahedralStereo& c : found.Centres) {
        if (c.State != StereoState::Specified) continue;
        PatternCentre x;
        x.Atom = QueryAtom[static_cast<std::size_t>(c.Atom)];
        if (x.Atom < 0) continue;
        std::int32_t open = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            x.Nbr[k] = c.Neighbors[k] == kNoAtom
                           ? -1
                           : QueryAtom[static_cast<std::size_t>(c.Neighbors[k])];
            open += x.Nbr[k] < 0;
        }
        x.Clockwise = c.Clockwise;
        if (open <= 1) P.Centres.push_back(x);
    }
    for (const DoubleBondStereo& d : found.DoubleBonds) {
        if (d.State != StereoState::Specified) continue;
        PatternDoubleBond x;
        x.A = QueryAtom[static_cast<std::size_t>(d.Atoms[0])];
        x.B = QueryAtom[static_cast<std::size_t>(d.Atoms[1])];
        bool flip = false;
        x.RefA = QueryRef(Mol, QueryAtom, d.Atoms[0], d.Atoms[1], d.Refs[0], flip);
        x.RefB = QueryRef(Mol, QueryAtom, d.Atoms[1], d.Atoms[0], d.Refs[1], flip);
        x.Trans = d.Trans != flip;
        if (x.A >= 0 && x.B >= 0 && x.RefA >= 0 && x.RefB >= 0) P.DoubleBonds.push_back(x);
    }
}

namespace {

bool CentreAgrees(const PatternCentre& Q, const TargetStereo& T,
                  std::span<const std::int32_t> Map) {
    const std::int32_t c =
        T.CentreOf[static_cast<std::size_t>(Map[static_cast<std::size_t>(Q.Atom)])];
    if (c < 0) return false;
    const PatternCentre& t = T.Centres[static_cast<std::size_t>(c)];
    // Pos[k]: where the query's k-th neighbour stands in the structure atom's list.
    std::array<std::int32_t, 4> pos{-1, -1, -1, -1};
    std::uint32_t taken = 0;
    std::int32_t open = -1;
    for (std::size_t k = 0; k < 4; ++k) {
        if (Q.Nbr[k] < 0) {
            open = static_cast<std::int32_t>(k);
            continue;
        }
        const std::int32_t m = Map[static_cast<std::size_t>(Q.Nbr[k])];
        std::int32_t j = 0;
        while (j < 4 && t.Nbr[static_cast<std::size_t>(j)] != m) ++j;
        if (j == 4) return false;
        pos[k] = j;
        taken |= 1u << j;
    }
    if (open >= 0) {
        std::int32_t j = 0;
        while (j < 4 && ((taken >> j) & 1u) != 0) ++j;
        pos[static_cast<std::size_t>(open)] = j;
    }
    bool odd = false;
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = a + 1; b < 4; ++b) odd = odd != (pos[a] > pos[b]);
    return (t.Clockwise != odd) == Q.Clockwise;
}

bool DoubleBondAgrees(const PatternDoubleBond& Q, const TargetStereo& T,
                      std::span<const std::int32_t> Map) {
    const auto at = [&](std::int32_t q) { return Map[static_cast<std::size_t>(q)]; };
    for (const PatternDoubleBond& t : T.DoubleBonds) {
        bool flip = false;
        std::int32_t refA = t.RefA, refB = t.RefB;
        if (t.A == at(Q.B) && t.B == at(Q.A)) {
            refA = t.RefB;
            refB = t.RefA;
        } else if (t.A != at(Q.A) || t.B != at(Q.B)) {
            continue;
        }
        // An end has at most two neighbours besides its partner: a query reference that is
        // not the structure's lies on the other side.
        if (at(Q.RefA) != refA) flip = !flip;
        if (at(Q.RefB) != refB) flip = !flip;
        return (t.Trans != flip) == Q.Trans;
    }
    return false;
}

}  // namespace

bool StereoAgrees(const QueryPattern& P, const TargetStereo& T, std::span<const std::int32_t> Map) {
    for (const PatternCentre& q : P.Centres)
        if (!CentreAgrees(q, T, Map)) return false;
    for (const PatternDoubleBond& q : P.DoubleBonds)
        if (!DoubleBondAgrees(q, T, Map)) return false;
    return true;
}

}  // namespace qel::detail
