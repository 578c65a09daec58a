// Standard InChI and InChIKey of a structure, computed by the IUPAC InChI library when qel
// was built with it (InChIAvailable()); otherwise every call answers InChIStatus::NotBuilt.
//
// The input is a plain list of atoms and bonds, so that any structure model feeds the same
// routine; the overloads fill it from a TCTab and from a Molecule. Stereo comes from the
// coordinates and the bond stereo marks, and the InChI library perceives it itself: 3D coordinates
// give the configuration of every centre and double bond; flat coordinates take it from wedge and
// hash marks (and double bonds from the drawing); without coordinates there is no stereo layer.
// Scaling all coordinates by one factor changes nothing.
//
// The InChI library is not reentrant: calls are serialised inside qel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qel {

class Molecule;
class TCTab;

struct TInChIAtom {
    std::int32_t AtNum = 0;       // 1..103 (the elements qel knows)
    std::int32_t MassNumber = 0;  // isotope mass number; 0 natural abundance
    std::int32_t Charge = 0;      // formal charge
    std::int32_t Radical = 0;     // MDL codes: 0 none, 1 singlet, 2 doublet, 3 triplet
    std::int32_t ImplicitH = 0;   // hydrogens that are no atoms of the input
    double X = 0.0, Y = 0.0, Z = 0.0;
};

struct TInChIBond {
    std::int32_t A = 0, B = 0;  // atoms, 0-based
    std::int32_t Order = 1;     // 1 single, 2 double, 3 triple, 4 aromatic
    // The MDL bond stereo code (ctab.h bsWedge, bsHash, bsEither on a single bond, each
    // beginning at A; bsEitherDouble on a double bond); 0 none. A code that does not fit the
    // bond's order is ignored.
    std::int32_t Stereo = 0;
};

struct TInChIInput {
    std::vector<TInChIAtom> Atoms;
    std::vector<TInChIBond> Bonds;
};

enum class InChIStatus : std::uint8_t {
    Ok,        // InChI and key made, nothing to say
    Warning,   // InChI and key made; Message holds the library's warnings
    Error,     // no InChI: Message says why
    NotBuilt,  // qel was built without the InChI library
};

struct TInChIResult {
    InChIStatus Status = InChIStatus::Error;
    std::string InChI;    // "InChI=1S/..."; empty unless Status is Ok or Warning
    std::string Key;      // the 27-character standard InChIKey; empty with InChI
    std::string Message;  // the library's warnings or the reason for an error; "" for Ok
    bool Made() const noexcept {
        return Status == InChIStatus::Ok || Status == InChIStatus::Warning;
    }
};

// True when qel was built with the IUPAC InChI library.
bool InChIAvailable() noexcept;

// Standard InChI and InChIKey of the structure. Refused with InChIStatus::Error and a reason,
// before the library is called: no atoms, an atom without an element (AtNum outside 1..103),
// more than 1023 atoms, an atom with more than 20 bonds, a bond to a missing atom or to itself,
// two bonds between the same atoms, a charge, radical, hydrogen count or mass number out of
// range, a coordinate that is not finite.
TInChIResult ComputeInChI(const TInChIInput& Input);

// The same for a table: its atoms and bonds, the stereo marks, the coordinates of its drawing
// grid and the implicit hydrogens of the molfile valence model (valence.h). An atom whose mass
// number is its element's nominal one counts as natural abundance.
TInChIResult ComputeInChI(const TCTab& Tab);
// The table as that input (for callers that add to it).
TInChIInput InChIInputFromTable(const TCTab& Tab);

// The same for a Molecule of any size: its atoms as read (implicit hydrogens as the molecule
// holds them, coordinates as printed), bonds and their MDL stereo marks. A molecule read from
// SMILES has no coordinates and no MDL marks, so its InChI has no stereo layer.
TInChIResult ComputeInChI(const Molecule& Mol);
TInChIInput InChIInputFromMolecule(const Molecule& Mol);

}  // namespace qel
