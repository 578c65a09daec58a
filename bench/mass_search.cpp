// The accurate-mass search over C0-100 H0-200 N0-20 O0-30 S0-5 P0-5 (475 million formulas)
// for m/z 500 at 5 ppm, beside a plain loop nest that weighs every formula of the same space;
// and isotope patterns. "formulas/s" counts the formulas of the space decided per second.
#include <benchmark/benchmark.h>
#include <qel/elements.h>
#include <qel/formula.h>
#include <qel/mass_spec.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr const char* kSpace = "C0-100 H0-200 N0-20 O0-30 S0-5 P0-5";
constexpr double kSpaceSize = 101.0 * 201 * 21 * 31 * 6 * 6;

qel::TMassSearchParams Params(bool rules) {
    qel::TMassSearchParams p;
    p.Mz = 500.0;
    p.Ppm = 5.0;
    qel::ParseIonType("[M+H]+", p.Ion);
    qel::ParseElementRanges(kSpace, p.Elements);
    if (!rules) p.Rules.Enabled = 0;
    return p;
}

void RankedAnswer(benchmark::State& state, bool rules) {
    const qel::TMassSearchParams p = Params(rules);
    std::size_t found = 0;
    std::uint64_t steps = 0;
    for (auto _ : state) {
        const qel::TMassSearchResult r = qel::MassSearch(p);
        found = r.Candidates.size();
        steps = r.Steps;
        benchmark::DoNotOptimize(r.Candidates.data());
    }
    state.counters["candidates"] = static_cast<double>(found);
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["formulas/s"] =
        benchmark::Counter(kSpaceSize, benchmark::Counter::kIsIterationInvariantRate);
}
void BM_MassSearch500At5ppm(benchmark::State& state) { RankedAnswer(state, true); }
void BM_MassSearch500At5ppmNoRules(benchmark::State& state) { RankedAnswer(state, false); }
BENCHMARK(BM_MassSearch500At5ppm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MassSearch500At5ppmNoRules)->Unit(benchmark::kMillisecond);

// Every formula of the space weighed and tested against the window, with no bound pruned.
void BM_PlainEnumeration(benchmark::State& state) {
    const qel::TMassSearchParams p = Params(false);
    // The window of the search: m/z within 5 ppm of the ion's own m/z.
    const double low = qel::NeutralMassOfMz(p.Ion, 500.0 / (1 + 5e-6));
    const double high = qel::NeutralMassOfMz(p.Ion, 500.0 / (1 - 5e-6));
    // The monoisotopic masses of the isotope table, as the search weighs them.
    auto mono = [](int z) { return qel::IsotopeMass(z, qel::IntAtWeight(z)); };
    const double c = mono(6), h = mono(1), n = mono(7), o = mono(8), s = mono(16), ph = mono(15);
    std::uint64_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (int ks = 0; ks <= 5; ++ks)
            for (int kp = 0; kp <= 5; ++kp)
                for (int ko = 0; ko <= 30; ++ko)
                    for (int kn = 0; kn <= 20; ++kn)
                        for (int kc = 0; kc <= 100; ++kc) {
                            const double base = ks * s + kp * ph + ko * o + kn * n + kc * c;
                            for (int kh = 0; kh <= 200; ++kh) {
                                const double m = base + kh * h;
                                found += (m >= low) & (m <= high);
                            }
                        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["candidates"] = static_cast<double>(found);
    state.counters["formulas/s"] =
        benchmark::Counter(kSpaceSize, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainEnumeration)->Unit(benchmark::kMillisecond);

void BM_IsotopePattern(benchmark::State& state) {
    qel::TFormulaRec f;
    std::int32_t charge = 0;
    qel::ParseFormula("C17H24ClNO3", f, charge);
    const double resolution = static_cast<double>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::IsotopePattern(f, {.Resolution = resolution}).size());
    }
}
BENCHMARK(BM_IsotopePattern)->Arg(0)->Arg(60000)->Unit(benchmark::kMicrosecond);

}  // namespace
