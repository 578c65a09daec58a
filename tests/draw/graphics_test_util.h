// Helpers shared by the drawing-platform tests.
#pragma once

#include <qel/graphics.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qel::test {

// A white bitmap without anti-aliasing, so that every pixel takes a whole colour.
inline void MakeExact(TBitmap& B, std::int32_t W, std::int32_t H) {
    B.SetSize(W, H);
    B.Clear(clWhite);
    B.Canvas().SetAntialias(false);
}

// Bounding box of the pixels that differ from Background; Right/Bottom exclusive, all 0
// when there are none.
inline TRect InkBox(const TBitmap& B, TColor Background = clWhite) {
    TRect r{B.Width(), B.Height(), 0, 0};
    bool any = false;
    for (std::int32_t y = 0; y < B.Height(); ++y)
        for (std::int32_t x = 0; x < B.Width(); ++x)
            if (B.Pixel(x, y) != Background) {
                any = true;
                r.Left = std::min(r.Left, x);
                r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1);
                r.Bottom = std::max(r.Bottom, y + 1);
            }
    return any ? r : TRect{};
}

inline std::int32_t CountPixels(const TBitmap& B, TColor C) {
    std::int32_t n = 0;
    for (std::int32_t y = 0; y < B.Height(); ++y)
        for (std::int32_t x = 0; x < B.Width(); ++x) n += B.Pixel(x, y) == C;
    return n;
}

}  // namespace qel::test
