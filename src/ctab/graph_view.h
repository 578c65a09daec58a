// The 63-atom table seen through the graph view of support/graph.h: atom a of the view is
// atom a+1 of the table. A bond exists when either atom lists the other (a table edited slot
// by slot may list a bond on one side only); each atom's neighbours follow its connection
// slots, then those listed only by the other side.
#pragma once

#include <qel/ctab.h>
#include <qel/elements.h>

#include <array>
#include <cstdint>

#include "support/graph.h"

namespace qel::detail {

class TabGraph {
  public:
    explicit TabGraph(const TCTab& Tab) noexcept : FTab(&Tab), FN(Tab.AtomsInTable()) {
        for (std::int32_t a = 1; a <= FN; ++a) {
            const CTElem& e = Tab.AtomRef(a);
            for (std::int32_t k = 1; k <= MaxConn; ++k) {
                const std::int32_t b = e.ConnTo[k];
                if (b < 1 || b > FN || b == a) continue;
                Add(a - 1, b - 1, e.TypConn[k]);
                Add(b - 1, a - 1, e.TypConn[k]);
            }
        }
        for (std::int32_t a = 0; a < FN; ++a) {
            std::int32_t h = 0;
            for (std::int32_t k = 0; k < FDeg[a]; ++k) h += AtomicNumber(FNbr[a][k]) == 1;
            const std::int32_t total = AtomicNumber(a) == 1 ? 0 : Tab.NrHAtoms(a + 1) - h;
            FImplicitH[a] = static_cast<std::uint8_t>(total > 0 ? total : 0);
        }
    }

    std::int32_t AtomCount() const noexcept { return FN; }
    std::int32_t Degree(std::int32_t a) const noexcept { return FDeg[a]; }
    std::int32_t Neighbor(std::int32_t a, std::int32_t k) const noexcept { return FNbr[a][k]; }
    std::int32_t BondOrder(std::int32_t a, std::int32_t k) const noexcept { return FOrder[a][k]; }
    std::int32_t AtomicNumber(std::int32_t a) const noexcept { return Atom(a).AtNum; }
    std::int32_t Charge(std::int32_t a) const noexcept { return Atom(a).Charge; }
    // The table keeps the principal isotope's mass number for an atom of natural abundance.
    std::int32_t MassNumber(std::int32_t a) const noexcept {
        const CTElem& e = Atom(a);
        return e.AtWeight == IntAtWeight(e.AtNum) ? 0 : e.AtWeight;
    }
    std::int32_t ImplicitHydrogens(std::int32_t a) const noexcept { return FImplicitH[a]; }
    // The table's atom number of view atom a.
    static std::int32_t TableAtom(std::int32_t a) noexcept { return a + 1; }

  private:
    const CTElem& Atom(std::int32_t a) const noexcept { return FTab->AtomRef(a + 1); }
    void Add(std::int32_t a, std::int32_t b, std::uint8_t order) noexcept {
        for (std::int32_t k = 0; k < FDeg[a]; ++k)
            if (FNbr[a][k] == b) return;  // listed already, by either side
        FNbr[a][FDeg[a]] = static_cast<std::uint8_t>(b);
        FOrder[a][FDeg[a]] = order;
        ++FDeg[a];
    }

    const TCTab* FTab;
    std::int32_t FN;
    std::array<std::uint8_t, MaxAtoms> FDeg{};
    std::array<std::array<std::uint8_t, MaxAtoms>, MaxAtoms> FNbr{};
    std::array<std::array<std::uint8_t, MaxAtoms>, MaxAtoms> FOrder{};
    std::array<std::uint8_t, MaxAtoms> FImplicitH{};
};

static_assert(GraphView<TabGraph>);

}  // namespace qel::detail
