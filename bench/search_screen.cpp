// The substructure screen over the NCI benchmark set: the 142 SMARTS patterns of the RDKit data
// sets (tests/data/smarts/patterns.tsv) against every record, matched plainly or after the
// screen; the share of record-query pairs the screen skips is the counter "skipped".
#include <benchmark/benchmark.h>
#include <qel/search.h>

#include <fstream>
#include <string>
#include <vector>

#include "nci5k_records.h"

namespace {

struct Fixture {
    std::vector<qel::Query> Queries;
    std::vector<qel::ScreenFingerprint> QueryScreens, TargetScreens;
    std::vector<qel::SearchTarget> Targets;
};

const Fixture& Data() {
    static const Fixture f = [] {
        Fixture out;
        std::ifstream in(std::string(QEL_EXAMPLES_DIR) + "/../tests/data/smarts/patterns.tsv");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                out.Queries.push_back(qel::Query::FromSmarts(line.substr(line.rfind('\t') + 1)));
        for (const qel::Query& q : out.Queries) out.QueryScreens.push_back(q.Screen());
        for (const auto& tab : qel::bench::Nci5kRecords()) {
            out.Targets.emplace_back(*tab);
            out.TargetScreens.push_back(out.Targets.back().Screen());
        }
        return out;
    }();
    return f;
}

// Every pair matched.
void BM_MatchEveryPair(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data();
    std::int64_t hits = 0;
    for (auto _ : state)
        for (const auto& t : f.Targets)
            for (const qel::Query& q : f.Queries) hits += q.Matches(t);
    benchmark::DoNotOptimize(hits);
    state.counters["pairs"] = static_cast<double>(f.Targets.size() * f.Queries.size());
}
BENCHMARK(BM_MatchEveryPair)->Unit(benchmark::kMillisecond);

// Screens of the records made beforehand (as a database keeps them): only pairs that pass are
// matched.
void BM_ScreenThenMatch(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data();
    std::int64_t hits = 0, skipped = 0;
    for (auto _ : state) {
        skipped = 0;
        for (std::size_t r = 0; r < f.Targets.size(); ++r)
            for (std::size_t q = 0; q < f.Queries.size(); ++q) {
                if (!f.TargetScreens[r].Covers(f.QueryScreens[q])) {
                    ++skipped;
                    continue;
                }
                hits += f.Queries[q].Matches(f.Targets[r]);
            }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["skipped"] =
        static_cast<double>(skipped) / static_cast<double>(f.Targets.size() * f.Queries.size());
}
BENCHMARK(BM_ScreenThenMatch)->Unit(benchmark::kMillisecond);

// What one `qel search` run does per record beyond preparing it: the record's screen made, then
// the match when the screen passes (one query after another over the file).
void BM_ScreenMadeThenMatch(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data();
    std::int64_t hits = 0;
    for (auto _ : state)
        for (std::size_t q = 0; q < f.Queries.size(); ++q)
            for (const auto& t : f.Targets)
                if (t.Screen().Covers(f.QueryScreens[q])) hits += f.Queries[q].Matches(t);
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_ScreenMadeThenMatch)->Unit(benchmark::kMillisecond);

// Making the screens of all records once.
void BM_MakeScreens(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data();
    for (auto _ : state)
        for (const auto& t : f.Targets) benchmark::DoNotOptimize(t.Screen());
}
BENCHMARK(BM_MakeScreens)->Unit(benchmark::kMillisecond);

}  // namespace
