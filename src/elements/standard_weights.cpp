// Current IUPAC standard atomic weights, and the group and period of an element as IUPAC
// numbers them.
#include <qel/elements.h>

#include <array>

namespace qel {

namespace {

// Standard atomic weights of the IUPAC Commission on Isotopic Abundances and Atomic Weights
// (CIAAW, "Standard atomic weights of the elements 2021", Pure Appl. Chem. 94 (2022) 573,
// and the values current on ciaaw.org). For the elements whose standard weight is an
// interval the conventional value of the same table is used (H 1.008, C 12.011, ...).
// 0 for the elements without a standard atomic weight (no stable isotope with a
// characteristic terrestrial composition).
constexpr std::array<double, NumElements + 1> kStandardWeight{
    0.0,     1.008,        4.002602, 6.94,        9.0121831, 10.81,      12.011,  14.007,
    15.999,  18.998403162, 20.1797,  22.98976928, 24.305,    26.9815384, 28.085,  30.973761998,
    32.06,   35.45,        39.95,    39.0983,     40.078,    44.955907,  47.867,  50.9415,
    51.9961, 54.938043,    55.845,   58.933194,   58.6934,   63.546,     65.38,   69.723,
    72.630,  74.921595,    78.971,   79.904,      83.798,    85.4678,    87.62,   88.905838,
    91.222,  92.90637,     95.95,    0.0,         101.07,    102.90549,  106.42,  107.8682,
    112.414, 114.818,      118.710,  121.760,     127.60,    126.90447,  131.293, 132.90545196,
    137.327, 138.90547,    140.116,  140.90766,   144.242,   0.0,        150.36,  151.964,
    157.249, 158.925354,   162.500,  164.930329,  167.259,   168.934219, 173.045, 174.9668,
    178.486, 180.94788,    183.84,   186.207,     190.23,    192.217,    195.084, 196.966570,
    200.592, 204.38,       207.2,    208.98040,   0.0,       0.0,        0.0,     0.0,
    0.0,     0.0,          232.0377, 231.03588,   238.02891, 0.0,        0.0,     0.0,
    0.0,     0.0,          0.0,      0.0,         0.0,       0.0,        0.0,     0.0,
};

// Atomic numbers of the noble gases, which close the periods.
constexpr std::array<std::int32_t, 7> kPeriodEnd{2, 10, 18, 36, 54, 86, 118};

}  // namespace

double StandardAtomicWeight(std::int32_t AtNum) noexcept {
    if (AtNum < 1 || AtNum > NumElements) return 0.0;
    return kStandardWeight[static_cast<std::size_t>(AtNum)];
}

std::int32_t ElementPeriod(std::int32_t AtNum) noexcept {
    if (AtNum < 1 || AtNum > NumElements) return 0;
    std::int32_t period = 1;
    while (AtNum > kPeriodEnd[static_cast<std::size_t>(period - 1)]) ++period;
    return period;
}

std::int32_t ElementGroup(std::int32_t AtNum) noexcept {
    const std::int32_t period = ElementPeriod(AtNum);
    if (period == 0) return 0;
    if (AtNum == 1) return 1;
    if (AtNum == 2) return 18;
    const std::int32_t end = kPeriodEnd[static_cast<std::size_t>(period - 1)];
    const std::int32_t start = kPeriodEnd[static_cast<std::size_t>(period - 2)] + 1;
    const std::int32_t fromStart = AtNum - start;  // 0 for the alkali metal
    const std::int32_t fromEnd = end - AtNum;      // 0 for the noble gas
    if (fromStart < 2) return fromStart + 1;
    if (fromEnd < 16) return 18 - fromEnd;
    return 3;  // the lanthanoids and actinoids stand in group 3
}

}  // namespace qel
