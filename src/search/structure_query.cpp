// A structure as a query: elements (charge and isotope when set), bond orders, perceived
// aromatic bonds as aromatic; hydrogen atoms on one heavy atom left out. Written once over the
// graph view for the table and the Molecule; a Molecule's stated configurations come along.
#include <qel/analysis.h>
#include <qel/molecule.h>
#include <qel/search.h>

#include "ctab/graph_view.h"
#include "search/pattern.h"
#include "search/stereo_match.h"

namespace qel {
namespace detail {
namespace {

// The pattern of graph g; AromaticBond(a, b) tells a perceived aromatic bond. QueryAtom[a]
// receives the query atom of g's atom a, or -1 for a hydrogen left out.
template <GraphView G, class BondPred>
void MakeStructurePattern(const G& g, BondPred AromaticBond, QueryPattern& P,
                          std::vector<std::int32_t>& QueryAtom) {
    // The table atom count is recorded whole, hydrogens left out included, while the query atoms
    // are numbered densely below.
    const std::int32_t n = g.AtomCount();
    P.TableAtoms = n;
    // The node is appended to P.Nodes and its index returned. References into P.Nodes are taken
    // only after a pattern's nodes are all made, because each push may move them.
    auto node = [&](Prim Kind, std::int32_t Value) {
        P.Nodes.push_back({Kind, Value, {}});
        return static_cast<std::int32_t>(P.Nodes.size()) - 1;
    };
    // A neutral, isotope-free hydrogen bonded only to one non-hydrogen is dropped. In H2 each
    // hydrogen's neighbour is a hydrogen, so both are kept.
    auto leftOut = [&](std::int32_t a) {
        return g.AtomicNumber(a) == 1 && g.Degree(a) == 1 && g.Charge(a) == 0 &&
               g.MassNumber(a) == 0 && g.AtomicNumber(g.Neighbor(a, 0)) != 1;
    };
    // Atoms in breadth-first order per piece, so that each has an earlier neighbour.
    std::vector<std::int32_t>& index = QueryAtom;
    index.assign(static_cast<std::size_t>(n), -1);
    PatternGraph& top = P.Top;
    std::vector<std::int32_t> queue;
    // Each unvisited, kept atom roots a new piece. Marking an atom in index when it is queued, not
    // when it is popped, keeps it from being queued twice.
    for (std::int32_t root = 0; root < n; ++root) {
        if (index[root] >= 0 || leftOut(root)) continue;
        queue.assign(1, root);
        index[root] = static_cast<std::int32_t>(top.TableAtom.size());
        // TableAtom is one-based: the atom a + 1, undone by the - 1 in the loops below.
        top.TableAtom.push_back(root + 1);
        top.Parent.push_back(-1);
        top.ParentBond.push_back(-1);
        for (std::size_t head = 0; head < queue.size(); ++head) {
            const std::int32_t a = queue[head];
            for (std::int32_t k = 0; k < g.Degree(a); ++k) {
                const std::int32_t b = g.Neighbor(a, k);
                if (index[b] >= 0 || leftOut(b)) continue;
                index[b] = static_cast<std::int32_t>(top.TableAtom.size());
                top.TableAtom.push_back(b + 1);
                top.Parent.push_back(index[a]);
                // The parent bond is unknown until the bond pass below, so it starts at -1.
                top.ParentBond.push_back(-1);
                queue.push_back(b);
            }
        }
    }
    const auto atoms = top.TableAtom.size();
    top.Closures.resize(atoms);
    for (std::size_t q = 0; q < atoms; ++q) {
        const std::int32_t a = top.TableAtom[q] - 1;
        // Atomic number 0 becomes True, matching any atom. Charge and isotope add terms joined by
        // And; for example carbon-13 with charge -1 gives And(Element 6, Charge -1, Isotope 13).
        std::vector<std::int32_t> parts{node(Prim::Element, g.AtomicNumber(a))};
        if (g.AtomicNumber(a) == 0) parts[0] = node(Prim::True, 0);
        if (g.Charge(a) != 0) parts.push_back(node(Prim::Charge, g.Charge(a)));
        if (g.MassNumber(a) != 0) parts.push_back(node(Prim::Isotope, g.MassNumber(a)));
        std::int32_t expr = parts[0];
        if (parts.size() > 1) {
            expr = node(Prim::And, 0);
            P.Nodes[static_cast<std::size_t>(expr)].Children = parts;
        }
        top.AtomExpr.push_back(expr);
    }
    for (std::size_t q = 0; q < atoms; ++q) {
        const std::int32_t a = top.TableAtom[q] - 1;
        for (std::int32_t k = 0; k < g.Degree(a); ++k) {
            const std::int32_t b = g.Neighbor(a, k);
            const std::int32_t other = index[b];
            // A bond is taken only from its later query atom, towards an earlier one. Left-out
            // hydrogens have index -1, so their bonds drop out.
            if (other < 0 || other >= static_cast<std::int32_t>(q)) continue;  // each bond once
            const std::int32_t order = g.BondOrder(a, k);
            // Order 4 or perceived aromaticity makes the bond aromatic. Any order other than 2 or
            // 3 falls back to Single.
            const bool isAromatic = order == 4 || AromaticBond(a, b);
            const Prim kind = isAromatic   ? Prim::AromaticBond
                              : order == 2 ? Prim::Double
                              : order == 3 ? Prim::Triple
                                           : Prim::Single;
            const auto bond = static_cast<std::int32_t>(top.Bonds.size());
            top.Bonds.push_back({other, static_cast<std::int32_t>(q), node(kind, 0)});
            // The first bond back to the breadth-first parent becomes the tree bond. Every other
            // bond to an earlier atom is recorded as a ring closure on q.
            if (top.Parent[q] == other && top.ParentBond[q] < 0)
                top.ParentBond[q] = bond;
            else
                top.Closures[q].push_back(bond);
        }
    }
}

}  // namespace
}  // namespace detail

Query Query::FromStructure(const TCTab& Tab) {
    auto p = std::make_shared<detail::QueryPattern>();
    AromaticityRec aromatic;
    PerceiveAromaticity(Tab, aromatic);
    std::vector<std::int32_t> index;
    detail::MakeStructurePattern(
        detail::TabGraph(Tab),
        [&](std::int32_t a, std::int32_t b) {
            // The lambda gets graph indices, which TabGraph::TableAtom converts to the table's own
            // atom numbers for the aromaticity record.
            return aromatic.IsBond(detail::TabGraph::TableAtom(a), detail::TabGraph::TableAtom(b));
        },
        *p, index);
    Query out;
    out.FPattern = std::move(p);
    return out;
}

Query Query::FromStructure(const Molecule& Mol) {
    auto p = std::make_shared<detail::QueryPattern>();
    MolAromaticity aromatic;
    PerceiveAromaticity(Mol, aromatic);
    std::vector<std::int32_t> index;
    detail::MakeStructurePattern(
        Mol,
        [&](std::int32_t a, std::int32_t b) {
            // FindBond gives a negative value when a and b are not bonded, and such a pair is
            // treated as not aromatic.
            const std::int32_t bond = Mol.FindBond(a, b);
            return bond >= 0 && aromatic.Bonds[static_cast<std::size_t>(bond)] != 0;
        },
        *p, index);
    // This must follow MakeStructurePattern, since index maps each molecule atom to its query atom
    // (or -1) for the stereo pass.
    detail::FillPatternStereo(Mol, index, *p);
    Query out;
    out.FPattern = std::move(p);
    return out;
}

}  // namespace qel
