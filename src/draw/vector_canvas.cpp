// TVectorCanvas: the Cairo canvas on an SVG or PDF surface.
#include <qel/graphics.h>

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "draw/cairo_impl.h"

namespace qel {

using detail::CairoCanvasImpl;

// ---- TVectorCanvas ------------------------------------------------------------------------

namespace {

// Cairo's write callback. A bad stream state is returned as a write error, which puts the surface
// into an error state that Finish then reports.
cairo_status_t WriteToOstream(void* Closure, const unsigned char* Data, unsigned int Length) {
    auto* out = static_cast<std::ostream*>(Closure);
    out->write(reinterpret_cast<const char*>(Data), Length);
    return out->good() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::int32_t PageSide(std::int32_t V) { return std::clamp(V, 1, TBitmap::MaxSide); }

// A failed surface is destroyed before throwing, since no canvas will own it.
std::unique_ptr<CairoCanvasImpl> MakeVectorImpl(cairo_surface_t* S, std::int32_t W, std::int32_t H,
                                                TVectorFormat Format, const std::string& What) {
    if (cairo_surface_status(S) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(S);
        throw EInOutError("Cannot create " + std::string(Format == vfSvg ? "SVG" : "PDF") +
                          " output " + What);
    }
    // Makes the width and height in the SVG header read as pixels.
    if (Format == vfSvg) cairo_svg_surface_set_document_unit(S, CAIRO_SVG_UNIT_PX);
    auto impl = std::make_unique<CairoCanvasImpl>();
    impl->Bind(S, false, W, H);
    cairo_surface_destroy(S);  // the canvas holds its own reference
    return impl;
}

cairo_surface_t* CreateStreamSurface(std::ostream& Out, std::int32_t W, std::int32_t H,
                                     TVectorFormat Format) {
    // Out is Cairo's closure, so the stream must stay alive until Finish has run.
    return Format == vfSvg ? cairo_svg_surface_create_for_stream(WriteToOstream, &Out, W, H)
                           : cairo_pdf_surface_create_for_stream(WriteToOstream, &Out, W, H);
}

// A document written to a file the canvas opens itself: Cairo's own file output does not
// report a write that fails when the file is closed (a full disk), so Finish closes the file
// and checks it.
std::unique_ptr<CairoCanvasImpl> MakeFileImpl(const std::string& Path, std::int32_t W,
                                              std::int32_t H, TVectorFormat Format) {
    if (Path.empty() || Path.find('\0') != std::string::npos)
        throw EInOutError("Cannot create file \"" + Path + "\"");
    // Opened before the surface exists; if MakeVectorImpl throws, the unique_ptr closes the file
    // again.
    auto file = std::make_unique<std::ofstream>(Path, std::ios::binary | std::ios::trunc);
    if (!*file) throw EInOutError("Cannot create file \"" + Path + "\"");
    auto impl = MakeVectorImpl(CreateStreamSurface(*file, W, H, Format), W, H, Format,
                               "file \"" + Path + "\"");
    // Handed to the impl only once the surface exists, so Finish can close and check the file
    // after Cairo's last write.
    impl->file = std::move(file);
    impl->filePath = Path;
    return impl;
}

}  // namespace

// The surface and the stored size both use the clamped values, so they always agree.
TVectorCanvas::TVectorCanvas(const std::string& Path, std::int32_t W, std::int32_t H,
                             TVectorFormat Format)
    : TCairoCanvas(MakeFileImpl(Path, PageSide(W), PageSide(H), Format)),
      FWidth(PageSide(W)),
      FHeight(PageSide(H)),
      FFormat(Format) {}

TVectorCanvas::TVectorCanvas(std::ostream& Out, std::int32_t W, std::int32_t H, TVectorFormat Format)
    : TCairoCanvas(MakeVectorImpl(CreateStreamSurface(Out, PageSide(W), PageSide(H), Format),
                                  PageSide(W), PageSide(H), Format, "stream")),
      FWidth(PageSide(W)),
      FHeight(PageSide(H)),
      FFormat(Format) {}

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
    // Marked finished before anything can throw, so a repeated call, including the one from the
    // destructor, returns at once.
    d.finished = true;
    if (d.surface == nullptr) return;
    // The context is destroyed before the surface is finished, and the status is read before
    // Release drops the surface.
    if (d.cr != nullptr) {
        cairo_destroy(d.cr);
        d.cr = nullptr;
    }
    cairo_surface_finish(d.surface);
    const cairo_status_t status = cairo_surface_status(d.surface);
    d.Release();
    const std::string what = FFormat == vfSvg ? "SVG" : "PDF";
    if (status != CAIRO_STATUS_SUCCESS)
        throw EInOutError("Cannot write the " + what +
                          " document: " + cairo_status_to_string(status));
    // Reached only when Cairo reported success. close() flushes what the ofstream still buffers,
    // and fail() catches a failure at that point, such as a full disk.
    if (d.file != nullptr) {
        const std::unique_ptr<std::ofstream> file = std::move(d.file);
        file->close();
        if (file->fail())
            throw EInOutError("Cannot write the " + what + " document to \"" + d.filePath + "\"");
    }
}

}  // namespace qel
