// The accurate-mass search: a loop nest over the candidate elements, heaviest first, each count
// bounded by what the lighter elements can still add, and the lightest element's count solved
// from the window; the chemical rules and the ranking asked only of formulas inside it.
#include <qel/elements.h>
#include <qel/mass_spec.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

#include "formula/search_detail.h"

namespace qel {
namespace {

using Clock = std::chrono::steady_clock;

// Each Level is one element range. Range keeps the range's position in FRanges, so counts can
// still be reported in the caller's order after the levels are sorted by mass.
struct Level {
    double W = 0.0;  // monoisotopic mass of one atom
    std::int32_t Min = 0, Max = 0;
    std::int32_t Range = 0;  // index into the ranges
};

// The caller fills FRanges, then calls Setup, and calls Run only if Setup returned true. Steps,
// Examined, Candidates, Status and Message are written straight into the referenced result.
class Enumerator {
  public:
    Enumerator(const TMassSearchParams& params, TMassSearchResult& result)
        : FP(params), FR(result), FStart(Clock::now()) {}

    bool Setup() {
        const std::vector<TElementRange>& ranges = FRanges;
        for (std::size_t k = 0; k < ranges.size(); ++k) {
            const TElementRange& r = ranges[k];
            // A MassNum of 0 selects the element's default integer weight.
            const std::int32_t mass = r.MassNum != 0 ? r.MassNum : IntAtWeight(r.AtNum);
            const double w = IsotopeMass(r.AtNum, mass);
            // The negated test also rejects a NaN mass, not only zero or negative ones.
            if (!(w > 0.0))
                return Fail("no monoisotopic mass for " + ElementLabel(r.AtNum, r.MassNum));
            FLevels.push_back({w, r.Min, r.Max, static_cast<std::int32_t>(k)});
        }
        // Heaviest first means the outer loops take the fewest values. The sort is stable, so
        // equal masses keep their range order.
        std::stable_sort(FLevels.begin(), FLevels.end(),
                         [](const Level& a, const Level& b) { return a.W > b.W; });
        const std::size_t n = FLevels.size();
        FMinRest.assign(n + 1, 0.0);
        FMaxRest.assign(n + 1, 0.0);
        // The loop runs i from n-1 down to 0 without unsigned wrap-around. Entry n stays 0, so the
        // last level sees an empty rest. For example, C (12.0, 0..10) then H (1.007825, 0..20)
        // gives FMaxRest[1] = 20.1565 and FMaxRest[0] = 140.1565.
        for (std::size_t i = n; i-- > 0;) {
            FMinRest[i] = FMinRest[i + 1] + FLevels[i].W * FLevels[i].Min;
            FMaxRest[i] = FMaxRest[i + 1] + FLevels[i].W * FLevels[i].Max;
        }
        FCounts.assign(n, 0);
        return true;
    }

    std::vector<TElementRange> FRanges;

    // Neutral window [low, high]; the bounds get a little slack, the final test none.
    void Run(double low, double high) {
        FLow = low;
        FHigh = high;
        // The slack scales with the mass: high = 500 widens each side by 5e-7. It only loosens the
        // pruning bounds. Leaf tests against the exact FLow and FHigh.
        const double slack = 1e-9 * std::max(1.0, high);
        FLowS = low - slack;
        FHighS = high + slack;
        FNextCheck = kCheckEvery;
        Descend(0, 0.0);
    }

    bool Stopped() const noexcept { return FStopped; }

  private:
    // Limits and cancellation are checked once per 65536 steps.
    static constexpr std::uint64_t kCheckEvery = 1u << 16;

    bool Fail(std::string why) {
        FR.Status = TMassSearchStatus::BadInput;
        FR.Message = std::move(why);
        return false;
    }

    void Stop(TMassSearchStatus status, std::string why) {
        FStopped = true;
        FR.Status = status;
        FR.Message = std::move(why);
    }

    // The bounds on the work, asked every kCheckEvery steps.
    void CheckBounds() {
        FNextCheck = FR.Steps + kCheckEvery;
        if (FP.MaxSteps != 0 && FR.Steps >= FP.MaxSteps) {
            Stop(TMassSearchStatus::StepLimit,
                 "the search stopped after " + std::to_string(FR.Steps) +
                     " steps without finishing; narrow the element ranges or raise the step limit");
            return;
        }
        const auto now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - FStart).count();
        if (FP.MaxSeconds > 0.0 && seconds >= FP.MaxSeconds) {
            Stop(TMassSearchStatus::TimeLimit,
                 "the search stopped after " + std::to_string(seconds) +
                     " s without finishing; narrow the element ranges or raise the time limit");
            return;
        }
        if (FP.Cancelled && now - FLastAsked >= std::chrono::milliseconds(50)) {
            FLastAsked = now;
            if (FP.Cancelled()) Stop(TMassSearchStatus::Cancelled, "the search was cancelled");
        }
    }

    // Worked example for the window [18.0, 18.02] with O (15.9949, 0..2) then H (1.007825, 0..4).
    // Level 0 gives top = floor(18.02/15.9949) = 1 and bottom = ceil((18.0-4.0313)/15.9949) = 1,
    // so O = 1. The last level, with prefix 15.9949, gives top = floor(2.009) = 2 and bottom =
    // ceil(1.9895) = 2, so H = 2 and the mass is 18.0106.
    void Descend(std::size_t i, double prefix) {
        const Level& l = FLevels[i];
        const double w = l.W;
        // Counts that keep the lightest completion under the top and the heaviest above the
        // bottom of the window.
        const double top = std::floor((FHighS - prefix - FMinRest[i + 1]) / w);
        const double bottom = std::ceil((FLowS - prefix - FMaxRest[i + 1]) / w);
        // A top below Max is clamped to at least -1, so a negative bound yields an empty loop, and
        // huge values are never cast.
        const std::int32_t cmax =
            top < l.Max ? static_cast<std::int32_t>(std::max(top, -1.0)) : l.Max;
        // A bottom above Min is capped at 256, above any allowed count of 255, so the cast stays
        // in range and the loop is simply empty.
        const std::int32_t cmin =
            bottom > l.Min ? static_cast<std::int32_t>(std::min(bottom, 256.0)) : l.Min;
        // At the last level every surviving count goes to Leaf, and the whole level counts as one
        // step. Limits are only checked in the outer loops.
        if (i + 1 == FLevels.size()) {
            for (std::int32_t c = cmin; c <= cmax; ++c) {
                FCounts[i] = c;
                Leaf(prefix + w * c);
            }
            ++FR.Steps;
            return;
        }
        // Each count at an outer level is one step. A stop set in CheckBounds or Leaf ends every
        // enclosing loop.
        for (std::int32_t c = cmin; c <= cmax; ++c) {
            if (++FR.Steps >= FNextCheck) {
                CheckBounds();
                if (FStopped) return;
            }
            FCounts[i] = c;
            Descend(i + 1, prefix + w * c);
            if (FStopped) return;
        }
    }

    void Leaf(double mass) {
        // Leaf still checks FStopped because the last-level loop keeps calling it after the
        // candidate limit is reached.
        if (mass < FLow || mass > FHigh || FStopped) return;
        ++FR.Examined;
        TMassCandidate cand;
        TFormulaRec& f = cand.Formula;
        // Counts are mapped back from sorted level order to range order, and zero counts are left
        // out. Two ranges of the same element with different mass numbers become separate entries.
        for (std::size_t k = 0; k < FRanges.size(); ++k) FByRange[k] = 0;
        for (std::size_t i = 0; i < FLevels.size(); ++i) {
            FByRange[static_cast<std::size_t>(FLevels[i].Range)] = FCounts[i];
        }
        for (std::size_t k = 0; k < FRanges.size(); ++k) {
            if (FByRange[k] == 0) continue;
            const TElementRange& r = FRanges[k];
            const std::int32_t e = ++f.NumAtoms;
            f.AtNum[e] = static_cast<std::uint8_t>(r.AtNum);
            f.AtWgt[e] =
                static_cast<std::uint8_t>(r.MassNum != 0 ? r.MassNum : IntAtWeight(r.AtNum));
            f.AtCnt[e] = static_cast<std::uint8_t>(FByRange[k]);
        }
        // Rules see the neutral counts m and the ion counts. The ion counts are the formula times
        // Multimer plus the ion's atoms, and those atom counts may be negative. Ion atoms outside
        // 1..NumElements are ignored.
        if (FP.Rules.Enabled != 0) {
            detail::TAtomCounts m{};
            detail::AddCounts(m, f, 1);
            detail::TAtomCounts ion{};
            detail::AddCounts(ion, f, FP.Ion.Multimer);
            for (const auto& d : FP.Ion.Atoms) {
                if (d.AtNum >= 1 && d.AtNum <= NumElements)
                    ion[static_cast<std::size_t>(d.AtNum)] += d.Count;
            }
            cand.Failed = detail::CheckRules(m, mass, ion, FP.Ion.Charge, FP.Rules);
            // A nonzero Failed rejects the formula, unless KeepRejected asks for it to be kept
            // along with its flags.
            if (cand.Failed != 0 && !FP.KeepRejected) return;
        }
        cand.NeutralMass = mass;
        FR.Candidates.push_back(std::move(cand));
        // The candidate that reaches the limit is kept, so the result holds exactly MaxCandidates
        // entries.
        if (FP.MaxCandidates != 0 && FR.Candidates.size() >= FP.MaxCandidates) {
            Stop(TMassSearchStatus::CandidateLimit,
                 "the search stopped at " + std::to_string(FR.Candidates.size()) +
                     " candidates; narrow the tolerance or the element ranges, or raise the "
                     "candidate limit");
        }
    }

    const TMassSearchParams& FP;
    TMassSearchResult& FR;
    Clock::time_point FStart;
    Clock::time_point FLastAsked{};
    std::vector<Level> FLevels;
    std::vector<double> FMinRest, FMaxRest;
    std::vector<std::int32_t> FCounts;
    std::array<std::int32_t, MaxFormulaEntries> FByRange{};
    double FLow = 0.0, FHigh = 0.0, FLowS = 0.0, FHighS = 0.0;
    std::uint64_t FNextCheck = 0;
    bool FStopped = false;
};

std::vector<TElementRange> DefaultRanges() {
    std::vector<TElementRange> r;
    ParseElementRanges("C H N O P S", r);
    return r;
}

}  // namespace

// Counts are multiplied by Multimer, then each ion atom is merged into the entry with the same
// atomic number and mass number, or appended as a new entry. On any count outside 0..255, or on no
// room, it returns false and leaves Out untouched.
bool IonFormula(const TFormulaRec& M, const TIonType& Ion, TFormulaRec& Out) {
    TFormulaRec ion;
    const std::int32_t n = std::clamp(M.NumAtoms, 0, MaxFormulaEntries);
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t count = M.AtCnt[i] * Ion.Multimer;
        if (count > 255) return false;
        ion.AtNum[i] = M.AtNum[i];
        ion.AtWgt[i] = M.AtWgt[i];
        ion.AtCnt[i] = static_cast<std::uint8_t>(count);
    }
    ion.NumAtoms = n;
    for (const auto& d : Ion.Atoms) {
        const std::int32_t m = d.MassNum != 0 ? d.MassNum : IntAtWeight(d.AtNum);
        std::int32_t at = 0;
        for (std::int32_t i = 1; i <= ion.NumAtoms && at == 0; ++i) {
            if (ion.AtNum[i] == d.AtNum && ion.AtWgt[i] == m) at = i;
        }
        if (at == 0) {
            if (ion.NumAtoms == MaxFormulaEntries) return false;
            at = ++ion.NumAtoms;
            ion.AtNum[at] = static_cast<std::uint8_t>(d.AtNum);
            ion.AtWgt[at] = static_cast<std::uint8_t>(m);
            ion.AtCnt[at] = 0;
        }
        const std::int32_t count = ion.AtCnt[at] + d.Count;
        // Losses may lower a count as long as it stays at 0 or above.
        if (count < 0 || count > 255) return false;
        ion.AtCnt[at] = static_cast<std::uint8_t>(count);
    }
    Out = ion;
    return true;
}

TMassSearchResult MassSearch(const TMassSearchParams& Params) {
    TMassSearchResult result;
    auto bad = [&](std::string why) {
        result.Status = TMassSearchStatus::BadInput;
        result.Message = std::move(why);
        return result;
    };
    if (!std::isfinite(Params.Mz) || Params.Mz <= 0.0)
        return bad("the m/z must be a positive number");
    // A positive MDa selects an absolute tolerance, and ppm is used otherwise. Mz 500 with Ppm 5
    // gives tol 0.0025, so the window is 499.9975..500.0025. MDa 2 gives tol 0.002.
    const bool useMDa = Params.MDa > 0.0;
    if (useMDa ? !std::isfinite(Params.MDa) : !(std::isfinite(Params.Ppm) && Params.Ppm > 0.0)) {
        return bad("the tolerance must be a positive number");
    }
    if (Params.Ion.Multimer < 1 || std::abs(Params.Ion.Charge) > 9)
        return bad("malformed ion type");
    const double tol = useMDa ? Params.MDa * 1e-3 : Params.Ppm * 1e-6 * Params.Mz;
    result.LowMz = Params.Mz - tol;
    result.HighMz = Params.Mz + tol;
    double low = NeutralMassOfMz(Params.Ion, result.LowMz);
    double high = NeutralMassOfMz(Params.Ion, result.HighMz);
    // This keeps low <= high in whatever order the conversion returns them. Only high must be
    // positive; a negative low just stops pruning from below.
    if (low > high) std::swap(low, high);
    if (high <= 0.0) return bad("the ion type leaves no positive neutral mass for this m/z");

    Enumerator e(Params, result);
    e.FRanges = Params.Elements.empty() ? DefaultRanges() : Params.Elements;
    if (e.FRanges.size() > static_cast<std::size_t>(MaxFormulaEntries))
        return bad("at most 20 elements");
    for (const TElementRange& r : e.FRanges) {
        // These checks also keep the uint8 casts in Leaf and IonFormula in range, and the range
        // count within FByRange.
        if (r.AtNum < 1 || r.AtNum > NumElements || r.Min < 0 || r.Max > 255 || r.Min > r.Max) {
            return bad("element ranges must name an element with counts 0 <= min <= max <= 255");
        }
    }
    // On failure, Setup has already written BadInput and the reason into result.
    if (!e.Setup()) return result;
    // A stopped run still has its partial candidates scored and sorted, and Stop's status and
    // message are kept.
    e.Run(low, high);

    const bool withPattern = !Params.MeasuredPattern.empty();
    for (TMassCandidate& c : result.Candidates) {
        c.Hill = HillFormula(c.Formula);
        c.Mz = IonMz(Params.Ion, c.NeutralMass);
        c.ErrorMDa = (c.Mz - Params.Mz) * 1e3;
        c.ErrorPpm = (c.Mz - Params.Mz) / Params.Mz * 1e6;
        c.Rdbe = Rdbe(c.Formula);
        // Without a measured pattern, the score is the negative absolute ppm error, so the closest
        // mass ranks first.
        c.Score = -std::fabs(c.ErrorPpm);
        if (withPattern) {
            TFormulaRec ion;
            // If the ion formula does not fit in the counts, PatternScore and therefore Score
            // become 0.
            const bool fits = IonFormula(c.Formula, Params.Ion, ion);
            const auto pattern = IsotopePattern(
                ion, {.Resolution = Params.PatternResolution, .Charge = Params.Ion.Charge});
            c.PatternScore =
                fits ? IsotopePatternScore(pattern, Params.MeasuredPattern, Params.PatternScore)
                     : 0.0;
            const double sigma = 0.5 * (useMDa ? Params.MDa : Params.Ppm);
            const double err = useMDa ? c.ErrorMDa : c.ErrorPpm;
            // The pattern score is weighted by a Gaussian whose sigma is half the tolerance. A 2.5
            // ppm error at 5 ppm tolerance gives exp(-0.5) ≈ 0.607.
            c.Score = c.PatternScore * std::exp(-0.5 * (err / sigma) * (err / sigma));
        }
    }
    // Candidates are sorted by descending score, and ties go to the Hill string, so the order is
    // reproducible.
    std::sort(result.Candidates.begin(), result.Candidates.end(),
              [](const TMassCandidate& a, const TMassCandidate& b) {
                  if (a.Score != b.Score) return a.Score > b.Score;
                  return a.Hill < b.Hill;
              });
    return result;
}

}  // namespace qel
