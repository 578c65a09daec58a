// Pieces shared by the MDL molfile, connection-table and SD readers: atom lines, the charge
// codes, coordinate normalisation and the "M  CHG"/"M  ISO" property lines.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include <qel/ctab.h>

#include "line_cursor.h"

namespace qel::io_detail {

struct TabAccess {
    static Array1<CTElem, 63>& Atoms(TCTab& Tab) noexcept { return Tab.FAtoms; }
    static const Array1<CTElem, 63>& Atoms(const TCTab& Tab) noexcept { return Tab.FAtoms; }
};

// Coordinates as read, in double precision, for atoms 1..63 (index 0 unused).
using CoordWork = std::array<std::array<double, 3>, 64>;

// Charge of an atom-block charge code: 1..7 stand for +3..-3, anything else is the code
// itself as a signed byte.
std::int8_t ChargeFromCode(std::int32_t Code) noexcept;
// The atom-block code that reads back as Charge, or 0 when none does (|Charge| > 3 must then
// be written in an "M  CHG" line).
std::int32_t CodeFromCharge(std::int8_t Charge) noexcept;

// The fields of one atom line cut from their fixed columns.
struct AtomFields {
    double X = 0, Y = 0, Z = 0;
    std::string_view Symbol;   // blanks removed
    std::int32_t MassDiff = 0;
    std::int32_t ChargeCode = 0;
    bool Numeric = true;       // every non-empty numeric field was a whole number
};
AtomFields CutAtomLine(std::string_view Line) noexcept;

// Stores element, isotope and charge of an atom line into Atom (coordinates are kept apart).
void StoreAtom(const AtomFields& F, CTElem& Atom) noexcept;

// TCTab::MakeSymmetricConnections for lists without gaps (as EnterConn builds them on a
// cleared table): the same entries in the same slots, without visiting the empty slots.
void MirrorConnections(Array1<CTElem, 63>& Atoms, std::int32_t NAtoms) noexcept;

// Rescales the coordinates of atoms 1..NAtoms onto the drawing grid (smallest x, y and z 0,
// 800 units across or 600 down, at most 32767) and stores them into the table.
void NormaliseCoords(Array1<CTElem, 63>& Atoms, std::int32_t NAtoms,
                     const CoordWork& Coords) noexcept;

// "M  CHG" and "M  ISO" lines of one record. The first line of each kind replaces the atom
// block's values of all atoms (charges become 0, masses the element's nominal mass) before its
// own entries are applied, as the format defines them to supersede the atom block.
struct PropertyLineState {
    bool ChargesReset = false;
    bool MassesReset = false;
};
enum class PropLine : std::uint8_t { Other, Applied, End };
// Applies one property line. End for "M  END".
PropLine ApplyPropertyLine(Array1<CTElem, 63>& Atoms, std::int32_t NAtoms, std::string_view Line,
                           PropertyLineState& State) noexcept;

}  // namespace qel::io_detail
