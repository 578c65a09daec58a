// Small hand-made structures for the ring and substructure tests.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <qel/ctab.h>

namespace qel::test {

// Atom numbers are 1-based. The fixtures use type 1 for single bonds and type 2 for the drawn
// double bonds.
struct BondSpec {
    std::int32_t a, b, type;
};

// A table with the given atomic numbers (atoms 1..n) and bonds entered on both sides.
inline std::unique_ptr<TCTab> MakeMol(const std::vector<std::uint8_t>& atoms,
                                      const std::vector<BondSpec>& bonds) {
    // Atoms are appended in order, so the i-th entry becomes atom i.
    auto mol = std::make_unique<TCTab>();
    for (std::uint8_t z : atoms) {
        CTElem atom;
        atom.AtNum = z;
        mol->AddAtom(atom);
    }
    // Bonds are made only after all atoms exist, so every endpoint already names a real atom.
    for (const auto& b : bonds) mol->MakeConnection(b.a, b.b, static_cast<std::uint8_t>(b.type));
    return mol;
}

// All atoms have atomic number 6; n = 0 gives an empty table.
inline std::unique_ptr<TCTab> Carbons(std::int32_t n, const std::vector<BondSpec>& bonds) {
    return MakeMol(std::vector<std::uint8_t>(static_cast<std::size_t>(n), 6), bonds);
}

// A ring of n carbons 1..n with single bonds.
inline std::vector<BondSpec> RingBonds(std::int32_t n, std::int32_t first = 1, std::int32_t type = 1) {
    std::vector<BondSpec> bonds;
    // The modulo closes the ring. For example, n = 3 and first = 4 give bonds 4-5, 5-6 and 6-4.
    for (std::int32_t i = 0; i < n; ++i) bonds.push_back({first + i, first + (i + 1) % n, type});
    return bonds;
}

// a is taken by value, so the caller's list is left unchanged; this is used to add chords or extra
// pieces to a ring.
inline std::vector<BondSpec> Join(std::vector<BondSpec> a, const std::vector<BondSpec>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::unique_ptr<TCTab> Benzene() {
    // Six ring bonds, alternating double and single.
    return Carbons(6, {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}});
}
inline std::unique_ptr<TCTab> Toluene() {
    // The benzene ring plus atom 7 bonded to atom 1.
    return Carbons(7, {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {1, 7, 1}});
}
// Fusion atoms 1 and 6.
inline std::unique_ptr<TCTab> Naphthalene() {
    // The two six-rings are 1..6 and 1,6,7,8,9,10, and they share bond 6-1.
    return Carbons(10, {{1, 2, 1}, {2, 3, 2}, {3, 4, 1}, {4, 5, 2}, {5, 6, 1}, {6, 1, 2},
                        {6, 7, 1}, {7, 8, 2}, {8, 9, 1}, {9, 10, 2}, {10, 1, 1}});
}
// Bridgeheads 1 and 4, one-atom bridge 7.
inline std::unique_ptr<TCTab> Norbornane() {
    // The six-ring plus the path 1-7-4 gives two five-rings: 1,2,3,4,7 and 4,5,6,1,7.
    return Carbons(7, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1},
                       {1, 7, 1}, {7, 4, 1}});
}
// Spiro atom 1.
inline std::unique_ptr<TCTab> SpiroDecane() {
    return Carbons(10, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 1, 1}, {1, 6, 1},
                        {6, 7, 1}, {7, 8, 1}, {8, 9, 1}, {9, 10, 1}, {10, 1, 1}});
}
inline std::unique_ptr<TCTab> Cubane() {
    // Two squares, 1-4 and 5-8, linked by four rungs: 8 atoms and 12 bonds, so five independent
    // rings.
    return Carbons(8, {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}, {5, 6, 1}, {6, 7, 1},
                       {7, 8, 1}, {8, 5, 1}, {1, 5, 1}, {2, 6, 1}, {3, 7, 1}, {4, 8, 1}});
}
// Alprazolam's heavy-atom skeleton (Kekule bonds): triazole, chlorobenzene, diazepine, phenyl.
inline std::unique_ptr<TCTab> Alprazolam() {
    // Atom 11 (atomic number 17) hangs on atom 10. The last four pairs close the rings.
    return MakeMol({6, 6, 7, 7, 6, 7, 6, 6, 6, 6, 17, 6, 6, 6, 6, 6, 6, 6, 6, 6, 7, 6},
                   {{1, 2, 1},   {2, 3, 2},   {3, 4, 1},   {4, 5, 2},   {5, 6, 1},
                    {6, 7, 1},   {7, 8, 2},   {8, 9, 1},   {9, 10, 2},  {10, 11, 1},
                    {10, 12, 1}, {12, 13, 2}, {13, 14, 1}, {14, 15, 1}, {15, 16, 2},
                    {16, 17, 1}, {17, 18, 2}, {18, 19, 1}, {19, 20, 2}, {14, 21, 2},
                    {21, 22, 1}, {6, 2, 1},   {13, 7, 1},  {20, 15, 1}, {22, 5, 1}});
}

}  // namespace qel::test
