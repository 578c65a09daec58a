// Private pieces shared by the Cairo canvases, the bitmap and the text measuring.
#pragma once

#include <qel/graphics.h>

#include <cairo.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace qel::detail {

// Bytes as drawn: valid UTF-8 passes unchanged, anything else is read as Latin-1; NUL bytes
// are dropped (Cairo takes C strings).
std::string ToUtf8(const std::string& Text);

// A Cairo font face for a font's name, weight and slant, cached for the process.
cairo_font_face_t* FontFace(const TFont& Font);

// Selects the font on a context (face, pixel size, options) and returns its metrics.
void SelectFont(cairo_t* Cr, const TFont& Font, bool Antialias);
TTextMetrics FontMetrics(cairo_t* Cr, const TFont& Font);

// 0x00BBGGRR <-> Cairo's native 0x00RRGGBB pixels.
constexpr std::uint32_t ColorToPixel(TColor C) noexcept {
    C = ColorToRGB(C);
    return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}
constexpr TColor PixelToColor(std::uint32_t P) noexcept {
    return ((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF);
}

inline void SetSourceColor(cairo_t* Cr, TColor C) {
    C = ColorToRGB(C);
    cairo_set_source_rgb(Cr, GetRValue(C) / 255.0, GetGValue(C) / 255.0, GetBValue(C) / 255.0);
}

// The state behind a TCairoCanvas: a surface (raster or vector), its context and options.
struct CairoCanvasImpl {
    cairo_surface_t* surface = nullptr;  // one reference held; null when there is nothing
    cairo_t* cr = nullptr;
    bool raster = false;
    bool finished = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    TCanvasOptions options = DefaultCanvasOptions();
    // The file a vector document goes to when the canvas opened it (closed by Finish).
    std::unique_ptr<std::ofstream> file;
    std::string filePath;

    CairoCanvasImpl() = default;
    CairoCanvasImpl(const CairoCanvasImpl&) = delete;
    CairoCanvasImpl& operator=(const CairoCanvasImpl&) = delete;
    ~CairoCanvasImpl() { Release(); }

    // Solid copy-mode lines collect in the context's path and are stroked together: the
    // first drawing of another kind, a pixel read or a copy strokes them.
    bool linesPending = false;
    std::int32_t pendingSegments = 0;
    TColor pendingColor = 0;
    std::int32_t pendingWidth = 0;

    // Takes a new reference to S (may be null) and makes a fresh context on it.
    void Bind(cairo_surface_t* S, bool Raster, std::int32_t W, std::int32_t H);
    void Release() noexcept;
    // A usable context with no lines pending, or null: recreated when an earlier call left
    // it in an error state.
    cairo_t* Context();
    // Appends one line to the pending batch (starting a new one when the pen differs).
    void AddLine(double X1, double Y1, double X2, double Y2, TColor Color, std::int32_t Width);
    void StrokePending() noexcept;
    bool Drawable() const noexcept { return surface != nullptr && !finished; }

    // Raster pixel access (null when not raster or empty). Flush before reading, MarkDirty
    // after writing.
    std::uint32_t* Row(std::int32_t Y) const noexcept;
    void Flush() noexcept;
    void MarkDirty(std::int32_t X, std::int32_t Y, std::int32_t W, std::int32_t H) const noexcept;
};

}  // namespace qel::detail
