// The valence model of MDL molfiles: how many implicit hydrogens an atom carries, given its
// element, charge, unpaired electrons and the bonds it has.
//
// Each main-group element has a list of allowed valences. A charged atom takes the list of the
// element with the same number of valence electrons in its row (N+ counts as C, O+ and C- as
// N, S- as Cl, P+ as Si); elements of the third row on also allow the expanded valences
// (P 3,5; S 2,4,6; Cl 1,3,5,7), and from the fifth row group 13 and 14 elements allow the
// lower one of the inert pair (In 1,3; Sn 2,4). The atom's used valence is the sum of its bond
// orders plus its unpaired electrons; it takes the smallest allowed valence that is not below
// the used valence, and the difference is its implicit hydrogen count. An atom whose used
// valence is above every allowed valence, and every element outside the main groups
// (transition metals, lanthanides, actinides), carries no implicit hydrogen.
//
// The function knows nothing of a particular molecule model: callers pass per-atom numbers.
#pragma once

#include <cstdint>

namespace qel {

// One atom as the valence model sees it.
struct TValenceAtom {
    std::int32_t AtNum = 0;   // atomic number; anything outside 1..118 carries no hydrogen
    std::int32_t Charge = 0;  // formal charge
    // Unpaired electrons as MDL codes them: 0 none, 1 singlet (uses 2), 2 doublet (uses 1),
    // 3 triplet (uses 2). Other values count as none.
    std::int32_t Radical = 0;
    // Sum of the orders of all bonds of the atom, bonds to explicit hydrogen atoms included;
    // an aromatic bond counts 1 here.
    std::int32_t BondOrderSum = 0;
    // How many of those bonds are aromatic. An atom with any aromatic bond uses one more
    // valence: the double bond of its Kekule form.
    std::int32_t AromaticBonds = 0;
    // The molfile's valence field: 0 not given, 15 zero valence, 1..14 the atom's total
    // valence. When given it fixes the implicit hydrogens as that valence minus the bond
    // order sum (unpaired electrons are not part of it).
    std::int32_t MdlValence = 0;
};

struct TImplicitHydrogens {
    std::int32_t Count = 0;    // implicit hydrogens, never negative
    bool Unexplained = false;  // the bonds exceed every valence the model allows the atom
};

// Implicit hydrogens of one atom under the valence model described above.
TImplicitHydrogens ImplicitHydrogenCount(const TValenceAtom& Atom) noexcept;

}  // namespace qel
