// The InChI input of a Molecule.
#include <qel/inchi.h>
#include <qel/molecule.h>

namespace qel {

TInChIInput InChIInputFromMolecule(const Molecule& Mol) {
    TInChIInput in;
    in.Atoms.reserve(static_cast<std::size_t>(Mol.AtomCount()));
    for (const MolAtom& a : Mol.Atoms())
        in.Atoms.push_back(
            {a.Element, a.MassNumber, a.Charge, a.Radical, a.ImplicitHydrogens, a.X, a.Y, a.Z});
    in.Bonds.reserve(static_cast<std::size_t>(Mol.BondCount()));
    for (const MolBond& b : Mol.Bonds()) {
        // The MDL marks; SMILES directions ("/", "\") are no marks of a drawing.
        const bool mdl = b.Stereo == BondStereo::Wedge || b.Stereo == BondStereo::Hash ||
                         b.Stereo == BondStereo::Either || b.Stereo == BondStereo::EitherDouble;
        in.Bonds.push_back({b.A, b.B, b.Order, mdl ? static_cast<std::int32_t>(b.Stereo) : 0});
    }
    return in;
}

TInChIResult ComputeInChI(const Molecule& Mol) { return ComputeInChI(InChIInputFromMolecule(Mol)); }

}  // namespace qel
