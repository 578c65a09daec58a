// Aromaticity perception and the aromatic benzene search over nci5k.sdf (records read once,
// outside the timing). bench/rdkit_aromaticity.py times RDKit on the same records.
#include <benchmark/benchmark.h>

#include <string>

#include <qel/analysis.h>
#include <qel/ctab.h>
#include <qel/textfile.h>

#include "nci5k_records.h"

namespace {

using namespace qel;

// The counter is n times the iteration count divided by the elapsed time, and kInvert turns that
// rate into seconds per record; for example, 5,000 records at 50 ms per iteration give 10
// microseconds per record.
void PerRecord(benchmark::State& state, std::size_t n) {
    state.counters["time/record"] = benchmark::Counter(
        static_cast<double>(n),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PerceiveAromaticity(benchmark::State& state) {
    const auto& mols = bench::Nci5kRecords();
    // When HaveRecords reports false the benchmark returns before the timing loop, so no time is
    // measured.
    if (!bench::HaveRecords(state, mols)) return;
    // One result record is reused for every molecule and every iteration.
    AromaticityRec arom;
    for (auto _ : state) {
        for (const auto& m : mols) {
            PerceiveAromaticity(*m, arom);
            benchmark::DoNotOptimize(arom.Atoms);
        }
    }
    PerRecord(state, mols.size());
}
BENCHMARK(BM_PerceiveAromaticity)->Unit(benchmark::kMillisecond);

void BM_BenzeneSearch(benchmark::State& state, bool aromatic) {
    const auto& mols = bench::Nci5kRecords();
    if (!bench::HaveRecords(state, mols)) return;
    TCTab query;
    auto f = TextFile::OpenRead(std::string(QEL_EXAMPLES_DIR) +
                                "/../tests/data/aromatic/benzene.mol");
    // The query is read once, before the timing, from the path built on QEL_EXAMPLES_DIR.
    query.ReadFromMDLMolFile(f);
    SubStrucOptions options;
    options.Trace = false;
    options.Aromatic = aromatic;
    std::int64_t hits = 0;
    for (auto _ : state) {
        // Resetting the count each iteration makes the hits counter report the total of a single
        // pass over the records.
        hits = 0;
        for (const auto& m : mols) hits += SearchSubStruc(*m, query, nullptr, true, options);
    }
    state.counters["hits"] = static_cast<double>(hits);
    PerRecord(state, mols.size());
}
// The two variants differ only in options.Aromatic.
BENCHMARK_CAPTURE(BM_BenzeneSearch, bonds, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BenzeneSearch, aromatic, true)->Unit(benchmark::kMillisecond);

}  // namespace
