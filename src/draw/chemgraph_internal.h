// Helpers shared by the TChemGraph sources.
#pragma once

#include <cmath>
#include <cstdint>

namespace qel::detail {

// Pixel coordinates are kept within this range so that integer arithmetic on them (products,
// clip offsets) cannot overflow and no backend sees absurd values.
inline constexpr double PixelLimit = 1.0e6;

// Round to the nearest integer, halves to the even neighbour, saturated to +-PixelLimit;
// NaN gives 0.
inline std::int32_t RoundPx(double v) noexcept {
    if (!(v == v)) return 0;
    if (v > PixelLimit) v = PixelLimit;
    if (v < -PixelLimit) v = -PixelLimit;
    return static_cast<std::int32_t>(std::nearbyint(v));
}

// Clamps a 64-bit value into 32 bits.
inline std::int32_t Clamp32(std::int64_t v) noexcept {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// Font size of a fitted drawing: Round(B / 5 * s) + 4, kept within 8..20.
inline std::int32_t FitFontSize(double B, double s) noexcept {
    const double v = B / 5.0 * s;
    if (!(v == v) || v > 100.0) return 20;
    if (v < -100.0) return 8;
    std::int32_t size = static_cast<std::int32_t>(std::nearbyint(v)) + 4;
    if (size < 8) size = 8;
    if (size > 20) size = 20;
    return size;
}

}  // namespace qel::detail
