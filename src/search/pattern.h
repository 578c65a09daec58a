// A parsed query: atom and bond expressions as trees of primitives under not/and/or, the
// query graph, and the order in which the matcher places its atoms.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::detail {

enum class Prim : std::uint8_t {
    // combinations: the node's children
    And,
    Or,
    Not,
    True,
    // atom primitives; Value -1 where the primitive was written without a number ("at least one")
    Aromatic,
    Aliphatic,
    Element,    // atomic number
    TotalH,     // H
    ImplicitH,  // h
    Degree,     // D
    Connect,    // X
    Valence,    // v
    RingCount,  // R
    RingSize,   // r
    RingBonds,  // x
    Charge,
    Isotope,
    Recursive,  // Value: index into QueryPattern::Recursive
    // bond primitives
    Single,
    Double,
    Triple,
    AromaticBond,
    RingBond,
    SingleOrAromatic,  // a bond written as nothing
};

struct ExprNode {
    Prim Kind = Prim::True;
    std::int32_t Value = 0;
    std::vector<std::int32_t> Children;  // And, Or, Not
};

struct PatternBond {
    std::int32_t A = 0, B = 0;  // query atoms
    std::int32_t Expr = 0;      // root node
};

// One query graph (the top pattern or one $(...)). Atoms are placed in index order; each atom
// after the first of its piece has Parent, an earlier atom it is bonded to.
struct PatternGraph {
    std::vector<std::int32_t> AtomExpr;  // root node of each atom
    std::vector<std::int32_t> Parent;    // -1: first atom of a piece
    std::vector<std::int32_t> ParentBond;
    std::vector<PatternBond> Bonds;
    // Per atom: the bonds to earlier atoms other than the parent bond (ring closures).
    std::vector<std::vector<std::int32_t>> Closures;
    // The table atom (1-based) of each query atom, for a structure query; empty for SMARTS.
    std::vector<std::int32_t> TableAtom;
};

// A tetrahedral centre of a structure query with the configuration its input states: seen from
// Nbr[0] towards Atom, Nbr[1], Nbr[2], Nbr[3] run clockwise. Entries are query atoms; -1 stands
// for the one neighbour that is no query atom (an implicit or left-out hydrogen, a lone pair).
struct PatternCentre {
    std::int32_t Atom = 0;
    std::array<std::int32_t, 4> Nbr{-1, -1, -1, -1};
    bool Clockwise = false;
};

// A double bond A=B of a structure query with its stated geometry: RefA (a neighbour of A) and
// RefB (of B) on opposite sides when Trans. All query atoms.
struct PatternDoubleBond {
    std::int32_t A = 0, B = 0, RefA = 0, RefB = 0;
    bool Trans = false;
};

struct QueryPattern {
    std::string Text;
    std::int32_t TableAtoms = 0;  // a structure query: the table's atom count
    std::vector<ExprNode> Nodes;  // all expressions of all graphs
    PatternGraph Top;
    std::vector<PatternGraph> Recursive;
    // Configurations stated by a structure query (compared by a chiral match only).
    std::vector<PatternCentre> Centres;
    std::vector<PatternDoubleBond> DoubleBonds;
    bool UncomparedChirality = false;  // a SMARTS atom's '@' or '@@', read and not compared
};

// Reads a SMARTS pattern; throws QueryError.
QueryPattern ParseSmarts(std::string_view Text);

}  // namespace qel::detail
