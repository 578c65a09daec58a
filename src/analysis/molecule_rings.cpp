// Rings, aromaticity and pieces of the molecule model, on the algorithms the table shares
// (ring_search.h, aromatic_rings.h).
#include <qel/analysis.h>
#include <qel/molecule.h>

#include <cstdint>
#include <vector>

#include "analysis/aromatic_rings.h"
#include "analysis/ring_search.h"

namespace qel {

namespace {

// The Molecule as the rules read it: each neighbour once (a repeated bond between the same
// atoms is passed over), with the index of the bond of every slot.
void MoleculeGraph(const Molecule& mol, detail::AromaticGraph& g,
                   std::vector<std::int32_t>& bondOf) {
    // Slots are appended in compressed-adjacency form, and a neighbour already among atom a's
    // slots is passed over. Only the first bond to each neighbour keeps its order and its index in
    // bondOf, which runs parallel to Adj.Nbr. Hydrogens adds each distinct hydrogen neighbour to
    // the implicit count, and a hydrogen atom itself gets 0.
    const std::int32_t n = mol.AtomCount();
    g.Adj.Start.resize(static_cast<std::size_t>(n) + 1);
    g.Adj.Start[0] = 0;
    g.Adj.Nbr.clear();
    g.Order.clear();
    bondOf.clear();
    g.Z.resize(static_cast<std::size_t>(n));
    g.Charge.resize(static_cast<std::size_t>(n));
    g.Hydrogens.resize(static_cast<std::size_t>(n));
    for (std::int32_t a = 0; a < n; ++a) {
        const std::int32_t first = g.Adj.Start[a];
        std::int32_t hAtoms = 0;
        for (std::int32_t k = 0; k < mol.Degree(a); ++k) {
            const std::int32_t b = mol.Neighbor(a, k);
            bool repeated = false;
            for (std::int32_t h = first; h < static_cast<std::int32_t>(g.Adj.Nbr.size()); ++h)
                repeated = repeated || g.Adj.Nbr[h] == b;
            if (repeated) continue;
            g.Adj.Nbr.push_back(b);
            g.Order.push_back(static_cast<std::uint8_t>(mol.BondOrder(a, k)));
            bondOf.push_back(mol.NeighborBond(a, k));
            hAtoms += mol.AtomicNumber(b) == 1;
        }
        g.Adj.Start[a + 1] = static_cast<std::int32_t>(g.Adj.Nbr.size());
        g.Z[a] = mol.AtomicNumber(a);
        g.Charge[a] = mol.Charge(a);
        g.Hydrogens[a] = g.Z[a] == 1 ? 0 : mol.ImplicitHydrogens(a) + hAtoms;
    }
}

struct MoleculeScratch {
    detail::AromaticGraph Graph;
    std::vector<std::int32_t> BondOf;
    detail::RingSet Rings;
    detail::AromaticScratch Work;
    detail::AromaticFlags Flags;
};

MoleculeScratch& Prepare(const Molecule& Mol) {
    // Being thread_local, the buffers keep their capacity between calls on one thread. Each call
    // rebuilds graph and rings, and the next Prepare on the same thread overwrites what it
    // returned.
    thread_local MoleculeScratch s;
    MoleculeGraph(Mol, s.Graph, s.BondOf);
    detail::FindSmallestRings(s.Graph.Adj, s.Rings);
    return s;
}

}  // namespace

void FindRings(const Molecule& Mol, MolRings& Rings) {
    MoleculeScratch& s = Prepare(Mol);
    Rings.Start = s.Rings.Start;
    Rings.Atoms = s.Rings.Atoms;
    Rings.CycleRank = s.Rings.Rank;
    Rings.AtomRings.assign(static_cast<std::size_t>(Mol.AtomCount()), 0);
    // AtomRings counts the smallest rings through each atom.
    for (std::int32_t a : Rings.Atoms) ++Rings.AtomRings[static_cast<std::size_t>(a)];
    Rings.BondInRing.assign(static_cast<std::size_t>(Mol.BondCount()), 0);
    // A bond is in a ring when either of its slots is a ring half. A repeated bond that was passed
    // over has no slot and stays 0.
    for (std::size_t h = 0; h < s.BondOf.size(); ++h)
        if (s.Rings.RingHalf[h]) Rings.BondInRing[static_cast<std::size_t>(s.BondOf[h])] = 1;
}

void PerceiveAromaticity(const Molecule& Mol, MolAromaticity& Result) {
    MoleculeScratch& s = Prepare(Mol);
    detail::FindAromaticRings(s.Graph, s.Rings, s.Work, s.Flags);
    Result.Atoms = s.Flags.Atom;
    Result.NRings = s.Flags.NRings;
    Result.Bonds.assign(static_cast<std::size_t>(Mol.BondCount()), 0);
    // Aromatic half-edges map back to molecule bonds through BondOf, just as ring halves do in
    // FindRings.
    for (std::size_t h = 0; h < s.BondOf.size(); ++h)
        if (s.Flags.Half[h]) Result.Bonds[static_cast<std::size_t>(s.BondOf[h])] = 1;
}

std::int32_t FindPieces(const Molecule& Mol, std::vector<std::int32_t>& Piece) {
    // Labels connected pieces 0, 1, and so on, in order of each piece's lowest atom, by a
    // depth-first search over an explicit stack. An atom is labelled when pushed, so it is pushed
    // only once. Returns the count, which is 0 for an empty molecule.
    const std::int32_t n = Mol.AtomCount();
    Piece.assign(static_cast<std::size_t>(n), -1);
    std::vector<std::int32_t> stack;
    std::int32_t pieces = 0;
    for (std::int32_t root = 0; root < n; ++root) {
        if (Piece[static_cast<std::size_t>(root)] >= 0) continue;
        Piece[static_cast<std::size_t>(root)] = pieces;
        stack.assign(1, root);
        while (!stack.empty()) {
            const std::int32_t a = stack.back();
            stack.pop_back();
            for (std::int32_t k = 0; k < Mol.Degree(a); ++k) {
                const auto b = static_cast<std::size_t>(Mol.Neighbor(a, k));
                if (Piece[b] >= 0) continue;
                Piece[b] = pieces;
                stack.push_back(static_cast<std::int32_t>(b));
            }
        }
        ++pieces;
    }
    return pieces;
}

}  // namespace qel
