// TCTab: one chemical structure as a connection table of up to 63 atoms with up to ten
// neighbours each, held in fixed arrays inside the object (nothing is allocated per atom).
//
// TCTab is declared here once; its operations are implemented by area:
//   src/ctab/      state, per-atom access, edits, notification, CAS number (ctab.cpp),
//                  formula, weight and hydrogen counting (chemistry.cpp), coordinates
//                  onto the drawing grid (grid.cpp)
//   src/io/        MDL molfile/CTAB, SD and clear-text readers and writers
//   src/analysis/  rings, substructure search, fragments, comparison, geometry, assembly
//
// Numbering: atoms 1..NAtoms, neighbour slots 1..10, coordinate axes 1..3. Setters ignore an
// index out of range, getters give 0 for it.
#pragma once

#include <qel/array1.h>
#include <qel/platform.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class TextFile;
class TStream;
struct TFormulaRec;
struct TFormulaAtom;
struct TComposition;
namespace detail {
struct TabAccess;  // the readers and the 2D layout fill the atom array directly
}

inline constexpr std::int32_t MaxAtoms = 63;  // atoms a table holds, numbered 1..63
inline constexpr std::int32_t MaxConn = 10;   // neighbour slots per atom, numbered 1..10
inline constexpr std::int32_t MaxRingAtoms = 64;  // room in one ring path, numbered 1..64
inline constexpr std::int32_t MaxRings = 100;     // rings a ring list holds
inline constexpr std::int32_t MaxPropEntries = 20;  // data items of one SD record

// Unit of the coordinates, for the application to set and read.
enum class CoordUnitType : std::uint8_t { cuUnknown, cuPixel, cuNanoM, cuPicoM, cuAngstrom };

// One atom of a connection table. Bond types in TypConn: 0 none, 1 single, 2 double,
// 3 triple, 4 aromatic; other values are stored as given.
struct CTElem {
    std::uint8_t AtNum = 0;     // atomic number 1..103; 0 = unused or unknown element
    std::uint8_t AtWeight = 0;  // nominal mass number of the atom's isotope
    std::uint8_t AtFlag = 0;    // free marker byte
    std::uint8_t Attrib = 0;    // structural attribute bits (see CalcAttributes)
    std::int8_t Charge = 0;     // formal charge
    Array1<std::uint8_t, MaxConn> ConnTo{};   // neighbour atom numbers, 0 = empty slot
    Array1<std::uint8_t, MaxConn> TypConn{};  // bond type towards the neighbour in the same slot
    Array1<float, 3> Coords{};           // x, y, z
    std::uint32_t DispWord = 0x80000000u;  // display word, owned by the display control
    // Unpaired electrons as an MDL "M  RAD" line gives them: 0 none, 1 singlet, 2 doublet,
    // 3 triplet. Read and written by the MDL readers and writers; the hydrogen counts take it
    // as used valence.
    std::uint8_t Radical = 0;
    // The atom's total valence as the MDL valence field gives it: 0 not given, 15 zero,
    // 1..14 that valence (implicit hydrogens make up what the bonds leave). Read and written
    // by the MDL files; the SMILES reader sets it for a bracket atom with fewer hydrogens than
    // the valence model gives.
    std::uint8_t Valence = 0;

    // The occupied neighbour slots in slot order: for (const CTConn c : atom.Connections()).
    class ConnRange;
    ConnRange Connections() const noexcept;

    friend bool operator==(const CTElem&, const CTElem&) = default;
};

// One occupied neighbour slot of an atom: the neighbour's atom number, the bond type and the
// slot (1..MaxConn).
struct CTConn {
    std::int32_t Atom = 0;
    std::int32_t Type = 0;
    std::int32_t Slot = 0;
};

class CTElem::ConnRange {
  public:
    class Iterator {
      public:
        using value_type = CTConn;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        Iterator(const CTElem* E, std::int32_t Slot) noexcept : FE(E), FSlot(Slot) { Skip(); }
        CTConn operator*() const noexcept {
            return {FE->ConnTo[FSlot], FE->TypConn[FSlot], FSlot};
        }
        Iterator& operator++() noexcept {
            ++FSlot;
            Skip();
            return *this;
        }
        Iterator operator++(int) noexcept {
            Iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const Iterator& A, const Iterator& B) noexcept {
            return A.FSlot == B.FSlot;
        }

      private:
        void Skip() noexcept {
            while (FSlot <= MaxConn && FE->ConnTo[FSlot] == 0) ++FSlot;
        }
        const CTElem* FE = nullptr;
        std::int32_t FSlot = MaxConn + 1;
    };

    explicit ConnRange(const CTElem& E) noexcept : FE(&E) {}
    Iterator begin() const noexcept { return {FE, 1}; }
    Iterator end() const noexcept { return {FE, MaxConn + 1}; }

  private:
    const CTElem* FE;
};

inline CTElem::ConnRange CTElem::Connections() const noexcept { return ConnRange(*this); }

// How a reader put a file's coordinates onto the drawing grid: on every axis
// grid = (file - Offset[axis]) * Scale. The MDL writers turn grid coordinates back into the
// file's units with it. Present is false when the coordinates have no file units (a cleared
// table, one built atom by atom or laid out by Compute2DCoords). Scale 0 means that every atom
// lay on one spot (at Offset).
struct TGridMapping {
    bool Present = false;
    Array1<double, 3> Offset{};
    double Scale = 0.0;

    friend bool operator==(const TGridMapping&, const TGridMapping&) = default;
};

// Bond stereo codes of the MDL bond lines (columns 10-12), kept per bond by TCTab: on a single
// bond 1 wedge, 4 either, 6 hash (each beginning at the bond's first atom); on a double bond
// 3 cis or trans unknown ("either").
inline constexpr std::uint8_t bsWedge = 1;
inline constexpr std::uint8_t bsEitherDouble = 3;
inline constexpr std::uint8_t bsEither = 4;
inline constexpr std::uint8_t bsHash = 6;

// Makes Atom a cleared entry: every field 0, DispWord 0x80000000.
void ClearCTElem(CTElem& Atom) noexcept;

// The atoms of a connection table, 1..MaxAtoms.
using TAtomTable = Array1<CTElem, MaxAtoms>;
// Bond types of the neighbour slots of one atom, 1..MaxConn.
using TConnTypes = Array1<std::uint8_t, MaxConn>;

// ---- ring perception records --------------------------------------------------------------

// One ring as a closed path: Atoms[k] is bonded to Atoms[k+1], Atoms[NAtoms] to Atoms[1].
struct RingType {
    std::uint8_t NAtoms = 0;
    Array1<std::uint8_t, MaxRingAtoms> Atoms{};
};


// A bounded list of at most 100 rings, in the order they were added. The ring searches stop
// at the 100th ring; Overflow tells that a further ring was found and dropped.
struct RingListType {
    std::int32_t NRings = 0;
    Array1<RingType, MaxRings> Rings{};
    bool Overflow = false;
};

// Attribute bits that CalcAttributes stores in CTElem::Attrib.
inline constexpr std::uint8_t abChain = 0x01;
inline constexpr std::uint8_t abRingOther = 0x02;
inline constexpr std::uint8_t abRing5 = 0x04;
inline constexpr std::uint8_t abRing6 = 0x08;
inline constexpr std::uint8_t abBranch = 0x10;
inline constexpr std::uint8_t abRing = 0x20;
inline constexpr std::uint8_t abTerminal = 0x40;
inline constexpr std::uint8_t abMultiRing = 0x80;

// True when every atom of Ring lies in one ring of List (the same ring, or a larger one).
bool RingInRingList(const RingType& Ring, const RingListType& List);

// ---- substructure search records ----------------------------------------------------------

// A bounded list of atom numbers.
struct AtListType {
    std::int32_t NAtoms = 0;
    Array1<std::int32_t, MaxAtoms> Atoms{};
};

// Declared for applications; no operation takes it.
enum class SSSMode : std::uint8_t { smSkeleton, smAtoms, smBonds, smAtomAndBonds };

// ---- functional-group fragments -----------------------------------------------------------

enum class FrgType : std::uint8_t {
    NSglBnd, NCCSgl, NDblBnd, NCCDbl, NTrplBnd, NCCTrpl, NAroBnd, NBranch, XCnt, COOH,
    COO, NO2, AnyCO, AroCl, AroBr, AnyOH, PhOH, NH2, NHR, NR2,
    NCON, CN, CONR2, CHO, COX, AnySO, OCH3, NO, NNH2
};
inline constexpr std::int32_t FrgTypeCount = 29;

// The text of a fragment code: the central atom and its neighbours with their bond characters.
std::string FragmentStr(std::int32_t Code);

// ---- SD file data items -------------------------------------------------------------------

// One data item of an SD record: a recognised tag (at most 15 characters, empty = free entry)
// and its numeric value.
struct TPropEntry {
    std::string PropName;
    double PropValue = 0.0;
};

// The data items of one SD record, entries 1..20.
using TPropRec = Array1<TPropEntry, MaxPropEntries>;

// ---- the connection table -----------------------------------------------------------------

class TCTab : public TComponent {
public:
    explicit TCTab(TComponent* AOwner = nullptr);
    ~TCTab() override = default;

    // -- published and public state
    TNotifyEvent OnChange;       // the change notification
    std::int32_t NAtoms = 0;     // atoms 1..NAtoms are the structure
    std::string StrucName;       // writing it raises no notification
    CoordUnitType CoordUnit = CoordUnitType::cuUnknown;
    // Set by the MDL readers; used by the MDL writers to write coordinates in the file's units.
    TGridMapping GridMapping;
    // The chiral flag of an MDL counts line (columns 13-15), read and written by the MDL files.
    bool ChiralFlag = false;
    // NAtoms within 0..63: a count set from outside names no atoms beyond the table.
    std::int32_t AtomsInTable() const noexcept {
        return NAtoms < 0 ? 0 : (NAtoms > MaxAtoms ? MaxAtoms : NAtoms);
    }

    // -- whole table
    void Clear();                 // empties the table, then Changed
    void ClearAttributes();       // Attrib := 0 on atoms 1..NAtoms, silently
    void CopyFrom(const TCTab& Source);  // everything but DispWord and handlers, then Changed
    void Changed();               // calls OnChange(this) when assigned
    // Copies another TCTab (as CopyFrom); anything else throws EConvertError.
    void Assign(TPersistent* Source) override;

    // -- per-atom access (setters that store a value call Changed once)
    std::uint8_t GetAtNum(std::int32_t Index) const noexcept;
    void SetAtNum(std::int32_t Index, std::uint8_t Value);  // 1..103 only
    std::uint8_t GetAtWeight(std::int32_t Index) const noexcept;
    void SetAtWeight(std::int32_t Index, std::uint8_t Value);
    std::uint8_t GetAtFlag(std::int32_t Index) const noexcept;
    void SetAtFlag(std::int32_t Index, std::uint8_t Value);
    std::uint8_t GetAttrib(std::int32_t Index) const noexcept;
    void SetAttrib(std::int32_t Index, std::uint8_t Value);
    std::int8_t GetCharge(std::int32_t Index) const noexcept;
    void SetCharge(std::int32_t Index, std::int8_t Value);
    std::uint8_t GetConnTo(std::int32_t Index, std::int32_t Slot) const noexcept;
    void SetConnTo(std::int32_t Index, std::int32_t Slot, std::uint8_t Value);
    std::uint8_t GetTypConn(std::int32_t Index, std::int32_t Slot) const noexcept;
    void SetTypConn(std::int32_t Index, std::int32_t Slot, std::uint8_t Value);
    float GetCoords(std::int32_t Index, std::int32_t Slot) const noexcept;
    void SetCoords(std::int32_t Index, std::int32_t Slot, float Value);
    CTElem GetAtomEntries(std::int32_t Index) const noexcept;
    void SetAtomEntries(std::int32_t Index, const CTElem& Atom);
    std::uint8_t GetRadical(std::int32_t Index) const noexcept;
    void SetRadical(std::int32_t Index, std::uint8_t Value);

    // -- bond stereo marks (bsWedge, bsHash, bsEither, bsEitherDouble), one per bond
    // The mark of bond A-B read from A's side: its code when the mark begins at A, 0 when the
    // bond has none or its mark begins at B.
    std::uint8_t GetBondStereo(std::int32_t A, std::int32_t B) const noexcept;
    // Marks bond A-B with Code beginning at A (0 removes the mark). Ignored unless A and B are
    // atoms 1..NAtoms that are bonded; Changed once when stored. Removing a bond with
    // MakeConnection or an atom with DeleteAtom removes its marks; Clear removes all.
    void SetBondStereo(std::int32_t A, std::int32_t B, std::uint8_t Code);

    // Read-only view of an atom without a copy; a cleared entry for an index out of range.
    const CTElem& AtomRef(std::int32_t Index) const noexcept;

    // -- connectivity (all silent)
    std::int32_t GetNBonds(std::int32_t Index) const noexcept;
    std::uint8_t CheckConnect(std::int32_t A, std::int32_t B) const noexcept;
    void EnterConn(std::int32_t A, std::int32_t B, std::int32_t T) noexcept;
    bool MakeConnection(std::int32_t A, std::int32_t B, std::uint8_t T) noexcept;
    void MakeSymmetricConnections() noexcept;
    bool AddAtom(const CTElem& Atom) noexcept;
    void DeleteAtom(std::int32_t Index) noexcept;

    // -- coordinates present
    bool GetCoordsPresent() const noexcept;
    void SetCoordsPresent(bool Value);

    // -- CAS registry number (the stored number, shown in the hyphenated form)
    static bool CheckCASNr(std::int32_t Number) noexcept;
    std::string GetCASNr() const;
    void SetCASNr(const std::string& Value);
    std::int32_t CASNrValue() const noexcept { return FCASNr; }

    // -- formula, weight and hydrogen counting (src/ctab/chemistry.cpp)
    std::int32_t NrHAtoms(std::int32_t Index) const noexcept;
    std::int32_t CalcMissingH() const noexcept;
    bool CalcMolecularFormula(TFormulaRec& Formula) const;
    double CalcChemMolWeight() const noexcept;
    std::int32_t AtomCount(std::uint8_t AtNum) const noexcept;
    std::int32_t MaxNBonds(std::int32_t& Atom) const noexcept;
    bool ContainsUnconnectedAtom() const noexcept;
    void RemoveHydrogen() noexcept;

    // -- MDL connection tables and molfiles (src/io/molfile.cpp)
    bool ReadFromMDLCTabFile(TextFile& F);
    bool ReadFromMDLCTabStream(TStream& S);
    bool ReadFromMDLMolFile(TextFile& F);
    bool ReadFromMDLMolStream(TStream& S);
    void WriteToMDLCTabFile(TextFile& F) const;
    void WriteToMDLCTabStream(TStream& S) const;
    void WriteToMDLMolFile(TextFile& F, std::string& ShortStr, const std::string& Str1,
                           std::int32_t Num, const std::string& Str2) const;
    void WriteToMDLMolStream(TStream& S, std::string& ShortStr, const std::string& Str1,
                             std::int32_t Num, const std::string& Str2) const;
    void WriteToClearTextFile(TextFile& F) const;
    void WriteToMolConnXFile(std::int32_t Num, TextFile& F) const;

    // -- SD files (src/io/sdfile.cpp)
    bool ReadFromMDLSDFile(TextFile& F, TPropRec* Props);

    // -- clear-text tables (src/io/cleartext.cpp)
    bool ReadFromClearTextFile(TextFile& F);
    bool ReadConnTabBody(TextFile& F);
    bool ReadFromClearTextFileCTABG(TextFile& F);

    // -- rings (src/analysis/rings.cpp)
    std::int32_t RingsInMolecule() const noexcept;
    std::int32_t FindShortestRings(std::uint16_t StartAtom, RingListType& List);
    std::int32_t FindSSSR(RingListType& List);
    std::int32_t CalcAttributes();

    // -- substructure search (src/analysis/substructure.cpp)
    bool SumForContained(const TCTab& Other) const noexcept;
    bool SearchSubStruc(const TCTab& Template, std::uint8_t* Map, bool Bonds);
    void MatchAtomTemplate(std::int8_t AtNumFilter, std::int8_t ConnFilter,
                           const TConnTypes& BondTypes, AtListType& List) const;

    // -- functional-group fragments (src/analysis/fragments.cpp)
    std::int32_t FragmentCount(FrgType Kind) const noexcept;
    std::int32_t FragmentCode(std::int32_t Atom, std::int32_t& Shells) const noexcept;

    // -- comparison (src/analysis/compare.cpp)
    std::uint16_t CompareWith(const TCTab& Other) const noexcept;

    // -- geometry (src/analysis/geometry.cpp)
    void CalcMolCenter(double& X, double& Y, double& Z) const noexcept;
    std::int32_t FindAtomInBox(double X, double Y, double Z, double DX, double DY,
                               double DZ) const noexcept;
    void FindClosestAtom(double X, double Y, double Z, std::int32_t& Atom,
                         double& Dist) const noexcept;
    double CalcMolExtents(double& XMin, double& YMin, double& XMax, double& YMax, double& XMean,
                          double& YMean) const noexcept;
    void RotateWithPCA();

    // -- fragment assembly (src/analysis/assembly.cpp)
    void JoinFragment(const TCTab& Fragment);
    void LinkFragment(const TCTab& Fragment);
    std::int32_t FindNextEndAtom(std::int32_t StartAtom) const noexcept;
    std::int32_t StripfromChains();

private:
    friend struct detail::TabAccess;
    bool InRange(std::int32_t Index) const noexcept { return Index >= 1 && Index <= NAtoms; }
    // Index of the mark of the pair A-B in either direction, or -1.
    std::int32_t FindStereo(std::int32_t A, std::int32_t B) const noexcept;
    // Stores a mark A->B (Code 0 removes the pair's mark); no checks, no notification.
    void PutStereo(std::int32_t A, std::int32_t B, std::uint8_t Code) noexcept;

    struct StereoMark {
        std::uint8_t From = 0, To = 0, Code = 0;
    };
    static constexpr std::int32_t MaxStereoMarks = MaxAtoms * MaxConn / 2;

    std::int32_t FCASNr = 0;
    TAtomTable FAtoms{};
    std::int32_t FNStereo = 0;
    std::array<StereoMark, MaxStereoMarks> FStereo{};
};

// Small accessors that readers and searches call per atom or per bond, inline.

// ---- formula data of a table (src/ctab/chemistry.cpp) -------------------------------------

// Atoms 1..N of the table as the formula routines of <qel/formula.h> read them: element, mass
// number, charge and implicit hydrogens under the molfile valence model (<qel/valence.h>).
std::vector<TFormulaAtom> FormulaAtoms(const TCTab& Tab);
// ComposeAtoms of FormulaAtoms: every element and isotope with its count (explicit D and T
// kept apart from hydrogen) and the net charge.
TComposition TableComposition(const TCTab& Tab);
// Atoms (1-based) whose bonds, charge and radical the valence model cannot explain (five
// bonds on carbon); they carry no implicit hydrogen. Readers warn about them by number.
std::vector<std::int32_t> UnexplainedValences(const TCTab& Tab);
// The warning readers give for such an atom: "atom 3 (C): bond orders 5, charge 0 -- a
// valence the valence model cannot explain; no implicit hydrogens".
std::string UnexplainedValenceMessage(const TCTab& Tab, std::int32_t Index);

inline const CTElem& TCTab::AtomRef(std::int32_t Index) const noexcept {
    return FAtoms[InRange(Index) ? Index : 0];  // index 0 reads as a cleared entry
}

inline void TCTab::EnterConn(std::int32_t A, std::int32_t B, std::int32_t T) noexcept {
    if (A < 1 || A > MaxAtoms || B < 1 || B > MaxAtoms) return;
    CTElem& a = FAtoms[A];
    std::int32_t k = 1;
    while (k < MaxConn && a.ConnTo[k] != 0 && a.ConnTo[k] != B) ++k;
    if (a.ConnTo[k] == B) {
        a.TypConn[k] = static_cast<std::uint8_t>(T & 0xFF);
    } else if (a.ConnTo[k] == 0) {
        a.ConnTo[k] = static_cast<std::uint8_t>(B);
        a.TypConn[k] = static_cast<std::uint8_t>(T & 0xFF);
    }
    // Otherwise slot 10 holds another neighbour: the list is full and B is dropped.
}

}  // namespace qel
