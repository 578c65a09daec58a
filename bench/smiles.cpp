// SMILES reading, canonical and plain writing, and 2D layout over the benchmark set.
// The SMILES come from the file named by QEL_SMILES_FILE (one per line, as
// bench/compare_smiles.py writes RDKit's SMILES of nci5k.sdf), or else from qel's own canonical
// SMILES of the records of nci5k.sdf.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <qel/smiles.h>

#include "nci5k_records.h"

namespace {

// Built once, on the first call, and shared by every benchmark here. If QEL_SMILES_FILE is set,
// that file is the only source, even when it cannot be opened; then the set stays empty and
// BM_ReadSmiles skips with an error. Each line is cut at its first space or tab, which drops a
// trailing name, and lines left empty are skipped.
const std::vector<std::string>& SmilesSet() {
    static const std::vector<std::string> set = [] {
        std::vector<std::string> out;
        if (const char* path = std::getenv("QEL_SMILES_FILE")) {
            std::ifstream in(path);
            std::string line;
            while (std::getline(in, line)) {
                const auto blank = line.find_first_of(" \t");
                if (blank != std::string::npos) line.resize(blank);
                if (!line.empty()) out.push_back(line);
            }
            return out;
        }
        for (const auto& t : qel::bench::Nci5kRecords())
            out.push_back(qel::WriteSmiles(*t, {.Canonical = true}));
        return out;
    }();
    return set;
}

// The tables read from the SMILES set (those within the limits).
const qel::bench::Records& SmilesTables() {
    // A SMILES that ReadSmiles refuses is left out, so this can hold fewer entries than SmilesSet.
    static const qel::bench::Records tables = [] {
        qel::bench::Records out;
        for (const std::string& s : SmilesSet()) {
            auto t = std::make_unique<qel::TCTab>();
            if (qel::ReadSmiles(s, *t)) out.push_back(std::move(t));
        }
        return out;
    }();
    return tables;
}

void BM_ReadSmiles(benchmark::State& state) {
    const auto& set = SmilesSet();
    if (set.empty()) {
        state.SkipWithError("no SMILES");
        return;
    }
    // One table is reused, so each ReadSmiles call loads into the same object.
    qel::TCTab t;
    for (auto _ : state) {
        int ok = 0;
        // Counting the successes and passing the count to DoNotOptimize keeps the reads from being
        // optimised away.
        for (const std::string& s : set) ok += qel::ReadSmiles(s, t) ? 1 : 0;
        benchmark::DoNotOptimize(ok);
    }
    // This counts every SMILES tried, including the ones that are refused.
    state.counters["molecules"] = static_cast<double>(set.size());
}
BENCHMARK(BM_ReadSmiles)->Unit(benchmark::kMillisecond);

// Shared body of the canonical and plain write benchmarks. Summing the output lengths gives
// DoNotOptimize a value that depends on every string.
void Write(benchmark::State& state, bool canonical) {
    const auto& tables = SmilesTables();
    if (!qel::bench::HaveRecords(state, tables)) return;
    for (auto _ : state) {
        std::size_t n = 0;
        for (const auto& t : tables) n += qel::WriteSmiles(*t, {.Canonical = canonical}).size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["molecules"] = static_cast<double>(tables.size());
}
void BM_WriteCanonicalSmiles(benchmark::State& state) { Write(state, true); }
void BM_WritePlainSmiles(benchmark::State& state) { Write(state, false); }
BENCHMARK(BM_WriteCanonicalSmiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainSmiles)->Unit(benchmark::kMillisecond);

void BM_Compute2DCoords(benchmark::State& state) {
    const auto& tables = SmilesTables();
    if (!qel::bench::HaveRecords(state, tables)) return;
    qel::TCTab work;
    for (auto _ : state) {
        for (const auto& t : tables) {
            // Each layout starts from a fresh copy, so the shared tables are never changed and
            // every iteration does the same work.
            work.CopyFrom(*t);
            qel::Compute2DCoords(work);
        }
        benchmark::ClobberMemory();
    }
    state.counters["molecules"] = static_cast<double>(tables.size());
}
BENCHMARK(BM_Compute2DCoords)->Unit(benchmark::kMillisecond);

}  // namespace
