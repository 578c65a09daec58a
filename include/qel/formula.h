// Molecular formulas: the record TFormulaRec, its text syntax and printed forms, weights,
// comparison, Hill order and the search by mass (TFormulaSearch). Plain functions over the
// record; the control that shows a formula, TMolForm, lives in <qel/molform.h> and delegates
// here.
//
// A formula is a list of at most 20 entries (atomic number, mass number, count), in the order
// its producer wrote them.
//
// Text syntax (ParseFormula): parts of an optional mass number, an element symbol (any case;
// "D" is deuterium) and an optional count, e.g. "H2O", "13C1 H4", "D2O", "C2(O1H1)2". Letters
// that follow one another form one symbol, so "CH4" must be written "C H4" or "C1H4".
//
// Values that do not fit a byte: a part whose mass number or (multiplied) count is above 255
// is rejected -- the parse stops there and keeps the entries before it, as with any part it
// cannot read -- and the warning callback is told why. Nothing is ever wrapped.
#pragma once

#include <qel/array1.h>
#include <qel/diagnostic.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel {
// Room for formula entries in a record and in the control.
inline constexpr std::int32_t MaxFormulaEntries = 20;

// A molecular formula: entries 1..NumAtoms are meaningful, the rest are ignored.
struct TFormulaRec {
    std::int32_t NumAtoms = 0;
    Array1<std::uint8_t, MaxFormulaEntries> AtNum{};  // atomic number of entry i
    Array1<std::uint8_t, MaxFormulaEntries> AtWgt{};  // mass number of the isotope of entry i
    Array1<std::uint8_t, MaxFormulaEntries> AtCnt{};  // count of entry i

    friend bool operator==(const TFormulaRec&, const TFormulaRec&) = default;
};

// Options of the search by mass beyond its fixed interface.
struct TFormulaSearchParams {
    // Skip branches of the enumeration whose lightest and heaviest completions cannot reach
    // the target. The formulas found and their order are the same either way.
    bool Prune = true;
    // Most combinations (plain) or branches and combinations (pruned) one call may visit;
    // 0 = no limit. A call that runs out returns false with Stopped() true and the
    // position on the next combination not yet tested, so that the next call goes on from
    // there. An exact search among many wide candidates can take very long without it.
    std::uint64_t MaxSteps = 0;
};

// Receives a message when a parse rejects a value (see the top of this header).
using TFormulaWarningEvent = std::function<void(const std::string& Message)>;

// ---- text -----------------------------------------------------------------------------------

// Reads one part of Text at the 1-based position Pos (advanced to the character that ended
// the part). False when no element symbol was read.
bool ScanNextFormPart(const std::string& Text, std::int32_t& Pos, std::int32_t& AtNum,
                      std::int32_t& MassNum, std::int32_t& Count);
// Reads Text into Formula from entry 1 on; NumAtoms becomes the number of entries read and the
// entries after it keep what they held. With Groups, "(...)n" multiplies the counts inside.
void ScanFormulaText(const std::string& Text, TFormulaRec& Formula, bool Groups = true,
                     const TFormulaWarningEvent& OnWarning = {});
// The same into a fresh record.
TFormulaRec ScanFormulaText(const std::string& Text, bool Groups = true,
                            const TFormulaWarningEvent& OnWarning = {});
// One entry as text: "C2", with Mode 1 "12C2"; "D" for hydrogen of mass 2; "" for an atomic
// number outside 1..103 or a count below 1.
std::string FormulaEntryText(std::int32_t AtNum, std::int32_t MassNum, std::int32_t Count,
                             std::uint8_t Mode);
// The entries in their order, each followed by a blank ("C2 H6 O "); Mode 1 with mass
// numbers. "" when NumAtoms is outside 1..20.
std::string FormulaToString(const TFormulaRec& Formula, std::int32_t Mode);

// ---- weights and comparison -------------------------------------------------------------------

double ChemFormulaWeight(const TFormulaRec& Formula) noexcept;   // standard atomic weights
double ExactFormulaWeight(const TFormulaRec& Formula) noexcept;  // principal isotopes
std::int32_t NominalFormulaWeight(const TFormulaRec& Formula) noexcept;  // the mass numbers
// 0 equal, 1 A has more, 2 A has less, -1 mixed, -2 either formula is empty. Entries are
// compared by atomic number and mass number.
std::int32_t CompareFormulas(const TFormulaRec& A, const TFormulaRec& B) noexcept;

// ---- search by mass -----------------------------------------------------------------------------

// The formulas whose mass fits a target, with each candidate's count between a lower and an
// upper bound. Candidates are the entries of the upper bounds (atomic number and mass number);
// the lower bounds give only the least counts. A resumable enumeration: each Find goes on from
// where the last one stopped.
class TFormulaSearch {
public:
    // Sets the target and the bounds and puts the position on the first combination.
    void Init(double TargetMass, double Tolerance, const TFormulaRec& LowerBounds,
              const TFormulaRec& UpperBounds);
    // The next formula whose nominal mass equals the rounded target (Nominal) or whose exact
    // mass lies within Tolerance of it. Check: at most 2 C + N + 2 of H and halogens. On true,
    // Found holds the formula (the candidates with the counts found).
    bool Find(bool Nominal, bool Check, TFormulaRec& Found);
    // True when the last Find ended with the enumeration back at its start: after a false
    // result, or after a find on the last combination. A loop that collects formulas stops
    // there (FindAllFormulas does).
    bool Wrapped() const noexcept { return FWrapped; }
    // True when the last Find ran out of TFormulaSearchParams::MaxSteps.
    bool Stopped() const noexcept { return FStopped; }
    // The combinations (plain) or branches and combinations (pruned) the last Find visited.
    std::uint64_t StepsTaken() const noexcept { return FStepsTaken; }
    std::int32_t Counter(std::int32_t Index) const noexcept { return FCounters[Index]; }
    double TargetMass() const noexcept { return FTargetMass; }
    double Tolerance() const noexcept { return FTolerance; }
    const TFormulaRec& LowerBounds() const noexcept { return FLowerBounds; }
    const TFormulaRec& UpperBounds() const noexcept { return FUpperBounds; }
    const TFormulaSearchParams& Params() const noexcept { return FParams; }
    void SetParams(const TFormulaSearchParams& Params) noexcept { FParams = Params; }

private:
    Array1<std::int32_t, MaxFormulaEntries> FCounters{};
    double FTargetMass = 0.0;
    double FTolerance = 0.05;
    TFormulaRec FLowerBounds{};
    TFormulaRec FUpperBounds{};
    TFormulaSearchParams FParams{};
    bool FWrapped = false;
    bool FStopped = false;
    std::uint64_t FStepsTaken = 0;
};

// Collects the formulas that fit, one Find after another, from the current position until the
// enumeration wraps or Limit formulas are found (0: no limit), or until a call runs out of
// steps (check Stopped()). Unlike a plain `while (Find...)` loop this also ends when the last
// combination fits.
std::vector<TFormulaRec> FindAllFormulas(TFormulaSearch& Search, bool Nominal, bool Check,
                                         std::size_t Limit = 0);

// The formula in Hill order: carbon, then hydrogen, then the other elements alphabetically
// (alphabetically throughout when there is no carbon); isotopes as "[13C]", "D" and "T"; entries of
// one element and mass number merged, entries with count 0 left out. "C2H6O".
std::string HillFormula(const TFormulaRec& Formula);

// ---- formulas as chemists write them ------------------------------------------------------

// Where and why ParseFormula stopped: Position is the 0-based byte offset in the text.
using FormulaParseError = Diagnostic;

// Parses a formula as chemists write it: case-sensitive symbols with optional counts
// ("C17H24ClNO3"), nested groups with counts ("Ca(OH)2", "(CH3)3N", "[Cu(NH3)4]SO4"),
// isotopes as "[13C]", "D" and "T", hydrates and adducts joined by '.' or a UTF-8 middle dot
// with an optional leading multiplier ("CuSO4.5H2O"), and an optional trailing charge ("+",
// "2-", "+2", "SO4 2-"). Entries of one element and mass number are merged, in the order of
// their first appearance; a symbol without a mass number gets the element's nominal mass.
// False, with Error filled and both outputs unchanged, when the text is not read to its end
// or does not fit a TFormulaRec (more than 20 entries, counts or mass numbers above 255).
bool ParseFormula(std::string_view Text, TFormulaRec& Formula, std::int32_t& Charge,
                  FormulaParseError* Error = nullptr);

// The monoisotopic mass of a formula (u): every entry weighed with the mass of its own isotope
// (IsotopeMass); an entry with mass number 0 counts as the element's principal isotope, and an
// isotope missing from the table as its mass number.
double MonoisotopicMass(const TFormulaRec& Formula);
// The chemical weight of a formula as written (g/mol): standard atomic weights, and the mass
// of its isotope for an entry labelled with a mass number other than the principal one ("D",
// "[13C]"). Equal to ChemFormulaWeight for a formula without labels.
double LabelledFormulaWeight(const TFormulaRec& Formula);

// ---- formulas of structures ---------------------------------------------------------------
//
// One implementation of the formula, weight and monoisotopic mass of a structure, over plain
// per-atom data, for every molecule model of the library.

// One atom of a structure.
struct TFormulaAtom {
    std::int32_t AtNum = 0;    // 1..103; any other value is an atom of no known element
    std::int32_t MassNum = 0;  // isotope label; 0 (or the principal isotope's) is natural
    std::int32_t Charge = 0;
    std::int32_t ImplicitH = 0;  // implicit hydrogens on the atom; below 0 counts as 0
};

// What a structure is made of: every element and isotope with its count, and its net charge.
struct TComposition {
    struct Entry {
        std::int32_t AtNum = 0;
        std::int32_t MassNum = 0;  // 0: natural isotopic composition
        std::int64_t Count = 0;
    };
    std::vector<Entry> Entries;  // one per element and isotope, in order of first appearance
    std::int64_t Charge = 0;
    std::int64_t UnknownAtoms = 0;  // atoms of no known element: in no entry, weigh nothing

    friend bool operator==(const TComposition&, const TComposition&) = default;
};

// The composition of the atoms: each atom and its implicit hydrogens (natural hydrogen).
TComposition ComposeAtoms(std::span<const TFormulaAtom> Atoms);
// The composition a formula record and a charge describe: an entry whose mass number is the
// principal isotope's (or 0) stands for the natural element.
TComposition FormulaComposition(const TFormulaRec& Formula, std::int32_t Charge = 0);
// The entries of a composition in Hill order (with carbon: C, then H, then the others
// alphabetically; without carbon all alphabetically; each isotope after its natural element),
// each with its label ("C", "D", "T", "[13C]"). Entries with no atoms are left out.
struct THillEntry {
    std::string Label;
    TComposition::Entry Entry;
};
std::vector<THillEntry> HillEntries(const TComposition& Composition);
// The formula as chemists and RDKit write it: Hill order, isotopes as "D", "T" and "[13C]"
// after their element, the net charge at the end ("C19H18P+", "C2H4O2-2"); "" when empty.
std::string CompositionFormula(const TComposition& Composition);
// The molecular weight from the current IUPAC standard atomic weights (StandardAtomicWeight),
// a labelled isotope weighed with its own mass. Empty when an element has no standard weight
// or an atom is of no known element.
std::optional<double> CompositionWeight(const TComposition& Composition);
// The monoisotopic mass: each atom its most abundant isotope or its label, less the mass of
// one electron per positive charge (more for negative charges).
double CompositionMonoisotopicMass(const TComposition& Composition);
// The composition as a formula record: hydrogen of every mass number and the other entries
// as they stand. False (Formula unchanged) when it needs more than 20 entries or a count or
// mass number above 255.
bool CompositionToFormulaRec(const TComposition& Composition, TFormulaRec& Formula);

// Mass of the electron (u), CODATA 2018.
inline constexpr double ElectronMass = 5.48579909065e-4;

}  // namespace qel
