// CIP descriptors of the specified stereogenic units: the ligands of each unit ranked over
// its digraph, then R/S (r/s) from the centre's configuration and E/Z from the double bond's.
#include <qel/stereo.h>

#include <algorithm>
#include <array>

#include "stereo/cip_digraph.h"

namespace qel {

namespace detail {

namespace {

// Sorts the ligand nodes into Order (indices into Nodes, highest precedence first). False
// when two of them tie; Pseudo tells that Rule 5 told two neighbours in the order apart.
bool RankLigands(CipDigraph& g, std::span<const std::int32_t> Nodes, CipRule Last,
                 std::array<int, 4>& Order, bool& Pseudo) {
    const int n = static_cast<int>(Nodes.size());
    for (int i = 0; i < n; ++i) Order[static_cast<std::size_t>(i)] = i;
    const auto node = [&](int i) {
        return Nodes[static_cast<std::size_t>(Order[static_cast<std::size_t>(i)])];
    };
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && g.Compare(node(j), node(j - 1), Last) > 0; --j)
            std::swap(Order[static_cast<std::size_t>(j)], Order[static_cast<std::size_t>(j - 1)]);
    Pseudo = false;
    for (int i = 0; i + 1 < n; ++i) {
        CipRule rule = CipRule::AtomicNumber;
        if (g.Compare(node(i), node(i + 1), Last, &rule) == 0) return false;
        Pseudo = Pseudo || rule == CipRule::Chirality;
    }
    return !g.Exhausted();
}

// The substituent of highest precedence at Node's atom, the double bond's other atom Partner
// left out: an atom, kNoAtom for the implicit hydrogen or lone pair, or -2 when two tie.
std::int32_t HighEnd(CipDigraph& g, const Molecule& m, std::int32_t Node, std::int32_t Partner,
                     CipRule Last) {
    const std::int32_t a = g.AtomOf(Node);
    std::array<std::int32_t, 2> atoms{kNoAtom, kNoAtom}, nodes{};
    int n = 0;
    for (std::int32_t k = 0; k < m.Degree(a); ++k) {
        const std::int32_t nb = m.Neighbor(a, k);
        if (nb == Partner) continue;
        if (n == 2) return -2;
        atoms[static_cast<std::size_t>(n)] = nb;
        nodes[static_cast<std::size_t>(n++)] = g.Ligand(Node, nb);
    }
    if (n < 2) nodes[static_cast<std::size_t>(n++)] = g.Ligand(Node, kNoAtom);
    if (nodes[0] < 0 || nodes[1] < 0) return -2;
    const int c = g.Compare(nodes[0], nodes[1], Last);
    if (c == 0 || g.Exhausted()) return -2;
    return atoms[c > 0 ? 0 : 1];
}

CipLabel EZ(const DoubleBondStereo& d, std::int32_t HighA, std::int32_t HighB) {
    if (HighA == -2 || HighB == -2) return CipLabel::None;
    const bool cis = ((!d.Trans) != (HighA != d.Refs[0])) != (HighB != d.Refs[1]);
    return cis ? CipLabel::Z : CipLabel::E;
}

}  // namespace

CipLabel CentreLabelAt(CipDigraph& G, std::int32_t Node, const TetrahedralStereo& C, CipRule Last) {
    std::array<std::int32_t, 4> nodes{};
    for (std::size_t k = 0; k < 4; ++k)
        if ((nodes[k] = G.Ligand(Node, C.Neighbors[k])) < 0) return CipLabel::None;
    std::array<int, 4> order{};
    bool pseudo = false;
    if (!RankLigands(G, nodes, Last, order, pseudo)) return CipLabel::None;
    // Seen from the lowest ligand, the other three in order of precedence: the permutation
    // (order[3], order[0], order[1], order[2]) of the stored neighbours flips the stored sense
    // when odd. Clockwise seen from the lowest is anticlockwise seen with it pointing away.
    const std::array<int, 4> view{order[3], order[0], order[1], order[2]};
    bool odd = false;
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j) odd ^= view[i] > view[j];
    const bool rectus = C.Clockwise == odd;
    if (pseudo) return rectus ? CipLabel::r : CipLabel::s;
    return rectus ? CipLabel::R : CipLabel::S;
}

CipLabel BondLabelAt(CipDigraph& G, const Molecule& Mol, std::int32_t Node,
                     const DoubleBondStereo& D, CipRule Last) {
    const bool first = G.AtomOf(Node) == D.Atoms[0];
    const std::int32_t partner = D.Atoms[first ? 1 : 0];
    const std::int32_t other = G.Ligand(Node, partner);
    if (other < 0 || G.IsDuplicate(other)) return CipLabel::None;
    const std::int32_t here = HighEnd(G, Mol, Node, partner, Last);
    const std::int32_t there = HighEnd(G, Mol, other, G.AtomOf(Node), Last);
    return first ? EZ(D, here, there) : EZ(D, there, here);
}

namespace {

// A double bond's label from its two ends, each ranked in the digraph rooted at it; GaveUp
// counts an end whose digraph grew too large.
CipLabel BondLabel(CipDigraph& g, const Molecule& m, const DoubleBondStereo& d,
                   std::int32_t& GaveUp) {
    std::array<std::int32_t, 2> high{};
    for (std::size_t e = 0; e < 2; ++e) {
        high[e] = HighEnd(g, m, g.Root(d.Atoms[e]), d.Atoms[1 - e], CipRule::Chirality);
        if (g.Exhausted()) {
            ++GaveUp;
            return CipLabel::None;
        }
    }
    return EZ(d, high[0], high[1]);
}

}  // namespace

}  // namespace detail

CipLabels AssignCip(const Molecule& Mol, const StereoPerception& Stereo, const CipParams& Params) {
    CipLabels out;
    out.Atoms.assign(static_cast<std::size_t>(Mol.AtomCount()), CipLabel::None);
    out.Bonds.assign(static_cast<std::size_t>(Mol.BondCount()), CipLabel::None);
    detail::CipDigraph g(Mol, Stereo, Params.MaxNodes);
    for (const TetrahedralStereo& c : Stereo.Centres) {
        if (c.State != StereoState::Specified) continue;
        out.Atoms[static_cast<std::size_t>(c.Atom)] =
            detail::CentreLabelAt(g, g.Root(c.Atom), c, detail::CipRule::Chirality);
        out.GaveUp += g.Exhausted();
    }
    for (const DoubleBondStereo& d : Stereo.DoubleBonds) {
        if (d.State != StereoState::Specified) continue;
        out.Bonds[static_cast<std::size_t>(d.Bond)] = detail::BondLabel(g, Mol, d, out.GaveUp);
    }
    return out;
}

CipLabels AssignCip(const Molecule& Mol, const CipParams& Params) {
    return AssignCip(Mol, PerceiveStereo(Mol), Params);
}

const char* CipLabelName(CipLabel Label) noexcept {
    static constexpr const char* kNames[] = {"", "R", "S", "r", "s", "E", "Z"};
    const auto i = static_cast<std::size_t>(Label);
    return i < std::size(kNames) ? kNames[i] : "";
}

std::string CipLabelText(const Molecule& Mol, const CipLabels& Labels) {
    std::string atoms, bonds;
    const auto append = [](std::string& text, std::int32_t number, CipLabel label) {
        if (!text.empty()) text += ',';
        text += std::to_string(number);
        text += CipLabelName(label);
    };
    for (std::size_t a = 0; a < Labels.Atoms.size(); ++a)
        if (Labels.Atoms[a] != CipLabel::None)
            append(atoms, static_cast<std::int32_t>(a) + 1, Labels.Atoms[a]);
    const auto bondCount = static_cast<std::size_t>(Mol.BondCount());
    for (std::size_t b = 0; b < Labels.Bonds.size() && b < bondCount; ++b)
        if (Labels.Bonds[b] != CipLabel::None) {
            const MolBond& bond = Mol.Bond(static_cast<std::int32_t>(b));
            append(bonds, std::min(bond.A, bond.B) + 1, Labels.Bonds[b]);
        }
    if (atoms.empty() || bonds.empty()) return atoms + bonds;
    return atoms + ";" + bonds;
}

std::string CipLabelText(const Molecule& Mol) { return CipLabelText(Mol, AssignCip(Mol)); }

}  // namespace qel
