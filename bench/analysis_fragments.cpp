// Fragment counts (all 29 kinds) and fragment codes (every atom) for the records of the
// NCI sample file. The records are read once, before timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include <qel/qel.h>

#include "nci5k_records.h"

namespace {

void BM_FragmentCountAllKinds(benchmark::State& state) {
    const auto& records = qel::bench::Nci5kRecords();
    if (!qel::bench::HaveRecords(state, records)) return;
    for (auto _ : state) {
        // The sum starts at zero each iteration and takes every result, so none of the calls can
        // be dropped.
        std::int64_t sum = 0;
        for (const auto& t : records) {
            // Every kind from 0 up to FrgTypeCount - 1 is cast to FrgType and counted on each
            // record.
            for (std::int32_t k = 0; k < qel::FrgTypeCount; ++k) {
                sum += t->FragmentCount(static_cast<qel::FrgType>(k));
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // One item is one record, so the items/s figure is the number of records handled per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
    state.counters["records"] = static_cast<double>(records.size());
    // As a rate over the iterations, inverted, this becomes the seconds spent per record.
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(records.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FragmentCountAllKinds)->Unit(benchmark::kMillisecond);

void BM_FragmentCodeAllAtoms(benchmark::State& state) {
    const auto& records = qel::bench::Nci5kRecords();
    if (!qel::bench::HaveRecords(state, records)) return;
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& t : records) {
            // Atoms are numbered from 1 to NAtoms inclusive.
            for (std::int32_t i = 1; i <= t->NAtoms; ++i) {
                // shells starts at zero for each atom, so a value from the previous atom cannot
                // enter the sum.
                std::int32_t shells = 0;
                sum += t->FragmentCode(i, shells) + shells;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(records.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FragmentCodeAllAtoms)->Unit(benchmark::kMillisecond);

}  // namespace
