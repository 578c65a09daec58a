// SymmetryClasses against a plain reference (every atom sorted again each round until the
// number of classes stops growing) on random molecules, symmetric ones among them: the same
// partition of the atoms.
#include <gtest/gtest.h>
#include <qel/molecule.h>
#include <qel/stereo.h>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <vector>

#include "analysis/symmetry.h"

namespace {

// Reference partition: atoms start in classes numbered by the sorted order of their AtomInvariant
// values, then each round relabels every atom by its own class followed by its neighbours' sorted
// (class, bond order) codes.
std::vector<std::int32_t> Reference(const qel::Molecule& m) {
    const std::int32_t n = m.AtomCount();
    std::map<std::uint64_t, std::int64_t> start;
    for (std::int32_t a = 0; a < n; ++a) start.emplace(qel::detail::AtomInvariant(m, a), 0);
    std::int64_t next = 0;
    for (auto& [inv, id] : start) id = next++;
    std::vector<std::int64_t> cls(static_cast<std::size_t>(n));
    for (std::int32_t a = 0; a < n; ++a)
        cls[static_cast<std::size_t>(a)] = start[qel::detail::AtomInvariant(m, a)];
    // Each key begins with the atom's current class, so classes only split and never merge; the
    // loop stops at the first round whose class count equals the previous one, and an empty
    // molecule stops at once.
    for (std::size_t classes = 0;;) {
        std::vector<std::vector<std::int64_t>> key(static_cast<std::size_t>(n));
        for (std::int32_t a = 0; a < n; ++a) {
            auto& k = key[static_cast<std::size_t>(a)];
            k.push_back(cls[static_cast<std::size_t>(a)]);
            std::vector<std::int64_t> nb;
            for (std::int32_t i = 0; i < m.Degree(a); ++i)
                nb.push_back(cls[static_cast<std::size_t>(m.Neighbor(a, i))] * 16 +
                             m.BondOrder(a, i));
            std::sort(nb.begin(), nb.end());
            k.insert(k.end(), nb.begin(), nb.end());
        }
        std::map<std::vector<std::int64_t>, std::int64_t> ids;
        for (const auto& k : key) ids.emplace(k, 0);
        std::int64_t id = 0;
        // The map iterates keys in sorted order, so new ids depend on key content, not on atom
        // order.
        for (auto& [k, v] : ids) v = id++;
        for (std::int32_t a = 0; a < n; ++a)
            cls[static_cast<std::size_t>(a)] = ids[key[static_cast<std::size_t>(a)]];
        if (ids.size() == classes) break;
        classes = ids.size();
    }
    return {cls.begin(), cls.end()};
}

// True when labels correspond one to one: emplace keeps the first pairing seen for a label, and
// any later different partner fails.
bool SamePartition(const std::vector<std::int32_t>& x, const std::vector<std::int32_t>& y) {
    std::map<std::int32_t, std::int32_t> xy, yx;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (xy.emplace(x[i], y[i]).first->second != y[i]) return false;
        if (yx.emplace(y[i], x[i]).first->second != x[i]) return false;
    }
    return true;
}

TEST(Symmetry, RefinementGivesThePlainPartition) {
    std::mt19937 rng(99);
    for (int round = 0; round < 400; ++round) {
        // Copies of one random piece joined in a ring or a chain: symmetric by construction.
        const int size = 1 + static_cast<int>(rng() % 8), copies = 1 + static_cast<int>(rng() % 5);
        std::vector<std::uint8_t> elements(static_cast<std::size_t>(size));
        for (auto& e : elements) e = rng() % 4 == 0 ? 7 : 6;
        std::vector<std::array<int, 3>> bonds;
        // Each atom bonds to a random earlier one, so every piece is a tree; one bond in five is
        // double.
        for (int i = 1; i < size; ++i)
            bonds.push_back(
                {static_cast<int>(rng() % static_cast<unsigned>(i)), i, rng() % 5 == 0 ? 2 : 1});
        qel::Molecule m;
        for (int c = 0; c < copies; ++c) {
            for (const std::uint8_t e : elements) {
                qel::MolAtom a;
                a.Element = e;
                m.AddAtom(a);
            }
            for (const auto& b : bonds)
                m.AddBond(c * size + b[0], c * size + b[1], static_cast<std::uint8_t>(b[2]));
            // Chains copies: with size 3, atom 2 of copy 0 bonds to atom 3 of copy 1.
            if (c > 0) m.AddBond((c - 1) * size + size - 1, c * size, 1);
        }
        // Closing the ring needs at least three copies.
        if (copies > 2 && rng() % 2 == 0) m.AddBond((copies - 1) * size + size - 1, 0, 1);
        m.UpdateImplicitHydrogens();
        const std::vector<std::int32_t> got = qel::SymmetryClasses(m);
        // The fixed seed makes the failing round reproducible.
        EXPECT_TRUE(SamePartition(got, Reference(m))) << "round " << round;
    }
}

}  // namespace
