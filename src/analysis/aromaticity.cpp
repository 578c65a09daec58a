// Aromaticity perception on the ring set of a table.
//
// Each ring atom gets the number of pi electrons it gives a ring: 1 for a double bond along a
// ring bond, 0 for a carbon with a double bond out of the rings to N, O or S (the carbonyl
// of a pyridone), 2 for a lone pair (N or P with single bonds only, O, S, Se or Te with two
// bonds, a carbanion), 0 for a carbocation or a three-bonded boron; any other atom (sp3
// carbon, a triple bond, two double bonds) keeps its rings from being aromatic. A ring whose
// atoms all give electrons is a candidate; a ring drawn with aromatic bonds (type 4) all
// round is aromatic as read. Candidate rings that share a bond form a fused system; every
// connected set of rings of a system (each ring alone, pairs, ..., the whole system) whose
// atoms hold 4n+2 electrons makes its rings' bonds and atoms aromatic. Systems of more than
// 12 rings are tested ring by ring and in pairs only.
//
// Written once over a flat graph and ring set (aromatic_rings.h), at any size: the table
// builds them from its connection lists and its ring set (FindSSSR), the molecule model from
// its bonds and its smallest set of smallest rings (ring_search.h).
#include <qel/analysis.h>
#include <qel/ctab.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "analysis/aromatic_rings.h"
#include "analysis/ring_set.h"

namespace qel {

namespace detail {

namespace {

constexpr std::int32_t kNotCandidate = -1;
constexpr std::int32_t kUnknown = -2;
constexpr std::int32_t kMaxWholeSystem = 12;  // rings of a system whose every subset is tested

// The slot of b in a's neighbour list, or -1.
std::int32_t SlotOf(const Adjacency& g, std::int32_t a, std::int32_t b) noexcept {
    for (std::int32_t h = g.Start[a]; h < g.Start[a + 1]; ++h)
        if (g.Nbr[h] == b) return h;
    return -1;
}

// Pi electrons atom a gives a ring, given the bonds that lie in rings.
std::int32_t PiElectrons(const AromaticGraph& g, const std::vector<std::uint8_t>& inRing,
                         std::int32_t a) noexcept {
    std::int32_t doubleInRing = 0, doubleOut = 0, aromatic = 0, exoPartner = 0;
    const std::int32_t degree = g.Adj.Start[a + 1] - g.Adj.Start[a];
    for (std::int32_t h = g.Adj.Start[a]; h < g.Adj.Start[a + 1]; ++h) {
        const std::uint8_t t = g.Order[h];
        if (t == 3) return kNotCandidate;
        if (t == 4 && inRing[h]) ++aromatic;
        if (t != 2) continue;
        if (inRing[h]) {
            ++doubleInRing;
        } else {
            ++doubleOut;
            exoPartner = g.Z[g.Adj.Nbr[h]];
        }
    }
    if (doubleInRing + doubleOut > 1) return kNotCandidate;
    if (doubleInRing == 1) return 1;
    const std::int32_t z = g.Z[a], charge = g.Charge[a];
    if (doubleOut == 1) {
        const bool electronegative = exoPartner == 7 || exoPartner == 8 || exoPartner == 16;
        return electronegative ? 0 : kNotCandidate;
    }
    if (aromatic > 0) {  // drawn with aromatic bonds: a lone pair where the atom has one left
        if ((z == 7 || z == 15) && charge == 0 && degree + g.Hydrogens[a] >= 3) return 2;
        if ((z == 8 || z == 16 || z == 34 || z == 52) && charge == 0) return 2;
        return 1;
    }
    switch (z) {
        case 6:
            if (charge == -1) return 2;
            if (charge == 1) return 0;
            return kNotCandidate;
        case 7:
        case 15:
        case 33:
            if (charge == 0 && degree <= 3) return 2;
            if (charge == -1 && degree <= 2) return 2;
            return kNotCandidate;
        case 8:
        case 16:
        case 34:
        case 52:
            return charge == 0 && degree == 2 ? 2 : kNotCandidate;
        case 5:
            return charge == 0 && degree <= 3 ? 0 : kNotCandidate;
        default:
            return kNotCandidate;
    }
}

}  // namespace

void FindAromaticRings(const AromaticGraph& G, const RingSet& Rings, AromaticScratch& S,
                       AromaticFlags& Out) {
    const Adjacency& adj = G.Adj;
    const std::int32_t n = G.AtomCount();
    const std::int32_t halves = adj.Start[n];
    Out.Atom.assign(static_cast<std::size_t>(n), 0);
    Out.Half.assign(static_cast<std::size_t>(halves), 0);
    Out.NRings = 0;
    const std::int32_t nRings = Rings.Count();
    if (nRings == 0) return;

    // Both slots of every ring bond, ring by ring (ring k from 2 * Rings.Start[k]).
    S.RingHalves.resize(2 * Rings.Atoms.size());
    S.InRing.assign(static_cast<std::size_t>(halves), 0);
    for (std::int32_t k = 0; k < nRings; ++k) {
        const std::int32_t from = Rings.Start[k], len = Rings.Start[k + 1] - from;
        for (std::int32_t j = 0; j < len; ++j) {
            const std::int32_t a = Rings.Atoms[from + j];
            const std::int32_t b = Rings.Atoms[from + (j + 1 == len ? 0 : j + 1)];
            const std::int32_t ab = SlotOf(adj, a, b), ba = SlotOf(adj, b, a);
            S.RingHalves[2 * (from + j)] = ab;
            S.RingHalves[2 * (from + j) + 1] = ba;
            if (ab >= 0) S.InRing[ab] = 1;
            if (ba >= 0) S.InRing[ba] = 1;
        }
    }
    S.Electrons.assign(static_cast<std::size_t>(n), kUnknown);
    for (std::int32_t a : Rings.Atoms)
        if (S.Electrons[a] == kUnknown) S.Electrons[a] = PiElectrons(G, S.InRing, a);

    // Rings drawn aromatic all round, and the candidates (every atom gives electrons).
    S.Aromatic.assign(static_cast<std::size_t>(nRings), 0);
    S.Cand.clear();
    for (std::int32_t k = 0; k < nRings; ++k) {
        const std::int32_t from = Rings.Start[k], to = Rings.Start[k + 1];
        bool allFour = to > from, candidate = true;
        for (std::int32_t j = from; j < to; ++j) {
            const std::int32_t ab = S.RingHalves[2 * j], ba = S.RingHalves[2 * j + 1];
            allFour = allFour && ab >= 0 && ba >= 0 && G.Order[ab] == 4 && G.Order[ba] == 4;
            candidate = candidate && S.Electrons[Rings.Atoms[j]] != kNotCandidate;
        }
        if (allFour) S.Aromatic[k] = 1;
        if (candidate) S.Cand.push_back(k);
    }

    // Candidate rings that share a bond: (bond, ring) keys grouped by bond, then the
    // neighbouring rings of each ring as a compressed list.
    const auto nCand = static_cast<std::int32_t>(S.Cand.size());
    auto key = [](std::int32_t hi, std::int32_t lo) {
        return (static_cast<std::uint64_t>(hi) << 32) | static_cast<std::uint32_t>(lo);
    };
    S.Pairs.clear();
    for (std::int32_t p = 0; p < nCand; ++p) {
        const std::int32_t k = S.Cand[p];
        for (std::int32_t j = Rings.Start[k]; j < Rings.Start[k + 1]; ++j) {
            const std::int32_t bond = std::min(S.RingHalves[2 * j], S.RingHalves[2 * j + 1]);
            if (bond >= 0) S.Pairs.push_back(key(bond, p));
        }
    }
    std::sort(S.Pairs.begin(), S.Pairs.end());
    S.NearPairs.clear();
    for (std::size_t i = 0; i < S.Pairs.size();) {
        std::size_t j = i;
        while (j < S.Pairs.size() && (S.Pairs[j] >> 32) == (S.Pairs[i] >> 32)) ++j;
        for (std::size_t x = i; x < j; ++x)
            for (std::size_t y = i; y < j; ++y)
                if (x != y)
                    S.NearPairs.push_back(key(static_cast<std::int32_t>(S.Pairs[x] & 0xffffffffu),
                                              static_cast<std::int32_t>(S.Pairs[y] & 0xffffffffu)));
        i = j;
    }
    std::sort(S.NearPairs.begin(), S.NearPairs.end());
    S.NearPairs.erase(std::unique(S.NearPairs.begin(), S.NearPairs.end()), S.NearPairs.end());
    S.NearStart.assign(static_cast<std::size_t>(nCand) + 1, 0);
    S.Near.resize(S.NearPairs.size());
    for (std::size_t i = 0; i < S.NearPairs.size(); ++i) {
        ++S.NearStart[(S.NearPairs[i] >> 32) + 1];
        S.Near[i] = static_cast<std::int32_t>(S.NearPairs[i] & 0xffffffffu);
    }
    for (std::int32_t p = 0; p < nCand; ++p) S.NearStart[p + 1] += S.NearStart[p];

    // Fused systems, each tested by the 4n+2 rule.
    S.Stamp.assign(static_cast<std::size_t>(n), 0);
    S.Clock = 0;
    S.CandPos.assign(static_cast<std::size_t>(nCand), -1);
    std::vector<std::int32_t>& sys = S.System;
    auto test = [&](auto forEachRing) {
        ++S.Clock;
        std::int32_t pi = 0;
        forEachRing([&](std::int32_t p) {
            const std::int32_t k = S.Cand[p];
            for (std::int32_t j = Rings.Start[k]; j < Rings.Start[k + 1]; ++j) {
                const std::int32_t a = Rings.Atoms[j];
                if (S.Stamp[a] == S.Clock) continue;
                S.Stamp[a] = S.Clock;
                pi += S.Electrons[a];
            }
        });
        if (pi % 4 != 2) return;
        forEachRing([&](std::int32_t p) { S.Aromatic[S.Cand[p]] = 1; });
    };
    for (std::int32_t s = 0; s < nCand; ++s) {
        if (S.CandPos[s] >= 0) continue;
        sys.assign(1, s);
        S.CandPos[s] = 0;
        for (std::size_t q = 0; q < sys.size(); ++q)
            for (std::int32_t i = S.NearStart[sys[q]]; i < S.NearStart[sys[q] + 1]; ++i) {
                const std::int32_t t = S.Near[i];
                if (S.CandPos[t] >= 0) continue;
                S.CandPos[t] = static_cast<std::int32_t>(sys.size());
                sys.push_back(t);
            }
        const auto size = static_cast<std::int32_t>(sys.size());
        if (size <= kMaxWholeSystem) {
            // Neighbouring rings inside the system, as bit sets over positions in sys.
            std::array<std::uint32_t, kMaxWholeSystem> near{};
            for (std::int32_t i = 0; i < size; ++i)
                for (std::int32_t x = S.NearStart[sys[i]]; x < S.NearStart[sys[i] + 1]; ++x)
                    near[i] |= 1u << S.CandPos[S.Near[x]];
            for (std::uint32_t subset = 1; subset < (1u << size); ++subset) {
                // connected: grow from the lowest ring within the subset
                std::uint32_t reach = subset & -subset, grown = reach;
                while (grown != 0) {
                    std::uint32_t next = 0;
                    for (std::uint32_t m = grown; m != 0; m &= m - 1)
                        next |= near[std::countr_zero(m)];
                    grown = next & subset & ~reach;
                    reach |= grown;
                }
                if (reach != subset) continue;
                test([&](auto visit) {
                    for (std::uint32_t m = subset; m != 0; m &= m - 1)
                        visit(sys[std::countr_zero(m)]);
                });
            }
        } else {
            for (std::int32_t p : sys) {
                test([&](auto visit) { visit(p); });
                for (std::int32_t x = S.NearStart[p]; x < S.NearStart[p + 1]; ++x) {
                    const std::int32_t q = S.Near[x];
                    if (q > p)
                        test([&](auto visit) {
                            visit(p);
                            visit(q);
                        });
                }
            }
        }
    }
    for (std::int32_t k = 0; k < nRings; ++k) {
        if (!S.Aromatic[k]) continue;
        ++Out.NRings;
        for (std::int32_t j = Rings.Start[k]; j < Rings.Start[k + 1]; ++j) {
            Out.Atom[Rings.Atoms[j]] = 1;
            for (std::int32_t h : {S.RingHalves[2 * j], S.RingHalves[2 * j + 1]})
                if (h >= 0) Out.Half[h] = 1;
        }
    }
}

}  // namespace detail

namespace {

using Mask = std::uint64_t;  // bit a stands for atom a (1..63)

inline Mask Bit(std::int32_t a) noexcept { return Mask{1} << a; }

// The table as the rules read it: a bond exists when either atom lists the other; its order
// is the one the atom itself lists, or the other's when only the other lists it.
void TableGraph(const TCTab& tab, detail::AromaticGraph& g) {
    const std::int32_t n = tab.AtomsInTable();
    std::array<Mask, MaxAtoms + 1> adj{};
    std::array<std::array<std::uint8_t, MaxAtoms + 1>, MaxAtoms + 1> type;
    for (std::int32_t pass = 0; pass < 2; ++pass) {
        for (std::int32_t a = 1; a <= n; ++a) {
            const CTElem& e = tab.AtomRef(a);
            for (std::int32_t k = 1; k <= MaxConn; ++k) {
                const std::int32_t b = e.ConnTo[k];
                if (b < 1 || b > n || b == a) continue;
                if (pass == 0) {  // the far side first, so that the own listing wins
                    type[b][a] = e.TypConn[k];
                } else {
                    type[a][b] = e.TypConn[k];
                    adj[a] |= Bit(b);
                    adj[b] |= Bit(a);
                }
            }
        }
    }
    g.Adj.Start.resize(static_cast<std::size_t>(n) + 1);
    g.Adj.Nbr.clear();
    g.Order.clear();
    g.Z.resize(static_cast<std::size_t>(n));
    g.Charge.resize(static_cast<std::size_t>(n));
    g.Hydrogens.resize(static_cast<std::size_t>(n));
    g.Adj.Start[0] = 0;
    for (std::int32_t a = 1; a <= n; ++a) {
        const CTElem& e = tab.AtomRef(a);
        bool aromaticBond = false;
        for (Mask m = adj[a]; m != 0; m &= m - 1) {
            const std::int32_t b = std::countr_zero(m);
            g.Adj.Nbr.push_back(b - 1);
            g.Order.push_back(type[a][b]);
            aromaticBond = aromaticBond || type[a][b] == 4;
        }
        g.Adj.Start[a] = static_cast<std::int32_t>(g.Adj.Nbr.size());
        g.Z[a - 1] = e.AtNum;
        g.Charge[a - 1] = e.Charge;
        // Read only for N and P with an aromatic bond.
        const bool needH = aromaticBond && (e.AtNum == 7 || e.AtNum == 15) && e.Charge == 0;
        g.Hydrogens[a - 1] = needH ? tab.NrHAtoms(a) : 0;
    }
}

struct TableScratch {
    detail::AromaticGraph Graph;
    detail::RingSet Rings;
    detail::AromaticScratch Work;
    detail::AromaticFlags Flags;
    RingListType List;
};

}  // namespace

bool AromaticityRec::IsAtom(std::int32_t Atom) const noexcept {
    return Atom >= 1 && Atom <= MaxAtoms && (Atoms & Bit(Atom)) != 0;
}

bool AromaticityRec::IsBond(std::int32_t A, std::int32_t B) const noexcept {
    return A >= 1 && A <= MaxAtoms && B >= 1 && B <= MaxAtoms && (Bonds[A] & Bit(B)) != 0;
}

void PerceiveAromaticity(const TCTab& Tab, AromaticityRec& Result) {
    Result = AromaticityRec{};
    thread_local TableScratch s;
    const std::int32_t nRings = detail::FindRingSet(Tab, s.List);
    if (nRings == 0) return;
    TableGraph(Tab, s.Graph);
    s.Rings.Clear();
    for (std::int32_t k = 1; k <= nRings; ++k) {
        const RingType& r = s.List.Rings[k];
        const std::int32_t len =
            std::min<std::int32_t>(r.NAtoms, static_cast<std::int32_t>(r.Atoms.size()));
        for (std::int32_t j = 1; j <= len; ++j) s.Rings.Atoms.push_back(r.Atoms[j] - 1);
        s.Rings.Start.push_back(static_cast<std::int32_t>(s.Rings.Atoms.size()));
    }
    detail::FindAromaticRings(s.Graph, s.Rings, s.Work, s.Flags);
    Result.NRings = s.Flags.NRings;
    const std::int32_t n = s.Graph.AtomCount();
    for (std::int32_t a = 0; a < n; ++a) {
        if (!s.Flags.Atom[a]) continue;
        Result.Atoms |= Bit(a + 1);
        for (std::int32_t h = s.Graph.Adj.Start[a]; h < s.Graph.Adj.Start[a + 1]; ++h)
            if (s.Flags.Half[h]) Result.Bonds[a + 1] |= Bit(s.Graph.Adj.Nbr[h] + 1);
    }
}

}  // namespace qel
