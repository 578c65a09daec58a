// Element-symbol lookup and chemical-name compression.
#include <benchmark/benchmark.h>
#include <qel/elements.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> AllSymbols() {
    std::vector<std::string> symbols;
    // One symbol is collected for each atomic number from 1 to NumElements.
    for (std::int32_t z = 1; z <= qel::NumElements; ++z) symbols.push_back(qel::CElemSymb(z));
    return symbols;
}

std::vector<std::string> Names() {
    const auto path =
        std::filesystem::path(__FILE__).parent_path() / ".." / "tests" / "data" / "names.txt";
    std::ifstream in(path);
    std::vector<std::string> names;
    // Every line becomes one name, empty lines included; if the file cannot be opened the list
    // stays empty.
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
}

// One iteration looks up all 103 symbols.
void BM_AtomicNumber_AllSymbols(benchmark::State& state) {
    // The symbols are built before the timing loop, so only the lookups are measured.
    const auto symbols = AllSymbols();
    for (auto _ : state) {
        std::int32_t sum = 0;
        for (const auto& s : symbols) sum += qel::AtomicNumber(s);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(symbols.size()));
}
BENCHMARK(BM_AtomicNumber_AllSymbols);

// Texts that are not symbols: wrong case, blanks, too long, empty, non-ASCII.
void BM_AtomicNumber_Misses(benchmark::State& state) {
    // Each text is looked up once per iteration.
    const std::vector<std::string> texts = {"cl", "CL", "Cl ", "", "Xx", "Carbon", "\xC3\x84", "D"};
    for (auto _ : state) {
        std::int32_t sum = 0;
        for (const auto& s : texts) sum += qel::AtomicNumber(s);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_AtomicNumber_Misses);

// One iteration compresses every name of the list.
void BM_CompressChemName(benchmark::State& state) {
    const auto names = Names();
    std::int64_t bytes = 0;
    // The input size is summed once, outside the timing, so SetBytesProcessed reports name bytes
    // compressed per second.
    for (const auto& n : names) bytes += static_cast<std::int64_t>(n.size());
    for (auto _ : state) {
        for (const auto& n : names) benchmark::DoNotOptimize(qel::CompressChemName(n));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_CompressChemName);

void BM_DeCompressChemName(benchmark::State& state) {
    std::vector<std::string> packed;
    // The names are read and compressed before the timing, so the loop times only the
    // decompression.
    for (const auto& n : Names()) packed.push_back(qel::CompressChemName(n));
    for (auto _ : state) {
        for (const auto& p : packed) benchmark::DoNotOptimize(qel::DeCompressChemName(p));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(packed.size()));
}
BENCHMARK(BM_DeCompressChemName);

}  // namespace
