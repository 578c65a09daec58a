// Formulas for mass spectrometry: element ranges as text, ion types, the accurate-mass search
// with chemical rules and its ranking, and isotope patterns with a score against a measured one.
//
// The search by mass of <qel/formula.h> (TFormulaSearch) stays the plain enumeration it is; this
// layer answers "which formulas explain this m/z": it weighs every candidate with the
// monoisotopic masses of the isotope table, corrects for the ion (adduct and electron mass),
// applies chemical rules and ranks the candidates by absolute mass error, or, given a measured
// isotope pattern, by how well their patterns fit it as well.
#pragma once

#include <qel/formula.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// ElectronMass (formula.h) is the electron's mass in u.

// ---- element ranges ----------------------------------------------------------------------------

// The count range of one element (or one isotope) in a search.
struct TElementRange {
    std::int32_t AtNum = 0;
    std::int32_t MassNum = 0;  // 0: the element in its natural isotopic composition
    std::int32_t Min = 0;
    std::int32_t Max = 0;
};

// Where and why ParseElementRanges stopped: Position is the 0-based byte offset in the text.
struct TElementRangeError {
    std::size_t Position = 0;
    std::string Message;
};

// Reads a list of element ranges: items separated by commas, semicolons or blanks, or written
// one after another ("C0-30H0-60" is "C0-30,H0-60"). An item is an element or isotope label
// ("C", "Cl", "13C", "[13C]", "D", "T"; symbols are case-sensitive) followed by an optional
// range: "C0-30" means 0 to 30, "C30" means 0 to 30, "C" means 0 to 255 (the mass decides).
// Counts lie in 0..255, at most 20 items, each label once. False, with Error filled and Ranges
// unchanged, on anything else.
bool ParseElementRanges(std::string_view Text, std::vector<TElementRange>& Ranges,
                        TElementRangeError* Error = nullptr);
// Reads one label alone ("C", "13C", "[13C]", "D"). False when the text is anything else.
bool ParseElementLabel(std::string_view Text, std::int32_t& AtNum, std::int32_t& MassNum);
// The label of a range in the form ParseElementLabel reads ("C", "[13C]", "D").
std::string ElementLabel(std::int32_t AtNum, std::int32_t MassNum);
// The ranges as the lower and upper bounds of TFormulaSearch: candidates in the given order, an
// unlabelled element as its principal isotope. False (Error set) for more than 20 ranges.
bool ElementRangesToBounds(const std::vector<TElementRange>& Ranges, TFormulaRec& Lower,
                           TFormulaRec& Upper, std::string* Error = nullptr);

// ---- ion types ----------------------------------------------------------------------------------

// How a neutral molecule M becomes the ion that is measured: Multimer molecules of M, plus and
// minus the atoms of the adducts, with Charge (never 0 for an ion; 0 for the neutral "M").
struct TIonType {
    std::string Name;  // as written: "[M+H]+"
    std::int32_t Multimer = 1;
    std::int32_t Charge = 0;
    // The atoms added (positive counts) and removed (negative), one entry per element or
    // isotope: atomic number, mass number (0: principal isotope) and count.
    struct TDelta {
        std::int32_t AtNum = 0;
        std::int32_t MassNum = 0;
        std::int32_t Count = 0;
    };
    std::vector<TDelta> Atoms;
    double AdductMass = 0.0;  // monoisotopic mass of the atoms added less those removed
};

// Reads an ion type: "M" (the neutral molecule), "[M]+", "[M+H]+", "[M-H]-", "[M+Na]+",
// "[M+K]+", "[M+NH4]+", "[M+Cl]-", "[M+HCOO]-", "[M+2H]2+", "[2M+H]+", "[M-H2O+H]+" and the
// like: a multimer count, adducts with counts and case-sensitive formulas, and a charge of
// 1 to 9 with its sign. False, with Error filled, on anything else.
bool ParseIonType(std::string_view Text, TIonType& Ion, std::string* Error = nullptr);
// The atoms of the ion of M: M Multimer times with the adduct atoms added and removed. False
// when a count would fall below 0 or exceed 255, or the entries exceed 20.
bool IonFormula(const TFormulaRec& M, const TIonType& Ion, TFormulaRec& Out);
// The ion types the faces offer by name.
const std::vector<std::string>& CommonIonTypes();
// m/z of the ion of a neutral monoisotopic mass (the mass itself for the neutral "M").
double IonMz(const TIonType& Ion, double NeutralMass) noexcept;
// The neutral monoisotopic mass whose ion has this m/z.
double NeutralMassOfMz(const TIonType& Ion, double Mz) noexcept;

// ---- chemical rules --------------------------------------------------------------------------

// Each rule is one bit; TMassCandidate::Failed holds the rules a candidate breaks.
enum TFormulaRule : std::uint32_t {
    RuleElementCounts = 1u << 0,   // element counts within the limits for the mass range
    RuleRdbe = 1u << 1,            // ring-plus-double-bond equivalents not negative
    RuleElectronParity = 1u << 2,  // an even number of electrons in the ion (closed shell)
    RuleSenior = 1u << 3,          // valence sums that a connected molecule graph needs
    RuleHydrogenCarbon = 1u << 4,  // H/C within range
    RuleHeteroCarbon = 1u << 5,    // N/C, O/C, P/C, S/C, F/C, Cl/C, Br/C, Si/C within range
    RuleAll = 0x3Fu,
};
// The name of one rule ("element-counts", "rdbe", "electron-parity", "senior", "h/c",
// "hetero/c") and the names of the set bits joined by ','; "" for none.
std::string FormulaRuleName(std::uint32_t Rule);
std::string FormulaRuleNames(std::uint32_t Rules);
// The ring-plus-double-bond equivalents of a formula: 1 + (sum of count x (valence - 2)) / 2,
// with the lowest common valence of each element (H and halogens 1, O and S 2, N and P 3,
// C and Si 4, ...).
double Rdbe(const TFormulaRec& Formula) noexcept;

// Which rules a search applies and how.
struct TFormulaRules {
    std::uint32_t Enabled = RuleAll;
    // Accept odd-electron ions (radical ions such as the [M]+ of electron ionisation).
    bool AllowOddElectron = false;
    // The ratio ranges: the common ones (about 99.7 % of known compounds) or the extended ones.
    bool ExtendedRatios = false;
};
// The rules a neutral molecule M breaks as the given ion: the counts and ratios are asked of
// M, the ring-plus-double-bond equivalents, the electron parity and the valence sums of the
// ion's atoms with its charge.
std::uint32_t CheckFormulaRules(const TFormulaRec& M, const TIonType& Ion,
                                const TFormulaRules& Rules);

// ---- isotope patterns ------------------------------------------------------------------------

// Fraction of the natural isotope MassNum of an element (0..1; 0.0 when it has none).
double IsotopeAbundance(std::int32_t AtNum, std::int32_t MassNum) noexcept;

struct TIsotopePeak {
    double Mz = 0.0;         // abundance-weighted mean m/z of the peak
    double Abundance = 0.0;  // relative to the highest peak, which is 1
};

struct TIsotopePatternParams {
    // 0: one peak per nominal mass; else peaks apart by less than m/R (the full width at half
    // maximum at resolving power R) are merged.
    double Resolution = 0.0;
    std::int32_t Charge = 0;     // m/z = (mass - Charge x electron mass) / |Charge|
    double MinAbundance = 1e-6;  // peaks below this (relative to the highest) are left out
};

// The isotope pattern of a formula (the ion's atoms when Charge is set), in increasing m/z.
// Entries with a mass number other than the principal one count as that isotope alone
// ("[13C]", "D"); the others in their natural composition. Empty for an empty formula or an
// element without natural isotopes.
std::vector<TIsotopePeak> IsotopePattern(const TFormulaRec& Formula,
                                         const TIsotopePatternParams& Params = {});

// A measured pattern against a computed one: every computed peak of relative abundance 0.01
// or more and every measured peak is paired with the nearest peak of the other within
// MatchTolerance (Da), an unpaired peak with intensity 0; with intensities relative to the
// highest peak of each, the score is exp(-1/2 sum ((measured - computed) / Sigma)^2): 1 for a
// perfect match, about 0.6 for one peak off by Sigma, near 0 for a wrong isotope signature.
struct TPatternScoreParams {
    double MatchTolerance = 0.02;
    double Sigma = 0.05;
};
double IsotopePatternScore(const std::vector<TIsotopePeak>& Computed,
                           const std::vector<TIsotopePeak>& Measured,
                           const TPatternScoreParams& Params = {});

// Where and why ParsePeakList stopped: Line is 1-based.
struct TPeakListError {
    std::size_t Line = 0;
    std::string Message;
};

// Reads a measured pattern: one peak per line or per ';'-separated item, each its m/z and its
// intensity separated by blanks, a comma or a colon ("195.0877 100", "196.091:10.7"). Blank
// lines and lines starting with '#' are skipped, and so is a first line that does not start
// with a number (a column header). The m/z must be positive, the intensity not negative, both
// finite; at most MaxPeaks peaks. False, with Error filled and Peaks unchanged, otherwise.
inline constexpr std::size_t MaxPeaks = 100'000;
bool ParsePeakList(std::string_view Text, std::vector<TIsotopePeak>& Peaks,
                   TPeakListError* Error = nullptr);

// ---- the accurate-mass search ------------------------------------------------------------

struct TMassSearchParams {
    double Mz = 0.0;
    TIonType Ion;                         // default: the neutral molecule
    double Ppm = 5.0;                     // tolerance in ppm of the ion m/z ...
    double MDa = 0.0;                     // ... or, when above 0, in mDa
    std::vector<TElementRange> Elements;  // empty: C, H, N, O, P, S with open ranges
    TFormulaRules Rules;
    // Keep the candidates that break a rule too, with their rules in Failed (a verbose mode).
    bool KeepRejected = false;
    // A measured isotope pattern (m/z and intensity of each peak); when given, every candidate
    // gets a pattern score and the ranking weighs it (see TMassCandidate::Score).
    std::vector<TIsotopePeak> MeasuredPattern;
    TPatternScoreParams PatternScore;
    double PatternResolution = 0.0;  // resolving power of the computed patterns (0: nominal)
    // Bounds on the work; 0 = none. The search ends when one is reached, with Status saying
    // which and the candidates so far.
    std::uint64_t MaxSteps = 2'000'000'000;
    std::size_t MaxCandidates = 100'000;
    double MaxSeconds = 60.0;
    // Asked about every 50 ms; true stops the search (Status Cancelled).
    std::function<bool()> Cancelled;
};

struct TMassCandidate {
    TFormulaRec Formula;         // the neutral molecule M, entries in the order of the ranges
    std::string Hill;            // its Hill formula
    double NeutralMass = 0.0;    // monoisotopic mass of M
    double Mz = 0.0;             // m/z of the ion
    double ErrorPpm = 0.0;       // (measured m/z - ion m/z) / ion m/z x 1e6
    double ErrorMDa = 0.0;       // (measured m/z - ion m/z) x 1000
    double Rdbe = 0.0;           // of M
    std::uint32_t Failed = 0;    // the rules it breaks (only with KeepRejected)
    double PatternScore = -1.0;  // -1 without a measured pattern
    // Ranking key, highest first: without a pattern -|error|; with one, PatternScore x
    // exp(-1/2 (error / (tolerance / 2))^2).
    double Score = 0.0;
};

enum class TMassSearchStatus {
    Complete,
    StepLimit,
    CandidateLimit,
    TimeLimit,
    Cancelled,
    BadInput
};

struct TMassSearchResult {
    std::vector<TMassCandidate> Candidates;  // ranked: best first
    TMassSearchStatus Status = TMassSearchStatus::Complete;
    std::string Message;         // why the search ended early or did not start; "" when complete
    std::uint64_t Steps = 0;     // loop iterations of the enumeration
    std::uint64_t Examined = 0;  // formulas within the mass window that the rules were asked about
    double LowMz = 0.0, HighMz = 0.0;  // the window searched
};

// The plain search by mass (TFormulaSearch: nominal or exact mass within Tolerance, optional
// hydrogen-and-halogen check) run to its end in its visiting order, under the same overall
// bounds as the accurate search: Steps counts the combinations and branches it visits.
struct TPlainSearchParams {
    double Mass = 0.0;
    double Tolerance = 0.005;
    bool Nominal = true;
    bool Check = false;
    std::vector<TElementRange> Elements;
    std::size_t Limit = 0;  // stop, complete, after this many formulas (0: all)
    std::uint64_t MaxSteps = 2'000'000'000;
    std::size_t MaxCandidates = 100'000;
    double MaxSeconds = 60.0;
    std::function<bool()> Cancelled;
};
struct TPlainSearchResult {
    std::vector<TFormulaRec> Formulas;
    TMassSearchStatus Status = TMassSearchStatus::Complete;
    std::string Message;
    std::uint64_t Steps = 0;
};
TPlainSearchResult PlainMassSearch(const TPlainSearchParams& Params);

// All formulas within the ranges whose ion fits Mz within the tolerance, ranked. The elements
// are enumerated heaviest first with each count bounded by what the lighter ones can still
// add, so that only prefixes that can reach the window are visited.
TMassSearchResult MassSearch(const TMassSearchParams& Params);

}  // namespace qel
