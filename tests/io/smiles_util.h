// Helpers for the SMILES tests: real records, tables with their atoms in another order.
#pragma once

#include <qel/ctab.h>
#include <qel/io.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qel::testing_smiles {

// Every good record of the real SD files and of the benchmark set (empty when the shared
// data is not there).
inline const std::vector<std::unique_ptr<TCTab>>& RealRecords() {
    static const std::vector<std::unique_ptr<TCTab>> records = [] {
        std::vector<std::unique_ptr<TCTab>> out;
        std::vector<std::filesystem::path> files;
        const std::filesystem::path root(QEL_SHARED_DATA_DIR);
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(root / "real", ec))
            if (e.path().extension() == ".sdf") files.push_back(e.path());
        std::sort(files.begin(), files.end());
        files.push_back(root / "bench" / "nci5k.sdf");
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            if (!in) continue;
            SDFileReader reader(in);
            SDRecord rec;
            auto t = std::make_unique<TCTab>();
            while (reader.ReadNext(*t, rec)) {
                if (!rec.Good) continue;
                out.push_back(std::move(t));
                t = std::make_unique<TCTab>();
            }
        }
        return out;
    }();
    return records;
}

// Copies Src into Dst with its atoms renumbered by a random permutation and each neighbour
// list in a random order.
inline void Shuffled(const TCTab& Src, TCTab& Dst, std::mt19937& Rng) {
    const int n = Src.NAtoms;
    std::vector<int> perm(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) perm[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(perm.begin(), perm.end(), Rng);  // old atom i+1 -> new perm[i]
    std::vector<CTElem> atoms(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        CTElem e = Src.GetAtomEntries(i);
        std::vector<std::pair<int, int>> conn;
        for (int k = 1; k <= MaxConn; ++k)
            if (e.ConnTo[k] != 0) conn.emplace_back(perm[e.ConnTo[k] - 1u], e.TypConn[k]);
        std::shuffle(conn.begin(), conn.end(), Rng);
        for (int k = 1; k <= MaxConn; ++k) {
            e.ConnTo[k] = 0;
            e.TypConn[k] = 0;
        }
        for (std::size_t k = 0; k < conn.size(); ++k) {
            e.ConnTo[static_cast<std::int64_t>(k + 1)] = static_cast<std::uint8_t>(conn[k].first);
            e.TypConn[static_cast<std::int64_t>(k + 1)] = static_cast<std::uint8_t>(conn[k].second);
        }
        atoms[static_cast<std::size_t>(perm[static_cast<std::size_t>(i - 1)] - 1)] = e;
    }
    Dst.Clear();
    for (const CTElem& e : atoms) Dst.AddAtom(e);
}

}  // namespace qel::testing_smiles
