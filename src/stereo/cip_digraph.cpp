// The CIP digraph: nodes grown on demand from the molecule's graph, each node's substituents
// sorted once per rule, and the comparison of two branches sphere by sphere.
#include "stereo/cip_digraph.h"

#include <algorithm>
#include <array>

namespace qel::detail {

CipDigraph::CipDigraph(const Molecule& Mol, const StereoPerception& Stereo, std::int64_t MaxNodes)
    : FMol(Mol), FStereo(Stereo), FMaxNodes(MaxNodes) {
    FCentreOf.assign(static_cast<std::size_t>(Mol.AtomCount()), -1);
    FBondOf.assign(static_cast<std::size_t>(Mol.AtomCount()), -1);
    for (std::size_t i = 0; i < Stereo.Centres.size(); ++i)
        if (Stereo.Centres[i].State == StereoState::Specified)
            FCentreOf[static_cast<std::size_t>(Stereo.Centres[i].Atom)] =
                static_cast<std::int32_t>(i);
    for (std::size_t i = 0; i < Stereo.DoubleBonds.size(); ++i)
        if (Stereo.DoubleBonds[i].State == StereoState::Specified)
            for (const std::int32_t a : Stereo.DoubleBonds[i].Atoms)
                FBondOf[static_cast<std::size_t>(a)] = static_cast<std::int32_t>(i);
}

// Comparisons recurse once per sphere explored (a node's substituents are sorted by comparing
// their own branches), so a digraph deeper than this gives up rather than exhaust the stack.
constexpr std::int32_t kMaxDepth = 2000;

std::int32_t CipDigraph::Add(std::int32_t Atom, std::int32_t Parent, std::int32_t Depth,
                             std::int32_t Dist, bool Duplicate, std::uint8_t Z) {
    if (static_cast<std::int64_t>(FNodes.size()) >= FMaxNodes || Depth > kMaxDepth)
        FExhausted = true;
    Node n{};
    n.Atom = Atom;
    n.Parent = Parent;
    n.Depth = Depth;
    n.Dist = Dist;
    n.Z = Z;
    n.Mass = Atom >= 0 ? static_cast<std::uint16_t>(FMol.MassNumber(Atom)) : 0;
    n.Duplicate = Duplicate;
    FNodes.push_back(n);
    return static_cast<std::int32_t>(FNodes.size()) - 1;
}

std::int32_t CipDigraph::Root(std::int32_t Atom) {
    FNodes.clear();
    FKids.clear();
    FExhausted = false;
    Add(Atom, -1, 0, 0, false, static_cast<std::uint8_t>(FMol.AtomicNumber(Atom)));
    return 0;
}

// A node's substituents: every neighbour but the one it was reached from; an atom already on
// the path from the root comes back as a duplicate (ring closure), a bond of order k adds k-1
// duplicates of the far atom (and of the parent, for the bond to it); then the implicit
// hydrogens. Duplicates and hydrogens have no substituents of their own: the comparison
// takes a missing substituent as a phantom atom. For Rule 1b only a ring closure's duplicate
// keeps the depth of the atom it copies; the duplicates of multiple bonds count at their own
// depth, so that the Kekule form of an aromatic ring does not decide.
void CipDigraph::Grow(std::int32_t N) {
    const Node n = FNodes[N];
    if (n.Count >= 0) return;
    if (n.Up) {
        Grow(n.Of);
        const std::int32_t up = FNodes[n.Of].Parent >= 0 ? UpOf(n.Of) : -1;
        const auto first = static_cast<std::int32_t>(FKids.size());
        for (std::int32_t i = 0; i < FNodes[n.Of].Count; ++i) {
            const std::int32_t kid = FKids[static_cast<std::size_t>(FNodes[n.Of].First + i)];
            if (kid != n.From) FKids.push_back(kid);
        }
        if (up >= 0) FKids.push_back(up);
        FNodes[N].First = first;
        FNodes[N].Count = static_cast<std::int32_t>(FKids.size()) - first;
        return;
    }
    const auto first = static_cast<std::int32_t>(FKids.size());
    if (n.Atom >= 0 && !n.Duplicate) {
        const std::int32_t parentAtom = n.Parent >= 0 ? FNodes[n.Parent].Atom : -1;
        bool parentSeen = false;
        for (std::int32_t k = 0; k < FMol.Degree(n.Atom); ++k) {
            const std::int32_t nb = FMol.Neighbor(n.Atom, k);
            const std::int32_t order = std::clamp(FMol.BondOrder(n.Atom, k), 1, 3);
            const auto z = static_cast<std::uint8_t>(FMol.AtomicNumber(nb));
            if (nb == parentAtom && !parentSeen) {
                parentSeen = true;
                for (std::int32_t i = 1; i < order; ++i)
                    FKids.push_back(Add(nb, N, n.Depth + 1, n.Depth + 1, true, z));
                continue;
            }
            std::int32_t ancestor = n.Parent;
            while (ancestor >= 0 && FNodes[ancestor].Atom != nb) ancestor = FNodes[ancestor].Parent;
            if (ancestor >= 0) {
                FKids.push_back(Add(nb, N, n.Depth + 1, FNodes[ancestor].Depth, true, z));
                for (std::int32_t i = 1; i < order; ++i)
                    FKids.push_back(Add(nb, N, n.Depth + 1, n.Depth + 1, true, z));
                continue;
            }
            FKids.push_back(Add(nb, N, n.Depth + 1, n.Depth + 1, false, z));
            for (std::int32_t i = 1; i < order; ++i)
                FKids.push_back(Add(nb, N, n.Depth + 1, n.Depth + 1, true, z));
        }
        for (std::int32_t h = 0; h < FMol.ImplicitHydrogens(n.Atom); ++h)
            FKids.push_back(Add(-1, N, n.Depth + 1, n.Depth + 1, false, 1));
    }
    FNodes[N].First = first;
    FNodes[N].Count = static_cast<std::int32_t>(FKids.size()) - first;
}

// The branch towards the root seen from N: a node standing for N's parent.
std::int32_t CipDigraph::UpOf(std::int32_t N) {
    const Node n = FNodes[N];
    const Node p = FNodes[n.Parent];
    const std::int32_t u = Add(p.Atom, -1, n.Depth + 1, p.Dist, false, p.Z);
    FNodes[u].Up = true;
    FNodes[u].Of = n.Parent;
    FNodes[u].From = N;
    return u;
}

std::int32_t CipDigraph::Ligand(std::int32_t N, std::int32_t Atom) {
    if (Atom != kNoAtom && FNodes[N].Parent >= 0 && Atom == FNodes[FNodes[N].Parent].Atom)
        return UpOf(N);
    std::int32_t duplicate = -1;
    for (const std::int32_t kid : Children(N)) {
        if (FNodes[kid].Atom != (Atom == kNoAtom ? -1 : Atom)) continue;
        if (!FNodes[kid].Duplicate) return kid;
        if (duplicate < 0) duplicate = kid;
    }
    if (duplicate >= 0 || Atom != kNoAtom) return duplicate;
    return Add(-1, N, FNodes[N].Depth + 1, FNodes[N].Depth + 1, false, 0);  // lone pair
}

std::span<const std::int32_t> CipDigraph::Children(std::int32_t N) {
    Grow(N);
    return {FKids.data() + FNodes[N].First, static_cast<std::size_t>(FNodes[N].Count)};
}

namespace {

int Rank(CipLabel l, CipLabel high, CipLabel low) { return l == high ? 2 : l == low ? 1 : 0; }

}  // namespace

// The value a rule compares at one node; the higher precedes. Rules 3 to 5 compare the
// auxiliary descriptors of the units in the digraph.
int CipDigraph::Key(std::int32_t N, CipRule Rule) {
    switch (Rule) {
        case CipRule::AtomicNumber:
            return FNodes[N].Z;
        case CipRule::RootDistance:
            return -FNodes[N].Dist;
        case CipRule::MassNumber:
            return FNodes[N].Mass;
        default:
            break;
    }
    const CipLabel l = Aux(N);
    switch (Rule) {
        case CipRule::DoubleBond:
            return Rank(l, CipLabel::Z, CipLabel::E);
        case CipRule::Stereogenic:
            return l == CipLabel::R || l == CipLabel::S ? 2 : l == CipLabel::r || l == CipLabel::s;
        case CipRule::Pseudo:
            return Rank(l, CipLabel::r, CipLabel::s);
        case CipRule::Chirality:
            return Rank(l, CipLabel::R, CipLabel::S);
        default:
            return 0;
    }
}

// The descriptor of the unit at node N within this digraph (its ligands ranked by Rules 1
// and 2, the branch back towards the root among them): a centre's R/S, or the E/Z of a
// double bond whose other atom is a child of N. None for the root, duplicates and the
// branches towards the root.
CipLabel CipDigraph::Aux(std::int32_t N) {
    if (FNodes[N].AuxDone) return FNodes[N].Aux;
    FNodes[N].AuxDone = true;
    const Node n = FNodes[N];
    if (n.Atom < 0 || n.Duplicate || n.Up || n.Parent < 0) return CipLabel::None;
    CipLabel l = CipLabel::None;
    const auto a = static_cast<std::size_t>(n.Atom);
    if (FCentreOf[a] >= 0) {
        l = CentreLabelAt(*this, N, FStereo.Centres[static_cast<std::size_t>(FCentreOf[a])],
                          CipRule::MassNumber);
    } else if (FBondOf[a] >= 0) {
        const DoubleBondStereo& d = FStereo.DoubleBonds[static_cast<std::size_t>(FBondOf[a])];
        const std::int32_t other = d.Atoms[0] == n.Atom ? d.Atoms[1] : d.Atoms[0];
        if (other != FNodes[n.Parent].Atom) l = BondLabelAt(*this, FMol, N, d, CipRule::MassNumber);
    }
    FNodes[N].Aux = l;
    return l;
}

// One node against another by one rule; -1 stands for a missing substituent, which ranks as
// a phantom atom (atomic number 0) and ties under every other rule.
int CipDigraph::CompareAtoms(std::int32_t A, std::int32_t B, CipRule Rule) {
    if (A < 0 || B < 0) {
        if (Rule != CipRule::AtomicNumber) return 0;
        const int a = A < 0 ? 0 : FNodes[A].Z, b = B < 0 ? 0 : FNodes[B].Z;
        return (a > b) - (a < b);
    }
    const int a = Key(A, Rule), b = Key(B, Rule);
    return (a > b) - (a < b);
}

void CipDigraph::Sort(std::int32_t N, CipRule Last) {
    Grow(N);
    if (FNodes[N].SortedTo >= static_cast<std::int8_t>(Last)) return;
    const std::int32_t first = FNodes[N].First, count = FNodes[N].Count;
    // Comparing grows other nodes, so FKids may move: sort a copy (insertion sort: a node has
    // a handful of substituents).
    std::array<std::int32_t, 32> small{};
    std::vector<std::int32_t> large;
    std::int32_t* kids = small.data();
    if (count > static_cast<std::int32_t>(small.size())) {
        large.resize(static_cast<std::size_t>(count));
        kids = large.data();
    }
    std::copy_n(FKids.begin() + first, count, kids);
    for (std::int32_t i = 1; i < count; ++i)
        for (std::int32_t j = i; j > 0 && Compare(kids[j], kids[j - 1], Last) > 0; --j)
            std::swap(kids[j], kids[j - 1]);
    std::copy_n(kids, count, FKids.begin() + first);
    FNodes[N].SortedTo = static_cast<std::int8_t>(Last);
}

// Breadth-first from A and B together: the nodes themselves, then the substituent sets of
// each pair of nodes in the order of the queues, each set in its order of precedence by the
// rules up to Rule, so that the branches of higher precedence are explored first.
int CipDigraph::CompareRule(std::int32_t A, std::int32_t B, CipRule Rule) {
    if (FExhausted) return 0;
    if (Rule == CipRule::LikeUnlike) return CompareLikeUnlike(A, B);
    if (const int c = CompareAtoms(A, B, Rule)) return c;
    std::vector<std::int32_t> qa{A}, qb{B};
    for (std::size_t pos = 0; pos < qa.size() && pos < qb.size(); ++pos) {
        Sort(qa[pos], Rule);
        Sort(qb[pos], Rule);
        if (FExhausted) return 0;
        const Node& na = FNodes[qa[pos]];
        const Node& nb = FNodes[qb[pos]];
        const std::int32_t fa = na.First, ca = na.Count, fb = nb.First, cb = nb.Count;
        for (std::int32_t i = 0; i < std::max(ca, cb); ++i) {
            const std::int32_t x = i < ca ? FKids[fa + i] : -1;
            const std::int32_t y = i < cb ? FKids[fb + i] : -1;
            if (const int c = CompareAtoms(x, y, Rule)) return c;
        }
        qa.insert(qa.end(), FKids.begin() + fa, FKids.begin() + fa + ca);
        qb.insert(qb.end(), FKids.begin() + fb, FKids.begin() + fb + cb);
    }
    return 0;
}

// The R/S descriptors of the branch from N in the order of its exploration (sphere by sphere,
// each node's substituents in their order of precedence by Rules 1 to 4a).
void CipDigraph::Descriptors(std::int32_t N, std::vector<CipLabel>& Out) {
    std::vector<std::int32_t> queue{N};
    for (std::size_t pos = 0; pos < queue.size() && !FExhausted; ++pos) {
        const CipLabel l = Aux(queue[pos]);
        if (l == CipLabel::R || l == CipLabel::S) Out.push_back(l);
        Sort(queue[pos], CipRule::Stereogenic);
        const Node& n = FNodes[queue[pos]];
        queue.insert(queue.end(), FKids.begin() + n.First, FKids.begin() + n.First + n.Count);
    }
}

// Rule 4b: each branch's descriptors paired with its first (the reference), like or unlike;
// at the first pair that differs, like precedes.
int CipDigraph::CompareLikeUnlike(std::int32_t A, std::int32_t B) {
    std::vector<CipLabel> a, b;
    Descriptors(A, a);
    Descriptors(B, b);
    for (std::size_t i = 1; i < a.size() && i < b.size(); ++i) {
        const bool likeA = a[i] == a[0], likeB = b[i] == b[0];
        if (likeA != likeB) return likeA ? 1 : -1;
    }
    return 0;
}

int CipDigraph::Compare(std::int32_t A, std::int32_t B, CipRule Last, CipRule* Decisive) {
    for (auto r = CipRule::AtomicNumber; r <= Last;
         r = static_cast<CipRule>(static_cast<int>(r) + 1)) {
        if (const int c = CompareRule(A, B, r)) {
            if (Decisive) *Decisive = r;
            return c;
        }
    }
    return 0;
}

}  // namespace qel::detail
