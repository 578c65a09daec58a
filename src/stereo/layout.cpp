// Compute2DCoords of a Molecule: the one 2D layout (analysis/coords2d.h) given the double-bond
// geometry the molecule states, in bonds of 1.5. It lives above the layout because it reads
// the configurations through PerceiveStereo.
#include <qel/analysis.h>
#include <qel/stereo.h>

#include <vector>

#include "analysis/coords2d.h"

namespace qel {

namespace {

// Seen from Neighbors[0], [1] [2] [3] clockwise (the perception's form), as the atom's own
// "@"/"@@" statement in neighbour-list order: with four neighbours "@@" is the same statement;
// with an implicit hydrogen or lone pair last, it is seen from that instead, which turns it.
AtomStereo AsListStereo(const TetrahedralStereo& c) {
    const bool fourth = c.Neighbors[3] != kNoAtom;
    return c.Clockwise == fourth ? AtomStereo::Clockwise : AtomStereo::Anticlockwise;
}

}  // namespace

bool Compute2DCoords(Molecule& Mol) {
    if (Mol.AtomCount() == 0) return false;
    const StereoPerception stereo = PerceiveStereo(Mol);
    std::vector<layout2d::BondGeometry> geometry;
    for (const DoubleBondStereo& d : stereo.DoubleBonds)
        if (d.State == StereoState::Specified)
            geometry.push_back({d.Atoms[0], d.Atoms[1], d.Refs[0], d.Refs[1], d.Trans});
    layout2d::Graph g;
    layout2d::BuildGraph(Mol, g);
    std::vector<layout2d::Point> p;
    if (!layout2d::LayOut(g, geometry, p)) return false;

    // Wedges and hashes spoke of the old drawing: their configurations become statements of
    // the atoms, and the writers choose new wedges.
    bool wedges = false;
    for (const MolBond& b : Mol.Bonds())
        wedges = wedges || b.Stereo == BondStereo::Wedge || b.Stereo == BondStereo::Hash;
    if (wedges) {
        for (const TetrahedralStereo& c : stereo.Centres)
            if (c.State == StereoState::Specified) Mol.Atom(c.Atom).Stereo = AsListStereo(c);
        for (std::int32_t b = 0; b < Mol.BondCount(); ++b)
            if (Mol.Bond(b).Stereo == BondStereo::Wedge || Mol.Bond(b).Stereo == BondStereo::Hash)
                Mol.Bond(b).Stereo = BondStereo::None;
    }
    // A stereogenic double bond without a given geometry is drawn one way or the other; the
    // mark "either" says that the drawing states nothing.
    for (const DoubleBondStereo& d : stereo.DoubleBonds)
        if (d.State == StereoState::Unspecified) Mol.Bond(d.Bond).Stereo = BondStereo::EitherDouble;

    constexpr double kBond = 1.5;
    for (std::int32_t a = 0; a < Mol.AtomCount(); ++a) {
        MolAtom& at = Mol.Atom(a);
        at.X = p[static_cast<std::size_t>(a)].x * kBond;
        at.Y = p[static_cast<std::size_t>(a)].y * kBond;
        at.Z = 0;
    }
    Mol.Dimension = 2;
    return true;
}

}  // namespace qel
