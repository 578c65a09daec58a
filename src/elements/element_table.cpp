// Element tables and their lookups by atomic number and by symbol.
#include <qel/elements.h>

#include <array>
#include <cstddef>

#include "support/ascii.h"

namespace qel {
namespace {

// One row of the element table: symbol, lower-case English name, the integer mass, an exact mass
// and a chemical weight, the outer-electron count and the configuration written with a bracketed
// noble-gas core. The record at index 0 has empty strings and zeros, so any lookup that falls back
// to it returns "" or 0.
struct ElementRec {
    std::string_view Symb;
    std::string_view Name;
    std::int32_t NominalMass;
    double ExactMass;
    double ChemWeight;
    std::uint8_t OuterElectrons;
    std::string_view ShortConfig;
};

// Indexed by atomic number; entry 0 is the empty "no element".
constexpr std::array<ElementRec, NumElements + 1> kElements = {{
    {"", "", 0, 0.0, 0.0, 0, ""},                                              // 0
    {"H", "hydrogen", 1, 1.007825, 1.00797, 1, "1s1"},                         // 1
    {"He", "helium", 4, 4.002603, 4.0026, 2, "1s2"},                           // 2
    {"Li", "litium", 7, 7.016005, 6.939, 1, "[He] 2s1"},                       // 3
    {"Be", "beryllium", 9, 9.012183, 9.0122, 2, "[He] 2s2"},                   // 4
    {"B", "boron", 11, 11.009305, 10.811, 3, "[He] 2s2 2p1"},                  // 5
    {"C", "carbon", 12, 12.0, 12.01115, 4, "[He] 2s2 2p2"},                    // 6
    {"N", "nitrogen", 14, 14.003074, 14.0067, 5, "[He] 2s2 2p3"},              // 7
    {"O", "oxygen", 16, 15.994915, 15.9994, 6, "[He] 2s2 2p4"},                // 8
    {"F", "flourine", 19, 18.998405, 18.9984, 7, "[He] 2s2 2p5"},              // 9
    {"Ne", "neon", 20, 19.99244, 20.183, 8, "[He] 2s2 2p6"},                   // 10
    {"Na", "sodium", 23, 22.98977, 22.9898, 1, "[Ne] 3s1"},                    // 11
    {"Mg", "magnesium", 24, 23.985044, 24.312, 2, "[Ne] 3s2"},                 // 12
    {"Al", "aluminum", 27, 26.981541, 26.9815, 3, "[Ne] 3s2 3p1"},             // 13
    {"Si", "silicon", 28, 27.976929, 28.086, 4, "[Ne] 3s2 3p2"},               // 14
    {"P", "phosphorus", 31, 30.973763, 30.9738, 5, "[Ne] 3s2 3p3"},            // 15
    {"S", "sulfur", 32, 31.972073, 32.064, 6, "[Ne] 3s2 3p4"},                 // 16
    {"Cl", "chlorine", 35, 34.968854, 35.453, 7, "[Ne] 3s2 3p5"},              // 17
    {"Ar", "argon", 40, 39.962384, 39.948, 8, "[Ne] 3s2 3p6"},                 // 18
    {"K", "potassium", 39, 38.963709, 39.102, 1, "[Ar] 4s1"},                  // 19
    {"Ca", "calcium", 40, 39.962592, 40.08, 2, "[Ar] 4s2"},                    // 20
    {"Sc", "scandium", 45, 44.955917, 44.956, 2, "[Ar] 3d1 4s2"},              // 21
    {"Ti", "titanium", 48, 47.947949, 47.9, 2, "[Ar] 3d2 4s2"},                // 22
    {"V", "vanadin", 51, 50.943964, 50.942, 2, "[Ar] 3d3 4s2"},                // 23
    {"Cr", "chromium", 52, 51.94051, 51.996, 1, "[Ar] 3d5 4s1"},               // 24
    {"Mn", "manganese", 55, 54.938046, 54.938, 2, "[Ar] 3d5 4s2"},             // 25
    {"Fe", "iron", 56, 55.934934, 55.847, 2, "[Ar] 3d6 4s2"},                  // 26
    {"Co", "cobalt", 59, 58.933188, 58.9332, 2, "[Ar] 3d7 4s2"},               // 27
    {"Ni", "nickel", 58, 57.935336, 58.71, 2, "[Ar] 3d8 4s2"},                 // 28
    {"Cu", "copper", 63, 62.92959, 63.54, 1, "[Ar] 3d10 4s1"},                 // 29
    {"Zn", "zinc", 64, 63.92914, 65.37, 2, "[Ar] 3d10 4s2"},                   // 30
    {"Ga", "gallium", 69, 68.92558, 69.72, 3, "[Ar] 3d10 4s2 4p1"},            // 31
    {"Ge", "germanium", 74, 73.921179, 72.59, 4, "[Ar] 3d10 4s2 4p2"},         // 32
    {"As", "arsenic", 75, 74.9216, 74.9216, 5, "[Ar] 3d10 4s2 4p3"},           // 33
    {"Se", "selenium", 80, 79.916525, 78.96, 6, "[Ar] 3d10 4s2 4p4"},          // 34
    {"Br", "bromine", 79, 78.918332, 79.909, 7, "[Ar] 3d10 4s2 4p5"},          // 35
    {"Kr", "krypton", 84, 83.911505, 83.8, 8, "[Ar] 3d10 4s2 4p6"},            // 36
    {"Rb", "rubidium", 85, 84.911799, 85.47, 1, "[Kr] 5s1"},                   // 37
    {"Sr", "strontium", 88, 87.905628, 87.62, 2, "[Kr] 5s2"},                  // 38
    {"Y", "yttrium", 89, 88.905867, 88.905, 2, "[Kr] 4d1 5s2"},                // 39
    {"Zr", "zirconium", 90, 89.904711, 91.22, 2, "[Kr] 4d2 5s2"},              // 40
    {"Nb", "niobium", 93, 92.90638, 92.906, 1, "[Kr] 4d4 5s1"},                // 41
    {"Mo", "molybdenum", 98, 97.90541, 95.94, 1, "[Kr] 4d5 5s1"},              // 42
    {"Tc", "technetium", 97, 96.905, 0.0, 2, "[Kr] 4d6 5s1"},                  // 43
    {"Ru", "ruthenium", 102, 101.904348, 101.07, 1, "[Kr] 4d7 5s1"},           // 44
    {"Rh", "rhodium", 103, 102.905512, 102.905, 1, "[Kr] 4d8 5s1"},            // 45
    {"Pd", "palladium", 106, 105.903487, 106.4, 0, "[Kr] 4d10"},               // 46
    {"Ag", "silver", 107, 106.905091, 107.87, 1, "[Kr] 4d10 5s1"},             // 47
    {"Cd", "cadmium", 114, 113.903367, 112.4, 2, "[Kr] 4d10 5s2"},             // 48
    {"In", "indium", 115, 114.903875, 114.82, 3, "[Kr] 4d10 5s2 5p1"},         // 49
    {"Sn", "tin", 120, 119.902207, 118.69, 4, "[Kr] 4d10 5s2 5p2"},            // 50
    {"Sb", "antimony", 121, 120.903822, 121.75, 5, "[Kr] 4d10 5s2 5p3"},       // 51
    {"Te", "tellurium", 130, 129.906232, 127.6, 6, "[Kr] 4d10 5s2 5p4"},       // 52
    {"I", "iodine", 127, 126.904476, 126.9044, 7, "[Kr] 4d10 5s2 5p5"},        // 53
    {"Xe", "xenon", 132, 131.904157, 131.3, 8, "[Kr] 4d10 5s2 5p6"},           // 54
    {"Cs", "cesium", 133, 132.905436, 132.905, 1, "[Xe] 6s1"},                 // 55
    {"Ba", "barium", 138, 137.905235, 137.34, 2, "[Xe] 6s2"},                  // 56
    {"La", "lanthanum", 139, 138.906403, 138.91, 2, "[Xe] 5d1 6s2"},           // 57
    {"Ce", "cerium", 140, 139.905484, 140.12, 2, "[Xe] 4f2 6s2"},              // 58
    {"Pr", "praseodymium", 141, 140.907698, 140.907, 2, "[Xe] 4f3 6s2"},       // 59
    {"Nd", "neodymium", 142, 141.907766, 144.24, 2, "[Xe] 4f4 6s2"},           // 60
    {"Pm", "prometium", 145, 144.907, 0.0, 2, "[Xe] 4f5 6s2"},                 // 61
    {"Sm", "samarium", 152, 151.919755, 150.35, 2, "[Xe] 4f6 6s2"},            // 62
    {"Eu", "europium", 153, 152.92126, 151.96, 2, "[Xe] 4f7 6s2"},             // 63
    {"Gd", "gadolinium", 158, 157.924123, 157.25, 2, "[Xe] 4f7 5d1 6s2"},      // 64
    {"Tb", "terbium", 159, 158.925386, 158.924, 2, "[Xe] 4f9 6s2"},            // 65
    {"Dy", "dysprosium", 164, 163.929218, 162.5, 2, "[Xe] 4f10 6s2"},          // 66
    {"Ho", "holmium", 165, 164.930357, 164.93, 2, "[Xe] 4f11 6s2"},            // 67
    {"Er", "erbium", 166, 165.930324, 167.26, 2, "[Xe] 4f12 6s2"},             // 68
    {"Tm", "thulium", 169, 168.934245, 168.934, 2, "[Xe] 4f13 6s2"},           // 69
    {"Yb", "ytterbium", 174, 173.938881, 173.04, 2, "[Xe] 4f14 6s2"},          // 70
    {"Lu", "lutetium", 175, 174.940796, 174.97, 2, "[Xe] 4f14 5d1 6s2"},       // 71
    {"Hf", "hafnium", 180, 179.946575, 178.49, 2, "[Xe] 4f14 5d2 6s2"},        // 72
    {"Ta", "tantalum", 181, 180.948028, 180.948, 2, "[Xe] 4f14 5d3 6s2"},      // 73
    {"W", "tungsten", 184, 183.950975, 183.85, 2, "[Xe] 4f14 5d4 6s2"},        // 74
    {"Re", "rhenium", 187, 186.955791, 186.2, 2, "[Xe] 4f14 5d5 6s2"},         // 75
    {"Os", "osmium", 192, 191.961514, 190.2, 2, "[Xe] 4f14 5d6 6s2"},          // 76
    {"Ir", "iridium", 193, 192.962964, 192.2, 2, "[Xe] 4f14 5d7 6s2"},         // 77
    {"Pt", "platinum", 195, 194.964804, 195.09, 1, "[Xe] 4f14 5d9 6s1"},       // 78
    {"Au", "gold", 197, 196.966548, 196.967, 1, "[Xe] 4f14 5d10 6s1"},         // 79
    {"Hg", "mercury", 202, 201.970643, 200.59, 2, "[Xe] 4f14 5d10 6s2"},       // 80
    {"Tl", "thallium", 205, 204.974438, 204.37, 3, "[Xe] 4f14 5d10 6s2 6p1"},  // 81
    {"Pb", "lead", 208, 207.976658, 207.19, 4, "[Xe] 4f14 5d10 6s2 6p2"},      // 82
    {"Bi", "bismuth", 209, 208.980401, 208.98, 5, "[Xe] 4f14 5d10 6s2 6p3"},   // 83
    {"Po", "polonium", 209, 208.9825, 0.0, 6, "[Xe] 4f14 5d10 6s2 6p4"},       // 84
    {"At", "astatine", 211, 210.9875, 0.0, 7, "[Xe] 4f14 5d10 6s2 6p5"},       // 85
    {"Rn", "radon", 222, 222.0175, 0.0, 8, "[Xe] 4f14 5d10 6s2 6p6"},          // 86
    {"Fr", "francium", 223, 223.0198, 0.0, 1, "[Rn] 7s1"},                     // 87
    {"Ra", "radium", 226, 226.0254, 0.0, 2, "[Rn] 7s2"},                       // 88
    {"Ac", "actinum", 227, 227.0278, 0.0, 2, "[Rn] 6d1 7s2"},                  // 89
    {"Th", "thorium", 232, 232.038074, 232.038, 2, "[Rn] 6d2 7s2"},            // 90
    {"Pa", "protactinium", 230, 230.0, 0.0, 2, "[Rn] 5f2 6d1 7s2"},            // 91
    {"U", "uranium", 238, 238.050816, 238.03, 2, "[Rn] 5f3 6d1 7s2"},          // 92
    {"Np", "neptunium", 237, 237.048, 0.0, 2, "[Rn] 5f4 6d1 7s2"},             // 93
    {"Pu", "plutonium", 244, 244.06, 0.0, 2, "[Rn] 5f6 7s2"},                  // 94
    {"Am", "americium", 243, 243.0614, 0.0, 2, "[Rn] 5f7 7s2"},                // 95
    {"Cm", "curium", 247, 247.07, 0.0, 2, "[Rn] 5f7 6d1 7s2"},                 // 96
    {"Bk", "berkelium", 247, 247.0702, 0.0, 2, "[Rn] 5f9 7s2"},                // 97
    {"Cf", "californium", 251, 251.079, 0.0, 2, "[Rn] 5f10 7s2"},              // 98
    {"Es", "einsteinium", 254, 254.0881, 0.0, 2, "[Rn] 5f11 7s2"},             // 99
    {"Fm", "fermium", 257, 257.093, 0.0, 2, "[Rn] 5f12 7s2"},                  // 100
    {"Md", "mendelevium", 257, 257.094, 0.0, 2, "[Rn] 5f13 7s2"},              // 101
    {"No", "nobelium", 255, 255.02, 0.0, 2, "[Rn] 5f14 7s2"},                  // 102
    {"Lr", "lawrencium", 256, 256.02, 0.0, 2, "[Rn] 5f14 6d1 7s2"},            // 103
}};

// Van der Waals radii in hundredths of an angstrom, atomic numbers 1..53 (0: no value).
constexpr std::int32_t kMaxVDWElement = 53;
// The table is filled by a lambda run at compile time. The array starts zeroed, so every element
// not set below (helium, lithium, the metals, and so on) keeps radius 0, which VDWRadius turns
// into 0.0.
constexpr std::array<std::int32_t, kMaxVDWElement + 1> kVDWRadius = [] {
    std::array<std::int32_t, kMaxVDWElement + 1> r{};
    r[1] = 120;   // H
    r[5] = 98;    // B
    r[6] = 180;   // C
    r[7] = 150;   // N
    r[8] = 140;   // O
    r[9] = 135;   // F
    r[14] = 138;  // Si
    r[15] = 190;  // P
    r[16] = 185;  // S
    r[17] = 180;  // Cl
    r[33] = 200;  // As
    r[34] = 200;  // Se
    r[35] = 195;  // Br
    r[51] = 220;  // Sb
    r[52] = 220;  // Te
    r[53] = 215;  // I
    return r;
}();

// The periodic grid, row by row: rows 0..6 are the periods, rows 7 and 8 the lanthanides and
// actinides from cerium and thorium on.
// clang-format off
constexpr std::array<std::uint8_t, PerSysRows * PerSysCols> kPerSysGrid = {
      1,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   2,
      3,   4,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   5,   6,   7,   8,   9,  10,
     11,  12,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  13,  14,  15,  16,  17,  18,
     19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,
     37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,
     55,  56,  57,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,
     87,  88,  89,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
      0,   0,   0,   0,  58,  59,  60,  61,  62,  63,  64,  65,  66,  67,  68,  69,  70,  71,
      0,   0,   0,   0,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99, 100, 101, 102, 103,
};
// clang-format on

// Symbol lookup: every symbol is one upper-case letter optionally followed by one lower-case
// letter, so (first - 'A') * 27 + (second ? second - 'a' + 1 : 0) indexes a 702-byte table.
constexpr std::size_t kSymbKeys = 26 * 27;

// Packs a symbol into a key from 0 to 701. For "Cl": ('C' - 'A') * 27 = 54, plus ('l' - 'a') + 1 =
// 12, gives 66; "C" alone gives 54. The largest key, "Zz", is 25 * 27 + 26 = 701. Callers must
// pass first in 'A'..'Z' and second as '\0' or in 'a'..'z'; any other character gives a key
// outside the table.
constexpr std::size_t SymbKey(char first, char second) {
    return static_cast<std::size_t>(first - 'A') * 27 +
           (second == '\0' ? 0 : static_cast<std::size_t>(second - 'a') + 1);
}

// Maps each symbol key to its atomic number. Keys that match no element stay 0, so a well-formed
// but unknown symbol such as "Xx" looks up to 0.
constexpr std::array<std::uint8_t, kSymbKeys> kSymbIndex = [] {
    std::array<std::uint8_t, kSymbKeys> index{};
    for (std::int32_t z = 1; z <= NumElements; ++z) {
        const auto s = kElements[static_cast<std::size_t>(z)].Symb;
        const std::size_t key = SymbKey(s[0], s.size() > 1 ? s[1] : '\0');
        // Only the first element with a given key is stored. A repeated symbol would leave the
        // later element unreachable, and the round-trip check in TablesConsistent then stops the
        // build.
        if (index[key] == 0) index[key] = static_cast<std::uint8_t>(z);
    }
    return index;
}();

// Inverse of the grid: storage position of each element's cell.
constexpr std::array<std::uint8_t, NumElements + 1> kPerSysPos = [] {
    // Elements that never appear in the grid keep position 0. TablesConsistent catches this,
    // because cell 0 holds hydrogen.
    std::array<std::uint8_t, NumElements + 1> pos{};
    // The loop walks backwards, so if a number appeared twice in the grid, its lowest position
    // would be the one that stays.
    for (std::size_t p = kPerSysGrid.size(); p-- > 0;) {
        if (kPerSysGrid[p] != 0) pos[kPerSysGrid[p]] = static_cast<std::uint8_t>(p);
    }
    return pos;
}();

// Run only inside the static_assert below, so a bad table entry stops compilation instead of
// showing up at run time. It checks symbol form, the symbol round trip through kSymbIndex, name
// and configuration lengths, and the grid round trip for every element from 1 to NumElements.
constexpr bool TablesConsistent() {
    for (std::int32_t z = 1; z <= NumElements; ++z) {
        const auto& e = kElements[static_cast<std::size_t>(z)];
        if (e.Symb.empty() || e.Symb.size() > 2) return false;
        if (e.Symb[0] < 'A' || e.Symb[0] > 'Z') return false;
        if (e.Symb.size() == 2 && (e.Symb[1] < 'a' || e.Symb[1] > 'z')) return false;
        // The symbol must look up to its own atomic number. This also rules out two elements
        // sharing one symbol, since the index keeps only the first.
        if (kSymbIndex[SymbKey(e.Symb[0], e.Symb.size() > 1 ? e.Symb[1] : '\0')] != z) {
            return false;
        }
        // Any name longer than 12 characters, or configuration longer than 22, fails the build.
        if (e.Name.size() > 12 || e.ShortConfig.size() > 22) return false;
        // Every element must sit in some grid cell. For example, if element 50 were missing, its
        // position would stay 0 and cell 0 holds 1, so the check fails.
        if (kPerSysGrid[kPerSysPos[static_cast<std::size_t>(z)]] != z) return false;
    }
    return true;
}
static_assert(TablesConsistent(), "element tables: malformed symbol, name or grid entry");

// Valid atomic numbers run from 1 to NumElements inclusive; 0 is the "no element" entry and is not
// counted as valid.
constexpr bool InTable(std::int32_t z) noexcept { return z >= 1 && z <= NumElements; }

// Any number outside 1..NumElements (0, negative, or 104 and up) maps to the empty record 0. This
// way every accessor below returns "" or 0 for such numbers instead of reading past the array.
const ElementRec& Elem(std::int32_t z) noexcept {
    return kElements[InTable(z) ? static_cast<std::size_t>(z) : 0];
}

// A bracketed noble-gas core and the orbitals it stands for, used by FullElectronConfig to write a
// configuration out in full.
struct CoreExpansion {
    std::string_view Marker;
    std::string_view Expansion;
};

// No marker is a prefix of another, so at most one of them can match the start of a configuration.
constexpr std::array<CoreExpansion, 6> kCores = {{
    {"[He]", "1s2"},
    {"[Ne]", "1s2 2s2 2p6"},
    {"[Ar]", "1s2 2s2 2p6 3s2 3p6"},
    {"[Kr]", "1s2 2s2 2p6 3s2 3p6 3d10 4s2 4p6"},
    {"[Xe]", "1s2 2s2 2p6 3s2 3p6 3d10 4s2 4p6 4d10 5s2 5p6"},
    {"[Rn]", "1s2 2s2 2p6 3s2 3p6 3d10 4s2 4p6 4d10 5s2 5p6 4f14 5d10 6s2 6p6"},
}};

}  // namespace

// Returns a copy of the symbol; an atomic number out of range gives an empty string.
std::string CElemSymb(std::int32_t AtNum) { return std::string(Elem(AtNum).Symb); }

// Returns the stored lower-case name, which FindElement compares typed text against; an atomic
// number out of range gives an empty string.
std::string CElemName(std::int32_t AtNum) { return std::string(Elem(AtNum).Name); }

// Strict-case lookup. "Cl" gives 17 through key 66, while "cl", "CL" and "C1" all return 0 before
// any lookup is made. A result of 0 always means no match.
std::int32_t AtomicNumber(std::string_view Symbol) noexcept {
    const std::size_t n = Symbol.size();
    if (n == 0 || n > 2) return 0;
    const char first = Symbol[0];
    if (first < 'A' || first > 'Z') return 0;
    char second = '\0';
    if (n == 2) {
        second = Symbol[1];
        if (second < 'a' || second > 'z') return 0;
    }
    return kSymbIndex[SymbKey(first, second)];
}

// Case-insensitive lookup: the first character is upper-cased and the second lower-cased, so "cL"
// and "CL" both become "Cl". The result then goes through the strict lookup, which rejects
// anything that still isn't a letter pair.
std::int32_t AtomicNumberAnyCase(std::string_view Symbol) noexcept {
    const std::size_t n = Symbol.size();
    if (n == 0 || n > 2) return 0;
    const char symbol[2] = {detail::AsciiUpper(Symbol[0]),
                            n == 2 ? detail::AsciiLower(Symbol[1]) : '\0'};
    // The two-character buffer has no terminator; the view is given the length n explicitly, so
    // for a one-letter symbol only symbol[0] is read.
    return AtomicNumber(std::string_view(symbol, n));
}

// Out-of-range numbers give 0.
std::int32_t IntAtWeight(std::int32_t AtNum) noexcept { return Elem(AtNum).NominalMass; }

// Out-of-range numbers give 0.0.
double ExactAtWeight(std::int32_t AtNum) noexcept { return Elem(AtNum).ExactMass; }

// Returns 0.0 both for out-of-range numbers and for elements whose entry holds 0.0, such as 43.
double ChemAtWeight(std::int32_t AtNum) noexcept { return Elem(AtNum).ChemWeight; }

double VDWRadius(std::int32_t AtNum) noexcept {
    // Only 1..53 have an array slot. Within that range, elements left unset also give 0.0, since
    // their stored radius is 0.
    if (AtNum < 1 || AtNum > kMaxVDWElement) return 0.0;
    // Hundredths to angstrom. Dividing by 100 gives the double nearest to the tabulated
    // value (1.4, not the 1.4000000000000001 that a product with 0.01 gives).
    return kVDWRadius[static_cast<std::size_t>(AtNum)] / 100.0;
}

// Both outputs are set to 0 first, and an invalid number leaves them at 0, 0. That is also
// hydrogen's cell, so callers must check the range themselves. For iron (26), which sits at grid
// row 3, column 7, the position is 3 * 18 + 7 = 61, so Col = 61 % 18 = 7 and Row = 61 / 18 = 3.
void PerSysCoord(std::int32_t AtNum, std::int32_t& Col, std::int32_t& Row) noexcept {
    Col = 0;
    Row = 0;
    if (!InTable(AtNum)) return;
    const std::int32_t p = kPerSysPos[static_cast<std::size_t>(AtNum)];
    Col = p % PerSysCols;
    Row = p / PerSysCols;
}

// Returns 0 both for coordinates off the grid and for empty cells. For example, row 0, column 1
// lies in the gap between hydrogen and helium.
std::int32_t PerSysCell(std::int32_t Row, std::int32_t Col) noexcept {
    if (Row < 0 || Row >= PerSysRows || Col < 0 || Col >= PerSysCols) return 0;
    return kPerSysGrid[static_cast<std::size_t>(Row * PerSysCols + Col)];
}

// Out-of-range numbers give 0, and so does palladium (46), whose entry stores 0.
std::int32_t NumOuterElectrons(std::int32_t AtNum) noexcept { return Elem(AtNum).OuterElectrons; }

// Returns the configuration with its bracketed core as stored; out-of-range numbers give an empty
// string.
std::string ShortElectronConfig(std::int32_t AtNum) { return std::string(Elem(AtNum).ShortConfig); }

// Replaces a leading core marker with its orbitals and keeps the rest unchanged, including the
// space after the marker. Sodium's "[Ne] 3s1" becomes "1s2 2s2 2p6" followed by " 3s1", giving
// "1s2 2s2 2p6 3s1".
std::string FullElectronConfig(std::int32_t AtNum) {
    const std::string_view config = Elem(AtNum).ShortConfig;
    for (const auto& core : kCores) {
        if (config.starts_with(core.Marker)) {
            std::string full;
            // The reserved size is exactly the final length: the expansion, plus the configuration
            // without its marker.
            full.reserve(core.Expansion.size() + config.size() - core.Marker.size());
            full.append(core.Expansion);
            full.append(config.substr(core.Marker.size()));
            return full;
        }
    }
    // Used when no marker matches, as with hydrogen's "1s1" or the empty configuration of an
    // invalid number; the stored text is returned as it is.
    return std::string(config);
}

}  // namespace qel
