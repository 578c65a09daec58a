// The stereogenic units of a molecule, found from its graph (stereo.h says which).
#pragma once

#include <qel/stereo.h>

#include <cstdint>
#include <vector>

namespace qel::detail {

// Fills Out.Centres and Out.DoubleBonds with the units of Mol (atoms, neighbours, references),
// each Unspecified. Rank receives the symmetry classes.
void FindStereoUnits(const Molecule& Mol, std::vector<std::int32_t>& Rank, StereoPerception& Out);

// The sense (+1 clockwise, -1 anticlockwise as TetrahedralStereo::Clockwise, 0 flat) that the
// 2D drawing of Mol gives Centre when its K-th bond alone carries Mark (a wedge or hash with
// its narrow end at the centre).
int DrawnSense(const Molecule& Mol, const TetrahedralStereo& Centre, std::int32_t K,
               BondStereo Mark);

}  // namespace qel::detail
