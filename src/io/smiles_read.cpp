// SMILES reader: one string into a TCTab or a Molecule, through one parser.
//
// The string is parsed into an atom and bond list (fixed arrays without allocation for the
// table, growing vectors for a Molecule of any size), aromatic bonds are given a Kekule
// structure by a maximum matching over the atoms that need a double bond, and the result is
// stored into the model. A bracket atom's hydrogen count that the table's valence rules do not
// give on their own is kept in the table with explicit hydrogen atoms; a Molecule keeps it as
// the atom's stated count. A Molecule also keeps the stereo marks and atom classes.
#include <qel/elements.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/smiles.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "io/smiles_matching.h"
#include "io/smiles_mol.h"

namespace qel {

namespace {

constexpr int kMaxAtoms = MaxAtoms;
constexpr int kMaxBonds = MaxAtoms * MaxConn / 2 + 8;

struct PAtom {
    std::uint8_t z = 0;
    std::uint16_t weight = 0;
    std::int8_t charge = 0;
    bool aromatic = false;
    bool bracket = false;
    bool isotope = false;     // a mass number was written
    std::int8_t hcount = -1;  // bracket atoms: the written count (0 when none is written)
    std::uint8_t chiral = 0;  // 1 "@", 2 "@@", 3 another class
    std::uint32_t degree = 0;
    std::uint32_t atomClass = 0;
    std::size_t pos = 0;
};

struct PBond {
    std::int32_t a = 0, b = 0;  // 0-based atom indices
    std::uint8_t order = 1;     // 1, 2, 3, or 4 = aromatic
    char dir = 0;               // '/' or '\\' as written from a to b, else 0
    // Where the bond stands in the written order of each atom's neighbours: the position in
    // the string of the neighbour's mention (an atom symbol or a ring-closure digit).
    std::size_t keyA = 0, keyB = 0;
};

// A list of at most N entries inside the object.
template <typename T, int N>
class FixedList {
  public:
    int size() const noexcept { return FN; }
    bool full() const noexcept { return FN >= N; }
    void push_back(const T& v) noexcept { FData[static_cast<std::size_t>(FN++)] = v; }
    void pop_back() noexcept { --FN; }
    T& operator[](int i) noexcept { return FData[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const noexcept { return FData[static_cast<std::size_t>(i)]; }

  private:
    std::array<T, N> FData{};
    int FN = 0;
};

// A list without a bound (a Molecule of any size).
template <typename T>
class GrowingList {
  public:
    int size() const noexcept { return static_cast<int>(FData.size()); }
    static bool full() noexcept { return false; }
    void push_back(const T& v) { FData.push_back(v); }
    void pop_back() noexcept { FData.pop_back(); }
    T& operator[](int i) noexcept { return FData[static_cast<std::size_t>(i)]; }
    const T& operator[](int i) const noexcept { return FData[static_cast<std::size_t>(i)]; }

  private:
    std::vector<T> FData;
};

// Storage of the table: 63 atoms of at most ten bonds, bonds found through atom bit sets.
struct TableStorage {
    static constexpr bool Bounded = true;
    static constexpr std::uint32_t MaxMass = 255;
    FixedList<PAtom, kMaxAtoms> atoms;
    FixedList<PBond, kMaxBonds> bonds;
    std::array<std::uint64_t, kMaxAtoms> adj{};  // bit b of adj[a]: a and b are bonded

    bool HasBond(int a, int b) const { return ((adj[static_cast<std::size_t>(a)] >> b) & 1u) != 0; }
    void NoteBond(int a, int b) {
        adj[static_cast<std::size_t>(a)] |= std::uint64_t{1} << b;
        adj[static_cast<std::size_t>(b)] |= std::uint64_t{1} << a;
    }
};

// Storage of a Molecule: any number of atoms and bonds; each atom's bonds in a chain through
// the bond list, for the test of a ring closure against a bond that exists.
struct MoleculeStorage {
    static constexpr bool Bounded = false;
    static constexpr std::uint32_t MaxMass = 999;
    GrowingList<PAtom> atoms;
    GrowingList<PBond> bonds;
    std::vector<std::int32_t> head;  // per atom: its last bond end, -1 none
    std::vector<std::int32_t> next;  // per bond end (2k: at a, 2k+1: at b): the one before

    bool HasBond(int a, int b) const {
        if (static_cast<std::size_t>(a) >= head.size()) return false;
        for (std::int32_t e = head[static_cast<std::size_t>(a)]; e >= 0;
             e = next[static_cast<std::size_t>(e)]) {
            const PBond& bond = bonds[e / 2];
            if ((e % 2 == 0 ? bond.b : bond.a) == b) return true;
        }
        return false;
    }
    void NoteBond(int a, int b) {
        const auto need = static_cast<std::size_t>(atoms.size());
        if (head.size() < need) head.resize(need, -1);
        const std::int32_t k = bonds.size() - 1;  // the bond just added
        next.push_back(head[static_cast<std::size_t>(a)]);
        head[static_cast<std::size_t>(a)] = 2 * k;
        next.push_back(head[static_cast<std::size_t>(b)]);
        head[static_cast<std::size_t>(b)] = 2 * k + 1;
    }
};

template <typename Storage>
struct Parser {
    std::string_view s;
    std::size_t i = 0;
    Storage store;
    decltype(Storage::atoms)& atoms = store.atoms;
    decltype(Storage::bonds)& bonds = store.bonds;
    int natoms = 0;
    int nbonds = 0;
    bool stereo = false;
    bool atomClass = false;
    SmilesError err;

    // Open ring closures by number (0..99, then %(n) up to 99999).
    struct Ring {
        int number = -1;
        int atom = -1;
        int order = 0;  // 0 = unspecified
        char dir = 0;
        std::size_t pos = 0;  // for messages: the bond symbol, else the digit
        std::size_t key = 0;  // the digit
    };
    std::conditional_t<Storage::Bounded, FixedList<Ring, kMaxBonds>, GrowingList<Ring>> rings;

    Parser() = default;
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    bool Fail(std::size_t pos, const char* msg) {
        err.Position = pos;
        err.Message = msg;
        return false;
    }

    bool HasBond(int a, int b) const { return store.HasBond(a, b); }

    bool AddBond(int a, int b, int order, std::size_t pos, char dir = 0, std::size_t keyA = 0,
                 std::size_t keyB = 0) {
        if (a == b) return Fail(pos, "ring closure bonds an atom to itself");
        if (HasBond(a, b)) return Fail(pos, "two bonds between the same atoms");
        if (Storage::Bounded && (atoms[a].degree >= MaxConn || atoms[b].degree >= MaxConn))
            return Fail(pos, "an atom with more than 10 bonds");
        if (bonds.full()) return Fail(pos, "too many bonds");
        if (order == 0) order = (atoms[a].aromatic && atoms[b].aromatic) ? 4 : 1;
        PBond bond;
        bond.a = a;
        bond.b = b;
        bond.order = static_cast<std::uint8_t>(order);
        bond.dir = dir;
        bond.keyA = keyA;
        bond.keyB = keyB;
        bonds.push_back(bond);
        ++nbonds;
        ++atoms[a].degree;
        ++atoms[b].degree;
        store.NoteBond(a, b);
        return true;
    }

    bool NewAtom(const PAtom& at, std::size_t pos) {
        if (atoms.full()) return Fail(pos, "more than 63 atoms");
        atoms.push_back(at);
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
            case 'B':
                z = n == 'r' ? (len = 2, 35) : 5;
                break;
            case 'C':
                z = n == 'l' ? (len = 2, 17) : 6;
                break;
            case 'N':
                z = 7;
                break;
            case 'O':
                z = 8;
                break;
            case 'P':
                z = 15;
                break;
            case 'S':
                z = 16;
                break;
            case 'F':
                z = 9;
                break;
            case 'I':
                z = 53;
                break;
            case 'b':
                z = 5;
                arom = true;
                break;
            case 'c':
                z = 6;
                arom = true;
                break;
            case 'n':
                z = 7;
                arom = true;
                break;
            case 'o':
                z = 8;
                arom = true;
                break;
            case 'p':
                z = 15;
                arom = true;
                break;
            case 's':
                z = 16;
                arom = true;
                break;
            case '*':
                z = 0;
                break;
            default:
                return false;
        }
        at = PAtom{};
        at.z = static_cast<std::uint8_t>(z);
        at.weight = static_cast<std::uint16_t>(IntAtWeight(z));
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
                    case 'b':
                        z = 5;
                        break;
                    case 'c':
                        z = 6;
                        break;
                    case 'n':
                        z = 7;
                        break;
                    case 'o':
                        z = 8;
                        break;
                    case 'p':
                        z = 15;
                        break;
                    case 's':
                        z = 16;
                        break;
                    default:
                        break;
                }
                if (z >= 0) ++i;
            }
            at.aromatic = z >= 0;
        }
        if (z < 0) return Fail(i, "unknown element symbol");
        at.z = static_cast<std::uint8_t>(z);
        if (hasIso) {
            if (iso > Storage::MaxMass) return Fail(open + 1, "isotope mass number above 255");
            at.weight = static_cast<std::uint16_t>(iso);
            at.isotope = true;
        } else {
            at.weight = static_cast<std::uint16_t>(IntAtWeight(z));
        }
        // Chirality.
        if (i < s.size() && s[i] == '@') {
            stereo = true;
            at.chiral = 1;
            ++i;
            if (i < s.size() && s[i] == '@') {
                at.chiral = 2;
                ++i;
            } else if (i + 1 < s.size() &&
                       ((s[i] == 'T' && (s[i + 1] == 'H' || s[i + 1] == 'B')) ||
                        (s[i] == 'A' && s[i + 1] == 'L') || (s[i] == 'S' && s[i + 1] == 'P') ||
                        (s[i] == 'O' && s[i + 1] == 'H'))) {
                const bool tetrahedral = s[i] == 'T' && s[i + 1] == 'H';
                i += 2;
                std::uint32_t cls = 0;
                if (!ReadNumber(cls, 30)) return false;
                at.chiral =
                    tetrahedral && (cls == 1 || cls == 2) ? static_cast<std::uint8_t>(cls) : 3;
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
            at.charge =
                static_cast<std::int8_t>(sign == '+' ? static_cast<int>(q) : -static_cast<int>(q));
        }
        // Atom class.
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (i >= s.size() || !IsDigit(s[i])) return Fail(i, "atom class without a number");
            std::uint32_t cls = 0;
            if (!ReadNumber(cls, 99999999)) return false;
            atomClass = true;
            at.atomClass = cls;
        }
        if (i >= s.size() || s[i] != ']') {
            return Fail(i < s.size() ? i : open,
                        i < s.size() ? "unexpected character in bracket atom" : "unclosed '['");
        }
        ++i;
        return true;
    }

    // A ring-closure digit at Key (its position) after atom prev, with the bond symbol written
    // before it (order 0 and dir 0 when none).
    bool RingClosure(int number, int order, std::size_t pos, int prev, char dir, std::size_t Key) {
        for (int k = 0; k < rings.size(); ++k) {
            if (rings[k].number != number) continue;
            const Ring r = rings[k];
            rings[k] = rings[rings.size() - 1];
            rings.pop_back();
            if (r.order != 0 && order != 0 && r.order != order)
                return Fail(pos, "ring closure with two different bond orders");
            // A direction written at the closing digit points from prev to the ring's first
            // atom: from that atom to prev it is the other one.
            const char d = r.dir != 0 ? r.dir : (dir == '/' ? '\\' : dir == '\\' ? '/' : 0);
            return AddBond(r.atom, prev, order != 0 ? order : r.order, pos, d, 2 * r.key, 2 * Key);
        }
        if (rings.full()) return Fail(pos, "too many open rings");
        rings.push_back(Ring{number, prev, order, dir, pos, Key});
        return true;
    }

    bool Parse() {
        // Trim blanks around the string.
        std::size_t b = 0, e = s.size();
        while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
        while (e > b &&
               (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
            --e;
        i = b;
        const std::size_t end = e;
        s = s.substr(0, end);
        if (i >= end) return Fail(i, "empty SMILES");

        std::conditional_t<Storage::Bounded, FixedList<int, kMaxAtoms + 1>, GrowingList<int>> stack;
        std::conditional_t<Storage::Bounded, FixedList<std::size_t, kMaxAtoms + 1>,
                           GrowingList<std::size_t>>
            stackPos;
        int depth = 0;
        int prev = -1;
        int bondOrder = 0;  // 0 = none written
        char bondDir = 0;   // '/' or '\\' written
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
                    // Keys: at prev the new atom stands where it is written; at the new atom
                    // prev comes first (before a bracket hydrogen at 2 * pos + 1).
                    if (!AddBond(prev, cur, bondOrder, bondOrder != 0 ? bondPos : pos, bondDir,
                                 2 * pos, 2 * pos))
                        return false;
                } else if (bondOrder != 0) {
                    return Fail(bondPos, "bond without a preceding atom");
                }
                prev = cur;
                bondOrder = 0;
                bondDir = 0;
                dot = false;
                continue;
            }
            switch (c) {
                case '-':
                case '=':
                case '#':
                case ':':
                case '/':
                case '\\':
                case '$':
                    if (bondOrder != 0) return Fail(pos, "two bond symbols in a row");
                    if (prev < 0) return Fail(pos, "bond without a preceding atom");
                    if (c == '$') return Fail(pos, "quadruple bonds are not supported");
                    if (c == '/' || c == '\\') {
                        stereo = true;
                        bondDir = c;
                    }
                    bondOrder = c == '=' ? 2 : c == '#' ? 3 : c == ':' ? 4 : 1;
                    bondPos = pos;
                    ++i;
                    break;
                case '(':
                    if (prev < 0) return Fail(pos, "branch without a preceding atom");
                    if (bondOrder != 0) return Fail(pos, "bond symbol before a branch");
                    if (Storage::Bounded && depth >= kMaxAtoms)
                        return Fail(pos, "branches nested too deeply");
                    if (i + 1 < end && s[i + 1] == ')') return Fail(pos, "empty branch");
                    stack.push_back(prev);
                    stackPos.push_back(pos);
                    ++depth;
                    ++i;
                    break;
                case ')':
                    if (depth == 0) return Fail(pos, "')' without '('");
                    if (bondOrder != 0) return Fail(bondPos, "bond without a following atom");
                    prev = stack[--depth];
                    stack.pop_back();
                    stackPos.pop_back();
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
                    if (!RingClosure(static_cast<int>(number), bondOrder, bondOrder ? bondPos : pos,
                                     prev, bondDir, pos))
                        return false;
                    bondOrder = 0;
                    bondDir = 0;
                    break;
                }
                default:
                    if (IsDigit(c)) {
                        if (prev < 0) return Fail(pos, "ring closure without a preceding atom");
                        if (!RingClosure(c - '0', bondOrder, bondOrder ? bondPos : pos, prev,
                                         bondDir, pos))
                            return false;
                        bondOrder = 0;
                        bondDir = 0;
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
        if (rings.size() != 0) {
            std::size_t first = rings[0].pos;
            for (int k = 1; k < rings.size(); ++k)
                first = rings[k].pos < first ? rings[k].pos : first;
            return Fail(first, "unclosed ring");
        }
        return true;
    }
};

using detail::AromaticValence;

// Gives the aromatic bonds a Kekule structure, one aromatic system (atoms joined by aromatic
// bonds) at a time: a maximum matching over the atoms of the system that need a double bond.
// False when some system has none (or, in a Molecule, has more than 64 atoms); its bonds then
// stay aromatic (type 4). Systems are matched apart, their atoms in the order of the string,
// which gives the matching over the whole string.
template <typename P>
bool Kekulise(P& p) {
    const auto n = static_cast<std::size_t>(p.natoms);
    thread_local std::vector<int> valenceUsed, comp, start, members, local;
    thread_local std::vector<char> need;
    valenceUsed.assign(n, 0);
    bool anyAromatic = false;
    for (int k = 0; k < p.nbonds; ++k) {
        const PBond& b = p.bonds[k];
        const int v = b.order == 4 ? 1 : b.order;
        valenceUsed[static_cast<std::size_t>(b.a)] += v;
        valenceUsed[static_cast<std::size_t>(b.b)] += v;
        anyAromatic |= b.order == 4;
    }
    need.assign(n, 0);
    for (std::size_t a = 0; a < n; ++a) {
        const PAtom& at = p.atoms[static_cast<int>(a)];
        if (!at.aromatic) continue;
        anyAromatic = true;
        const int h = at.hcount > 0 ? at.hcount : 0;
        need[a] = AromaticValence(at.z, at.charge) - valenceUsed[a] - h >= 1;
    }
    if (!anyAromatic) return true;
    // Only bonds between two aromatic atoms take part; ':' between other atoms stays aromatic.
    auto inSystem = [&](const PBond& b) {
        return b.order == 4 && p.atoms[b.a].aromatic && p.atoms[b.b].aromatic;
    };
    comp.resize(n);
    for (std::size_t a = 0; a < n; ++a) comp[a] = static_cast<int>(a);
    auto find = [&](int x) {
        while (comp[static_cast<std::size_t>(x)] != x)
            x = comp[static_cast<std::size_t>(x)] =
                comp[static_cast<std::size_t>(comp[static_cast<std::size_t>(x)])];
        return x;
    };
    for (int k = 0; k < p.nbonds; ++k) {
        if (inSystem(p.bonds[k])) {
            const int ra = find(p.bonds[k].a), rb = find(p.bonds[k].b);
            // The smaller root stays: a system's root is its first atom.
            comp[static_cast<std::size_t>(ra > rb ? ra : rb)] = ra < rb ? ra : rb;
        }
    }
    // The atoms of each system in string order (a counting sort by root), and each atom's
    // place among them.
    start.assign(n + 1, 0);
    for (std::size_t a = 0; a < n; ++a)
        ++start[static_cast<std::size_t>(find(static_cast<int>(a))) + 1];
    for (std::size_t a = 1; a <= n; ++a) start[a] += start[a - 1];
    members.resize(n);
    local.resize(n);
    {
        thread_local std::vector<int> fill;
        fill.assign(start.begin(), start.end() - 1);
        for (std::size_t a = 0; a < n; ++a) {
            const auto r = static_cast<std::size_t>(find(static_cast<int>(a)));
            local[a] = fill[r] - start[r];
            members[static_cast<std::size_t>(fill[r]++)] = static_cast<int>(a);
        }
    }
    thread_local std::vector<detail::SmallMatching> matchings;
    thread_local std::vector<int> matchingOf;  // per root: its matching, -1 none, -2 failed
    matchingOf.assign(n, -1);
    matchings.clear();
    bool allFound = true;
    for (std::size_t r = 0; r < n; ++r) {
        const int size = start[r + 1] - start[r];
        if (size == 0) continue;
        std::uint64_t want = 0;
        bool any = false;
        for (int i = start[r]; i < start[r + 1]; ++i)
            any = any || need[static_cast<std::size_t>(members[static_cast<std::size_t>(i)])];
        if (!any) continue;
        if (size > detail::SmallMatching::N) {
            matchingOf[r] = -2;
            allFound = false;
            continue;
        }
        for (int i = start[r]; i < start[r + 1]; ++i)
            if (need[static_cast<std::size_t>(members[static_cast<std::size_t>(i)])])
                want |= std::uint64_t{1} << (i - start[r]);
        matchingOf[r] = static_cast<int>(matchings.size());
        matchings.emplace_back();
        matchings.back().Reset(size);
        (void)want;
    }
    for (int k = 0; k < p.nbonds; ++k) {
        const PBond& b = p.bonds[k];
        const auto r = static_cast<std::size_t>(find(b.a));
        if (!inSystem(b) || matchingOf[r] < 0) continue;
        if (need[static_cast<std::size_t>(b.a)] && need[static_cast<std::size_t>(b.b)])
            matchings[static_cast<std::size_t>(matchingOf[r])].AddEdge(
                local[static_cast<std::size_t>(b.a)], local[static_cast<std::size_t>(b.b)]);
    }
    for (std::size_t r = 0; r < n; ++r) {
        if (matchingOf[r] < 0) continue;
        detail::SmallMatching& m = matchings[static_cast<std::size_t>(matchingOf[r])];
        std::uint64_t want = 0;
        for (int i = start[r]; i < start[r + 1]; ++i)
            if (need[static_cast<std::size_t>(members[static_cast<std::size_t>(i)])])
                want |= std::uint64_t{1} << (i - start[r]);
        m.Solve(want);
        // A system keeps its aromatic bonds when one of its atoms that needs a double bond is
        // left unmatched.
        for (int i = start[r]; i < start[r + 1]; ++i) {
            if (((want >> (i - start[r])) & 1u) && m.Mate(i - start[r]) < 0) {
                matchingOf[r] = -2;
                allFound = false;
                break;
            }
        }
    }
    for (int k = 0; k < p.nbonds; ++k) {
        PBond& b = p.bonds[k];
        const auto r = static_cast<std::size_t>(find(b.a));
        if (!inSystem(b) || matchingOf[r] == -2) continue;
        if (matchingOf[r] == -1) {
            b.order = 1;  // a system without an atom that needs a double bond
            continue;
        }
        const detail::SmallMatching& m = matchings[static_cast<std::size_t>(matchingOf[r])];
        b.order =
            m.Mate(local[static_cast<std::size_t>(b.a)]) == local[static_cast<std::size_t>(b.b)]
                ? 2
                : 1;
    }
    return allFound;
}

}  // namespace

bool ReadSmiles(std::string_view Smiles, TCTab& Tab, SmilesError* Err,
                const SmilesReadParams& Params) {
    Parser<TableStorage> p;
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
        e.AtWeight = static_cast<std::uint8_t>(p.atoms[a].weight);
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
        if (!kekule)
            Params.OnWarning(
                "aromatic system without a Kekule structure: its bonds kept as aromatic");
        if (hLost)
            Params.OnWarning(
                "a bracket atom's hydrogen count differs from what the valence rules give");
        for (const std::int32_t a : UnexplainedValences(work))
            Params.OnWarning(UnexplainedValenceMessage(work, a));
    }

    Tab.Clear();
    for (std::int32_t a = 1; a <= work.NAtoms; ++a) Tab.AddAtom(work.AtomRef(a));
    return true;
}

namespace {

// The SMILES configuration of atom A turned to the Molecule's convention: seen from the
// hydrogen (when the atom carries one) or the first neighbour of its list, the rest in list
// order. The string's order is that of the keys; an even reordering keeps "@", an odd one
// turns it into "@@".
AtomStereo TurnedStereo(const Parser<MoleculeStorage>& p, const Molecule& Mol, std::int32_t A) {
    const PAtom& at = p.atoms[A];
    if (at.chiral != 1 && at.chiral != 2) return AtomStereo::None;
    // Keys in list order: the hydrogen first, then the neighbours as the list holds them. The
    // hydrogen stands in the text right after the atom; the lone pair of a three-connected
    // centre without hydrogen (a sulfoxide's S, a phosphine's P) after all its neighbours, as
    // RDKit reads it (the same as right after the atom when a neighbour comes before it).
    std::array<std::size_t, 8> keys{};
    int n = 0;
    const std::int32_t degree = Mol.Degree(A);
    const bool lonePair = at.hcount == 0 && degree == 3;
    const bool hydrogen = at.hcount == 1 || lonePair;
    if (hydrogen)
        keys[static_cast<std::size_t>(n++)] =
            lonePair ? std::numeric_limits<std::size_t>::max() : 2 * at.pos + 1;
    if (degree + (hydrogen ? 1 : 0) > 7) return AtomStereo::None;
    for (std::int32_t k = 0; k < degree; ++k) {
        const PBond& b = p.bonds[Mol.NeighborBond(A, k)];
        keys[static_cast<std::size_t>(n++)] = b.a == A ? b.keyA : b.keyB;
    }
    int inversions = 0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            inversions += keys[static_cast<std::size_t>(i)] > keys[static_cast<std::size_t>(j)];
    const bool anticlockwise = (at.chiral == 1) == (inversions % 2 == 0);
    return anticlockwise ? AtomStereo::Anticlockwise : AtomStereo::Clockwise;
}

}  // namespace

bool ReadSmiles(std::string_view Smiles, Molecule& Mol, SmilesError* Err,
                const SmilesReadParams& Params) {
    auto p = std::make_unique<Parser<MoleculeStorage>>();
    p->s = Smiles;
    if (!p->Parse()) {
        if (Err != nullptr) *Err = p->err;
        return false;
    }
    const bool kekule = Kekulise(*p);
    Mol.Clear();
    Mol.Reserve(p->natoms, p->nbonds);
    bool otherStereo = false;
    for (int a = 0; a < p->natoms; ++a) {
        const PAtom& at = p->atoms[a];
        MolAtom atom;
        atom.Element = at.z;
        atom.MassNumber = at.isotope ? at.weight : 0;
        atom.Charge = at.charge;
        atom.StatedHydrogens = at.bracket ? at.hcount : -1;
        atom.MapNumber = static_cast<std::int32_t>(at.atomClass);
        if (at.aromatic) atom.Flags |= kAtomAromatic;
        otherStereo = otherStereo || at.chiral == 3;
        Mol.AddAtom(atom);
        if (at.z == 0) Mol.SetAtomLabel(a, "*");
    }
    for (int k = 0; k < p->nbonds; ++k) {
        const PBond& b = p->bonds[k];
        const BondStereo mark =
            b.dir == '/' ? BondStereo::Up : (b.dir == '\\' ? BondStereo::Down : BondStereo::None);
        Mol.AddBond(b.a, b.b, b.order, mark);
    }
    Mol.UpdateAdjacency();
    for (int a = 0; a < p->natoms; ++a) Mol.Atom(a).Stereo = TurnedStereo(*p, Mol, a);
    Mol.UpdateImplicitHydrogens();
    if (Params.OnWarning) {
        if (otherStereo) Params.OnWarning("stereo classes other than @ and @@ dropped");
        if (!kekule)
            Params.OnWarning(
                "aromatic system without a Kekule structure: its bonds kept as aromatic");
    }
    return true;
}

}  // namespace qel
