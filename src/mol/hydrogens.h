// The implicit-hydrogen count of one atom of a Molecule.
#pragma once

#include <cstdint>

namespace qel::detail {

// Hydrogens an atom of element Z with this formal charge and radical (0 none, 1 singlet,
// 2 doublet, 3 triplet) carries beside bonds of total order BondSum (an aromatic bond counts
// 1, an atom with aromatic bonds one more). Valence is the MDL valence field (0 none stated,
// 15 for a stated zero). Elements without a usual valence get none.
// TODO(valence): switch to qel::ImplicitHydrogenCount once <qel/valence.h> is on main; this
// is a stand-in until then.
std::int32_t ImplicitHydrogensOf(std::int32_t Z, std::int32_t Charge, std::int32_t Radical,
                                 std::int32_t BondSum, std::int32_t Valence) noexcept;

}  // namespace qel::detail
