// Structure comparison: which kinds of stored data differ between two tables.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <qel/analysis.h>
#include <qel/ctab.h>

#include "support/ascii.h"

namespace qel {

namespace {

// Exact single-precision equality; two NaNs count as the same stored value, so that a table
// always equals itself.
bool SameCoord(float a, float b) noexcept { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

// Builds a mask with one cd* bit for each kind of stored data that differs, so 0 means the tables
// match in every field compared. A bit, once set, stays set. Names are compared letter by letter
// in ASCII without regard to case.
std::uint16_t TCTab::CompareWith(const TCTab& Other) const noexcept {
    std::uint16_t bits = 0;
    if (NAtoms != Other.NAtoms) bits |= cdNAtoms;
    if (!detail::AsciiEqualNoCase(StrucName, Other.StrucName)) bits |= cdStrucName;
    if (CoordUnit != Other.CoordUnit) bits |= cdCoordUnit;
    if (FCASNr != Other.FCASNr) bits |= cdCASNr;

    // Entries beyond a table's NAtoms compare as cleared entries.
    const CTElem cleared{};
    const std::int32_t na = AtomsInTable();
    const std::int32_t nb = Other.AtomsInTable();
    // The loop runs to MaxAtoms, not to the larger count. For example, with na = 3 and nb = 5,
    // entries 4 and 5 of Other are checked against cleared entries, so any stored AtNum there sets
    // cdAtNum. Entries beyond both counts always match.
    for (std::int32_t i = 1; i <= MaxAtoms; ++i) {
        const CTElem& a = i <= na ? FAtoms[i] : cleared;
        const CTElem& b = i <= nb ? Other.FAtoms[i] : cleared;
        if (a.AtNum != b.AtNum) bits |= cdAtNum;
        if (a.AtWeight != b.AtWeight) bits |= cdAtWeight;
        if (a.AtFlag != b.AtFlag) bits |= cdAtFlag;
        if (a.Attrib != b.Attrib) bits |= cdAttrib;
        if (a.Charge != b.Charge) bits |= cdCharge;
        if (!SameCoord(a.Coords[1], b.Coords[1])) bits |= cdCoordX;
        if (!SameCoord(a.Coords[2], b.Coords[2])) bits |= cdCoordY;
        if (!SameCoord(a.Coords[3], b.Coords[3])) bits |= cdCoordZ;
        for (std::int32_t j = 1; j <= MaxConn; ++j) {
            if (a.ConnTo[j] != b.ConnTo[j]) bits |= cdConnTo;
            if (a.TypConn[j] != b.TypConn[j]) bits |= cdTypConn;
        }
    }
    return bits;
}

// Bit k yields kNames[k], so the names come out in bit order; bits 14 and 15 name nothing. For
// example, Bits = 5 gives {"NAtoms", "CoordUnit"}.
std::vector<std::string> CompareDiffNames(std::uint16_t Bits) {
    static constexpr const char* kNames[14] = {"NAtoms",   "StrucName", "CoordUnit", "CASNr",
                                               "AtNum",    "AtWeight",  "AtFlag",    "Attrib",
                                               "Charge",   "X",         "Y",         "Z",
                                               "ConnTo",   "TypConn"};
    std::vector<std::string> names;
    for (int k = 0; k < 14; ++k) {
        if (Bits & (1u << k)) names.emplace_back(kNames[k]);
    }
    return names;
}

}  // namespace qel
