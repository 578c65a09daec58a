// TMolForm's display: property setters and painting.
#include <qel/formula.h>

namespace qel {

// When the control is transparent, a property change only requests a repaint through Invalidate.
// Otherwise it paints at once.
void TMolForm::ShowIt() {
    if (FTransparent) {
        Invalidate();
    } else {
        Paint();
    }
}

void TMolForm::SetAlignment(TAlignment Value) {
    if (Value == FAlignment) return;
    FAlignment = Value;
    ShowIt();
}

// Both colour setters call Paint directly whatever the transparency setting. The other setters go
// through ShowIt.
void TMolForm::SetColorBkg(TColor Value) {
    if (Value == FColorBkg) return;
    FColorBkg = Value;
    Paint();
}

void TMolForm::SetColorTxt(TColor Value) {
    if (Value == FColorTxt) return;
    FColorTxt = Value;
    Paint();
}

void TMolForm::SetIsotVis(TIsotVisib Value) {
    if (Value == FIsotopeVis) return;
    FIsotopeVis = Value;
    ShowIt();
}

void TMolForm::SetShowAsText(bool Value) {
    if (Value == FShowAsText) return;
    FShowAsText = Value;
    ShowIt();
}

// This makes the same choice as ShowIt, but it runs on every real change, including the switch
// back to opaque, where it paints immediately.
void TMolForm::SetTransparent(bool Value) {
    if (Value == FTransparent) return;
    FTransparent = Value;
    if (Value) {
        Invalidate();
    } else {
        Paint();
    }
}

void TMolForm::SetUseDeuter(bool Value) {
    if (Value == FUseDeuterium) return;
    FUseDeuterium = Value;
    ShowIt();
}

void TMolForm::Paint() {}

}  // namespace qel
