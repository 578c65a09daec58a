// TCTab: hydrogen counting, molecular formula, chemical weight, atom and bond counts.
#include <array>
#include <cstdint>

#include <qel/ctab.h>
#include <qel/elements.h>
#include <qel/formula.h>

#include "ctab/conn.h"

namespace qel {

namespace {

// Standard valence by atomic number; 0 for the elements that have none.
constexpr std::array<std::uint8_t, 256> kStandardValence = [] {
    std::array<std::uint8_t, 256> v{};
    v[1] = 1;
    v[5] = 3;
    v[6] = 4;
    v[7] = 3;
    v[8] = 2;
    v[9] = 1;
    v[14] = 4;
    v[15] = 3;
    v[16] = 2;
    v[17] = 1;
    v[32] = 4;
    v[35] = 1;
    v[53] = 1;
    return v;
}();

// Elements that lead a molecular formula, in this order; the rest follow as they occur.
constexpr std::array<std::uint8_t, 10> kFormulaOrder{6, 1, 7, 8, 16, 15, 9, 17, 35, 53};


// Implicit hydrogens of atom Index (1..N) of the N atoms at Atoms[1..N]. Reads the atoms
// through raw spans: the formula of every record of a file runs this for every atom.
[[gnu::always_inline]] inline std::int32_t HydrogensOf(const CTElem* Atoms, std::int32_t N,
                                                       std::int32_t Index) noexcept {
    const CTElem& atom = Atoms[Index - 1];
    if (atom.AtNum == 1) return 0;
    const std::uint8_t* conn = atom.ConnTo.begin();
    const std::uint8_t* type = atom.TypConn.begin();
    const std::int32_t nb = detail::ConnCount(atom);
    std::int32_t explicitH = 0;
    std::int32_t bondSum = 0;
    std::int32_t aromatic = 0;
    for (std::int32_t k = 0; k < nb; ++k) {
        // A neighbour outside 1..N reads the atom itself, which is no hydrogen.
        const std::uint32_t nbr = conn[k] - 1u;
        explicitH += Atoms[nbr < static_cast<std::uint32_t>(N) ? nbr : Index - 1].AtNum == 1;
        const std::int32_t t = type[k];
        const bool arom = t == 4;  // counts 1 towards the bond sum
        bondSum += arom ? 1 : t;
        aromatic |= arom;
    }
    const std::int32_t valence = kStandardValence[atom.AtNum];
    if (valence > bondSum + aromatic) return valence - bondSum - aromatic + explicitH + atom.Charge;
    std::int32_t r = explicitH;
    if (atom.AtNum == 7) {
        // The nitrogen of an isocyanide cancels the hydrogen its terminal carbon receives.
        for (std::int32_t k = 0; k < nb; ++k) {
            const std::int32_t nbr = conn[k];
            if (type[k] == 3 && nbr >= 1 && nbr <= N && Atoms[nbr - 1].AtNum == 6 &&
                detail::ConnCount(Atoms[nbr - 1]) == 1) {
                r = -1;
            }
        }
    }
    if (atom.AtNum == 15 && bondSum == 4) ++r;
    return r;
}

}  // namespace

std::int32_t TCTab::NrHAtoms(std::int32_t Index) const noexcept {
    // A count past the table's size (set from outside) names no further atoms.
    const std::int32_t n = AtomsInTable();
    if (Index < 1 || Index > n) return 0;
    return HydrogensOf(FAtoms.begin(), n, Index);
}

std::int32_t TCTab::CalcMissingH() const noexcept {
    const std::int32_t n = AtomsInTable();
    std::int32_t h = 0;
    for (std::int32_t i = 1; i <= n; ++i) h += HydrogensOf(FAtoms.begin(), n, i);
    return h;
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
    // Implicit hydrogens (CalcMissingH), counted in the same pass; hydrogen atoms of the table
    // are counted through their neighbours, not as entries of their own.
    std::int32_t h = 0;
    const std::int32_t n = AtomsInTable();
    const CTElem* atoms = FAtoms.begin();
    for (std::int32_t i = 0; i < n; ++i) {
        const CTElem& atom = atoms[i];
        if (atom.AtNum == 1) continue;
        h += HydrogensOf(atoms, n, i + 1);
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
    // A count that does not fit the record's byte (only hydrogen can get there, through
    // charges) is refused like a formula with too many entries, rather than wrapped.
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
