// Molecule: atoms, bonds, neighbour lists, labels and data items.
#include <qel/elements.h>
#include <qel/molecule.h>
#include <qel/valence.h>

#include <algorithm>
#include <limits>

#include "support/blanks.h"

namespace qel {

// Empties the molecule for reuse; FStale marks the neighbour lists as out of date until
// UpdateAdjacency rebuilds them.
void Molecule::Clear() noexcept {
    Name.clear();
    Program.clear();
    Comment.clear();
    Dimension = 0;
    CoordUnit = CoordUnitType::cuUnknown;
    ChiralFlag = false;
    FAtoms.clear();
    FBonds.clear();
    FLabels.clear();
    FLabelText.clear();
    FItemCount = 0;  // the items' strings keep their buffers for the next record
    FStale = true;
}

std::int32_t Molecule::AddAtom(const MolAtom& Atom) {
    FAtoms.push_back(Atom);
    // A new atom never brings the label flag. A label exists only through SetAtomLabel, which adds
    // the text and sets the flag together.
    FAtoms.back().Flags &= static_cast<std::uint8_t>(~kAtomHasLabel);
    Touch();
    return static_cast<std::int32_t>(FAtoms.size()) - 1;
}

std::int32_t Molecule::AddBond(std::int32_t A, std::int32_t B, std::uint8_t Order,
                               BondStereo Stereo) {
    const std::int32_t n = AtomCount();
    // Out-of-range atoms, or a bond from an atom to itself, add nothing and return -1.
    if (A < 0 || A >= n || B < 0 || B >= n || A == B) return -1;
    FBonds.push_back(MolBond{A, B, Order, Stereo});
    Touch();
    return static_cast<std::int32_t>(FBonds.size()) - 1;
}

// Shrinking drops atoms and bonds from the end. FLabels stays sorted by atom, so popping from its
// back removes every label of a dropped atom, while their text stays in the pool. Bonds that still
// name dropped atoms are kept and skipped by UpdateAdjacency.
void Molecule::Resize(std::int32_t Atoms, std::int32_t Bonds) {
    FAtoms.resize(static_cast<std::size_t>(std::max(Atoms, 0)));
    FBonds.resize(static_cast<std::size_t>(std::max(Bonds, 0)));
    // Labels of atoms that are gone go with them.
    while (!FLabels.empty() && FLabels.back().Atom >= AtomCount()) FLabels.pop_back();
    Touch();
}

// There is no range check: B must be an existing bond index.
void Molecule::SetBondAtoms(std::int32_t B, std::int32_t A1, std::int32_t A2) noexcept {
    MolBond& bond = FBonds[static_cast<std::size_t>(B)];
    bond.A = A1;
    bond.B = A2;
    Touch();
}

// Only capacity changes and the contents stay as they are, so unlike the other edits there is no
// Touch.
void Molecule::Reserve(std::int32_t Atoms, std::int32_t Bonds) {
    FAtoms.reserve(static_cast<std::size_t>(std::max(Atoms, 0)));
    FBonds.reserve(static_cast<std::size_t>(std::max(Bonds, 0)));
}

// Builds all neighbour lists in one flat array: atom a's neighbours are FNbr[FStart[a]] up to
// FStart[a + 1], and FNbrBond holds each entry's bond index. Example: with three atoms and bonds
// 0-1 and 1-2, counting leaves FStart [0,0,1,2,1] and prefix sums give [0,0,1,3,4]. Placing then
// gives [0,1,3,4,4], and the final resize keeps [0,1,3,4], so atom 1 owns entries 1 and 2.
void Molecule::UpdateAdjacency() const {
    const std::size_t n = FAtoms.size();
    FStart.assign(n + 2, 0);
    // Counts at [a + 2], prefix sums turn them into starts at [a + 1], and placing each
    // entry at FStart[a + 1]++ leaves FStart[a] the start of atom a.
    std::size_t valid = 0;
    for (const MolBond& b : FBonds) {
        if (b.A < 0 || b.B < 0 || static_cast<std::size_t>(b.A) >= n ||
            static_cast<std::size_t>(b.B) >= n || b.A == b.B)
            continue;  // a bond a reader left unset is no edge
        ++FStart[static_cast<std::size_t>(b.A) + 2];
        ++FStart[static_cast<std::size_t>(b.B) + 2];
        ++valid;
    }
    for (std::size_t a = 2; a < n + 2; ++a) FStart[a] += FStart[a - 1];
    FNbr.resize(2 * valid);
    FNbrBond.resize(2 * valid);
    // This pass must skip exactly the bonds the counting pass skipped, or the placed entries would
    // not fit the counted room. Each atom's neighbours come out in bond order.
    for (std::size_t i = 0; i < FBonds.size(); ++i) {
        const MolBond& b = FBonds[i];
        if (b.A < 0 || b.B < 0 || static_cast<std::size_t>(b.A) >= n ||
            static_cast<std::size_t>(b.B) >= n || b.A == b.B)
            continue;
        const auto pa = static_cast<std::size_t>(FStart[static_cast<std::size_t>(b.A) + 1]++);
        FNbr[pa] = b.B;
        FNbrBond[pa] = static_cast<std::int32_t>(i);
        const auto pb = static_cast<std::size_t>(FStart[static_cast<std::size_t>(b.B) + 1]++);
        FNbr[pb] = b.A;
        FNbrBond[pb] = static_cast<std::int32_t>(i);
    }
    // The extra slot only served the shifted placement; FStart[n] is now 2 * valid, the end of the
    // last atom's entries.
    FStart.resize(n + 1);
    FStale = false;
}

// Does a linear scan of A's neighbours; returns -1 when either atom is out of range or no bond
// joins them.
std::int32_t Molecule::FindBond(std::int32_t A, std::int32_t B) const noexcept {
    if (A < 0 || A >= AtomCount() || B < 0 || B >= AtomCount()) return -1;
    const std::int32_t d = Degree(A);
    for (std::int32_t k = 0; k < d; ++k)
        if (Neighbor(A, k) == B) return NeighborBond(A, k);
    return -1;
}

// Fresh is called before Degree and BondOrder read the neighbour lists.
void Molecule::UpdateImplicitHydrogens() noexcept {
    Fresh();
    for (std::int32_t a = 0; a < AtomCount(); ++a) {
        MolAtom& atom = FAtoms[static_cast<std::size_t>(a)];
        // A stated count of 0 or more is copied as it stands; only a negative value asks the
        // valence model.
        if (atom.StatedHydrogens >= 0) {
            atom.ImplicitHydrogens = static_cast<std::uint8_t>(atom.StatedHydrogens);
            continue;
        }
        TValenceAtom v;
        v.AtNum = atom.Element;
        v.Charge = atom.Charge;
        v.Radical = atom.Radical;
        v.MdlValence = atom.Valence;
        const std::int32_t d = Degree(a);
        for (std::int32_t k = 0; k < d; ++k) {
            const std::int32_t order = BondOrder(a, k);
            // An aromatic bond (order 4) adds 1 to the sum and is also tallied apart; orders
            // outside 1 to 4 add nothing.
            v.AromaticBonds += order == 4;
            v.BondOrderSum += order == 4 ? 1 : (order >= 1 && order <= 3 ? order : 0);
        }
        atom.ImplicitHydrogens = static_cast<std::uint8_t>(ImplicitHydrogenCount(v).Count);
    }
}

// FLabels is sorted by atom, so the label is found by binary search; the flag check spares the
// search for unlabelled atoms.
std::string_view Molecule::AtomLabel(std::int32_t A) const noexcept {
    if (A < 0 || A >= AtomCount() || (Atom(A).Flags & kAtomHasLabel) == 0) return {};
    const auto it = std::lower_bound(FLabels.begin(), FLabels.end(), A,
                                     [](const Label& l, std::int32_t a) { return l.Atom < a; });
    if (it == FLabels.end() || it->Atom != A) return {};
    return std::string_view(FLabelText).substr(it->Offset, it->Length);
}

void Molecule::SetAtomLabel(std::int32_t A, std::string_view Text) {
    if (A < 0 || A >= AtomCount()) return;
    auto it = std::lower_bound(FLabels.begin(), FLabels.end(), A,
                               [](const Label& l, std::int32_t a) { return l.Atom < a; });
    MolAtom& atom = FAtoms[static_cast<std::size_t>(A)];
    // Empty text removes the label and clears the flag, so an empty label is never stored.
    if (Text.empty()) {
        if (it != FLabels.end() && it->Atom == A) FLabels.erase(it);
        atom.Flags &= static_cast<std::uint8_t>(~kAtomHasLabel);
        return;
    }
    // The text goes to the end of the pool; a replaced label's old text stays until Clear.
    const Label label{A, static_cast<std::uint32_t>(FLabelText.size()),
                      static_cast<std::uint32_t>(Text.size())};
    FLabelText.append(Text);
    // Replacing in place or inserting at the lower bound keeps FLabels sorted by atom.
    if (it != FLabels.end() && it->Atom == A)
        *it = label;
    else
        FLabels.insert(it, label);
    atom.Flags |= kAtomHasLabel;
}

// Slots past FItemCount are reused before a new one is added. Clearing the three strings keeps the
// previous record's text out while their buffers stay allocated.
MolDataItem& Molecule::AddDataItem() {
    if (FItemCount == FItems.size()) FItems.emplace_back();
    MolDataItem& item = FItems[FItemCount++];
    item.Header.clear();
    item.Name.clear();
    item.Value.clear();
    return item;
}

const std::string* Molecule::DataValue(std::string_view Name) const noexcept {
    for (const MolDataItem& item : DataItems())
        if (item.Name == Name) return &item.Value;
    return nullptr;
}

namespace {

// Uppercases only the ASCII letters of S, so Upper must already be in uppercase.
bool EqualsUpper(std::string_view S, std::string_view Upper) noexcept {
    if (S.size() != Upper.size()) return false;
    for (std::size_t i = 0; i < S.size(); ++i) {
        const char c = S[i] >= 'a' && S[i] <= 'z' ? static_cast<char>(S[i] - 32) : S[i];
        if (c != Upper[i]) return false;
    }
    return true;
}

}  // namespace

// Every matching item is tried, and the last one whose first value line converts wins; the result
// is 0 when none does.
std::int32_t MoleculeCASNr(const Molecule& Mol) noexcept {
    std::int32_t cas = 0;
    for (const MolDataItem& item : Mol.DataItems()) {
        // The header exactly "> <CAS_RN>" or "> <CASREGNR>", blanks around it allowed.
        const std::string_view h = detail::StripBlanks(item.Header);
        // At least 5 characters keep the tag non-empty: "> <CAS_RN>" gives tag substr(3, 6), which
        // is CAS_RN.
        if (h.size() < 5 || h.substr(0, 3) != "> <" || h.back() != '>') continue;
        const std::string_view tag = h.substr(3, h.size() - 4);
        if (!EqualsUpper(tag, "CAS_RN") && !EqualsUpper(tag, "CASREGNR")) continue;
        const std::string_view value =
            std::string_view(item.Value).substr(0, item.Value.find('\n'));
        std::int32_t number = 0;
        if (ConvertStrToCASNr(std::string(detail::StripBlanks(value)), number)) cas = number;
    }
    return cas;
}

}  // namespace qel
