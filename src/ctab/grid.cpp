// Coordinates onto the drawing grid: offset to 0, one scale for all three axes.
#include "ctab/grid.h"

#include <cmath>

namespace qel::detail {

namespace {

// nearbyint in the default rounding mode without a library call: adding and taking away
// 1.5 * 2^52 leaves no bits below the units, rounded half to even (for |x| < 2^51; strict
// floating point keeps the two steps).
inline double RoundHalfEven(double x) noexcept {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    if (!(std::fabs(x) < 2251799813685248.0)) return std::nearbyint(x);  // 2^51, NaN, inf
    return (x + kShift) - kShift;
}

}  // namespace

std::int32_t PlaceOnGrid(TAtomTable& Atoms, std::int32_t NAtoms, const GridPoints& Coords,
                         TGridMapping& Mapping) noexcept {
    Mapping = TGridMapping{};
    if (NAtoms < 1) return 0;
    if (NAtoms > MaxAtoms) NAtoms = MaxAtoms;
    double mn[3] = {1.0e10, 1.0e10, 1.0e10};
    double mx[3] = {-1.0e10, -1.0e10, -1.0e10};
    for (std::int32_t k = 1; k <= NAtoms; ++k) {
        for (int d = 0; d < 3; ++d) {
            const double c = Coords[static_cast<std::size_t>(k)][static_cast<std::size_t>(d)];
            mn[d] = c < mn[d] ? c : mn[d];
            mx[d] = c > mx[d] ? c : mx[d];
        }
    }
    std::int32_t outOfRange = 0;
    if (!(mn[0] >= -kMaxCoordinate && mn[1] >= -kMaxCoordinate && mn[2] >= -kMaxCoordinate &&
          mx[0] <= kMaxCoordinate && mx[1] <= kMaxCoordinate && mx[2] <= kMaxCoordinate)) {
        for (std::int32_t k = 1; k <= NAtoms && outOfRange == 0; ++k) {
            for (int d = 0; d < 3; ++d) {
                if (!(std::fabs(Coords[k][d]) <= kMaxCoordinate)) outOfRange = k;
            }
        }
    }
    const double sx = (mx[0] - mn[0] > 1.0e-6) ? 800.0 / (mx[0] - mn[0]) : 0.0;
    const double sy = (mx[1] - mn[1] > 1.0e-6) ? 600.0 / (mx[1] - mn[1]) : 0.0;
    double s = (sy > sx) ? sy : sx;
    for (std::int32_t k = 1; k <= NAtoms; ++k) {
        for (int d = 0; d < 3; ++d) {
            const double delta = Coords[k][d] - mn[d];
            if (delta * s > 32767.0) s = 32767.0 / delta;
        }
    }
    for (std::int32_t k = 1; k <= NAtoms; ++k) {
        for (int d = 0; d < 3; ++d) {
            double v = RoundHalfEven((Coords[k][d] - mn[d]) * s);
            if (!std::isfinite(v)) v = 0.0;  // only for extents beyond the double range
            Atoms[k].Coords[d + 1] = static_cast<float>(v);
        }
    }
    if (outOfRange == 0 && std::isfinite(s) && std::isfinite(mn[0]) && std::isfinite(mn[1]) &&
        std::isfinite(mn[2])) {
        Mapping.Present = true;
        for (int d = 0; d < 3; ++d) Mapping.Offset[d + 1] = mn[d];
        Mapping.Scale = s;
    }
    return outOfRange;
}

}  // namespace qel::detail
