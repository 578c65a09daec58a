#include "mol/hydrogens.h"

namespace qel::detail {

namespace {

// Valence electrons of the elements that take implicit hydrogens; 0 for the others.
std::int32_t OuterElectrons(std::int32_t Z) noexcept {
    switch (Z) {
        case 1:
            return 1;
        case 5:
            return 3;
        case 6:
        case 14:
        case 32:
            return 4;
        case 7:
        case 15:
        case 33:
            return 5;
        case 8:
        case 16:
        case 34:
        case 52:
            return 6;
        case 9:
        case 17:
        case 35:
        case 53:
            return 7;
        default:
            return 0;
    }
}

}  // namespace

std::int32_t ImplicitHydrogensOf(std::int32_t Z, std::int32_t Charge, std::int32_t Radical,
                                 std::int32_t BondSum, std::int32_t Valence) noexcept {
    if (Valence != 0) {
        const std::int32_t v = Valence == 15 ? 0 : Valence;
        return v > BondSum ? v - BondSum : 0;
    }
    const std::int32_t outer = OuterElectrons(Z);
    if (outer == 0) return 0;
    // A charged atom takes the valences of the element with as many outer electrons.
    const std::int32_t e = outer - Charge;
    const bool period2 = Z <= 9;
    std::int32_t options[3] = {0, 0, 0};
    switch (e) {
        case 1:
            options[0] = 1;
            break;
        case 2:
            options[0] = 2;
            break;
        case 3:
            options[0] = 3;
            break;
        case 4:
            options[0] = 4;
            break;
        case 5:
            options[0] = 3;
            options[1] = period2 ? 0 : 5;
            break;
        case 6:
            options[0] = 2;
            options[1] = period2 ? 0 : 4;
            options[2] = period2 ? 0 : 6;
            break;
        case 7:
            options[0] = 1;
            break;
        default:
            return 0;
    }
    // Hydrogen with a charge has no room left: H+ and H- carry none.
    if (Z == 1 && Charge != 0) return 0;
    const std::int32_t unpaired = Radical == 2 ? 1 : (Radical == 1 || Radical == 3 ? 2 : 0);
    for (std::int32_t v : options) {
        if (v == 0) break;
        const std::int32_t room = v - unpaired - BondSum;
        if (room >= 0) return room;
    }
    return 0;
}

}  // namespace qel::detail
