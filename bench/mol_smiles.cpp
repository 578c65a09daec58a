// Canonical isomeric SMILES of the molecule model over the good records of nci5k.sdf, read
// once as Molecules before any timing (bench/compare_mol_smiles.py runs RDKit beside it).
#include <benchmark/benchmark.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Loads the records once, on the first call, through a function-local static; Run calls it before
// its timed loop, so reading never counts toward the timing. If neither path opens, the vector
// stays empty and Run skips the benchmark.
const std::vector<qel::Molecule>& Records() {
    static const std::vector<qel::Molecule> records = [] {
        std::vector<qel::Molecule> out;
        std::ifstream in(std::string(QEL_SHARED_DATA_DIR) + "/bench/nci5k.sdf", std::ios::binary);
        if (!in)  // a worktree one level further down
            in.open(std::string(QEL_EXAMPLES_DIR) + "/../../../shared/data/bench/nci5k.sdf",
                    std::ios::binary);
        if (!in) return out;
        qel::MoleculeReader reader(in);
        qel::Molecule mol;
        qel::SDRecord rec;
        // One Molecule and one SDRecord are reused across reads, and push_back copies each good
        // molecule into the vector; records whose Good flag is false are dropped.
        while (reader.ReadNext(mol, rec))
            if (rec.Good) out.push_back(mol);
        return out;
    }();
    return records;
}

void Run(benchmark::State& state, const qel::MolSmilesParams& params) {
    const auto& records = Records();
    if (records.empty()) {
        state.SkipWithError("nci5k.sdf not found");
        return;
    }
    // Sums every output length over all iterations and hands the total to DoNotOptimize, so the
    // SMILES writes cannot be optimized away.
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const qel::Molecule& m : records) bytes += qel::WriteSmiles(m, params).size();
    }
    benchmark::DoNotOptimize(bytes);
    // A plain count per run rather than a rate; it gives the number of molecules written per
    // iteration.
    state.counters["records"] = static_cast<double>(records.size());
}

void BM_MolCanonicalSmiles(benchmark::State& state) { Run(state, {}); }
// Designated initializers change only the named field, and {} keeps every default, so the three
// cases differ from the default in at most one field.
void BM_MolCanonicalSmilesNoStereo(benchmark::State& state) { Run(state, {.Isomeric = false}); }
void BM_MolPlainSmiles(benchmark::State& state) { Run(state, {.Canonical = false}); }

}  // namespace

BENCHMARK(BM_MolCanonicalSmiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MolCanonicalSmilesNoStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MolPlainSmiles)->Unit(benchmark::kMillisecond);
