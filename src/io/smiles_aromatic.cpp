// Aromaticity for canonical SMILES: each atom's pi electrons from its own bonds, Hueckel's 4n+2
// over the shortest cycles through each ring bond and over pairs of fused ones. Since an atom's
// count depends on whether its double bond lies in a ring, not on which one, every Kekule
// structure of a system gives the same answer.
#include <algorithm>
#include <bit>
#include <vector>

#include "io/smiles_mol.h"

namespace qel::smiles_detail {

namespace {

// Pi electrons that atom A brings into a ring, or -1 when it cannot be part of an aromatic one.
int PiElectrons(const Mol& m, int a, const std::array<AtomSet, MaxAtoms>& ring) {
    int ringDouble = 0, exoDouble = 0, exoPartner = 0, arom4 = 0, used = 0;
    for (int k = 0; k < m.g.deg[a]; ++k) {
        const int b = m.g.nb[a][k];
        if (!(m.present & Bit(b))) continue;
        const int t = m.g.bt[a][k];
        if (t == 3) return -1;
        if (t == 4) {
            ++arom4;
            used += 1;
        } else {
            used += t == 2 ? 2 : 1;
        }
        if (t == 2) {
            if (ring[a] & Bit(b)) {
                ++ringDouble;
            } else {
                ++exoDouble;
                exoPartner = m.z[b];
            }
        }
    }
    const int q = m.charge[a];
    const int z = m.z[a];
    if (arom4 > 0) {
        if (ringDouble + exoDouble > 0) return exoDouble == 1 && ringDouble == 0 ? 0 : -1;
        if (AromaticValence(z, q) == 0) return -1;
        if (AromaticValence(z, q) - used - m.h[a] >= 1) return 1;
        // Otherwise as an atom without a double bond.
    } else {
        if (ringDouble + exoDouble > 1) return -1;
        if (ringDouble == 1) return AromaticValence(z, q) > 0 ? 1 : -1;
        if (exoDouble == 1) return (exoPartner == 7 || exoPartner == 8 || exoPartner == 16) ? 0 : -1;
    }
    const int conn = used + m.h[a];
    switch (z) {
        case 6: return q == -1 && conn == 3 ? 2 : (q == 1 && conn == 3 ? 0 : -1);
        case 7: case 15: case 33:
            return (q == 0 && conn == 3) || (q == -1 && conn == 2) ? 2 : -1;
        case 8: case 16: case 34: case 52:
            return q == 0 && conn == 2 ? 2 : -1;
        case 5: return q == 0 && conn == 3 ? 0 : -1;
        default: return -1;
    }
}

void MarkRing(Mol& m, const detail::Cycle& c) {
    for (int i = 0; i < c.size; ++i) {
        const int a = c.atoms[i], b = c.atoms[(i + 1) % c.size];
        m.aromBond[a] |= Bit(b);
        m.aromBond[b] |= Bit(a);
        m.aromAtom |= Bit(a);
    }
}

}  // namespace

void PerceiveAromaticity(Mol& m) {
    m.aromAtom = 0;
    // The cycles of the written atoms only.
    MolGraph heavy = m.g;
    for (int a = 0; a < heavy.n; ++a) {
        if (!(m.present & Bit(a))) {
            heavy.deg[a] = 0;
            heavy.adj[a] = 0;
            continue;
        }
        int d = 0;
        for (int k = 0; k < m.g.deg[a]; ++k) {
            if (!(m.present & Bit(m.g.nb[a][k]))) continue;
            heavy.nb[a][d] = m.g.nb[a][k];
            heavy.bt[a][d++] = m.g.bt[a][k];
        }
        heavy.deg[a] = static_cast<std::uint8_t>(d);
        heavy.adj[a] &= m.present;
    }
    const std::array<AtomSet, MaxAtoms> ring = detail::RingBonds(heavy);
    bool anyRing = false;
    for (int a = 0; a < heavy.n; ++a) anyRing |= ring[a] != 0;
    if (!anyRing) return;
    static thread_local std::vector<detail::Cycle> cycles;
    detail::ShortestCycles(heavy, cycles);
    std::array<int, MaxAtoms> pi{};
    AtomSet candidate = 0;
    for (int a = 0; a < heavy.n; ++a) {
        pi[a] = ring[a] != 0 ? PiElectrons(m, a, ring) : -1;
        if (pi[a] >= 0) candidate |= Bit(a);
    }
    auto electrons = [&](AtomSet s) {
        int e = 0;
        for (; s; s &= s - 1) e += pi[std::countr_zero(s)];
        return e;
    };
    std::vector<std::uint8_t> arom(cycles.size(), 0);
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const detail::Cycle& c = cycles[i];
        if ((c.set & ~candidate) != 0) continue;
        const int e = electrons(c.set);
        if (e >= 2 && (e - 2) % 4 == 0) {
            arom[i] = 1;
            MarkRing(m, c);
        }
    }
    // Pairs of fused cycles (two shared atoms joined by a bond) whose union counts 4n+2.
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        const detail::Cycle& c = cycles[i];
        if ((c.set & ~candidate) != 0 || c.size > 8) continue;
        for (std::size_t j = i + 1; j < cycles.size(); ++j) {
            const detail::Cycle& d = cycles[j];
            if ((d.set & ~candidate) != 0 || (arom[i] && arom[j]) || d.size > 8) continue;
            if (std::popcount(c.set & d.set) != 2) continue;
            const int e = electrons(c.set | d.set);
            if (e >= 2 && (e - 2) % 4 == 0) {
                MarkRing(m, c);
                MarkRing(m, d);
            }
        }
    }
}

// True when every bond of type 4 lies in an aromatic ring: only then can the lower-case string
// be read back (with a Kekule structure) to the same molecule.
bool AromaticBondsCovered(const Mol& m) {
    for (int a = 0; a < m.g.n; ++a) {
        if (!(m.present & Bit(a))) continue;
        for (int k = 0; k < m.g.deg[a]; ++k)
            if (m.g.bt[a][k] == 4 && (m.present & Bit(m.g.nb[a][k])) &&
                !(m.aromBond[a] & Bit(m.g.nb[a][k])))
                return false;
    }
    return true;
}

}  // namespace qel::smiles_detail
