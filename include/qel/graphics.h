// Drawing platform: colours, pens, brushes and fonts, the abstract TCanvas, the off-screen
// TBitmap, vector canvases (SVG, PDF) and TGraphicControl. Rendering runs on Cairo behind
// private implementation classes; this header includes no third-party header.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <qel/platform.h>

namespace qel {

// ---- colours ------------------------------------------------------------------------------

// 0x00BBGGRR for a red-green-blue colour; 0xFF0000ii for the system colour with index ii.
using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The system colours, index ii as 0xFF0000ii. Index 25 has no name (the platform leaves it
// unused); it resolves to black.
inline constexpr TColor clScrollBar = 0xFF000000;
inline constexpr TColor clBackground = 0xFF000001;
inline constexpr TColor clActiveCaption = 0xFF000002;
inline constexpr TColor clInactiveCaption = 0xFF000003;
inline constexpr TColor clMenu = 0xFF000004;
inline constexpr TColor clWindow = 0xFF000005;
inline constexpr TColor clWindowFrame = 0xFF000006;
inline constexpr TColor clMenuText = 0xFF000007;
inline constexpr TColor clWindowText = 0xFF000008;
inline constexpr TColor clCaptionText = 0xFF000009;
inline constexpr TColor clActiveBorder = 0xFF00000A;
inline constexpr TColor clInactiveBorder = 0xFF00000B;
inline constexpr TColor clAppWorkSpace = 0xFF00000C;
inline constexpr TColor clHighlight = 0xFF00000D;
inline constexpr TColor clHighlightText = 0xFF00000E;
inline constexpr TColor clBtnFace = 0xFF00000F;
inline constexpr TColor clBtnShadow = 0xFF000010;
inline constexpr TColor clGrayText = 0xFF000011;
inline constexpr TColor clBtnText = 0xFF000012;
inline constexpr TColor clInactiveCaptionText = 0xFF000013;
inline constexpr TColor clBtnHighlight = 0xFF000014;
inline constexpr TColor cl3DDkShadow = 0xFF000015;
inline constexpr TColor cl3DLight = 0xFF000016;
inline constexpr TColor clInfoText = 0xFF000017;
inline constexpr TColor clInfoBk = 0xFF000018;
inline constexpr TColor clHotLight = 0xFF00001A;
inline constexpr TColor clGradientActiveCaption = 0xFF00001B;
inline constexpr TColor clGradientInactiveCaption = 0xFF00001C;
inline constexpr TColor clMenuHighlight = 0xFF00001D;
inline constexpr TColor clMenuBar = 0xFF00001E;

// The fixed palette behind the system colours (the platform's default scheme), as
// 0x00BBGGRR, indexed 0..30.
inline constexpr std::uint32_t SystemColorCount = 31;
inline constexpr TColor SystemColorPalette[SystemColorCount] = {
    0xC8C8C8,  //  0 scroll bar
    0x000000,  //  1 desktop background
    0xD1B499,  //  2 active caption
    0xDBCDBF,  //  3 inactive caption
    0xF0F0F0,  //  4 menu
    0xFFFFFF,  //  5 window
    0x646464,  //  6 window frame
    0x000000,  //  7 menu text
    0x000000,  //  8 window text
    0x000000,  //  9 caption text
    0xB4B4B4,  // 10 active border
    0xFCF7F4,  // 11 inactive border
    0xABABAB,  // 12 application workspace
    0xD77800,  // 13 highlight
    0xFFFFFF,  // 14 highlight text
    0xF0F0F0,  // 15 button face
    0xA0A0A0,  // 16 button shadow
    0x6D6D6D,  // 17 grey text
    0x000000,  // 18 button text
    0x000000,  // 19 inactive caption text
    0xFFFFFF,  // 20 button highlight
    0x696969,  // 21 3-D dark shadow
    0xE3E3E3,  // 22 3-D light
    0x000000,  // 23 tooltip text
    0xE1FFFF,  // 24 tooltip background
    0x000000,  // 25 unused
    0xCC6600,  // 26 hot-tracked item
    0xEAD1B9,  // 27 gradient of the active caption
    0xF2E4D7,  // 28 gradient of the inactive caption
    0xD77800,  // 29 menu highlight
    0xF0F0F0,  // 30 menu bar
};

// The red-green-blue value of a colour: a system colour through the palette (an index above
// 30 gives black), any other colour as its low 24 bits.
constexpr TColor ColorToRGB(TColor Color) noexcept {
    if ((Color & 0xFF000000u) == 0xFF000000u) {
        const std::uint32_t i = Color & 0xFFu;
        return i < SystemColorCount ? SystemColorPalette[i] : clBlack;
    }
    return Color & 0x00FFFFFFu;
}

constexpr TColor RGB(std::uint8_t R, std::uint8_t G, std::uint8_t B) noexcept {
    return TColor{R} | (TColor{G} << 8) | (TColor{B} << 16);
}
constexpr std::uint8_t GetRValue(TColor C) noexcept { return C & 0xFF; }
constexpr std::uint8_t GetGValue(TColor C) noexcept { return (C >> 8) & 0xFF; }
constexpr std::uint8_t GetBValue(TColor C) noexcept { return (C >> 16) & 0xFF; }

// What Pixel reports for a point outside the surface or on a canvas that cannot be read.
inline constexpr TColor CLR_INVALID = 0xFFFFFFFF;

// ---- pens, brushes, fonts -----------------------------------------------------------------

enum class TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
using enum TPenStyle;

// How the pen combines with what is already on the surface (binary raster operations).
enum class TPenMode : std::uint8_t {
    pmBlack,
    pmWhite,
    pmNop,
    pmNot,
    pmCopy,
    pmNotCopy,
    pmMergePenNot,
    pmMaskPenNot,
    pmMergeNotPen,
    pmMaskNotPen,
    pmMerge,
    pmNotMerge,
    pmMask,
    pmNotMask,
    pmXor,
    pmNotXor
};
using enum TPenMode;

enum class TBrushStyle : std::uint8_t { bsSolid, bsClear };
using enum TBrushStyle;

enum class TFontStyle : std::uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using enum TFontStyle;
using TFontStyles = TSet<TFontStyle>;

struct TPen {
    TColor Color = clBlack;
    std::int32_t Width = 1;  // pixels; 0 draws as 1
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
    friend bool operator==(const TPen&, const TPen&) = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

// Size is in points at 96 pixels per inch: S points are S*96/72 pixels of em height.
// A negative Size is a height in pixels (-Size), as the platform allows.
struct TFont {
    std::string Name = "DejaVu Sans";
    std::int32_t Size = 8;
    TColor Color = clWindowText;
    TFontStyles Style{};
    friend bool operator==(const TFont& a, const TFont& b) {
        return a.Name == b.Name && a.Size == b.Size && a.Color == b.Color && a.Style == b.Style;
    }
};

// Em height in pixels of a font size in points (negative: pixels).
double FontPixelSize(std::int32_t Size) noexcept;

// ---- copy modes (ternary raster operations) -----------------------------------------------

using TCopyMode = std::uint32_t;

inline constexpr TCopyMode SRCCOPY = 0x00CC0020;
inline constexpr TCopyMode SRCPAINT = 0x00EE0086;
inline constexpr TCopyMode SRCAND = 0x008800C6;
inline constexpr TCopyMode SRCINVERT = 0x00660046;
inline constexpr TCopyMode SRCERASE = 0x00440328;
inline constexpr TCopyMode NOTSRCCOPY = 0x00330008;
inline constexpr TCopyMode NOTSRCERASE = 0x001100A6;
inline constexpr TCopyMode MERGECOPY = 0x00C000CA;
inline constexpr TCopyMode MERGEPAINT = 0x00BB0226;
inline constexpr TCopyMode PATCOPY = 0x00F00021;
inline constexpr TCopyMode PATPAINT = 0x00FB0A09;
inline constexpr TCopyMode PATINVERT = 0x005A0049;
inline constexpr TCopyMode DSTINVERT = 0x00550009;
inline constexpr TCopyMode BLACKNESS = 0x00000042;
inline constexpr TCopyMode WHITENESS = 0x00FF0062;

inline constexpr TCopyMode cmSrcCopy = SRCCOPY;
inline constexpr TCopyMode cmSrcPaint = SRCPAINT;
inline constexpr TCopyMode cmSrcAnd = SRCAND;
inline constexpr TCopyMode cmSrcInvert = SRCINVERT;
inline constexpr TCopyMode cmSrcErase = SRCERASE;
inline constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
inline constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
inline constexpr TCopyMode cmMergeCopy = MERGECOPY;
inline constexpr TCopyMode cmMergePaint = MERGEPAINT;
inline constexpr TCopyMode cmPatCopy = PATCOPY;
inline constexpr TCopyMode cmPatPaint = PATPAINT;
inline constexpr TCopyMode cmPatInvert = PATINVERT;
inline constexpr TCopyMode cmDstInvert = DSTINVERT;
inline constexpr TCopyMode cmBlackness = BLACKNESS;
inline constexpr TCopyMode cmWhiteness = WHITENESS;

// Applies a ternary raster operation to one pixel: P the brush (pattern), S the source and
// D the destination, all 0x00BBGGRR; bits 16..23 of Rop select the boolean function.
std::uint32_t ApplyRop3(TCopyMode Rop, std::uint32_t P, std::uint32_t S, std::uint32_t D) noexcept;
// Applies the pen mode to one pixel: P the pen colour, D the destination (0x00BBGGRR).
std::uint32_t ApplyRop2(TPenMode Mode, std::uint32_t P, std::uint32_t D) noexcept;

class TBitmap;
class TStream;

// ---- the canvas ---------------------------------------------------------------------------

// The drawing interface. Its state (pen, brush, font, copy mode, pen position) is plain data;
// its operations are virtual, so a test or an application can subclass it, for instance to
// record the calls. This base draws nothing: the moves keep PenPos, TextWidth/TextHeight
// measure with the real font (the same metrics the Cairo canvases draw with), Pixel reports
// CLR_INVALID, and Draw/CopyRect copy pixel by pixel through Pixel/SetPixel.
//
// Coordinates are pixels, x to the right and y down. Conventions, as on the platform:
// - LineTo draws from PenPos up to, not including, the end point, which becomes PenPos.
// - Rectangle(X1, Y1, X2, Y2) fills the pixels X1..X2-1 by Y1..Y2-1 with the brush (unless
//   its style is bsClear) and outlines them with the pen (unless psClear).
// - TextOut puts the top-left corner of the text's cell at (X, Y), on a box of the brush
//   colour when the brush is solid, and moves PenPos to (X + TextWidth(Text), Y).
// - Draw(X, Y, Bitmap) is CopyRect of the whole bitmap to (X, Y) with the current CopyMode.
class TCanvas : public TPersistent {
public:
    ~TCanvas() override;

    TPen& Pen() noexcept { return pen_; }
    TBrush& Brush() noexcept { return brush_; }
    TFont& Font() noexcept { return font_; }
    const TPen& Pen() const noexcept { return pen_; }
    const TBrush& Brush() const noexcept { return brush_; }
    const TFont& Font() const noexcept { return font_; }
    TCopyMode CopyMode() const noexcept { return copyMode_; }
    void SetCopyMode(TCopyMode Value) noexcept { copyMode_ = Value; }
    TPoint PenPos() const noexcept { return penPos_; }
    void SetPenPos(TPoint Value) noexcept { penPos_ = Value; }

    virtual void MoveTo(std::int32_t X, std::int32_t Y);
    virtual void LineTo(std::int32_t X, std::int32_t Y);
    virtual void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    // Fills the pixels of R with the brush, no outline.
    virtual void FillRect(const TRect& R);
    virtual void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text);
    virtual std::int32_t TextWidth(const std::string& Text);
    virtual std::int32_t TextHeight(const std::string& Text);
    virtual void Draw(std::int32_t X, std::int32_t Y, TBitmap& Graphic);
    virtual void CopyRect(const TRect& Dest, TCanvas& Canvas, const TRect& Source);
    virtual TColor Pixel(std::int32_t X, std::int32_t Y);
    virtual void SetPixel(std::int32_t X, std::int32_t Y, TColor C);

    // The readable size of the canvas in pixels (0 by 0 when it has no pixels of its own).
    virtual std::int32_t ClipWidth() const { return 0; }
    virtual std::int32_t ClipHeight() const { return 0; }

    // Copies pen, brush, font, copy mode and pen position from another canvas.
    void Assign(TPersistent* Source) override;

protected:
    TCanvas();
    TCanvas(const TCanvas&) = default;
    TCanvas& operator=(const TCanvas&) = default;

private:
    TPen pen_{};
    TBrush brush_{};
    TFont font_{};
    TCopyMode copyMode_ = SRCCOPY;
    TPoint penPos_{};
};

// Text metrics of a font in pixels, as the Cairo canvases draw it (fontconfig resolves the
// name; an unknown name falls back to the system's default sans-serif face).
struct TTextMetrics {
    double Ascent = 0;   // baseline below the cell's top
    double Descent = 0;  // cell's bottom below the baseline
    std::int32_t Height = 0;  // cell height: TextHeight
};
TTextMetrics MeasureFont(const TFont& Font);
// Advance width of Text in pixels, rounded: TextWidth.
std::int32_t MeasureTextWidth(const TFont& Font, const std::string& Text);

// ---- Cairo canvases -----------------------------------------------------------------------

namespace detail {
struct CairoCanvasImpl;
}

// Options of the Cairo canvases beyond the platform's canvas.
struct TCanvasOptions {
    // Smooth edges of lines, shapes and glyphs. Off: every pixel takes a whole colour, for
    // exact raster comparisons.
    bool Antialias = true;
};

// The options that every Cairo canvas created from now on starts with (each canvas can still
// change its own through SetOptions). For tests and batch renderers that need exact pixels
// from canvases they do not create themselves, such as a control's off-screen bitmaps:
// SetDefaultCanvasOptions(TCanvasOptions{.Antialias = false}).
const TCanvasOptions& DefaultCanvasOptions() noexcept;
void SetDefaultCanvasOptions(const TCanvasOptions& Value) noexcept;

// A canvas that draws through Cairo onto a raster or vector surface. Created by TBitmap
// (raster) and TVectorCanvas (SVG, PDF); not constructed directly.
class TCairoCanvas : public TCanvas {
public:
    ~TCairoCanvas() override;

    void MoveTo(std::int32_t X, std::int32_t Y) override;
    void LineTo(std::int32_t X, std::int32_t Y) override;
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override;
    using TCanvas::Rectangle;
    void FillRect(const TRect& R) override;
    void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
    void CopyRect(const TRect& Dest, TCanvas& Canvas, const TRect& Source) override;
    TColor Pixel(std::int32_t X, std::int32_t Y) override;
    void SetPixel(std::int32_t X, std::int32_t Y, TColor C) override;
    std::int32_t ClipWidth() const override;
    std::int32_t ClipHeight() const override;

    const TCanvasOptions& Options() const noexcept;
    void SetOptions(const TCanvasOptions& Value);
    bool Antialias() const noexcept { return Options().Antialias; }
    void SetAntialias(bool Value);

    // True when the canvas draws into pixels that Pixel can read back.
    bool IsRaster() const noexcept;

protected:
    explicit TCairoCanvas(std::unique_ptr<detail::CairoCanvasImpl> Impl);
    detail::CairoCanvasImpl& Impl() noexcept { return *impl_; }
    const detail::CairoCanvasImpl& Impl() const noexcept { return *impl_; }

private:
    friend class TBitmap;
    std::unique_ptr<detail::CairoCanvasImpl> impl_;
};

// ---- the off-screen bitmap ----------------------------------------------------------------

// A raster image of 32-bit red-green-blue pixels with its own canvas. A new bitmap is 0 by 0;
// SetSize keeps the overlapping part of the picture and fills new pixels white. Sizes below
// 0 count as 0; a side is at most MaxSide pixels and the area at most MaxPixels: a larger
// request leaves the bitmap empty (0 by 0).
class TBitmap : public TPersistent {
public:
    static constexpr std::int32_t MaxSide = 32767;
    static constexpr std::int64_t MaxPixels = std::int64_t{1} << 27;

    TBitmap();
    TBitmap(std::int32_t W, std::int32_t H);
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // The same canvas object for the bitmap's whole life, also across SetSize.
    TCairoCanvas& Canvas() noexcept { return *canvas_; }

    void SetSize(std::int32_t W, std::int32_t H);
    void SetWidth(std::int32_t W) { SetSize(W, Height()); }
    void SetHeight(std::int32_t H) { SetSize(Width(), H); }
    std::int32_t Width() const noexcept;
    std::int32_t Height() const noexcept;
    bool Empty() const noexcept { return Width() == 0 || Height() == 0; }

    // The pixel's red-green-blue colour (0x00BBGGRR), CLR_INVALID outside the bitmap.
    TColor Pixel(std::int32_t X, std::int32_t Y) const noexcept;
    void SetPixel(std::int32_t X, std::int32_t Y, TColor C) noexcept;
    // Fills the whole bitmap with one colour.
    void Clear(TColor C);
    // Row Y of the picture as Width() pixels of 0x00RRGGBB (the byte order of a 32-bit
    // host image, e.g. a toolkit's RGB32 image); null outside 0..Height()-1. Valid until the
    // next drawing or SetSize; for copying a whole picture at once to a host surface.
    const std::uint32_t* ScanLine(std::int32_t Y) const noexcept;

    // PNG. SaveToFile and SaveToStream throw EInOutError when the image cannot be written;
    // an empty bitmap (0 pixels) has no PNG form and throws too.
    void SaveToFile(const std::string& Path) const;
    void SaveToStream(std::ostream& Out) const;
    void SaveToStream(TStream& Out) const;
    std::vector<std::uint8_t> ToPngBytes() const;
    // Reads a PNG file into the bitmap; throws EInOutError when it cannot.
    void LoadFromFile(const std::string& Path);

    // Copies the size and the pixels of another TBitmap (the canvas state stays).
    void Assign(TPersistent* Source) override;

private:
    struct Surface;
    std::unique_ptr<Surface> surface_;
    std::unique_ptr<TCairoCanvas> canvas_;
};

// ---- vector canvases ----------------------------------------------------------------------

enum class TVectorFormat : std::uint8_t { vfSvg, vfPdf };
using enum TVectorFormat;

// A canvas whose drawing goes to an SVG or PDF document of W by H pixels (PDF: 1 pixel is
// 1 PDF point). The document is complete after Finish, which the destructor calls when the
// caller has not; a file that cannot be created or written throws EInOutError from the
// constructor or from Finish (the destructor swallows it). Drawing after Finish is ignored.
// Pixel reads give CLR_INVALID; CopyRect and Draw place source pixels as an image, and the
// copy modes other than SRCCOPY blend instead of combining bits (SRCAND multiplies,
// SRCPAINT keeps the lighter colour), which matches the bitwise result for black and white.
class TVectorCanvas : public TCairoCanvas {
public:
    TVectorCanvas(const std::string& Path, std::int32_t W, std::int32_t H, TVectorFormat Format);
    // Writes the document to a stream the caller owns and keeps alive until Finish.
    TVectorCanvas(std::ostream& Out, std::int32_t W, std::int32_t H, TVectorFormat Format);
    ~TVectorCanvas() override;

    void Finish();
    bool Finished() const noexcept;
    std::int32_t Width() const noexcept { return width_; }
    std::int32_t Height() const noexcept { return height_; }
    TVectorFormat Format() const noexcept { return format_; }

private:
    std::int32_t width_;
    std::int32_t height_;
    TVectorFormat format_;
};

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

    std::int32_t Width() const noexcept { return width_; }
    std::int32_t Height() const noexcept { return height_; }
    // Negative sizes count as 0. The drawing surface follows the new size.
    void SetWidth(std::int32_t Value);
    void SetHeight(std::int32_t Value);
    void SetBounds(std::int32_t ALeft, std::int32_t ATop, std::int32_t AWidth, std::int32_t AHeight);
    std::int32_t Left() const noexcept { return left_; }
    std::int32_t Top() const noexcept { return top_; }
    TRect ClientRect() const noexcept { return TRect{0, 0, width_, height_}; }

    bool Visible() const noexcept { return visible_; }
    void SetVisible(bool Value);

    TFont& Font() noexcept { return font_; }
    const TFont& Font() const noexcept { return font_; }
    void SetFont(const TFont& Value);

    // The canvas the control paints on: the host's when one is set, else its own bitmap's.
    TCanvas& Canvas() noexcept;
    // The control's own drawing surface (the size of the control).
    TBitmap& Bitmap() noexcept { return bitmap_; }
    // A host-supplied canvas (nullptr: back to the control's bitmap). Not owned.
    void SetHostCanvas(TCanvas* Value) noexcept { hostCanvas_ = Value; }

    // Draws the control. The default fills nothing.
    virtual void Paint();
    // Records that a repaint is due and tells the host; nothing is drawn now.
    virtual void Invalidate();
    // Paints at once and clears the pending repaint.
    void Repaint();
    // Paints when a repaint is due (what a host's paint cycle does).
    void Update();
    bool RepaintPending() const noexcept { return repaintPending_; }
    std::int32_t InvalidateCount() const noexcept { return invalidateCount_; }
    std::function<void(TGraphicControl* Sender)> OnInvalidate;

    // The form designer's state.
    bool Designing() const noexcept { return designing_; }
    void SetDesigning(bool Value) noexcept { designing_ = Value; }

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
    std::int32_t left_ = 0;
    std::int32_t top_ = 0;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    bool visible_ = true;
    bool designing_ = false;
    bool repaintPending_ = false;
    std::int32_t invalidateCount_ = 0;
    TFont font_{};
    TBitmap bitmap_;
    TCanvas* hostCanvas_ = nullptr;
};

}  // namespace qel
