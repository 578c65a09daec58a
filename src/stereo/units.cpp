// Stereogenic units from the graph: centres whose four neighbours fall into four symmetry
// classes, double bonds with two different substituents at each end, and the dependent
// centres (one alike pair of neighbours) that another unit makes stereogenic.
#include "stereo/units.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>

#include "analysis/symmetry.h"

namespace qel {

namespace {

constexpr std::int32_t kImplicitH = -1;
constexpr std::int32_t kLonePair = -2;
constexpr std::int32_t kTerminalO = -3;
constexpr std::int32_t kTerminalS = -4;

// Whether an atom can be a tetrahedral centre, and whether a lone pair takes the fourth place.
struct Shape {
    bool Centre = false;
    bool LonePair = false;
};

Shape CentreShape(const Molecule& m, std::int32_t a) {
    const MolAtom& at = m.Atom(a);
    const std::int32_t deg = m.Degree(a);
    std::int32_t doubles = 0, terminalDouble = 0, hydrogens = at.ImplicitHydrogens;
    for (std::int32_t k = 0; k < deg; ++k) {
        const std::int32_t order = m.BondOrder(a, k);
        const std::int32_t nb = m.Neighbor(a, k);
        // A labelled hydrogen (D, T) is a substituent of its own.
        hydrogens += m.AtomicNumber(nb) == 1 && m.MassNumber(nb) <= 1;
        if (order == 1) continue;
        if (order != 2) return {};
        ++doubles;
        terminalDouble += m.Degree(nb) == 1;
    }
    // Three or four neighbours: a hydrogen or lone pair takes the fourth place, never two.
    if (hydrogens > 1 || deg < 3 || deg > 4) return {};
    const std::int32_t conn = deg + at.ImplicitHydrogens;
    const std::int32_t q = at.Charge;
    switch (at.Element) {
        case 6:
        case 14:
        case 32:
            return {q == 0 && doubles == 0 && conn == 4, false};
        case 5:
            return {q == -1 && doubles == 0 && conn == 4, false};
        case 7:
            return {q == 1 && doubles == 0 && conn == 4, false};
        case 15:
        case 33:
            if (q == 0 && doubles == 0 && conn == 3) return {deg == 3, true};
            return {conn == 4 && ((q == 1 && doubles == 0) ||
                                  (q == 0 && doubles == 1 && terminalDouble == 1)),
                    false};
        case 16:
        case 34:
            return {deg == 3 && ((q == 0 && doubles == 1 && terminalDouble == 1) ||
                                 (q == 1 && doubles == 0)),
                    true};
        default:
            return {};
    }
}

// Breadth-first searches over the molecule, reusing their buffers.
class Walker {
  public:
    explicit Walker(std::int32_t n) : FStamp(static_cast<std::size_t>(n), 0), FDist(FStamp) {}
    std::int32_t Size() const noexcept { return static_cast<std::int32_t>(FStamp.size()); }

    // Distances of the atoms from Start along paths that never enter Block (INT32_MAX for
    // atoms not reached).
    void Distances(const Molecule& m, std::int32_t Start, std::int32_t Block,
                   std::vector<std::int32_t>& Dist) {
        Dist.assign(static_cast<std::size_t>(m.AtomCount()), INT32_MAX);
        Begin(Start);
        Dist[Start] = 0;
        for (std::size_t i = 0; i < FQueue.size(); ++i) {
            const std::int32_t a = FQueue[i];
            for (std::int32_t k = 0; k < m.Degree(a); ++k) {
                const std::int32_t b = m.Neighbor(a, k);
                if (b == Block || FStamp[b] == FRound) continue;
                Visit(b, 0);
                Dist[b] = Dist[a] + 1;
            }
        }
    }

    // Length of the smallest ring through bond A-B when it is below Limit atoms, else 0.
    std::int32_t SmallRing(const Molecule& m, std::int32_t A, std::int32_t B, std::int32_t Limit) {
        Begin(A);
        for (std::size_t i = 0; i < FQueue.size(); ++i) {
            const std::int32_t a = FQueue[i];
            const std::int32_t d = FDist[a];
            if (d + 2 >= Limit) break;  // a ring through a longer path has Limit atoms or more
            for (std::int32_t k = 0; k < m.Degree(a); ++k) {
                const std::int32_t b = m.Neighbor(a, k);
                if (a == A && b == B) continue;
                if (b == B) return d + 2;
                Visit(b, d + 1);
            }
        }
        return 0;
    }

  private:
    void Begin(std::int32_t Start) {
        if (++FRound == 0) {
            std::fill(FStamp.begin(), FStamp.end(), 0);
            FRound = 1;
        }
        FQueue.clear();
        Visit(Start, 0);
    }
    void Visit(std::int32_t a, std::int32_t d) {
        if (FStamp[a] == FRound) return;
        FStamp[a] = FRound;
        FDist[a] = d;
        FQueue.push_back(a);
    }

    std::vector<std::int32_t> FStamp, FDist, FQueue;
    std::int32_t FRound = 0;
};

// The walker of this thread, for molecules of up to N atoms.
Walker& ThreadWalker(std::int32_t N) {
    thread_local std::unique_ptr<Walker> walker;
    if (!walker || walker->Size() < N) walker = std::make_unique<Walker>(N);
    return *walker;
}

// The substituents of the end E of double bond E=Other, into Subs (N of them): false when E has
// a second multiple bond or more than two substituents.
bool EndSubstituents(const Molecule& m, std::int32_t E, std::int32_t Other,
                     std::array<std::int32_t, 2>& Subs, std::int32_t& N) {
    N = 0;
    for (std::int32_t k = 0; k < m.Degree(E); ++k) {
        const std::int32_t nb = m.Neighbor(E, k);
        if (nb == Other) continue;
        if (m.BondOrder(E, k) != 1 || N == 2) return false;
        Subs[N++] = nb;
    }
    return true;
}

// The end E of double bond E=Other: true when its substituents make the bond stereogenic.
bool StereoEnd(const Molecule& m, const std::vector<std::int32_t>& rank, std::int32_t E,
               std::int32_t Other) {
    const MolAtom& at = m.Atom(E);
    std::array<std::int32_t, 2> subs{};
    std::int32_t n = 0;
    if (!EndSubstituents(m, E, Other, subs, n)) return false;
    for (std::int32_t i = 0; i < n; ++i)
        subs[i] = m.AtomicNumber(subs[i]) == 1 ? kImplicitH : rank[subs[i]];
    const std::int32_t h = at.ImplicitHydrogens;
    if (n + h > 2 || m.FindBond(E, Other) < 0) return false;
    if (h == 1 && n == 1) subs[n++] = kImplicitH;
    const bool twoDifferent = n == 2 && subs[0] != subs[1];
    if (at.Element == 6 && at.Charge == 0) return twoDifferent;
    if (at.Element == 7 && at.Charge == 1) return twoDifferent;
    // Neutral N: one substituent and the lone pair.
    if (at.Element == 7 && at.Charge == 0) return n == 1 && h == 0 && subs[0] != kImplicitH;
    return false;
}

// Whether the end E of double bond E=Other can make it stereogenic, from its own atom and
// substituents alone: StereoEnd without the symmetry classes (two terminal substituents of
// one kind are alike).
bool MayBeStereoEnd(const Molecule& m, std::int32_t E, std::int32_t Other) {
    const MolAtom& at = m.Atom(E);
    std::array<std::int32_t, 2> subs{};
    std::int32_t n = 0;
    if (!EndSubstituents(m, E, Other, subs, n)) return false;
    const std::int32_t h = at.ImplicitHydrogens;
    const bool hydrogen = n > 0 && m.AtomicNumber(subs[0]) == 1;
    if (at.Element == 7 && at.Charge == 0) return n == 1 && h == 0 && !hydrogen;
    if (!((at.Element == 6 && at.Charge == 0) || (at.Element == 7 && at.Charge == 1))) return false;
    if (n + h != 2) return false;
    if (n < 2) return true;
    const auto kind = [&](std::int32_t a) {
        const MolAtom& x = m.Atom(a);
        return std::array<std::int32_t, 5>{m.Degree(a), x.Element, x.Charge, x.MassNumber,
                                           x.ImplicitHydrogens};
    };
    return m.Degree(subs[0]) > 1 || kind(subs[0]) != kind(subs[1]);
}

}  // namespace

bool StereoMayBeSpecified(const Molecule& Mol) {
    const std::int32_t n = Mol.AtomCount();
    // SMILES marks and parities on atoms, SMILES directions on bonds, and 3D coordinates need
    // a closer look than this. "Either" marks (parity 3, wavy bonds, a double bond "cis or
    // trans") specify nothing.
    for (const MolAtom& a : Mol.Atoms())
        if (a.Stereo != AtomStereo::None && a.Stereo != AtomStereo::Either) return true;
    bool wedges = false;
    for (const MolBond& b : Mol.Bonds()) {
        if (b.Stereo == BondStereo::Up || b.Stereo == BondStereo::Down) return true;
        wedges = wedges || b.Stereo == BondStereo::Wedge || b.Stereo == BondStereo::Hash;
    }
    if (Mol.Dimension == 3) return true;
    if (Mol.Dimension != 2) return false;
    // A drawing: a wedge or hash whose narrow end is at an atom that can be a centre, or a
    // double bond that can be stereogenic and is not marked "either" (drawn, it has a
    // geometry).
    if (wedges)
        for (const MolBond& b : Mol.Bonds())
            if ((b.Stereo == BondStereo::Wedge || b.Stereo == BondStereo::Hash) &&
                CentreShape(Mol, b.A).Centre)
                return true;
    for (const MolBond& b : Mol.Bonds()) {
        if (b.Order != 2 || b.A == b.B || b.Stereo == BondStereo::EitherDouble ||
            !MayBeStereoEnd(Mol, b.A, b.B) || !MayBeStereoEnd(Mol, b.B, b.A))
            continue;
        if (ThreadWalker(n).SmallRing(Mol, b.A, b.B, 8) == 0) return true;
    }
    return false;
}

namespace detail {

void FindStereoUnits(const Molecule& Mol, std::vector<std::int32_t>& Rank, StereoPerception& Out) {
    Out.Centres.clear();
    Out.DoubleBonds.clear();
    const std::int32_t n = Mol.AtomCount();
    SymmetryClasses(Mol, Rank);
    // Buffers of the thread, reused record after record.
    thread_local std::vector<char> unit;
    unit.assign(static_cast<std::size_t>(n), 0);
    // For each dependent centre, its two alike neighbours.
    thread_local std::vector<std::array<std::int32_t, 2>> alikePair;
    alikePair.clear();

    for (std::int32_t a = 0; a < n; ++a) {
        const Shape shape = CentreShape(Mol, a);
        if (!shape.Centre) continue;
        const MolAtom& at = Mol.Atom(a);
        const bool resonant =
            at.Element == 15 || at.Element == 16 || at.Element == 33 || at.Element == 34;
        TetrahedralStereo c;
        c.Atom = a;
        std::array<std::int32_t, 4> key{};
        const std::int32_t deg = Mol.Degree(a);
        for (std::int32_t k = 0; k < deg; ++k) {
            const std::int32_t nb = Mol.Neighbor(a, k);
            c.Neighbors[k] = nb;
            key[k] = Rank[nb];
            if (resonant && Mol.Degree(nb) == 1 && Mol.AtomicNumber(nb) == 8) key[k] = kTerminalO;
            if (resonant && Mol.Degree(nb) == 1 && Mol.AtomicNumber(nb) == 16) key[k] = kTerminalS;
        }
        if (deg == 3) key[3] = shape.LonePair ? kLonePair : kImplicitH;
        std::array<std::int32_t, 4> sorted = key;
        std::sort(sorted.begin(), sorted.end());
        std::int32_t alike = 0, alikeKey = 0;
        for (int i = 1; i < 4; ++i)
            if (sorted[i] == sorted[i - 1]) {
                ++alike;
                alikeKey = sorted[i];
            }
        if (alike > 1 || (alike == 1 && alikeKey < 0)) continue;
        std::array<std::int32_t, 2> pair{-1, -1};
        if (alike == 1) {
            c.Dependent = true;
            for (std::int32_t k = 0, found = 0; k < deg; ++k)
                if (key[k] == alikeKey && found < 2) pair[found++] = c.Neighbors[k];
        }
        unit[a] = 1;
        Out.Centres.push_back(c);
        alikePair.push_back(pair);
    }

    Walker& walk = ThreadWalker(n);
    for (std::int32_t b = 0; b < Mol.BondCount(); ++b) {
        const MolBond& bond = Mol.Bond(b);
        if (bond.Order != 2 || bond.A == bond.B) continue;
        if (!StereoEnd(Mol, Rank, bond.A, bond.B) || !StereoEnd(Mol, Rank, bond.B, bond.A))
            continue;
        if (walk.SmallRing(Mol, bond.A, bond.B, 8) != 0) continue;
        DoubleBondStereo d;
        d.Bond = b;
        d.Atoms = {bond.A, bond.B};
        for (int e = 0; e < 2; ++e) {
            const std::int32_t end = d.Atoms[e], other = d.Atoms[1 - e];
            for (std::int32_t k = 0; k < Mol.Degree(end) && d.Refs[e] < 0; ++k)
                if (Mol.Neighbor(end, k) != other) d.Refs[e] = Mol.Neighbor(end, k);
        }
        unit[bond.A] = unit[bond.B] = 1;
        Out.DoubleBonds.push_back(d);
    }

    // A dependent centre stays while another unit tells its two alike branches apart. Seen
    // from the alike neighbours P and Q (never passing the centre), an atom nearer to one of
    // them lies on that branch; an atom as near to both lies on the mirror line between them
    // and counts only where both branches run into it (C4 of 1,4-dimethylcyclohexane), not
    // beyond it (a substituent of the far nitrogen of a piperazine). Dropping one dependent
    // centre can drop others, so this repeats until nothing changes.
    thread_local std::vector<std::int32_t> fromP, fromQ;
    const auto distinguished = [&](std::int32_t centre, std::int32_t P, std::int32_t Q) {
        walk.Distances(Mol, P, centre, fromP);
        walk.Distances(Mol, Q, centre, fromQ);
        for (std::int32_t v = 0; v < n; ++v) {
            if (!unit[v] || v == centre || fromP[v] == INT32_MAX) continue;
            if (fromP[v] != fromQ[v]) return true;
            bool nearP = false, nearQ = false;
            for (std::int32_t k = 0; k < Mol.Degree(v); ++k) {
                const std::int32_t w = Mol.Neighbor(v, k);
                if (w == centre) continue;
                nearP = nearP || fromP[w] < fromQ[w];
                nearQ = nearQ || fromQ[w] < fromP[w];
            }
            if (nearP && nearQ) return true;
        }
        return false;
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < Out.Centres.size(); ++i) {
            const TetrahedralStereo& c = Out.Centres[i];
            if (!c.Dependent || !unit[c.Atom]) continue;
            unit[c.Atom] = 0;
            if (distinguished(c.Atom, alikePair[i][0], alikePair[i][1])) {
                unit[c.Atom] = 1;
            } else {
                changed = true;
            }
        }
    }
    std::erase_if(Out.Centres, [&](const TetrahedralStereo& c) { return !unit[c.Atom]; });
}

}  // namespace detail

}  // namespace qel
