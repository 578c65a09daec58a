// A structure as a query: elements (charge and isotope when set), bond orders, perceived
// aromatic bonds as aromatic; hydrogen atoms on one heavy atom left out.
#include <qel/analysis.h>
#include <qel/search.h>

#include "ctab/graph_view.h"
#include "search/pattern.h"

namespace qel {

Query Query::FromStructure(const TCTab& Tab) {
    auto p = std::make_shared<detail::QueryPattern>();
    const detail::TabGraph g(Tab);
    AromaticityRec aromatic;
    PerceiveAromaticity(Tab, aromatic);
    const std::int32_t n = g.AtomCount();
    p->TableAtoms = n;
    auto node = [&](detail::Prim Kind, std::int32_t Value) {
        p->Nodes.push_back({Kind, Value, {}});
        return static_cast<std::int32_t>(p->Nodes.size()) - 1;
    };
    auto leftOut = [&](std::int32_t a) {
        return g.AtomicNumber(a) == 1 && g.Degree(a) == 1 && g.Charge(a) == 0 &&
               g.MassNumber(a) == 0 && g.AtomicNumber(g.Neighbor(a, 0)) != 1;
    };
    // Atoms in breadth-first order per piece, so that each has an earlier neighbour.
    std::vector<std::int32_t> index(static_cast<std::size_t>(n), -1);
    detail::PatternGraph& top = p->Top;
    for (std::int32_t root = 0; root < n; ++root) {
        if (index[root] >= 0 || leftOut(root)) continue;
        std::vector<std::int32_t> queue{root};
        index[root] = static_cast<std::int32_t>(top.TableAtom.size());
        top.TableAtom.push_back(detail::TabGraph::TableAtom(root));
        top.Parent.push_back(-1);
        top.ParentBond.push_back(-1);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int32_t a = queue[head];
            for (std::int32_t k = 0; k < g.Degree(a); ++k) {
                const std::int32_t b = g.Neighbor(a, k);
                if (index[b] >= 0 || leftOut(b)) continue;
                index[b] = static_cast<std::int32_t>(top.TableAtom.size());
                top.TableAtom.push_back(detail::TabGraph::TableAtom(b));
                top.Parent.push_back(index[a]);
                top.ParentBond.push_back(-1);
                queue.push_back(b);
            }
        }
    }
    const auto atoms = top.TableAtom.size();
    top.Closures.resize(atoms);
    for (std::size_t q = 0; q < atoms; ++q) {
        const std::int32_t a = top.TableAtom[q] - 1;
        std::vector<std::int32_t> parts{node(detail::Prim::Element, g.AtomicNumber(a))};
        if (g.AtomicNumber(a) == 0) parts[0] = node(detail::Prim::True, 0);
        if (g.Charge(a) != 0) parts.push_back(node(detail::Prim::Charge, g.Charge(a)));
        if (g.MassNumber(a) != 0) parts.push_back(node(detail::Prim::Isotope, g.MassNumber(a)));
        std::int32_t expr = parts[0];
        if (parts.size() > 1) {
            expr = node(detail::Prim::And, 0);
            p->Nodes[static_cast<std::size_t>(expr)].Children = parts;
        }
        top.AtomExpr.push_back(expr);
    }
    for (std::size_t q = 0; q < atoms; ++q) {
        const std::int32_t a = top.TableAtom[q] - 1;
        for (std::int32_t k = 0; k < g.Degree(a); ++k) {
            const std::int32_t other = index[g.Neighbor(a, k)];
            if (other < 0 || other >= static_cast<std::int32_t>(q)) continue;  // each bond once
            const std::int32_t order = g.BondOrder(a, k);
            const bool isAromatic =
                order == 4 || aromatic.IsBond(a + 1, detail::TabGraph::TableAtom(g.Neighbor(a, k)));
            const detail::Prim kind = isAromatic   ? detail::Prim::AromaticBond
                                      : order == 2 ? detail::Prim::Double
                                      : order == 3 ? detail::Prim::Triple
                                                   : detail::Prim::Single;
            const auto bond = static_cast<std::int32_t>(top.Bonds.size());
            top.Bonds.push_back({other, static_cast<std::int32_t>(q), node(kind, 0)});
            if (top.Parent[q] == other && top.ParentBond[q] < 0)
                top.ParentBond[q] = bond;
            else
                top.Closures[q].push_back(bond);
        }
    }
    Query out;
    out.FPattern = std::move(p);
    return out;
}

}  // namespace qel
