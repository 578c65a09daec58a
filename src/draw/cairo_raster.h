// Raster operations of the Cairo canvases: pen sizes, clipping to the visible area, dash
// patterns, painting with a pen mode and the direct one-pixel line.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "draw/cairo_impl.h"

namespace qel::detail::raster {

inline constexpr std::int32_t kMaxPenWidth = 4096;

inline std::int32_t PenPixels(const TPen& Pen) { return std::clamp(Pen.Width, 1, kMaxPenWidth); }

// Coordinates handed to Cairo stay within the surface plus this margin (and the pen width):
// what lies further out cannot be seen, and Cairo's fixed-point numbers would overflow.
inline constexpr double kMargin = 16.0;

struct Bounds {
    double x0, y0, x1, y1;
};

inline Bounds SurfaceBounds(const CairoCanvasImpl& D, double Extra) {
    const double m = kMargin + Extra;
    return Bounds{-m, -m, D.width + m, D.height + m};
}

// Whether the pen mode's result depends on what is already on the surface.
inline bool ModeReadsDest(TPenMode Mode) {
    return Mode != pmCopy && Mode != pmBlack && Mode != pmWhite && Mode != pmNotCopy &&
           Mode != pmNop;
}

// Liang-Barsky: clips the segment to B; false when nothing of it is inside. T0 is where the
// kept part starts on the original segment (0..1).
bool ClipSegment(double& X1, double& Y1, double& X2, double& Y2, const Bounds& B, double& T0);

// Dash pattern of a pen style for a pen of the given width.
void SetPenStyle(cairo_t* Cr, TPenStyle Style, double Width, double Offset);

// A one-pixel solid line straight into the pixels of a raster surface (end pixel left out).
void ThinLine(CairoCanvasImpl& D, std::int64_t X1, std::int64_t Y1, std::int64_t X2,
              std::int64_t Y2, TColor Color, bool Antialias);

// The rectangle's pixel edges, ordered and limited to what can be seen.
bool VisibleRect(const CairoCanvasImpl& D, std::int64_t X1, std::int64_t Y1, std::int64_t X2,
                 std::int64_t Y2, double Extra, double& L, double& T, double& R, double& B);

// Paints what Shape(cr) strokes or fills, in colour C combined with the surface by Mode.
// Modes that read the surface work on raster surfaces through a coverage mask; on vector
// surfaces they paint like pmCopy.
template <typename ShapeFn>
void PaintWithMode(CairoCanvasImpl& D, TPenMode Mode, TColor C, ShapeFn Shape) {
    if (Mode == pmNop) return;
    cairo_t* cr = D.Context();
    if (cr == nullptr) return;
    const std::uint32_t rgb = ColorToRGB(C);
    if (!ModeReadsDest(Mode) || !D.raster) {
        const TColor paint = ModeReadsDest(Mode) ? rgb : ApplyRop2(Mode, rgb, 0);
        cairo_save(cr);
        SetSourceColor(cr, paint);
        Shape(cr);
        cairo_restore(cr);
        return;
    }
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, D.width, D.height);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* mcr = cairo_create(mask);
    cairo_set_antialias(mcr, D.options.Antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(mcr, 0, 0, 0, 1);
    Shape(mcr);
    cairo_destroy(mcr);
    cairo_surface_flush(mask);
    D.Flush();
    const unsigned char* mdata = cairo_image_surface_get_data(mask);
    const int mstride = cairo_image_surface_get_stride(mask);
    const std::uint32_t pen = ColorToPixel(rgb);
    for (std::int32_t y = 0; y < D.height; ++y) {
        const unsigned char* mrow = mdata + static_cast<std::ptrdiff_t>(y) * mstride;
        std::uint32_t* row = D.Row(y);
        for (std::int32_t x = 0; x < D.width; ++x) {
            if (mrow[x] >= 128) {
                // Both sides in the same channel order: the bitwise result is the same.
                row[x] = ApplyRop2(Mode, pen, row[x] & 0xFFFFFF);
            }
        }
    }
    D.MarkDirty(0, 0, D.width, D.height);
    cairo_surface_destroy(mask);
}

}  // namespace qel::detail::raster
