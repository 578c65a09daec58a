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
#include <qel/analysis.h>
#include <qel/ctab.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "analysis/ring_set.h"

namespace qel {
namespace {

using Mask = std::uint64_t;  // bit a stands for atom a (1..63)

inline Mask Bit(std::int32_t a) noexcept { return Mask{1} << a; }

constexpr std::int32_t kNotCandidate = -1;
constexpr std::int32_t kMaxWholeSystem = 12;  // rings of a system whose every subset is tested

// Bond types between the atoms of a table: as the first atom lists the second, or the other
// way round when only the second lists the first.
struct BondTable {
    std::int32_t n = 0;
    std::array<Mask, MaxAtoms + 1> adj{};
    std::array<std::array<std::uint8_t, MaxAtoms + 1>, MaxAtoms + 1> type{};

    void Build(const TCTab& tab) noexcept {
        n = tab.AtomsInTable();
        for (std::int32_t pass = 0; pass < 2; ++pass) {
            for (std::int32_t a = 1; a <= n; ++a) {
                const CTElem& e = tab.AtomRef(a);
                for (std::int32_t k = 1; k <= MaxConn; ++k) {
                    const std::int32_t b = e.ConnTo[k];
                    if (b < 1 || b > n || b == a) continue;
                    if (pass == 0) {  // the far side first, so that the own listing wins
                        if (!(adj[b] & Bit(a))) type[b][a] = e.TypConn[k];
                    } else {
                        type[a][b] = e.TypConn[k];
                        adj[a] |= Bit(b);
                        adj[b] |= Bit(a);
                    }
                }
            }
        }
    }
};

std::int32_t RingSize(const RingType& r) noexcept {
    return std::min<std::int32_t>(r.NAtoms, static_cast<std::int32_t>(r.Atoms.size()));
}

// Pi electrons atom a gives a ring, given the bonds that lie in rings.
std::int32_t PiElectrons(const TCTab& tab, const BondTable& bonds,
                         const std::array<Mask, MaxAtoms + 1>& ringBonds, std::int32_t a) noexcept {
    const CTElem& e = tab.AtomRef(a);
    std::int32_t doubleInRing = 0, doubleOut = 0, aromatic = 0, exoPartner = 0;
    const std::int32_t degree = std::popcount(bonds.adj[a]);
    for (Mask m = bonds.adj[a]; m != 0; m &= m - 1) {
        const std::int32_t b = std::countr_zero(m);
        const std::uint8_t t = bonds.type[a][b];
        if (t == 3) return kNotCandidate;
        if (t == 4 && (ringBonds[a] & Bit(b))) ++aromatic;
        if (t != 2) continue;
        if (ringBonds[a] & Bit(b)) {
            ++doubleInRing;
        } else {
            ++doubleOut;
            exoPartner = tab.AtomRef(b).AtNum;
        }
    }
    if (doubleInRing + doubleOut > 1) return kNotCandidate;
    if (doubleInRing == 1) return 1;
    const std::int32_t z = e.AtNum;
    if (doubleOut == 1) {
        const bool electronegative = exoPartner == 7 || exoPartner == 8 || exoPartner == 16;
        return electronegative ? 0 : kNotCandidate;
    }
    if (aromatic > 0) {  // drawn with aromatic bonds: a lone pair where the atom has one left
        if ((z == 7 || z == 15) && e.Charge == 0 && degree + tab.NrHAtoms(a) >= 3) return 2;
        if ((z == 8 || z == 16 || z == 34 || z == 52) && e.Charge == 0) return 2;
        return 1;
    }
    switch (z) {
        case 6:
            if (e.Charge == -1) return 2;
            if (e.Charge == 1) return 0;
            return kNotCandidate;
        case 7:
        case 15:
        case 33:
            if (e.Charge == 0 && degree <= 3) return 2;
            if (e.Charge == -1 && degree <= 2) return 2;
            return kNotCandidate;
        case 8:
        case 16:
        case 34:
        case 52:
            return e.Charge == 0 && degree == 2 ? 2 : kNotCandidate;
        case 5:
            return e.Charge == 0 && degree <= 3 ? 0 : kNotCandidate;
        default:
            return kNotCandidate;
    }
}

}  // namespace

bool AromaticityRec::IsAtom(std::int32_t Atom) const noexcept {
    return Atom >= 1 && Atom <= MaxAtoms && (Atoms & Bit(Atom)) != 0;
}

bool AromaticityRec::IsBond(std::int32_t A, std::int32_t B) const noexcept {
    return A >= 1 && A <= MaxAtoms && B >= 1 && B <= MaxAtoms && (Bonds[A] & Bit(B)) != 0;
}

void PerceiveAromaticity(const TCTab& Tab, AromaticityRec& Result) {
    Result = AromaticityRec{};
    RingListType rings;
    const std::int32_t nRings = detail::FindRingSet(Tab, rings);
    if (nRings == 0) return;
    BondTable bonds;
    bonds.Build(Tab);

    // The bonds of every ring, per ring and all together.
    std::array<std::array<Mask, MaxAtoms + 1>, MaxRings + 1> ringBondsOf{};
    std::array<Mask, MaxRings + 1> atomsOf{};
    std::array<Mask, MaxAtoms + 1> ringBonds{};
    for (std::int32_t k = 1; k <= nRings; ++k) {
        const RingType& r = rings.Rings[k];
        const std::int32_t len = RingSize(r);
        for (std::int32_t j = 1; j <= len; ++j) {
            const std::int32_t a = r.Atoms[j];
            const std::int32_t b = r.Atoms[j == len ? 1 : j + 1];
            if (a < 1 || a > MaxAtoms || b < 1 || b > MaxAtoms) continue;
            atomsOf[k] |= Bit(a);
            ringBondsOf[k][a] |= Bit(b);
            ringBondsOf[k][b] |= Bit(a);
            ringBonds[a] |= Bit(b);
            ringBonds[b] |= Bit(a);
        }
    }

    std::array<std::int32_t, MaxAtoms + 1> electrons{};
    Mask candidates = 0;
    for (std::int32_t k = 1; k <= nRings; ++k) candidates |= atomsOf[k];
    for (Mask m = candidates; m != 0; m &= m - 1) {
        const std::int32_t a = std::countr_zero(m);
        electrons[a] = PiElectrons(Tab, bonds, ringBonds, a);
        if (electrons[a] == kNotCandidate) candidates &= ~Bit(a);
    }

    auto markRing = [&](std::int32_t k) {
        Result.Atoms |= atomsOf[k];
        for (Mask m = atomsOf[k]; m != 0; m &= m - 1) {
            const std::int32_t a = std::countr_zero(m);
            Result.Bonds[a] |= ringBondsOf[k][a];
        }
    };
    std::array<bool, MaxRings + 1> aromaticRing{};
    std::array<std::int32_t, MaxRings> cand{};
    std::int32_t nCand = 0;
    for (std::int32_t k = 1; k <= nRings; ++k) {
        bool allFour = atomsOf[k] != 0;
        for (Mask m = atomsOf[k]; m != 0 && allFour; m &= m - 1) {
            const std::int32_t a = std::countr_zero(m);
            for (Mask nb = ringBondsOf[k][a]; nb != 0 && allFour; nb &= nb - 1) {
                allFour = bonds.type[a][std::countr_zero(nb)] == 4;
            }
        }
        if (allFour) aromaticRing[k] = true;
        if ((atomsOf[k] & ~candidates) == 0) cand[nCand++] = k;
    }

    // Fused systems: candidate rings joined by shared bonds.
    auto sharesBond = [&](std::int32_t i, std::int32_t j) {
        for (Mask m = atomsOf[i] & atomsOf[j]; m != 0; m &= m - 1) {
            const std::int32_t a = std::countr_zero(m);
            if (ringBondsOf[i][a] & ringBondsOf[j][a]) return true;
        }
        return false;
    };
    std::array<bool, MaxRings> placed{};
    for (std::int32_t s = 0; s < nCand; ++s) {
        if (placed[s]) continue;
        std::array<std::int32_t, MaxRings> sys{};  // indexes into cand
        std::int32_t size = 0;
        sys[size++] = s;
        placed[s] = true;
        for (std::int32_t q = 0; q < size; ++q) {
            for (std::int32_t t = 0; t < nCand; ++t) {
                if (!placed[t] && sharesBond(cand[sys[q]], cand[t])) {
                    placed[t] = true;
                    sys[size++] = t;
                }
            }
        }
        // Neighbouring rings inside the system, as bit sets over positions in sys.
        std::array<std::uint64_t, MaxRings> near{};
        for (std::int32_t i = 0; i < size && i < 64; ++i) {
            for (std::int32_t j = 0; j < size && j < 64; ++j) {
                if (i != j && sharesBond(cand[sys[i]], cand[sys[j]])) near[i] |= 1ull << j;
            }
        }
        auto test = [&](std::uint64_t subset) {
            Mask atoms = 0;
            for (std::uint64_t m = subset; m != 0; m &= m - 1) {
                atoms |= atomsOf[cand[sys[std::countr_zero(m)]]];
            }
            std::int32_t pi = 0;
            for (Mask m = atoms; m != 0; m &= m - 1) pi += electrons[std::countr_zero(m)];
            if (pi % 4 != 2) return;
            for (std::uint64_t m = subset; m != 0; m &= m - 1) {
                aromaticRing[cand[sys[std::countr_zero(m)]]] = true;
            }
        };
        if (size <= kMaxWholeSystem) {
            for (std::uint64_t subset = 1; subset < (1ull << size); ++subset) {
                // connected: grow from the lowest ring within the subset
                std::uint64_t reach = subset & -subset, grown = reach;
                while (grown != 0) {
                    std::uint64_t next = 0;
                    for (std::uint64_t m = grown; m != 0; m &= m - 1) {
                        next |= near[std::countr_zero(m)];
                    }
                    grown = next & subset & ~reach;
                    reach |= grown;
                }
                if (reach == subset) test(subset);
            }
        } else {
            for (std::int32_t i = 0; i < size && i < 64; ++i) {
                test(1ull << i);
                for (std::uint64_t m = near[i] & ~((2ull << i) - 1); m != 0; m &= m - 1) {
                    test((1ull << i) | (m & -m));
                }
            }
        }
    }
    for (std::int32_t k = 1; k <= nRings; ++k) {
        if (!aromaticRing[k]) continue;
        markRing(k);
        ++Result.NRings;
    }
}

}  // namespace qel
