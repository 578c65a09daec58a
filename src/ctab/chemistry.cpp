// TCTab: hydrogen counting, molecular formula, chemical weight, atom and bond counts.
#include <qel/ctab.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/valence.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ctab/conn.h"

namespace qel {

namespace {

// Elements that lead a molecular formula, in this order; the rest follow as they occur.
constexpr std::array<std::uint8_t, 10> kFormulaOrder{6, 1, 7, 8, 16, 15, 9, 17, 35, 53};

// Valence data of atom Index (1..N) of the N atoms at Atoms[1..N], read through raw spans:
// the formula of every record of a file runs this for every atom. ExplicitH receives the
// number of neighbours that are hydrogen atoms.
[[gnu::always_inline]] inline TImplicitHydrogens ImplicitOf(const CTElem* Atoms, std::int32_t N,
                                                            std::int32_t Index,
                                                            std::int32_t& ExplicitH) noexcept {
    const CTElem& atom = Atoms[Index - 1];
    const std::uint8_t* conn = atom.ConnTo.begin();
    const std::uint8_t* type = atom.TypConn.begin();
    const std::int32_t nb = detail::ConnCount(atom);
    TValenceAtom v{atom.AtNum, atom.Charge, atom.Radical, 0, 0, atom.Valence};
    ExplicitH = 0;
    for (std::int32_t k = 0; k < nb; ++k) {
        // A neighbour outside 1..N reads the atom itself, which is no hydrogen.
        const std::uint32_t nbr = conn[k] - 1u;
        ExplicitH += Atoms[nbr < static_cast<std::uint32_t>(N) ? nbr : Index - 1].AtNum == 1;
        // Single, double and triple bonds count their order; aromatic bonds 1 (and the
        // model adds the Kekule double bond); query types count as single bonds.
        const std::int32_t t = type[k];
        v.BondOrderSum += t >= 1 && t <= 3 ? t : 1;
        v.AromaticBonds += t == 4;
    }
    return ImplicitHydrogenCount(v);
}

// Hydrogens on atom Index, explicit and implicit; 0 for a hydrogen atom.
[[gnu::always_inline]] inline std::int32_t HydrogensOf(const CTElem* Atoms, std::int32_t N,
                                                       std::int32_t Index) noexcept {
    if (Atoms[Index - 1].AtNum == 1) return 0;
    std::int32_t explicitH = 0;
    return ImplicitOf(Atoms, N, Index, explicitH).Count + explicitH;
}

// Every hydrogen of the N atoms: the implicit ones of every atom (a lone hydrogen atom
// carries one) and each hydrogen atom once, wherever it is bonded.
std::int32_t TotalHydrogens(const CTElem* Atoms, std::int32_t N) noexcept {
    std::int32_t h = 0;
    for (std::int32_t i = 1; i <= N; ++i) {
        std::int32_t explicitH = 0;
        h += ImplicitOf(Atoms, N, i, explicitH).Count + (Atoms[i - 1].AtNum == 1);
    }
    return h;
}

}  // namespace

std::int32_t TCTab::NrHAtoms(std::int32_t Index) const noexcept {
    // A count past the table's size (set from outside) names no further atoms.
    const std::int32_t n = AtomsInTable();
    if (Index < 1 || Index > n) return 0;
    return HydrogensOf(FAtoms.begin(), n, Index);
}

std::int32_t TCTab::CalcMissingH() const noexcept {
    return TotalHydrogens(FAtoms.begin(), AtomsInTable());
}

std::vector<TFormulaAtom> FormulaAtoms(const TCTab& Tab) {
    const std::int32_t n = Tab.AtomsInTable();
    const CTElem* atoms = &Tab.AtomRef(1);
    std::vector<TFormulaAtom> out(static_cast<std::size_t>(n));
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& a = atoms[i - 1];
        std::int32_t explicitH = 0;
        out[static_cast<std::size_t>(i - 1)] =
            TFormulaAtom{a.AtNum, a.AtWeight, a.Charge, ImplicitOf(atoms, n, i, explicitH).Count};
    }
    return out;
}

std::string UnexplainedValenceMessage(const TCTab& Tab, std::int32_t Index) {
    const CTElem& e = Tab.AtomRef(Index);
    std::int32_t order = 0;
    for (std::int32_t k = 1; k <= MaxConn && e.ConnTo[k] != 0; ++k) {
        const std::int32_t t = e.TypConn[k];
        order += t >= 1 && t <= 3 ? t : 1;
    }
    const std::string symbol = CElemSymb(e.AtNum);
    std::string m = "atom " + std::to_string(Index) + " (" + (symbol.empty() ? "?" : symbol) +
                    "): bond orders " + std::to_string(order) + ", charge " +
                    std::to_string(e.Charge);
    if (e.Radical != 0) m += ", radical " + std::to_string(e.Radical);
    if (e.Valence != 0) m += ", valence field " + std::to_string(e.Valence);
    return m + " -- a valence the valence model cannot explain; no implicit hydrogens";
}

TComposition TableComposition(const TCTab& Tab) { return ComposeAtoms(FormulaAtoms(Tab)); }

std::vector<std::int32_t> UnexplainedValences(const TCTab& Tab) {
    const std::int32_t n = Tab.AtomsInTable();
    const CTElem* atoms = &Tab.AtomRef(1);
    std::vector<std::int32_t> out;
    for (std::int32_t i = 1; i <= n; ++i) {
        std::int32_t explicitH = 0;
        if (ImplicitOf(atoms, n, i, explicitH).Unexplained) out.push_back(i);
    }
    return out;
}

bool TCTab::CalcMolecularFormula(TFormulaRec& Formula) const {
    struct Entry {
        std::uint8_t AtNum;
        std::uint8_t AtWgt;
        std::int32_t Count;
    };
    std::array<Entry, MaxFormulaEntries> work;
    // First entry of each atomic number; entries of further isotopes of it follow later.
    std::array<std::int8_t, 256> first;
    first.fill(-1);
    std::int32_t used = 0;
    bool ok = true;
    // Every hydrogen (CalcMissingH) forms one entry of mass number 1; hydrogen atoms of the
    // table are counted there, not as entries of their own.
    const std::int32_t n = AtomsInTable();
    const CTElem* atoms = FAtoms.begin();
    const std::int32_t h = TotalHydrogens(atoms, n);
    for (std::int32_t i = 0; i < n; ++i) {
        const CTElem& atom = atoms[i];
        if (atom.AtNum == 1) continue;
        std::int32_t k = first[atom.AtNum];
        if (k >= 0) {
            while (k < used && (work[k].AtNum != atom.AtNum || work[k].AtWgt != atom.AtWeight))
                ++k;
            if (k < used) {
                ++work[k].Count;
                continue;
            }
        }
        if (used < MaxFormulaEntries) {
            if (first[atom.AtNum] < 0) first[atom.AtNum] = static_cast<std::int8_t>(used);
            work[used++] = Entry{atom.AtNum, atom.AtWeight, 1};
        } else {
            ok = false;
        }
    }
    // Hydrogen takes an entry of its own when there is any.
    if (h > 0 && used == MaxFormulaEntries) ok = false;
    // A count that does not fit the record's byte is refused like a formula with too many
    // entries, rather than wrapped.
    if (h > 255) ok = false;
    for (std::int32_t k = 0; k < used; ++k) {
        if (work[k].Count > 255) ok = false;
    }
    if (!ok) return false;

    std::array<bool, MaxFormulaEntries> written{};
    Formula.NumAtoms = 0;
    auto append = [&](std::int32_t k) {
        const std::int32_t pos = ++Formula.NumAtoms;
        Formula.AtNum[pos] = work[k].AtNum;
        Formula.AtWgt[pos] = work[k].AtWgt;
        Formula.AtCnt[pos] = static_cast<std::uint8_t>(work[k].Count);
        written[k] = true;
    };
    for (const std::uint8_t z : kFormulaOrder) {
        if (z == 1 && h > 0) {
            const std::int32_t pos = ++Formula.NumAtoms;
            Formula.AtNum[pos] = 1;
            Formula.AtWgt[pos] = 1;
            Formula.AtCnt[pos] = static_cast<std::uint8_t>(h);
        }
        if (first[z] < 0) continue;
        for (std::int32_t k = first[z]; k < used; ++k) {
            if (work[k].AtNum == z) append(k);
        }
    }
    for (std::int32_t k = 0; k < used; ++k) {
        if (!written[k] && work[k].AtNum != 0) append(k);
    }
    return true;
}

double TCTab::CalcChemMolWeight() const noexcept {
    double w = CalcMissingH() * ChemAtWeight(1);
    for (std::int32_t i = 1; i <= NAtoms; ++i) {
        if (FAtoms[i].AtNum != 1) w += ChemAtWeight(FAtoms[i].AtNum);
    }
    return w;
}

std::int32_t TCTab::AtomCount(std::uint8_t AtNum) const noexcept {
    std::int32_t n = 0;
    for (std::int32_t i = 1; i <= NAtoms; ++i) {
        if (FAtoms[i].AtNum == AtNum) ++n;
    }
    return n;
}

std::int32_t TCTab::MaxNBonds(std::int32_t& Atom) const noexcept {
    std::int32_t best = 0;
    for (std::int32_t i = 1; i <= NAtoms; ++i) {
        std::int32_t n = 0;
        for (const std::uint8_t nbr : FAtoms[i].ConnTo) {
            if (nbr != 0) ++n;
        }
        if (n > best) {
            best = n;
            Atom = i;
        }
    }
    return best;
}

bool TCTab::ContainsUnconnectedAtom() const noexcept {
    for (std::int32_t i = 1; i <= NAtoms; ++i) {
        bool connected = false;
        for (const std::uint8_t nbr : FAtoms[i].ConnTo) {
            if (nbr != 0) {
                connected = true;
                break;
            }
        }
        if (!connected) return true;
    }
    return false;
}

void TCTab::RemoveHydrogen() noexcept {
    std::int32_t i = 1;
    while (i <= NAtoms) {
        if (FAtoms[i].AtNum == 1) {
            const std::int32_t before = NAtoms;
            DeleteAtom(i);
            if (NAtoms >= before) ++i;  // never loop on an atom that would not go
        } else {
            ++i;
        }
    }
}

}  // namespace qel
