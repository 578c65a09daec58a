// The molecule model: reading + formula of the NCI set through the Molecule and through the
// 63-atom table, from memory; and single records of 1,000, 10,000 and 100,000 atoms read,
// ring-perceived and written (SD records, V3000 above 999 atoms, and V3000 molfiles), to show
// that the time grows linearly.
#include <benchmark/benchmark.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>
#include <qel/qel.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

// Reads the whole file into memory once. If neither path exists, the stream fails and the string
// stays empty; each benchmark that uses it turns that into a skip.
const std::string& NciText() {
    static const std::string text = [] {
        std::string path = std::string(QEL_SHARED_DATA_DIR) + "/bench/nci5k.sdf";
        if (!std::filesystem::exists(path))
            path = std::string(QEL_EXAMPLES_DIR) + "/../../../shared/data/bench/nci5k.sdf";
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return text;
}

// Scales the per-pass totals by the iteration count; kIsRate then divides by elapsed time. For
// example, 5,000 records over 10 iterations in 2 s gives 25,000 records/s.
void Report(benchmark::State& state, std::int64_t bytes, std::int64_t records) {
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(records * state.iterations()), benchmark::Counter::kIsRate);
}

void BM_TableReadFormula(benchmark::State& state) {
    const std::string& text = NciText();
    if (text.empty()) return state.SkipWithError("nci5k.sdf absent");
    std::int64_t records = 0;
    for (auto _ : state) {
        qel::SDFileReader reader(text);
        qel::TCTab tab;
        qel::SDRecord rec;
        qel::TFormulaRec formula;
        // Reset on each pass, so after the loop it holds the count of one pass. That count
        // includes records that are not Good, while only good ones get a formula.
        records = 0;
        while (reader.ReadNext(tab, rec)) {
            if (rec.Good) benchmark::DoNotOptimize(tab.CalcMolecularFormula(formula));
            ++records;
        }
    }
    Report(state, static_cast<std::int64_t>(text.size()), records);
}
BENCHMARK(BM_TableReadFormula)->Unit(benchmark::kMillisecond);

void BM_MoleculeReadFormula(benchmark::State& state) {
    const std::string& text = NciText();
    if (text.empty()) return state.SkipWithError("nci5k.sdf absent");
    std::int64_t records = 0;
    for (auto _ : state) {
        qel::MoleculeReader reader(text);
        qel::Molecule mol;
        qel::SDRecord rec;
        qel::TFormulaRec formula;
        records = 0;
        while (reader.ReadNext(mol, rec)) {
            if (rec.Good) benchmark::DoNotOptimize(qel::MolecularFormula(mol, formula));
            ++records;
        }
    }
    Report(state, static_cast<std::int64_t>(text.size()), records);
}
BENCHMARK(BM_MoleculeReadFormula)->Unit(benchmark::kMillisecond);

// A chain of fused six-rings with a carbonyl on every tenth atom, as V3000 text.
const std::string& LargeRecord(std::int64_t atoms) {
    // Keyed by atom count and built on the first request for each size, outside any timed loop; an
    // empty string marks a size not yet built.
    static std::map<std::int64_t, std::string> cache;
    std::string& text = cache[atoms];
    if (text.empty()) {
        qel::Molecule m;
        m.Name = "ladder";
        for (std::int64_t i = 0; i < atoms; ++i) {
            qel::MolAtom a;
            // The atom at every i with i % 10 == 9 is oxygen and all others are carbon, so i = 9,
            // 19, 29 and so on are oxygen.
            a.Element = i % 10 == 9 ? 8 : 6;
            // X advances by 1.3 every two atoms and Y alternates between 0 and 0.75, which pairs
            // atoms 2k and 2k+1 at the same X.
            a.X = 1.3 * static_cast<double>(i / 2);
            a.Y = 0.75 * static_cast<double>(i % 2);
            m.AddAtom(a);
            const auto k = static_cast<std::int32_t>(i);
            // The oxygen atoms add no bonds of their own and are bonded only by the two atoms
            // after them. The bond to i-2 is double when i % 4 == 0, so at i = 4 the bond 2-4 is
            // double and the bond 3-4 is single.
            if (i >= 1 && i % 10 != 9) m.AddBond(k - 1, k, 1);
            if (i >= 2 && i % 10 != 9) m.AddBond(k - 2, k, i % 4 == 0 ? 2 : 1);
        }
        // Run after every bond exists, because the implicit hydrogen counts depend on the bonds.
        m.UpdateImplicitHydrogens();
        qel::AppendSDRecord(m, text);
    }
    return text;
}

void BM_LargeRead(benchmark::State& state) {
    const std::string& text = LargeRecord(state.range(0));
    // The reader is rebuilt inside the loop, so each iteration reads from the start of the text,
    // while mol is reused across iterations.
    qel::Molecule mol;
    for (auto _ : state) {
        qel::MoleculeReader reader(text);
        qel::SDRecord rec;
        reader.ReadNext(mol, rec);
        // A bad record stops the whole benchmark and reports the reader's problem text.
        if (!rec.Good) return state.SkipWithError(rec.Problem.c_str());
    }
    // Atoms per iteration times the number of iterations, so items/s reads as atoms per second.
    state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(BM_LargeRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LargeWrite(benchmark::State& state) {
    qel::Molecule mol;
    std::string error;
    // The record is parsed once, outside the timing, so only the writing is measured.
    if (!qel::ReadMolfile(LargeRecord(state.range(0)), mol, &error))
        return state.SkipWithError(error.c_str());
    std::string out;
    for (auto _ : state) {
        // Cleared each iteration so that output from earlier iterations does not accumulate.
        out.clear();
        qel::AppendSDRecord(mol, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(BM_LargeWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LargeWriteV3000Molfile(benchmark::State& state) {
    qel::Molecule mol;
    std::string error;
    if (!qel::ReadMolfile(LargeRecord(state.range(0)), mol, &error))
        return state.SkipWithError(error.c_str());
    qel::MolfileWriteParams params;
    // Forces V3000 output even at 1,000 atoms.
    params.Version = qel::MolfileVersion::V3000;
    std::string out;
    for (auto _ : state) {
        out.clear();
        qel::AppendMolfile(mol, out, params);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(BM_LargeWriteV3000Molfile)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

void BM_LargeRings(benchmark::State& state) {
    qel::Molecule mol;
    std::string error;
    if (!qel::ReadMolfile(LargeRecord(state.range(0)), mol, &error))
        return state.SkipWithError(error.c_str());
    qel::MolRings rings;
    for (auto _ : state) {
        qel::FindRings(mol, rings);
        benchmark::DoNotOptimize(rings.Atoms.data());
    }
    // Taken from the last FindRings result, since rings is reused in every iteration.
    state.counters["rings"] = rings.Count();
    state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(BM_LargeRings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole way of a large record: read from its SD text, rings perceived, written back.
void BM_LargeReadRingsWrite(benchmark::State& state) {
    const std::string& text = LargeRecord(state.range(0));
    qel::Molecule mol;
    qel::MolRings rings;
    std::string out;
    for (auto _ : state) {
        qel::MoleculeReader reader(text);
        qel::SDRecord rec;
        reader.ReadNext(mol, rec);
        if (!rec.Good) return state.SkipWithError(rec.Problem.c_str());
        qel::FindRings(mol, rings);
        out.clear();
        qel::AppendSDRecord(mol, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.range(0) * state.iterations());
}
BENCHMARK(BM_LargeReadRingsWrite)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
