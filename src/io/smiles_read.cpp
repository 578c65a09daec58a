// SMILES reader: one string into a TCTab.
//
// The string is parsed into a small atom and bond list (fixed arrays, no allocation), aromatic
// bonds are given a Kekule structure by a maximum matching over the atoms that need a double
// bond, and the result is stored into the table. A bracket atom's hydrogen count that the
// table's valence rules do not give on their own is kept with explicit hydrogen atoms.
#include <qel/elements.h>
#include <qel/smiles.h>

#include <array>
#include <cstdint>
#include <string>

#include "io/smiles_matching.h"
#include "io/smiles_mol.h"

namespace qel {

namespace {

constexpr int kMaxAtoms = MaxAtoms;
constexpr int kMaxBonds = MaxAtoms * MaxConn / 2 + 8;

struct PAtom {
    std::uint8_t z = 0;
    std::uint8_t weight = 0;
    std::int8_t charge = 0;
    bool aromatic = false;
    bool bracket = false;
    std::int8_t hcount = -1;  // bracket atoms: the written count (0 when none is written)
    std::uint8_t degree = 0;
    std::size_t pos = 0;
};

struct PBond {
    std::uint8_t a = 0, b = 0;  // 0-based atom indices
    std::uint8_t order = 1;     // 1, 2, 3, or 4 = aromatic
};

struct Parser {
    std::string_view s;
    std::size_t i = 0;
    std::array<PAtom, kMaxAtoms> atoms;
    int natoms = 0;
    std::array<PBond, kMaxBonds> bonds;
    int nbonds = 0;
    bool stereo = false;
    bool atomClass = false;
    SmilesError err;

    // Open ring closures by number (0..99, then %(n) up to 99999 folded into a small table).
    struct Ring {
        int number = -1;
        int atom = -1;
        int order = 0;  // 0 = unspecified
        std::size_t pos = 0;
    };
    std::array<Ring, kMaxBonds> rings;
    int nrings = 0;

    bool Fail(std::size_t pos, const char* msg) {
        err.Position = pos;
        err.Message = msg;
        return false;
    }

    std::array<std::uint64_t, kMaxAtoms> adj{};  // bit b of adj[a]: a and b are bonded

    bool HasBond(int a, int b) const { return ((adj[a] >> b) & 1u) != 0; }

    bool AddBond(int a, int b, int order, std::size_t pos) {
        if (a == b) return Fail(pos, "ring closure bonds an atom to itself");
        if (HasBond(a, b)) return Fail(pos, "two bonds between the same atoms");
        if (atoms[a].degree >= MaxConn || atoms[b].degree >= MaxConn)
            return Fail(pos, "an atom with more than 10 bonds");
        if (nbonds >= kMaxBonds) return Fail(pos, "too many bonds");
        if (order == 0) order = (atoms[a].aromatic && atoms[b].aromatic) ? 4 : 1;
        bonds[nbonds++] = PBond{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b),
                                static_cast<std::uint8_t>(order)};
        ++atoms[a].degree;
        ++atoms[b].degree;
        adj[a] |= std::uint64_t{1} << b;
        adj[b] |= std::uint64_t{1} << a;
        return true;
    }

    bool NewAtom(const PAtom& at, std::size_t pos) {
        if (natoms >= kMaxAtoms) return Fail(pos, "more than 63 atoms");
        atoms[natoms] = at;
        atoms[natoms].pos = pos;
        ++natoms;
        return true;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Organic subset atom at i; false with nothing consumed when there is none.
    bool OrganicAtom(PAtom& at) {
        const char c = s[i];
        const char n = i + 1 < s.size() ? s[i + 1] : '\0';
        int z = 0;
        bool arom = false;
        std::size_t len = 1;
        switch (c) {
            case 'B': z = n == 'r' ? (len = 2, 35) : 5; break;
            case 'C': z = n == 'l' ? (len = 2, 17) : 6; break;
            case 'N': z = 7; break;
            case 'O': z = 8; break;
            case 'P': z = 15; break;
            case 'S': z = 16; break;
            case 'F': z = 9; break;
            case 'I': z = 53; break;
            case 'b': z = 5; arom = true; break;
            case 'c': z = 6; arom = true; break;
            case 'n': z = 7; arom = true; break;
            case 'o': z = 8; arom = true; break;
            case 'p': z = 15; arom = true; break;
            case 's': z = 16; arom = true; break;
            case '*': z = 0; break;
            default: return false;
        }
        at = PAtom{};
        at.z = static_cast<std::uint8_t>(z);
        at.weight = static_cast<std::uint8_t>(IntAtWeight(z));
        at.aromatic = arom;
        i += len;
        return true;
    }

    bool ReadNumber(std::uint32_t& v, std::uint32_t limit) {
        v = 0;
        std::size_t start = i;
        while (i < s.size() && IsDigit(s[i])) {
            v = v * 10 + static_cast<std::uint32_t>(s[i] - '0');
            if (v > limit) return Fail(start, "number out of range");
            ++i;
        }
        return true;
    }

    bool BracketAtom(PAtom& at) {
        const std::size_t open = i;
        ++i;  // '['
        at = PAtom{};
        at.bracket = true;
        at.hcount = 0;
        std::uint32_t iso = 0;
        const bool hasIso = i < s.size() && IsDigit(s[i]);
        if (!ReadNumber(iso, 999)) return false;
        if (i >= s.size()) return Fail(open, "unclosed '['");
        // Element symbol: '*', an aromatic symbol, or an upper-case letter and an optional
        // lower-case one (the longest symbol the element table knows).
        int z = -1;
        if (s[i] == '*') {
            z = 0;
            ++i;
        } else if (s[i] >= 'A' && s[i] <= 'Z') {
            if (i + 1 < s.size() && s[i + 1] >= 'a' && s[i + 1] <= 'z') {
                const int z2 = AtomicNumber(s.substr(i, 2));
                if (z2 > 0) {
                    z = z2;
                    i += 2;
                }
            }
            if (z < 0) {
                const int z1 = AtomicNumber(s.substr(i, 1));
                if (z1 > 0) {
                    z = z1;
                    i += 1;
                }
            }
        } else if (s[i] >= 'a' && s[i] <= 'z') {
            static constexpr std::string_view two[] = {"se", "as", "te"};
            static constexpr int twoZ[] = {34, 33, 52};
            for (int k = 0; k < 3 && z < 0; ++k) {
                if (s.substr(i, 2) == two[k]) {
                    z = twoZ[k];
                    i += 2;
                }
            }
            if (z < 0) {
                switch (s[i]) {
                    case 'b': z = 5; break;
                    case 'c': z = 6; break;
                    case 'n': z = 7; break;
                    case 'o': z = 8; break;
                    case 'p': z = 15; break;
                    case 's': z = 16; break;
                    default: break;
                }
                if (z >= 0) ++i;
            }
            at.aromatic = z >= 0;
        }
        if (z < 0) return Fail(i, "unknown element symbol");
        at.z = static_cast<std::uint8_t>(z);
        if (hasIso) {
            if (iso > 255) return Fail(open + 1, "isotope mass number above 255");
            at.weight = static_cast<std::uint8_t>(iso);
        } else {
            at.weight = static_cast<std::uint8_t>(IntAtWeight(z));
        }
        // Chirality.
        if (i < s.size() && s[i] == '@') {
            stereo = true;
            ++i;
            if (i < s.size() && s[i] == '@') {
                ++i;
            } else if (i + 1 < s.size() && ((s[i] == 'T' && (s[i + 1] == 'H' || s[i + 1] == 'B')) ||
                                            (s[i] == 'A' && s[i + 1] == 'L') ||
                                            (s[i] == 'S' && s[i + 1] == 'P') ||
                                            (s[i] == 'O' && s[i + 1] == 'H'))) {
                i += 2;
                std::uint32_t cls = 0;
                if (!ReadNumber(cls, 30)) return false;
            }
        }
        // Hydrogen count.
        if (i < s.size() && s[i] == 'H') {
            ++i;
            std::uint32_t h = 1;
            if (i < s.size() && IsDigit(s[i])) {
                if (!ReadNumber(h, 99)) return false;
            }
            at.hcount = static_cast<std::int8_t>(h);
        }
        // Charge.
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            const char sign = s[i];
            const std::size_t cpos = i;
            ++i;
            std::uint32_t q = 1;
            if (i < s.size() && IsDigit(s[i])) {
                if (!ReadNumber(q, 15)) return Fail(cpos, "charge out of range");
            } else {
                while (i < s.size() && s[i] == sign) {
                    ++q;
                    ++i;
                }
                if (q > 15) return Fail(cpos, "charge out of range");
            }
            at.charge = static_cast<std::int8_t>(sign == '+' ? static_cast<int>(q)
                                                              : -static_cast<int>(q));
        }
        // Atom class.
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (i >= s.size() || !IsDigit(s[i])) return Fail(i, "atom class without a number");
            std::uint32_t cls = 0;
            if (!ReadNumber(cls, 99999999)) return false;
            atomClass = true;
        }
        if (i >= s.size() || s[i] != ']') {
            return Fail(i < s.size() ? i : open, i < s.size() ? "unexpected character in bracket atom"
                                                            : "unclosed '['");
        }
        ++i;
        return true;
    }

    bool RingClosure(int number, int order, std::size_t pos, int prev) {
        for (int k = 0; k < nrings; ++k) {
            if (rings[k].number != number) continue;
            const Ring r = rings[k];
            rings[k] = rings[--nrings];
            if (r.order != 0 && order != 0 && r.order != order)
                return Fail(pos, "ring closure with two different bond orders");
            return AddBond(r.atom, prev, order != 0 ? order : r.order, pos);
        }
        if (nrings >= static_cast<int>(rings.size())) return Fail(pos, "too many open rings");
        rings[nrings++] = Ring{number, prev, order, pos};
        return true;
    }

    bool Parse() {
        // Trim blanks around the string.
        std::size_t b = 0, e = s.size();
        while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
        while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
            --e;
        i = b;
        const std::size_t end = e;
        s = s.substr(0, end);
        if (i >= end) return Fail(i, "empty SMILES");

        std::array<int, kMaxAtoms + 1> stack{};
        std::array<std::size_t, kMaxAtoms + 1> stackPos{};
        int depth = 0;
        int prev = -1;
        int bondOrder = 0;  // 0 = none written
        std::size_t bondPos = 0;
        bool dot = false;

        while (i < end) {
            const char c = s[i];
            const std::size_t pos = i;
            PAtom at;
            if (c == '[' || OrganicAtom(at)) {
                if (c == '[' && !BracketAtom(at)) return false;
                if (!NewAtom(at, pos)) return false;
                const int cur = natoms - 1;
                if (prev >= 0) {
                    if (!AddBond(prev, cur, bondOrder, bondOrder != 0 ? bondPos : pos))
                        return false;
                } else if (bondOrder != 0) {
                    return Fail(bondPos, "bond without a preceding atom");
                }
                prev = cur;
                bondOrder = 0;
                dot = false;
                continue;
            }
            switch (c) {
                case '-': case '=': case '#': case ':': case '/': case '\\': case '$':
                    if (bondOrder != 0) return Fail(pos, "two bond symbols in a row");
                    if (prev < 0) return Fail(pos, "bond without a preceding atom");
                    if (c == '$') return Fail(pos, "quadruple bonds are not supported");
                    if (c == '/' || c == '\\') stereo = true;
                    bondOrder = c == '=' ? 2 : c == '#' ? 3 : c == ':' ? 4 : 1;
                    bondPos = pos;
                    ++i;
                    break;
                case '(':
                    if (prev < 0) return Fail(pos, "branch without a preceding atom");
                    if (bondOrder != 0) return Fail(pos, "bond symbol before a branch");
                    if (depth >= kMaxAtoms) return Fail(pos, "branches nested too deeply");
                    if (i + 1 < end && s[i + 1] == ')') return Fail(pos, "empty branch");
                    stack[depth] = prev;
                    stackPos[depth] = pos;
                    ++depth;
                    ++i;
                    break;
                case ')':
                    if (depth == 0) return Fail(pos, "')' without '('");
                    if (bondOrder != 0) return Fail(bondPos, "bond without a following atom");
                    prev = stack[--depth];
                    ++i;
                    break;
                case '.':
                    if (bondOrder != 0) return Fail(bondPos, "bond without a following atom");
                    if (prev < 0 || dot) return Fail(pos, "'.' without a preceding atom");
                    if (depth != 0) return Fail(pos, "'.' inside a branch");
                    prev = -1;
                    dot = true;
                    ++i;
                    break;
                case '%': {
                    if (prev < 0) return Fail(pos, "ring closure without a preceding atom");
                    ++i;
                    std::uint32_t number = 0;
                    if (i < end && s[i] == '(') {
                        ++i;
                        if (i >= end || !IsDigit(s[i])) return Fail(pos, "bad ring closure number");
                        if (!ReadNumber(number, 99999)) return false;
                        if (i >= end || s[i] != ')') return Fail(pos, "bad ring closure number");
                        ++i;
                    } else {
                        if (i + 1 >= end || !IsDigit(s[i]) || !IsDigit(s[i + 1]))
                            return Fail(pos, "'%' needs two digits");
                        number = static_cast<std::uint32_t>((s[i] - '0') * 10 + (s[i + 1] - '0'));
                        i += 2;
                    }
                    if (!RingClosure(static_cast<int>(number), bondOrder, bondOrder ? bondPos : pos, prev))
                        return false;
                    bondOrder = 0;
                    break;
                }
                default:
                    if (IsDigit(c)) {
                        if (prev < 0) return Fail(pos, "ring closure without a preceding atom");
                        if (!RingClosure(c - '0', bondOrder, bondOrder ? bondPos : pos, prev))
                            return false;
                        bondOrder = 0;
                        ++i;
                        break;
                    }
                    if (c == '>') return Fail(pos, "reaction SMILES are not read");
                    return Fail(pos, "unexpected character");
            }
        }
        if (bondOrder != 0) return Fail(bondPos, "bond without a following atom");
        if (depth != 0) return Fail(stackPos[depth - 1], "unclosed branch");
        if (dot) return Fail(end - 1, "'.' without a following atom");
        if (nrings != 0) {
            std::size_t first = rings[0].pos;
            for (int k = 1; k < nrings; ++k) first = rings[k].pos < first ? rings[k].pos : first;
            return Fail(first, "unclosed ring");
        }
        return true;
    }
};

using detail::AromaticValence;

// Gives the aromatic bonds a Kekule structure. False when some aromatic system has none; its
// bonds then stay aromatic (type 4).
bool Kekulise(Parser& p) {
    std::array<int, kMaxAtoms> valenceUsed{};
    bool anyAromatic = false;
    for (int k = 0; k < p.nbonds; ++k) {
        const PBond& b = p.bonds[k];
        const int v = b.order == 4 ? 1 : b.order;
        valenceUsed[b.a] += v;
        valenceUsed[b.b] += v;
        anyAromatic |= b.order == 4;
    }
    std::uint64_t need = 0;
    for (int a = 0; a < p.natoms; ++a) {
        const PAtom& at = p.atoms[a];
        if (!at.aromatic) continue;
        anyAromatic = true;
        const int h = at.hcount > 0 ? at.hcount : 0;
        const int free = AromaticValence(at.z, at.charge) - valenceUsed[a] - h;
        if (free >= 1) need |= std::uint64_t{1} << a;
    }
    if (!anyAromatic) return true;
    // Only bonds between two aromatic atoms take part; ':' between other atoms stays aromatic.
    std::uint64_t aromaticAtoms = 0;
    for (int a = 0; a < p.natoms; ++a)
        if (p.atoms[a].aromatic) aromaticAtoms |= std::uint64_t{1} << a;
    auto inSystem = [&](const PBond& b) {
        return b.order == 4 && ((aromaticAtoms >> b.a) & 1u) && ((aromaticAtoms >> b.b) & 1u);
    };
    detail::SmallMatching m;
    m.Reset(p.natoms);
    for (int k = 0; k < p.nbonds; ++k) {
        const PBond& b = p.bonds[k];
        if (inSystem(b) && ((need >> b.a) & 1u) && ((need >> b.b) & 1u)) m.AddEdge(b.a, b.b);
    }
    m.Solve(need);
    // An aromatic system (atoms joined by aromatic bonds) keeps its aromatic bonds when one of
    // its atoms that needs a double bond is left unmatched.
    std::array<int, kMaxAtoms> comp{};
    for (int a = 0; a < p.natoms; ++a) comp[a] = a;
    auto find = [&](int x) {
        while (comp[x] != x) x = comp[x] = comp[comp[x]];
        return x;
    };
    for (int k = 0; k < p.nbonds; ++k) {
        if (inSystem(p.bonds[k])) comp[find(p.bonds[k].a)] = find(p.bonds[k].b);
    }
    std::uint64_t failedComp = 0;
    for (int a = 0; a < p.natoms; ++a) {
        if (((need >> a) & 1u) && m.Mate(a) < 0) failedComp |= std::uint64_t{1} << find(a);
    }
    for (int k = 0; k < p.nbonds; ++k) {
        PBond& b = p.bonds[k];
        if (!inSystem(b) || ((failedComp >> find(b.a)) & 1u)) continue;
        b.order = m.Mate(b.a) == b.b ? 2 : 1;
    }
    return failedComp == 0;
}

}  // namespace

bool ReadSmiles(std::string_view Smiles, TCTab& Tab, SmilesError* Err,
                const SmilesReadParams& Params) {
    Parser p;
    p.s = Smiles;
    auto fail = [&]() {
        if (Err != nullptr) *Err = p.err;
        return false;
    };
    if (!p.Parse()) return fail();
    const bool kekule = Kekulise(p);

    // Build the table off to the side, so that a refused string leaves Tab as it was.
    TCTab work;
    for (int a = 0; a < p.natoms; ++a) {
        CTElem e;
        e.AtNum = p.atoms[a].z;
        e.AtWeight = p.atoms[a].weight;
        e.Charge = p.atoms[a].charge;
        work.AddAtom(e);
    }
    for (int k = 0; k < p.nbonds; ++k) {
        const PBond& b = p.bonds[k];
        work.MakeConnection(b.a + 1, b.b + 1, b.order);
    }
    // Hydrogen counts of bracket atoms: the table derives an atom's hydrogens from its valence
    // rules; where they give fewer than the string wrote, explicit hydrogen atoms make up the
    // difference.
    bool hLost = false;
    for (int a = 0; a < p.natoms; ++a) {
        const PAtom& at = p.atoms[a];
        if (!at.bracket || at.z == 1) continue;
        const int want = at.hcount;
        // Hydrogen atoms written as atoms of their own are not part of the count.
        int written = 0;
        for (int k = 0; k < p.nbonds; ++k) {
            const PBond& b = p.bonds[k];
            if ((b.a == a && p.atoms[b.b].z == 1) || (b.b == a && p.atoms[b.a].z == 1)) ++written;
        }
        int have = work.NrHAtoms(a + 1) - written;
        int added = 0;
        while (have < want && added < want) {
            if (work.NAtoms >= MaxAtoms || work.GetNBonds(a + 1) >= MaxConn) {
                p.err.Position = at.pos;
                p.err.Message = work.NAtoms >= MaxAtoms
                                    ? "more than 63 atoms with the explicit hydrogens"
                                    : "an atom with more than 10 bonds with its explicit hydrogens";
                return fail();
            }
            CTElem h;
            h.AtNum = 1;
            h.AtWeight = 1;
            work.AddAtom(h);
            work.MakeConnection(a + 1, work.NAtoms, 1);
            ++added;
            have = work.NrHAtoms(a + 1) - written;
        }
        if (have > want) {
            // Fewer hydrogens than the valence model gives (a radical or low-valent atom,
            // "[Si]", "[CH3]"): the atom's valence field fixes its total valence.
            const CTElem& e = work.AtomRef(a + 1);
            int used = 0;
            bool aromatic = false;
            for (std::int32_t k = 1; k <= MaxConn && e.ConnTo[k] != 0; ++k) {
                const int t = e.TypConn[k];
                used += t >= 1 && t <= 3 ? t : 1;
                aromatic |= t == 4;
            }
            const int valence = used + (aromatic ? 1 : 0) + want;
            if (valence <= 14) {
                CTElem changed = e;
                changed.Valence = static_cast<std::uint8_t>(valence == 0 ? 15 : valence);
                work.SetAtomEntries(a + 1, changed);
                have = work.NrHAtoms(a + 1) - written;
            }
        }
        if (have != want) hLost = true;
    }

    if (Params.OnWarning) {
        if (p.stereo) Params.OnWarning("stereo marks dropped: the table keeps no configuration");
        if (p.atomClass) Params.OnWarning("atom classes dropped");
        if (!kekule) Params.OnWarning("aromatic system without a Kekule structure: its bonds kept as aromatic");
        if (hLost)
            Params.OnWarning("a bracket atom's hydrogen count differs from what the valence rules give");
        for (const std::int32_t a : UnexplainedValences(work))
            Params.OnWarning(UnexplainedValenceMessage(work, a));
    }

    Tab.Clear();
    for (std::int32_t a = 1; a <= work.NAtoms; ++a) Tab.AddAtom(work.AtomRef(a));
    return true;
}

}  // namespace qel
