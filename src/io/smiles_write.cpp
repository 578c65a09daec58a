// SMILES writer: the table as it is (plain), or canonical.
//
// Canonical output folds ordinary explicit hydrogens into hydrogen counts, finds aromatic rings
// (PerceiveAromaticity, the library's one definition), ranks the atoms (smiles_canon.cpp) and writes a depth-first walk from
// the ranks alone.
#include <qel/analysis.h>
#include <qel/elements.h>
#include <qel/smiles.h>
#include <qel/valence.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "io/smiles_mol.h"

namespace qel {

namespace {

using namespace detail;

const std::string& Symbol(int z) {
    static const std::array<std::string, 104> symbols = [] {
        std::array<std::string, 104> s;
        for (int k = 1; k < 104; ++k) s[static_cast<std::size_t>(k)] = CElemSymb(k);
        return s;
    }();
    static const std::string star = "*";
    return z >= 1 && z <= 103 ? symbols[static_cast<std::size_t>(z)] : star;
}

bool OrganicSubset(int z) {
    switch (z) {
        case 0: case 5: case 6: case 7: case 8: case 9: case 15: case 16: case 17: case 35: case 53:
            return true;
        default:
            return false;
    }
}

bool AromaticSymbolExists(int z) {
    switch (z) {
        case 5: case 6: case 7: case 8: case 15: case 16: case 33: case 34: case 52:
            return true;
        default:
            return false;
    }
}

// Hydrogens that a bare organic-subset atom gets from its bond order sum: the valence model
// the reader applies.
int DefaultHydrogens(int z, int sum) {
    TValenceAtom atom;
    atom.AtNum = z;
    atom.BondOrderSum = sum;
    return ImplicitHydrogenCount(atom).Count;
}

void Load(const TCTab& Tab, Mol& m, bool foldH) {
    m.g.Build(Tab);
    const int n = m.g.n;
    m.present = n == 0 ? 0 : (n >= 64 ? ~AtomSet{0} : Bit(n) - 1);
    for (int a = 0; a < n; ++a) {
        const CTElem& e = Tab.AtomRef(a + 1);
        m.z[a] = e.AtNum;
        m.weight[a] = e.AtWeight;
        m.charge[a] = e.Charge;
        m.aromBond[a] = 0;
    }
    // Ordinary hydrogen atoms with one heavy neighbour by a single bond are folded.
    if (foldH) {
        for (int a = 0; a < n; ++a) {
            if (m.z[a] != 1 || m.charge[a] != 0 || (m.weight[a] != 1 && m.weight[a] != 0) ||
                m.g.deg[a] != 1 || m.g.bt[a][0] != 1 || m.z[m.g.nb[a][0]] == 1)
                continue;
            m.present &= ~Bit(a);
        }
    }
    for (int a = 0; a < n; ++a) {
        if (!(m.present & Bit(a))) continue;
        int kept = 0;
        for (int k = 0; k < m.g.deg[a]; ++k) {
            const int b = m.g.nb[a][k];
            if ((m.present & Bit(b)) && m.z[b] == 1) ++kept;
        }
        const int total = m.z[a] == 1 ? 0 : Tab.NrHAtoms(a + 1);
        const int hc = total - kept;
        m.h[a] = static_cast<std::int8_t>(hc < 0 ? 0 : (hc > 60 ? 60 : hc));
        m.hRead[a] = static_cast<std::int8_t>(hc);
    }
    const AtomSet folded = (n >= 64 ? ~AtomSet{0} : Bit(n) - 1) & ~m.present;
    if (folded == 0) return;
    // The table without the folded hydrogens, as the reader builds it from the string.
    TCTab heavy;
    heavy.CopyFrom(Tab);
    std::array<int, MaxAtoms> at{};  // current number of each atom in heavy
    std::array<int, MaxAtoms + 1> who{};
    for (int a = 0; a < n; ++a) {
        at[a] = a + 1;
        who[a + 1] = a;
    }
    for (int a = n - 1; a >= 0; --a) {
        if (!(folded & Bit(a))) continue;
        const int d = at[a], last = heavy.NAtoms;
        heavy.DeleteAtom(d);
        if (d != last) {
            at[who[last]] = d;
            who[d] = who[last];
        }
    }
    for (int a = 0; a < n; ++a) {
        if (!(m.present & Bit(a)) || m.z[a] == 1) continue;
        int kept = 0;
        for (int k = 0; k < m.g.deg[a]; ++k) {
            const int b = m.g.nb[a][k];
            if ((m.present & Bit(b)) && m.z[b] == 1) ++kept;
        }
        m.hRead[a] = static_cast<std::int8_t>(heavy.NrHAtoms(at[a]) - kept);
    }
}

// Would the reader give this aromatic atom the same double-bond need and hydrogens?
bool AromaticAtomReadsBack(const Mol& m, int a, bool bare) {
    int used = 0;
    bool hasPi = false;
    bool has4 = false;
    for (int k = 0; k < m.g.deg[a]; ++k) {
        const int b = m.g.nb[a][k];
        if (!(m.present & Bit(b))) continue;
        const int t = m.g.bt[a][k];
        const bool ar = (m.aromBond[a] & Bit(b)) != 0;
        used += ar ? 1 : (t == 2 ? 2 : t == 3 ? 3 : 1);
        if (ar && t == 2) hasPi = true;
        if (ar && t == 4) has4 = true;
    }
    const int z = m.z[a], q = m.charge[a];
    const int av = AromaticValence(z, q);
    if (has4) hasPi = av - used - m.h[a] >= 1;
    if (bare) {
        const int need = AromaticValence(z, 0) - used >= 1;
        return need == hasPi && m.h[a] == (hasPi ? AromaticValence(z, 0) - used - 1
                                                 : AromaticValence(z, 0) - used);
    }
    return (av - used - m.h[a] >= 1) == hasPi;
}

// ---- writing ------------------------------------------------------------------------------

struct Writer {
    const Mol& m;
    const std::array<int, MaxAtoms>& prio;  // visiting priority: lower first
    bool aromatic;
    std::string out;
    AtomSet visited = 0;
    std::array<int, MaxAtoms> parent{};
    // Ring closures: for each atom the partners of its ring bonds.
    std::array<std::array<std::uint8_t, MaxConn>, MaxAtoms> ringPartner{};
    std::array<std::uint8_t, MaxAtoms> nRing{};
    std::array<std::array<std::uint8_t, MaxConn>, MaxAtoms> child{};
    std::array<std::uint8_t, MaxAtoms> nChild{};
    AtomSet written = 0;
    std::array<bool, 1000> digitUsed{};
    // Open closures: partner atom -> digit, searched linearly.
    struct Open {
        std::uint8_t from, to;
        int digit;
    };
    std::vector<Open> open;

    void Neighbours(int a, std::array<std::uint8_t, MaxConn>& list, int& len) const {
        len = 0;
        for (int k = 0; k < m.g.deg[a]; ++k) {
            const int b = m.g.nb[a][k];
            if (m.present & Bit(b)) list[len++] = static_cast<std::uint8_t>(b);
        }
        std::sort(list.begin(), list.begin() + len, [&](int x, int y) { return prio[x] < prio[y]; });
    }

    void Plan(int a, int from) {
        visited |= Bit(a);
        parent[a] = from;
        std::array<std::uint8_t, MaxConn> list{};
        int len = 0;
        Neighbours(a, list, len);
        for (int i = 0; i < len; ++i) {
            const int b = list[i];
            if (b == from) continue;
            if (visited & Bit(b)) {
                // b is visited: a ring bond unless it is b's own child edge to a.
                if (parent[b] == a) continue;
                bool known = false;
                for (int k = 0; k < nRing[a]; ++k) known |= ringPartner[a][k] == b;
                if (known) continue;
                ringPartner[a][nRing[a]++] = static_cast<std::uint8_t>(b);
                ringPartner[b][nRing[b]++] = static_cast<std::uint8_t>(a);
                continue;
            }
            child[a][nChild[a]++] = static_cast<std::uint8_t>(b);
            Plan(b, a);
        }
    }

    void BondSymbol(int a, int b) {
        const int t = m.g.BondType(a, b);
        const bool ar = aromatic && (m.aromBond[a] & Bit(b));
        if (ar) return;
        const bool lowA = aromatic && (m.aromAtom & Bit(a)), lowB = aromatic && (m.aromAtom & Bit(b));
        switch (t) {
            case 2: out += '='; break;
            case 3: out += '#'; break;
            case 4: out += ':'; break;
            default:
                if (lowA && lowB) out += '-';
                break;
        }
    }

    void AtomText(int a) {
        const int z = m.z[a];
        const bool low = aromatic && (m.aromAtom & Bit(a));
        const int natural = z == 0 ? 0 : IntAtWeight(z);
        const bool iso = m.weight[a] != natural;
        int sum = 0;
        bool has4 = false;
        for (int k = 0; k < m.g.deg[a]; ++k) {
            const int b = m.g.nb[a][k];
            if (!(m.present & Bit(b))) continue;
            const int t = m.g.bt[a][k];
            has4 |= t == 4;
            sum += t >= 1 && t <= 3 ? t : 1;
        }
        bool bare = false;
        if (!iso && m.charge[a] == 0 && OrganicSubset(z)) {
            if (low)
                bare = z != 9 && z != 17 && z != 35 && z != 53 && z != 0 && m.hRead[a] == m.h[a] &&
                       AromaticAtomReadsBack(m, a, true);
            else
                bare = !has4 && m.hRead[a] == m.h[a] &&
                       (z == 0 ? m.h[a] == 0 : DefaultHydrogens(z, sum) == m.h[a]);
        }
        std::string sym = Symbol(z);
        if (low) sym[0] = static_cast<char>(sym[0] - 'A' + 'a');
        if (bare) {
            out += sym;
            return;
        }
        out += '[';
        if (iso) out += std::to_string(m.weight[a]);
        out += sym;
        if (m.h[a] > 0) {
            out += 'H';
            if (m.h[a] > 1) out += std::to_string(m.h[a]);
        }
        const int q = m.charge[a];
        if (q != 0) {
            out += q > 0 ? '+' : '-';
            const int aq = q > 0 ? q : -q;
            if (aq > 1) out += std::to_string(aq);
        }
        out += ']';
    }

    void Digit(int d) {
        if (d < 10) {
            out += static_cast<char>('0' + d);
        } else if (d < 100) {
            out += '%';
            out += std::to_string(d);
        } else {
            out += "%(";
            out += std::to_string(d);
            out += ')';
        }
    }

    void Emit(int a) {
        AtomText(a);
        written |= Bit(a);
        // Ring bonds: close those whose partner is written, open the others.
        std::array<std::uint8_t, MaxConn> rp = ringPartner[a];
        const int nr = nRing[a];
        std::sort(rp.begin(), rp.begin() + nr, [&](int x, int y) { return prio[x] < prio[y]; });
        // A digit closed here is free again only after this atom, so that "C12" never
        // reads as a closure and a new opening of the same number.
        std::array<int, MaxConn> freed{};
        int nfreed = 0;
        for (int i = 0; i < nr; ++i) {
            const int b = rp[i];
            if (!(written & Bit(b))) continue;
            for (std::size_t k = 0; k < open.size(); ++k) {
                if (open[k].from == b && open[k].to == a) {
                    Digit(open[k].digit);
                    freed[nfreed++] = open[k].digit;
                    open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                    break;
                }
            }
        }
        for (int i = 0; i < nr; ++i) {
            const int b = rp[i];
            if (written & Bit(b)) continue;
            int d = 1;
            while (d < 999 && digitUsed[static_cast<std::size_t>(d)]) ++d;
            digitUsed[static_cast<std::size_t>(d)] = true;
            BondSymbol(a, b);
            Digit(d);
            open.push_back(Open{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), d});
        }
        for (int i = 0; i < nfreed; ++i) digitUsed[static_cast<std::size_t>(freed[i])] = false;
        for (int i = 0; i < nChild[a]; ++i) {
            const int b = child[a][i];
            const bool branch = i + 1 < nChild[a];
            if (branch) out += '(';
            BondSymbol(a, b);
            Emit(b);
            if (branch) out += ')';
        }
    }
};

std::string Write(const Mol& m, const std::array<int, MaxAtoms>& prio, bool aromatic, bool canonical) {
    Writer w{m, prio, aromatic, {}, 0, {}, {}, {}, {}, {}, 0, {}, {}};
    w.out.reserve(static_cast<std::size_t>(m.g.n) * 3);
    // Parts in order of their start atoms; a part starts at a terminal atom where it has one.
    const int n = m.g.n;
    std::array<int, MaxAtoms> byPrio{};
    int na = 0;
    for (int a = 0; a < n; ++a)
        if (m.present & Bit(a)) byPrio[na++] = a;
    std::sort(byPrio.begin(), byPrio.begin() + na, [&](int x, int y) { return prio[x] < prio[y]; });
    bool firstPart = true;
    for (int i = 0; i < na; ++i) {
        int start = byPrio[i];
        if (w.visited & Bit(start)) continue;
        if (canonical) {
            // The part's atoms: the lowest-priority atom among those with the fewest neighbours.
            AtomSet part = 0, front = Bit(start);
            while (front) {
                const int u = std::countr_zero(front);
                front &= front - 1;
                part |= Bit(u);
                front |= m.g.adj[u] & m.present & ~part;
            }
            int best = -1, bestDeg = 99;
            for (int j = 0; j < na; ++j) {
                const int a = byPrio[j];
                if (!(part & Bit(a))) continue;
                const int d = std::popcount(m.g.adj[a] & m.present);
                if (d < bestDeg) {
                    best = a;
                    bestDeg = d;
                }
            }
            start = best;
        }
        if (!firstPart) w.out += '.';
        firstPart = false;
        w.Plan(start, -1);
        w.Emit(start);
    }
    return w.out;
}

}  // namespace

namespace {

std::string WriteCanonical(const TCTab& Tab, bool verify);

// The aromatic atoms and bonds of the table (PerceiveAromaticity) among the written atoms.
void MarkAromatic(const TCTab& Tab, Mol& m) {
    AromaticityRec ar;
    PerceiveAromaticity(Tab, ar);
    m.aromAtom = 0;
    for (int a = 0; a < m.g.n; ++a) {
        m.aromBond[a] = 0;
        if (!(m.present & Bit(a)) || !ar.IsAtom(a + 1)) continue;
        m.aromAtom |= Bit(a);
        for (int k = 0; k < m.g.deg[a]; ++k) {
            const int b = m.g.nb[a][k];
            if ((m.present & Bit(b)) && ar.IsBond(a + 1, b + 1)) m.aromBond[a] |= Bit(b);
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

// The canonical string with or without lower-case aromatic rings.
std::string CanonicalString(Mol& m, bool aromatic) {
    if (!aromatic) {
        m.aromAtom = 0;
        for (int a = 0; a < m.g.n; ++a) m.aromBond[a] = 0;
    }
    std::array<int, MaxAtoms> prio{};
    CanonicalRanks(m, prio);
    return Write(m, prio, aromatic, true);
}

std::string WriteCanonical(const TCTab& Tab, bool verify) {
    Mol m;
    Load(Tab, m, true);
    if (m.g.n == 0) return {};
    MarkAromatic(Tab, m);
    // Aromatic atoms must be writable in lower case and read back the same, and bonds of type 4
    // must all lie in aromatic rings; otherwise the molecule is written with its own bond types.
    bool aromatic = m.aromAtom != 0 && AromaticBondsCovered(m);
    for (AtomSet s = m.aromAtom; s && aromatic; s &= s - 1) {
        const int a = std::countr_zero(s);
        if (!AromaticSymbolExists(m.z[a]) || !AromaticAtomReadsBack(m, a, false)) aromatic = false;
    }
    bool has4 = false;
    for (int a = 0; a < m.g.n; ++a)
        for (int k = 0; k < m.g.deg[a]; ++k) has4 |= m.g.bt[a][k] == 4;
    if (!aromatic || !has4 || !verify) return CanonicalString(m, aromatic);
    // Bonds of type 4 come back from lower case as some Kekule structure; the lower-case form
    // stands only when that structure gives the same string again.
    const Mol kept = m;
    std::string s = CanonicalString(m, true);
    TCTab back;
    if (ReadSmiles(s, back) && WriteCanonical(back, false) == s) return s;
    m = kept;
    return CanonicalString(m, false);
}

}  // namespace

std::string WriteSmiles(const TCTab& Tab, const SmilesWriteParams& Params) {
    if (Params.Canonical) return WriteCanonical(Tab, true);
    Mol m;
    Load(Tab, m, false);
    if (m.g.n == 0) return {};
    std::array<int, MaxAtoms> prio{};
    for (int a = 0; a < m.g.n; ++a) prio[a] = a;
    return Write(m, prio, false, false);
}

}  // namespace qel
