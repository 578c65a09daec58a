// The substructure screen over the NCI benchmark set: the first argument picks the queries (0:
// the 142 SMARTS patterns of the RDKit data sets, tests/data/smarts/patterns.tsv; 1: 30
// structures from SMILES), matched against every record plainly or after the screen; the share
// of record-query pairs the screen skips is the counter "skipped".
#include <benchmark/benchmark.h>
#include <qel/search.h>
#include <qel/smiles.h>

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

// Set 0: the SMARTS patterns; set 1: structures from SMILES (as `qel search SMILES FILE`).
Fixture Make(int Set) {
    Fixture out;
    if (Set == 0) {
        std::ifstream in(std::string(QEL_EXAMPLES_DIR) + "/../tests/data/smarts/patterns.tsv");
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#')
                out.Queries.push_back(qel::Query::FromSmarts(line.substr(line.rfind('\t') + 1)));
    } else {
        for (const char* smiles : {"C1CCCCC1",
                                   "c1ccccc1",
                                   "c1ccncc1",
                                   "C(=O)O",
                                   "CC(=O)N",
                                   "c1ccc2ccccc2c1",
                                   "O=C1CCCN1",
                                   "C#N",
                                   "[N+](=O)[O-]",
                                   "S(=O)(=O)N",
                                   "ClCC",
                                   "c1cc[nH]c1",
                                   "OCCO",
                                   "CCCCCC",
                                   "c1ccoc1",
                                   "C=CC=O",
                                   "NC(N)=N",
                                   "P(=O)(O)O",
                                   "C1CC1",
                                   "C12CCCCC1CCCC2",
                                   "CN(C)C",
                                   "c1ccccc1-c1ccccc1",
                                   "Oc1ccccc1",
                                   "Nc1ccccc1",
                                   "c1ccc2[nH]ccc2c1",
                                   "FC(F)F",
                                   "C1CCNCC1",
                                   "C1COCCN1",
                                   "CC(C)(C)O",
                                   "O=C(O)c1ccccc1"}) {
            qel::TCTab t;
            qel::ReadSmiles(smiles, t);
            out.Queries.push_back(qel::Query::FromStructure(t));
        }
    }
    for (const qel::Query& q : out.Queries) out.QueryScreens.push_back(q.Screen());
    for (const auto& tab : qel::bench::Nci5kRecords()) {
        out.Targets.emplace_back(*tab);
        out.TargetScreens.push_back(out.Targets.back().Screen());
    }
    return out;
}

const Fixture& Data(std::int64_t Set) {
    static const Fixture smarts = Make(0), smiles = Make(1);
    return Set == 0 ? smarts : smiles;
}

// Every pair matched.
void BM_MatchEveryPair(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data(state.range(0));
    std::int64_t hits = 0;
    for (auto _ : state)
        for (const auto& t : f.Targets)
            for (const qel::Query& q : f.Queries) hits += q.Matches(t);
    benchmark::DoNotOptimize(hits);
    state.counters["pairs"] = static_cast<double>(f.Targets.size() * f.Queries.size());
}
BENCHMARK(BM_MatchEveryPair)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Screens of the records made beforehand (as a database keeps them): only pairs that pass are
// matched.
void BM_ScreenThenMatch(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data(state.range(0));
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
BENCHMARK(BM_ScreenThenMatch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What one `qel search` run does per record beyond preparing it: the record's screen made (of
// the depth given: 0 atoms, 1 paths), then the match when the screen passes, one query after
// another over the file.
void BM_ScreenMadeThenMatch(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data(state.range(0));
    const auto depth = state.range(1) == 0 ? qel::ScreenDepth::Atoms : qel::ScreenDepth::Paths;
    std::vector<qel::ScreenFingerprint> screens;
    for (const qel::Query& q : f.Queries) screens.push_back(q.Screen(depth));
    std::int64_t hits = 0, skipped = 0;
    for (auto _ : state) {
        skipped = 0;
        for (std::size_t q = 0; q < f.Queries.size(); ++q)
            for (const auto& t : f.Targets) {
                if (!t.Screen(depth).Covers(screens[q])) {
                    ++skipped;
                    continue;
                }
                hits += f.Queries[q].Matches(t);
            }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["skipped"] =
        static_cast<double>(skipped) / static_cast<double>(f.Targets.size() * f.Queries.size());
}
BENCHMARK(BM_ScreenMadeThenMatch)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// What `qel search` does per record and query: the structure prepared and matched, or (second
// argument 1) first the atom screen made from the table, the record skipped when it fails.
void BM_SearchPerRecord(benchmark::State& state) {
    const auto& records = qel::bench::Nci5kRecords();
    if (!qel::bench::HaveRecords(state, records)) return;
    const Fixture& f = Data(state.range(0));
    const bool screened = state.range(1) != 0;
    std::vector<qel::ScreenFingerprint> screens;
    for (const qel::Query& q : f.Queries) screens.push_back(q.Screen(qel::ScreenDepth::Atoms));
    std::int64_t hits = 0, skipped = 0;
    for (auto _ : state) {
        skipped = 0;
        for (std::size_t q = 0; q < f.Queries.size(); ++q)
            for (const auto& tab : records) {
                if (screened && !qel::AtomScreen(*tab).Covers(screens[q])) {
                    ++skipped;
                    continue;
                }
                hits += !f.Queries[q].FirstMatch(qel::SearchTarget(*tab)).empty();
            }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["skipped"] =
        static_cast<double>(skipped) / static_cast<double>(records.size() * f.Queries.size());
}
BENCHMARK(BM_SearchPerRecord)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

// Making the screens of all records once.
void BM_MakeScreens(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data(1);
    const auto depth = state.range(0) == 0 ? qel::ScreenDepth::Atoms : qel::ScreenDepth::Paths;
    for (auto _ : state)
        for (const auto& t : f.Targets) benchmark::DoNotOptimize(t.Screen(depth));
}
BENCHMARK(BM_MakeScreens)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MakeAtomScreensFromTables(benchmark::State& state) {
    const auto& records = qel::bench::Nci5kRecords();
    if (!qel::bench::HaveRecords(state, records)) return;
    for (auto _ : state)
        for (const auto& tab : records) benchmark::DoNotOptimize(qel::AtomScreen(*tab));
}
BENCHMARK(BM_MakeAtomScreensFromTables)->Unit(benchmark::kMillisecond);

}  // namespace
