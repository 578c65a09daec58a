// 2D coordinates for a graph of any size (coords2d.h) and for the table: each part laid out
// from its largest ring system or a chain end (layout_place.cpp), double bonds turned to
// their given geometry and contacts and crossings repaired (layout_repair.cpp), its long axis
// along x, the parts side by side. The table's layout goes onto its drawing grid.
#include "analysis/coords2d.h"

#include <qel/smiles.h>

#include <algorithm>

#include "analysis/layout_work.h"
#include "ctab/graph_view.h"
#include "ctab/grid.h"
#include "ctab/tab_access.h"

namespace qel {

namespace layout2d {

namespace {

// Turns the part so that its long axis runs along x, then moves it to start at Right.
double Arrange(std::vector<Point>& p, std::span<const std::int32_t> part, double right) {
    Point c{0, 0};
    for (std::int32_t a : part) c = c + p[a];
    c = c * (1.0 / static_cast<double>(part.size()));
    double sxx = 0, syy = 0, sxy = 0;
    for (std::int32_t a : part) {
        const Point d = p[a] - c;
        sxx += d.x * d.x, syy += d.y * d.y, sxy += d.x * d.y;
    }
    const double ang = 0.5 * std::atan2(2 * sxy, sxx - syy);
    double minX = 1e300, maxX = -1e300;
    for (std::int32_t a : part) {
        p[a] = Rot(p[a] - c, -ang);
        minX = std::min(minX, p[a].x);
        maxX = std::max(maxX, p[a].x);
    }
    const double shift = right - minX;
    for (std::int32_t a : part) p[a].x += shift;
    return maxX + shift + 1.5;
}

}  // namespace

bool LayOut(const Graph& G, std::span<const BondGeometry> Geometry, std::vector<Point>& P) {
    if (G.AtomCount() == 0) return false;
    Work w(G, Geometry);
    std::vector<std::int32_t> scratch;
    double right = 0;
    for (std::int32_t a = 0; a < w.n; ++a) {
        if (w.in[a] >= 0) continue;
        const std::span<const std::int32_t> part = w.Tree(PartRoot(w, a, scratch));
        PlacePart(w, part);
        HonourGeometry(w, part);
        CleanUp(w, part);
        right = Arrange(w.p, part, right);
    }
    P = std::move(w.p);
    return true;
}

}  // namespace layout2d

bool Compute2DCoords(TCTab& Tab) {
    layout2d::Graph g;
    layout2d::BuildGraph(detail::TabGraph(Tab), g);
    std::vector<layout2d::Point> p;
    if (!layout2d::LayOut(g, {}, p)) return false;
    detail::GridPoints xyz;
    for (std::int32_t a = 0; a < g.AtomCount(); ++a)
        xyz[static_cast<std::size_t>(a) + 1] = {p[static_cast<std::size_t>(a)].x,
                                                p[static_cast<std::size_t>(a)].y, 0.0};
    TGridMapping layout;
    detail::PlaceOnGrid(detail::TabAccess::Atoms(Tab), g.AtomCount(), xyz, layout);
    Tab.GridMapping = TGridMapping{};  // laid out: the coordinates have no file units
    Tab.Changed();
    return true;
}

}  // namespace qel
