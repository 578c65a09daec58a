// TMatrix and principal-component analysis (Eigen's symmetric eigen-solver).
#include <qel/support.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace qel {

// Storage is column-major: cell (c, r) sits at c * rows + r. The overlapping top-left block is
// copied, new cells are zero, and a negative size counts as zero.
void TMatrix::Resize(std::int32_t NCols, std::int32_t NRows) {
    NCols = std::max(NCols, 0);
    NRows = std::max(NRows, 0);
    std::vector<double> data(static_cast<std::size_t>(NCols) * static_cast<std::size_t>(NRows));
    const std::int32_t keepCols = std::min(NCols, FCols);
    const std::int32_t keepRows = std::min(NRows, FRows);
    for (std::int32_t c = 0; c < keepCols; ++c) {
        for (std::int32_t r = 0; r < keepRows; ++r) {
            data[static_cast<std::size_t>(c) * NRows + r] =
                FData[static_cast<std::size_t>(c) * FRows + r];
        }
    }
    FData.swap(data);
    FCols = NCols;
    FRows = NRows;
}

// Col and Row are 1-based; any cell outside the matrix reads as 0.0.
double TMatrix::GetVal(std::int32_t Col, std::int32_t Row) const noexcept {
    if (Col < 1 || Col > FCols || Row < 1 || Row > FRows) return 0.0;
    return FData[static_cast<std::size_t>(Col - 1) * FRows + (Row - 1)];
}

void TMatrix::SetVal(std::int32_t Col, std::int32_t Row, double Value) noexcept {
    if (Col < 1 || Col > FCols || Row < 1 || Row > FRows) return;
    FData[static_cast<std::size_t>(Col - 1) * FRows + (Row - 1)] = Value;
}

namespace {

// The axes of the last successful analysis on this thread: row k - 1 is axis k.
struct EigenResult {
    Eigen::MatrixXd axes;
    Eigen::VectorXd values;
};
thread_local EigenResult g_last;

}  // namespace

// Columns of the block are variables and rows are observations. A non-finite input, eigen-solver
// failure or non-finite axis returns false with Matrix and the stored axes unchanged. Scaling 2
// divides each centred column by its population standard deviation (divisor n), leaving constant
// columns merely centred.
bool CalcPrincComp(TMatrix& Matrix, std::int32_t FirstCol, std::int32_t LastCol,
                   std::int32_t FirstRow, std::int32_t LastRow, std::int32_t Scaling) {
    if (FirstCol < 1 || LastCol < FirstCol || LastCol > Matrix.NrOfColumns() || FirstRow < 1 ||
        LastRow < FirstRow || LastRow > Matrix.NrOfRows()) {
        return false;
    }
    const Eigen::Index p = LastCol - FirstCol + 1;
    const Eigen::Index n = LastRow - FirstRow + 1;
    Eigen::MatrixXd data(n, p);
    for (Eigen::Index c = 0; c < p; ++c) {
        for (Eigen::Index r = 0; r < n; ++r) {
            const double v = Matrix.GetVal(FirstCol + static_cast<std::int32_t>(c),
                                           FirstRow + static_cast<std::int32_t>(r));
            if (!std::isfinite(v)) return false;
            data(r, c) = v;
        }
    }
    data.rowwise() -= data.colwise().mean();
    if (Scaling == 2) {
        for (Eigen::Index c = 0; c < p; ++c) {
            const double sd = std::sqrt(data.col(c).squaredNorm() / static_cast<double>(n));
            if (sd > 0.0) data.col(c) /= sd;
        }
    }
    // The covariance also divides by n, matching the standard deviation used for scaling.
    const Eigen::MatrixXd cov = (data.transpose() * data) / static_cast<double>(n);
    if (!cov.allFinite()) return false;
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(cov);
    if (solver.info() != Eigen::Success) return false;

    // Eigen gives increasing eigenvalues; number the axes by decreasing variance.
    std::vector<Eigen::Index> order(static_cast<std::size_t>(p));
    std::iota(order.begin(), order.end(), Eigen::Index{0});
    const Eigen::VectorXd& ev = solver.eigenvalues();
    std::stable_sort(order.begin(), order.end(),
                     [&](Eigen::Index a, Eigen::Index b) { return ev(a) > ev(b); });
    EigenResult result;
    result.axes.resize(p, p);
    result.values.resize(p);
    for (Eigen::Index k = 0; k < p; ++k) {
        Eigen::VectorXd axis = solver.eigenvectors().col(order[static_cast<std::size_t>(k)]);
        // An eigenvector's sign is arbitrary; turning it so its largest-magnitude component is
        // positive gives the same axes on every run.
        Eigen::Index big = 0;
        axis.cwiseAbs().maxCoeff(&big);
        if (axis(big) < 0.0) axis = -axis;
        result.axes.row(k) = axis.transpose();
        // Rounding can make an eigenvalue of a singular covariance slightly negative; variances
        // are reported as zero instead.
        result.values(k) = std::max(ev(order[static_cast<std::size_t>(k)]), 0.0);
    }
    // With three variables the third axis is rebuilt as the cross product of the first two, so the
    // axes form a right-handed set.
    if (p == 3) {
        const Eigen::Vector3d a1 = result.axes.row(0).transpose();
        const Eigen::Vector3d a2 = result.axes.row(1).transpose();
        result.axes.row(2) = a1.cross(a2).normalized().transpose();
    }
    if (!result.axes.allFinite()) return false;

    // The centred, and possibly scaled, data replaces the block only after every check has passed.
    for (Eigen::Index c = 0; c < p; ++c) {
        for (Eigen::Index r = 0; r < n; ++r) {
            Matrix.SetVal(FirstCol + static_cast<std::int32_t>(c),
                          FirstRow + static_cast<std::int32_t>(r), data(r, c));
        }
    }
    g_last = std::move(result);
    return true;
}

// K is the axis, numbered by decreasing variance, and M its component, both 1-based; 0.0 outside
// that range or before any successful analysis on this thread.
double GetEigenResult(std::int32_t K, std::int32_t M) noexcept {
    if (K < 1 || M < 1 || K > g_last.axes.rows() || M > g_last.axes.cols()) return 0.0;
    return g_last.axes(K - 1, M - 1);
}

double GetEigenValue(std::int32_t K) noexcept {
    if (K < 1 || K > g_last.values.size()) return 0.0;
    return g_last.values(K - 1);
}

}  // namespace qel
