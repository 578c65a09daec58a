// Substructure screens: features of a labelled graph that a one-to-one match preserves. A query
// atom of one element maps to a structure atom of that element, a query bond of one kind to a
// bond of that kind, a simple path to a simple path; so element counts, (element, neighbours)
// pairs and labelled paths found in the query are found in every structure containing it.
#include <qel/molecule.h>
#include <qel/search.h>

#include <algorithm>
#include <bit>

#include "ctab/graph_view.h"
#include "search/pattern.h"
#include "search/target.h"

namespace qel {
namespace detail {
namespace {

constexpr std::int32_t MaxPathBonds = 6;
constexpr std::int32_t MaxCountBits = 8;        // element counts 1..8 and neighbours 1..8
constexpr std::int64_t MaxPathSteps = 1 << 20;  // a structure with more paths sets every bit

enum BondKind : std::int8_t { Open = -1, Single = 1, Double = 2, Triple = 3, Aromatic = 4 };

// Atoms (element, or -1 for an atom left open) and bonds (kind or Open) of one graph.
struct ScreenGraph {
    std::vector<std::int32_t> Label;
    std::vector<std::int32_t> Start;  // neighbours of atom a: Nbr[Start[a] .. Start[a+1])
    std::vector<std::int32_t> Nbr;
    std::vector<std::int8_t> Kind;
};

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) noexcept {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 29;
    return h;
}

void SetBit(ScreenFingerprint& Fp, std::uint64_t Hash) noexcept {
    const auto bit = static_cast<std::uint32_t>(Hash % ScreenFingerprint::Bits);
    Fp.Words[bit / 64] |= 1ULL << (bit % 64);
}

// Paths hashed as they grow: the label sequence (atom, bond, atom, ...) read forwards and
// backwards as two polynomial hashes updated in constant time per step; the smaller of the two
// names the path whichever end it was found from.
class PathWalker {
  public:
    PathWalker(const ScreenGraph& G, ScreenFingerprint& Fp)
        : FG(G), FFp(Fp), FOnPath(G.Label.size(), 0) {}

    // False when the path budget ran out (the screen is then incomplete).
    bool Run() {
        for (std::int32_t a = 0; a < static_cast<std::int32_t>(FG.Label.size()); ++a) {
            if (FG.Label[a] < 0) continue;
            FOnPath[a] = 1;
            const std::uint64_t t = AtomToken(a);
            const bool ok = Extend(a, 0, t, t, Base);
            FOnPath[a] = 0;
            if (!ok) return false;
        }
        return true;
    }

  private:
    static constexpr std::uint64_t Base = 0x100000001b3ULL;  // odd

    std::uint64_t AtomToken(std::int32_t A) const noexcept {
        return 16 + static_cast<std::uint64_t>(FG.Label[A]);
    }

    // Forward: tokens times Base^position; Backward: Horner's rule; Power: Base^(tokens so far).
    bool Extend(std::int32_t A, std::int32_t Bonds, std::uint64_t Forward, std::uint64_t Backward,
                std::uint64_t Power) {
        if (++FSteps > MaxPathSteps) return false;
        if (Bonds > 0)
            SetBit(FFp, Mix(static_cast<std::uint64_t>(Bonds), std::min(Forward, Backward)));
        if (Bonds == MaxPathBonds) return true;
        for (std::int32_t h = FG.Start[A]; h < FG.Start[A + 1]; ++h) {
            const std::int32_t b = FG.Nbr[h];
            if (FG.Kind[h] == Open || FG.Label[b] < 0 || FOnPath[b]) continue;
            const auto kind = static_cast<std::uint64_t>(FG.Kind[h]);
            const std::uint64_t atom = AtomToken(b);
            FOnPath[b] = 1;
            const bool ok = Extend(b, Bonds + 1, Forward + kind * Power + atom * Power * Base,
                                   (Backward * Base + kind) * Base + atom, Power * Base * Base);
            FOnPath[b] = 0;
            if (!ok) return false;
        }
        return true;
    }

    const ScreenGraph& FG;
    ScreenFingerprint& FFp;
    std::vector<std::uint8_t> FOnPath;
    std::int64_t FSteps = 0;
};

// The features of G. Structure is true for a structure's graph: a path budget run out then sets
// every bit (the structure passes every screen); for a query the features found so far stand.
ScreenFingerprint ScreenOf(const ScreenGraph& G, bool Structure, ScreenDepth Depth) {
    ScreenFingerprint fp;
    std::vector<std::pair<std::int32_t, std::int32_t>> elements;  // (element, atoms)
    for (std::int32_t a = 0; a < static_cast<std::int32_t>(G.Label.size()); ++a) {
        const std::int32_t z = G.Label[a];
        if (z < 0) continue;
        const auto it = std::find_if(elements.begin(), elements.end(),
                                     [z](const auto& e) { return e.first == z; });
        if (it == elements.end())
            elements.emplace_back(z, 1);
        else
            ++it->second;
        std::int32_t degree = 0;  // distinct neighbours (a query may bond two atoms twice)
        for (std::int32_t h = G.Start[a]; h < G.Start[a + 1]; ++h)
            degree += G.Nbr[h] != a && std::find(G.Nbr.begin() + G.Start[a], G.Nbr.begin() + h,
                                                 G.Nbr[h]) == G.Nbr.begin() + h;
        degree = std::min(degree, MaxCountBits);
        for (std::int32_t k = 1; k <= degree; ++k)
            SetBit(fp,
                   Mix(Mix(0x4445u, static_cast<std::uint64_t>(z)), static_cast<std::uint64_t>(k)));
    }
    for (const auto& [z, n] : elements)
        for (std::int32_t k = 1; k <= std::min(n, MaxCountBits); ++k)
            SetBit(fp,
                   Mix(Mix(0x454cu, static_cast<std::uint64_t>(z)), static_cast<std::uint64_t>(k)));
    if (Depth == ScreenDepth::Paths && !PathWalker(G, fp).Run() && Structure) fp.Words.fill(~0ULL);
    return fp;
}

// The one element an atom expression requires, or -1.
std::int32_t DefiniteElement(const QueryPattern& P, std::int32_t Expr) {
    const ExprNode& e = P.Nodes[static_cast<std::size_t>(Expr)];
    switch (e.Kind) {
        case Prim::Element:
            return e.Value;
        case Prim::And:
            for (const std::int32_t c : e.Children)
                if (const std::int32_t z = DefiniteElement(P, c); z >= 0) return z;
            return -1;
        case Prim::Or: {
            std::int32_t z = -2;
            for (const std::int32_t c : e.Children) {
                const std::int32_t y = DefiniteElement(P, c);
                if (y < 0 || (z >= 0 && y != z)) return -1;
                z = y;
            }
            return z >= 0 ? z : -1;
        }
        default:
            return -1;
    }
}

// The one bond kind a bond expression requires (as structure bonds are sorted: aromatic first,
// else the drawn order), or Open.
std::int8_t DefiniteKind(const QueryPattern& P, std::int32_t Expr) {
    const ExprNode& e = P.Nodes[static_cast<std::size_t>(Expr)];
    switch (e.Kind) {
        case Prim::Single:
            return Single;
        case Prim::Double:
            return Double;
        case Prim::Triple:
            return Triple;
        case Prim::AromaticBond:
            return Aromatic;
        case Prim::And:
            for (const std::int32_t c : e.Children)
                if (const std::int8_t k = DefiniteKind(P, c); k != Open) return k;
            return Open;
        case Prim::Or: {
            std::int8_t kind = Open;
            for (const std::int32_t c : e.Children) {
                const std::int8_t k = DefiniteKind(P, c);
                if (k == Open || (kind != Open && k != kind)) return Open;
                kind = k;
            }
            return kind;
        }
        default:
            return Open;
    }
}

std::int8_t StructureKind(std::uint8_t Bond) noexcept {
    const std::int32_t order = Bond & BondOrderMask;
    if ((Bond & BondAromatic) != 0 || order == 4) return Aromatic;
    return static_cast<std::int8_t>(order);
}

}  // namespace

ScreenFingerprint StructureScreen(const SearchTargetData& T, ScreenDepth Depth) {
    ScreenGraph g;
    g.Label.resize(static_cast<std::size_t>(T.N));
    g.Start.assign(static_cast<std::size_t>(T.N) + 1, 0);
    for (std::int32_t a = 0; a < T.N; ++a) {
        g.Label[a] = T.Atoms[a].Hidden ? -1 : T.Atoms[a].Z;
        g.Start[a + 1] = g.Start[a];
        if (g.Label[a] < 0) continue;
        for (std::int32_t h = T.Start[a]; h < T.Start[a + 1]; ++h) {
            if (T.Atoms[T.Nbr[h]].Hidden) continue;
            g.Nbr.push_back(T.Nbr[h]);
            g.Kind.push_back(StructureKind(T.Bond[h]));
            ++g.Start[a + 1];
        }
    }
    return ScreenOf(g, true, Depth);
}

namespace {

// The atom features straight from a graph: hydrogens hidden by the rule of MakeTargetData,
// neighbours that are not hidden.
template <GraphView G>
ScreenFingerprint GraphAtomScreen(const G& t) {
    const std::int32_t n = t.AtomCount();
    ScreenGraph g;
    g.Label.resize(static_cast<std::size_t>(n));
    for (std::int32_t a = 0; a < n; ++a) {
        const bool hidden = t.AtomicNumber(a) == 1 && t.Degree(a) == 1 && t.Charge(a) == 0 &&
                            t.MassNumber(a) == 0 && t.AtomicNumber(t.Neighbor(a, 0)) != 1;
        g.Label[a] = hidden ? -1 : t.AtomicNumber(a);
    }
    g.Start.assign(static_cast<std::size_t>(n) + 1, 0);
    for (std::int32_t a = 0; a < n; ++a) {
        g.Start[a + 1] = g.Start[a];
        if (g.Label[a] < 0) continue;
        for (std::int32_t k = 0; k < t.Degree(a); ++k)
            if (g.Label[t.Neighbor(a, k)] >= 0) {
                g.Nbr.push_back(t.Neighbor(a, k));
                ++g.Start[a + 1];
            }
    }
    return ScreenOf(g, true, ScreenDepth::Atoms);
}

}  // namespace

ScreenFingerprint PatternScreen(const QueryPattern& P, ScreenDepth Depth) {
    const PatternGraph& top = P.Top;
    const auto n = static_cast<std::int32_t>(top.AtomExpr.size());
    ScreenGraph g;
    g.Label.resize(static_cast<std::size_t>(n));
    for (std::int32_t a = 0; a < n; ++a) g.Label[a] = DefiniteElement(P, top.AtomExpr[a]);
    g.Start.assign(static_cast<std::size_t>(n) + 1, 0);
    for (const PatternBond& b : top.Bonds) {
        ++g.Start[b.A + 1];
        ++g.Start[b.B + 1];
    }
    for (std::int32_t a = 0; a < n; ++a) g.Start[a + 1] += g.Start[a];
    g.Nbr.resize(static_cast<std::size_t>(g.Start[n]));
    g.Kind.resize(g.Nbr.size());
    std::vector<std::int32_t> fill(g.Start.begin(), g.Start.end() - 1);
    for (const PatternBond& b : top.Bonds) {
        const std::int8_t kind = DefiniteKind(P, b.Expr);
        g.Nbr[fill[b.A]] = b.B;
        g.Kind[fill[b.A]++] = kind;
        g.Nbr[fill[b.B]] = b.A;
        g.Kind[fill[b.B]++] = kind;
    }
    return ScreenOf(g, false, Depth);
}

}  // namespace detail

std::int32_t ScreenFingerprint::Count() const noexcept {
    std::int32_t n = 0;
    for (const std::uint64_t w : Words) n += std::popcount(w);
    return n;
}

ScreenFingerprint SearchTarget::Screen(ScreenDepth Depth) const {
    return detail::StructureScreen(*FData, Depth);
}

ScreenFingerprint AtomScreen(const TCTab& Tab) {
    return detail::GraphAtomScreen(detail::TabGraph(Tab));
}
ScreenFingerprint AtomScreen(const Molecule& Mol) { return detail::GraphAtomScreen(Mol); }

ScreenFingerprint Query::Screen(ScreenDepth Depth) const {
    return FPattern ? detail::PatternScreen(*FPattern, Depth) : ScreenFingerprint{};
}

}  // namespace qel
