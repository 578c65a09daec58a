// Formula benchmarks: parsing and weighing text, formula counting over real structures, and
// the search by mass with and without pruning.
#include <benchmark/benchmark.h>
#include <qel/ctab.h>
#include <qel/formula.h>
#include <qel/io.h>

#include <string>
#include <vector>

#include "nci5k_records.h"

namespace {

void BM_ParseAndWeigh(benchmark::State& state) {
    // The texts mix spaced counts, an isotope prefix, a parenthesised group with a multiplier, and
    // symbols without counts.
    const std::vector<std::string> texts = {"C2 H6 O1",   "C6 H12 O6", "13C1 H4",      "C2(O1H1)2",
                                            "C27 H46 O1", "D2O",       "C8 H10 N4 O2", "Na Cl"};
    qel::TFormulaRec f;
    // All three weights of every text go into the sink, so none of the calls can be dropped; the
    // sink is handed to DoNotOptimize once, after the loop.
    double sink = 0.0;
    for (auto _ : state) {
        for (const auto& t : texts) {
            qel::ScanFormulaText(t, f);
            sink += qel::ChemFormulaWeight(f) + qel::ExactFormulaWeight(f) +
                    qel::NominalFormulaWeight(f);
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_ParseAndWeigh);

void BM_CalcMolecularFormulaNci5k(benchmark::State& state) {
    const auto& tabs = qel::bench::Nci5kRecords();
    if (!qel::bench::HaveRecords(state, tabs)) return;
    qel::TFormulaRec f;
    double sink = 0.0;
    for (auto _ : state) {
        for (const auto& t : tabs) {
            // The formula is computed into the same record for every table, and its result is kept
            // live.
            benchmark::DoNotOptimize(t->CalcMolecularFormula(f));
            sink += t->CalcChemMolWeight();
        }
    }
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(tabs.size()));
}
BENCHMARK(BM_CalcMolecularFormulaNci5k)->Unit(benchmark::kMillisecond);

// The bounds C0-100 H0-200 N0-20 O0-30 S0-5 of the mass searches.
void MassSearchBounds(qel::TFormulaRec& lo, qel::TFormulaRec& hi) {
    // Each row holds the atomic number, the integer weight and the highest count: C 6/12/100, H
    // 1/1/200, N 7/14/20, O 8/16/30 and S 16/32/5.
    const int cand[][3] = {{6, 12, 100}, {1, 1, 200}, {7, 14, 20}, {8, 16, 30}, {16, 32, 5}};
    lo.NumAtoms = hi.NumAtoms = 5;
    for (int i = 1; i <= 5; ++i) {
        // Slots 1 to 5 are filled and slot 0 is left untouched.
        hi.AtNum[i] = lo.AtNum[i] = static_cast<std::uint8_t>(cand[i - 1][0]);
        hi.AtWgt[i] = lo.AtWgt[i] = static_cast<std::uint8_t>(cand[i - 1][1]);
        // Only hi receives counts, and lo keeps the counts it was constructed with.
        hi.AtCnt[i] = static_cast<std::uint8_t>(cand[i - 1][2]);
    }
}

// Every formula for 500.2 +- 0.005 over C0-100 H0-200 N0-20 O0-30 S0-5. Arg: 1 pruned, 0 plain.
void BM_MassSearch500(benchmark::State& state) {
    qel::TFormulaRec lo, hi;
    MassSearchBounds(lo, hi);
    qel::TFormulaSearch search;
    // Arg(1) turns pruning on and Arg(0) turns it off.
    search.SetParams({.Prune = state.range(0) != 0});
    std::size_t found = 0;
    for (auto _ : state) {
        // Init runs inside the loop, so each iteration searches from a fresh start; found keeps
        // the count from the last iteration.
        search.Init(500.2, 0.005, lo, hi);
        found = qel::FindAllFormulas(search, false, false).size();
    }
    state.counters["formulas"] = static_cast<double>(found);
}
BENCHMARK(BM_MassSearch500)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The first fitting formula only.
void BM_MassSearch500First(benchmark::State& state) {
    qel::TFormulaRec lo, hi;
    MassSearchBounds(lo, hi);
    qel::TFormulaSearch search;
    search.SetParams({.Prune = state.range(0) != 0});
    qel::TFormulaRec f;
    for (auto _ : state) {
        search.Init(500.2, 0.005, lo, hi);
        // Only the first fitting formula is searched for, which is why the results are reported in
        // microseconds.
        benchmark::DoNotOptimize(search.Find(false, false, f));
    }
}
BENCHMARK(BM_MassSearch500First)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
