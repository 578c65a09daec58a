// TGraphicControl: size, visibility, font, a drawing surface, repaint requests and mouse input.
#include <qel/graphics.h>

#include <algorithm>

namespace qel {

TGraphicControl::TGraphicControl(TComponent* AOwner) : TComponent(AOwner) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth,
                                std::int32_t AHeight) {
    // Negative sizes become zero. Unchanged bounds return early, so no resize and no repaint
    // request follows.
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // The backing bitmap always matches the bounds, so drawing on Canvas() without a host canvas
    // covers exactly the control.
    FBitmap.SetSize(FWidth, FHeight);
    Invalidate();
}

// Width and height setters go through SetBounds to share its clamp and its no-change check.
void TGraphicControl::SetWidth(std::int32_t Value) { SetBounds(FLeft, FTop, Value, FHeight); }

void TGraphicControl::SetHeight(std::int32_t Value) { SetBounds(FLeft, FTop, FWidth, Value); }

void TGraphicControl::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    Invalidate();
}

void TGraphicControl::SetFont(const TFont& Value) {
    if (Value == FFont) return;
    FFont = Value;
    Invalidate();
}

TCanvas& TGraphicControl::Canvas() noexcept {
    // A host canvas, when one is set, takes the drawing in place of the own bitmap.
    if (FHostCanvas != nullptr) return *FHostCanvas;
    return FBitmap.Canvas();
}

void TGraphicControl::Paint() {}

void TGraphicControl::Invalidate() {
    // Only marks the control. Painting waits for Update or Repaint, and OnInvalidate lets the
    // owner schedule it. Every call is counted, repeated ones included.
    FRepaintPending = true;
    ++FInvalidateCount;
    if (OnInvalidate) OnInvalidate(this);
}

void TGraphicControl::Repaint() {
    // The flag is cleared before Paint, so an Invalidate made during Paint leaves a fresh pending
    // request instead of being lost.
    FRepaintPending = false;
    Paint();
}

void TGraphicControl::Update() {
    if (FRepaintPending) Repaint();
}

void TGraphicControl::WMMouseMove(TWMMouseMove& Message) {
    MouseMove(KeysToShiftState(Message.Keys), Message.XPos, Message.YPos);
}

void TGraphicControl::MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TGraphicControl::MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X,
                                std::int32_t Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TGraphicControl::MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X,
                              std::int32_t Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TGraphicControl::Click() {
    if (OnClick) OnClick(this);
}

void TGraphicControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

}  // namespace qel
