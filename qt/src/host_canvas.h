// The canvas a control paints on inside a widget, and the copy of its picture into a QImage.
#pragma once

#include <QImage>

#include <algorithm>
#include <functional>
#include <utility>

#include <qel/graphics.h>

namespace qel::detail {

// The controls compose their picture in an off-screen bitmap and put it on their canvas with
// Draw; this canvas hands that bitmap to the widget instead. Other drawing on it goes nowhere.
// A transparent formula control first copies a mask onto its canvas (black where the glyphs
// are, white elsewhere) and then adds its picture (the glyphs on black): the mask is kept as
// the picture's coverage.
class HostCanvas final : public TCanvas {
public:
    explicit HostCanvas(std::function<void(TBitmap&)> OnPicture) : FOnPicture(std::move(OnPicture)) {}
    void Draw(std::int32_t /*X*/, std::int32_t /*Y*/, TBitmap& Graphic) override { FOnPicture(Graphic); }
    void CopyRect(const TRect& Dest, TCanvas& Canvas, const TRect& Source) override {
        const int w = Dest.Right - Dest.Left;
        const int h = Dest.Bottom - Dest.Top;
        if (w <= 0 || h <= 0 || w != Source.Right - Source.Left || h != Source.Bottom - Source.Top) return;
        FMask = QImage(Dest.Right, Dest.Bottom, QImage::Format_Grayscale8);
        FMask.fill(255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const TColor c = Canvas.Pixel(Source.Left + x, Source.Top + y);
                if (c != CLR_INVALID) FMask.setPixel(Dest.Left + x, Dest.Top + y, qRgb(GetRValue(c), GetRValue(c), GetRValue(c)));
            }
    }
    // The last mask, taken once.
    QImage TakeMask() { return std::exchange(FMask, QImage()); }

private:
    std::function<void(TBitmap&)> FOnPicture;
    QImage FMask;
};

// Copies a control's picture into Image (resized as needed): opaque, or with a mask (white
// see-through, black opaque) as premultiplied coverage.
inline void CopyPicture(TBitmap& Picture, QImage& Image, const QImage& Mask = QImage()) {
    const int w = Picture.Width();
    const int h = Picture.Height();
    const bool masked = !Mask.isNull();
    const QImage::Format format = masked ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (Image.width() != w || Image.height() != h || Image.format() != format) Image = QImage(w, h, format);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* src = Picture.ScanLine(y);
        if (src == nullptr) return;
        // Cairo's RGB24 rows leave the top byte undefined.
        auto* dst = reinterpret_cast<std::uint32_t*>(Image.scanLine(y));
        const uchar* m = masked && y < Mask.height() ? Mask.constScanLine(y) : nullptr;
        for (int x = 0; x < w; ++x) {
            std::uint32_t a = 255;
            if (masked) a = m != nullptr && x < Mask.width() ? 255u - m[x] : 0u;
            std::uint32_t r = (src[x] >> 16) & 0xFF, g = (src[x] >> 8) & 0xFF, b = src[x] & 0xFF;
            r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);  // premultiplied
            dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

}  // namespace qel::detail
