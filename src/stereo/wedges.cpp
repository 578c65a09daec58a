// Wedges and hashes chosen for a 2D drawing from the perceived configuration of its centres.
#include <qel/analysis.h>
#include <qel/stereo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "stereo/units.h"

namespace qel {

void ChooseWedges(const Molecule& Mol, const StereoPerception& Stereo,
                  std::vector<WedgeChoice>& Out) {
    Out.clear();
    if (Mol.Dimension != 2) return;
    bool wanted = false;
    for (const TetrahedralStereo& c : Stereo.Centres)
        wanted = wanted || c.State == StereoState::Specified;
    if (!wanted) return;
    const auto atoms = static_cast<std::size_t>(Mol.AtomCount());
    // Per atom: a stereogenic unit (a centre or a double-bond end); per bond: taken.
    thread_local std::vector<std::uint8_t> unit, taken;
    unit.assign(atoms, 0);
    taken.assign(static_cast<std::size_t>(Mol.BondCount()), 0);
    for (const TetrahedralStereo& c : Stereo.Centres) unit[static_cast<std::size_t>(c.Atom)] = 1;
    for (const DoubleBondStereo& d : Stereo.DoubleBonds)
        for (const std::int32_t a : d.Atoms) unit[static_cast<std::size_t>(a)] = 1;
    for (std::int32_t b = 0; b < Mol.BondCount(); ++b) {
        const BondStereo s = Mol.Bond(b).Stereo;
        taken[static_cast<std::size_t>(b)] =
            s == BondStereo::Wedge || s == BondStereo::Hash || s == BondStereo::Either;
    }
    thread_local MolRings rings;
    FindRings(Mol, rings);
    for (const TetrahedralStereo& c : Stereo.Centres) {
        if (c.State != StereoState::Specified) continue;
        const std::int32_t deg = Mol.Degree(c.Atom);
        // A drawing that gives this centre a configuration already keeps it.
        bool drawn = false;
        for (std::int32_t k = 0; k < deg; ++k) {
            const MolBond& b = Mol.Bond(Mol.NeighborBond(c.Atom, k));
            drawn = drawn || (b.A == c.Atom &&
                              (b.Stereo == BondStereo::Wedge || b.Stereo == BondStereo::Hash));
        }
        if (drawn) continue;
        // Candidate bonds by preference: outside rings, to no stereogenic unit, to a hydrogen
        // atom, to the neighbour with fewest connections, then in neighbour order.
        std::array<std::pair<std::int32_t, std::int32_t>, 4> order{};
        std::int32_t n = 0;
        for (std::int32_t k = 0; k < deg && k < 4; ++k) {
            const std::int32_t bond = Mol.NeighborBond(c.Atom, k);
            if (taken[static_cast<std::size_t>(bond)] || Mol.Bond(bond).Order != 1) continue;
            const std::int32_t nb = Mol.Neighbor(c.Atom, k);
            const std::int32_t key = rings.BondInRing[static_cast<std::size_t>(bond)] * 4096 +
                                     unit[static_cast<std::size_t>(nb)] * 2048 +
                                     (Mol.AtomicNumber(nb) != 1) * 1024 +
                                     std::min<std::int32_t>(Mol.Degree(nb), 63) * 8 + k;
            order[static_cast<std::size_t>(n++)] = {key, k};
        }
        std::sort(order.begin(), order.begin() + n);
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t k = order[static_cast<std::size_t>(i)].second;
            const int sense = detail::DrawnSense(Mol, c, k, BondStereo::Wedge);
            if (sense == 0) continue;
            const std::int32_t bond = Mol.NeighborBond(c.Atom, k);
            taken[static_cast<std::size_t>(bond)] = 1;
            Out.push_back(
                {bond, c.Atom, (sense > 0) == c.Clockwise ? BondStereo::Wedge : BondStereo::Hash});
            break;
        }
    }
}

}  // namespace qel
