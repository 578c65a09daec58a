// The 2D layout of the molecule model at 1,000 and 10,000 atoms: a peptide (chains and small
// rings) and a chain of linked benzene rings, each laid out anew per iteration. The time per
// atom should stay about the same from one size to the next.
#include <benchmark/benchmark.h>
#include <qel/analysis.h>
#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <string>

namespace {

qel::Molecule Peptide(int atoms) {
    std::string s = "N";
    qel::Molecule m;
    for (;;) {
        s += "C(Cc1ccc(O)cc1)C(=O)NC(C)C(=O)NC(CCCCN)C(=O)N";
        qel::ReadSmiles(s + "C", m);
        if (m.AtomCount() >= atoms) return m;
    }
}

qel::Molecule RingChain(int atoms) {
    std::string s;
    for (int i = 0; i < atoms / 6; ++i) s += "c1ccc(cc1)";
    qel::Molecule m;
    qel::ReadSmiles(s + "C", m);
    return m;
}

void Run(benchmark::State& state, const qel::Molecule& mol) {
    qel::Molecule work;
    for (auto _ : state) {
        state.PauseTiming();
        work = mol;
        state.ResumeTiming();
        benchmark::DoNotOptimize(qel::Compute2DCoords(work));
    }
    state.counters["atoms"] = mol.AtomCount();
    state.counters["us_per_atom"] = benchmark::Counter(
        static_cast<double>(mol.AtomCount()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LayoutPeptide(benchmark::State& state) {
    Run(state, Peptide(static_cast<int>(state.range(0))));
}
void BM_LayoutRingChain(benchmark::State& state) {
    Run(state, RingChain(static_cast<int>(state.range(0))));
}

BENCHMARK(BM_LayoutPeptide)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayoutRingChain)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
