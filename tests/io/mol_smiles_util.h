// Helpers for the tests of the molecule model's SMILES writer: the real records as Molecules,
// and a Molecule with its atoms and bonds in another order that keeps every stereo mark's
// meaning.
#pragma once

#include <qel/molecule.h>
#include <qel/molecule_io.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace qel::testing_smiles {

struct NamedMolecule {
    std::string Where;  // "file record"
    Molecule Mol;
};

// Every good record of the real SD files, then of the benchmark set when WithBench (empty
// when the shared data is not there).
inline std::vector<NamedMolecule> RealMolecules(bool WithBench) {
    std::vector<NamedMolecule> out;
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root(QEL_SHARED_DATA_DIR);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(root / "real", ec))
        if (e.path().extension() == ".sdf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    if (WithBench) files.push_back(root / "bench" / "nci5k.sdf");
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) continue;
        MoleculeReader reader(in);
        SDRecord rec;
        NamedMolecule m;
        while (reader.ReadNext(m.Mol, rec)) {
            if (!rec.Good) continue;
            m.Where = f.filename().string() + " " + std::to_string(rec.Index);
            out.push_back(std::move(m));
            m = NamedMolecule{};
        }
    }
    return out;
}

// True when the permutation taking From to To (the same entries) is odd.
inline bool OddPermutation(std::vector<std::int32_t> From, const std::vector<std::int32_t>& To) {
    bool odd = false;
    for (std::size_t i = 0; i < From.size(); ++i) {
        if (From[i] == To[i]) continue;
        const auto j = static_cast<std::size_t>(
            std::find(From.begin() + static_cast<std::ptrdiff_t>(i), From.end(), To[i]) -
            From.begin());
        std::swap(From[i], From[j]);
        odd = !odd;
    }
    return odd;
}

// Src with atom a moved to NewIndex[a] and the bonds (each keeping its direction A -> B, which
// wedges and "/" "\" marks depend on) in a random order. Atom parities, which refer to the
// atom numbers, and SMILES marks, which refer to the order of the neighbour list, are turned
// so that they mean the same configuration.
inline Molecule Permuted(const Molecule& Src, std::mt19937& Rng) {
    const std::int32_t n = Src.AtomCount();
    std::vector<std::int32_t> to(static_cast<std::size_t>(n));
    std::iota(to.begin(), to.end(), 0);
    std::shuffle(to.begin(), to.end(), Rng);
    std::vector<std::int32_t> bonds(static_cast<std::size_t>(Src.BondCount()));
    std::iota(bonds.begin(), bonds.end(), 0);
    std::shuffle(bonds.begin(), bonds.end(), Rng);

    Molecule dst;
    dst.Name = Src.Name;
    dst.Dimension = Src.Dimension;
    dst.CoordUnit = Src.CoordUnit;
    dst.ChiralFlag = Src.ChiralFlag;
    std::vector<std::int32_t> from(static_cast<std::size_t>(n));
    for (std::int32_t a = 0; a < n; ++a)
        from[static_cast<std::size_t>(to[static_cast<std::size_t>(a)])] = a;
    for (std::int32_t i = 0; i < n; ++i) {
        MolAtom at = Src.Atom(from[static_cast<std::size_t>(i)]);
        at.Flags = static_cast<std::uint8_t>(at.Flags & ~kAtomHasLabel);
        dst.AddAtom(at);
        const std::string_view label = Src.AtomLabel(from[static_cast<std::size_t>(i)]);
        if (!label.empty()) dst.SetAtomLabel(i, label);
    }
    for (const std::int32_t b : bonds) {
        const MolBond& bond = Src.Bond(b);
        dst.AddBond(to[static_cast<std::size_t>(bond.A)], to[static_cast<std::size_t>(bond.B)],
                    bond.Order, bond.Stereo);
    }
    dst.UpdateAdjacency();
    for (std::int32_t a = 0; a < n; ++a) {
        const AtomStereo s = Src.Atom(a).Stereo;
        const std::int32_t na = to[static_cast<std::size_t>(a)];
        std::vector<std::int32_t> before, after;  // the neighbours, as new numbers
        if (s == AtomStereo::Odd || s == AtomStereo::Even) {
            for (std::int32_t k = 0; k < Src.Degree(a); ++k)
                before.push_back(to[static_cast<std::size_t>(Src.Neighbor(a, k))]);
            // Ordered by old numbers, then by new ones.
            std::sort(before.begin(), before.end(), [&](std::int32_t x, std::int32_t y) {
                return from[static_cast<std::size_t>(x)] < from[static_cast<std::size_t>(y)];
            });
            after = before;
            std::sort(after.begin(), after.end());
        } else if (s == AtomStereo::Anticlockwise || s == AtomStereo::Clockwise) {
            for (std::int32_t k = 0; k < Src.Degree(a); ++k)
                before.push_back(to[static_cast<std::size_t>(Src.Neighbor(a, k))]);
            for (std::int32_t k = 0; k < dst.Degree(na); ++k) after.push_back(dst.Neighbor(na, k));
        }
        if (!before.empty() && OddPermutation(before, after))
            dst.Atom(na).Stereo = MirroredStereo(s);
    }
    return dst;
}

}  // namespace qel::testing_smiles
