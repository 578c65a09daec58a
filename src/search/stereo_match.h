// Configurations compared through a match: the stereocentres and double bonds that a structure
// query states, against those perceived in the structure.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "search/pattern.h"
#include "search/target.h"

namespace qel {
class Molecule;
}

namespace qel::detail {

// The specified centres and double bonds of Mol into T (T.CentreOf sized to the atoms).
void FillTargetStereo(const Molecule& Mol, TargetStereo& T);

// The specified centres and double bonds of the query made from Mol into P; QueryAtom[a] is the
// query atom of Mol's atom a, or -1 for an atom left out of the query.
void FillPatternStereo(const Molecule& Mol, const std::vector<std::int32_t>& QueryAtom,
                       QueryPattern& P);

// True when every configuration the query states is found, the same, on the structure atoms
// Map gives (Map[q]: the structure atom of query atom q). A stated centre or double bond needs
// a specified one in the structure.
bool StereoAgrees(const QueryPattern& P, const TargetStereo& T, std::span<const std::int32_t> Map);

}  // namespace qel::detail
