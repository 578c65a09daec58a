// Reading SD files: the record reader with the molecular formula of every record, next to a
// plain std::getline scan of the same bytes. Runs on the NCI set (4,987 records, 7.3 MB) and
// on a ten-fold concatenation of it made in the temporary directory at start.
#include <benchmark/benchmark.h>

#include <qel/qel.h>

#include "nci5k_records.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The shared data directory is tried first, and the fallback path is returned without checking
// that it exists.
std::string Nci() {
    const std::string path = std::string(QEL_SHARED_DATA_DIR) + "/bench/nci5k.sdf";
    if (std::filesystem::exists(path)) return path;
    // A worktree one level further down finds the shared data one level further up.
    return std::string(QEL_EXAMPLES_DIR) + "/../../../shared/data/bench/nci5k.sdf";
}

// nci5k.sdf ten times over, written once per run.
const std::string& Nci10() {
    // The file is made on the first call only, and the path is kept for later calls.
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "qel_bench_nci50k.sdf";
        std::error_code ec;
        // The expected size is ten times the source size; for example, 7.3 MB gives 73 MB.
        const auto want = 10 * std::filesystem::file_size(Nci(), ec);
        // The file is written only when the source size is known and the file is missing or has
        // another size, so an existing copy of the right size is reused.
        if (!ec && (!std::filesystem::exists(p) || std::filesystem::file_size(p) != want)) {
            std::ifstream in(Nci(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            std::ofstream out(p, std::ios::binary | std::ios::trunc);
            for (int i = 0; i < 10; ++i) out << text;
        }
        return p.string();
    }();
    return path;
}

const std::string& PathOf(std::int64_t which) {
    static const std::string nci = Nci();
    // 0 selects the NCI file itself, and any other value selects the ten-fold copy.
    return which == 0 ? nci : Nci10();
}

void Report(benchmark::State& state, std::int64_t bytes, std::int64_t records) {
    // Bytes and records both come from the last iteration and are multiplied by the iteration
    // count, then turned into rates over the elapsed time.
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records * state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_GetlineScan(benchmark::State& state) {
    const std::string& path = PathOf(state.range(0));
    std::int64_t bytes = 0, records = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        std::string line;
        // The counts are reset each iteration, so the report uses a single pass.
        bytes = records = 0;
        while (std::getline(in, line)) {
            // The + 1 counts the newline that getline strips off.
            bytes += static_cast<std::int64_t>(line.size()) + 1;
            // Each "$$$$" line counts as the end of one record.
            if (line == "$$$$") ++records;
        }
        benchmark::DoNotOptimize(records);
    }
    Report(state, bytes, records);
}
BENCHMARK(BM_GetlineScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SDFileReaderWithFormula(benchmark::State& state) {
    const std::string& path = PathOf(state.range(0));
    std::int64_t bytes = 0, records = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        qel::SDFileReader reader(in);
        qel::TCTab tab;
        qel::SDRecord rec;
        qel::TFormulaRec formula;
        records = 0;
        while (reader.ReadNext(tab, rec)) {
            // The formula is computed only for good records, but every record read is counted.
            if (rec.Good) tab.CalcMolecularFormula(formula);
            ++records;
        }
        // The byte count is whatever the reader reports having consumed.
        bytes = reader.BytesConsumed();
        benchmark::DoNotOptimize(formula);
    }
    Report(state, bytes, records);
}
BENCHMARK(BM_SDFileReaderWithFormula)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadFromMDLSDFileWithFormula(benchmark::State& state) {
    const std::string& path = PathOf(state.range(0));
    std::int64_t records = 0;
    for (auto _ : state) {
        qel::TextFile f = qel::TextFile::OpenRead(path);
        qel::TCTab tab;
        qel::TPropRec props;
        qel::TFormulaRec formula;
        records = 0;
        // Every read attempt until end of file counts as a record, whether or not it succeeds.
        while (!f.Eof()) {
            if (tab.ReadFromMDLSDFile(f, &props)) tab.CalcMolecularFormula(formula);
            ++records;
        }
        benchmark::DoNotOptimize(formula);
    }
    // This reader reports no byte count, so the file size stands in for the bytes read.
    Report(state, static_cast<std::int64_t>(std::filesystem::file_size(path)), records);
}
BENCHMARK(BM_ReadFromMDLSDFileWithFormula)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Writing every good record of the NCI set as an SD record into memory.
void BM_WriteSDRecords(benchmark::State& state) {
    const qel::bench::Records& records = qel::bench::Nci5kRecords();
    if (!qel::bench::HaveRecords(state, records)) return;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        qel::TextFile f(out);
        for (const auto& tab : records) qel::WriteSDRecord(*tab, f);
        // The TextFile is flushed before tellp so that output still held in its buffer is counted.
        f.Flush();
        // The byte count is the stream position after the last record.
        bytes = static_cast<std::int64_t>(out.tellp());
        benchmark::DoNotOptimize(bytes);
    }
    Report(state, bytes, static_cast<std::int64_t>(records.size()));
}
BENCHMARK(BM_WriteSDRecords)->Unit(benchmark::kMillisecond);

}  // namespace
