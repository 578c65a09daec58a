// Stereochemistry of a Molecule: which atoms and double bonds can be stereogenic, and the
// configuration the input gives each of them, in one normalised form for writers and the
// depiction.
//
// Stereogenic units are found from the graph alone (symmetry classes of the atoms):
//   - tetrahedral centres: C, Si, Ge with four single bonds; N+ (an ammonium N-H included,
//     as peers count it), P+, As+ with four; B- with four; P and As with three single bonds
//     and a lone pair, or with four bonds of which one is a double bond to a terminal atom
//     (phosphine oxides, phosphates); S and Se with a lone pair (sulfoxides, sulfinates,
//     sulfonium ions). At most one hydrogen (a D or T atom counts as a substituent). Around
//     P, As, S and Se, terminal O and S neighbours count as alike whatever their bond order or
//     charge (P=O and P-O- are one group drawn two ways). The four neighbours (hydrogen and
//     lone pair included) must fall into four classes; or into three with one pair of alike
//     neighbours whose branches another stereogenic unit tells apart (ring cis/trans as in
//     1,4-dimethylcyclohexane, and pseudo-asymmetric centres as C3 of 2,3,4-trihydroxyglutaric
//     acid).
//   - double bonds between C or N atoms (N with a lone pair counts one substituent), neither
//     end in a second double bond, with two different substituents at a carbon end, outside
//     rings of fewer than 8 atoms.
//
// The configuration is read, in this order, from: a wavy bond starting at the atom (or at an
// end of the double bond), MDL parity 3 or a double bond marked "cis or trans unknown"
// ("either"); SMILES "@"/"@@" and "/"/"\"; 3D coordinates (signed volume, torsion); 2D
// coordinates with the wedges and hashes whose narrow end is at the centre (a double bond
// from its drawing); the MDL parity as the last resort.
#pragma once

#include <qel/molecule.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

enum class StereoState : std::uint8_t {
    Unspecified = 0,  // stereogenic, but the input gives no configuration
    Specified = 1,
    Either = 2,  // the input says the configuration is unknown or a mixture
};

// Stands for the implicit hydrogen or the lone pair in TetrahedralStereo::Neighbors.
inline constexpr std::int32_t kNoAtom = -1;

struct TetrahedralStereo {
    std::int32_t Atom = -1;
    // The atom's neighbours in the order of its neighbour list; the last entry is kNoAtom
    // when the atom has three neighbours (an implicit hydrogen or a lone pair).
    std::array<std::int32_t, 4> Neighbors{kNoAtom, kNoAtom, kNoAtom, kNoAtom};
    StereoState State = StereoState::Unspecified;
    // Specified only: seen from Neighbors[0] towards the atom, Neighbors[1], [2], [3] run
    // clockwise.
    bool Clockwise = false;
    // Stereogenic only through another unit (two alike neighbours): ring cis/trans or a
    // pseudo-asymmetric centre.
    bool Dependent = false;
};

struct DoubleBondStereo {
    std::int32_t Bond = -1;
    std::array<std::int32_t, 2> Atoms{-1, -1};  // the bond's atoms A and B
    // One neighbour of each end (the first in its list other than the partner).
    std::array<std::int32_t, 2> Refs{-1, -1};
    StereoState State = StereoState::Unspecified;
    bool Trans = false;  // Specified only: Refs on opposite sides
};

struct StereoPerception {
    std::vector<TetrahedralStereo> Centres;     // in atom order
    std::vector<DoubleBondStereo> DoubleBonds;  // in bond order
};

// False when PerceiveStereo is sure to find no unit with a specified configuration: no
// SMILES marks or parities, no 3D coordinates, and no coordinates or a 2D drawing without a
// wedge or hash at an atom that can be a centre and without a double bond that can be
// stereogenic and is not marked "either". Cheap (no symmetry classes); the writers call it
// before PerceiveStereo.
bool StereoMayBeSpecified(const Molecule& Mol);

// Finds the stereogenic centres and double bonds of Mol and their configurations.
// Mol's implicit hydrogen counts are used as they are (Molecule::UpdateImplicitHydrogens).
void PerceiveStereo(const Molecule& Mol, StereoPerception& Out);
StereoPerception PerceiveStereo(const Molecule& Mol);

// ---- marks for a drawing ---------------------------------------------------------------------

// The MDL parity of a specified centre for the atoms numbered as in its molecule (seen with
// the highest-numbered neighbour away, the hydrogen or lone pair highest of all, the others
// in ascending order run clockwise for Odd); None for a centre that is not specified.
AtomStereo MdlParity(const TetrahedralStereo& Centre);

// A wedge or hash for a drawing: on Bond, narrow end at Centre.
struct WedgeChoice {
    std::int32_t Bond = -1;
    std::int32_t Centre = -1;
    BondStereo Mark = BondStereo::None;  // Wedge or Hash
};

// Wedges and hashes that give the 2D drawing of Mol the configuration of each specified centre
// of Stereo whose configuration the drawing does not give already (no wedge or hash with its
// narrow end at it): one per centre, as peers choose them: a single bond not yet marked, not
// in a ring where there is another, to a neighbour that is no stereocentre, preferably a
// hydrogen atom or else the neighbour with fewest connections; a bond whose mark would leave
// the drawing flat is passed over. Nothing for a molecule that is not 2D.
void ChooseWedges(const Molecule& Mol, const StereoPerception& Stereo,
                  std::vector<WedgeChoice>& Out);

// ---- CIP descriptors -------------------------------------------------------------------------
// Labels by the Cahn-Ingold-Prelog rules as IUPAC 2013 states them, for the units that
// PerceiveStereo finds with a specified configuration (docs/stereo.md, "CIP labels"): each
// centre's ligands are ranked over the hierarchical digraph rooted at the centre, explored
// sphere by sphere (ring closures and multiple bonds give duplicate atoms whose own
// substituents are phantoms; aromatic bonds are taken in the Kekule form the input gives).
// Rules 1a (atomic number), 1b (root distance of duplicated atoms), 2 (mass number), 3 (Z
// before E), 4a (chiral before pseudo-asymmetric before not stereogenic), 4b (like before
// unlike), 4c (r before s) and 5 (R before S) are applied; Rules 3 to 5 compare auxiliary
// descriptors, found within the centre's digraph by Rules 1 and 2.
enum class CipLabel : std::uint8_t {
    None = 0,  // not a specified stereogenic unit, or the rules leave two ligands tied
    R,
    S,
    r,  // pseudo-asymmetric centre (decided by Rule 5)
    s,
    E,
    Z,
};

struct CipParams {
    // Digraph nodes explored for one unit; a unit that needs more (or a digraph deeper than
    // 2000 spheres) keeps CipLabel::None and is counted in CipLabels::GaveUp (fused cages can
    // have astronomically many paths).
    std::int64_t MaxNodes = 250000;
};

struct CipLabels {
    std::vector<CipLabel> Atoms;  // per atom: None, R, S, r, s
    std::vector<CipLabel> Bonds;  // per bond: None, E, Z
    std::int32_t GaveUp = 0;      // units left unlabelled at CipParams::MaxNodes
};

CipLabels AssignCip(const Molecule& Mol, const StereoPerception& Stereo,
                    const CipParams& Params = {});
// Perceives the stereo of Mol first.
CipLabels AssignCip(const Molecule& Mol, const CipParams& Params = {});

// The one-letter text of a label ("R", "S", "r", "s", "E", "Z"; "" for None).
const char* CipLabelName(CipLabel Label) noexcept;

// The labels of Mol as one line: atom labels by 1-based atom number, then after ";" the
// double bonds by the lower 1-based number of their two atoms, e.g. "2R,5S;7E". "" when
// nothing is labelled; without bond labels the ";" is left out, without atom labels the line
// starts with the bonds ("7E": the letter tells the kind).
std::string CipLabelText(const Molecule& Mol, const CipLabels& Labels);
std::string CipLabelText(const Molecule& Mol);

// Symmetry classes of Mol's atoms (equal numbers for atoms the refinement cannot tell apart).
std::vector<std::int32_t> SymmetryClasses(const Molecule& Mol);

}  // namespace qel
