// The 2D layout of a Molecule drawn without coordinates: the molecule model's own layout, at any
// size.
#include <qel/analysis.h>
#include <qel/molecule.h>

#include "draw/depict_internal.h"

namespace qel::detail {

bool LayOut2D(Molecule& Mol, std::string& Reason) {
    if (!Compute2DCoords(Mol)) {
        Reason = "no 2D layout for this structure";
        return false;
    }
    return true;
}

}  // namespace qel::detail
