// TBitmap: an off-screen raster image on a Cairo image surface, with PNG output.
#include <qel/graphics.h>
#include <qel/streams.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <ostream>

#include "draw/cairo_impl.h"
#include "draw/png_encode.h"

namespace qel {

// Keeps a bitmap's pixels in an RGB24 Cairo image surface, or in none while the bitmap is empty,
// and binds a raster TCairoCanvas to that same surface. Every method that reads or writes the
// pixel memory directly first calls the canvas's Flush, so queued canvas strokes reach the bytes
// before they are read. Writers then mark the surface dirty so Cairo rereads the changed bytes.
// SetSize is the only place the bitmap's own surface is made or replaced, and it rebinds the
// canvas each time. PNG output goes through EncodePng, and PNG input goes through Cairo's PNG
// reader.
struct TBitmap::Surface {
    cairo_surface_t* image = nullptr;  // null when the bitmap has no pixels
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Drops the bitmap's own reference; the canvas holds a separate one, taken in Bind and dropped
    // when it rebinds or releases.
    ~Surface() {
        if (image != nullptr) cairo_surface_destroy(image);
    }
};

namespace {

// A new white image, or null when Cairo cannot make it.
cairo_surface_t* NewImage(std::int32_t W, std::int32_t H) {
    // On failure Cairo returns an error surface rather than null, so the status is checked and
    // that surface is still destroyed; RGB24 leaves the top byte of each 32-bit pixel unused,
    // which is why pixel reads mask with 0xFFFFFF.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    // Cairo needs a flush before its image data is written directly and a mark_dirty afterwards;
    // rows are reached through the stride, which may be wider than W * 4 bytes.
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (std::int32_t y = 0; y < H; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::fill(row, row + W, 0x00FFFFFFu);
    }
    cairo_surface_mark_dirty(s);
    return s;
}

// No bounds check: callers keep Y in 0..height-1 and S non-null.
std::uint32_t* ImageRow(cairo_surface_t* S, std::int32_t Y) {
    unsigned char* data = cairo_image_surface_get_data(S);
    return reinterpret_cast<std::uint32_t*>(
        data + static_cast<std::ptrdiff_t>(Y) * cairo_image_surface_get_stride(S));
}

}  // namespace

// The canvas is marked raster before any surface is bound, so it takes its direct-pixel paths from
// the start; the bitmap starts 0 x 0 with no image.
TBitmap::TBitmap()
    : FSurface(std::make_unique<Surface>()),
      FCanvas(new TCairoCanvas(std::make_unique<detail::CairoCanvasImpl>())) {
    FCanvas->FImpl->raster = true;
}

TBitmap::TBitmap(std::int32_t W, std::int32_t H) : TBitmap() { SetSize(W, H); }

TBitmap::~TBitmap() = default;

std::int32_t TBitmap::Width() const noexcept { return FSurface->width; }

std::int32_t TBitmap::Height() const noexcept { return FSurface->height; }

void TBitmap::SetSize(std::int32_t W, std::int32_t H) {
    W = std::max(W, 0);
    H = std::max(H, 0);
    // The product is taken in 64 bits, since 50000 * 50000 would overflow int32; an oversized
    // request turns into an empty bitmap rather than an error.
    if (W > MaxSide || H > MaxSide || std::int64_t{W} * H > MaxPixels) W = H = 0;
    // Same size: the existing pixels stay as they are.
    if (W == FSurface->width && H == FSurface->height) return;
    cairo_surface_t* image = nullptr;
    if (W > 0 && H > 0) {
        image = NewImage(W, H);
        // A failed allocation also leaves the bitmap empty.
        if (image == nullptr) W = H = 0;
    }
    cairo_surface_t* old = FSurface->image;
    // Queued strokes must land in the old image before its rows are copied.
    FCanvas->FImpl->Flush();
    // Keeps the top-left overlap of old and new; growing from 10 x 10 to 20 x 5 copies 10 x 5
    // pixels and leaves the rest white from NewImage.
    if (image != nullptr && old != nullptr) {
        const std::int32_t cw = std::min(W, FSurface->width);
        const std::int32_t ch = std::min(H, FSurface->height);
        for (std::int32_t y = 0; y < ch; ++y)
            std::memcpy(ImageRow(image, y), ImageRow(old, y), static_cast<std::size_t>(cw) * 4);
        cairo_surface_mark_dirty(image);
    }
    if (old != nullptr) cairo_surface_destroy(old);
    FSurface->image = image;
    FSurface->width = W;
    FSurface->height = H;
    // Rebinds the canvas to the new image (or to none), which also releases its reference to the
    // old one.
    FCanvas->FImpl->Bind(image, true, W, H);
}

TColor TBitmap::Pixel(std::int32_t X, std::int32_t Y) const noexcept {
    if (FSurface->image == nullptr || X < 0 || Y < 0 || X >= FSurface->width ||
        Y >= FSurface->height)
        return CLR_INVALID;
    FCanvas->FImpl->Flush();
    return detail::PixelToColor(ImageRow(FSurface->image, Y)[X] & 0xFFFFFF);
}

// The pointer points into the surface that the next SetSize, LoadFromFile or Assign replaces.
const std::uint32_t* TBitmap::ScanLine(std::int32_t Y) const noexcept {
    if (FSurface->image == nullptr || Y < 0 || Y >= FSurface->height) return nullptr;
    FCanvas->FImpl->Flush();
    return ImageRow(FSurface->image, Y);
}

// The canvas checks the bounds and marks the pixel dirty.
void TBitmap::SetPixel(std::int32_t X, std::int32_t Y, TColor C) noexcept {
    FCanvas->SetPixel(X, Y, C);
}

void TBitmap::Clear(TColor C) {
    if (FSurface->image == nullptr) return;
    FCanvas->FImpl->Flush();
    const std::uint32_t p = detail::ColorToPixel(C);
    for (std::int32_t y = 0; y < FSurface->height; ++y) {
        std::uint32_t* row = ImageRow(FSurface->image, y);
        std::fill(row, row + FSurface->width, p);
    }
    cairo_surface_mark_dirty(FSurface->image);
}

// Encoding happens before the file is opened, so an encoding failure leaves an existing file
// untouched; a path with an embedded NUL is rejected because the stream would cut the name at it.
void TBitmap::SaveToFile(const std::string& Path) const {
    if (FSurface->image == nullptr)
        throw EInOutError("Cannot write an empty bitmap to \"" + Path + "\"");
    if (Path.empty() || Path.find('\0') != std::string::npos)
        throw EInOutError("Cannot create file \"" + Path + "\"");
    const std::vector<std::uint8_t> png = ToPngBytes();
    std::ofstream out(Path, std::ios::binary | std::ios::trunc);
    if (!out) throw EInOutError("Cannot create file \"" + Path + "\"");
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    // Checking after close also catches write errors that appear only when the buffer is flushed.
    if (!out) throw EInOutError("Cannot write PNG file \"" + Path + "\"");
}

std::vector<std::uint8_t> TBitmap::ToPngBytes() const {
    if (FSurface->image == nullptr) throw EInOutError("Cannot write an empty bitmap as PNG");
    std::vector<std::uint8_t> out;
    FCanvas->FImpl->Flush();
    std::string error;
    if (!detail::EncodePng(cairo_image_surface_get_data(FSurface->image),
                           cairo_image_surface_get_stride(FSurface->image), FSurface->width,
                           FSurface->height, out, error))
        throw EInOutError("Cannot encode PNG: " + error);
    return out;
}

void TBitmap::SaveToStream(std::ostream& Out) const {
    const std::vector<std::uint8_t> png = ToPngBytes();
    Out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!Out) throw EInOutError("Cannot write PNG to the stream");
}

void TBitmap::SaveToStream(TStream& Out) const {
    const std::vector<std::uint8_t> png = ToPngBytes();
    const auto n = static_cast<std::int64_t>(png.size());
    if (Out.Write(png.data(), n) != n) throw EInOutError("Cannot write PNG to the stream");
}

void TBitmap::LoadFromFile(const std::string& Path) {
    if (Path.empty() || Path.find('\0') != std::string::npos)
        throw EInOutError("Cannot open file \"" + Path + "\"");
    cairo_surface_t* png = cairo_image_surface_create_from_png(Path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        const std::string why = cairo_status_to_string(cairo_surface_status(png));
        cairo_surface_destroy(png);
        throw EInOutError("Cannot read PNG file \"" + Path + "\": " + why);
    }
    const std::int32_t w = cairo_image_surface_get_width(png);
    const std::int32_t h = cairo_image_surface_get_height(png);
    // Shrinking to 0 x 0 first makes the next call build a fresh white image even when the size is
    // unchanged, so no old pixels show through the PNG.
    SetSize(0, 0);
    SetSize(w, h);
    if (FSurface->image != nullptr) {
        // Over the new bitmap's white: transparent parts of the file come out white.
        FCanvas->FImpl->Flush();
        cairo_t* cr = cairo_create(FSurface->image);
        cairo_set_source_surface(cr, png, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(png);
}

void TBitmap::Assign(TPersistent* Source) {
    auto* b = dynamic_cast<TBitmap*>(Source);
    if (b == nullptr) {
        TPersistent::Assign(Source);
        return;
    }
    // Self-assignment must return here: SetSize(0, 0) below would discard the very pixels it is
    // about to copy.
    if (b == this) return;
    SetSize(0, 0);
    SetSize(b->Width(), b->Height());
    if (FSurface->image == nullptr || b->FSurface->image == nullptr) return;
    // Both canvases flush: the source so that its queued strokes are in the rows copied, and this
    // one so that its own queued strokes land before the rows are overwritten.
    b->FCanvas->FImpl->Flush();
    FCanvas->FImpl->Flush();
    for (std::int32_t y = 0; y < FSurface->height; ++y)
        std::memcpy(ImageRow(FSurface->image, y), ImageRow(b->FSurface->image, y),
                    static_cast<std::size_t>(FSurface->width) * 4);
    cairo_surface_mark_dirty(FSurface->image);
}

}  // namespace qel
