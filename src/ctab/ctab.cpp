// TCTab state, per-atom access, edits, notification and CAS number.
#include <qel/ctab.h>

namespace qel {

void ClearCTElem(CTElem& Atom) noexcept { Atom = CTElem{}; }

TCTab::TCTab(TComponent* AOwner) : TComponent(AOwner) {}

}  // namespace qel
