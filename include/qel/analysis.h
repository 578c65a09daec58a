// Analysis options beyond the TCTab operations (substructure trace output).
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <qel/array1.h>
#include <qel/ctab.h>

namespace qel {

// ---- substructure search ------------------------------------------------------------------

// How a substructure search traces its steps. By default each search appends its trace to
// "substrct.txt" in the current directory, through one buffered stream per search.
struct SubStrucOptions {
    bool Trace = true;                       // false: write no trace at all
    std::string TraceFile = "substrct.txt";  // appended to, created when missing
    std::ostream* TraceStream = nullptr;     // when set, the trace goes here instead of the file
    // Compare bonds by aromaticity (PerceiveAromaticity on both tables): an aromatic bond of
    // the template matches an aromatic bond of the structure whatever Kekule form either was
    // drawn in, and a bond that is not aromatic matches one that is not. With Bonds also, bonds
    // that are not aromatic compare their types.
    bool Aromatic = false;
};

// Which structure atom each template atom was assigned to: Atoms[t] for template atom t,
// t = 1..NAtoms (NAtoms is the template's atom count). Filled by a successful search only.
struct SubStrucMatch {
    std::int32_t NAtoms = 0;
    Array1<std::int32_t, MaxAtoms> Atoms{};
};

// The substructure search of TCTab::SearchSubStruc with explicit options: Structure is
// searched for Template; Map (may be null) receives the marks of the assigned structure atoms;
// Match (may be null) receives the assignment itself.
bool SearchSubStruc(const TCTab& Structure, const TCTab& Template, std::uint8_t* Map, bool Bonds,
                    const SubStrucOptions& Options, SubStrucMatch* Match = nullptr);

// The options that TCTab::SearchSubStruc uses. Process-wide; set them before searching, from
// the thread that searches (e.g. SetDefaultSubStrucOptions({.Trace = false}) to stop the file).
const SubStrucOptions& DefaultSubStrucOptions() noexcept;
void SetDefaultSubStrucOptions(const SubStrucOptions& Options);

// ---- aromaticity ---------------------------------------------------------------------------

// The aromatic atoms and bonds of a table.
struct AromaticityRec {
    std::uint64_t Atoms = 0;            // bit a set: atom a lies in an aromatic ring
    Array1<std::uint64_t, 63> Bonds{};  // Bonds[a] bit b set: the bond a-b is aromatic
    std::int32_t NRings = 0;            // rings of the ring set found aromatic
    bool IsAtom(std::int32_t Atom) const noexcept;
    bool IsBond(std::int32_t A, std::int32_t B) const noexcept;
};

// Finds the aromatic rings among the rings FindSSSR lists, without changing the table: rings
// drawn with alternating single and double bonds, with lone pairs of N, O, S and the like, or
// with aromatic bonds (type 4) all round; fused rings are counted together under the 4n+2
// rule (docs/analysis-rings-search.md gives the rules).
void PerceiveAromaticity(const TCTab& Tab, AromaticityRec& Result);

// ---- the molecule model: rings, aromaticity, pieces ----------------------------------------

class Molecule;  // <qel/molecule.h>

// The rings of a Molecule of any size: a smallest set of smallest rings made symmetric (a ring
// left out only because another of the same size was taken is listed too, so cubane has six
// four-rings and bicyclo[2.2.2]octane three six-rings, as RDKit counts them).
struct MolRings {
    std::vector<std::int32_t> Start{0};    // ring k: Atoms[Start[k] .. Start[k+1]), in path order
    std::vector<std::int32_t> Atoms;       // 0-based atoms of the Molecule
    std::vector<std::int32_t> AtomRings;   // per atom: rings of the set that hold it
    std::vector<std::uint8_t> BondInRing;  // per bond: 1 when the bond lies on a cycle
    std::int32_t CycleRank = 0;            // independent rings: bonds - atoms + pieces
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(Start.size()) - 1; }
    std::span<const std::int32_t> Ring(std::int32_t K) const noexcept {
        return {Atoms.data() + Start[static_cast<std::size_t>(K)],
                static_cast<std::size_t>(Start[static_cast<std::size_t>(K) + 1] -
                                         Start[static_cast<std::size_t>(K)])};
    }
};

void FindRings(const Molecule& Mol, MolRings& Rings);

// The aromatic atoms and bonds of a Molecule of any size, by the rules of
// PerceiveAromaticity(const TCTab&) on the rings of FindRings.
struct MolAromaticity {
    std::vector<std::uint8_t> Atoms;  // per atom: 1 when it lies in an aromatic ring
    std::vector<std::uint8_t> Bonds;  // per bond (Molecule::Bond index): 1 when aromatic
    std::int32_t NRings = 0;          // rings found aromatic
};

void PerceiveAromaticity(const Molecule& Mol, MolAromaticity& Result);

// The connected pieces of a Molecule: Piece[a] numbers atom a's piece, from 0 in the order of
// each piece's first atom. Returns the number of pieces.
std::int32_t FindPieces(const Molecule& Mol, std::vector<std::int32_t>& Piece);

// A 2D layout of a Molecule of any size (the one the table's Compute2DCoords uses), with bonds
// of 1.5: ring systems as regular polygons, fused, bridged and spiro; chains in zigzag;
// close contacts and crossings repaired. A double bond whose geometry the molecule states
// (SMILES "/" "\", or its old drawing) keeps it, in rings of 8 or more too; a stereogenic
// double bond without one is marked "either" (BondStereo::EitherDouble), since the drawing
// cannot leave it open. Wedges and hashes of an old drawing become statements of their atoms
// ("@"/"@@") and are removed. Z becomes 0 and Dimension 2. False for an empty molecule.
bool Compute2DCoords(Molecule& Mol);

// ---- fragments, comparison, geometry ------------------------------------------------------

// The name of a fragment kind ("NSglBnd" .. "NNH2"); empty for a value outside 0..28.
std::string_view FrgTypeName(FrgType Kind) noexcept;

// The difference bits of TCTab::CompareWith.
inline constexpr std::uint16_t cdNAtoms = 0x0001;
inline constexpr std::uint16_t cdStrucName = 0x0002;
inline constexpr std::uint16_t cdCoordUnit = 0x0004;
inline constexpr std::uint16_t cdCASNr = 0x0008;
inline constexpr std::uint16_t cdAtNum = 0x0010;
inline constexpr std::uint16_t cdAtWeight = 0x0020;
inline constexpr std::uint16_t cdAtFlag = 0x0040;
inline constexpr std::uint16_t cdAttrib = 0x0080;
inline constexpr std::uint16_t cdCharge = 0x0100;
inline constexpr std::uint16_t cdCoordX = 0x0200;
inline constexpr std::uint16_t cdCoordY = 0x0400;
inline constexpr std::uint16_t cdCoordZ = 0x0800;
inline constexpr std::uint16_t cdConnTo = 0x1000;
inline constexpr std::uint16_t cdTypConn = 0x2000;

// The names of the bits set in a CompareWith result, lowest bit first ("NAtoms", "StrucName",
// "CoordUnit", "CASNr", "AtNum", "AtWeight", "AtFlag", "Attrib", "Charge", "X", "Y", "Z",
// "ConnTo", "TypConn"); bits 0x4000 and 0x8000 have no name and are skipped.
std::vector<std::string> CompareDiffNames(std::uint16_t Bits);

// Principal axes of a structure's atom positions, as RotateWithPCA uses them: the x and y
// coordinates of atoms 1..NAtoms (z taken as 0) analysed by CalcPrincComp. Axes[k][m] is the
// weight of input axis m (0 = x, 1 = y, 2 = z) in principal axis k; false when the analysis
// fails (no atoms, for instance), leaving Axes unchanged.
bool CalcPrincipalAxes(const TCTab& Tab, double (&Axes)[3][3]);
// The same for the atoms whose bit a (1 << a) is set in Atoms for atom a (atoms beyond the
// table are ignored), with their z coordinates when WithZ and z taken as 0 otherwise. Centre
// receives the mean position of those atoms, about which the axes are taken. Axis 3 is
// axis 1 x axis 2, so that a turn onto the three axes is never a mirror image. False when no
// atom is chosen or the analysis fails, leaving Axes and Centre unchanged. Both forms run
// CalcPrincComp: its last result on the thread (GetEigenResult, GetEigenValue) is theirs.
bool CalcPrincipalAxes(const TCTab& Tab, std::uint64_t Atoms, bool WithZ, double (&Axes)[3][3],
                       double (&Centre)[3]);
// The same for any number of positions (x, y, z), z taken as 0 unless WithZ.
bool CalcPrincipalAxes(std::span<const std::array<double, 3>> Points, bool WithZ,
                       double (&Axes)[3][3], double (&Centre)[3]);

}  // namespace qel
