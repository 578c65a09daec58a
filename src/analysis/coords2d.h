// The 2D layout of a graph of any size, in bond-length units, before a model stores it: the
// table puts it onto its drawing grid (Compute2DCoords(TCTab&)), the Molecule scales it to
// bonds of 1.5 (Compute2DCoords(Molecule&)). Tests use the fault count to judge a layout.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/ring_search.h"
#include "support/graph.h"

namespace qel::layout2d {

struct Point {
    double x = 0, y = 0;
};

// Neighbour lists with the bond order of every slot (Adj.Nbr[h] is reached by order Order[h]).
struct Graph {
    detail::Adjacency Adj;
    std::vector<std::uint8_t> Order;
    std::int32_t AtomCount() const noexcept { return Adj.AtomCount(); }
};

// The graph of a view; a second bond between the same atoms is passed over.
template <detail::GraphView G>
void BuildGraph(const G& g, Graph& Out) {
    const std::int32_t n = g.AtomCount();
    Out.Adj.Start.assign(1, 0);
    Out.Adj.Nbr.clear();
    Out.Order.clear();
    for (std::int32_t a = 0; a < n; ++a) {
        const std::size_t first = Out.Adj.Nbr.size();
        for (std::int32_t k = 0; k < g.Degree(a); ++k) {
            const std::int32_t b = g.Neighbor(a, k);
            if (b < 0 || b >= n || b == a) continue;
            bool seen = false;
            for (std::size_t h = first; h < Out.Adj.Nbr.size() && !seen; ++h)
                seen = Out.Adj.Nbr[h] == b;
            if (seen) continue;
            Out.Adj.Nbr.push_back(b);
            Out.Order.push_back(static_cast<std::uint8_t>(g.BondOrder(a, k)));
        }
        Out.Adj.Start.push_back(static_cast<std::int32_t>(Out.Adj.Nbr.size()));
    }
}

// A double bond A=B whose geometry is given: RefA (a neighbour of A other than B) and RefB (of
// B) on opposite sides of the bond when Trans, on one side otherwise.
struct BondGeometry {
    std::int32_t A = -1, B = -1, RefA = -1, RefB = -1;
    bool Trans = false;
};

// True when P draws the geometry G states (false when a reference atom lies on the bond's line).
bool GeometryHolds(const std::vector<Point>& P, const BondGeometry& G) noexcept;

// Positions of atoms 0..n-1 with bonds of length 1, honouring Geometry; false for an empty
// graph. Ring systems come from templates and polygons, chains zigzag, the parts side by side.
bool LayOut(const Graph& G, std::span<const BondGeometry> Geometry, std::vector<Point>& P);

// What is wrong with a drawing: pairs of atoms not bonded to each other nearer than
// Close bond lengths, and pairs of bonds without a shared atom that cross. Found over a
// grid, in time linear in the atoms for a drawing of even density.
struct Faults {
    std::int32_t CloseAtoms = 0;
    std::int32_t Crossings = 0;
};
Faults CountFaults(const Graph& G, const std::vector<Point>& P, double Close);

}  // namespace qel::layout2d
