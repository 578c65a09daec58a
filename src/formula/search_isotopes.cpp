// Isotope patterns: natural abundances, the pattern of a formula by nominal mass or at a
// resolving power, and the score of a measured pattern against a computed one.
//
// By nominal mass, each element's distribution over mass offsets carries per offset its
// probability and its probability-weighted mass; the n-fold convolution is taken by repeated
// squaring and the elements are convolved in turn. Nothing is dropped but offsets whose
// probability underflows, so the result matches an atom-by-atom convolution to rounding.
// At a resolving power the peaks keep their exact masses: peak lists are convolved the same
// way, with peaks closer than an eighth of the peak width merged and peaks below 1e-12 of the
// largest dropped after each step, and the final list is merged at the full width at half
// maximum.
#include <qel/elements.h>
#include <qel/mass_spec.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qel {
namespace {

struct AbundanceRange {
    std::uint16_t Offset;
    std::uint8_t Count;
};
struct IsotopeShare {
    std::uint8_t MassNum;
    double Fraction;
};

#include "isotope_abundance.inc"

// ---- by nominal mass ----

struct Nominal {
    std::int32_t First = 0;            // mass number of offset 0
    std::vector<double> P, WeightedM;  // probability and probability x mass per offset
};

Nominal Convolve(const Nominal& a, const Nominal& b) {
    Nominal c;
    c.First = a.First + b.First;
    c.P.assign(a.P.size() + b.P.size() - 1, 0.0);
    c.WeightedM.assign(c.P.size(), 0.0);
    for (std::size_t i = 0; i < a.P.size(); ++i) {
        if (a.P[i] == 0.0) continue;
        for (std::size_t j = 0; j < b.P.size(); ++j) {
            c.P[i + j] += a.P[i] * b.P[j];
            c.WeightedM[i + j] += a.P[i] * b.WeightedM[j] + a.WeightedM[i] * b.P[j];
        }
    }
    // Offsets at the top whose probability underflows carry nothing.
    while (c.P.size() > 1 && c.P.back() < 1e-300) {
        c.P.pop_back();
        c.WeightedM.pop_back();
    }
    return c;
}

template <class T, class F>
T Power(T base, std::int32_t n, T one, F convolve) {
    T result = std::move(one);
    while (n > 0) {
        if ((n & 1) != 0) result = convolve(result, base);
        n >>= 1;
        if (n > 0) base = convolve(base, base);
    }
    return result;
}

// One atom of entry (z, mass number); false when it has no natural isotope.
bool AtomNominal(std::int32_t z, std::int32_t massNum, Nominal& out) {
    out = {};
    if (massNum != 0 && massNum != IntAtWeight(z)) {
        const double m = IsotopeMass(z, massNum);
        if (m <= 0.0) return false;
        out.First = massNum;
        out.P = {1.0};
        out.WeightedM = {m};
        return true;
    }
    const AbundanceRange& r = kAbundanceRanges[static_cast<std::size_t>(z)];
    if (r.Count == 0) return false;
    const IsotopeShare* s = &kAbundances[r.Offset];
    out.First = s[0].MassNum;
    out.P.assign(static_cast<std::size_t>(s[r.Count - 1].MassNum - s[0].MassNum + 1), 0.0);
    out.WeightedM.assign(out.P.size(), 0.0);
    for (std::int32_t k = 0; k < r.Count; ++k) {
        const auto off = static_cast<std::size_t>(s[k].MassNum - out.First);
        out.P[off] = s[k].Fraction;
        out.WeightedM[off] = s[k].Fraction * IsotopeMass(z, s[k].MassNum);
    }
    return true;
}

// ---- at a resolving power ----

struct Peak {
    double M, P;
};
using Peaks = std::vector<Peak>;

// Sorted by mass; neighbours within width(m) merged into their weighted mean; peaks below
// floor x the largest dropped.
Peaks Tidy(Peaks v, double resolution, double widthFraction, double floorFraction) {
    std::sort(v.begin(), v.end(), [](const Peak& a, const Peak& b) { return a.M < b.M; });
    Peaks out;
    for (const Peak& p : v) {
        if (!out.empty() && p.M - out.back().M < widthFraction * p.M / resolution) {
            Peak& q = out.back();
            const double total = q.P + p.P;
            if (total > 0.0) q.M = (q.M * q.P + p.M * p.P) / total;
            q.P = total;
        } else {
            out.push_back(p);
        }
    }
    double top = 0.0;
    for (const Peak& p : out) top = std::max(top, p.P);
    std::erase_if(out, [&](const Peak& p) { return p.P < floorFraction * top; });
    return out;
}

class FinePeaks {
  public:
    explicit FinePeaks(double resolution) : FR(resolution) {}
    Peaks operator()(const Peaks& a, const Peaks& b) const {
        Peaks c;
        c.reserve(a.size() * b.size());
        for (const Peak& x : a) {
            for (const Peak& y : b) c.push_back({x.M + y.M, x.P * y.P});
        }
        return Tidy(std::move(c), FR, 0.125, 1e-12);
    }

  private:
    double FR;
};

bool AtomPeaks(std::int32_t z, std::int32_t massNum, Peaks& out) {
    out.clear();
    if (massNum != 0 && massNum != IntAtWeight(z)) {
        const double m = IsotopeMass(z, massNum);
        if (m <= 0.0) return false;
        out.push_back({m, 1.0});
        return true;
    }
    const AbundanceRange& r = kAbundanceRanges[static_cast<std::size_t>(z)];
    for (std::int32_t k = 0; k < r.Count; ++k) {
        const IsotopeShare& s = kAbundances[static_cast<std::size_t>(r.Offset + k)];
        out.push_back({IsotopeMass(z, s.MassNum), s.Fraction});
    }
    return !out.empty();
}

std::vector<TIsotopePeak> Finish(const Peaks& peaks, const TIsotopePatternParams& params) {
    double top = 0.0;
    for (const Peak& p : peaks) top = std::max(top, p.P);
    std::vector<TIsotopePeak> out;
    if (!(top > 0.0)) return out;
    const std::int32_t z = params.Charge;
    for (const Peak& p : peaks) {
        const double rel = p.P / top;
        if (rel < params.MinAbundance) continue;
        const double mass = p.M - z * ElectronMass;
        out.push_back({z == 0 ? mass : mass / std::abs(z), rel});
    }
    return out;
}

}  // namespace

double IsotopeAbundance(std::int32_t AtNum, std::int32_t MassNum) noexcept {
    if (AtNum < 1 || AtNum > NumElements) return 0.0;
    const AbundanceRange& r = kAbundanceRanges[static_cast<std::size_t>(AtNum)];
    for (std::int32_t k = 0; k < r.Count; ++k) {
        const IsotopeShare& s = kAbundances[static_cast<std::size_t>(r.Offset + k)];
        if (s.MassNum == MassNum) return s.Fraction;
    }
    return 0.0;
}

std::vector<TIsotopePeak> IsotopePattern(const TFormulaRec& Formula,
                                         const TIsotopePatternParams& Params) {
    const std::int32_t n = std::min(Formula.NumAtoms, MaxFormulaEntries);
    bool any = false;
    if (Params.Resolution > 0.0 && std::isfinite(Params.Resolution)) {
        const FinePeaks convolve(Params.Resolution);
        Peaks total = {{0.0, 1.0}};
        for (std::int32_t i = 1; i <= n; ++i) {
            if (Formula.AtCnt[i] == 0) continue;
            Peaks atom;
            if (!AtomPeaks(Formula.AtNum[i], Formula.AtWgt[i], atom)) return {};
            total = convolve(total, Power(atom, Formula.AtCnt[i], Peaks{{0.0, 1.0}}, convolve));
            any = true;
        }
        if (!any) return {};
        return Finish(Tidy(std::move(total), Params.Resolution, 1.0, 0.0), Params);
    }
    Nominal total;
    total.P = {1.0};
    total.WeightedM = {0.0};
    for (std::int32_t i = 1; i <= n; ++i) {
        if (Formula.AtCnt[i] == 0) continue;
        Nominal atom;
        if (!AtomNominal(Formula.AtNum[i], Formula.AtWgt[i], atom)) return {};
        Nominal one;
        one.P = {1.0};
        one.WeightedM = {0.0};
        total = Convolve(total, Power(atom, Formula.AtCnt[i], one, Convolve));
        any = true;
    }
    if (!any) return {};
    Peaks peaks;
    for (std::size_t k = 0; k < total.P.size(); ++k) {
        if (total.P[k] > 0.0) peaks.push_back({total.WeightedM[k] / total.P[k], total.P[k]});
    }
    return Finish(peaks, Params);
}

double IsotopePatternScore(const std::vector<TIsotopePeak>& Computed,
                           const std::vector<TIsotopePeak>& Measured,
                           const TPatternScoreParams& Params) {
    auto scale = [](const std::vector<TIsotopePeak>& v) {
        double top = 0.0;
        for (const TIsotopePeak& p : v) top = std::max(top, p.Abundance);
        return top > 0.0 ? 1.0 / top : 0.0;
    };
    const double sc = scale(Computed), sm = scale(Measured);
    if (sc == 0.0 || sm == 0.0 || !(Params.Sigma > 0.0)) return 0.0;
    auto nearest = [&](const std::vector<TIsotopePeak>& v, double mz) -> const TIsotopePeak* {
        const TIsotopePeak* best = nullptr;
        for (const TIsotopePeak& p : v) {
            const double d = std::fabs(p.Mz - mz);
            if (d <= Params.MatchTolerance && (best == nullptr || d < std::fabs(best->Mz - mz)))
                best = &p;
        }
        return best;
    };
    double chi2 = 0.0;
    for (const TIsotopePeak& c : Computed) {
        const double ic = c.Abundance * sc;
        if (ic < 0.01) continue;
        const TIsotopePeak* m = nearest(Measured, c.Mz);
        const double d = (m != nullptr ? m->Abundance * sm : 0.0) - ic;
        chi2 += d * d;
    }
    for (const TIsotopePeak& m : Measured) {
        const TIsotopePeak* c = nearest(Computed, m.Mz);
        if (c != nullptr && c->Abundance * sc >= 0.01) continue;  // paired above
        const double d = m.Abundance * sm - (c != nullptr ? c->Abundance * sc : 0.0);
        chi2 += d * d;
    }
    return std::exp(-0.5 * chi2 / (Params.Sigma * Params.Sigma));
}

}  // namespace qel
