// Characteristic X-ray emission lines (K, L, M) for energy-dispersive analysis.
#include <qel/elements.h>
#include <qel/support.h>

#include <array>
#include <cstddef>

namespace qel {
namespace {

constexpr std::int32_t kFirstXRayElement = 4;  // beryllium
constexpr std::int32_t kLastXRayElement = 92;  // uranium
constexpr std::size_t kMaxXRayLines = 184;

struct XRayLines {
    double K;
    double L;
    double M;
};

// K, L and M line energies in keV for atomic numbers 4..92; 0 where there is no line.
constexpr std::array<XRayLines, kLastXRayElement - kFirstXRayElement + 1> kXRayLines = {{
    {0.110, 0.0, 0.0},     // 4 Be
    {0.183, 0.0, 0.0},     // 5 B
    {0.277, 0.0, 0.0},     // 6 C
    {0.392, 0.0, 0.0},     // 7 N
    {0.525, 0.0, 0.0},     // 8 O
    {0.677, 0.0, 0.0},     // 9 F
    {0.848, 0.0, 0.0},     // 10 Ne
    {1.041, 0.0, 0.0},     // 11 Na
    {1.253, 0.0, 0.0},     // 12 Mg
    {1.486, 0.0, 0.0},     // 13 Al
    {1.739, 0.0, 0.0},     // 14 Si
    {2.013, 0.0, 0.0},     // 15 P
    {2.307, 0.0, 0.0},     // 16 S
    {2.621, 0.0, 0.0},     // 17 Cl
    {2.957, 0.0, 0.0},     // 18 Ar
    {3.312, 0.0, 0.0},     // 19 K
    {3.690, 0.0, 0.0},     // 20 Ca
    {4.088, 0.395, 0.0},   // 21 Sc
    {4.508, 0.452, 0.0},   // 22 Ti
    {4.949, 0.511, 0.0},   // 23 V
    {5.411, 0.573, 0.0},   // 24 Cr
    {5.894, 0.637, 0.0},   // 25 Mn
    {6.398, 0.705, 0.0},   // 26 Fe
    {6.924, 0.776, 0.0},   // 27 Co
    {7.471, 0.851, 0.0},   // 28 Ni
    {8.040, 0.930, 0.0},   // 29 Cu
    {8.630, 1.012, 0.0},   // 30 Zn
    {9.241, 1.098, 0.0},   // 31 Ga
    {9.874, 1.188, 0.0},   // 32 Ge
    {10.530, 1.282, 0.0},  // 33 As
    {11.207, 1.379, 0.0},  // 34 Se
    {11.907, 1.480, 0.0},  // 35 Br
    {12.631, 1.586, 0.0},  // 36 Kr
    {13.373, 1.694, 0.0},  // 37 Rb
    {14.140, 1.806, 0.0},  // 38 Sr
    {14.931, 1.922, 0.0},  // 39 Y
    {15.744, 2.042, 0.0},  // 40 Zr
    {16.581, 2.166, 0.0},  // 41 Nb
    {17.441, 2.293, 0.0},  // 42 Mo
    {18.325, 2.424, 0.0},  // 43 Tc
    {19.233, 2.558, 0.0},  // 44 Ru
    {0.0, 2.696, 0.0},     // 45 Rh
    {0.0, 2.838, 0.0},     // 46 Pd
    {0.0, 2.984, 0.0},     // 47 Ag
    {0.0, 3.133, 0.0},     // 48 Cd
    {0.0, 3.286, 0.368},   // 49 In
    {0.0, 3.443, 0.691},   // 50 Sn
    {0.0, 3.604, 0.733},   // 51 Sb
    {0.0, 3.769, 0.778},   // 52 Te
    {0.0, 3.937, 0.0},     // 53 I
    {0.0, 4.109, 0.0},     // 54 Xe
    {0.0, 4.286, 0.0},     // 55 Cs
    {0.0, 4.465, 0.972},   // 56 Ba
    {0.0, 4.650, 0.833},   // 57 La
    {0.0, 4.839, 0.883},   // 58 Ce
    {0.0, 5.033, 0.929},   // 59 Pr
    {0.0, 5.229, 0.978},   // 60 Nd
    {0.0, 5.432, 0.0},     // 61 Pm
    {0.0, 5.635, 1.081},   // 62 Sm
    {0.0, 5.845, 1.131},   // 63 Eu
    {0.0, 6.056, 1.185},   // 64 Gd
    {0.0, 6.272, 1.240},   // 65 Tb
    {0.0, 6.494, 1.293},   // 66 Dy
    {0.0, 6.719, 1.347},   // 67 Ho
    {0.0, 6.947, 1.405},   // 68 Er
    {0.0, 7.179, 1.462},   // 69 Tm
    {0.0, 7.414, 1.521},   // 70 Yb
    {0.0, 7.654, 1.581},   // 71 Lu
    {0.0, 7.898, 1.644},   // 72 Hf
    {0.0, 8.145, 1.709},   // 73 Ta
    {0.0, 8.396, 1.774},   // 74 W
    {0.0, 8.651, 1.842},   // 75 Re
    {0.0, 8.910, 1.914},   // 76 Os
    {0.0, 9.174, 1.977},   // 77 Ir
    {0.0, 9.441, 2.048},   // 78 Pt
    {0.0, 9.712, 2.120},   // 79 Au
    {0.0, 9.987, 2.195},   // 80 Hg
    {0.0, 10.267, 2.267},  // 81 Tl
    {0.0, 10.550, 2.342},  // 82 Pb
    {0.0, 10.837, 2.419},  // 83 Bi
    {0.0, 11.129, 0.0},    // 84 Po
    {0.0, 11.425, 0.0},    // 85 At
    {0.0, 11.725, 0.0},    // 86 Rn
    {0.0, 12.029, 0.0},    // 87 Fr
    {0.0, 12.340, 0.0},    // 88 Ra
    {0.0, 12.650, 0.0},    // 89 Ac
    {0.0, 12.967, 2.991},  // 90 Th
    {0.0, 13.288, 3.077},  // 91 Pa
    {0.0, 13.612, 3.164},  // 92 U
}};

}  // namespace

std::int32_t GetEDXLines(std::int32_t AtNum, double& KLine, double& LLine, double& MLine) noexcept {
    KLine = 0.0;
    LLine = 0.0;
    MLine = 0.0;
    if (AtNum < kFirstXRayElement || AtNum > kLastXRayElement) return -1;
    const auto& lines = kXRayLines[static_cast<std::size_t>(AtNum - kFirstXRayElement)];
    KLine = lines.K;
    LLine = lines.L;
    MLine = lines.M;
    return (KLine > 0.0) + (LLine > 0.0) + (MLine > 0.0);
}

std::int32_t GetEDXLines(double LowerBound, double UpperBound, TDoubleArray& Energies,
                         TIntArray& AtNums) {
    Energies.clear();
    AtNums.clear();
    Energies.reserve(kMaxXRayLines);
    AtNums.reserve(kMaxXRayLines);
    for (std::int32_t z = kFirstXRayElement; z <= kLastXRayElement; ++z) {
        const auto& lines = kXRayLines[static_cast<std::size_t>(z - kFirstXRayElement)];
        for (const double e : {lines.K, lines.L, lines.M}) {
            if (e > 0.0 && LowerBound <= e && e <= UpperBound) {
                Energies.push_back(e);
                AtNums.push_back(z);
            }
        }
    }

    // Ascending by energy; Index[p] is the 1-based former position of the line now at p.
    TIntArray index;
    SortArray(true, Energies, index);
    const TIntArray unsorted = AtNums;
    for (std::size_t p = 0; p < AtNums.size() && p < index.size(); ++p) {
        const std::int32_t from = index[p] - 1;
        if (from >= 0 && static_cast<std::size_t>(from) < unsorted.size()) {
            AtNums[p] = unsorted[static_cast<std::size_t>(from)];
        }
    }
    return static_cast<std::int32_t>(Energies.size());
}

}  // namespace qel
