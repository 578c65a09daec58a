// Molecule: one structure as a file holds it, of any size. Atoms and bonds live in flat
// vectors numbered from 0, with per-atom neighbour lists in one compressed array; element,
// isotope, charge, radical, stated and implicit hydrogen counts, the coordinates as printed
// (double), bond orders and the stereo marks and descriptors exactly as the input gives them
// (stored, not perceived); the record's name, header lines and data items in order, each with
// its header line as written.
//
// Clear() keeps every buffer's capacity: a reader that fills one Molecule record after record
// allocates nothing per atom once the buffers have grown to the largest record.
//
// The member functions AtomCount, Degree, Neighbor, BondOrder, AtomicNumber, Charge,
// MassNumber and ImplicitHydrogens make a Molecule a graph view (support/graph.h), so the
// analysis templates take it as they take the 63-atom table.
//
// TCTab (ctab.h) stays the connection table of the classic API; ToCTab converts a Molecule
// of up to 63 atoms into one.
#pragma once

#include <qel/ctab.h>
#include <qel/formula.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// Tetrahedral configuration of an atom as the input states it.
//   Odd, Even, Either: the MDL parity (V2000 atom field, V3000 CFG=1/2/3). Seen with the
//     highest-numbered neighbour (an implicit hydrogen counts as the highest) pointing away,
//     the other three in ascending atom order run clockwise for Odd, anticlockwise for Even.
//   Anticlockwise, Clockwise: SMILES "@" and "@@" turned to the atom's neighbour list: seen
//     from its first neighbour, or from the hydrogen when the atom carries one implicit or
//     bracket hydrogen (from the lone pair of an atom with three neighbours and no
//     hydrogen), the remaining neighbours in list order run anticlockwise for "@".
enum class AtomStereo : std::uint8_t {
    None = 0,
    Odd = 1,
    Even = 2,
    Either = 3,
    Anticlockwise = 4,  // "@"
    Clockwise = 5,      // "@@"
};

// The same configuration stated with one pair of its reference neighbours swapped: Odd and
// Even, "@" and "@@" exchanged; None and Either unchanged.
constexpr AtomStereo MirroredStereo(AtomStereo S) noexcept {
    switch (S) {
        case AtomStereo::Odd:
            return AtomStereo::Even;
        case AtomStereo::Even:
            return AtomStereo::Odd;
        case AtomStereo::Anticlockwise:
            return AtomStereo::Clockwise;
        case AtomStereo::Clockwise:
            return AtomStereo::Anticlockwise;
        default:
            return S;
    }
}

// The stereo mark of a bond as the input gives it. The MDL values are those of V2000 bond
// lines (V3000 CFG maps onto them): on a single bond Wedge, Either, Hash (each starting at the
// bond's first atom A), on a double bond EitherDouble ("cis or trans unknown"). SMILES
// directional bonds are Up ("/") and Down ("\") written from A towards B.
enum class BondStereo : std::uint8_t {
    None = 0,
    Wedge = 1,
    EitherDouble = 3,
    Either = 4,
    Hash = 6,
    Up = 16,    // "/"
    Down = 17,  // "\"
};

// Atom flags (MolAtom::Flags).
inline constexpr std::uint8_t kAtomAromatic = 0x01;  // written aromatic (lower-case SMILES)
inline constexpr std::uint8_t kAtomHasLabel = 0x02;  // a label is kept (Molecule::AtomLabel)
// The input named the isotope by its symbol (D, T); writers name it so again.
inline constexpr std::uint8_t kAtomIsotopeSymbol = 0x04;

struct MolAtom {
    double X = 0.0, Y = 0.0, Z = 0.0;  // as printed in the file, in its unit
    std::int32_t MapNumber = 0;        // atom-atom mapping (SMILES ":n", MDL mapping field)
    std::uint16_t MassNumber = 0;      // isotope mass number; 0 natural abundance
    std::uint8_t Element = 0;          // atomic number; 0 for a pseudo-atom, list or "*"
    std::int8_t Charge = 0;            // formal charge
    std::uint8_t Radical = 0;          // 0 none, 1 singlet, 2 doublet, 3 triplet
    // Hydrogens the input states for the atom (SMILES bracket count, MDL HCOUNT), not
    // counting hydrogen atoms bound to it; -1 when the input states none.
    std::int8_t StatedHydrogens = -1;
    // Hydrogens the atom carries that are not atoms of the molecule: the stated count, or
    // the valence model's where none is stated (Molecule::UpdateImplicitHydrogens).
    std::uint8_t ImplicitHydrogens = 0;
    std::uint8_t Flags = 0;  // kAtom... bits
    AtomStereo Stereo = AtomStereo::None;
    std::uint8_t Valence = 0;  // MDL valence field as given (0: none stated)

    friend bool operator==(const MolAtom&, const MolAtom&) = default;
};

struct MolBond {
    std::int32_t A = 0, B = 0;  // the two atoms, 0-based
    // 1 single, 2 double, 3 triple, 4 aromatic; the MDL query types 5..8 are kept as read.
    std::uint8_t Order = 1;
    BondStereo Stereo = BondStereo::None;

    friend bool operator==(const MolBond&, const MolBond&) = default;
};

// One data item of an SD record: its header line as written ("> <CID> (1)" keeps the
// " (1)"), the name between '<' and '>', and its value lines joined by "\n".
struct MolDataItem {
    std::string Header;
    std::string Name;
    std::string Value;
};

class Molecule {
  public:
    // ---- molecule --------------------------------------------------------------------------
    std::string Name;     // first line of a molfile; the name after a SMILES
    std::string Program;  // second line of a molfile (program, date, dimension code)
    std::string Comment;  // third line of a molfile
    // 0: no coordinates, 2: flat (z all 0), 3: 3D; as the input states or the coordinates show.
    std::int32_t Dimension = 0;
    CoordUnitType CoordUnit = CoordUnitType::cuUnknown;  // Angstrom for molfiles
    bool ChiralFlag = false;                             // MDL chiral flag

    // Removes atoms, bonds, labels, data items and names; keeps every buffer's capacity.
    void Clear() noexcept;

    // ---- atoms and bonds ---------------------------------------------------------------
    std::int32_t AtomCount() const noexcept { return static_cast<std::int32_t>(FAtoms.size()); }
    std::int32_t BondCount() const noexcept { return static_cast<std::int32_t>(FBonds.size()); }
    const MolAtom& Atom(std::int32_t A) const noexcept {
        return FAtoms[static_cast<std::size_t>(A)];
    }
    MolAtom& Atom(std::int32_t A) noexcept { return FAtoms[static_cast<std::size_t>(A)]; }
    const MolBond& Bond(std::int32_t B) const noexcept {
        return FBonds[static_cast<std::size_t>(B)];
    }
    // A bond's order and stereo may be changed in place; its atoms through SetBondAtoms.
    MolBond& Bond(std::int32_t B) noexcept { return FBonds[static_cast<std::size_t>(B)]; }
    std::span<const MolAtom> Atoms() const noexcept { return FAtoms; }
    std::span<MolAtom> Atoms() noexcept { return FAtoms; }
    std::span<const MolBond> Bonds() const noexcept { return FBonds; }

    // Appends an atom and returns its index.
    std::int32_t AddAtom(const MolAtom& Atom);
    // Appends a bond between atoms A and B (0-based, distinct, existing) and returns its
    // index; -1 when A or B is out of range or A == B (nothing is added). A second bond
    // between the same atoms is added as given: readers report it.
    std::int32_t AddBond(std::int32_t A, std::int32_t B, std::uint8_t Order,
                         BondStereo Stereo = BondStereo::None);
    // Sets atom and bond counts at once for a reader that fills them in place; new entries
    // are default atoms and bonds 0-0 (to be set before the neighbour lists are used).
    void Resize(std::int32_t Atoms, std::int32_t Bonds);
    void SetBondAtoms(std::int32_t B, std::int32_t A1, std::int32_t A2) noexcept;
    // Reserves room (a hint).
    void Reserve(std::int32_t Atoms, std::int32_t Bonds);

    // ---- neighbour lists (graph view) ----------------------------------------------------
    // Each atom's neighbours in the order of the bond list. The lists are rebuilt on the
    // first use after atoms or bonds were added; call UpdateAdjacency before a const
    // Molecule that was just edited is read from several threads (readers call it).
    std::int32_t Degree(std::int32_t A) const noexcept {
        Fresh();
        return FStart[static_cast<std::size_t>(A) + 1] - FStart[static_cast<std::size_t>(A)];
    }
    std::int32_t Neighbor(std::int32_t A, std::int32_t K) const noexcept {
        Fresh();
        return FNbr[static_cast<std::size_t>(FStart[static_cast<std::size_t>(A)] + K)];
    }
    // Index of the bond to the K-th neighbour of A.
    std::int32_t NeighborBond(std::int32_t A, std::int32_t K) const noexcept {
        Fresh();
        return FNbrBond[static_cast<std::size_t>(FStart[static_cast<std::size_t>(A)] + K)];
    }
    std::int32_t BondOrder(std::int32_t A, std::int32_t K) const noexcept {
        return FBonds[static_cast<std::size_t>(NeighborBond(A, K))].Order;
    }
    // The bond between A and B, or -1.
    std::int32_t FindBond(std::int32_t A, std::int32_t B) const noexcept;
    void UpdateAdjacency() const;

    std::int32_t AtomicNumber(std::int32_t A) const noexcept { return Atom(A).Element; }
    std::int32_t Charge(std::int32_t A) const noexcept { return Atom(A).Charge; }
    std::int32_t MassNumber(std::int32_t A) const noexcept { return Atom(A).MassNumber; }
    std::int32_t ImplicitHydrogens(std::int32_t A) const noexcept {
        return Atom(A).ImplicitHydrogens;
    }
    // Sets ImplicitHydrogens of every atom: the stated count where there is one, else the
    // valence model's count for the atom's element, charge, radical and bonds.
    void UpdateImplicitHydrogens() noexcept;

    // ---- labels --------------------------------------------------------------------------
    // The text of a pseudo-atom, atom list or alias as the file gives it ("R1", "*",
    // "[N,O]", "L"), kept apart from the atoms; empty when the atom has none.
    std::string_view AtomLabel(std::int32_t A) const noexcept;
    void SetAtomLabel(std::int32_t A, std::string_view Text);

    // ---- data items ----------------------------------------------------------------------
    std::span<const MolDataItem> DataItems() const noexcept { return {FItems.data(), FItemCount}; }
    std::span<MolDataItem> DataItems() noexcept { return {FItems.data(), FItemCount}; }
    // Appends an empty item (reusing the buffers of an earlier record) and returns it.
    MolDataItem& AddDataItem();
    // The value of the first item named Name (exact), or nullptr.
    const std::string* DataValue(std::string_view Name) const noexcept;

  private:
    friend std::int32_t FoldHydrogens(Molecule& Mol);
    // Keeps the atoms whose Index entry is not negative, renumbered in order (Index receives
    // the new numbers), with the bonds between them and their labels.
    void Compact(std::vector<std::int32_t>& Index);

    void Fresh() const noexcept {
        if (FStale) [[unlikely]]
            UpdateAdjacency();
    }
    void Touch() noexcept { FStale = true; }

    struct Label {
        std::int32_t Atom;
        std::uint32_t Offset, Length;
    };

    std::vector<MolAtom> FAtoms;
    std::vector<MolBond> FBonds;
    std::vector<Label> FLabels;  // sorted by atom
    std::string FLabelText;
    std::vector<MolDataItem> FItems;
    std::size_t FItemCount = 0;
    mutable std::vector<std::int32_t> FStart;  // atom a's neighbours: [FStart[a], FStart[a+1])
    mutable std::vector<std::int32_t> FNbr;
    mutable std::vector<std::int32_t> FNbrBond;
    mutable bool FStale = true;
};

// The molecular formula of Mol: hydrogen atoms and implicit hydrogens in one entry, each
// other element (and each isotope, by its mass number) in an entry of its own, C, H, N, O, S,
// P, F, Cl, Br, I first as the table's formula orders them, then the rest as they occur;
// atoms without an element are left out. False when the record cannot hold it (more than
// MaxFormulaEntries entries, a count above 255); Formula is then unchanged.
bool MolecularFormula(const Molecule& Mol, TFormulaRec& Formula);
// Chemical weight of Mol from the element table's atomic weights (isotopes at their
// element's weight, as the table counts them), implicit hydrogens included.
double ChemMolWeight(const Molecule& Mol) noexcept;
// What Mol is made of (formula.h): every atom with its isotope and charge, and its implicit
// hydrogens; the input to CompositionFormula, CompositionWeight and
// CompositionMonoisotopicMass, as TableComposition is for a table.
TComposition MoleculeComposition(const Molecule& Mol);

// The CAS registry number of an SD record's "> <CAS_RN>" or "> <CASREGNR>" item (any case,
// the last one with a valid number), as the table's SD reader takes it; 0 when there is none.
std::int32_t MoleculeCASNr(const Molecule& Mol) noexcept;

// Folds explicit hydrogens into the atoms they are bound to: hydrogen atoms of natural
// abundance without charge, radical or label, bound by one single bond without a stereo mark
// to an uncharged atom without a radical that is no hydrogen (the atoms the SD reader's
// FoldHydrogens drops). The heavy atom's stated hydrogen count grows by the folded ones
// where one is stated; otherwise its implicit hydrogens are counted anew, and stated where the
// valence model would give another count, so that the formula stays the same. An MDL parity
// or a SMILES "@"/"@@" is turned so that it keeps its meaning with the hydrogen now implicit.
// Returns the atoms removed.
std::int32_t FoldHydrogens(Molecule& Mol);

// Converts a Molecule of up to MaxAtoms atoms, each with at most MaxConn neighbours, into a
// table. Coordinates go onto the table's drawing grid as the MDL readers place them; bond
// stereo marks of the MDL kinds, valence fields and the CAS number (MoleculeCASNr) are kept,
// other descriptors are not. Returns false and says
// why in Reason (when given) for a molecule the table cannot hold; Tab is then unchanged.
bool ToCTab(const Molecule& Mol, TCTab& Tab, std::string* Reason = nullptr);
// Fills Mol from a table: atoms 1..N become 0..N-1, coordinates as they are on the grid
// (or in the file's units, when the table has its grid mapping).
void FromCTab(const TCTab& Tab, Molecule& Mol);

}  // namespace qel
