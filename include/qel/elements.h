// Element data, CAS registry numbers, X-ray emission lines and chemical-name compression.
//
// Free routines over constant tables. They keep no state and report no errors: an atomic
// number outside a table gives "", 0 or 0.0, and every input string is accepted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <qel/support.h>

namespace qel {

// ---- element tables -----------------------------------------------------------------------

// Number of elements in the tables: hydrogen (1) to lawrencium (103).
inline constexpr std::int32_t NumElements = 103;
// Size of the periodic grid: 9 rows of 18 cells.
inline constexpr std::int32_t PerSysRows = 9;
inline constexpr std::int32_t PerSysCols = 18;

// Element symbol ("Fe"), or "" outside 1..103.
std::string CElemSymb(std::int32_t AtNum);
// Element name in lower case ("iron"), or "" outside 1..103.
std::string CElemName(std::int32_t AtNum);

// Atomic number of an element symbol: exact, case-sensitive, untrimmed ("Cl" is 17; "cl",
// "Cl " and "" are 0). Constant time; never allocates.
std::int32_t AtomicNumber(std::string_view Symbol) noexcept;
inline std::int32_t AtomicNumber(const std::string& Symbol) noexcept {
    return AtomicNumber(std::string_view(Symbol));
}
// A null pointer counts as the empty symbol.
inline std::int32_t AtomicNumber(const char* Symbol) noexcept {
    return Symbol == nullptr ? 0 : AtomicNumber(std::string_view(Symbol));
}

// Atomic number of an element symbol in any case ("CL", "cl" and "Cl" are 17), else 0.
// Constant time; never allocates.
std::int32_t AtomicNumberAnyCase(std::string_view Symbol) noexcept;

// Atomic number of an element as people type it: its symbol or its English name, in any case
// ("Fe", "fe", "FE", "iron", "Lithium"); the stored names ("litium") and a few British
// spellings ("aluminium", "caesium", "sulphur") are found too. 0 when nothing matches.
std::int32_t FindElement(std::string_view Text) noexcept;

// Mass number of the principal isotope, or 0.
std::int32_t IntAtWeight(std::int32_t AtNum) noexcept;
// Exact mass of the principal isotope (carbon is 12 exactly), or 0.0.
double ExactAtWeight(std::int32_t AtNum) noexcept;
// Atomic mass (u) of the isotope of AtNum with mass number MassNum, from a table of isotope
// masses (mass numbers up to 255); 0.0 for an isotope the table does not hold.
double IsotopeMass(std::int32_t AtNum, std::int32_t MassNum) noexcept;
// Standard atomic weight; 0.0 where the table has none (Tc, Pm, Po to Ac, Pa, Np to Lr) and
// outside 1..103.
double ChemAtWeight(std::int32_t AtNum) noexcept;
// The current IUPAC standard atomic weight (CIAAW), with the conventional value for the
// elements whose standard weight is an interval (H 1.008, C 12.011); 0.0 for the elements
// IUPAC gives none (Tc, Pm, Po..Ac, Np..Lr) and outside 1..103. ChemAtWeight keeps the
// table's own older values; molecular weights that people read use these.
double StandardAtomicWeight(std::int32_t AtNum) noexcept;
// Group (1..18) and period (1..7) as IUPAC numbers them; the lanthanoids and actinoids are in
// group 3. 0 outside 1..103.
std::int32_t ElementGroup(std::int32_t AtNum) noexcept;
std::int32_t ElementPeriod(std::int32_t AtNum) noexcept;
// Van der Waals radius in angstrom; 0.0 where none is tabulated and outside 1..53.
double VDWRadius(std::int32_t AtNum) noexcept;
// Column (0..17) and row (0..8) of the element's cell in the periodic grid; both 0 outside
// 1..103.
void PerSysCoord(std::int32_t AtNum, std::int32_t& Col, std::int32_t& Row) noexcept;
// Atomic number in the periodic grid cell at zero-based Row (0..8) and Col (0..17); 0 for an
// empty cell or a position outside the grid.
std::int32_t PerSysCell(std::int32_t Row, std::int32_t Col) noexcept;
// Electrons in the outermost s and p subshells, or 0.
std::int32_t NumOuterElectrons(std::int32_t AtNum) noexcept;
// Electron configuration with a noble-gas core in brackets ("[Ar] 3d6 4s2"), or "".
std::string ShortElectronConfig(std::int32_t AtNum);
// Electron configuration with the core written out, or "".
std::string FullElectronConfig(std::int32_t AtNum);

// ---- CAS registry numbers -----------------------------------------------------------------
//
// A CAS number is held as a non-negative integer of its digits without hyphens
// (water, 7732-18-5, is 7732185); the last digit is the check digit.

// True when the check digit is right. 0 passes, 1 to 9 fail; negative numbers fail.
bool CheckCASNr(std::int32_t Number) noexcept;
// Hyphenated text form ("7732-18-5", 5 gives "0-00-5"); the check digit is not tested.
// A negative number gives "".
std::string FormatCASNr(std::int32_t Number);
// Parses the hyphenated form (blanks around it allowed). True when the form is right and
// the check digit is right. Number receives the value as soon as the form is right and the
// digits convert, so after a wrong check digit it holds the number read; it is left
// unchanged when the form is wrong or the digits do not convert (non-digits, overflow).
bool ConvertStrToCASNr(const std::string& Text, std::int32_t& Number) noexcept;

// ---- X-ray emission lines -----------------------------------------------------------------

// The K, L and M line energies (keV) of one element; each 0 when the table has no such line.
// Returns -1 (all three 0) outside beryllium (4) to uranium (92), else how many are above 0.
std::int32_t GetEDXLines(std::int32_t AtNum, double& KLine, double& LLine, double& MLine) noexcept;
// Every line with LowerBound <= energy <= UpperBound (keV), sorted by ascending energy, with
// the atomic number of the emitting element at the same index. Returns the number of lines,
// which is also the length of both arrays.
std::int32_t GetEDXLines(double LowerBound, double UpperBound, TDoubleArray& Energies,
                         TIntArray& AtNums);

// ---- chemical name compression ------------------------------------------------------------

// Number of fragments in the dictionary; fragment k (1..128) has the code byte 127 + k.
inline constexpr std::int32_t NumChemNameFragments = 128;

// The fragment of a code byte (128..255), or "" for any other value.
std::string_view ChemNameFragment(std::int32_t Code) noexcept;

// Lower-cases the name (A to Z only) and replaces each dictionary fragment with its code
// byte, trying the fragments in code order.
std::string CompressChemName(const std::string& Name);
// Replaces every byte of 128 or more with its fragment; other bytes stay as they are.
std::string DeCompressChemName(const std::string& Name);

}  // namespace qel
