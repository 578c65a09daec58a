// The search by mass (TFormulaSearch): a resumable count-down odometer over the candidate counts.
//
// Both searches visit the combinations in the same order -- candidate 1 slowest, every count
// from its maximum down to its minimum -- and stop at the first that fits. The plain search
// tests every combination. The pruned search walks the same order as a depth-first descent
// and skips a branch when the lightest and the heaviest completion of its prefix both miss
// the mass window; at the last candidate it solves for the counts that can fit. Each fit is
// decided by the same sum in the same order, so both find the same formulas.
#include <qel/elements.h>
#include <qel/formula.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qel {

namespace {

// One count per candidate, 1..n.
using TCounts = Array1<std::int32_t, MaxFormulaEntries>;

struct SearchSpace {
    std::int32_t n = 0;
    std::array<double, MaxFormulaEntries + 1> w{};  // weight per candidate, index 1..n
    std::array<std::int32_t, MaxFormulaEntries + 1>
        mn{};  // lowest count (the maximum when min > max)
    std::array<std::int32_t, MaxFormulaEntries + 1> mx{};  // highest count
    std::array<std::int32_t, MaxFormulaEntries + 1> atNum{};
    bool nominal = false;
    double target = 0.0;  // rounded in nominal mode
    double tol = 0.0;

    void Load(const TFormulaRec& lower, const TFormulaRec& upper, bool nominalMode) {
        n = std::clamp(upper.NumAtoms, 0, MaxFormulaEntries);
        nominal = nominalMode;
        for (std::int32_t i = 1; i <= n; ++i) {
            const auto idx = static_cast<std::size_t>(i);
            atNum[idx] = upper.AtNum[i];
            mx[idx] = upper.AtCnt[i];
            mn[idx] = std::min<std::int32_t>(lower.AtCnt[i], mx[idx]);
            w[idx] = nominal ? static_cast<double>(upper.AtWgt[i]) : ExactAtWeight(upper.AtNum[i]);
        }
    }

    double Sum(const TCounts& c) const noexcept {
        double s = 0.0;
        for (std::int32_t i = 1; i <= n; ++i) s += w[static_cast<std::size_t>(i)] * c[i];
        return s;
    }

    bool MassFits(double sum) const noexcept {
        return nominal ? sum == target : std::fabs(sum - target) < tol;
    }

    // Hydrogen and halogens at most what carbon and nitrogen can carry: H + F + Cl + Br + I
    // <= 2 C + N + 2. Candidates of one element (isotopes) are added up.
    bool PassesCheck(const TCounts& c) const noexcept {
        std::int64_t hx = 0;
        std::int64_t cn = 0;
        for (std::int32_t i = 1; i <= n; ++i) {
            switch (atNum[static_cast<std::size_t>(i)]) {
                case 1:
                case 9:
                case 17:
                case 35:
                case 53:
                    hx += c[i];
                    break;
                case 6:
                    cn += 2 * static_cast<std::int64_t>(c[i]);
                    break;
                case 7:
                    cn += c[i];
                    break;
                default:
                    break;
            }
        }
        return hx <= cn + 2;
    }

    bool Accepts(const TCounts& c, bool check) const noexcept {
        return MassFits(Sum(c)) && (!check || PassesCheck(c));
    }

    // Next combination in visiting order; true when the odometer wrapped to all maxima.
    bool Step(TCounts& c) const noexcept {
        for (std::int32_t i = n; i >= 1; --i) {
            const auto idx = static_cast<std::size_t>(i);
            --c[i];
            if (c[i] < mn[idx]) {
                c[i] = mx[idx];
                continue;
            }
            return false;
        }
        return true;
    }

    // True when no sum can fit at all, whatever the counts.
    bool Hopeless() const noexcept {
        if (!std::isfinite(target)) return true;
        return !nominal && !(tol > 0.0);
    }
};

// Depth-first search for the first fitting combination at or after a start position.
enum class Outcome { Found, NotFound, Stopped };

class PrunedSearch {
  public:
    PrunedSearch(const SearchSpace& space, bool check, std::uint64_t maxSteps)
        : FS(space), FCheck(check), FStepsLeft(maxSteps), FLimited(maxSteps != 0) {
        const double halfWidth = FS.nominal ? 0.5 : FS.tol;
        const double slack = 1e-6 + 1e-12 * std::fabs(FS.target);
        FLow = FS.target - halfWidth - slack;
        FHigh = FS.target + halfWidth + slack;
        FLo.fill(0.0);
        FHi.fill(0.0);
        for (std::int32_t i = FS.n; i >= 1; --i) {
            const auto idx = static_cast<std::size_t>(i);
            FLo[idx] = FLo[idx + 1] + FS.w[idx] * FS.mn[idx];
            FHi[idx] = FHi[idx + 1] + FS.w[idx] * FS.mx[idx];
        }
    }

    // On Found, `at` is the fitting combination; on Stopped, the next one not yet tested.
    Outcome Run(const TCounts& start, TCounts& at) {
        FStart = start;
        FCur = start;
        const Outcome r = Descend(1, 0.0, true);
        if (r != Outcome::NotFound) at = FCur;
        return r;
    }

  private:
    // Highest count c <= limit with base + w c <= bound (-1 when none >= 0 exists).
    static std::int32_t CapFromAbove(double base, double w, double bound, std::int32_t limit) {
        if (w <= 0.0) return base <= bound ? limit : -1;
        const double q = std::floor((bound - base) / w);
        if (q >= limit) return limit;
        if (q < 0.0) return -1;
        return static_cast<std::int32_t>(q);
    }

    // False when the step budget is spent; the position then rests on count c of
    // candidate i with the later candidates at the start of their ranges.
    bool TakeStep(std::int32_t i, std::int32_t c, bool tight) {
        if (!FLimited || FStepsLeft > 0) {
            if (FLimited) --FStepsLeft;
            ++FTaken;
            return true;
        }
        const std::int32_t first = tight ? FStart[i] : FS.mx[static_cast<std::size_t>(i)];
        const bool stillTight = tight && c == first;
        // Stopping on the start position would make no progress: go on until a step leaves it.
        if (stillTight) {
            ++FTaken;
            return true;
        }
        FCur[i] = c;
        for (std::int32_t j = i + 1; j <= FS.n; ++j) {
            FCur[j] = stillTight ? FStart[j] : FS.mx[static_cast<std::size_t>(j)];
        }
        return false;
    }

    Outcome Descend(std::int32_t i, double prefix, bool tight) {
        const auto idx = static_cast<std::size_t>(i);
        const std::int32_t first = tight ? FStart[i] : FS.mx[idx];
        const double w = FS.w[idx];
        // Counts above `top` make even the lightest completion too heavy.
        std::int32_t top = CapFromAbove(prefix + FLo[idx + 1], w, FHigh, first);
        if (top < FS.mn[idx]) return Outcome::NotFound;
        if (i == FS.n) {
            // Counts below `bottom` leave the sum under the window.
            std::int32_t bottom = FS.mn[idx];
            if (w > 0.0) {
                const double q = std::ceil((FLow - prefix) / w);
                if (q > top) return Outcome::NotFound;
                if (q > bottom) bottom = static_cast<std::int32_t>(q);
            }
            for (std::int32_t c = top; c >= bottom; --c) {
                if (!TakeStep(i, c, tight)) return Outcome::Stopped;
                FCur[i] = c;
                if (FS.Accepts(FCur, FCheck)) return Outcome::Found;
            }
            return Outcome::NotFound;
        }
        for (std::int32_t c = top; c >= FS.mn[idx]; --c) {
            const double sum = prefix + w * c;
            if (sum + FHi[idx + 1] < FLow) break;  // smaller counts are lighter still
            if (!TakeStep(i, c, tight)) return Outcome::Stopped;
            FCur[i] = c;
            const Outcome r = Descend(i + 1, sum, tight && c == first);
            if (r != Outcome::NotFound) return r;
        }
        return Outcome::NotFound;
    }

    const SearchSpace& FS;
    bool FCheck;
    double FLow = 0.0;
    double FHigh = 0.0;
    std::array<double, MaxFormulaEntries + 2> FLo{};  // lightest completion of candidates i..n
    std::array<double, MaxFormulaEntries + 2> FHi{};  // heaviest completion of candidates i..n
    TCounts FStart{};
    TCounts FCur{};
    std::uint64_t FStepsLeft = 0;
    std::uint64_t FTaken = 0;
    bool FLimited = false;

  public:
    std::uint64_t Taken() const noexcept { return FTaken; }
};

}  // namespace

void TFormulaSearch::Init(double TargetMass, double Tolerance, const TFormulaRec& LowerBounds,
                          const TFormulaRec& UpperBounds) {
    FTargetMass = TargetMass;
    FTolerance = Tolerance;
    FLowerBounds = LowerBounds;
    FUpperBounds = UpperBounds;
    FCounters.fill(0);
    const std::int32_t n = std::clamp(UpperBounds.NumAtoms, 0, MaxFormulaEntries);
    for (std::int32_t i = 1; i <= n; ++i) FCounters[i] = UpperBounds.AtCnt[i];
    FWrapped = false;
    FStopped = false;
}

bool TFormulaSearch::Find(bool Nominal, bool Check, TFormulaRec& Found) {
    const std::int32_t n = FUpperBounds.NumAtoms;
    if (n < 1 || n > MaxFormulaEntries) {
        // No candidates, or more than the counters have room for: nothing to enumerate.
        FWrapped = true;
        FStopped = false;
        return false;
    }
    SearchSpace space;
    space.Load(FLowerBounds, FUpperBounds, Nominal);
    space.target = Nominal ? std::nearbyint(FTargetMass) : FTargetMass;
    space.tol = FTolerance;
    // A position outside the bounds (bounds changed behind the search's back) is brought in.
    for (std::int32_t i = 1; i <= n; ++i) {
        const auto idx = static_cast<std::size_t>(i);
        FCounters[i] = std::clamp(FCounters[i], space.mn[idx], space.mx[idx]);
    }
    // The candidates with the counts of a fitting combination.
    auto take = [&](const TCounts& counts) {
        Found = TFormulaRec{};
        Found.NumAtoms = n;
        for (std::int32_t i = 1; i <= n; ++i) {
            Found.AtNum[i] = FUpperBounds.AtNum[i];
            Found.AtWgt[i] = FUpperBounds.AtWgt[i];
            Found.AtCnt[i] = static_cast<std::uint8_t>(counts[i]);
        }
    };

    bool found = false;
    bool wrapped = false;
    bool stopped = false;
    FStepsTaken = 0;
    const std::uint64_t maxSteps = FParams.MaxSteps;
    if (space.Hopeless()) {
        wrapped = true;
    } else if (FParams.Prune) {
        PrunedSearch search(space, Check, maxSteps);
        TCounts at{};
        const Outcome outcome = search.Run(FCounters, at);
        FStepsTaken = search.Taken();
        switch (outcome) {
            case Outcome::Found:
                found = true;
                take(at);
                FCounters = at;
                wrapped = space.Step(FCounters);
                break;
            case Outcome::Stopped:
                stopped = true;
                FCounters = at;
                break;
            case Outcome::NotFound:
                wrapped = true;
                break;
        }
    } else {
        std::uint64_t steps = 0;
        do {
            if (maxSteps != 0 && steps == maxSteps) {
                stopped = true;
                break;
            }
            ++steps;
            if (space.Accepts(FCounters, Check)) {
                found = true;
                take(FCounters);
            }
            wrapped = space.Step(FCounters);
        } while (!found && !wrapped);
        FStepsTaken = steps;
    }
    if (wrapped) {
        for (std::int32_t i = 1; i <= n; ++i) FCounters[i] = space.mx[static_cast<std::size_t>(i)];
    }
    FWrapped = wrapped;
    FStopped = stopped;
    return found;
}

std::vector<TFormulaRec> FindAllFormulas(TFormulaSearch& Search, bool Nominal, bool Check,
                                         std::size_t Limit) {
    std::vector<TFormulaRec> out;
    TFormulaRec found;
    while (Limit == 0 || out.size() < Limit) {
        if (!Search.Find(Nominal, Check, found)) break;
        out.push_back(found);
        if (Search.Wrapped()) break;
    }
    return out;
}

}  // namespace qel
