// Shared by the differential and round-trip fuzz targets: field-by-field comparison of two
// connection tables that stops the run (abort) at the first difference, with a description.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <qel/ctab.h>
#include <qel/io.h>

namespace qel_fuzz {

[[noreturn]] inline void Disagree(const std::string& what) {
    std::fprintf(stderr, "disagreement: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool ok, const std::string& what) {
    if (!ok) Disagree(what);
}

// Which parts of a table a path keeps.
struct Keep {
    bool Name = true;
    bool Cas = true;
    bool Attrib = true;
    bool Flag = true;
    int Axes = 3;              // coordinate axes compared
    float CoordTolerance = 0;  // absolute difference allowed per coordinate
    // Neighbour lists slot for slot; otherwise the same neighbours with the same bond types in
    // any order.
    bool SlotOrder = true;
};

// Atom X's (neighbour, bond type) pairs, sorted.
inline std::array<std::pair<int, int>, qel::MaxConn> SortedNeighbours(const qel::CTElem& x) {
    std::array<std::pair<int, int>, qel::MaxConn> out{};
    for (int k = 1; k <= qel::MaxConn; ++k) out[k - 1] = {x.ConnTo[k], x.TypConn[k]};
    std::sort(out.begin(), out.end());
    return out;
}

inline void CompareTables(const qel::TCTab& a, const qel::TCTab& b, const Keep& keep,
                          const std::string& where) {
    Check(a.NAtoms == b.NAtoms, where + ": atom count " + std::to_string(a.NAtoms) + " vs " +
                                    std::to_string(b.NAtoms));
    if (keep.Name) Check(a.StrucName == b.StrucName, where + ": name");
    if (keep.Cas) Check(a.CASNrValue() == b.CASNrValue(), where + ": CAS number");
    for (int i = 1; i <= a.AtomsInTable(); ++i) {
        const qel::CTElem& x = a.AtomRef(i);
        const qel::CTElem& y = b.AtomRef(i);
        const std::string at = where + ": atom " + std::to_string(i) + " ";
        const auto same = [&](int p, int q, const std::string& field) {
            Check(p == q, at + field + " " + std::to_string(p) + " vs " + std::to_string(q));
        };
        same(x.AtNum, y.AtNum, "element");
        same(x.AtWeight, y.AtWeight, "mass");
        same(x.Charge, y.Charge, "charge");
        if (keep.Flag) same(x.AtFlag, y.AtFlag, "flag");
        if (keep.Attrib) same(x.Attrib, y.Attrib, "attributes");
        if (keep.SlotOrder) {
            for (int k = 1; k <= qel::MaxConn; ++k) {
                same(x.ConnTo[k], y.ConnTo[k], "neighbour slot " + std::to_string(k));
                same(x.TypConn[k], y.TypConn[k], "bond type slot " + std::to_string(k));
            }
        } else {
            const auto p = SortedNeighbours(x), q = SortedNeighbours(y);
            for (int k = 0; k < qel::MaxConn; ++k) {
                same(p[k].first, q[k].first, "neighbour " + std::to_string(k + 1) + " in order");
                same(p[k].second, q[k].second, "bond type " + std::to_string(k + 1) + " in order");
            }
        }
        for (int d = 1; d <= keep.Axes; ++d) {
            const float p = x.Coords[d], q = y.Coords[d];
            Check(p == q || std::fabs(p - q) <= keep.CoordTolerance,
                  at + "coordinate " + std::to_string(d) + ": " + std::to_string(p) + " vs " +
                      std::to_string(q));
        }
    }
}

}  // namespace qel_fuzz
