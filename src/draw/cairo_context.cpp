// The state behind a Cairo canvas: binding a surface, the context, batched lines and raw
// pixel access.
#include "draw/cairo_impl.h"

#include <algorithm>

namespace qel::detail {

// Owns one reference to the bound surface and the context made on it. Bind takes the new reference
// before Release drops the old one, so rebinding the same surface keeps it alive. AddLine gathers
// solid lines in the context's current path, to be stroked together. StrokePending ends that
// batch; Context and Flush call it before the context or the pixels are used for anything else.
// Row and MarkDirty give raw access to a raster surface, used between a Flush and the next Cairo
// drawing.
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
    // A Cairo context stays in error once an error occurs, so a failed one is replaced with a
    // fresh context on the same surface.
    if (cr == nullptr || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        if (cr != nullptr) cairo_destroy(cr);
        cr = cairo_create(surface);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) return nullptr;
    }
    // Antialiasing is reapplied on every call, so a change to the options reaches the next
    // drawing.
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
    // 300 lines of one colour and width are stroked as 256, then 44: the 257th call strokes the
    // full batch and starts another.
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
    // cr is the context just returned by Context, or the one already holding the batch.
    cairo_move_to(cr, X1, Y1);
    cairo_line_to(cr, X2, Y2);
    ++pendingSegments;
}

// Null for a vector or unbound surface; no bounds check on Y.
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

}  // namespace qel::detail
