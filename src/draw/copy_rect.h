// The pixel mapping of CopyRect (stretching and mirroring as the platform's stretch copy),
// and the pixel-by-pixel copy through the canvas's virtual Pixel/SetPixel.
#pragma once

#include <qel/graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace qel::detail {

// One axis: destination pixels [dMin, dMin + dLen) map onto source pixels [sMin, sMin + sLen),
// reversed when the two rectangles' directions differ.
struct CopyAxis {
    std::int64_t dMin = 0, dLen = 0, sMin = 0, sLen = 0;
    bool mirror = false;
    std::int64_t lo = 0, hi = 0;  // destination range after clipping, [lo, hi)

    bool Init(std::int32_t D1, std::int32_t D2, std::int32_t S1, std::int32_t S2,
              std::int64_t ClipLo, std::int64_t ClipHi) {
        const std::int64_t dw = std::int64_t{D2} - D1;
        const std::int64_t sw = std::int64_t{S2} - S1;
        if (dw == 0 || sw == 0) return false;
        dMin = std::min<std::int64_t>(D1, D2);
        dLen = std::llabs(dw);
        sMin = std::min<std::int64_t>(S1, S2);
        sLen = std::llabs(sw);
        mirror = (dw < 0) != (sw < 0);
        lo = std::max(dMin, ClipLo);
        hi = std::min(dMin + dLen, ClipHi);
        return lo < hi;
    }
    std::int64_t Src(std::int64_t d) const noexcept {
        std::int64_t u;
        if (dLen == sLen) {
            u = d - dMin;
        } else {
            u = static_cast<std::int64_t>(
                std::floor((static_cast<double>(d - dMin) + 0.5) * static_cast<double>(sLen) /
                           static_cast<double>(dLen)));
            u = std::clamp<std::int64_t>(u, 0, sLen - 1);
        }
        return mirror ? sMin + sLen - 1 - u : sMin + u;
    }
};

// Copies through Pixel and SetPixel, into the destination's 0..ClipWidth x 0..ClipHeight.
void CopyPixels(TCanvas& Dst, const TRect& Dest, TCanvas& Src, const TRect& Source);

}  // namespace qel::detail
