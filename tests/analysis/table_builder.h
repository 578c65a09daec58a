// Small structures for the analysis tests, built atom by atom: "C C O" with bonds
// {{1, 2, 1}, {2, 3, 2}} is acetaldehyde's heavy-atom skeleton.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <qel/ctab.h>

namespace qel::testing {

struct Bond {
    std::int32_t a, b;
    std::uint8_t type;
};

inline std::uint8_t SymbolNumber(const std::string& s) {
    static const std::pair<const char*, std::uint8_t> table[] = {
        {"H", 1},   {"B", 5},   {"C", 6},   {"N", 7},   {"O", 8},  {"F", 9},   {"Na", 11},
        {"Si", 14}, {"P", 15},  {"S", 16},  {"Cl", 17}, {"As", 33}, {"Br", 35}, {"Sn", 50},
        {"I", 53},  {"R", 0}};
    for (const auto& [sym, z] : table) {
        if (s == sym) return z;
    }
    return 0;
}

// Appends the atoms (element symbols separated by blanks; "N+" carries charge +1) and
// connects the bonds on both sides.
inline void Build(TCTab& t, const std::string& atoms, const std::vector<Bond>& bonds) {
    std::istringstream in(atoms);
    std::string sym;
    while (in >> sym) {
        CTElem e;
        if (!sym.empty() && (sym.back() == '+' || sym.back() == '-')) {
            e.Charge = sym.back() == '+' ? 1 : -1;
            sym.pop_back();
        }
        e.AtNum = SymbolNumber(sym);
        t.AddAtom(e);
    }
    for (const auto& b : bonds) t.MakeConnection(b.a, b.b, b.type);
}

// A ring of n atoms 1..n with the given bond types, alternating when two are given.
inline std::vector<Bond> Ring(std::int32_t first, std::int32_t n, std::uint8_t t1,
                              std::uint8_t t2) {
    std::vector<Bond> bonds;
    for (std::int32_t k = 0; k < n; ++k) {
        bonds.push_back({first + k, first + (k + 1) % n, (k % 2 == 0) ? t1 : t2});
    }
    return bonds;
}

inline std::vector<Bond> operator+(std::vector<Bond> a, const std::vector<Bond>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace qel::testing
