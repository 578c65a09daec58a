// The Cairo canvas: lines, rectangles, text, pixels and raster copies on an image surface,
// and the SVG/PDF canvas on a vector surface.
#include <qel/graphics.h>

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ostream>
#include <vector>

#include "draw/cairo_impl.h"
#include "draw/copy_rect.h"

namespace qel {

namespace detail {

void CairoCanvasImpl::Bind(cairo_surface_t* S, bool Raster, std::int32_t W, std::int32_t H) {
    if (S != nullptr) cairo_surface_reference(S);
    Release();
    surface = S;
    raster = Raster;
    width = W;
    height = H;
    if (surface != nullptr) cr = cairo_create(surface);
}

void CairoCanvasImpl::Release() noexcept {
    linesPending = false;
    pendingSegments = 0;
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) cairo_surface_destroy(surface);
    cr = nullptr;
    surface = nullptr;
}

cairo_t* CairoCanvasImpl::Context() {
    if (!Drawable()) return nullptr;
    StrokePending();
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        if (cr != nullptr) cairo_destroy(cr);
        cr = cairo_create(surface);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    }
    cairo_set_antialias(cr, options.Antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    return cr;
}

void CairoCanvasImpl::StrokePending() noexcept {
    if (!linesPending) return;
    linesPending = false;
    pendingSegments = 0;
    if (cr != nullptr) cairo_stroke(cr);
}

void CairoCanvasImpl::AddLine(double X1, double Y1, double X2, double Y2, TColor Color,
                              std::int32_t Width) {
    constexpr std::int32_t kMaxBatch = 256;
    if (linesPending &&
        (Color != pendingColor || Width != pendingWidth || pendingSegments >= kMaxBatch))
        StrokePending();
    if (!linesPending) {
        cairo_t* c = Context();
        if (c == nullptr) return;
        cairo_new_path(c);
        SetSourceColor(c, Color);
        cairo_set_line_width(c, Width);
        cairo_set_line_cap(c, Width == 1 ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
        cairo_set_dash(c, nullptr, 0, 0);
        cairo_set_operator(c, CAIRO_OPERATOR_OVER);
        linesPending = true;
        pendingColor = Color;
        pendingWidth = Width;
    }
    cairo_move_to(cr, X1, Y1);
    cairo_line_to(cr, X2, Y2);
    ++pendingSegments;
}

std::uint32_t* CairoCanvasImpl::Row(std::int32_t Y) const noexcept {
    if (!raster || surface == nullptr) return nullptr;
    unsigned char* data = cairo_image_surface_get_data(surface);
    if (data == nullptr) return nullptr;
    const int stride = cairo_image_surface_get_stride(surface);
    return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(Y) * stride);
}

void CairoCanvasImpl::Flush() noexcept {
    StrokePending();
    if (surface != nullptr) cairo_surface_flush(surface);
}

void CairoCanvasImpl::MarkDirty(std::int32_t X, std::int32_t Y, std::int32_t W,
                                std::int32_t H) const noexcept {
    if (surface != nullptr) cairo_surface_mark_dirty_rectangle(surface, X, Y, W, H);
}

}  // namespace detail

namespace {

using detail::CairoCanvasImpl;

constexpr std::int32_t kMaxPenWidth = 4096;

std::int32_t PenPixels(const TPen& Pen) { return std::clamp(Pen.Width, 1, kMaxPenWidth); }

// Coordinates handed to Cairo stay within the surface plus this margin (and the pen width):
// what lies further out cannot be seen, and Cairo's fixed-point numbers would overflow.
constexpr double kMargin = 16.0;

struct Bounds {
    double x0, y0, x1, y1;
};

Bounds SurfaceBounds(const CairoCanvasImpl& D, double Extra) {
    const double m = kMargin + Extra;
    return Bounds{-m, -m, D.width + m, D.height + m};
}

// Liang-Barsky: clips the segment to B; false when nothing of it is inside. t0/t1 are the
// kept parameter range of the original segment.
bool ClipSegment(double& X1, double& Y1, double& X2, double& Y2, const Bounds& B, double& T0) {
    const double dx = X2 - X1, dy = Y2 - Y1;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {X1 - B.x0, B.x1 - X1, Y1 - B.y0, B.y1 - Y1};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double r = q[i] / p[i];
        if (p[i] < 0.0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
    }
    const double ox = X1, oy = Y1;
    X1 = ox + t0 * dx;
    Y1 = oy + t0 * dy;
    X2 = ox + t1 * dx;
    Y2 = oy + t1 * dy;
    T0 = t0;
    return true;
}

// Dash lengths of the pen styles, in pen widths.
void SetPenStyle(cairo_t* Cr, TPenStyle Style, double Width, double Offset) {
    static constexpr double dash[] = {18, 6};
    static constexpr double dot[] = {3, 3};
    static constexpr double dashDot[] = {9, 6, 3, 6};
    static constexpr double dashDotDot[] = {9, 3, 3, 3, 3, 3};
    const double* pattern = nullptr;
    int n = 0;
    switch (Style) {
        case psDash: pattern = dash; n = 2; break;
        case psDot: pattern = dot; n = 2; break;
        case psDashDot: pattern = dashDot; n = 4; break;
        case psDashDotDot: pattern = dashDotDot; n = 6; break;
        default: break;
    }
    if (n == 0) {
        cairo_set_dash(Cr, nullptr, 0, 0);
        return;
    }
    std::array<double, 6> scaled{};
    for (int i = 0; i < n; ++i) scaled[i] = pattern[i] * Width;
    cairo_set_dash(Cr, scaled.data(), n, Offset);
}

// Whether the pen mode's result depends on what is already on the surface.
bool ModeReadsDest(TPenMode Mode) {
    return Mode != pmCopy && Mode != pmBlack && Mode != pmWhite && Mode != pmNotCopy &&
           Mode != pmNop;
}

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
        detail::SetSourceColor(cr, paint);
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
    const std::uint32_t pen = detail::ColorToPixel(rgb);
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

// Blends colour Pixel (Cairo's 0x00RRGGBB) into *P with coverage A in [0, 1].
inline void Blend(std::uint32_t* P, std::uint32_t Pixel, double A) {
    if (A >= 0.998) {
        *P = Pixel;
        return;
    }
    if (A <= 0.002) return;
    const auto a = static_cast<std::uint32_t>(A * 256.0 + 0.5);
    const std::uint32_t d = *P;
    std::uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t dc = (d >> shift) & 0xFF, pc = (Pixel >> shift) & 0xFF;
        out |= (((pc * a + dc * (256 - a)) >> 8) & 0xFF) << shift;
    }
    *P = out;
}

// A one-pixel solid line straight into the pixels: one pixel (or, anti-aliased, two
// neighbours sharing the coverage) per step along the major axis, from the start pixel up
// to the end pixel, which is left out. Steps outside the surface are skipped, so any
// coordinates cost at most the surface's width or height.
void ThinLine(CairoCanvasImpl& D, std::int64_t X1, std::int64_t Y1, std::int64_t X2,
              std::int64_t Y2, TColor Color, bool Antialias) {
    const std::int64_t dx = X2 - X1, dy = Y2 - Y1;
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    // Along the major axis a, the minor axis b moves by db per step.
    const std::int64_t a1 = xMajor ? X1 : Y1, b1 = xMajor ? Y1 : X1;
    const std::int64_t da = xMajor ? dx : dy, db = xMajor ? dy : dx;
    const std::int64_t n = std::llabs(da);
    if (n == 0) return;
    const std::int64_t step = da > 0 ? 1 : -1;
    const std::int64_t aSize = xMajor ? D.width : D.height;
    const std::int64_t bSize = xMajor ? D.height : D.width;
    // Steps k in [kLo, kHi) keep a = a1 + k * step inside 0..aSize-1.
    std::int64_t kLo, kHi;
    if (step > 0) {
        kLo = std::max<std::int64_t>(0, -a1);
        kHi = std::min<std::int64_t>(n, aSize - a1);
    } else {
        kLo = std::max<std::int64_t>(0, a1 - aSize + 1);
        kHi = std::min<std::int64_t>(n, a1 + 1);
    }
    if (kLo >= kHi) return;
    const std::uint32_t pixel = detail::ColorToPixel(Color);
    const double slope = static_cast<double>(db) / static_cast<double>(n);
    std::int64_t minA = aSize, maxA = -1, minB = bSize, maxB = -1;
    auto plot = [&](std::int64_t a, std::int64_t b, double cover) {
        if (b < 0 || b >= bSize) return;
        const auto x = static_cast<std::int32_t>(xMajor ? a : b);
        const auto y = static_cast<std::int32_t>(xMajor ? b : a);
        Blend(D.Row(y) + x, pixel, cover);
        minA = std::min(minA, a);
        maxA = std::max(maxA, a);
        minB = std::min(minB, b);
        maxB = std::max(maxB, b);
    };
    for (std::int64_t k = kLo; k < kHi; ++k) {
        const std::int64_t a = a1 + k * step;
        const double b = static_cast<double>(b1) + slope * static_cast<double>(k);
        if (Antialias) {
            const double f = std::floor(b);
            const double frac = b - f;
            const auto bi = static_cast<std::int64_t>(f);
            plot(a, bi, 1.0 - frac);
            if (frac > 0.002) plot(a, bi + 1, frac);
        } else {
            plot(a, static_cast<std::int64_t>(std::floor(b + 0.5)), 1.0);
        }
    }
    if (maxA < 0) return;
    if (xMajor)
        D.MarkDirty(static_cast<std::int32_t>(minA), static_cast<std::int32_t>(minB),
                    static_cast<std::int32_t>(maxA - minA + 1), static_cast<std::int32_t>(maxB - minB + 1));
    else
        D.MarkDirty(static_cast<std::int32_t>(minB), static_cast<std::int32_t>(minA),
                    static_cast<std::int32_t>(maxB - minB + 1), static_cast<std::int32_t>(maxA - minA + 1));
}

}  // namespace

// ---- TCairoCanvas -------------------------------------------------------------------------

namespace {
TCanvasOptions& DefaultOptionsStore() noexcept {
    static TCanvasOptions options;
    return options;
}
}  // namespace

const TCanvasOptions& DefaultCanvasOptions() noexcept { return DefaultOptionsStore(); }

void SetDefaultCanvasOptions(const TCanvasOptions& Value) noexcept { DefaultOptionsStore() = Value; }

TCairoCanvas::TCairoCanvas(std::unique_ptr<detail::CairoCanvasImpl> Impl)
    : impl_(std::move(Impl)) {}

TCairoCanvas::~TCairoCanvas() = default;

const TCanvasOptions& TCairoCanvas::Options() const noexcept { return impl_->options; }

void TCairoCanvas::SetOptions(const TCanvasOptions& Value) {
    impl_->StrokePending();
    impl_->options = Value;
}

void TCairoCanvas::SetAntialias(bool Value) {
    impl_->StrokePending();
    impl_->options.Antialias = Value;
}

bool TCairoCanvas::IsRaster() const noexcept { return impl_->raster; }

std::int32_t TCairoCanvas::ClipWidth() const { return impl_->raster ? impl_->width : 0; }

std::int32_t TCairoCanvas::ClipHeight() const { return impl_->raster ? impl_->height : 0; }

void TCairoCanvas::MoveTo(std::int32_t X, std::int32_t Y) { TCanvas::MoveTo(X, Y); }

void TCairoCanvas::LineTo(std::int32_t X, std::int32_t Y) {
    const TPoint from = PenPos();
    TCanvas::LineTo(X, Y);
    auto& d = *impl_;
    const TPen pen = Pen();
    if (pen.Style == psClear || !d.Drawable()) return;
    if (from.X == X && from.Y == Y) return;
    const std::int32_t w = PenPixels(pen);
    if (d.raster && w == 1 && pen.Style == psSolid && pen.Mode == pmCopy) {
        d.Flush();
        ThinLine(d, from.X, from.Y, X, Y, pen.Color, d.options.Antialias);
        return;
    }
    // Pixel centres; a thin line runs from the start pixel up to the end pixel, which it
    // leaves out, so it is moved back half a pixel along its direction.
    double x1 = from.X + 0.5, y1 = from.Y + 0.5, x2 = X + 0.5, y2 = Y + 0.5;
    if (w == 1) {
        const double len = std::hypot(x2 - x1, y2 - y1);
        const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
        x1 -= 0.5 * ux;
        y1 -= 0.5 * uy;
        x2 -= 0.5 * ux;
        y2 -= 0.5 * uy;
    }
    const double fullLen = std::hypot(x2 - x1, y2 - y1);
    double t0 = 0.0;
    if (!ClipSegment(x1, y1, x2, y2, SurfaceBounds(d, w), t0)) return;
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

namespace {

// The rectangle's pixel edges, ordered and limited to what can be seen.
bool VisibleRect(const CairoCanvasImpl& D, std::int64_t X1, std::int64_t Y1, std::int64_t X2,
                 std::int64_t Y2, double Extra, double& L, double& T, double& R, double& B) {
    if (X1 > X2) std::swap(X1, X2);
    if (Y1 > Y2) std::swap(Y1, Y2);
    if (X1 == X2 || Y1 == Y2) return false;
    const Bounds b = SurfaceBounds(D, Extra);
    L = std::max<double>(static_cast<double>(X1), b.x0);
    T = std::max<double>(static_cast<double>(Y1), b.y0);
    R = std::min<double>(static_cast<double>(X2), b.x1);
    B = std::min<double>(static_cast<double>(Y2), b.y1);
    return L < R && T < B;
}

}  // namespace

void TCairoCanvas::Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
    auto& d = *impl_;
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
        if (w == 1 && (r - l < 2 || b - t < 2)) {
            // One pixel thin: the outline covers it all.
            cairo_rectangle(cr, l, t, r - l, b - t);
            cairo_fill(cr);
            return;
        }
        cairo_set_line_width(cr, w);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        SetPenStyle(cr, pen.Style, w, 0.0);
        cairo_rectangle(cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1);
        cairo_stroke(cr);
    });
}

void TCairoCanvas::FillRect(const TRect& R) {
    auto& d = *impl_;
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
    SetPenPos(TPoint{static_cast<std::int32_t>(std::clamp<std::int64_t>(
                         std::int64_t{X} + width, INT32_MIN, INT32_MAX)),
                     Y});
    auto& d = *impl_;
    if (Text.empty() || !d.Drawable()) return;
    const TFont font = Font();
    const TTextMetrics m = MeasureFont(font);
    const Bounds b = SurfaceBounds(d, 0);
    if (X + static_cast<double>(width) < b.x0 || X > b.x1 || Y + static_cast<double>(m.Height) < b.y0 ||
        Y > b.y1)
        return;
    const std::string utf8 = detail::ToUtf8(Text);
    cairo_t* cr = d.Context();
    if (cr == nullptr || utf8.empty()) return;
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
        const double uy = baseline + std::max(1.0, std::round(px / 10.0));
        cairo_rectangle(cr, X, std::min(uy, Y + m.Height - thick), width, thick);
        cairo_fill(cr);
    }
    if (font.Style.Contains(fsStrikeOut)) {
        cairo_rectangle(cr, X, baseline - std::round(px * 0.3), width, thick);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

TColor TCairoCanvas::Pixel(std::int32_t X, std::int32_t Y) {
    auto& d = *impl_;
    if (!d.raster || d.surface == nullptr || X < 0 || Y < 0 || X >= d.width || Y >= d.height)
        return CLR_INVALID;
    d.Flush();
    return detail::PixelToColor(d.Row(Y)[X] & 0xFFFFFF);
}

void TCairoCanvas::SetPixel(std::int32_t X, std::int32_t Y, TColor C) {
    auto& d = *impl_;
    if (!d.Drawable()) return;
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
    auto& d = *impl_;
    if (!d.Drawable()) return;
    detail::CopyAxis ax, ay;
    if (!ax.Init(Dest.Left, Dest.Right, Source.Left, Source.Right, 0, d.width)) return;
    if (!ay.Init(Dest.Top, Dest.Bottom, Source.Top, Source.Bottom, 0, d.height)) return;

    // Source pixels: straight from a raster Cairo canvas (copied first when it is this one),
    // else through the source's Pixel.
    auto* sc = dynamic_cast<TCairoCanvas*>(&Canvas);
    CairoCanvasImpl* s =
        (sc != nullptr && sc->impl_->raster && sc->impl_->surface != nullptr) ? sc->impl_.get()
                                                                               : nullptr;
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
    const std::uint32_t pattern = ColorToRGB(Brush().Color);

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
    const std::uint32_t f = (rop >> 16) & 0xFF;
    for (int y = 0; y < ih; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        const std::int64_t sy = ay.Src(ay.lo + y);
        for (int x = 0; x < iw; ++x) {
            TColor sp = sourceRgb(ax.Src(ax.lo + x), sy);
            if (sp == CLR_INVALID) {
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
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_surface_destroy(img);
}

// ---- TVectorCanvas ------------------------------------------------------------------------

namespace {

cairo_status_t WriteToOstream(void* Closure, const unsigned char* Data, unsigned int Length) {
    auto* out = static_cast<std::ostream*>(Closure);
    out->write(reinterpret_cast<const char*>(Data), Length);
    return out->good() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::int32_t PageSide(std::int32_t V) { return std::clamp(V, 1, TBitmap::MaxSide); }

std::unique_ptr<CairoCanvasImpl> MakeVectorImpl(cairo_surface_t* S, std::int32_t W, std::int32_t H,
                                                TVectorFormat Format, const std::string& What) {
    if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(S);
        throw EInOutError("Cannot create " + std::string(Format == vfSvg ? "SVG" : "PDF") +
                          " output " + What);
    }
    if (Format == vfSvg) cairo_svg_surface_set_document_unit(S, CAIRO_SVG_UNIT_PX);
    auto impl = std::make_unique<CairoCanvasImpl>();
    impl->Bind(S, false, W, H);
    cairo_surface_destroy(S);  // the canvas holds its own reference
    return impl;
}

cairo_surface_t* CreateFileSurface(const std::string& Path, std::int32_t W, std::int32_t H,
                                   TVectorFormat Format) {
    if (Path.empty() || Path.find('\0') != std::string::npos)
        throw EInOutError("Cannot create file \"" + Path + "\"");
    return Format == vfSvg ? cairo_svg_surface_create(Path.c_str(), W, H)
                           : cairo_pdf_surface_create(Path.c_str(), W, H);
}

cairo_surface_t* CreateStreamSurface(std::ostream& Out, std::int32_t W, std::int32_t H,
                                     TVectorFormat Format) {
    return Format == vfSvg ? cairo_svg_surface_create_for_stream(WriteToOstream, &Out, W, H)
                           : cairo_pdf_surface_create_for_stream(WriteToOstream, &Out, W, H);
}

}  // namespace

TVectorCanvas::TVectorCanvas(const std::string& Path, std::int32_t W, std::int32_t H,
                             TVectorFormat Format)
    : TCairoCanvas(MakeVectorImpl(CreateFileSurface(Path, PageSide(W), PageSide(H), Format),
                                  PageSide(W), PageSide(H), Format, "file \"" + Path + "\"")),
      width_(PageSide(W)),
      height_(PageSide(H)),
      format_(Format) {}

TVectorCanvas::TVectorCanvas(std::ostream& Out, std::int32_t W, std::int32_t H, TVectorFormat Format)
    : TCairoCanvas(MakeVectorImpl(CreateStreamSurface(Out, PageSide(W), PageSide(H), Format),
                                  PageSide(W), PageSide(H), Format, "stream")),
      width_(PageSide(W)),
      height_(PageSide(H)),
      format_(Format) {}

TVectorCanvas::~TVectorCanvas() {
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report; call Finish to see write errors.
    }
}

bool TVectorCanvas::Finished() const noexcept {
    return Impl().finished;
}

void TVectorCanvas::Finish() {
    auto& d = Impl();
    if (d.finished) return;
    d.StrokePending();
    d.finished = true;
    if (d.surface == nullptr) return;
    if (d.cr != nullptr) {
        cairo_destroy(d.cr);
        d.cr = nullptr;
    }
    cairo_surface_finish(d.surface);
    const cairo_status_t status = cairo_surface_status(d.surface);
    d.Release();
    if (status != CAIRO_STATUS_SUCCESS)
        throw EInOutError(std::string("Cannot write the ") + (format_ == vfSvg ? "SVG" : "PDF") +
                          " document: " + cairo_status_to_string(status));
}

}  // namespace qel
