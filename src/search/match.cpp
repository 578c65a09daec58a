// Matching a query against a prepared structure: atoms placed in query order, each next to the
// structure atom of its parent, by backtracking with an explicit stack; recursive $(...)
// answers kept per structure atom for the whole match.
#include <qel/analysis.h>
#include <qel/molecule.h>
#include <qel/search.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "ctab/graph_view.h"
#include "search/pattern.h"
#include "search/stereo_match.h"
#include "search/target.h"

namespace qel {
namespace detail {
namespace {

// A bond counts as aromatic when it carries the aromatic flag or its stored order is 4.
bool IsAromaticBond(std::uint8_t Bond) noexcept {
    return (Bond & BondAromatic) != 0 || (Bond & BondOrderMask) == 4;
}

// Want -1 (a primitive written without a number) means at least one: Have 2 passes for Want -1 and
// fails for Want 1.
bool CountIs(std::int32_t Have, std::int32_t Want) noexcept {
    return Want < 0 ? Have > 0 : Have == Want;
}

// One Matcher serves one query against one structure. FStates holds a backtracking state per graph
// at index Graph + 1, so a recursive pattern run from inside AtomOk leaves the asking graph's
// state untouched. FMemo holds, per recursive pattern and structure atom, -1 unknown, 0 no or 1
// yes, kept for the Matcher's life.
class Matcher {
  public:
    Matcher(const QueryPattern& P, const SearchTargetData& T)
        : FP(P),
          FT(T),
          FMemo(P.Recursive.size() * static_cast<std::size_t>(T.N), -1),
          FStates(P.Recursive.size() + 1) {}

    // Graph -1 is the top pattern, k >= 0 recursive pattern k. With First >= 0 the graph's
    // first atom is placed on that structure atom. Each complete placement is handed to Found
    // (when given), which returns true to go on to the next one; without Found the first ends
    // the search. True when any placement was found.
    template <class OnFound>
    bool Run(std::int32_t Graph, std::int32_t First, OnFound&& Found) {
        const PatternGraph& g = Graph < 0 ? FP.Top : FP.Recursive[static_cast<std::size_t>(Graph)];
        State& s = FStates[static_cast<std::size_t>(Graph + 1)];
        const auto n = static_cast<std::int32_t>(g.AtomExpr.size());
        // Each run starts from a clean state for its graph: nothing placed, every cursor at its
        // first candidate, no structure atom taken.
        s.Map.assign(static_cast<std::size_t>(n), -1);
        s.Cursor.assign(static_cast<std::size_t>(n), 0);
        s.Used.assign(static_cast<std::size_t>(FT.N), 0);
        // An empty graph matches nothing. The candidate pre-check runs only when the first atom is
        // not fixed.
        if (n == 0 || (First < 0 && !EveryAtomHasCandidates(g))) return false;
        bool any = false;
        std::int32_t level = 0;
        // Level is the query atom being placed. Stepping back a level, after a full placement or
        // when Place runs out, falls through to free that level's structure atom; its cursor is
        // kept, so Place resumes with its next candidate. Example: with n 2, after a match atom 1
        // is freed and tries its parent's next neighbour.
        for (;;) {
            if (level == n) {
                if (Found(s.Map, any)) return any;
                --level;  // on to the next placement of the last atom
            } else if (Place(g, s, level, First)) {
                ++level;
                // The next atom starts its candidates afresh, since its parent may now sit on
                // another structure atom.
                if (level < n) s.Cursor[level] = 0;
                continue;
            } else if (level == 0) {
                return any;
            } else {
                --level;
            }
            s.Used[static_cast<std::size_t>(s.Map[level])] = 0;
            s.Map[level] = -1;
        }
    }

    // The callback marks a find and returns true, so the first placement ends the search.
    bool Run(std::int32_t Graph, std::int32_t First) {
        return Run(Graph, First, [](const std::vector<std::int32_t>&, bool& Any) {
            Any = true;
            return true;
        });
    }

  private:
    // A query atom that fits no structure atom ends the search before any backtracking (which
    // for pieces placed independently would try every combination of the others first).
    bool EveryAtomHasCandidates(const PatternGraph& g) {
        // More query atoms than visible structure atoms cannot map one to one.
        std::int32_t free = 0;
        for (const TargetAtom& x : FT.Atoms) free += !x.Hidden;
        if (static_cast<std::int32_t>(g.AtomExpr.size()) > free) return false;
        for (const std::int32_t expr : g.AtomExpr) {
            bool any = false;
            for (std::int32_t c = 0; c < FT.N && !any; ++c)
                any = !FT.Atoms[c].Hidden && AtomOk(expr, c);
            if (!any) return false;
        }
        return true;
    }

    // Map: structure atom of each query atom (-1 unplaced). Cursor: per query atom the next
    // candidate, a structure atom index for a piece's first atom, else an offset into the parent's
    // neighbours. Used: per structure atom, taken.
    struct State {
        std::vector<std::int32_t> Map, Cursor;
        std::vector<std::uint8_t> Used;
    };

    // Moves query atom Q to its next fitting structure atom; false when none is left.
    bool Place(const PatternGraph& g, State& s, std::int32_t Q, std::int32_t First) {
        // Candidates for a piece's first atom are all structure atoms in index order, or only
        // First for atom 0; any other atom walks the half-edges of its parent's structure atom, so
        // the parent bond tested is that half-edge's own bond. Ring closures name earlier atoms,
        // which are already placed.
        const std::int32_t parent = g.Parent[Q];
        for (;;) {
            std::int32_t c = -1, half = -1;
            if (parent < 0) {
                if (Q == 0 && First >= 0) {
                    // First is tried once: the first call moves the cursor from 0 to 1, the next
                    // sees 1 and gives up.
                    if (s.Cursor[Q]++ > 0) return false;
                    c = First;
                } else {
                    if (s.Cursor[Q] >= FT.N) return false;
                    c = s.Cursor[Q]++;
                }
            } else {
                const std::int32_t p = s.Map[parent];
                half = FT.Start[p] + s.Cursor[Q];
                if (half >= FT.Start[p + 1]) return false;
                ++s.Cursor[Q];
                c = FT.Nbr[half];
            }
            if (s.Used[c] || FT.Atoms[c].Hidden) continue;
            if (half >= 0 && !BondOk(g.Bonds[g.ParentBond[Q]].Expr, FT.Bond[half])) continue;
            // AtomOk may run a recursive pattern; that uses another graph's State, so s stays
            // valid.
            if (!AtomOk(g.AtomExpr[Q], c)) continue;
            bool closed = true;
            for (std::int32_t b : g.Closures[Q]) {
                const PatternBond& bond = g.Bonds[b];
                const std::int32_t other = s.Map[bond.A == Q ? bond.B : bond.A];
                std::int32_t h = FT.Start[c];
                while (h < FT.Start[c + 1] && FT.Nbr[h] != other) ++h;
                if (h == FT.Start[c + 1] || !BondOk(bond.Expr, FT.Bond[h])) {
                    closed = false;
                    break;
                }
            }
            if (!closed) continue;
            s.Map[Q] = c;
            s.Used[c] = 1;
            return true;
        }
    }

    // Walks the bond expression tree on the stored bond byte. An aromatic bond fails single,
    // double and triple whatever order it stores, while a bond written as nothing takes either
    // kind; an atom primitive here gives false.
    bool BondOk(std::int32_t Expr, std::uint8_t Bond) const {
        const ExprNode& e = FP.Nodes[static_cast<std::size_t>(Expr)];
        const bool aromatic = IsAromaticBond(Bond);
        const std::int32_t order = Bond & BondOrderMask;
        switch (e.Kind) {
            case Prim::And:
                for (std::int32_t c : e.Children)
                    if (!BondOk(c, Bond)) return false;
                return true;
            case Prim::Or:
                for (std::int32_t c : e.Children)
                    if (BondOk(c, Bond)) return true;
                return false;
            case Prim::Not:
                return !BondOk(e.Children[0], Bond);
            case Prim::True:
                return true;
            case Prim::Single:
                return !aromatic && order == 1;
            case Prim::Double:
                return !aromatic && order == 2;
            case Prim::Triple:
                return !aromatic && order == 3;
            case Prim::AromaticBond:
                return aromatic;
            case Prim::RingBond:
                return (Bond & BondInRing) != 0;
            case Prim::SingleOrAromatic:
                return aromatic || order == 1;
            default:
                return false;
        }
    }

    // Walks the atom expression tree. For a recursive primitive, FMemo row e.Value, column A holds
    // the answer: the first use runs that pattern with its first atom fixed on A, later uses read
    // it. With N 10, pattern 2 on atom 3 uses FMemo[23].
    bool AtomOk(std::int32_t Expr, std::int32_t A) {
        const ExprNode& e = FP.Nodes[static_cast<std::size_t>(Expr)];
        const TargetAtom& x = FT.Atoms[A];
        switch (e.Kind) {
            case Prim::And:
                for (std::int32_t c : e.Children)
                    if (!AtomOk(c, A)) return false;
                return true;
            case Prim::Or:
                for (std::int32_t c : e.Children)
                    if (AtomOk(c, A)) return true;
                return false;
            case Prim::Not:
                return !AtomOk(e.Children[0], A);
            case Prim::True:
                return true;
            case Prim::Aromatic:
                return x.Aromatic;
            case Prim::Aliphatic:
                return !x.Aromatic;
            case Prim::Element:
                return x.Z == e.Value;
            case Prim::TotalH:
                return x.TotalH == e.Value;
            case Prim::ImplicitH:
                return CountIs(x.ImplicitH, e.Value);
            case Prim::Degree:
                return x.Degree == e.Value;
            case Prim::Connect:
                return x.Connect == e.Value;
            case Prim::Valence:
                return x.Valence == e.Value;
            case Prim::RingCount:
                return CountIs(x.Rings, e.Value);
            case Prim::RingSize:
                // "r" without a number means in any ring; sizes of 64 and above always give false
                // here.
                if (e.Value < 0) return x.Rings > 0;
                return e.Value < 64 ? ((x.RingSizes >> e.Value) & 1) != 0 : false;
            case Prim::RingBonds:
                return CountIs(x.RingBonds, e.Value);
            case Prim::Charge:
                return x.Charge == e.Value;
            case Prim::Isotope:
                return x.Mass == e.Value;
            case Prim::Recursive: {
                std::int8_t& known =
                    FMemo[static_cast<std::size_t>(e.Value) * static_cast<std::size_t>(FT.N) +
                          static_cast<std::size_t>(A)];
                if (known < 0) known = Run(e.Value, A) ? 1 : 0;
                return known == 1;
            }
            default:
                return false;
        }
    }

    const QueryPattern& FP;
    const SearchTargetData& FT;
    std::vector<std::int8_t> FMemo;
    std::vector<State> FStates;
};

}  // namespace
}  // namespace detail

// The callbacks turn the view's atom indices into table atoms for the aromaticity record;
// TableAtom keeps that numbering for results. Stereo is filled only by the Molecule constructor.
SearchTarget::SearchTarget(const TCTab& Tab) : FData(std::make_unique<detail::SearchTargetData>()) {
    const detail::TabGraph g(Tab);
    AromaticityRec aromatic;
    PerceiveAromaticity(Tab, aromatic);
    *FData = detail::MakeTargetData(
        g, [&](std::int32_t a) { return aromatic.IsAtom(detail::TabGraph::TableAtom(a)); },
        [&](std::int32_t a, std::int32_t b) {
            return aromatic.IsBond(detail::TabGraph::TableAtom(a), detail::TabGraph::TableAtom(b));
        });
    FData->TableAtom.resize(static_cast<std::size_t>(FData->N));
    for (std::int32_t a = 0; a < FData->N; ++a)
        FData->TableAtom[a] = detail::TabGraph::TableAtom(a);
}

SearchTarget::SearchTarget(const Molecule& Mol, const SearchTargetParams& Params)
    : FData(std::make_unique<detail::SearchTargetData>()) {
    MolAromaticity aromatic;
    PerceiveAromaticity(Mol, aromatic);
    *FData = detail::MakeTargetData(
        Mol, [&](std::int32_t a) { return aromatic.Atoms[static_cast<std::size_t>(a)] != 0; },
        [&](std::int32_t a, std::int32_t b) {
            // A pair with no bond between them counts as not aromatic.
            const std::int32_t bond = Mol.FindBond(a, b);
            return bond >= 0 && aromatic.Bonds[static_cast<std::size_t>(bond)] != 0;
        });
    FData->TableAtom.resize(static_cast<std::size_t>(FData->N));
    for (std::int32_t a = 0; a < FData->N; ++a)
        FData->TableAtom[static_cast<std::size_t>(a)] = a + 1;
    if (Params.Stereo) detail::FillTargetStereo(Mol, FData->Stereo);
}

SearchTarget::~SearchTarget() = default;
SearchTarget::SearchTarget(SearchTarget&&) noexcept = default;
SearchTarget& SearchTarget::operator=(SearchTarget&&) noexcept = default;

Query Query::FromSmarts(std::string_view Text) {
    Query q;
    q.FPattern = std::make_shared<const detail::QueryPattern>(detail::ParseSmarts(Text));
    return q;
}

// A structure query reports its table's atom count, which exceeds its query atoms when atoms were
// left out; a Query without a pattern reports 0.
std::int32_t Query::AtomCount() const noexcept {
    if (!FPattern) return 0;
    if (!FPattern->Top.TableAtom.empty()) return FPattern->TableAtoms;
    return static_cast<std::int32_t>(FPattern->Top.AtomExpr.size());
}

bool Query::HasStereo() const noexcept {
    return FPattern && (!FPattern->Centres.empty() || !FPattern->DoubleBonds.empty());
}

bool Query::HasUncomparedChirality() const noexcept {
    return FPattern && FPattern->UncomparedChirality;
}

const std::string& Query::Text() const noexcept {
    static const std::string none;
    // A static empty string keeps the returned reference valid without a pattern.
    return FPattern ? FPattern->Text : none;
}

namespace {

// Every match of P in T that MatchParams allow, handed to Visit (structure atoms in query order;
// Visit returns true to end the search).
template <class Visitor>
void ForEachMatch(const detail::QueryPattern& P, const SearchTarget& Target,
                  const MatchParams& Params, Visitor&& Visit) {
    if (P.Top.AtomExpr.empty()) return;
    const detail::SearchTargetData& t = Target.Data();
    // Configurations are compared only when asked and the pattern states any; otherwise no stereo
    // data is needed.
    const bool chiral = Params.Chiral && (!P.Centres.empty() || !P.DoubleBonds.empty());
    if (chiral && !t.Stereo.Known)
        throw std::invalid_argument(
            "a chiral match needs a target made from a Molecule with SearchTargetParams::Stereo");
    detail::Matcher m(P, t);
    m.Run(-1, -1, [&](const std::vector<std::int32_t>& Map, bool& Any) {
        // A placement whose stereo disagrees returns false, so the search goes on without counting
        // it as found.
        if (chiral && !detail::StereoAgrees(P, t.Stereo, Map)) return false;
        Any = true;
        return Visit(Map);
    });
}

}  // namespace

bool Query::Matches(const SearchTarget& Target, const MatchParams& Params) const {
    bool found = false;
    if (FPattern)
        ForEachMatch(*FPattern, Target, Params, [&](const std::vector<std::int32_t>&) {
            found = true;
            return true;
        });
    return found;
}

namespace {

// A match as the caller numbers atoms: structure atoms (1-based) in query order; for a
// structure query one entry per atom of the structure it was made from (0 for one left out).
std::vector<std::int32_t> Numbered(const detail::QueryPattern& P, const SearchTarget& Target,
                                   const std::vector<std::int32_t>& Map) {
    const auto& table = Target.Data().TableAtom;
    const detail::PatternGraph& top = P.Top;
    // For SMARTS, out[q] is the table number of query atom q. For a structure query out is indexed
    // by table atom: with TableAtom {1, 2, 4, 5} from a table of 5 atoms, out[2] stays 0.
    if (top.TableAtom.empty()) {
        std::vector<std::int32_t> out(Map.size());
        for (std::size_t q = 0; q < Map.size(); ++q)
            out[q] = table[static_cast<std::size_t>(Map[q])];
        return out;
    }
    std::vector<std::int32_t> out(static_cast<std::size_t>(P.TableAtoms), 0);
    for (std::size_t q = 0; q < Map.size(); ++q)
        out[static_cast<std::size_t>(top.TableAtom[q] - 1)] =
            table[static_cast<std::size_t>(Map[q])];
    return out;
}

}  // namespace

std::vector<std::int32_t> Query::FirstMatch(const SearchTarget& Target,
                                            const MatchParams& Params) const {
    std::vector<std::int32_t> out;
    if (FPattern)
        ForEachMatch(*FPattern, Target, Params, [&](const std::vector<std::int32_t>& Map) {
            out = Numbered(*FPattern, Target, Map);
            return true;
        });
    return out;
}

std::vector<std::vector<std::int32_t>> Query::AllMatches(const SearchTarget& Target,
                                                         const MatchParams& Params) const {
    std::vector<std::vector<std::int32_t>> out;
    // MaxMatches of zero or less returns nothing without searching. With Unique, matches covering
    // the same structure atoms in another order are dropped, the first found kept: a benzene ring
    // query on benzene gives one match instead of twelve. The search stops once MaxMatches are
    // kept.
    if (!FPattern || Params.MaxMatches <= 0) return out;
    std::set<std::vector<std::int32_t>> seen;  // the sorted atoms of each match kept
    std::vector<std::int32_t> atoms;
    ForEachMatch(*FPattern, Target, Params, [&](const std::vector<std::int32_t>& Map) {
        if (Params.Unique) {
            atoms = Map;
            std::sort(atoms.begin(), atoms.end());
            if (!seen.insert(atoms).second) return false;
        }
        out.push_back(Numbered(*FPattern, Target, Map));
        return static_cast<std::int64_t>(out.size()) >= Params.MaxMatches;
    });
    return out;
}

}  // namespace qel
