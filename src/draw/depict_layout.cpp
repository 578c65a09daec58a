// The 2D layout of a Molecule drawn without coordinates: through the table's layout, for the
// molecules the table can hold.
#include <qel/molecule.h>
#include <qel/smiles.h>

#include "draw/depict_internal.h"

namespace qel::detail {

bool LayOut2D(Molecule& Mol, std::string& Reason) {
    TCTab tab(nullptr);
    if (!ToCTab(Mol, tab, &Reason)) {
        Reason = "no 2D layout: " + Reason;
        return false;
    }
    if (!Compute2DCoords(tab)) {
        Reason = "no 2D layout for this structure";
        return false;
    }
    for (std::int32_t a = 0; a < Mol.AtomCount(); ++a) {
        MolAtom& atom = Mol.Atom(a);
        atom.X = tab.GetCoords(a + 1, 1);
        atom.Y = tab.GetCoords(a + 1, 2);
        atom.Z = 0.0;
    }
    Mol.Dimension = 2;
    return true;
}

}  // namespace qel::detail
