// Raster operations of the Cairo canvases.
#include "draw/cairo_raster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace qel::detail::raster {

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

namespace {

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

}  // namespace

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

}  // namespace qel::detail::raster
