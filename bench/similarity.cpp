// Similarity search over 50k fingerprints: the ECFP4 fingerprints of the NCI benchmark set
// repeated ten times, searched for the top 10 of each of 20 queries, beside a plain read of the
// same words (the bandwidth floor) and the reading of the same fingerprints as FPS text.
#include <benchmark/benchmark.h>
#include <qel/search.h>

#include <numeric>
#include <string>
#include <vector>

#include "nci5k_records.h"

namespace {

constexpr int Copies = 10;

struct Fixture {
    std::vector<qel::Fingerprint> Queries;
    qel::FingerprintSet Set{2048};
    std::string Fps;
};

const Fixture& Data() {
    static const Fixture f = [] {
        Fixture out;
        std::vector<qel::Fingerprint> fps;
        for (const auto& tab : qel::bench::Nci5kRecords())
            fps.push_back(qel::CircularFingerprint(qel::SearchTarget(*tab)));
        out.Fps = "#FPS1\n#num_bits=2048\n";
        for (int c = 0; c < Copies; ++c)
            for (std::size_t k = 0; k < fps.size(); ++k) {
                out.Set.Add(fps[k], std::to_string(k + 1));
                out.Fps += qel::FingerprintHex(fps[k]) + '\t' + std::to_string(k + 1) + '\n';
            }
        for (std::size_t k = 0; k < fps.size() && out.Queries.size() < 20; k += 250)
            out.Queries.push_back(fps[k]);
        return out;
    }();
    return f;
}

void Bytes(benchmark::State& state, const Fixture& f) {
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(f.Set.AllWords().size() * 8));
    state.counters["fingerprints"] = static_cast<double>(f.Set.Size());
}

// Reading every word of the set once (per query): what no search can beat.
void BM_MemoryRead(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data();
    const std::vector<std::uint64_t>& w = f.Set.AllWords();
    for (auto _ : state) {
        std::uint64_t x = 0;
        for (const std::uint64_t v : w) x ^= v;
        benchmark::DoNotOptimize(x);
    }
    Bytes(state, f);
}
BENCHMARK(BM_MemoryRead)->Unit(benchmark::kMicrosecond);

// One top-10 search (queries taken in turn), on Threads threads.
void BM_SimilaritySearch(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data();
    qel::SimilarityParams p;
    p.Threads = static_cast<std::int32_t>(state.range(0));
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::SimilaritySearch(f.Queries[q], f.Set, p));
        q = (q + 1) % f.Queries.size();
    }
    Bytes(state, f);
}
BENCHMARK(BM_SimilaritySearch)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same with --min 0.7 (most fingerprints ruled out by their bit counts).
void BM_SimilaritySearchMin07(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data();
    qel::SimilarityParams p;
    p.Min = 0.7;
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(qel::SimilaritySearch(f.Queries[q], f.Set, p));
        q = (q + 1) % f.Queries.size();
    }
    Bytes(state, f);
}
BENCHMARK(BM_SimilaritySearchMin07)->Unit(benchmark::kMicrosecond);

// Reading the 50k fingerprints from FPS text in memory.
void BM_ReadFps(benchmark::State& state) {
    if (!qel::bench::HaveRecords(state, qel::bench::Nci5kRecords())) return;
    const Fixture& f = Data();
    for (auto _ : state) {
        qel::FpsReadResult r;
        benchmark::DoNotOptimize(qel::ReadFps(f.Fps, r));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.Fps.size()));
}
BENCHMARK(BM_ReadFps)->Unit(benchmark::kMillisecond);

}  // namespace
