// The Cairo canvas: lines, rectangles, text, pixels and raster copies.
#include <qel/graphics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "draw/cairo_impl.h"
#include "draw/cairo_raster.h"
#include "draw/copy_rect.h"

namespace qel {

using detail::CairoCanvasImpl;
using namespace detail::raster;

// ---- TCairoCanvas -------------------------------------------------------------------------

namespace {
// Draws through a CairoCanvasImpl, which holds the bound surface, its context, a flag for a raster
// image surface and any queued solid lines. Each drawing call first checks Drawable and then works
// out pixel-aligned geometry with ClipSegment, VisibleRect and SurfaceBounds. It then writes
// raster rows itself, queues a solid line with AddLine, or paints through PaintWithMode using the
// pen's mode. Direct pixel work calls Flush beforehand, so queued strokes land first, and
// MarkDirty afterwards. Process-wide default options live in a function-local static, read by
// DefaultCanvasOptions and replaced by SetDefaultCanvasOptions.
TCanvasOptions& DefaultOptionsStore() noexcept {
    static TCanvasOptions options;
    return options;
}
}  // namespace

const TCanvasOptions& DefaultCanvasOptions() noexcept { return DefaultOptionsStore(); }

void SetDefaultCanvasOptions(const TCanvasOptions& Value) noexcept { DefaultOptionsStore() = Value; }

TCairoCanvas::TCairoCanvas(std::unique_ptr<detail::CairoCanvasImpl> Impl)
    : FImpl(std::move(Impl)) {}

TCairoCanvas::~TCairoCanvas() = default;

const TCanvasOptions& TCairoCanvas::Options() const noexcept { return FImpl->options; }

// Queued lines are stroked first: AddLine starts a new batch only on a change of colour, width or
// count, so without this, later lines would join a batch begun under the old options.
void TCairoCanvas::SetOptions(const TCanvasOptions& Value) {
    FImpl->StrokePending();
    FImpl->options = Value;
}

void TCairoCanvas::SetAntialias(bool Value) {
    FImpl->StrokePending();
    FImpl->options.Antialias = Value;
}

bool TCairoCanvas::IsRaster() const noexcept { return FImpl->raster; }

// A vector surface reports no clip extent.
std::int32_t TCairoCanvas::ClipWidth() const { return FImpl->raster ? FImpl->width : 0; }

std::int32_t TCairoCanvas::ClipHeight() const { return FImpl->raster ? FImpl->height : 0; }

void TCairoCanvas::MoveTo(std::int32_t X, std::int32_t Y) { TCanvas::MoveTo(X, Y); }

// The base class moves the pen before any early return, so the pen position advances even when
// nothing is drawn.
void TCairoCanvas::LineTo(std::int32_t X, std::int32_t Y) {
    const TPoint from = PenPos();
    TCanvas::LineTo(X, Y);
    auto& d = *FImpl;
    const TPen pen = Pen();
    if (pen.Style == psClear || !d.Drawable()) return;
    if (from.X == X && from.Y == Y) return;
    const std::int32_t w = PenPixels(pen);
    // A one-pixel solid copy pen on a raster surface is drawn pixel by pixel by ThinLine,
    // bypassing Cairo.
    if (d.raster && w == 1 && pen.Style == psSolid && pen.Mode == pmCopy) {
        d.Flush();
        ThinLine(d, from.X, from.Y, X, Y, pen.Color, d.options.Antialias);
        return;
    }
    // Pixel centres; a thin line runs from the start pixel up to the end pixel, which it
    // leaves out, so it is moved back half a pixel along its direction.
    double x1 = from.X + 0.5, y1 = from.Y + 0.5, x2 = X + 0.5, y2 = Y + 0.5;
    // From (0,0) to (4,0): the centres 0.5 and 4.5 shift to 0.0 and 4.0, so the butt-capped stroke
    // covers pixels 0 to 3 and leaves pixel 4 out.
    if (w == 1) {
        const double len = std::hypot(x2 - x1, y2 - y1);
        const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
        x1 -= 0.5 * ux;
        y1 -= 0.5 * uy;
        x2 -= 0.5 * ux;
        y2 -= 0.5 * uy;
    }
    // The length is measured before clipping; t0 from ClipSegment, scaled by it, becomes the dash
    // offset, so a clipped dashed line keeps the pattern it would have had unclipped.
    const double fullLen = std::hypot(x2 - x1, y2 - y1);
    double t0 = 0.0;
    if (!ClipSegment(x1, y1, x2, y2, SurfaceBounds(d, w), t0)) return;
    // Solid copy lines are queued and stroked together.
    if (pen.Style == psSolid && pen.Mode == pmCopy) {
        d.AddLine(x1, y1, x2, y2, pen.Color, w);
        return;
    }
    const double dashOffset = t0 * fullLen;
    PaintWithMode(d, pen.Mode, pen.Color, [&](cairo_t* cr) {
        cairo_set_line_width(cr, w);
        cairo_set_line_cap(cr, w == 1 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
        SetPenStyle(cr, pen.Style, w, dashOffset);
        cairo_move_to(cr, x1, y1);
        cairo_line_to(cr, x2, y2);
        cairo_stroke(cr);
    });
}

// The brush fills the rectangle first and the pen outlines it after; both use the pen's mode.
void TCairoCanvas::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
    auto& d = *FImpl;
    if (!d.Drawable()) return;
    const TPen pen = Pen();
    const TBrush brush = Brush();
    const std::int32_t w = PenPixels(pen);
    double l, t, r, b;
    if (!VisibleRect(d, X1, Y1, X2, Y2, w, l, t, r, b)) return;
    if (brush.Style == bsSolid) {
        PaintWithMode(d, pen.Mode, brush.Color, [&](cairo_t* cr) {
            cairo_rectangle(cr, l, t, r - l, b - t);
            cairo_fill(cr);
        });
    }
    if (pen.Style == psClear) return;
    PaintWithMode(d, pen.Mode, pen.Color, [&](cairo_t* cr) {
        // With l = 0 and r = 1 a stroke inset by half a pixel would have no width, so the pixels
        // are filled instead.
        if (w == 1 && (r - l < 2 || b - t < 2)) {
            // One pixel thin: the outline covers it all.
            cairo_rectangle(cr, l, t, r - l, b - t);
            cairo_fill(cr);
            return;
        }
        cairo_set_line_width(cr, w);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        SetPenStyle(cr, pen.Style, w, 0.0);
        // The half-pixel inset puts a one-pixel stroke on the edge pixels inside l..r and t..b.
        cairo_rectangle(cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1);
        cairo_stroke(cr);
    });
}

// Only fills: no outline is drawn, and nothing is drawn with fewer than three points or a
// non-solid brush; vertices sit at pixel centres.
void TCairoCanvas::Polygon(std::span<const TPoint> Points) {
    auto& d = *FImpl;
    if (Points.size() < 3 || Brush().Style != bsSolid || !d.Drawable()) return;
    PaintWithMode(d, Pen().Mode, Brush().Color, [&](cairo_t* cr) {
        cairo_new_path(cr);
        for (const TPoint& p : Points) cairo_line_to(cr, p.X + 0.5, p.Y + 0.5);
        cairo_close_path(cr);
        cairo_fill(cr);
    });
}

// No outline; the brush fill uses the pen's mode.
void TCairoCanvas::FillRect(const TRect& R) {
    auto& d = *FImpl;
    if (!d.Drawable() || Brush().Style == bsClear) return;
    double l, t, r, b;
    if (!VisibleRect(d, R.Left, R.Top, R.Right, R.Bottom, 0, l, t, r, b)) return;
    const TBrush brush = Brush();
    PaintWithMode(d, Pen().Mode, brush.Color, [&](cairo_t* cr) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        cairo_fill(cr);
    });
}

void TCairoCanvas::TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) {
    const std::int32_t width = TextWidth(Text);
    // The pen moves to the end of the text even when nothing is drawn; the sum is clamped so that
    // X near INT32_MAX does not overflow.
    SetPenPos(TPoint{static_cast<std::int32_t>(std::clamp<std::int64_t>(
                         std::int64_t{X} + width, INT32_MIN, INT32_MAX)),
                     Y});
    auto& d = *FImpl;
    if (Text.empty() || !d.Drawable()) return;
    const TFont font = Font();
    const TTextMetrics m = MeasureFont(font);
    const Bounds b = SurfaceBounds(d, 0);
    // Text lying wholly outside the surface is skipped; doubles keep X + width from overflowing.
    if (X + static_cast<double>(width) < b.x0 || X > b.x1 || Y + static_cast<double>(m.Height) < b.y0 ||
        Y > b.y1)
        return;
    const std::string utf8 = detail::ToUtf8(Text);
    cairo_t* cr = d.Context();
    if (cr == nullptr || utf8.empty()) return;
    // Save and restore keep the font and source colour set here out of later drawing.
    cairo_save(cr);
    if (Brush().Style == bsSolid) {
        detail::SetSourceColor(cr, Brush().Color);
        cairo_rectangle(cr, X, Y, width, m.Height);
        cairo_fill(cr);
    }
    detail::SelectFont(cr, font, d.options.Antialias);
    detail::SetSourceColor(cr, font.Color);
    const double baseline = Y + m.Ascent;
    cairo_move_to(cr, X, baseline);
    cairo_show_text(cr, utf8.c_str());
    const double px = FontPixelSize(font.Size);
    const double thick = std::max(1.0, std::round(px / 14.0));
    if (font.Style.Contains(fsUnderline)) {
        // With px = 14: thick = max(1, round(1.0)) = 1 and the underline sits round(1.4) = 1 pixel
        // below the baseline, lifted when that would leave the text cell.
        const double uy = baseline + std::max(1.0, std::round(px / 10.0));
        cairo_rectangle(cr, X, std::min(uy, Y + m.Height - thick), width, thick);
        cairo_fill(cr);
    }
    if (font.Style.Contains(fsStrikeOut)) {
        // With px = 20: the bar sits round(6.0) = 6 pixels above the baseline, thick = round(1.43)
        // = 1.
        cairo_rectangle(cr, X, baseline - std::round(px * 0.3), width, thick);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// A vector surface cannot be read back, so it always answers CLR_INVALID.
TColor TCairoCanvas::Pixel(std::int32_t X, std::int32_t Y) {
    auto& d = *FImpl;
    if (!d.raster || d.surface == nullptr || X < 0 || Y < 0 || X >= d.width || Y >= d.height)
        return CLR_INVALID;
    d.Flush();
    return detail::PixelToColor(d.Row(Y)[X] & 0xFFFFFF);
}

void TCairoCanvas::SetPixel(std::int32_t X, std::int32_t Y, TColor C) {
    auto& d = *FImpl;
    if (!d.Drawable()) return;
    // The raster path writes the pixel word itself and marks just that pixel dirty; the vector
    // path below fills a 1 x 1 rectangle.
    if (d.raster) {
        if (X < 0 || Y < 0 || X >= d.width || Y >= d.height) return;
        d.Flush();
        d.Row(Y)[X] = detail::ColorToPixel(C);
        d.MarkDirty(X, Y, 1, 1);
        return;
    }
    if (X < 0 || Y < 0 || X >= d.width || Y >= d.height) return;
    cairo_t* cr = d.Context();
    if (cr == nullptr) return;
    cairo_save(cr);
    detail::SetSourceColor(cr, C);
    cairo_rectangle(cr, X, Y, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

void TCairoCanvas::CopyRect(const TRect& Dest, TCanvas& Canvas, const TRect& Source) {
    auto& d = *FImpl;
    if (!d.Drawable()) return;
    detail::CopyAxis ax, ay;
    // ax and ay give the visible destination range lo..hi along each axis and, through Src, the
    // source column or row of each destination one; a failed Init means there is nothing to copy.
    if (!ax.Init(Dest.Left, Dest.Right, Source.Left, Source.Right, 0, d.width)) return;
    if (!ay.Init(Dest.Top, Dest.Bottom, Source.Top, Source.Bottom, 0, d.height)) return;

    // Source pixels: straight from a raster Cairo canvas (copied first when it is this one),
    // else through the source's Pixel.
    auto* sc = dynamic_cast<TCairoCanvas*>(&Canvas);
    CairoCanvasImpl* s =
        (sc != nullptr && sc->FImpl->raster && sc->FImpl->surface != nullptr) ? sc->FImpl.get()
                                                                               : nullptr;
    // Copying within one canvas reads from a snapshot, so overlapping areas see the original
    // pixels rather than ones already overwritten.
    std::vector<std::uint32_t> own;
    std::int32_t ownW = 0;
    if (s == &d) {
        d.Flush();
        ownW = d.width;
        own.resize(static_cast<std::size_t>(d.width) * d.height);
        for (std::int32_t y = 0; y < d.height; ++y)
            std::memcpy(own.data() + static_cast<std::size_t>(y) * ownW, d.Row(y),
                        static_cast<std::size_t>(ownW) * 4);
    } else if (s != nullptr) {
        s->Flush();
    }
    // Source pixels off the source image, or beyond int32 for a non-Cairo source, come back as
    // CLR_INVALID; the raster paths leave that destination pixel as it is, and the vector path
    // makes it transparent.
    auto sourceRgb = [&](std::int64_t sx, std::int64_t sy) -> TColor {
        if (s != nullptr) {
            if (sx < 0 || sy < 0 || sx >= s->width || sy >= s->height) return CLR_INVALID;
            const std::uint32_t p = (s == &d) ? own[static_cast<std::size_t>(sy) * ownW + sx]
                                              : s->Row(static_cast<std::int32_t>(sy))[sx];
            return detail::PixelToColor(p & 0xFFFFFF);
        }
        if (sx < INT32_MIN || sx > INT32_MAX || sy < INT32_MIN || sy > INT32_MAX)
            return CLR_INVALID;
        const TColor c = Canvas.Pixel(static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy));
        return c == CLR_INVALID ? c : ColorToRGB(c);
    };
    const TCopyMode rop = CopyMode();
    // The brush colour is the pattern operand of the ROP.
    const std::uint32_t pattern = ColorToRGB(Brush().Color);

    // A plain copy between two raster canvases at one scale: whole rows at a time.
    if (d.raster && s != nullptr && s != &d && rop == SRCCOPY && ax.dLen == ax.sLen &&
        ay.dLen == ay.sLen && !ax.mirror && !ay.mirror) {
        d.Flush();
        // The column range is narrowed to source columns that exist: with ax.lo = 10, sx0 = -3,
        // ax.hi = 40 and a source width of 20, x0 = 13 and x1 = min(40, 33) = 33.
        const std::int64_t sx0 = ax.Src(ax.lo);
        const std::int64_t x0 = ax.lo + std::max<std::int64_t>(0, -sx0);
        const std::int64_t x1 = std::min<std::int64_t>(ax.hi, ax.lo + (s->width - sx0));
        if (x0 < x1) {
            for (std::int64_t y = ay.lo; y < ay.hi; ++y) {
                const std::int64_t sy = ay.Src(y);
                if (sy < 0 || sy >= s->height) continue;
                std::memcpy(d.Row(static_cast<std::int32_t>(y)) + x0,
                            s->Row(static_cast<std::int32_t>(sy)) + (sx0 + (x0 - ax.lo)),
                            static_cast<std::size_t>(x1 - x0) * 4);
            }
            d.MarkDirty(static_cast<std::int32_t>(x0), static_cast<std::int32_t>(ay.lo),
                        static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(ay.hi - ay.lo));
        }
        return;
    }

    // General raster path: each pixel combines pattern, source and the current destination through
    // ApplyRop3.
    if (d.raster) {
        d.Flush();
        for (std::int64_t y = ay.lo; y < ay.hi; ++y) {
            const std::int64_t sy = ay.Src(y);
            std::uint32_t* row = d.Row(static_cast<std::int32_t>(y));
            for (std::int64_t x = ax.lo; x < ax.hi; ++x) {
                const TColor sp = sourceRgb(ax.Src(x), sy);
                if (sp == CLR_INVALID) continue;
                const TColor dp = detail::PixelToColor(row[x] & 0xFFFFFF);
                row[x] = detail::ColorToPixel(ApplyRop3(rop, pattern, sp, dp));
            }
        }
        d.MarkDirty(static_cast<std::int32_t>(ax.lo), static_cast<std::int32_t>(ay.lo),
                    static_cast<std::int32_t>(ax.hi - ax.lo), static_cast<std::int32_t>(ay.hi - ay.lo));
        return;
    }

    // Vector surface: the copied pixels become an image; the bitwise modes become blends.
    if ((ax.hi - ax.lo) * (ay.hi - ay.lo) > TBitmap::MaxPixels) return;
    const auto iw = static_cast<int>(ax.hi - ax.lo);
    const auto ih = static_cast<int>(ay.hi - ay.lo);
    cairo_surface_t* img = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, iw, ih);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(img);
        return;
    }
    cairo_surface_flush(img);
    unsigned char* data = cairo_image_surface_get_data(img);
    const int stride = cairo_image_surface_get_stride(img);
    // f is the ROP3 operation byte: 0xCC copies the source, 0x88 ANDs it with the destination
    // (done as Cairo's multiply) and 0xEE ORs it (done as lighten); the other codes are worked out
    // against a white destination, since the surface cannot be read back.
    const std::uint32_t f = (rop >> 16) & 0xFF;
    for (int y = 0; y < ih; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::int64_t sy = ay.Src(ay.lo + y);
        for (int x = 0; x < iw; ++x) {
            TColor sp = sourceRgb(ax.Src(ax.lo + x), sy);
            if (sp == CLR_INVALID) {
                // A transparent pixel lets the destination show through.
                row[x] = 0;
                continue;
            }
            if (f != 0xCC && f != 0x88 && f != 0xEE) sp = ApplyRop3(rop, pattern, sp, 0xFFFFFF);
            row[x] = 0xFF000000u | detail::ColorToPixel(sp);
        }
    }
    cairo_surface_mark_dirty(img);
    cairo_t* cr = d.Context();
    if (cr != nullptr) {
        cairo_save(cr);
        cairo_set_operator(cr, f == 0x88   ? CAIRO_OPERATOR_MULTIPLY
                               : f == 0xEE ? CAIRO_OPERATOR_LIGHTEN
                                           : CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, img, static_cast<double>(ax.lo), static_cast<double>(ay.lo));
        // Nearest filtering keeps copied pixels sharp instead of smoothing their edges.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(img);
}

}  // namespace qel
