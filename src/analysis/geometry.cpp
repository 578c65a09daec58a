// Geometry of a structure: centre, extents and mean bond length, atoms near a point, and the
// rotation onto the principal axes of the atom positions.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/support.h>

namespace qel {

namespace {

// A double stored as a float: rounded, and held at the largest finite float instead of
// overflowing.
float ToSingle(double v) noexcept {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::max();
    if (v < -kMax) return -std::numeric_limits<float>::max();
    return static_cast<float>(v);
}

// Every atom of a table as a set: bit a for atom a.
std::uint64_t AllAtoms(const TCTab& tab) noexcept {
    const std::int32_t n = tab.AtomsInTable();
    return n >= MaxAtoms ? ~std::uint64_t{1} : ((std::uint64_t{1} << (n + 1)) - 2);
}

// Loads the positions (z as 0 unless withZ) into a 3 x n matrix, one column per point in
// order, and computes its principal components. Centre receives the mean of the loaded
// positions. False when there is no point or the analysis fails.
bool AnalysePoints(std::span<const std::array<double, 3>> points, bool withZ, TMatrix& matrix,
                   double (&centre)[3]) {
    const auto n = static_cast<std::int32_t>(points.size());
    if (n == 0) return false;
    matrix.Resize(3, n);
    double sum[3] = {0.0, 0.0, 0.0};
    for (std::int32_t i = 1; i <= n; ++i) {
        for (std::int32_t k = 1; k <= 3; ++k) {
            const double v = k < 3 || withZ ? points[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)] : 0.0;
            matrix.SetVal(k, i, v);
            sum[k - 1] += v;
        }
    }
    for (int k = 0; k < 3; ++k) centre[k] = sum[k] / n;
    return CalcPrincComp(matrix, 1, 3, 1, n, 1);
}

// The positions of the atoms of the set that the table holds, in atom order.
std::int32_t TablePoints(const TCTab& tab, std::uint64_t atoms,
                         std::array<std::array<double, 3>, MaxAtoms>& points) noexcept {
    atoms &= AllAtoms(tab);
    std::int32_t n = 0;
    for (std::uint64_t m = atoms; m != 0; m &= m - 1) {
        const std::int32_t a = std::countr_zero(m);
        for (std::int32_t k = 1; k <= 3; ++k)
            points[static_cast<std::size_t>(n)][static_cast<std::size_t>(k - 1)] = tab.GetCoords(a, k);
        ++n;
    }
    return n;
}

bool AnalysePositions(const TCTab& tab, std::uint64_t atoms, bool withZ, TMatrix& matrix,
                      double (&centre)[3]) {
    std::array<std::array<double, 3>, MaxAtoms> points;
    const std::int32_t n = TablePoints(tab, atoms, points);
    return AnalysePoints(std::span(points.data(), static_cast<std::size_t>(n)), withZ, matrix, centre);
}

}  // namespace

void TCTab::CalcMolCenter(double& X, double& Y, double& Z) const noexcept {
    X = 0.0;
    Y = 0.0;
    Z = 0.0;
    const std::int32_t n = AtomsInTable();
    if (n == 0) return;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& a = FAtoms[i];
        sx += a.Coords[1];
        sy += a.Coords[2];
        sz += a.Coords[3];
    }
    X = sx / n;
    Y = sy / n;
    Z = sz / n;
}

std::int32_t TCTab::FindAtomInBox(double X, double Y, double Z, double DX, double DY,
                                  double DZ) const noexcept {
    std::int32_t result = -1;
    const std::int32_t n = AtomsInTable();
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& a = FAtoms[i];
        if (std::fabs(static_cast<long double>(a.Coords[1]) - X) <= DX &&
            std::fabs(static_cast<long double>(a.Coords[2]) - Y) <= DY &&
            std::fabs(static_cast<long double>(a.Coords[3]) - Z) <= DZ) {
            result = i;
        }
    }
    return result;
}

void TCTab::FindClosestAtom(double X, double Y, double Z, std::int32_t& Atom,
                            double& Dist) const noexcept {
    Dist = uc_MaxDouble;
    Atom = 0;
    const std::int32_t n = AtomsInTable();
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& a = FAtoms[i];
        const long double dx = X - static_cast<long double>(a.Coords[1]);
        const long double dy = Y - static_cast<long double>(a.Coords[2]);
        const long double dz = Z - static_cast<long double>(a.Coords[3]);
        const auto d = static_cast<double>(std::sqrt(dx * dx + dy * dy + dz * dz));
        if (d < Dist) {
            Dist = d;
            Atom = i;
        }
    }
}

double TCTab::CalcMolExtents(double& XMin, double& YMin, double& XMax, double& YMax,
                             double& XMean, double& YMean) const noexcept {
    const std::int32_t n = AtomsInTable();
    if (n < 2) {
        XMin = 1.0;
        YMin = 1.0;
        XMax = 10000.0;
        YMax = 7000.0;
        XMean = 5000.0;
        YMean = 3500.0;
        return 0.0;
    }
    XMin = 10000.0;
    YMin = 7000.0;
    XMax = 0.0;
    YMax = 0.0;
    float sumX = 0.0f, sumY = 0.0f;
    double lengths = 0.0;
    std::int32_t entries = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        const CTElem& a = FAtoms[i];
        const float x = a.Coords[1];
        const float y = a.Coords[2];
        sumX += x;
        sumY += y;
        if (x < XMin) XMin = x;
        if (x > XMax) XMax = x;
        if (y < YMin) YMin = y;
        if (y > YMax) YMax = y;
        for (std::uint8_t nb : a.ConnTo.span()) {
            if (nb == 0) continue;
            // A neighbour outside the table reads as a cleared entry at the origin.
            const CTElem& b = nb <= n ? FAtoms[nb] : FAtoms[0];
            const long double dx = static_cast<long double>(x) - b.Coords[1];
            const long double dy = static_cast<long double>(y) - b.Coords[2];
            lengths += static_cast<double>(std::sqrt(dx * dx + dy * dy));
            ++entries;
        }
    }
    XMean = static_cast<double>(sumX) / n;
    YMean = static_cast<double>(sumY) / n;
    return entries == 0 ? 0.0 : lengths / entries;
}

void TCTab::RotateWithPCA() {
    const std::int32_t n = AtomsInTable();
    TMatrix matrix(nullptr);
    double centre[3];
    if (!AnalysePositions(*this, AllAtoms(*this), false, matrix, centre)) return;
    // Every new axis is formed from the matrix values, never from coordinates already
    // rewritten.
    for (std::int32_t k = 1; k <= 3; ++k) {
        const double w1 = GetEigenResult(k, 1);
        const double w2 = GetEigenResult(k, 2);
        const double w3 = GetEigenResult(k, 3);
        for (std::int32_t i = 1; i <= n; ++i) {
            double s = matrix.GetVal(1, i) * w1;
            s += matrix.GetVal(2, i) * w2;
            s += matrix.GetVal(3, i) * w3;
            FAtoms[i].Coords[k] = ToSingle(std::nearbyint(s));
        }
    }
}

bool CalcPrincipalAxes(std::span<const std::array<double, 3>> Points, bool WithZ,
                       double (&Axes)[3][3], double (&Centre)[3]) {
    TMatrix matrix(nullptr);
    double centre[3];
    if (!AnalysePoints(Points, WithZ, matrix, centre)) return false;
    for (std::int32_t k = 1; k <= 3; ++k) {
        for (std::int32_t m = 1; m <= 3; ++m) Axes[k - 1][m - 1] = GetEigenResult(k, m);
        Centre[k - 1] = centre[k - 1];
    }
    return true;
}

bool CalcPrincipalAxes(const TCTab& Tab, std::uint64_t Atoms, bool WithZ, double (&Axes)[3][3],
                       double (&Centre)[3]) {
    std::array<std::array<double, 3>, MaxAtoms> points;
    const std::int32_t n = TablePoints(Tab, Atoms, points);
    return CalcPrincipalAxes(std::span<const std::array<double, 3>>(points.data(), static_cast<std::size_t>(n)),
                             WithZ, Axes, Centre);
}

bool CalcPrincipalAxes(const TCTab& Tab, double (&Axes)[3][3]) {
    double centre[3];
    return CalcPrincipalAxes(Tab, AllAtoms(Tab), false, Axes, centre);
}

}  // namespace qel
