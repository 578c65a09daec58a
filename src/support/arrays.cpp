// Decimal scanning, sorting and insertion into fixed arrays.
#include <qel/support.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numeric>

namespace qel {

// Pos is 1-based and on success is left on the first character after the digits, so "ab123c" with
// Pos 3 returns 123 and sets Pos to 6. A Pos outside the string or on a non-digit returns 1 and
// leaves Pos unchanged.
std::int32_t ScanDecimal(const std::string& S, std::int32_t& Pos) {
    if (Pos < 1 || static_cast<std::size_t>(Pos) > S.size()) return 1;
    std::size_t i = static_cast<std::size_t>(Pos) - 1;
    if (S[i] < '0' || S[i] > '9') return 1;
    std::int64_t value = 0;
    for (; i < S.size() && S[i] >= '0' && S[i] <= '9'; ++i) {
        // Clamping after each digit keeps value at most INT32_MAX, so value * 10 never overflows
        // the 64-bit sum and longer runs all read as INT32_MAX.
        value = std::min<std::int64_t>(value * 10 + (S[i] - '0'), INT32_MAX);
    }
    Pos = static_cast<std::int32_t>(i) + 1;
    return static_cast<std::int32_t>(value);
}

// Flag true sorts ascending, false descending. Index[p] receives the 1-based original position of
// the value now at p. The stable sort keeps equal values in their input order.
void SortArray(bool Flag, TDoubleArray& Values, TIntArray& Index) {
    const std::size_t n = Values.size();
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    // NaN sorts after every number, in either direction.
    auto less = [&](std::size_t a, std::size_t b) {
        const double x = Values[a];
        const double y = Values[b];
        if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
        return Flag ? x < y : x > y;
    };
    std::stable_sort(order.begin(), order.end(), less);
    TDoubleArray sorted(n);
    Index.assign(n, 0);
    for (std::size_t p = 0; p < n; ++p) {
        sorted[p] = Values[order[p]];
        Index[p] = static_cast<std::int32_t>(order[p] + 1);
    }
    Values.swap(sorted);
}

void SortArray(std::span<std::int32_t> Values, bool Flag) {
    if (Flag) {
        std::sort(Values.begin(), Values.end());
    } else {
        std::sort(Values.begin(), Values.end(), std::greater<>());
    }
}

// The span keeps its size: Value goes at the first slot it should precede, later entries shift one
// place and the last is dropped. For {1, 3, 5}, Value 3, ascending, AfterEqual gives {1, 3, 3} and
// returns 2. NaN, an empty span or a Value belonging past the end returns -1 with nothing changed.
std::int32_t SortIntoArray(std::span<double> Values, double Value, bool Ascending,
                           bool AfterEqual) {
    if (std::isnan(Value)) return -1;
    const std::size_t n = Values.size();
    std::size_t p = 0;
    for (; p < n; ++p) {
        const double v = Values[p];
        const bool before = Ascending ? (AfterEqual ? Value < v : Value <= v)
                                      : (AfterEqual ? Value > v : Value >= v);
        if (before) break;
    }
    if (p == n) return -1;
    for (std::size_t k = n - 1; k > p; --k) Values[k] = Values[k - 1];
    Values[p] = Value;
    return static_cast<std::int32_t>(p);
}

// Pos is 0-based; later entries shift one place and the last is dropped, and a Pos outside the
// span changes nothing.
void InsertIntoArray(std::span<std::int32_t> Values, std::int32_t Value, std::int32_t Pos) {
    if (Pos < 0 || static_cast<std::size_t>(Pos) >= Values.size()) return;
    const auto p = static_cast<std::size_t>(Pos);
    for (std::size_t k = Values.size() - 1; k > p; --k) Values[k] = Values[k - 1];
    Values[p] = Value;
}

}  // namespace qel
