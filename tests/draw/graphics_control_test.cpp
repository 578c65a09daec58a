// TGraphicControl: size and surface, painting headless, repaint requests and mouse input.
#include <gtest/gtest.h>

#include <qel/graphics.h>

#include <string>
#include <vector>

#include "graphics_test_util.h"

namespace qel {
namespace {

// Paints a frame in its own colours, like a real control would.
class Swatch : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // Counts every call, including those that return early, so tests can tell a requested paint
    // from a drawn one.
    int paints = 0;
    void Paint() override {
        ++paints;
        // A hidden control still paints while designing; the DesigningAndVisibility test depends
        // on this order of checks.
        if (!Visible() && !Designing()) return;
        TCanvas& c = Canvas();
        c.Font() = Font();
        c.Brush().Color = clBtnFace;
        c.Pen().Color = clBlack;
        c.Rectangle(0, 0, Width(), Height());
    }
};

TEST(GraphicsControl, PaintsHeadlessOnASurfaceOfItsSize) {
    Swatch s;
    // Antialiasing is off so the outline's edge pixels read back exactly as the pen colour rather
    // than a blend.
    s.Bitmap().Canvas().SetAntialias(false);
    s.SetWidth(30);
    s.SetHeight(20);
    // The address is kept to check later that resizing reallocates the bitmap but keeps the same
    // canvas object.
    TCanvas* canvas = &s.Canvas();
    s.Repaint();
    EXPECT_EQ(s.Bitmap().Width(), 30);
    EXPECT_EQ(s.Bitmap().Height(), 20);
    // The rectangle spans 0..Width and 0..Height with the far edge exclusive, so the outline lands
    // on pixels (0,0) and (29,19) of the 30 by 20 surface.
    EXPECT_EQ(s.Bitmap().Pixel(0, 0), clBlack);
    EXPECT_EQ(s.Bitmap().Pixel(29, 19), clBlack);
    // Inside the outline the clBtnFace brush fill reads back as 0xF0F0F0.
    EXPECT_EQ(s.Bitmap().Pixel(15, 10), 0xF0F0F0u);

    // Arguments are left, top, width, height; the height of -3 clamps to 0, which leaves the
    // bitmap with no pixels.
    s.SetBounds(5, 6, 50, -3);  // negative sizes count as 0
    EXPECT_EQ(s.Left(), 5);
    EXPECT_EQ(s.Height(), 0);
    EXPECT_TRUE(s.Bitmap().Empty());
    EXPECT_EQ(&s.Canvas(), canvas);  // the same canvas across resizes
    s.Repaint();                     // nothing to draw on, nothing breaks
    s.SetHeight(10);
    s.Repaint();
    // After SetHeight(10) the surface is 50 by 10, so (49,9) is the bottom-right corner of the
    // outline.
    EXPECT_EQ(s.Bitmap().Pixel(49, 9), clBlack);
    EXPECT_EQ(s.ClientRect(), (TRect{0, 0, 50, 10}));
}

TEST(GraphicsControl, InvalidateRecordsARepaintForTheHost) {
    Swatch s;
    std::vector<TGraphicControl*> told;
    s.OnInvalidate = [&](TGraphicControl* c) { told.push_back(c); };
    // Captured rather than assumed zero, since construction or earlier setup may already have
    // counted requests.
    const std::int32_t before = s.InvalidateCount();
    s.Invalidate();
    EXPECT_TRUE(s.RepaintPending());
    EXPECT_EQ(s.InvalidateCount(), before + 1);
    EXPECT_EQ(told, std::vector<TGraphicControl*>{&s});
    EXPECT_EQ(s.paints, 0);  // nothing painted yet
    // Update paints only while a repaint is pending and clears the flag, so the second call below
    // draws nothing.
    s.Update();
    EXPECT_EQ(s.paints, 1);
    EXPECT_FALSE(s.RepaintPending());
    s.Update();
    EXPECT_EQ(s.paints, 1);
    // Changes of size, visibility and font ask for a repaint; an unchanged value does not.
    s.SetWidth(10);
    s.SetVisible(false);
    TFont f = s.Font();
    f.Size = 14;
    s.SetFont(f);
    // Invalidate gave before + 1; the width, visibility and font changes add one each, giving
    // before + 4.
    EXPECT_EQ(s.InvalidateCount(), before + 4);
    s.SetWidth(10);
    s.SetVisible(false);
    s.SetFont(f);
    EXPECT_EQ(s.InvalidateCount(), before + 4);
}

TEST(GraphicsControl, DesigningAndVisibility) {
    Swatch s;
    s.SetWidth(4);
    s.SetHeight(4);
    s.SetVisible(false);
    s.Bitmap().Clear(clWhite);
    s.Repaint();
    // Hidden and not designing, Paint returns before drawing, so the white cleared beforehand
    // stays.
    EXPECT_EQ(s.Bitmap().Pixel(1, 1), clWhite);
    s.SetDesigning(true);
    EXPECT_TRUE(s.Designing());
    s.Repaint();
    EXPECT_EQ(s.Bitmap().Pixel(1, 1), 0xF0F0F0u);
}

TEST(GraphicsControl, MouseEntriesFireTheirEvents) {
    Swatch s;
    std::vector<std::string> log;
    s.OnMouseMove = [&](TObject* sender, TShiftState shift, std::int32_t x, std::int32_t y) {
        log.push_back("move " + std::to_string(x) + "," + std::to_string(y) +
                      (shift.Contains(ssShift) ? " shift" : "") + (shift.Contains(ssLeft) ? " left" : "") +
                      (sender == &s ? "" : " ?"));
    };
    s.OnMouseDown = [&](TObject*, TMouseButton b, TShiftState, std::int32_t x, std::int32_t) {
        log.push_back("down " + std::to_string(static_cast<int>(b)) + " " + std::to_string(x));
    };
    s.OnMouseUp = [&](TObject*, TMouseButton, TShiftState, std::int32_t, std::int32_t y) {
        log.push_back("up " + std::to_string(y));
    };
    s.OnClick = [&](TObject*) { log.push_back("click"); };
    s.OnDblClick = [&](TObject*) { log.push_back("dblclick"); };
    // The key flags are translated into ssLeft and ssShift, and the negative and out-of-surface
    // coordinates are passed through unchanged.
    TWMMouseMove m{MK_LBUTTON | MK_SHIFT, -7, 300};
    s.WMMouseMove(m);
    s.MouseDown(mbRight, TShiftState{}, 3, 4);
    s.MouseUp(mbRight, TShiftState{}, 3, 4);
    s.Click();
    s.DblClick();
    // mbRight converts to 1; each handler sees its own arguments and the sender is the control
    // itself.
    EXPECT_EQ(log, (std::vector<std::string>{"move -7,300 shift left", "down 1 3", "up 4", "click",
                                             "dblclick"}));
    // Without handlers nothing happens.
    Swatch quiet;
    // With no handlers assigned these calls must simply return without throwing.
    quiet.WMMouseMove(m);
    quiet.Click();
}

TEST(GraphicsControl, HostCanvasAndOwnership) {
    TComponent owner;
    auto* s = new Swatch(&owner);
    EXPECT_EQ(owner.ComponentCount(), 1);
    s->SetWidth(6);
    s->SetHeight(6);
    TBitmap host;
    test::MakeExact(host, 6, 6);
    s->SetHostCanvas(&host.Canvas());
    // With a host canvas set, painting goes to the host's surface instead of the control's own
    // bitmap.
    s->Repaint();
    EXPECT_EQ(host.Pixel(0, 0), clBlack);
    s->SetHostCanvas(nullptr);
    // Clearing the host canvas makes Canvas() return the control's own bitmap canvas again.
    EXPECT_EQ(&s->Canvas(), &s->Bitmap().Canvas());
}  // the owner deletes the control

}  // namespace
}  // namespace qel
