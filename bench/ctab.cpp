// Building, copying and editing a full 63-atom connection table.
#include <benchmark/benchmark.h>
#include <qel/ctab.h>

namespace {

// A chain of 63 carbons with a double bond every third link and a ring closure 1-6.
void BuildFull(qel::TCTab& t) {
    // The table is cleared first because the build benchmark calls this function again and again
    // on the same table.
    t.Clear();
    for (std::int32_t i = 1; i <= qel::MaxAtoms; ++i) {
        qel::CTElem e;
        e.AtNum = 6;
        // x grows by 30 for each atom, and y alternates between 0 and 17, which gives a zigzag
        // chain.
        e.Coords[1] = static_cast<float>(i * 30);
        e.Coords[2] = static_cast<float>((i % 2) * 17);
        if (i > 1) {
            // Each chain bond is entered only on its higher-numbered atom, pointing back to atom i
            // - 1.
            e.ConnTo[1] = static_cast<std::uint8_t>(i - 1);
            // Atoms 3, 6, 9 and so on take a double bond to their predecessor, which gives the
            // bonds 2-3, 5-6, 8-9 and so on.
            e.TypConn[1] = i % 3 == 0 ? 2 : 1;
        }
        t.AddAtom(e);
    }
    t.EnterConn(1, 6, 1);
    // This runs after every atom and the 1-6 closure are in place.
    t.MakeSymmetricConnections();
}

void BM_BuildFullTable(benchmark::State& state) {
    qel::TCTab t;
    for (auto _ : state) {
        BuildFull(t);
        benchmark::DoNotOptimize(t.NAtoms);
    }
}
BENCHMARK(BM_BuildFullTable);

void BM_CopyFullTable(benchmark::State& state) {
    qel::TCTab src;
    BuildFull(src);
    qel::TCTab dst;
    for (auto _ : state) {
        dst.CopyFrom(src);
        benchmark::DoNotOptimize(dst.NAtoms);
    }
}
BENCHMARK(BM_CopyFullTable);

void BM_DeleteMiddleAtomOfFullTable(benchmark::State& state) {
    qel::TCTab src;
    BuildFull(src);
    qel::TCTab t;
    for (auto _ : state) {
        // The copy is taken on each iteration so that every deletion starts from the full 63-atom
        // table.
        t.CopyFrom(src);
        t.DeleteAtom(30);
        benchmark::DoNotOptimize(t.NAtoms);
    }
}
BENCHMARK(BM_DeleteMiddleAtomOfFullTable);

}  // namespace
