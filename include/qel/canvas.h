// The drawing interface: pens, brushes and fonts, raster operations, the abstract TCanvas
// and the Cairo canvases (raster through TBitmap, SVG and PDF through TVectorCanvas). Rendering
// runs on Cairo behind private implementation classes; this header includes no third-party
// header.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>

#include <qel/colors.h>
#include <qel/platform.h>

namespace qel {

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

    TPen& Pen() noexcept { return FPen; }
    TBrush& Brush() noexcept { return FBrush; }
    TFont& Font() noexcept { return FFont; }
    const TPen& Pen() const noexcept { return FPen; }
    const TBrush& Brush() const noexcept { return FBrush; }
    const TFont& Font() const noexcept { return FFont; }
    TCopyMode CopyMode() const noexcept { return FCopyMode; }
    void SetCopyMode(TCopyMode Value) noexcept { FCopyMode = Value; }
    TPoint PenPos() const noexcept { return FPenPos; }
    void SetPenPos(TPoint Value) noexcept { FPenPos = Value; }

    virtual void MoveTo(std::int32_t X, std::int32_t Y);
    virtual void LineTo(std::int32_t X, std::int32_t Y);
    virtual void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);
    void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
    // Fills the pixels of R with the brush, no outline.
    virtual void FillRect(const TRect& R);
    // The closed polygon through Points (pixel centres), filled with the brush when it is
    // solid; no outline. Fewer than three points draw nothing.
    virtual void Polygon(std::span<const TPoint> Points);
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

    // Document structure for canvases that keep one (TSvgCanvas): the drawing between
    // BeginGroup and EndGroup is one item with an id and a class (class names separated by
    // spaces). KeepsGroups tells whether the calls have any effect, so that a caller builds
    // the names only when they are used. The base ignores them.
    virtual bool KeepsGroups() const { return false; }
    virtual void BeginGroup(const std::string& Id, const std::string& Class);
    virtual void EndGroup();

protected:
    TCanvas();
    TCanvas(const TCanvas&) = default;
    TCanvas& operator=(const TCanvas&) = default;

private:
    TPen FPen{};
    TBrush FBrush{};
    TFont FFont{};
    TCopyMode FCopyMode = SRCCOPY;
    TPoint FPenPos{};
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
    void Polygon(std::span<const TPoint> Points) override;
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
    detail::CairoCanvasImpl& Impl() noexcept { return *FImpl; }
    const detail::CairoCanvasImpl& Impl() const noexcept { return *FImpl; }

private:
    friend class TBitmap;
    std::unique_ptr<detail::CairoCanvasImpl> FImpl;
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
    std::int32_t Width() const noexcept { return FWidth; }
    std::int32_t Height() const noexcept { return FHeight; }
    TVectorFormat Format() const noexcept { return FFormat; }

private:
    std::int32_t FWidth;
    std::int32_t FHeight;
    TVectorFormat FFormat;
};

// ---- the SVG canvas -----------------------------------------------------------------------

// A canvas that writes SVG markup of its own: lines, rectangles and text as SVG elements,
// groups (BeginGroup) as <g id=".." class="..">, and a document title. Pen modes other than
// pmCopy draw as pmCopy; pixel reads give CLR_INVALID and pixel copies (Draw, CopyRect) draw
// nothing. The document is complete after Finish, which the destructor calls when the caller
// has not; a file that cannot be created or written throws EInOutError from the constructor
// or from Finish (the destructor swallows it).
class TSvgCanvas : public TCanvas {
public:
    TSvgCanvas(const std::string& Path, std::int32_t W, std::int32_t H);
    // Writes to a stream the caller owns and keeps alive until Finish.
    TSvgCanvas(std::ostream& Out, std::int32_t W, std::int32_t H);
    ~TSvgCanvas() override;
    TSvgCanvas(const TSvgCanvas&) = delete;
    TSvgCanvas& operator=(const TSvgCanvas&) = delete;

    // The document's <title>; set before the first drawing.
    void SetTitle(const std::string& Title);
    void Finish();
    bool Finished() const noexcept { return FFinished; }

    void LineTo(std::int32_t X, std::int32_t Y) override;
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override;
    using TCanvas::Rectangle;
    void FillRect(const TRect& R) override;
    void Polygon(std::span<const TPoint> Points) override;
    void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override;
    bool KeepsGroups() const override { return true; }
    void BeginGroup(const std::string& Id, const std::string& Class) override;
    void EndGroup() override;

private:
    void Start();
    std::unique_ptr<std::ostream> FFile;
    std::ostream* FOut;
    std::string FPath;
    std::string FTitle;
    std::int32_t FWidth;
    std::int32_t FHeight;
    std::int32_t FOpenGroups = 0;
    bool FStarted = false;
    bool FFinished = false;
};

}  // namespace qel
