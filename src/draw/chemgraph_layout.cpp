// TChemGraph layout optimisation: a random search that moves one or two atoms at a time and
// keeps a move when the layout score does not get worse.
#include "draw/chemgraph_layout.h"

#include <array>
#include <cmath>

#include <qel/chemgraph.h>

namespace qel::layout {

double AtomDistance(const TCTab& Mol, std::int32_t I, std::int32_t J) noexcept {
    const CTElem& a = Mol.AtomRef(I);
    const CTElem& b = Mol.AtomRef(J);
    const double dx = static_cast<double>(a.Coords[1]) - b.Coords[1];
    const double dy = static_cast<double>(a.Coords[2]) - b.Coords[2];
    const double dz = static_cast<double>(a.Coords[3]) - b.Coords[3];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double LayoutScore(const TCTab& Mol, std::int32_t L) noexcept {
    const std::int32_t n = Mol.NAtoms < MaxAtoms ? Mol.NAtoms : MaxAtoms;
    const double len = L;
    double score = 0.0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& ai = Mol.AtomRef(i);
        const std::int32_t nbi = Mol.GetNBonds(i);
        for (std::int32_t j = i + 1; j <= n; ++j) {
            const double dij = AtomDistance(Mol, i, j);
            if (Mol.CheckConnect(i, j) == 0) {
                score += NonBondedTerm(dij);
                continue;
            }
            score += BondLengthTerm(dij, len);
            for (std::int32_t k = 1; k <= nbi && k <= MaxConn; ++k) {
                const std::int32_t nb = ai.ConnTo[k];
                if (nb != j) score += BondAngleTerm(AtomDistance(Mol, j, nb), len);
            }
            const CTElem& aj = Mol.AtomRef(j);
            const std::int32_t nbj = Mol.GetNBonds(j);
            for (std::int32_t k = 1; k <= nbj && k <= MaxConn; ++k) {
                const std::int32_t nb = aj.ConnTo[k];
                if (nb != i) score += BondAngleTerm(AtomDistance(Mol, i, nb), len);
            }
        }
    }
    return score;
}

}  // namespace qel::layout

namespace qel {

void TChemGraph::OptimizeMolShape(std::int32_t L) {
    TCTab& mol = *FStructure;
    // A bond length of 0 or less gives no step size and no meaningful target.
    if (L <= 0) return;
    double best = layout::LayoutScore(mol, L);
    // A layout with coordinates that are not finite cannot be compared: leave it alone.
    if (!std::isfinite(best)) return;
    const std::int32_t n = mol.NAtoms < MaxAtoms ? mol.NAtoms : MaxAtoms;
    if (n <= 0) return;

    TCTab work(nullptr);
    work.CopyFrom(mol);
    const std::int64_t span64 = 2 * static_cast<std::int64_t>(L);
    const std::int32_t span = span64 > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(span64);
    auto moveOne = [&](double f) {
        const std::int32_t a = Random(n) + 1;
        const double dx = static_cast<double>(static_cast<std::int64_t>(Random(span)) - L) * f;
        const double dy = static_cast<double>(static_cast<std::int64_t>(Random(span)) - L) * f;
        mol.SetCoords(a, 1, static_cast<float>(mol.GetCoords(a, 1) + dx));
        mol.SetCoords(a, 2, static_cast<float>(mol.GetCoords(a, 2) + dy));
    };
    const std::int32_t iterations = 100 * n;
    for (std::int32_t it = 1; it <= iterations; ++it) {
        const double f = (110.0 - it) / 100.0;
        moveOne(f);
        if (it % 2 == 0) moveOne(f);
        const double s = layout::LayoutScore(mol, L);
        // A move that overflows the coordinates is undone like any worse one.
        if (s < best || !std::isfinite(s)) {
            mol.CopyFrom(work);
        } else {
            best = s;
            work.CopyFrom(mol);
        }
    }
}

}  // namespace qel
