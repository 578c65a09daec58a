// The 2D layout in bond-length units, before it is put onto the drawing grid; for
// Compute2DCoords and for tests that check its quality.
#pragma once

#include <vector>

#include "analysis/cycles.h"

namespace qel::layout2d {

struct Point {
    double x = 0, y = 0;
};

// Positions of atoms 0..G.n-1 with bonds of length 1; false for an empty graph.
bool LayOut(const detail::MolGraph& G, std::vector<Point>& P);

// Pairs of bonds among the atoms of Part that cross (bonds that share an atom never do).
int BondCrossings(const detail::MolGraph& G, const std::vector<Point>& P, detail::AtomSet Part);

}  // namespace qel::layout2d
