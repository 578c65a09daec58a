// SMILES writer of the molecule model, any size: the picture the writer works on (folded
// hydrogens, aromatic atoms and bonds), atom text, and a depth-first walk from the ranks
// (canonical, smiles_canon_mol.cpp, or the input order) that writes ring closures, branches,
// "@"/"@@" and "/" "\\" as the reader of this library and other toolkits read them back.
#include <qel/analysis.h>
#include <qel/elements.h>
#include <qel/molecule_io.h>
#include <qel/stereo.h>
#include <qel/valence.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "analysis/symmetry.h"
#include "io/smiles_mol.h"
#include "io/smiles_mol_view.h"

namespace qel {

namespace detail {

void SmilesAromaticity(const Molecule& Mol, std::vector<std::uint8_t>& Atoms,
                       std::vector<std::uint8_t>& Bonds) {
    const auto atoms = static_cast<std::size_t>(Mol.AtomCount());
    const auto bonds = static_cast<std::size_t>(Mol.BondCount());
    // The perceived aromatic rings, whatever Kekule structure or marks the input gives them;
    // a molecule without a double or aromatic bond has none.
    bool unsaturated = false;
    for (const MolBond& b : Mol.Bonds()) unsaturated = unsaturated || b.Order == 2 || b.Order == 4;
    if (unsaturated) {
        thread_local MolAromaticity perceived;
        PerceiveAromaticity(Mol, perceived);
        Atoms.assign(perceived.Atoms.begin(), perceived.Atoms.end());
        Bonds.assign(perceived.Bonds.begin(), perceived.Bonds.end());
    } else {
        Atoms.assign(atoms, 0);
        Bonds.assign(bonds, 0);
    }
    // Bonds of order 4 that no Kekule structure replaced (an MDL aromatic bond outside the
    // perceived rings, an aromatic system of the input without one) stay aromatic with their
    // atoms; BuildView decides whether they can be written so.
    for (std::size_t b = 0; b < bonds; ++b) {
        const MolBond& bond = Mol.Bond(static_cast<std::int32_t>(b));
        if (bond.Order != 4) continue;
        Bonds[b] = 1;
        Atoms[static_cast<std::size_t>(bond.A)] = Atoms[static_cast<std::size_t>(bond.B)] = 1;
    }
    // An atom of an aromatic ring has an aromatic bond; an atom flagged without one is not.
    thread_local std::vector<std::uint8_t> hasBond;
    hasBond.assign(atoms, 0);
    for (std::size_t b = 0; b < bonds; ++b)
        if (Bonds[b])
            hasBond[static_cast<std::size_t>(Mol.Bond(static_cast<std::int32_t>(b)).A)] =
                hasBond[static_cast<std::size_t>(Mol.Bond(static_cast<std::int32_t>(b)).B)] = 1;
    for (std::size_t a = 0; a < atoms; ++a) Atoms[a] = Atoms[a] && hasBond[a];
}

}  // namespace detail

namespace {

using detail::MolSmilesView;

std::string_view Symbol(int z) {
    static const std::array<std::string, 104> symbols = [] {
        std::array<std::string, 104> s;
        for (int k = 1; k < 104; ++k) s[static_cast<std::size_t>(k)] = CElemSymb(k);
        return s;
    }();
    return z >= 1 && z <= 103 ? std::string_view(symbols[static_cast<std::size_t>(z)]) : "*";
}

bool OrganicSubset(int z) {
    switch (z) {
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
        case 15:
        case 16:
        case 17:
        case 35:
        case 53:
            return true;
        default:
            return false;
    }
}

// Lower-case symbols the reader takes: bare (b c n o p s) or in brackets (also se as te).
bool AromaticSymbol(int z, bool& Bare) {
    Bare = z == 5 || z == 6 || z == 7 || z == 8 || z == 15 || z == 16;
    return Bare || z == 33 || z == 34 || z == 52;
}

// An ordinary hydrogen atom: written as part of its neighbour's hydrogen count.
bool Foldable(const Molecule& m, std::int32_t a) {
    const MolAtom& at = m.Atom(a);
    if (at.Element != 1 || at.MassNumber != 0 || at.Charge != 0 || at.MapNumber != 0 ||
        at.Radical != 0 || m.Degree(a) != 1 || m.BondOrder(a, 0) != 1)
        return false;
    return m.AtomicNumber(m.Neighbor(a, 0)) != 1;
}

// Per atom of the written picture: what the text of the atom and its bonds says.
struct AtomFacts {
    std::int32_t Used = 0;        // valence of its written bonds, an aromatic bond counting 1
    std::int32_t PlainSum = 0;    // the same without the aromatic bonds
    std::int32_t Aromatic = 0;    // aromatic bonds
    std::int32_t Quadruple = 0;   // bonds of order 4 written as ':'
    bool DoubleInSystem = false;  // an aromatic bond of order 2
    bool OpenSystem = false;      // an aromatic bond of order 4 (no Kekule structure known)
};

AtomFacts Facts(const Molecule& m, const MolSmilesView& v, std::int32_t a) {
    AtomFacts f;
    for (std::int32_t k = 0; k < m.Degree(a); ++k) {
        if (!v.Written[static_cast<std::size_t>(m.Neighbor(a, k))]) continue;
        const std::int32_t b = m.NeighborBond(a, k);
        const int order = m.Bond(b).Order;
        if (v.AromaticBond[static_cast<std::size_t>(b)]) {
            ++f.Aromatic;
            f.DoubleInSystem = f.DoubleInSystem || order == 2;
            f.OpenSystem = f.OpenSystem || order == 4;
            continue;
        }
        const int w = order >= 1 && order <= 3 ? order : 1;
        f.PlainSum += w;
        f.Quadruple += order == 4;
    }
    f.Used = f.PlainSum + f.Aromatic;
    return f;
}

// The hydrogens a bare atom gets from the valence model; -1 when its bonds exceed every
// valence of the element (other toolkits then give it hydrogens of their own: "[P]" of PF6
// stays in brackets).
int ValenceModelHydrogens(int z, int sum, int aromaticBonds) {
    TValenceAtom v;
    v.AtNum = z;
    v.BondOrderSum = sum;
    v.AromaticBonds = aromaticBonds;
    const TImplicitHydrogens h = ImplicitHydrogenCount(v);
    return h.Unexplained ? -1 : h.Count;
}

// Whether a lower-case atom with H hydrogens written needs a double bond in the reader's
// Kekule structure.
bool NeedsDouble(int z, int q, const AtomFacts& f, int h) {
    return detail::AromaticValence(z, q) - f.Used - h >= 1;
}

// Fills the picture; false when the aromatic atoms cannot all be written in lower case so
// that the reader finds them again (the molecule is then written with its own bonds).
bool BuildView(const Molecule& m, bool kekule, MolSmilesView& v) {
    const std::int32_t n = m.AtomCount();
    v.Written.assign(static_cast<std::size_t>(n), 1);
    v.Hydrogens.assign(static_cast<std::size_t>(n), 0);
    for (std::int32_t a = 0; a < n; ++a)
        v.Hydrogens[static_cast<std::size_t>(a)] = m.Atom(a).ImplicitHydrogens;
    for (std::int32_t a = 0; a < n; ++a) {
        if (!Foldable(m, a)) continue;
        v.Written[static_cast<std::size_t>(a)] = 0;
        ++v.Hydrogens[static_cast<std::size_t>(m.Neighbor(a, 0))];
    }
    if (kekule) {
        v.AromaticAtom.assign(static_cast<std::size_t>(n), 0);
        v.AromaticBond.assign(static_cast<std::size_t>(m.BondCount()), 0);
        return true;
    }
    detail::SmilesAromaticity(m, v.AromaticAtom, v.AromaticBond);
    for (std::int32_t a = 0; a < n; ++a) {
        if (!v.AromaticAtom[static_cast<std::size_t>(a)]) continue;
        const MolAtom& at = m.Atom(a);
        bool bare = false;
        if (!AromaticSymbol(at.Element, bare)) return false;
        const AtomFacts f = Facts(m, v, a);
        if (f.Aromatic == 0) return false;
        const int h = v.Hydrogens[static_cast<std::size_t>(a)];
        if (!f.OpenSystem && NeedsDouble(at.Element, at.Charge, f, h) != f.DoubleInSystem)
            return false;
    }
    return true;
}

struct Writer {
    const Molecule* mol = nullptr;
    const MolSmilesView* view = nullptr;
    const std::vector<std::int32_t>* rank = nullptr;
    const StereoPerception* stereo = nullptr;
    std::string out;

    // Written neighbours of each atom sorted by rank, with the bonds to them.
    std::vector<std::int32_t> start, nbr, nbrBond;
    // Per neighbour slot: 1 tree edge to a child, 2 ring closure.
    std::vector<std::uint8_t> slotKind;
    std::vector<std::int32_t> parent, parentBond, preorder;
    std::vector<std::int32_t> chiral;     // 0 none, 1 "@", 2 "@@"
    std::vector<char> direction;          // per bond: '/' or '\\' from the earlier atom
    std::vector<std::int32_t> digitOf;    // per bond: its ring-closure digit while open
    std::vector<std::uint8_t> digitUsed;  // per digit
    std::vector<std::uint8_t> ringBond, seen;
    std::vector<std::int32_t> byRank, roots, part;
    struct Frame {
        std::int32_t Atom;
        std::size_t Slot;
        bool Close;  // a branch: ")" after it
    };
    std::vector<Frame> frames;
    std::vector<const DoubleBondStereo*> unitBuffer;

    void Adjacency() {
        const std::int32_t n = mol->AtomCount();
        start.assign(static_cast<std::size_t>(n) + 1, 0);
        nbr.clear();
        nbrBond.clear();
        for (std::int32_t a = 0; a < n; ++a) {
            const auto first = nbr.size();
            if (view->Written[static_cast<std::size_t>(a)])
                for (std::int32_t k = 0; k < mol->Degree(a); ++k) {
                    const std::int32_t b = mol->Neighbor(a, k);
                    if (!view->Written[static_cast<std::size_t>(b)]) continue;
                    nbr.push_back(b);
                    nbrBond.push_back(mol->NeighborBond(a, k));
                }
            // Sort the slots by the neighbour's rank (insertion sort: degrees are small).
            for (std::size_t i = first + 1; i < nbr.size(); ++i)
                for (std::size_t j = i;
                     j > first && (*rank)[static_cast<std::size_t>(nbr[j])] <
                                      (*rank)[static_cast<std::size_t>(nbr[j - 1])];
                     --j) {
                    std::swap(nbr[j], nbr[j - 1]);
                    std::swap(nbrBond[j], nbrBond[j - 1]);
                }
            start[static_cast<std::size_t>(a) + 1] = static_cast<std::int32_t>(nbr.size());
        }
        slotKind.assign(nbr.size(), 0);
    }

    std::size_t Begin(std::int32_t a) const {
        return static_cast<std::size_t>(start[static_cast<std::size_t>(a)]);
    }
    std::size_t End(std::int32_t a) const {
        return static_cast<std::size_t>(start[static_cast<std::size_t>(a) + 1]);
    }

    // The depth-first walk from Root: children in rank order, ring closures where a visited
    // atom other than the parent is met.
    void Plan(std::int32_t Root, std::int32_t& clock) {
        std::vector<Frame>& stack = frames;
        stack.assign(1, Frame{Root, Begin(Root), false});
        parent[static_cast<std::size_t>(Root)] = -1;
        preorder[static_cast<std::size_t>(Root)] = clock++;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.Slot == End(f.Atom)) {
                stack.pop_back();
                continue;
            }
            const std::size_t s = f.Slot++;
            const std::int32_t b = nbr[s], bond = nbrBond[s];
            if (bond == parentBond[static_cast<std::size_t>(f.Atom)]) continue;
            if (preorder[static_cast<std::size_t>(b)] >= 0) {
                if (!ringBond[static_cast<std::size_t>(bond)]) {
                    // Seen first from the later atom: mark the slot at both ends.
                    ringBond[static_cast<std::size_t>(bond)] = 1;
                    slotKind[s] = 2;
                    for (std::size_t t = Begin(b); t < End(b); ++t)
                        if (nbrBond[t] == bond) slotKind[t] = 2;
                }
                continue;
            }
            slotKind[s] = 1;
            parent[static_cast<std::size_t>(b)] = f.Atom;
            parentBond[static_cast<std::size_t>(b)] = bond;
            preorder[static_cast<std::size_t>(b)] = clock++;
            stack.push_back({b, Begin(b), false});
        }
    }

    // The atom's neighbours in the order the string gives them: the parent, the ring
    // closures (those closing first, then those opening, each by rank), the children.
    template <class F>
    void TextNeighbours(std::int32_t a, F&& visit) const {
        const std::int32_t p = parent[static_cast<std::size_t>(a)];
        if (p >= 0) visit(p, parentBond[static_cast<std::size_t>(a)]);
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t s = Begin(a); s < End(a); ++s) {
                if (slotKind[s] != 2) continue;
                const bool closes = preorder[static_cast<std::size_t>(nbr[s])] <
                                    preorder[static_cast<std::size_t>(a)];
                if (closes == (pass == 0)) visit(nbr[s], nbrBond[s]);
            }
        for (std::size_t s = Begin(a); s < End(a); ++s)
            if (slotKind[s] == 1) visit(nbr[s], nbrBond[s]);
    }

    void Chirality() {
        chiral.assign(static_cast<std::size_t>(mol->AtomCount()), 0);
        if (stereo == nullptr) return;
        for (const TetrahedralStereo& c : stereo->Centres) {
            if (c.State != StereoState::Specified) continue;
            const std::int32_t a = c.Atom;
            // The string's order: a hydrogen right after the parent (first without one); the
            // lone pair of a centre with three neighbours and no hydrogen last, as RDKit reads
            // it.
            std::array<std::int32_t, 5> listed{};
            int written = 0;
            TextNeighbours(a, [&](std::int32_t b, std::int32_t) {
                if (written < 5) listed[static_cast<std::size_t>(written)] = b;
                ++written;
            });
            std::array<std::int32_t, 4> text{};
            if (written == 4) {
                std::copy(listed.begin(), listed.begin() + 4, text.begin());
            } else if (written == 3) {
                const bool hydrogen = view->Hydrogens[static_cast<std::size_t>(a)] == 1;
                const bool afterParent = hydrogen && parent[static_cast<std::size_t>(a)] >= 0;
                text = !hydrogen ? std::array<std::int32_t, 4>{listed[0], listed[1], listed[2], -1}
                       : afterParent
                           ? std::array<std::int32_t, 4>{listed[0], -1, listed[1], listed[2]}
                           : std::array<std::int32_t, 4>{-1, listed[0], listed[1], listed[2]};
            } else {
                continue;
            }
            // Positions of the normalised neighbours in the string's order.
            std::array<int, 4> at{};
            bool ok = true;
            for (int i = 0; i < 4; ++i) {
                std::int32_t nb = c.Neighbors[static_cast<std::size_t>(i)];
                if (nb >= 0 && !view->Written[static_cast<std::size_t>(nb)]) nb = -1;
                const auto* hit = std::find(text.begin(), text.end(), nb);
                ok = ok && hit != text.end();
                at[static_cast<std::size_t>(i)] = static_cast<int>(hit - text.begin());
            }
            if (!ok) continue;
            int inversions = 0;
            for (int i = 0; i < 4; ++i)
                for (int j = i + 1; j < 4; ++j)
                    inversions += at[static_cast<std::size_t>(i)] > at[static_cast<std::size_t>(j)];
            // Seen from the string's first neighbour: clockwise is "@@".
            const bool clockwise = c.Clockwise != (inversions % 2 == 1);
            chiral[static_cast<std::size_t>(a)] = clockwise ? 2 : 1;
        }
    }

    // +1 when Sub lies "up" from End by the mark of their bond, -1 down.
    int Side(std::int32_t End, std::int32_t Sub, char mark) const {
        const bool subFirst =
            preorder[static_cast<std::size_t>(Sub)] < preorder[static_cast<std::size_t>(End)];
        return (mark == '/') != subFirst ? 1 : -1;
    }

    // Marks the single bonds around each specified double bond, in the order of the string.
    void Directions() {
        direction.assign(static_cast<std::size_t>(mol->BondCount()), 0);
        if (stereo == nullptr) return;
        std::vector<const DoubleBondStereo*>& units = unitBuffer;
        units.clear();
        for (const DoubleBondStereo& d : stereo->DoubleBonds)
            if (d.State == StereoState::Specified) units.push_back(&d);
        std::sort(units.begin(), units.end(), [&](const auto* x, const auto* y) {
            const auto key = [&](const DoubleBondStereo* d) {
                return std::min(preorder[static_cast<std::size_t>(d->Atoms[0])],
                                preorder[static_cast<std::size_t>(d->Atoms[1])]);
            };
            return key(x) < key(y);
        });
        for (const DoubleBondStereo* d : units) {
            int first = preorder[static_cast<std::size_t>(d->Atoms[0])] <
                                preorder[static_cast<std::size_t>(d->Atoms[1])]
                            ? 0
                            : 1;
            const std::int32_t f = d->Atoms[static_cast<std::size_t>(first)];
            const std::int32_t s = d->Atoms[static_cast<std::size_t>(1 - first)];
            std::int32_t subF = -1, subS = -1, bondF = -1, bondS = -1;
            Pick(f, s, subF, bondF);
            Pick(s, f, subS, bondS);
            if (bondF < 0 || bondS < 0) continue;
            char& markF = direction[static_cast<std::size_t>(bondF)];
            if (markF == 0) markF = '/';
            const int sideF = Side(f, subF, markF);
            const bool trans = (d->Trans != (d->Refs[static_cast<std::size_t>(first)] != subF)) !=
                               (d->Refs[static_cast<std::size_t>(1 - first)] != subS);
            const int sideS = trans ? -sideF : sideF;
            char& markS = direction[static_cast<std::size_t>(bondS)];
            if (markS == 0) markS = Side(s, subS, '/') == sideS ? '/' : '\\';
        }
    }

    // The single bond of End (not to Other) that carries its mark: one marked already, else
    // the parent's, else a child's, else a ring closure's.
    void Pick(std::int32_t End, std::int32_t Other, std::int32_t& Sub, std::int32_t& Bond) const {
        int best = 99;
        TextNeighbours(End, [&](std::int32_t b, std::int32_t bond) {
            const MolBond& mb = mol->Bond(bond);
            if (b == Other || mb.Order != 1) return;
            int score = direction[static_cast<std::size_t>(bond)] != 0 ? 0 : 3;
            if (score != 0) {
                if (b == parent[static_cast<std::size_t>(End)])
                    score = 1;
                else if (parent[static_cast<std::size_t>(b)] == End)
                    score = 2;
                // A ring bond of an aromatic atom (the exocyclic C=N of a benzothiazoline
                // imine) only when there is no other, as RDKit writes it too.
                if (view->AromaticBond[static_cast<std::size_t>(bond)]) score += 3;
            }
            if (score < best) {
                best = score;
                Sub = b;
                Bond = bond;
            }
        });
    }

    void AtomText(std::int32_t a) {
        const MolAtom& at = mol->Atom(a);
        const int z = at.Element;
        const bool low = view->AromaticAtom[static_cast<std::size_t>(a)] != 0;
        const int h = view->Hydrogens[static_cast<std::size_t>(a)];
        const int ch = chiral[static_cast<std::size_t>(a)];
        std::string_view sym = Symbol(z);
        bool bare = false;
        if (at.MassNumber == 0 && at.Charge == 0 && at.MapNumber == 0 && ch == 0) {
            const AtomFacts f = Facts(*mol, *view, a);
            if (z == 0) {
                bare = h == 0;
            } else if (low) {
                bool organic = false;
                AromaticSymbol(z, organic);
                const bool need = NeedsDouble(z, 0, f, 0);
                bare = organic && need == NeedsDouble(z, 0, f, h) &&
                       ValenceModelHydrogens(z, f.Used + (need ? 1 : 0), 0) == h;
            } else {
                bare = OrganicSubset(z) && ValenceModelHydrogens(z, f.PlainSum, f.Quadruple) == h;
            }
        }
        if (bare) {
            if (low)
                out += static_cast<char>(sym[0] - 'A' + 'a');
            else
                out += sym;
            if (low && sym.size() > 1) out += sym[1];
            return;
        }
        out += '[';
        if (at.MassNumber != 0) out += std::to_string(at.MassNumber);
        if (low) {
            out += static_cast<char>(sym[0] - 'A' + 'a');
            out += sym.substr(1);
        } else {
            out += sym;
        }
        if (ch != 0) out += ch == 1 ? "@" : "@@";
        if (h > 0) {
            out += 'H';
            if (h > 1) out += std::to_string(h);
        }
        if (at.Charge != 0) {
            out += at.Charge > 0 ? '+' : '-';
            const int q = at.Charge > 0 ? at.Charge : -at.Charge;
            if (q > 1) out += std::to_string(q);
        }
        if (at.MapNumber > 0) {
            out += ':';
            out += std::to_string(at.MapNumber);
        }
        out += ']';
    }

    void BondText(std::int32_t a, std::int32_t b, std::int32_t bond) {
        const char mark = direction[static_cast<std::size_t>(bond)];
        if (mark == 0 && view->AromaticBond[static_cast<std::size_t>(bond)]) return;
        if (mark != 0) {
            // The mark reads from the earlier atom of the string to the later one.
            const bool forward =
                preorder[static_cast<std::size_t>(a)] < preorder[static_cast<std::size_t>(b)];
            out += forward ? mark : (mark == '/' ? '\\' : '/');
            return;
        }
        switch (mol->Bond(bond).Order) {
            case 2:
                out += '=';
                return;
            case 3:
                out += '#';
                return;
            case 4:
                out += ':';
                return;
            default:
                if (view->AromaticAtom[static_cast<std::size_t>(a)] &&
                    view->AromaticAtom[static_cast<std::size_t>(b)])
                    out += '-';
        }
    }

    void Digit(std::int32_t d) {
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

    std::vector<std::int32_t> freedDigits;

    void EmitAtom(std::int32_t a) {
        AtomText(a);
        const std::size_t freed = freedDigits.size();
        // Ring closures in the order TextNeighbours gives them: closing, then opening.
        for (int pass = 0; pass < 2; ++pass)
            for (std::size_t s = Begin(a); s < End(a); ++s) {
                if (slotKind[s] != 2) continue;
                const std::int32_t b = nbr[s];
                const auto bond = static_cast<std::size_t>(nbrBond[s]);
                const bool closes =
                    preorder[static_cast<std::size_t>(b)] < preorder[static_cast<std::size_t>(a)];
                if (closes != (pass == 0)) continue;
                if (closes) {
                    Digit(digitOf[bond]);  // the bond symbol stands at the opening digit
                    freedDigits.push_back(digitOf[bond]);
                    continue;
                }
                std::size_t d = 1;
                while (d < digitUsed.size() && digitUsed[d]) ++d;
                if (d >= digitUsed.size()) digitUsed.resize(d + 1, 0);
                digitUsed[d] = 1;
                digitOf[bond] = static_cast<std::int32_t>(d);
                BondText(a, b, nbrBond[s]);
                Digit(static_cast<std::int32_t>(d));
            }
        // A digit closed here is free again only after this atom ("C12" never reads as a
        // closure and a new opening of the same number).
        for (std::size_t i = freed; i < freedDigits.size(); ++i)
            digitUsed[static_cast<std::size_t>(freedDigits[i])] = 0;
        freedDigits.resize(freed);
    }

    void Emit(std::int32_t Root) {
        std::vector<Frame>& stack = frames;
        stack.clear();
        EmitAtom(Root);
        stack.push_back({Root, Begin(Root), false});
        while (!stack.empty()) {
            Frame& f = stack.back();
            std::size_t s = f.Slot;
            while (s < End(f.Atom) && slotKind[s] != 1) ++s;
            if (s == End(f.Atom)) {
                if (f.Close) out += ')';
                stack.pop_back();
                continue;
            }
            std::size_t next = s + 1;
            while (next < End(f.Atom) && slotKind[next] != 1) ++next;
            f.Slot = s + 1;
            const bool branch = next < End(f.Atom);
            const std::int32_t a = f.Atom, b = nbr[s];
            if (branch) out += '(';
            BondText(a, b, nbrBond[s]);
            EmitAtom(b);
            stack.push_back({b, Begin(b), branch});
        }
    }
};

// The molecule as the string shows it: aromatic bonds as one kind of bond (order 4), whatever
// their Kekule structure.
struct WrittenGraph {
    const Molecule& M;
    const MolSmilesView& V;
    std::int32_t AtomCount() const { return M.AtomCount(); }
    std::int32_t Degree(std::int32_t a) const { return M.Degree(a); }
    std::int32_t Neighbor(std::int32_t a, std::int32_t k) const { return M.Neighbor(a, k); }
    std::int32_t BondOrder(std::int32_t a, std::int32_t k) const {
        return V.AromaticBond[static_cast<std::size_t>(M.NeighborBond(a, k))] ? 4
                                                                              : M.BondOrder(a, k);
    }
    std::int32_t AtomicNumber(std::int32_t a) const { return M.AtomicNumber(a); }
    std::int32_t Charge(std::int32_t a) const { return M.Charge(a); }
    std::int32_t MassNumber(std::int32_t a) const { return M.MassNumber(a); }
    std::int32_t ImplicitHydrogens(std::int32_t a) const { return M.ImplicitHydrogens(a); }
};

// Double bonds the string cannot carry: one in a ring written aromatic (a porphyrin's), and
// one whose two substituents at an end only the Kekule structure of the input tells apart
// (the ring carbons of fluorenone oxime): read back, neither is a stereo unit.
void DropUnwrittenDoubleBonds(const Molecule& Mol, const MolSmilesView& View,
                              StereoPerception& Stereo) {
    bool aromaticEnds = false;
    for (DoubleBondStereo& d : Stereo.DoubleBonds) {
        if (d.State != StereoState::Specified) continue;
        if (View.AromaticBond[static_cast<std::size_t>(d.Bond)]) {
            d.State = StereoState::Unspecified;
            continue;
        }
        for (int e = 0; e < 2; ++e) {
            const std::int32_t end = d.Atoms[static_cast<std::size_t>(e)];
            std::int32_t aromatic = 0;
            for (std::int32_t k = 0; k < Mol.Degree(end); ++k)
                aromatic += View.AromaticAtom[static_cast<std::size_t>(Mol.Neighbor(end, k))];
            aromaticEnds = aromaticEnds || aromatic >= 2;
        }
    }
    if (!aromaticEnds) return;
    thread_local std::vector<std::int32_t> classes;
    detail::SymmetryClasses(WrittenGraph{Mol, View}, classes);
    for (DoubleBondStereo& d : Stereo.DoubleBonds) {
        if (d.State != StereoState::Specified) continue;
        for (int e = 0; e < 2; ++e) {
            const std::int32_t end = d.Atoms[static_cast<std::size_t>(e)];
            const std::int32_t other = d.Atoms[static_cast<std::size_t>(1 - e)];
            std::int32_t first = -1;
            for (std::int32_t k = 0; k < Mol.Degree(end); ++k) {
                const std::int32_t nb = Mol.Neighbor(end, k);
                if (nb == other) continue;
                if (first >= 0 && classes[static_cast<std::size_t>(nb)] ==
                                      classes[static_cast<std::size_t>(first)])
                    d.State = StereoState::Unspecified;
                first = nb;
            }
        }
    }
}

// The string of the walk from one ranking.
std::string WriteRanked(const Molecule& Mol, const MolSmilesView& view,
                        const std::vector<std::int32_t>& rank, const StereoPerception* stereo,
                        bool canonical) {
    const std::int32_t n = Mol.AtomCount();
    thread_local Writer w;  // its buffers serve call after call
    w.mol = &Mol;
    w.view = &view;
    w.rank = &rank;
    w.stereo = stereo;
    w.out.clear();
    w.Adjacency();
    w.parent.assign(static_cast<std::size_t>(n), -1);
    w.parentBond.assign(static_cast<std::size_t>(n), -1);
    w.preorder.assign(static_cast<std::size_t>(n), -1);
    w.digitOf.assign(static_cast<std::size_t>(Mol.BondCount()), 0);
    w.digitUsed.clear();
    w.freedDigits.clear();
    w.ringBond.assign(static_cast<std::size_t>(Mol.BondCount()), 0);
    // Parts in rank order of their lowest atom; each starts at that atom, or when canonical
    // at its lowest-ranked atom among those with the fewest neighbours.
    std::vector<std::int32_t>& byRank = w.byRank;
    byRank.clear();
    for (std::int32_t a = 0; a < n; ++a)
        if (view.Written[static_cast<std::size_t>(a)]) byRank.push_back(a);
    std::sort(byRank.begin(), byRank.end(), [&](std::int32_t x, std::int32_t y) {
        return rank[static_cast<std::size_t>(x)] < rank[static_cast<std::size_t>(y)];
    });
    std::vector<std::int32_t>&roots = w.roots, &part = w.part;
    roots.clear();
    std::vector<std::uint8_t>& seen = w.seen;
    seen.assign(static_cast<std::size_t>(n), 0);
    for (const std::int32_t first : byRank) {
        if (seen[static_cast<std::size_t>(first)]) continue;
        part.assign(1, first);
        seen[static_cast<std::size_t>(first)] = 1;
        std::int32_t best = first;
        for (std::size_t i = 0; i < part.size(); ++i) {
            const std::int32_t a = part[i];
            const auto degree = [&](std::int32_t x) { return w.End(x) - w.Begin(x); };
            if (canonical &&
                (degree(a) < degree(best) ||
                 (degree(a) == degree(best) &&
                  rank[static_cast<std::size_t>(a)] < rank[static_cast<std::size_t>(best)])))
                best = a;
            for (std::size_t s = w.Begin(a); s < w.End(a); ++s)
                if (!seen[static_cast<std::size_t>(w.nbr[s])]) {
                    seen[static_cast<std::size_t>(w.nbr[s])] = 1;
                    part.push_back(w.nbr[s]);
                }
        }
        roots.push_back(best);
    }
    std::int32_t clock = 0;
    for (const std::int32_t r : roots) w.Plan(r, clock);
    w.Chirality();
    w.Directions();
    w.out.reserve(static_cast<std::size_t>(n) * 3);
    for (std::size_t i = 0; i < roots.size(); ++i) {
        if (i > 0) w.out += '.';
        w.Emit(roots[i]);
    }
    return w.out;
}

}  // namespace

std::string WriteSmiles(const Molecule& Mol, const MolSmilesParams& Params) {
    const std::int32_t n = Mol.AtomCount();
    if (n == 0) return {};
    thread_local MolSmilesView view;
    if (!BuildView(Mol, Params.Kekule, view)) BuildView(Mol, true, view);
    thread_local StereoPerception perception;
    const StereoPerception* stereo = nullptr;
    if (Params.Isomeric && StereoMayBeSpecified(Mol)) {
        PerceiveStereo(Mol, perception);
        DropUnwrittenDoubleBonds(Mol, view, perception);
        stereo = &perception;
    }
    thread_local std::vector<std::vector<std::int32_t>> rankings;
    if (!Params.Canonical) {
        rankings.resize(1);
        rankings[0].resize(static_cast<std::size_t>(n));
        for (std::int32_t a = 0; a < n; ++a) rankings[0][static_cast<std::size_t>(a)] = a;
        return WriteRanked(Mol, view, rankings[0], stereo, false);
    }
    // A tie that decides how a stereo unit is seen is tried every way, up to 64 more rankings.
    const std::size_t count = detail::CanonicalRanks(Mol, view, stereo, 64, rankings);
    std::string best = WriteRanked(Mol, view, rankings[0], stereo, true);
    for (std::size_t i = 1; i < count; ++i) {
        std::string s = WriteRanked(Mol, view, rankings[i], stereo, true);
        if (s.size() < best.size() || (s.size() == best.size() && s < best)) best.swap(s);
    }
    return best;
}

}  // namespace qel
