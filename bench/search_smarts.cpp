// A 100-pattern SMARTS filter over the NCI benchmark set: every record prepared once
// (SearchTarget) and tested against each of the first 100 patterns of the RDKit data sets
// (tests/data/smarts/patterns.tsv). bench/rdkit_smarts.py times RDKit on the same work.
#include <benchmark/benchmark.h>
#include <qel/search.h>

#include <fstream>
#include <string>
#include <vector>

#include "nci5k_records.h"

namespace {

const std::vector<qel::Query>& Patterns() {
    static const std::vector<qel::Query> patterns = [] {
        std::vector<qel::Query> out;
        std::ifstream in(std::string(QEL_EXAMPLES_DIR) + "/../tests/data/smarts/patterns.tsv");
        for (std::string line; std::getline(in, line) && out.size() < 100;)
            if (!line.empty() && line[0] != '#')
                out.push_back(qel::Query::FromSmarts(line.substr(line.rfind('\t') + 1)));
        return out;
    }();
    return patterns;
}

void BM_Filter100(benchmark::State& state) {
    const auto& records = qel::bench::Nci5kRecords();
    if (!qel::bench::HaveRecords(state, records)) return;
    const auto& patterns = Patterns();
    std::int64_t hits = 0;
    for (auto _ : state) {
        for (const auto& tab : records) {
            const qel::SearchTarget target(*tab);
            for (const qel::Query& q : patterns) hits += q.Matches(target);
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["patterns"] = static_cast<double>(patterns.size());
    state.counters["records"] = static_cast<double>(records.size());
}
BENCHMARK(BM_Filter100)->Unit(benchmark::kMillisecond);

void BM_PrepareTarget(benchmark::State& state) {
    const auto& records = qel::bench::Nci5kRecords();
    if (!qel::bench::HaveRecords(state, records)) return;
    for (auto _ : state)
        for (const auto& tab : records) benchmark::DoNotOptimize(qel::SearchTarget(*tab));
}
BENCHMARK(BM_PrepareTarget)->Unit(benchmark::kMillisecond);

}  // namespace
