// Putting coordinates onto a table's drawing grid, as the readers and the 2D layout store
// them (TCTab::GridMapping records the mapping).
#pragma once

#include <array>
#include <cstdint>

#include <qel/ctab.h>

namespace qel::detail {

// Coordinates x, y, z of atoms 1..63 (index 0 unused) in the units of a file or a layout.
using GridPoints = std::array<std::array<double, 3>, MaxAtoms + 1>;

// The largest magnitude of a coordinate that a reader accepts.
inline constexpr double kMaxCoordinate = 3.4028234663852886e38;

// Rescales the coordinates of atoms 1..NAtoms onto the drawing grid (smallest x, y and z 0,
// 800 units across or 600 down, at most 32767) and stores them into the table. Returns 0, or
// the first atom with a coordinate beyond the range of a float (such a record's coordinates
// all collapse onto the origin); the coordinates are stored either way. Mapping receives the
// offset and scale used (not Present when the coordinates collapsed that way).
std::int32_t PlaceOnGrid(TAtomTable& Atoms, std::int32_t NAtoms, const GridPoints& Coords,
                         TGridMapping& Mapping) noexcept;

}  // namespace qel::detail
