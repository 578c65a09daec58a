// The valence model of MDL molfiles (see <qel/valence.h>).
#include <qel/valence.h>

#include <array>

namespace qel {

namespace {

// The atomic numbers of the noble gases: each closes a row of the periodic table.
constexpr std::array<std::int32_t, 7> kNobleGas{2, 10, 18, 36, 54, 86, 118};

struct MainGroup {
    std::int32_t Electrons = 0;  // valence electrons of the neutral atom; 0 outside the groups
    std::int32_t Row = 0;        // 1..7
    bool PBlock = false;         // groups 13 to 18 (helium counted with them)
};

constexpr MainGroup Classify(std::int32_t AtNum) noexcept {
    if (AtNum < 1) return {};
    if (AtNum == 1) return {1, 1, false};
    if (AtNum == 2) return {8, 1, true};
    for (std::int32_t row = 1; row < 7; ++row) {
        const std::int32_t first = kNobleGas[row - 1] + 1;
        const std::int32_t last = kNobleGas[row];
        if (AtNum > last) continue;
        if (AtNum < first + 2) return {AtNum - first + 1, row + 1, false};
        if (AtNum > last - 6) return {8 - (last - AtNum), row + 1, true};
        return {};  // a transition metal, lanthanide or actinide
    }
    return {};
}

// The allowed valences, in ascending order; an empty list allows none.
struct Valences {
    std::array<std::int32_t, 4> List{};
    std::int32_t Size = 0;
};

// The valences of a groups 13-18 atom of the given row with E valence electrons once its
// charge is taken into account.
Valences PBlockValences(std::int32_t E, std::int32_t Row) noexcept {
    const bool expanded = Row >= 3;
    const bool inertPair = Row >= 5;
    switch (E) {
        case 0:
        case 8:
            return {{0}, 1};
        case 1:
            return {{1}, 1};
        case 2:
            return {{2}, 1};
        case 3:
            return inertPair ? Valences{{1, 3}, 2} : Valences{{3}, 1};
        case 4:
            return inertPair ? Valences{{2, 4}, 2} : Valences{{4}, 1};
        case 5:
            return expanded ? Valences{{3, 5}, 2} : Valences{{3}, 1};
        case 6:
            return expanded ? Valences{{2, 4, 6}, 3} : Valences{{2}, 1};
        case 7:
            return expanded ? Valences{{1, 3, 5, 7}, 4} : Valences{{1}, 1};
        default:
            return {};
    }
}

std::int32_t RadicalValence(std::int32_t Radical) noexcept {
    switch (Radical) {
        case 1:
        case 3:
            return 2;
        case 2:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

TImplicitHydrogens ImplicitHydrogenCount(const TValenceAtom& Atom) noexcept {
    TImplicitHydrogens r;
    // Bond sums and charges far outside chemistry are clamped so that no sum overflows.
    auto clamp = [](std::int32_t v) { return v < -1000 ? -1000 : (v > 1000 ? 1000 : v); };
    const std::int32_t bonds = clamp(Atom.BondOrderSum) + (Atom.AromaticBonds > 0 ? 1 : 0);
    // The valence field counts bonds and hydrogens only, not unpaired electrons.
    if (Atom.MdlValence == 15) {
        r.Unexplained = bonds > 0;
        return r;
    }
    if (Atom.MdlValence >= 1 && Atom.MdlValence <= 14) {
        r.Count = Atom.MdlValence > bonds ? Atom.MdlValence - bonds : 0;
        r.Unexplained = bonds > Atom.MdlValence;
        return r;
    }
    const std::int32_t used = bonds + RadicalValence(Atom.Radical);
    const MainGroup g = Classify(Atom.AtNum);
    if (g.Electrons == 0) return r;
    const std::int32_t e = g.Electrons - clamp(Atom.Charge);
    Valences allowed;
    if (g.PBlock) {
        allowed = PBlockValences(e, g.Row);
    } else if (e >= 0) {
        // Hydrogen and the metals of groups 1 and 2 bond only with the electrons of their
        // neutral atom; a negative charge (hydride) leaves them none to bond with.
        allowed = Valences{{e <= g.Electrons ? e : 0}, 1};
    }
    for (std::int32_t k = 0; k < allowed.Size; ++k) {
        if (allowed.List[k] >= used) {
            r.Count = allowed.List[k] - used;
            return r;
        }
    }
    r.Unexplained = true;
    return r;
}

}  // namespace qel
