// TChemGraph hit-testing: the ring and the unbranched chain next to the cursor.
#include <array>
#include <cmath>
#include <span>

#include <qel/chemgraph.h>
#include <qel/support.h>

namespace qel {

namespace {

// The first two occupied neighbour slots of an atom (0 where there is none). With packed
// connection lists these are slots 1 and 2.
void FirstTwoNeighbours(const CTElem& atom, std::int32_t& n1, std::int32_t& n2) noexcept {
    n1 = 0;
    n2 = 0;
    for (const CTConn c : atom.Connections()) {
        const std::int32_t n = c.Atom;
        if (n1 == 0) {
            n1 = n;
        } else {
            n2 = n;
            return;
        }
    }
}

}  // namespace

void TChemGraph::FindRingNextToCursor(float X, float Y, RingType& Ring) {
    TCTab& mol = *FStructure;
    std::array<double, 6> dist;
    dist.fill(2.0e9);
    std::array<std::int32_t, 6> nearest{};
    const std::int32_t count = mol.NAtoms < MaxAtoms ? mol.NAtoms : MaxAtoms;
    for (std::int32_t a = 1; a <= count; ++a) {
        const CTElem& e = mol.AtomRef(a);
        const double dx = static_cast<double>(e.Coords[1]) - X;
        const double dy = static_cast<double>(e.Coords[2]) - Y;
        const double d = dx * dx + dy * dy;
        const std::int32_t p = SortIntoArray(std::span<double>(dist), d, true, true);
        if (p >= 0 && p < 6) InsertIntoArray(std::span<std::int32_t>(nearest), a, p);
    }

    RingListType found;
    const std::int32_t n = mol.FindShortestRings(static_cast<std::uint16_t>(nearest[0]), found);
    if (n <= 1) {
        if (found.NRings >= 1) {
            Ring = found.Rings[1];
        } else {
            Ring.NAtoms = 0;
        }
        return;
    }

    // The nearest atom lies in two or more rings: collect the rings of the six nearest atoms
    // and take the one whose atoms lie closest to the cursor.
    RingListType collected;
    collected.NRings = 0;
    for (const std::int32_t a : nearest) {
        if (a == 0) continue;
        mol.FindShortestRings(static_cast<std::uint16_t>(a), found);
        const std::int32_t nr = found.NRings < MaxRings ? found.NRings : MaxRings;
        for (std::int32_t r = 1; r <= nr; ++r) {
            if (collected.NRings >= MaxRings) break;
            if (RingInRingList(found.Rings[r], collected)) continue;
            collected.NRings += 1;
            collected.Rings[collected.NRings] = found.Rings[r];
        }
    }
    std::int32_t bestRing = 0;
    double bestScore = 0.0;
    for (std::int32_t r = 1; r <= collected.NRings; ++r) {
        const RingType& ring = collected.Rings[r];
        double score = 0.0;
        for (std::int32_t k = 1; k <= ring.NAtoms && k <= 64; ++k) {
            const CTElem& e = mol.AtomRef(ring.Atoms[k]);
            score += std::fabs(static_cast<double>(e.Coords[1]) - X) +
                     std::fabs(static_cast<double>(e.Coords[2]) - Y);
        }
        if (bestRing == 0 || score < bestScore) {
            bestRing = r;
            bestScore = score;
        }
    }
    if (bestRing == 0) {
        Ring.NAtoms = 0;
    } else {
        Ring = collected.Rings[bestRing];
    }
}

std::int32_t TChemGraph::FindChainNexttoCursor(float X, float Y, AtListType& List) {
    const TCTab& mol = *FStructure;
    const std::int32_t count = mol.NAtoms < MaxAtoms ? mol.NAtoms : MaxAtoms;

    // The atom with at most two connections nearest to the cursor.
    std::int32_t c = 0;
    double best = 0.0;
    for (std::int32_t a = 1; a <= count; ++a) {
        if (mol.GetNBonds(a) > 2) continue;
        const CTElem& e = mol.AtomRef(a);
        const double dx = static_cast<double>(e.Coords[1]) - X;
        const double dy = static_cast<double>(e.Coords[2]) - Y;
        const double d = dx * dx + dy * dy;
        if (c == 0 || d < best) {
            c = a;
            best = d;
        }
    }
    std::int32_t e1 = 0;
    std::int32_t e2 = 0;
    if (c != 0) FirstTwoNeighbours(mol.AtomRef(c), e1, e2);

    constexpr std::int32_t Capacity = MaxAtoms;
    std::array<std::int32_t, Capacity> chain{};
    std::int32_t used = 0;

    // Walks from start (entered from c) along atoms with exactly two connections, appending
    // to chain, up to and including the first atom with another number of connections. A walk
    // that comes back to c has gone round a ring and stops there; no walk stores more than
    // the list holds. Returns true when the walk closed a ring.
    auto walk = [&](std::int32_t start) -> bool {
        std::int32_t prev = c;
        std::int32_t cur = start;
        while (used < Capacity) {
            if (cur == c) return true;
            chain[static_cast<std::size_t>(used++)] = cur;
            if (cur < 1 || cur > count || mol.GetNBonds(cur) != 2) return false;
            std::int32_t n1 = 0;
            std::int32_t n2 = 0;
            FirstTwoNeighbours(mol.AtomRef(cur), n1, n2);
            const std::int32_t next = n1 != prev ? n1 : n2;
            prev = cur;
            cur = next;
        }
        return false;
    };

    bool closed = false;
    if (e1 != 0) {
        closed = walk(e1);
        // The first walk ran away from c; the chain starts at its far end.
        for (std::int32_t i = 0, j = used - 1; i < j; ++i, --j)
            std::swap(chain[static_cast<std::size_t>(i)], chain[static_cast<std::size_t>(j)]);
    }
    if (used < Capacity) chain[static_cast<std::size_t>(used++)] = c;
    if (e2 != 0 && !closed) walk(e2);

    const std::int32_t first = chain[0];
    const std::int32_t last = chain[static_cast<std::size_t>(used - 1)];
    if (mol.GetCoords(last, 1) < mol.GetCoords(first, 1)) {
        for (std::int32_t i = 0, j = used - 1; i < j; ++i, --j)
            std::swap(chain[static_cast<std::size_t>(i)], chain[static_cast<std::size_t>(j)]);
    }
    for (std::int32_t i = 0; i < used; ++i) List.Atoms[i + 1] = chain[static_cast<std::size_t>(i)];
    List.NAtoms = used;
    return used;
}

}  // namespace qel
