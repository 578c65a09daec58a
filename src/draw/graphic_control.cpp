// TGraphicControl: size, visibility, font, a drawing surface, repaint requests and mouse input.
#include <qel/graphics.h>

#include <algorithm>

namespace qel {

TGraphicControl::TGraphicControl(TComponent* AOwner) : TComponent(AOwner) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth,
                                std::int32_t AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    bitmap_.SetSize(width_, height_);
    Invalidate();
}

void TGraphicControl::SetWidth(std::int32_t Value) { SetBounds(left_, top_, Value, height_); }

void TGraphicControl::SetHeight(std::int32_t Value) { SetBounds(left_, top_, width_, Value); }

void TGraphicControl::SetVisible(bool Value) {
    if (Value == visible_) return;
    visible_ = Value;
    Invalidate();
}

void TGraphicControl::SetFont(const TFont& Value) {
    if (Value == font_) return;
    font_ = Value;
    Invalidate();
}

TCanvas& TGraphicControl::Canvas() noexcept {
    if (hostCanvas_ != nullptr) return *hostCanvas_;
    return bitmap_.Canvas();
}

void TGraphicControl::Paint() {}

void TGraphicControl::Invalidate() {
    repaintPending_ = true;
    ++invalidateCount_;
    if (OnInvalidate) OnInvalidate(this);
}

void TGraphicControl::Repaint() {
    repaintPending_ = false;
    Paint();
}

void TGraphicControl::Update() {
    if (repaintPending_) Repaint();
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
