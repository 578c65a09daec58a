// The stereogenic units of a molecule, found from its graph (stereo.h says which).
#pragma once

#include <qel/stereo.h>

#include <cstdint>
#include <vector>

namespace qel::detail {

// Fills Out.Centres and Out.DoubleBonds with the units of Mol (atoms, neighbours, references),
// each Unspecified. Rank receives the symmetry classes.
void FindStereoUnits(const Molecule& Mol, std::vector<std::int32_t>& Rank, StereoPerception& Out);

}  // namespace qel::detail
