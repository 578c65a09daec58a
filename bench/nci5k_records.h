// The good records of the NCI benchmark set (shared/data/bench/nci5k.sdf), read once through
// SDFileReader before any timing, for the benchmarks that work on structures.
#pragma once

#include <benchmark/benchmark.h>
#include <qel/ctab.h>
#include <qel/io.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace qel::bench {

using Records = std::vector<std::unique_ptr<TCTab>>;

inline const Records& Nci5kRecords() {
    static const Records records = [] {
        Records out;
        std::ifstream in(std::string(QEL_SHARED_DATA_DIR) + "/bench/nci5k.sdf", std::ios::binary);
        if (!in)  // a worktree one level further down
            in.open(std::string(QEL_EXAMPLES_DIR) + "/../../../shared/data/bench/nci5k.sdf",
                    std::ios::binary);
        if (!in) return out;
        SDFileReader reader(in);
        SDRecord rec;
        auto tab = std::make_unique<TCTab>();
        while (reader.ReadNext(*tab, rec)) {
            if (!rec.Good) continue;
            out.push_back(std::move(tab));
            tab = std::make_unique<TCTab>();
        }
        return out;
    }();
    return records;
}

// False (and the benchmark skipped) when the benchmark set could not be read.
inline bool HaveRecords(benchmark::State& State, const Records& R) {
    if (!R.empty()) return true;
    State.SkipWithError("nci5k.sdf not found");
    return false;
}

}  // namespace qel::bench
