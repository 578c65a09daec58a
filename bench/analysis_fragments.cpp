// Fragment counts (all 29 kinds) and fragment codes (every atom) for the records of the
// NCI sample file. The records are read once, before timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <qel/qel.h>

namespace {

const std::vector<std::unique_ptr<qel::TCTab>>& Records() {
    static const auto records = [] {
        std::vector<std::unique_ptr<qel::TCTab>> out;
        std::ifstream in(QEL_SHARED_DATA_DIR "/bench/nci5k.sdf", std::ios::binary);
        if (!in) return out;
        qel::SDFileReader reader(in);
        qel::SDRecord rec;
        auto t = std::make_unique<qel::TCTab>();
        while (reader.ReadNext(*t, rec)) {
            if (!rec.Good) continue;
            out.push_back(std::move(t));
            t = std::make_unique<qel::TCTab>();
        }
        return out;
    }();
    return records;
}

void BM_FragmentCountAllKinds(benchmark::State& state) {
    const auto& records = Records();
    if (records.empty()) {
        state.SkipWithError("nci5k.sdf not found");
        return;
    }
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& t : records) {
            for (std::int32_t k = 0; k < qel::FrgTypeCount; ++k) {
                sum += t->FragmentCount(static_cast<qel::FrgType>(k));
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(records.size()));
    state.counters["records"] = static_cast<double>(records.size());
    state.counters["per_record"] = benchmark::Counter(
        static_cast<double>(records.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FragmentCountAllKinds)->Unit(benchmark::kMillisecond);

void BM_FragmentCodeAllAtoms(benchmark::State& state) {
    const auto& records = Records();
    if (records.empty()) {
        state.SkipWithError("nci5k.sdf not found");
        return;
    }
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& t : records) {
            for (std::int32_t i = 1; i <= t->NAtoms; ++i) {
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
