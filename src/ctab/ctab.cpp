// TCTab state, per-atom access, edits, notification and CAS number.
#include <cstring>
#include <type_traits>

#include <qel/ctab.h>
#include <qel/elements.h>
#include <qel/support.h>

#include "ctab/conn.h"

namespace qel {

namespace {

// Highest atomic number SetAtNum accepts; values outside 1..kMaxAtNum leave the atom as it was and
// send no notification.
constexpr std::uint8_t kMaxAtNum = 103;

// One static default-built entry, handed out by reference so GetAtomEntries can return a cleared
// atom for an index InRange rejects.
const CTElem& ClearedEntry() noexcept {
    static const CTElem cleared{};
    return cleared;
}

// Neighbour slots are numbered from 1 to MaxConn and coordinate axes from 1 to 3; accessors use
// these checks to return 0 or ignore a set.
bool SlotInRange(std::int32_t Slot) noexcept { return Slot >= 1 && Slot <= MaxConn; }
bool AxisInRange(std::int32_t Axis) noexcept { return Axis >= 1 && Axis <= 3; }

// Copies every field but DispWord.
void CopyAtomData(CTElem& Dest, const CTElem& Src) noexcept {
    // The destination's DispWord is saved before the whole-entry assignment and written back after
    // it, so it survives the copy.
    const std::uint32_t disp = Dest.DispWord;
    Dest = Src;
    Dest.DispWord = disp;
}

// Keeps the first entry of each neighbour, packs the list towards slot 1 in its order and
// empties the freed slots at the end. Conn/Typ hold Count entries (0 = empty); at most
// MaxConn survivors are written to Atom.
void PackUnique(CTElem& Atom, const std::uint8_t* Conn, const std::uint8_t* Typ,
                std::int32_t Count) noexcept {
    // Zero-filled so that every slot past the survivors comes out empty. Example: Conn {3,0,5,3,7}
    // yields 3,5,7, with 3 keeping the type of its first entry.
    std::uint8_t outConn[MaxConn] = {};
    std::uint8_t outTyp[MaxConn] = {};
    std::int32_t n = 0;
    // The n < MaxConn test stops after MaxConn survivors; later entries are dropped.
    for (std::int32_t k = 0; k < Count && n < MaxConn; ++k) {
        const std::uint8_t c = Conn[k];
        if (c == 0) continue;
        bool seen = false;
        for (std::int32_t m = 0; m < n; ++m) {
            if (outConn[m] == c) {
                seen = true;
                break;
            }
        }
        if (seen) continue;
        outConn[n] = c;
        outTyp[n] = Typ[k];
        ++n;
    }
    // All MaxConn slots are written, so slots after the last survivor are cleared as well.
    for (std::int32_t s = 1; s <= MaxConn; ++s) {
        Atom.ConnTo[s] = outConn[s - 1];
        Atom.TypConn[s] = outTyp[s - 1];
    }
}

}  // namespace

void ClearCTElem(CTElem& Atom) noexcept { Atom = CTElem{}; }

// Clears every entry of FAtoms, not only those below NAtoms.
TCTab::TCTab(TComponent* AOwner) : TComponent(AOwner) {
    for (auto& atom : FAtoms) ClearCTElem(atom);
}

// ---- whole table --------------------------------------------------------------------------

void TCTab::Clear() {
    NAtoms = 0;
    StrucName.clear();
    FCASNr = 0;
    CoordUnit = CoordUnitType::cuUnknown;
    GridMapping = TGridMapping{};
    ChiralFlag = false;
    FNStereo = 0;
    // One block copy of a cleared table: readers clear once per record.
    static_assert(std::is_trivially_copyable_v<TAtomTable>);
    static const TAtomTable kCleared{};
    std::memcpy(static_cast<void*>(&FAtoms), &kCleared, sizeof FAtoms);
    // Notifies after the reset, like the single-field setters.
    Changed();
}

void TCTab::ClearAttributes() {
    // Only the first NAtoms entries are reset, and no change is notified.
    for (std::int32_t i = 1; i <= NAtoms; ++i) FAtoms[i].Attrib = 0;
}

// A self-copy skips the copy but still notifies. All MaxAtoms entries are copied, including those
// past NAtoms, each keeping this table's DispWord. Only the first FNStereo stereo marks are
// copied.
void TCTab::CopyFrom(const TCTab& Source) {
    if (&Source != this) {
        NAtoms = Source.NAtoms;
        StrucName = Source.StrucName;
        CoordUnit = Source.CoordUnit;
        GridMapping = Source.GridMapping;
        ChiralFlag = Source.ChiralFlag;
        FCASNr = Source.FCASNr;
        for (std::int32_t i = 1; i <= MaxAtoms; ++i) CopyAtomData(FAtoms[i], Source.FAtoms[i]);
        FNStereo = Source.FNStereo;
        for (std::int32_t k = 0; k < FNStereo; ++k) FStereo[k] = Source.FStereo[k];
    }
    Changed();
}

void TCTab::Changed() {
    if (OnChange) OnChange(this);
}

void TCTab::Assign(TPersistent* Source) {
    // Another TCTab is copied field by field; any other source goes to the base class.
    if (auto* other = dynamic_cast<TCTab*>(Source)) {
        CopyFrom(*other);
        return;
    }
    TPersistent::Assign(Source);
}

// ---- per-atom access ----------------------------------------------------------------------

std::uint8_t TCTab::GetAtNum(std::int32_t Index) const noexcept {
    return InRange(Index) ? FAtoms[Index].AtNum : 0;
}

void TCTab::SetAtNum(std::int32_t Index, std::uint8_t Value) {
    // Rejects 0 and numbers above kMaxAtNum. The other setters accept any value in their field's
    // type.
    if (!InRange(Index) || Value < 1 || Value > kMaxAtNum) return;
    FAtoms[Index].AtNum = Value;
    Changed();
}

std::uint8_t TCTab::GetAtWeight(std::int32_t Index) const noexcept {
    return InRange(Index) ? FAtoms[Index].AtWeight : 0;
}

void TCTab::SetAtWeight(std::int32_t Index, std::uint8_t Value) {
    if (!InRange(Index)) return;
    FAtoms[Index].AtWeight = Value;
    Changed();
}

std::uint8_t TCTab::GetAtFlag(std::int32_t Index) const noexcept {
    return InRange(Index) ? FAtoms[Index].AtFlag : 0;
}

void TCTab::SetAtFlag(std::int32_t Index, std::uint8_t Value) {
    if (!InRange(Index)) return;
    FAtoms[Index].AtFlag = Value;
    Changed();
}

std::uint8_t TCTab::GetAttrib(std::int32_t Index) const noexcept {
    return InRange(Index) ? FAtoms[Index].Attrib : 0;
}

void TCTab::SetAttrib(std::int32_t Index, std::uint8_t Value) {
    if (!InRange(Index)) return;
    FAtoms[Index].Attrib = Value;
    Changed();
}

std::int8_t TCTab::GetCharge(std::int32_t Index) const noexcept {
    return InRange(Index) ? FAtoms[Index].Charge : 0;
}

void TCTab::SetCharge(std::int32_t Index, std::int8_t Value) {
    if (!InRange(Index)) return;
    FAtoms[Index].Charge = Value;
    Changed();
}

std::uint8_t TCTab::GetConnTo(std::int32_t Index, std::int32_t Slot) const noexcept {
    return InRange(Index) && SlotInRange(Slot) ? FAtoms[Index].ConnTo[Slot] : 0;
}

void TCTab::SetConnTo(std::int32_t Index, std::int32_t Slot, std::uint8_t Value) {
    if (!InRange(Index) || !SlotInRange(Slot)) return;
    FAtoms[Index].ConnTo[Slot] = Value;
    Changed();
}

std::uint8_t TCTab::GetTypConn(std::int32_t Index, std::int32_t Slot) const noexcept {
    return InRange(Index) && SlotInRange(Slot) ? FAtoms[Index].TypConn[Slot] : 0;
}

void TCTab::SetTypConn(std::int32_t Index, std::int32_t Slot, std::uint8_t Value) {
    if (!InRange(Index) || !SlotInRange(Slot)) return;
    FAtoms[Index].TypConn[Slot] = Value;
    Changed();
}

float TCTab::GetCoords(std::int32_t Index, std::int32_t Slot) const noexcept {
    return InRange(Index) && AxisInRange(Slot) ? FAtoms[Index].Coords[Slot] : 0.0f;
}

void TCTab::SetCoords(std::int32_t Index, std::int32_t Slot, float Value) {
    if (!InRange(Index) || !AxisInRange(Slot)) return;
    FAtoms[Index].Coords[Slot] = Value;
    Changed();
}

CTElem TCTab::GetAtomEntries(std::int32_t Index) const noexcept {
    // Returns a copy. For a bad index it returns the shared cleared entry, never a table entry.
    return InRange(Index) ? FAtoms[Index] : ClearedEntry();
}

void TCTab::SetAtomEntries(std::int32_t Index, const CTElem& Atom) {
    if (!InRange(Index)) return;
    FAtoms[Index] = Atom;
    Changed();
}

std::uint8_t TCTab::GetRadical(std::int32_t Index) const noexcept {
    return InRange(Index) ? FAtoms[Index].Radical : 0;
}

void TCTab::SetRadical(std::int32_t Index, std::uint8_t Value) {
    if (!InRange(Index)) return;
    FAtoms[Index].Radical = Value;
    Changed();
}

// ---- bond stereo marks --------------------------------------------------------------------

std::int32_t TCTab::FindStereo(std::int32_t A, std::int32_t B) const noexcept {
    // Linear search that matches a mark in either direction. Returns its index, or -1 when there
    // is none.
    for (std::int32_t k = 0; k < FNStereo; ++k) {
        const StereoMark& m = FStereo[static_cast<std::size_t>(k)];
        if ((m.From == A && m.To == B) || (m.From == B && m.To == A)) return k;
    }
    return -1;
}

void TCTab::PutStereo(std::int32_t A, std::int32_t B, std::uint8_t Code) noexcept {
    std::int32_t k = FindStereo(A, B);
    if (Code == 0) {
        // Removal moves the last mark into the hole, so marks do not keep their order.
        if (k >= 0) FStereo[static_cast<std::size_t>(k)] = FStereo[static_cast<std::size_t>(--FNStereo)];
        return;
    }
    if (k < 0) {
        // When the table is full, a new mark is dropped without notice.
        if (FNStereo >= MaxStereoMarks) return;
        k = FNStereo++;
    }
    // A is always stored as From. Example: mark (3,5,1) followed by PutStereo(5,3,2) becomes
    // (5,3,2).
    FStereo[static_cast<std::size_t>(k)] = {static_cast<std::uint8_t>(A),
                                            static_cast<std::uint8_t>(B), Code};
}

std::uint8_t TCTab::GetBondStereo(std::int32_t A, std::int32_t B) const noexcept {
    if (!InRange(A) || !InRange(B)) return 0;
    const std::int32_t k = FindStereo(A, B);
    if (k < 0) return 0;
    const StereoMark& m = FStereo[static_cast<std::size_t>(k)];
    // A mark is reported only when it is asked for from its From atom; the reversed query returns
    // 0.
    return m.From == A ? m.Code : 0;
}

void TCTab::SetBondStereo(std::int32_t A, std::int32_t B, std::uint8_t Code) {
    if (!InRange(A) || !InRange(B) || A == B) return;
    // A mark needs a bond listed by either atom.
    if (CheckConnect(A, B) == 0 && CheckConnect(B, A) == 0) return;
    PutStereo(A, B, Code);
    Changed();
}

// ---- connectivity -------------------------------------------------------------------------

std::int32_t TCTab::GetNBonds(std::int32_t Index) const noexcept {
    return InRange(Index) ? detail::ConnCount(FAtoms[Index]) : 0;
}

// Scans slots 1..GetNBonds(A), which relies on lists packed towards slot 1, as PackUnique and
// RemoveNeighbour leave them. If B appears twice, the later slot's type wins. 0 means not bonded.
std::uint8_t TCTab::CheckConnect(std::int32_t A, std::int32_t B) const noexcept {
    if (!InRange(A)) return 0;
    const CTElem& a = FAtoms[A];
    const std::int32_t n = GetNBonds(A);
    std::uint8_t type = 0;
    for (std::int32_t k = 1; k <= n; ++k) {
        if (a.ConnTo[k] == B) type = a.TypConn[k];
    }
    return type;
}

namespace {
// Removes every entry naming Neighbour from Atom's list, packing the rest towards slot 1.
bool RemoveNeighbour(CTElem& Atom, std::uint8_t Neighbour) noexcept {
    bool removed = false;
    // out trails k, so kept entries slide down over the removed ones in their original order.
    std::int32_t out = 1;
    for (std::int32_t k = 1; k <= MaxConn; ++k) {
        if (Atom.ConnTo[k] == Neighbour) {
            removed = true;
            continue;
        }
        Atom.ConnTo[out] = Atom.ConnTo[k];
        Atom.TypConn[out] = Atom.TypConn[k];
        ++out;
    }
    for (; out <= MaxConn; ++out) {
        Atom.ConnTo[out] = 0;
        Atom.TypConn[out] = 0;
    }
    return removed;
}
}  // namespace

bool TCTab::MakeConnection(std::int32_t A, std::int32_t B, std::uint8_t T) noexcept {
    if (!InRange(A) || !InRange(B)) return false;
    // A nonzero T enters the bond in both lists. T == 0 removes it from both lists and drops its
    // stereo mark, and the result tells whether either list had it.
    if (T != 0) {
        // An atom is never bonded to itself.
        if (A == B) return false;
        EnterConn(A, B, T);
        EnterConn(B, A, T);
        return true;
    }
    const bool fromA = RemoveNeighbour(FAtoms[A], static_cast<std::uint8_t>(B));
    const bool fromB = RemoveNeighbour(FAtoms[B], static_cast<std::uint8_t>(A));
    PutStereo(A, B, 0);
    return fromA || fromB;
}

// Makes every listed bond i→n also appear as n→i, with i's type copied over. Raw spans are
// 0-based, so atoms[i-1] is atom i.
void TCTab::MakeSymmetricConnections() noexcept {
    // Raw spans: readers run this once per record over every slot of every atom.
    CTElem* atoms = FAtoms.begin();
    const std::int32_t count = AtomsInTable();
    for (std::int32_t i = 1; i <= count; ++i) {
        for (std::int32_t k = 0; k < MaxConn; ++k) {
            const std::uint8_t n = atoms[i - 1].ConnTo.begin()[k];
            // Slot value 0 is empty; numbers above MaxAtoms would index past the table.
            if (n == 0 || n > MaxAtoms) continue;
            const std::uint8_t type = atoms[i - 1].TypConn.begin()[k];
            // EnterConn(n, i, type) on the neighbour's list.
            std::uint8_t* conn = atoms[n - 1].ConnTo.begin();
            std::int32_t s = 0;
            while (s < MaxConn - 1 && conn[s] != 0 && conn[s] != i) ++s;
            // The search stops at an entry naming i, at the first empty slot, or at the last slot.
            // A full list without i is left unchanged. Example: atom 2 lists 5 with type 2 and
            // atom 5 holds [1,0,…]; s stops at 1 and atom 5 gets 2 with type 2.
            if (conn[s] == i || conn[s] == 0) {
                conn[s] = static_cast<std::uint8_t>(i);
                atoms[n - 1].TypConn.begin()[s] = type;
            }
        }
    }
}

bool TCTab::AddAtom(const CTElem& Atom) noexcept {
    // Returns false when the table is full.
    if (NAtoms >= MaxAtoms) return false;
    ++NAtoms;
    const std::int32_t n = NAtoms;
    CTElem& e = FAtoms[n];
    e.AtNum = Atom.AtNum;
    e.Coords = Atom.Coords;
    e.Charge = Atom.Charge;
    e.AtWeight = Atom.AtWeight;
    e.AtFlag = Atom.AtFlag;
    e.Attrib = Atom.Attrib;
    e.Radical = Atom.Radical;
    e.Valence = Atom.Valence;
    for (std::int32_t k = 1; k <= MaxConn; ++k) {
        // Only EnterConn(n, …) is called, while MakeConnection calls it in both directions.
        if (Atom.ConnTo[k] != 0) EnterConn(n, Atom.ConnTo[k], Atom.TypConn[k]);
    }
    return true;
}

// Deletes atom D by bridging its bonds and renumbering the last atom L as D. Example: chain 1-2-3
// with D=2 and L=3. Atom 1's [2] is bridged to [3], then renumbered to [2]. Atom 3's [2] is
// bridged to [1]. Entry 3 moves to entry 2, leaving atoms 1 and 2 bonded.
void TCTab::DeleteAtom(std::int32_t Index) noexcept {
    if (!InRange(Index)) return;
    const std::int32_t D = Index;
    const std::int32_t L = NAtoms;
    const CTElem deleted = FAtoms[D];  // read, never changed, while the gap is bridged

    // Each list is worked on in a wide buffer: bridging may want more than ten entries before
    // the duplicates go. Of what is left after cleaning, the first ten are kept.
    constexpr std::int32_t kWide = MaxConn + MaxConn * MaxConn;
    // Room for the MaxConn original slots plus up to MaxConn bridged neighbours for each of the
    // MaxConn slots that could name D.
    std::uint8_t conn[kWide];
    std::uint8_t typ[kWide];
    for (std::int32_t i = 1; i <= L; ++i) {
        if (i == D) continue;  // entry D is overwritten by L or cleared below
        CTElem& atom = FAtoms[i];
        std::int32_t used = MaxConn;  // entries 0..used-1 of the buffer may be occupied
        for (std::int32_t k = 0; k < MaxConn; ++k) {
            conn[k] = atom.ConnTo[k + 1];
            typ[k] = atom.TypConn[k + 1];
        }
        // Bridge: an entry naming D is emptied and D's other neighbours are entered instead,
        // each into the first empty slot, with the type D had towards them.
        for (std::int32_t j = 0; j < MaxConn; ++j) {
            if (conn[j] != D) continue;
            conn[j] = 0;
            typ[j] = 0;
            std::int32_t slot = 0;
            for (std::int32_t k = 1; k <= MaxConn; ++k) {
                const std::uint8_t n = deleted.ConnTo[k];
                if (n == 0 || n == i) continue;
                while (slot < used && conn[slot] != 0) ++slot;
                if (slot == kWide) break;
                // With no empty slot below used, the buffer grows by one fresh slot.
                if (slot == used) {
                    conn[used] = 0;
                    ++used;
                }
                conn[slot] = n;
                typ[slot] = deleted.TypConn[k];
            }
        }
        // The last atom takes number D.
        if (D != L) {
            // Runs after bridging because D's neighbours may include L itself.
            for (std::int32_t k = 0; k < used; ++k) {
                if (conn[k] == L) conn[k] = static_cast<std::uint8_t>(D);
            }
        }
        // Duplicates made by bridging or renumbering collapse here, keeping the first type, and
        // the list is cut to MaxConn entries.
        PackUnique(atom, conn, typ, used);
    }
    // Entry D keeps its own DispWord.
    if (D != L) CopyAtomData(FAtoms[D], FAtoms[L]);
    NAtoms = L - 1;
    // Marks of D's bonds go with them (bridged bonds carry none); L's follow it to number D.
    for (std::int32_t k = FNStereo - 1; k >= 0; --k) {
        StereoMark& m = FStereo[static_cast<std::size_t>(k)];
        if (m.From == D || m.To == D) {
            m = FStereo[static_cast<std::size_t>(--FNStereo)];
            continue;
        }
        if (m.From == L) m.From = static_cast<std::uint8_t>(D);
        if (m.To == L) m.To = static_cast<std::uint8_t>(D);
    }
    // Entry L is cleared whether or not D == L.
    ClearCTElem(FAtoms[L]);
}

// ---- coordinates present ------------------------------------------------------------------

bool TCTab::GetCoordsPresent() const noexcept {
    // Coordinates that are all zero count as absent.
    for (std::int32_t i = 1; i <= NAtoms; ++i) {
        for (const float c : FAtoms[i].Coords) {
            if (c != 0.0f) return true;
        }
    }
    return false;
}

void TCTab::SetCoordsPresent(bool Value) {
    // Passing true does nothing. Passing false zeroes the coordinates of the first NAtoms atoms
    // and notifies.
    if (Value) return;
    for (std::int32_t i = 1; i <= NAtoms; ++i) FAtoms[i].Coords.fill(0.0f);
    Changed();
}

// ---- CAS registry number ------------------------------------------------------------------

bool TCTab::CheckCASNr(std::int32_t Number) noexcept { return qel::CheckCASNr(Number); }

// The stored number is turned into text by FormatCASNr.
std::string TCTab::GetCASNr() const { return FormatCASNr(FCASNr); }

// The text must have the hyphenated form with a right check digit; otherwise the stored
// number stays. Either way the change is notified.
void TCTab::SetCASNr(const std::string& Value) {
    std::int32_t number = 0;
    // The text is passed through StripLTBlanks before conversion.
    if (ConvertStrToCASNr(StripLTBlanks(Value), number)) FCASNr = number;
    Changed();
}

}  // namespace qel
