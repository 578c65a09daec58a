// Isotope masses by atomic number and mass number.
#include <qel/elements.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace qel {
namespace {

struct IsotopeRange {
    std::uint8_t First;    // lowest mass number in the table
    std::uint8_t Count;    // isotopes from First on, one per mass number
    std::uint16_t Offset;  // index of the first one in kIsotopeMasses
};

#include "isotope_table.inc"

}  // namespace

double IsotopeMass(std::int32_t AtNum, std::int32_t MassNum) noexcept {
    if (AtNum < 1 || AtNum > NumElements) return 0.0;
    const IsotopeRange& r = kIsotopeRanges[static_cast<std::size_t>(AtNum)];
    const std::int32_t k = MassNum - r.First;
    if (k < 0 || k >= r.Count) return 0.0;
    return kIsotopeMasses[static_cast<std::size_t>(r.Offset + k)];
}

}  // namespace qel
