// Ring perception and group screening over nci5k.sdf (records read once, outside the timing).
// bench/rdkit_rings.py times RDKit's GetSSSR and HasSubstructMatch on the same records.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <qel/analysis.h>
#include <qel/ctab.h>

#include "../tests/analysis/ring_queries.h"

namespace {

using namespace qel;

const std::string kQueryDir = std::string(QEL_EXAMPLES_DIR) + "/../tests/data/rings";

// The vector is a function-local static, so the file is read on the first call only and every
// benchmark shares the same records.
std::vector<std::unique_ptr<TCTab>>& Records() {
    static std::vector<std::unique_ptr<TCTab>> mols = [] {
        std::vector<std::unique_ptr<TCTab>> v;
        // QEL_SHARED_DATA_DIR in the environment overrides the compile-time directory of the same
        // name.
        const char* env = std::getenv("QEL_SHARED_DATA_DIR");
        const std::string shared = env != nullptr ? env : QEL_SHARED_DATA_DIR;
        for (auto& r : test::LoadSD(shared + "/bench/nci5k.sdf")) {
            // Records that yield no molecule are left out of the vector.
            if (r.mol) v.push_back(std::move(r.mol));
        }
        // Attributes are computed once here, so the timed loops start from records that have
        // already been through CalcAttributes.
        for (auto& m : v) m->CalcAttributes();
        return v;
    }();
    return mols;
}

void PerRecord(benchmark::State& state, std::size_t n) {
    state.counters["records"] = static_cast<double>(n);
    state.counters["time/record"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                    benchmark::Counter::kInvert);
}

void BM_FindSSSR(benchmark::State& state) {
    auto& mols = Records();
    // One ring list is reused for every record and iteration.
    RingListType list;
    for (auto _ : state) {
        for (auto& m : mols) benchmark::DoNotOptimize(m->FindSSSR(list));
    }
    PerRecord(state, mols.size());
}
BENCHMARK(BM_FindSSSR)->Unit(benchmark::kMillisecond);

void BM_RingsAndAttributes(benchmark::State& state) {
    auto& mols = Records();
    for (auto _ : state) {
        // CalcAttributes runs again on records that already went through it at load time.
        for (auto& m : mols) benchmark::DoNotOptimize(m->CalcAttributes());
    }
    PerRecord(state, mols.size());
}
BENCHMARK(BM_RingsAndAttributes)->Unit(benchmark::kMillisecond);

void BM_Screen(benchmark::State& state) {
    // state.range(0) indexes GroupQueries, and DenseRange(0, 4) registers indices 0 to 4, so the
    // list needs at least five entries.
    const auto& q = test::GroupQueries()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(q.name);
    auto templ = test::LoadGroupQuery(q, kQueryDir);
    // A query that cannot be loaded ends the run with an error before any timing.
    if (!templ) {
        state.SkipWithError("query not readable");
        return;
    }
    auto& mols = Records();
    SubStrucOptions options;
    options.Trace = false;
    std::int64_t hits = 0;
    for (auto _ : state) {
        // The count is reset each iteration, so hits is the total of a single pass.
        hits = 0;
        for (auto& m : mols) hits += SearchSubStruc(*m, *templ, nullptr, q.bonds, options);
    }
    state.counters["hits"] = static_cast<double>(hits);
    PerRecord(state, mols.size());
}
BENCHMARK(BM_Screen)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
