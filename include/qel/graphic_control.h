// TGraphicControl, the base of the display controls, and the display-only enumerations the
// controls share (colour scheme and frame style).
#pragma once

#include <cstdint>
#include <functional>

#include <qel/bitmap.h>
#include <qel/canvas.h>
#include <qel/platform.h>

namespace qel {

// ---- display enumerations -----------------------------------------------------------------

// Frame colours of a display control. Every byte value is legal; only 0 (csClassic: grey and
// white) is told apart from the others (system button colours).
enum class TColorScheme : std::uint8_t { csClassic = 0, csSystem = 1 };

// Frame drawn around a display control. Every byte value is legal; values above 5 draw the plain
// outline. The default is frRaised (3).
enum class TFrameStyle : std::uint8_t {
    frNone = 0,
    frSingle = 1,
    frLowered = 2,
    frRaised = 3,
    frEtched = 4,
    frBump = 5
};
inline constexpr TFrameStyle DefaultFrameStyle = TFrameStyle::frRaised;

// ---- graphic controls ---------------------------------------------------------------------

using TMouseMoveEvent =
    std::function<void(TObject* Sender, TShiftState Shift, std::int32_t X, std::int32_t Y)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift,
                                       std::int32_t X, std::int32_t Y)>;

// A control without a window of its own. Headless it paints onto a bitmap of its own size,
// which Canvas() draws on and Bitmap() exposes for reading pixels or saving; a host toolkit
// may supply its own canvas instead (SetHostCanvas) and learns through OnInvalidate that a
// repaint is due.
class TGraphicControl : public TComponent {
public:
    explicit TGraphicControl(TComponent* AOwner = nullptr);
    ~TGraphicControl() override;

    std::int32_t Width() const noexcept { return FWidth; }
    std::int32_t Height() const noexcept { return FHeight; }
    // Negative sizes count as 0. The drawing surface follows the new size.
    void SetWidth(std::int32_t Value);
    void SetHeight(std::int32_t Value);
    void SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight);
    std::int32_t Left() const noexcept { return FLeft; }
    std::int32_t Top() const noexcept { return FTop; }
    TRect ClientRect() const noexcept { return TRect{0, 0, FWidth, FHeight}; }

    bool Visible() const noexcept { return FVisible; }
    void SetVisible(bool Value);

    TFont& Font() noexcept { return FFont; }
    const TFont& Font() const noexcept { return FFont; }
    void SetFont(const TFont& Value);

    // The canvas the control paints on: the host's when one is set, else its own bitmap's.
    TCanvas& Canvas() noexcept;
    // The control's own drawing surface (the size of the control).
    TBitmap& Bitmap() noexcept { return FBitmap; }
    // A host-supplied canvas (nullptr: back to the control's bitmap). Not owned.
    void SetHostCanvas(TCanvas* Value) noexcept { FHostCanvas = Value; }

    // Draws the control. The default fills nothing.
    virtual void Paint();
    // Records that a repaint is due and tells the host; nothing is drawn now.
    virtual void Invalidate();
    // Paints at once and clears the pending repaint.
    void Repaint();
    // Paints when a repaint is due (what a host's paint cycle does).
    void Update();
    bool RepaintPending() const noexcept { return FRepaintPending; }
    std::int32_t InvalidateCount() const noexcept { return FInvalidateCount; }
    std::function<void(TGraphicControl* Sender)> OnInvalidate;

    // The form designer's state.
    bool Designing() const noexcept { return FDesigning; }
    void SetDesigning(bool Value) noexcept { FDesigning = Value; }

    // Mouse events, fired by the entries below.
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

    // The mouse-move message of the platform: the control's own handling, which fires
    // OnMouseMove with the message's shift state and position. A subclass that handles the
    // message overrides it and calls this version first.
    virtual void WMMouseMove(TWMMouseMove& Message);
    // Entries for a host's mouse input; each fires its event when assigned.
    virtual void MouseMove(TShiftState Shift, std::int32_t X, std::int32_t Y);
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, std::int32_t X, std::int32_t Y);
    virtual void Click();
    virtual void DblClick();

private:
    std::int32_t FLeft = 0;
    std::int32_t FTop = 0;
    std::int32_t FWidth = 0;
    std::int32_t FHeight = 0;
    bool FVisible = true;
    bool FDesigning = false;
    bool FRepaintPending = false;
    std::int32_t FInvalidateCount = 0;
    TFont FFont{};
    TBitmap FBitmap;
    TCanvas* FHostCanvas = nullptr;
};

}  // namespace qel
