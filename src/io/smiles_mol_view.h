// The molecule model as its SMILES writer sees it (smiles_mol_write.cpp): which atoms are
// written, the hydrogen count each one carries, which atoms and bonds are aromatic, and the
// canonical ranking over that picture with the stereo configurations taking part
// (smiles_canon_mol.cpp).
#pragma once

#include <qel/molecule.h>
#include <qel/stereo.h>

#include <cstdint>
#include <vector>

namespace qel::detail {

struct MolSmilesView {
    // Per atom: 0 for an ordinary hydrogen atom folded into its neighbour's count.
    std::vector<std::uint8_t> Written;
    // Per atom: hydrogens written as a count (implicit ones and folded hydrogen atoms).
    std::vector<std::int32_t> Hydrogens;
    // Per atom and per bond: written aromatic (lower case, no bond symbol).
    std::vector<std::uint8_t> AromaticAtom;
    std::vector<std::uint8_t> AromaticBond;
};

// The aromatic atoms and bonds the writer uses. The single place where aromaticity enters
// the writer: today the marks the molecule holds (atoms flagged kAtomAromatic by the SMILES
// reader, bonds of order 4 from molfiles and their atoms); a perception of the molecule model
// plugs in here.
void SmilesAromaticity(const Molecule& Mol, std::vector<std::uint8_t>& Atoms,
                       std::vector<std::uint8_t>& Bonds);

// The ranking code of bond B: 1-3 its order, 4 aromatic, 5 anything else.
int MolBondCode(const Molecule& Mol, const MolSmilesView& View, std::int32_t B);

// Ranks of the written atoms, all different (0..written-1; -1 for folded atoms): classes of
// atom invariants refined by the neighbours' classes, the configuration of each specified
// stereo unit (when Stereo is given) once its neighbours are told apart, ties broken at the
// smallest tied class and refined again. Usually one ranking; more when a tie decides how a
// stereo unit is seen (the ring carbons of cis-1,4-dimethylcyclohexane), at most Leaves + 1:
// the caller keeps the ranking that writes the smallest string. Returns how many of
// Rankings (whose entries are reused call after call) it filled.
std::size_t CanonicalRanks(const Molecule& Mol, const MolSmilesView& View,
                           const StereoPerception* Stereo, std::int32_t Leaves,
                           std::vector<std::vector<std::int32_t>>& Rankings);

}  // namespace qel::detail
