// Rings and aromaticity of the molecule model on structures of 1,000, 10,000 and 100,000 atoms
// built in code, to show that the time grows linearly with the size:
//   linked: quinoline units (10 atoms, two fused rings) joined by CH2-CH2 chains;
//   fused:  one ladder of fused benzene rings (an acene strip), a single ring system;
//   macrocycle: indole units (9 atoms) joined by CH2-O chains and closed into one great ring.
// The aromaticity of the NCI set on the table and on the Molecule (one record at a time, read
// outside the timing) compares the two paths.
#include <benchmark/benchmark.h>
#include <qel/analysis.h>
#include <qel/molecule.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "nci5k_records.h"

namespace {

using namespace qel;

std::int32_t Carbon(Molecule& m, std::uint8_t z = 6) {
    MolAtom a;
    a.Element = z;
    return m.AddAtom(a);
}

// Quinoline units joined head to tail by two CH2.
Molecule Linked(std::int32_t atoms) {
    Molecule m;
    std::int32_t tail = -1;
    while (m.AtomCount() + 12 <= atoms) {
        std::int32_t r[10];
        for (std::int32_t i = 0; i < 10; ++i) r[i] = Carbon(m, i == 0 ? 7 : 6);
        // ring A: 0..5, ring B: 4,5,6,7,8,9 (4-5 fused)
        const std::int32_t a[6] = {0, 1, 2, 3, 4, 5};
        for (std::int32_t i = 0; i < 6; ++i)
            m.AddBond(r[a[i]], r[a[(i + 1) % 6]], i % 2 == 0 ? 2 : 1);
        m.AddBond(r[4], r[6], 1);
        m.AddBond(r[6], r[7], 2);
        m.AddBond(r[7], r[8], 1);
        m.AddBond(r[8], r[9], 2);
        m.AddBond(r[9], r[5], 1);
        if (tail >= 0) m.AddBond(tail, r[2], 1);
        const std::int32_t c1 = Carbon(m), c2 = Carbon(m);
        m.AddBond(r[8], c1, 1);
        m.AddBond(c1, c2, 1);
        tail = c2;
    }
    m.UpdateImplicitHydrogens();
    return m;
}

// A strip of fused six-rings: top and bottom chains joined by rungs every other atom.
Molecule Fused(std::int32_t atoms) {
    Molecule m;
    const std::int32_t half = atoms / 2;
    for (std::int32_t i = 0; i < 2 * half; ++i) Carbon(m);
    for (std::int32_t i = 0; i + 1 < half; ++i) {
        m.AddBond(i, i + 1, i % 2 == 0 ? 2 : 1);
        m.AddBond(half + i, half + i + 1, i % 2 == 0 ? 1 : 2);
    }
    for (std::int32_t i = 0; i < half; i += 2) m.AddBond(i, half + i, 1);
    m.UpdateImplicitHydrogens();
    return m;
}

// Indole units joined by CH2-O chains into one ring through all of them.
Molecule Macrocycle(std::int32_t atoms) {
    Molecule m;
    std::int32_t first = -1, tail = -1;
    while (m.AtomCount() + 11 <= atoms) {
        std::int32_t r[9];
        for (std::int32_t i = 0; i < 9; ++i) r[i] = Carbon(m, i == 0 ? 7 : 6);
        // pyrrole 0,1,2,3,8 ; benzene 3,4,5,6,7,8
        m.AddBond(r[0], r[1], 1);
        m.AddBond(r[1], r[2], 2);
        m.AddBond(r[2], r[3], 1);
        m.AddBond(r[3], r[8], 2);
        m.AddBond(r[8], r[0], 1);
        m.AddBond(r[3], r[4], 1);
        m.AddBond(r[4], r[5], 2);
        m.AddBond(r[5], r[6], 1);
        m.AddBond(r[6], r[7], 2);
        m.AddBond(r[7], r[8], 1);
        if (tail >= 0) m.AddBond(tail, r[1], 1);
        if (first < 0) first = r[1];
        const std::int32_t c = Carbon(m), o = Carbon(m, 8);
        m.AddBond(r[5], c, 1);
        m.AddBond(c, o, 1);
        tail = o;
    }
    if (tail >= 0 && first >= 0) m.AddBond(tail, first, 1);
    m.UpdateImplicitHydrogens();
    return m;
}

using Maker = Molecule (*)(std::int32_t);

void PerAtom(benchmark::State& state, const Molecule& m) {
    state.counters["atoms"] = m.AtomCount();
    state.counters["ns/atom"] = benchmark::Counter(
        static_cast<double>(m.AtomCount()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Rings(benchmark::State& state, Maker make) {
    const Molecule m = make(static_cast<std::int32_t>(state.range(0)));
    MolRings rings;
    for (auto _ : state) {
        FindRings(m, rings);
        benchmark::DoNotOptimize(rings.Atoms.data());
    }
    state.counters["rings"] = rings.Count();
    PerAtom(state, m);
}

void BM_Aromaticity(benchmark::State& state, Maker make) {
    const Molecule m = make(static_cast<std::int32_t>(state.range(0)));
    MolAromaticity arom;
    for (auto _ : state) {
        PerceiveAromaticity(m, arom);
        benchmark::DoNotOptimize(arom.Atoms.data());
    }
    state.counters["aromatic rings"] = arom.NRings;
    PerAtom(state, m);
}

BENCHMARK_CAPTURE(BM_Rings, linked, Linked)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_Rings, fused, Fused)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_Rings, macrocycle, Macrocycle)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_Aromaticity, linked, Linked)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_Aromaticity, fused, Fused)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK_CAPTURE(BM_Aromaticity, macrocycle, Macrocycle)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_Nci5kMoleculeAromaticity(benchmark::State& state) {
    const auto& tabs = bench::Nci5kRecords();
    if (!bench::HaveRecords(state, tabs)) return;
    std::vector<Molecule> mols(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) FromCTab(*tabs[i], mols[i]);
    MolAromaticity arom;
    for (auto _ : state)
        for (const Molecule& m : mols) {
            PerceiveAromaticity(m, arom);
            benchmark::DoNotOptimize(arom.Atoms.data());
        }
    state.counters["time/record"] = benchmark::Counter(
        static_cast<double>(mols.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Nci5kMoleculeAromaticity)->Unit(benchmark::kMillisecond);

}  // namespace
