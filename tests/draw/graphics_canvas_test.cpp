// Lines, rectangles, text and pixels on the raster canvas, and the virtual canvas interface.
#include <gtest/gtest.h>

#include <qel/graphics.h>

#include <climits>
#include <string>
#include <vector>

#include "graphics_test_util.h"

namespace qel {
namespace {

using test::CountPixels;
using test::InkBox;
using test::MakeExact;

// ColorToRGB resolves system colours through a fixed palette. Plain colours keep their low three
// bytes, so 0x12345678 loses only its top byte to 0x345678. clRed stays 0x0000FF because TColor
// keeps red in the low byte. The fill afterwards shows that a brush set to a system colour stores
// the resolved value, not the system code.
TEST(GraphicsColor, SystemColoursResolveThroughTheFixedPalette) {
    struct Case {
        TColor color;
        TColor rgb;
    };
    const Case cases[] = {
        {clBtnFace, 0xF0F0F0}, {clBtnShadow, 0xA0A0A0}, {clBtnHighlight, 0xFFFFFF},
        {cl3DDkShadow, 0x696969}, {cl3DLight, 0xE3E3E3}, {clWindow, 0xFFFFFF},
        {clWindowText, 0x000000}, {0xFF00001F, clBlack}, {0xFF0000FF, clBlack},
        {clRed, 0x0000FF}, {0x12345678, 0x345678}, {clNone, 0xFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;

    TBitmap b;
    MakeExact(b, 4, 4);
    b.Canvas().Brush().Color = clBtnFace;
    b.Canvas().FillRect(TRect{0, 0, 4, 4});
    EXPECT_EQ(b.Pixel(2, 2), 0xF0F0F0u);
}

// LineTo draws from the pen position up to but not including its end point, then moves the pen
// there. That gives 8 + 7 + 8 black pixels for the three lines, and (1,5), (10,5), (15,9) and
// (8,18) stay white.
TEST(GraphicsCanvas, LineCoversStartAndLeavesOutTheEndPixel) {
    TBitmap b;
    MakeExact(b, 20, 20);
    TCanvas& c = b.Canvas();
    c.MoveTo(2, 5);
    c.LineTo(10, 5);  // horizontal
    c.MoveTo(15, 2);
    c.LineTo(15, 9);  // vertical
    c.MoveTo(0, 10);
    c.LineTo(8, 18);  // diagonal
    EXPECT_EQ(c.PenPos(), (TPoint{8, 18}));
    for (int x = 2; x < 10; ++x) EXPECT_EQ(b.Pixel(x, 5), clBlack) << x;
    for (int y = 2; y < 9; ++y) EXPECT_EQ(b.Pixel(15, y), clBlack) << y;
    for (int k = 0; k < 8; ++k) EXPECT_EQ(b.Pixel(k, 10 + k), clBlack) << k;
    EXPECT_EQ(b.Pixel(1, 5), clWhite);
    EXPECT_EQ(b.Pixel(10, 5), clWhite);
    EXPECT_EQ(b.Pixel(15, 9), clWhite);
    EXPECT_EQ(b.Pixel(8, 18), clWhite);
    EXPECT_EQ(b.Pixel(5, 4), clWhite);
    EXPECT_EQ(b.Pixel(5, 6), clWhite);
    EXPECT_EQ(CountPixels(b, clBlack), 8 + 7 + 8);
}

TEST(GraphicsCanvas, AntialiasedLineStaysNearItsPath) {
    // Built with the size constructor rather than MakeExact, so the canvas takes the default
    // options; the bounds allow about one pixel of spread around the ideal path from (3,4) to
    // (33,24).
    TBitmap b(40, 40);
    TCanvas& c = b.Canvas();
    c.Pen().Color = clBlue;
    c.MoveTo(3, 4);
    c.LineTo(33, 24);
    const TRect box = InkBox(b);
    EXPECT_GE(box.Left, 2);
    EXPECT_LE(box.Right, 35);
    EXPECT_GE(box.Top, 3);
    EXPECT_LE(box.Bottom, 26);
    // The middle of the line is (nearly) the pen colour.
    const TColor mid = b.Pixel(18, 14);
    // At (18,14), the midpoint of the path, blue must dominate and red stay low, so blending with
    // the white ground is only partial.
    EXPECT_GE(GetBValue(mid), 0xC0);
    EXPECT_LE(GetRValue(mid), 0x80);
}

TEST(GraphicsCanvas, PenStylesAndWidths) {
    struct Case {
        TPenStyle style;
        std::int32_t width;
        int minBlack, maxBlack;  // black pixels on a 96-pixel line
    };
    // The line runs from x=2 up to but not including x=98, i.e. 96 pixels. A width of 0 draws like
    // width 1. Width 3 covers three rows of 96, with up to 12 extra pixels allowed at the ends.
    const Case cases[] = {
        {psSolid, 1, 96, 96}, {psSolid, 0, 96, 96},  {psDash, 1, 60, 80},
        {psDot, 1, 40, 56},   {psClear, 1, 0, 0},    {psSolid, 3, 96 * 3, 96 * 3 + 12},
    };
    for (const Case& k : cases) {
        TBitmap b;
        MakeExact(b, 100, 20);
        b.Canvas().Pen().Style = k.style;
        b.Canvas().Pen().Width = k.width;
        b.Canvas().MoveTo(2, 10);
        b.Canvas().LineTo(98, 10);
        const int n = CountPixels(b, clBlack);
        EXPECT_GE(n, k.minBlack) << static_cast<int>(k.style) << " w" << k.width;
        EXPECT_LE(n, k.maxBlack) << static_cast<int>(k.style) << " w" << k.width;
    }
}

TEST(GraphicsCanvas, PenModesCombineWithTheSurface) {
    TBitmap b;
    MakeExact(b, 20, 4);
    TCanvas& c = b.Canvas();
    // XOR of 0x00FF00 with the white ground 0xFFFFFF leaves 0xFF00FF, and a second pass restores
    // white. pmNot inverts white to black, and pmNop leaves the surface as it was.
    c.Pen().Color = 0x00FF00;
    c.Pen().Mode = pmXor;
    c.MoveTo(0, 1);
    c.LineTo(10, 1);
    EXPECT_EQ(b.Pixel(5, 1), 0xFF00FFu);
    c.MoveTo(0, 1);
    c.LineTo(10, 1);
    EXPECT_EQ(b.Pixel(5, 1), clWhite);  // xor twice restores
    c.Pen().Mode = pmNot;
    c.MoveTo(0, 2);
    c.LineTo(10, 2);
    EXPECT_EQ(b.Pixel(5, 2), clBlack);
    c.Pen().Mode = pmNop;
    c.MoveTo(0, 3);
    c.LineTo(10, 3);
    EXPECT_EQ(b.Pixel(5, 3), clWhite);
}

TEST(GraphicsCanvas, RectangleFillsWithBrushOutlinesWithPenRightBottomExclusive) {
    TBitmap b;
    MakeExact(b, 12, 10);
    TCanvas& c = b.Canvas();
    c.Pen().Color = clRed;
    c.Brush().Color = clBlue;
    // Corners are given swapped, so the canvas normalises them to 2..8 by 2..6. The pen outlines
    // the outer ring and the brush fills 3..6 by 3..4, with right and bottom exclusive.
    c.Rectangle(8, 6, 2, 2);  // corners in either order
    for (int x = 2; x < 8; ++x) {
        EXPECT_EQ(b.Pixel(x, 2), clRed) << x;
        EXPECT_EQ(b.Pixel(x, 5), clRed) << x;
    }
    for (int y = 2; y < 6; ++y) {
        EXPECT_EQ(b.Pixel(2, y), clRed) << y;
        EXPECT_EQ(b.Pixel(7, y), clRed) << y;
    }
    for (int y = 3; y < 5; ++y)
        for (int x = 3; x < 7; ++x) EXPECT_EQ(b.Pixel(x, y), clBlue);
    EXPECT_EQ(b.Pixel(8, 3), clWhite);
    EXPECT_EQ(b.Pixel(3, 6), clWhite);
    EXPECT_EQ(InkBox(b), (TRect{2, 2, 8, 6}));

    // Clear brush keeps the inside; clear pen leaves the fill on the whole area.
    MakeExact(b, 12, 10);
    c.Brush().Style = bsClear;
    c.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(b.Pixel(4, 4), clWhite);
    EXPECT_EQ(b.Pixel(2, 2), clRed);
    c.Brush().Style = bsSolid;
    c.Pen().Style = psClear;
    // With the pen clear, the brush covers the whole 6 by 4 area, 24 blue pixels, instead of
    // stopping inside an outline.
    MakeExact(b, 12, 10);
    c.Rectangle(2, 2, 8, 6);
    EXPECT_EQ(CountPixels(b, clBlue), 6 * 4);
}

TEST(GraphicsCanvas, HugeAndOutsideCoordinatesDrawOnlyTheVisiblePart) {
    TBitmap b;
    MakeExact(b, 30, 20);
    TCanvas& c = b.Canvas();
    // Endpoints at the int limits must be clipped without overflow: only the 30 visible pixels of
    // row 5 are drawn. The diagonal from -1e9 crosses the 30 by 20 surface on its 20 rows.
    c.MoveTo(INT_MIN, 5);
    c.LineTo(INT_MAX, 5);
    for (int x = 0; x < 30; ++x) EXPECT_EQ(b.Pixel(x, 5), clBlack) << x;
    c.MoveTo(-1000000000, -1000000000);
    c.LineTo(1000000000, 1000000000);
    EXPECT_EQ(b.Pixel(12, 12), clBlack);
    c.MoveTo(-50, -50);
    c.LineTo(-10, 400);  // entirely left of the surface
    c.TextOut(INT_MAX, INT_MAX, "far away");
    c.TextOut(INT_MIN, INT_MIN, "far away");
    // Writes outside the surface are ignored, and reads outside it give CLR_INVALID.
    c.SetPixel(-1, 3, clRed);
    c.SetPixel(30, 3, clRed);
    EXPECT_EQ(c.Pixel(-1, 3), CLR_INVALID);
    EXPECT_EQ(c.Pixel(30, 0), CLR_INVALID);
    EXPECT_EQ(CountPixels(b, clBlack), 30 + 20 - 1);  // the two lines share (5, 5)

    c.Brush().Color = clGreen;
    // A rectangle spanning all of int covers every visible pixel with the brush; its outline lies
    // entirely off the surface, so all 600 pixels turn green.
    c.Rectangle(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(CountPixels(b, clGreen), 30 * 20);
    // No expectation follows: an INT_MAX pen width only has to draw without crashing or hanging.
    c.Pen().Width = INT_MAX;
    c.MoveTo(0, 0);
    c.LineTo(29, 19);
}

TEST(GraphicsCanvas, EmptyAndNegativeSizedBitmapsIgnoreDrawing) {
    // Zero, negative and oversized dimensions, including 40000x1 and 20000x20000, all leave the
    // bitmap empty, and every drawing call becomes a no-op.
    for (auto [w, h] : {std::pair{0, 0}, {-5, 10}, {10, -1}, {40000, 1}, {20000, 20000}}) {
        TBitmap b(w, h);
        EXPECT_TRUE(b.Empty()) << w << "x" << h;
        TCanvas& c = b.Canvas();
        c.MoveTo(0, 0);
        c.LineTo(10, 10);
        c.Rectangle(0, 0, 5, 5);
        c.TextOut(0, 0, "text");
        c.SetPixel(0, 0, clRed);
        EXPECT_EQ(b.Pixel(0, 0), CLR_INVALID);
        // TextOut still advances the pen by the measured width, so text measurement keeps working
        // on an empty bitmap.
        EXPECT_EQ(c.PenPos(), (TPoint{c.TextWidth("text"), 0}));
    }
}

TEST(GraphicsCanvas, ScanLineHoldsThePixelsAsDrawnIncludingPendingLines) {
    TBitmap b;
    MakeExact(b, 7, 5);
    b.Canvas().Pen().Color = RGB(0x12, 0x34, 0x56);
    b.Canvas().MoveTo(0, 2);
    // ScanLine must flush lines the canvas has batched but not yet written. Rows hold 0x00RRGGBB
    // in the low 24 bits, the reverse byte order of TColor, as the comparison below rebuilds.
    b.Canvas().LineTo(6, 2);  // still pending in the canvas's batch
    EXPECT_EQ(b.ScanLine(2)[0] & 0xFFFFFFu, 0x123456u);
    for (std::int32_t y = 0; y < b.Height(); ++y) {
        const std::uint32_t* row = b.ScanLine(y);
        ASSERT_NE(row, nullptr);
        for (std::int32_t x = 0; x < b.Width(); ++x) {
            const TColor c = b.Pixel(x, y);
            EXPECT_EQ(row[x] & 0xFFFFFFu,
                      (std::uint32_t{GetRValue(c)} << 16) | (std::uint32_t{GetGValue(c)} << 8) | GetBValue(c));
        }
    }
    // Rows outside 0..Height-1, and any row of a default-constructed bitmap, have no storage and
    // give nullptr.
    EXPECT_EQ(b.ScanLine(-1), nullptr);
    EXPECT_EQ(b.ScanLine(5), nullptr);
    EXPECT_EQ(TBitmap().ScanLine(0), nullptr);
}

TEST(GraphicsCanvas, DefaultOptionsApplyToCanvasesCreatedLater) {
    // Options are read when a canvas is created. Restoring the saved defaults right away keeps
    // other tests unaffected, and the bitmap made before the change keeps the old setting.
    const TCanvasOptions saved = DefaultCanvasOptions();
    TBitmap before(4, 4);
    SetDefaultCanvasOptions(TCanvasOptions{.Antialias = false});
    TBitmap after(4, 4);
    SetDefaultCanvasOptions(saved);
    EXPECT_EQ(before.Canvas().Antialias(), saved.Antialias);
    EXPECT_FALSE(after.Canvas().Antialias());
}

TEST(GraphicsCanvas, ResizeKeepsCanvasStateAndOverlappingPixels) {
    TBitmap b;
    MakeExact(b, 4, 4);
    TCanvas* canvas = &b.Canvas();
    b.SetPixel(1, 1, clRed);
    canvas->Pen().Color = clBlue;
    // SetSize keeps the canvas object and its pen. The canvas kept from MakeExact still reports no
    // antialiasing. Pixel (1,1) lies inside both sizes and survives, and the new area at (7,2)
    // starts white.
    b.SetSize(8, 3);
    EXPECT_EQ(&b.Canvas(), canvas);
    EXPECT_EQ(b.Canvas().Pen().Color, clBlue);
    EXPECT_FALSE(b.Canvas().Antialias());
    EXPECT_EQ(b.Pixel(1, 1), clRed);
    EXPECT_EQ(b.Pixel(7, 2), clWhite);
    b.Canvas().MoveTo(0, 2);
    b.Canvas().LineTo(8, 2);
    EXPECT_EQ(b.Pixel(7, 2), clBlue);
}

// ---- text ---------------------------------------------------------------------------------

TEST(GraphicsText, FontSizeIsInPointsAt96Dpi) {
    // Positive sizes are points at 96 dpi, e.g. 12 * 96 / 72 = 16 pixels. Negative sizes are taken
    // as pixels, so -20 gives 20.
    EXPECT_DOUBLE_EQ(FontPixelSize(12), 16.0);
    EXPECT_DOUBLE_EQ(FontPixelSize(9), 12.0);
    EXPECT_DOUBLE_EQ(FontPixelSize(-20), 20.0);
    TFont f;
    f.Size = 12;
    const TTextMetrics m = MeasureFont(f);
    EXPECT_GE(m.Height, 16);
    EXPECT_LE(m.Height, 24);
    f.Size = 24;
    EXPECT_GT(MeasureFont(f).Height, m.Height * 3 / 2);
}

TEST(GraphicsText, TextOutPutsTheCellTopLeftAtXYAndMatchesTheMeasures) {
    TBitmap b;
    MakeExact(b, 200, 60);
    TCanvas& c = b.Canvas();
    c.Font().Size = 20;
    c.Font().Color = clBlack;
    c.Brush().Style = bsClear;
    const std::string text = "MgH";
    const std::int32_t w = c.TextWidth(text);
    const std::int32_t h = c.TextHeight(text);
    // TextOut puts the top-left of the text cell at (30,10) and advances the pen by the width
    // only. The ink may start a few pixels in because of side bearings.
    c.TextOut(30, 10, text);
    EXPECT_EQ(c.PenPos(), (TPoint{30 + w, 10}));
    const TRect ink = InkBox(b);
    EXPECT_GE(ink.Left, 30);
    EXPECT_LE(ink.Left, 34);
    EXPECT_LE(ink.Right, 30 + w);
    EXPECT_GE(ink.Right, 30 + w - 6);
    EXPECT_GE(ink.Top, 10);
    EXPECT_LE(ink.Top, 10 + h / 3);
    EXPECT_LE(ink.Bottom, 10 + h);

    // A solid brush paints the whole cell behind the glyphs.
    MakeExact(b, 200, 60);
    c.Brush().Style = bsSolid;
    c.Brush().Color = clYellow;
    c.TextOut(30, 10, text);
    // With a solid brush, the filled cell is exactly the measured width by height, so the ink box
    // equals the cell.
    EXPECT_EQ(InkBox(b), (TRect{30, 10, 30 + w, 10 + h}));
    EXPECT_EQ(b.Pixel(30, 10), clYellow);
    EXPECT_EQ(b.Pixel(30 + w - 1, 10 + h - 1), clYellow);
}

TEST(GraphicsText, WidthsAddUpAndFollowStyleAndSize) {
    TBitmap b(1, 1);
    TCanvas& c = b.Canvas();
    c.Font().Size = 10;
    EXPECT_EQ(c.TextWidth(""), 0);
    // Widths add up per character for this text, an empty string measures 0, and both bold and
    // doubling the size make text wider.
    EXPECT_EQ(c.TextWidth("CH3"), c.TextWidth("C") + c.TextWidth("H") + c.TextWidth("3"));
    const std::int32_t plain = c.TextWidth("Wolfram");
    c.Font().Style = TFontStyles{fsBold};
    EXPECT_GT(c.TextWidth("Wolfram"), plain);
    c.Font().Style = TFontStyles{};
    c.Font().Size = 20;
    EXPECT_GT(c.TextWidth("Wolfram"), plain * 3 / 2);
    // The abstract canvas measures exactly like the Cairo canvas.
    struct Plain : TCanvas {};
    Plain p;
    p.Font() = c.Font();
    EXPECT_EQ(p.TextWidth("Wolfram"), c.TextWidth("Wolfram"));
    EXPECT_EQ(p.TextHeight("Wolfram"), c.TextHeight("Wolfram"));
}

TEST(GraphicsText, UnderlineDrawsARuleAcrossTheText) {
    TBitmap b;
    MakeExact(b, 120, 40);
    TCanvas& c = b.Canvas();
    c.Font().Size = 16;
    c.Font().Style = TFontStyles{fsUnderline};
    c.Brush().Style = bsClear;
    // "i i" is narrow with a space in the middle, so the glyphs alone leave gaps; a row dark
    // across the full width can only be the underline.
    c.TextOut(5, 5, "i i");
    const std::int32_t w = c.TextWidth("i i");
    bool rule = false;
    for (int y = 5; y < 5 + c.TextHeight("i") && !rule; ++y) {
        int dark = 0;
        for (int x = 5; x < 5 + w; ++x) dark += b.Pixel(x, y) != clWhite;
        rule = dark == w;
    }
    EXPECT_TRUE(rule);
}

TEST(GraphicsText, OddTextAndFontsDrawWithoutFailing) {
    struct Case {
        std::string font;
        std::int32_t size;
        std::string text;
    };
    // Unknown, empty or NUL-containing font names, text that is not UTF-8, embedded NULs and
    // extreme sizes must all still measure above zero. Afterwards the canvas must go on drawing,
    // as the red line at row 29 shows.
    const Case cases[] = {
        {"NoSuchFontAnywhere", 10, "Cl-"},
        {"", 10, "Na+"},
        {"DejaVu Sans", 10, std::string("\xC4\xD6\xDC latin-1", 10)},   // not UTF-8
        {"DejaVu Sans", 10, "\xC3\x84rger \xE2\x82\xAC"},                 // UTF-8
        {"DejaVu Sans", 10, std::string("a\0b", 3)},                       // embedded NUL
        {std::string("Deja\0Vu", 7), 10, "x"},
        {"DejaVu Sans", 0, "zero size"},
        {"DejaVu Sans", -12, "pixel size"},
        {"DejaVu Sans", INT_MAX, "huge"},
        {"DejaVu Sans", INT_MIN, "huge"},
    };
    for (const Case& k : cases) {
        TBitmap b;
        MakeExact(b, 80, 30);
        TCanvas& c = b.Canvas();
        c.Font().Name = k.font;
        c.Font().Size = k.size;
        c.TextOut(2, 2, k.text);
        EXPECT_GT(c.TextWidth(k.text), 0) << k.text;
        EXPECT_GT(c.TextHeight(k.text), 0) << k.text;
        // The canvas still draws afterwards.
        c.Pen().Color = clRed;
        c.MoveTo(0, 29);
        c.LineTo(80, 29);
        EXPECT_EQ(b.Pixel(40, 29), clRed) << k.text;
    }
}

// ---- the virtual interface ----------------------------------------------------------------

// Records the calls it gets; draws nothing.
class RecordingCanvas : public TCanvas {
public:
    // Log of each intercepted call in order. MoveTo, LineTo, TextOut and CopyRect forward to the
    // base class so the pen position keeps moving; Rectangle does not forward.
    std::vector<std::string> calls;
    void MoveTo(std::int32_t X, std::int32_t Y) override {
        calls.push_back("MoveTo " + std::to_string(X) + "," + std::to_string(Y));
        TCanvas::MoveTo(X, Y);
    }
    void LineTo(std::int32_t X, std::int32_t Y) override {
        calls.push_back("LineTo " + std::to_string(X) + "," + std::to_string(Y));
        TCanvas::LineTo(X, Y);
    }
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        calls.push_back("Rectangle " + std::to_string(X1) + "," + std::to_string(Y1) + "," +
                        std::to_string(X2) + "," + std::to_string(Y2));
    }
    void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override {
        calls.push_back("TextOut " + std::to_string(X) + "," + std::to_string(Y) + " " + Text);
        TCanvas::TextOut(X, Y, Text);
    }
    std::int32_t TextWidth(const std::string& Text) override {
        calls.push_back("TextWidth " + Text);
        // Fixed width of 7 per byte, so the base TextOut's pen advance can be checked: "OH" at x=3
        // ends at 3 + 14 = 17.
        return 7 * static_cast<std::int32_t>(Text.size());
    }
    void CopyRect(const TRect& Dest, TCanvas& Canvas, const TRect& Source) override {
        calls.push_back("CopyRect " + std::to_string(Dest.Right) + " mode " +
                        std::to_string(CopyMode()));
        TCanvas::CopyRect(Dest, Canvas, Source);
    }
};

// What a control's painting does, through the interface only.
void PaintSomething(TCanvas& C, TBitmap& Picture) {
    // Only interface calls are used. The log shows that the base TextOut asks the virtual
    // TextWidth, and that Draw reaches the virtual CopyRect with the current copy mode. Drawing
    // the 4-wide picture at x=2 gives a destination whose right edge is 6.
    C.Rectangle(0, 0, 10, 8);
    C.MoveTo(1, 2);
    C.LineTo(5, 6);
    C.TextOut(3, 4, "OH");
    C.SetCopyMode(SRCPAINT);
    C.Draw(2, 0, Picture);
}

TEST(GraphicsCanvas, RecordingSubclassSeesEveryCall) {
    RecordingCanvas r;
    TBitmap picture(4, 3);
    PaintSomething(r, picture);
    const std::vector<std::string> expected = {
        "Rectangle 0,0,10,8", "MoveTo 1,2",   "LineTo 5,6",
        "TextOut 3,4 OH",     "TextWidth OH", "CopyRect 6 mode " + std::to_string(SRCPAINT),
    };
    EXPECT_EQ(r.calls, expected);
    EXPECT_EQ(r.PenPos(), (TPoint{3 + 14, 4}));
    // The recording canvas has no pixels of its own, so reads give CLR_INVALID.
    EXPECT_EQ(r.Pixel(0, 0), CLR_INVALID);
}

// A canvas of its own pixels: the base class's CopyRect and Draw work through Pixel/SetPixel.
class ArrayCanvas : public TCanvas {
public:
    // Row-major storage, indexed Y * w + X, starting white. ClipWidth and ClipHeight tell the base
    // class how far the Pixel and SetPixel calls may reach.
    ArrayCanvas(int W, int H) : w(W), h(H), px(static_cast<std::size_t>(W * H), clWhite) {}
    int w, h;
    std::vector<TColor> px;
    TColor Pixel(std::int32_t X, std::int32_t Y) override {
        return X >= 0 && Y >= 0 && X < w && Y < h ? px[Y * w + X] : CLR_INVALID;
    }
    void SetPixel(std::int32_t X, std::int32_t Y, TColor C) override {
        if (X >= 0 && Y >= 0 && X < w && Y < h) px[Y * w + X] = C;
    }
    std::int32_t ClipWidth() const override { return w; }
    std::int32_t ClipHeight() const override { return h; }
};

TEST(GraphicsCanvas, BaseCopyWorksThroughPixelAccess) {
    ArrayCanvas a(4, 2);
    TBitmap src;
    MakeExact(src, 2, 1);
    src.SetPixel(0, 0, 0x0F0F0F);
    src.SetPixel(1, 0, clBlack);
    // With SRCAND, 0x00FF00 AND the source's 0x0F0F0F gives 0x000F00 at px[1], and white AND black
    // gives black at px[2]. Drawing at x=1 leaves px[0] and px[3] white.
    a.SetCopyMode(SRCAND);
    a.SetPixel(1, 0, 0x00FF00);
    a.Draw(1, 0, src);
    EXPECT_EQ(a.px[0], clWhite);
    EXPECT_EQ(a.px[1], 0x000F00u);
    EXPECT_EQ(a.px[2], clBlack);
    EXPECT_EQ(a.px[3], clWhite);
    // Copying onto itself reads the source before writing.
    a.SetCopyMode(SRCCOPY);
    // Row 0, columns 0..2, goes to row 1, columns 1..3. px[4] stays white, and px[5..7] receive
    // white, 0x000F00 and black.
    a.CopyRect(TRect{1, 1, 4, 2}, a, TRect{0, 0, 3, 1});
    EXPECT_EQ((std::vector<TColor>{a.px[4], a.px[5], a.px[6], a.px[7]}),
              (std::vector<TColor>{clWhite, clWhite, 0x000F00u, clBlack}));
    // A destination without pixels of its own gets nothing and survives huge rectangles.
    RecordingCanvas r;
    // No expectation follows: the call must only return without crashing.
    r.CopyRect(TRect{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, a, TRect{0, 0, 4, 2});
}

}  // namespace
}  // namespace qel
