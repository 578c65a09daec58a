// What the structure drawing reads: atoms numbered from 1 with their drawing data and their
// neighbours in slot order, filled from the control's table or from a Molecule of any size.
// The drawing routines of TChemGraph read only this, so one copy of them serves both models.
#pragma once

#include <qel/ctab.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qel {
class Molecule;
}

namespace qel::detail {

struct DrawAtom {
    double X = 0, Y = 0, Z = 0;
    std::uint32_t DispWord = 0x80000000u;
    std::uint8_t AtNum = 0;
    std::int8_t Charge = 0;
    std::uint16_t Mass = 0;  // mass number; 0 natural
    // Occupied neighbour slots as the table counts them (GetNBonds) and the bond types of
    // those slots summed: the classic label's valence.
    std::int32_t NBonds = 0;
    std::int32_t TypeSum = 0;
    // Hydrogens not drawn as atoms, as the record states them; -1: the labels' own rules.
    std::int32_t Hydrogens = -1;
};

// One neighbour slot: the neighbour (possibly beyond the atom count in a damaged table), the
// bond type and the bond's stereo mark (bsWedge, bsHash, bsEither, bsEitherDouble) with the
// atom it starts at.
struct DrawNbr {
    std::int32_t Atom = 0;
    std::uint8_t Type = 0;
    std::uint8_t Stereo = 0;
    bool StereoHere = false;  // the mark starts at this atom (the narrow end of a wedge)
};

// The hydrogen atoms a picture may leave out: natural hydrogen without charge, with one
// neighbour that is no hydrogen.
constexpr bool HideableHydrogen(std::uint8_t AtNum, std::int8_t Charge, std::int32_t Mass,
                                std::int32_t Neighbours, std::uint8_t NeighbourAtNum) noexcept {
    return AtNum == 1 && Charge == 0 && (Mass == 0 || Mass == 1) && Neighbours == 1 &&
           NeighbourAtNum != 1;
}

class DrawModel {
  public:
    std::int32_t Count() const noexcept { return FCount; }
    const DrawAtom& Atom(std::int32_t A) const noexcept {
        return FAtoms[static_cast<std::size_t>(A)];
    }
    std::span<const DrawNbr> Neighbours(std::int32_t A) const noexcept {
        const auto a = static_cast<std::size_t>(A);
        return {FNbr.data() + FStart[a], FNbr.data() + FStart[a + 1]};
    }
    // Whether atom A is a hydrogen that a picture hiding explicit hydrogens leaves out: 0 no,
    // 1 yes, 2 yes unless stereo bonds are drawn (its bond carries a stereo mark).
    std::uint8_t Hideable(std::int32_t A) const noexcept {
        return A >= 1 && A <= FCount ? FHideable[static_cast<std::size_t>(A)] : 0;
    }

    void FromTable(const TCTab& Tab);
    void FromMolecule(const Molecule& Mol);

  private:
    void Finish();

    std::int32_t FCount = 0;
    std::vector<DrawAtom> FAtoms;       // [0] unused
    std::vector<std::uint32_t> FStart;  // atom a's slots: [FStart[a], FStart[a+1])
    std::vector<DrawNbr> FNbr;
    std::vector<std::uint8_t> FHideable;
};

}  // namespace qel::detail
