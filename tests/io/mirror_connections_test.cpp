// The readers complete the connection lists with their own routine, which must leave exactly
// what TCTab::MakeSymmetricConnections leaves: the same entries in the same slots with the
// same types, also for bonds given both ways with different types and for full lists.
#include <gtest/gtest.h>
#include <qel/ctab.h>

#include <algorithm>
#include <random>

#include "io/mdl_common.h"

namespace {

TEST(MirrorConnections, SameListsAsMakeSymmetricConnections) {
    std::mt19937 rng(2026);
    for (int round = 0; round < 5000; ++round) {
        const int n = std::uniform_int_distribution<int>(1, qel::MaxAtoms)(rng);
        // Neighbours a little past the counted atoms too, and dense tables that fill lists.
        std::uniform_int_distribution<int> atom(1, std::min(n + 2, qel::MaxAtoms));
        std::uniform_int_distribution<int> type(0, 5);
        const int bonds = std::uniform_int_distribution<int>(0, 4 * n)(rng);
        qel::TCTab a, b;
        a.NAtoms = b.NAtoms = n;
        for (int k = 0; k < bonds; ++k) {
            const int x = atom(rng), y = atom(rng), t = type(rng);
            if (x == y) continue;
            a.EnterConn(x, y, t);
            b.EnterConn(x, y, t);
        }
        a.MakeSymmetricConnections();
        qel::detail::MirrorConnections(qel::detail::TabAccess::Atoms(b), n);
        for (int i = 1; i <= qel::MaxAtoms; ++i) {
            const qel::CTElem& x = qel::detail::TabAccess::Atoms(a)[i];
            const qel::CTElem& y = qel::detail::TabAccess::Atoms(b)[i];
            ASSERT_TRUE(x.ConnTo == y.ConnTo && x.TypConn == y.TypConn)
                << "round " << round << ", atom " << i;
        }
    }
}

}  // namespace
