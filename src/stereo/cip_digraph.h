// The hierarchical digraph of the CIP rules, rooted at one atom and grown lazily, with the
// comparison of two of its branches by one rule (explored sphere by sphere, each node's
// substituents in their own order of precedence).
#pragma once

#include <qel/stereo.h>

#include <cstdint>
#include <span>
#include <vector>

namespace qel::detail {

// The rules in the order they are applied; a comparison "up to" a rule applies every rule
// before it too.
enum class CipRule : std::uint8_t {
    AtomicNumber = 0,  // 1a
    RootDistance,      // 1b: a ring closure to an atom nearer the root first
    MassNumber,        // 2
    DoubleBond,        // 3: Z before E before none
    Stereogenic,       // 4a: R/S before r/s before none
    LikeUnlike,        // 4b: like descriptor pairs before unlike
    Pseudo,            // 4c: r before s
    Chirality,         // 5: R before S
    Count,
};

class CipDigraph {
  public:
    // Stereo gives the specified units whose auxiliary descriptors Rules 3 to 5 compare.
    CipDigraph(const Molecule& Mol, const StereoPerception& Stereo, std::int64_t MaxNodes);

    // Starts a new digraph rooted at Atom and returns the root node.
    std::int32_t Root(std::int32_t Atom);
    // The substituents of a node (its children): its atom's neighbours in list order (and
    // their duplicates), then the implicit hydrogens.
    std::span<const std::int32_t> Children(std::int32_t Node);
    std::int32_t AtomOf(std::int32_t Node) const { return FNodes[Node].Atom; }
    bool IsDuplicate(std::int32_t Node) const { return FNodes[Node].Duplicate; }
    // The ligand of Node that stands for Atom, its neighbour in the molecule: the branch back
    // towards the root for the parent's atom (the digraph seen from Node), else the child for
    // Atom (a duplicate when Atom closes a ring). kNoAtom gives the implicit hydrogen, or a
    // phantom for a lone pair.
    std::int32_t Ligand(std::int32_t Node, std::int32_t Atom);

    // > 0 when branch A precedes branch B by the rules up to and including Last, < 0 when B
    // precedes, 0 for a tie; Decisive receives the rule that told them apart.
    int Compare(std::int32_t A, std::int32_t B, CipRule Last, CipRule* Decisive = nullptr);
    // True when the node budget ran out (every comparison since then answers 0).
    bool Exhausted() const { return FExhausted; }

  private:
    struct Node {
        std::int32_t Atom;    // -1: implicit hydrogen or phantom
        std::int32_t Parent;  // -1 for the root
        std::int32_t Depth;
        std::int32_t Dist;  // the depth of the atom's non-duplicate node on the path
        std::int32_t First = 0, Count = -1;  // children in FKids; Count -1 until grown
        std::uint8_t Z;
        std::uint16_t Mass;
        bool Duplicate;
        // The branch towards the root seen from the child From of node Of: Of's atom, with
        // Of's other children and the branch beyond Of's parent as its substituents.
        bool Up = false;
        std::int32_t Of = -1, From = -1;
        std::int8_t SortedTo = -1;  // children sorted by the rules up to this one
        bool AuxDone = false;
        CipLabel Aux = CipLabel::None;  // auxiliary descriptor (Rules 3 to 5)
    };
    std::int32_t Add(std::int32_t Atom, std::int32_t Parent, std::int32_t Depth, std::int32_t Dist,
                     bool Duplicate, std::uint8_t Z);
    void Grow(std::int32_t N);
    void Sort(std::int32_t N, CipRule Last);
    int CompareRule(std::int32_t A, std::int32_t B, CipRule Rule);
    int CompareLikeUnlike(std::int32_t A, std::int32_t B);
    void Descriptors(std::int32_t N, std::vector<CipLabel>& Out);
    int CompareAtoms(std::int32_t A, std::int32_t B, CipRule Rule);
    int Key(std::int32_t N, CipRule Rule);
    CipLabel Aux(std::int32_t N);
    std::int32_t UpOf(std::int32_t N);

    const Molecule& FMol;
    const StereoPerception& FStereo;
    std::vector<std::int32_t> FCentreOf;  // per atom: its specified centre, or -1
    std::vector<std::int32_t> FBondOf;    // per atom: its specified double bond, or -1
    std::int64_t FMaxNodes;
    std::vector<Node> FNodes;
    std::vector<std::int32_t> FKids;
    bool FExhausted = false;
};

// The descriptor of centre C at Node by the rules up to Last: R/S, r/s when Rule 5 decided,
// None when two ligands tie.
CipLabel CentreLabelAt(CipDigraph& G, std::int32_t Node, const TetrahedralStereo& C, CipRule Last);
// E/Z of double bond D at Node, the digraph node of one of its atoms whose child is the other.
CipLabel BondLabelAt(CipDigraph& G, const Molecule& Mol, std::int32_t Node,
                     const DoubleBondStereo& D, CipRule Last);

}  // namespace qel::detail
