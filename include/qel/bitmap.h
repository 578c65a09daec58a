// TBitmap: an off-screen raster image with its own canvas and PNG input and output.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include <qel/canvas.h>
#include <qel/platform.h>

namespace qel {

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
    TCairoCanvas& Canvas() noexcept { return *FCanvas; }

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
    std::unique_ptr<Surface> FSurface;
    std::unique_ptr<TCairoCanvas> FCanvas;
};

}  // namespace qel
