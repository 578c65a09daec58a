// Molecular formulas: TFormulaRec, the TMolForm control's formula handling and search by mass.
//
// A formula is a list of at most 20 entries (atomic number, mass number, count), in the order
// its producer wrote them. TMolForm holds one formula, reads and writes it as text, weighs and
// compares it, enumerates the formulas that fit a mass, and paints it.
//
// Text syntax (ScanMolFormula): parts of an optional mass number, an element symbol (any case;
// "D" is deuterium) and an optional count, e.g. "H2O", "13C1 H4", "D2O", "C2(O1H1)2". Letters
// that follow one another form one symbol, so "CH4" must be written "C H4" or "C1H4".
//
// Values that do not fit a byte: a part whose mass number or (multiplied) count is above 255
// is rejected -- the parse stops there and keeps the entries before it, as with any part it
// cannot read -- and the control's warning callback is told why. Nothing is ever wrapped.
#pragma once

#include <cstdint>
#include <functional>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <qel/array1.h>
#include <qel/graphics.h>
#include <qel/platform.h>

namespace qel {

// Room for formula entries in a record and in the control.
inline constexpr std::int32_t MaxFormulaEntries = 20;

// A molecular formula: entries 1..NumAtoms are meaningful, the rest are ignored.
struct TFormulaRec {
    std::int32_t NumAtoms = 0;
    Array1<std::uint8_t, 20> AtNum{};  // atomic number of entry i
    Array1<std::uint8_t, 20> AtWgt{};  // mass number of the isotope of entry i
    Array1<std::uint8_t, 20> AtCnt{};  // count of entry i

    friend bool operator==(const TFormulaRec&, const TFormulaRec&) = default;
};

// Which isotope mass numbers the control paints.
enum class TIsotVisib : std::uint8_t { ivNone, ivSpecial, ivAlways };
using enum TIsotVisib;

// Options of the search by mass beyond its fixed interface.
struct TFormulaSearchParams {
    // Skip branches of the enumeration whose lightest and heaviest completions cannot reach
    // the target. The formulas found and their order are the same either way.
    bool Prune = true;
    // Most combinations (plain) or branches and combinations (pruned) one call may visit;
    // 0 = no limit. A call that runs out returns false with SearchStopped() true and the
    // position on the next combination not yet tested, so that the next call goes on from
    // there. An exact search among many wide candidates can take very long without it.
    std::uint64_t MaxSteps = 0;
};

// Receives a message when the control rejects a value (see the top of this header).
using TFormulaWarningEvent = std::function<void(const std::string& Message)>;

class TMolForm : public TGraphicControl {
public:
    explicit TMolForm(TComponent* AOwner = nullptr);
    ~TMolForm() override = default;

    // -- entry access (no repaint)
    std::int32_t GetNumAtoms() const noexcept { return FNumAtoms; }
    void SetNumAtoms(std::int32_t Value) noexcept;  // 1..20 only
    std::int32_t GetAtNum(std::int32_t Index) const noexcept;
    void SetAtNum(std::int32_t Index, std::int32_t Value) noexcept;  // 1..103 only
    std::int32_t GetAtWgt(std::int32_t Index) const noexcept;
    void SetAtWgt(std::int32_t Index, std::int32_t Value) noexcept;  // 0..255 only
    std::int32_t GetAtCnt(std::int32_t Index) const noexcept;
    void SetAtCnt(std::int32_t Index, std::int32_t Value) noexcept;  // 0..255 only

    // The formula as a record, and a record as the formula (no repaint; the stored text is
    // kept). SetFormula takes at most 20 entries and ignores atomic numbers outside 1..103.
    TFormulaRec GetFormula() const noexcept;
    void SetFormula(const TFormulaRec& Formula) noexcept;

    // -- text
    // Reads one part of Text at the 1-based position Pos (advanced to the character that
    // ended the part). False when no element symbol was read.
    static bool ScanNextFormPart(const std::string& Text, std::int32_t& Pos, std::int32_t& AtNum,
                                 std::int32_t& MassNum, std::int32_t& Count);
    void ScanMolFormula(const std::string& Text);  // with parenthesised groups
    void ReadFromString(const std::string& Text);  // without groups
    std::string GetMolFormula() const;             // AsString(1)
    void SetMolFormula(const std::string& Value);  // stores the text and parses it
    const std::string& FormulaText() const noexcept { return FMolFormula; }
    static std::string ChemElem(std::int32_t AtNum, std::int32_t MassNum, std::int32_t Count,
                                std::uint8_t Mode);
    std::string AsString(std::int32_t Mode) const;  // mode 1 with mass numbers
    void Clear();

    // -- weights and comparison
    double ChemMolWgt() const noexcept;
    double ExactMolWgt() const noexcept;
    std::int32_t NominalMolWgt() const noexcept;
    // 0 equal, 1 this has more, 2 this has less, -1 mixed, -2 either formula is empty.
    std::int32_t CompareTo(const TMolForm& Other) const noexcept;

    // Copies another TMolForm; anything else goes to the inherited Assign.
    void Assign(TPersistent* Source) override;

    // -- search by mass
    bool InitFindFormula(double TargetMass, double Tolerance, const TFormulaRec& LowerBounds,
                         const TFormulaRec& UpperBounds);
    bool FindFormulaNominalMass(bool Check);
    bool FindFormulaExactMass(bool Check);
    bool FindFormulaIntern(bool Nominal, bool Check);
    // True when the last FindFormula call ended with the enumeration back at its start: after
    // a false result, or after a find on the last combination. A loop that collects formulas
    // stops there (FindAllFormulas does).
    bool SearchWrapped() const noexcept { return FSearchWrapped; }
    // True when the last FindFormula call ran out of TFormulaSearchParams::MaxSteps.
    bool SearchStopped() const noexcept { return FSearchStopped; }
    std::int32_t SearchCounter(std::int32_t Index) const noexcept { return FCounters[Index]; }
    double TargetMass() const noexcept { return FTargetMass; }
    double Tolerance() const noexcept { return FTolerance; }
    const TFormulaRec& LowerBounds() const noexcept { return FLowerBounds; }
    const TFormulaRec& UpperBounds() const noexcept { return FUpperBounds; }
    const TFormulaSearchParams& SearchParams() const noexcept { return FSearchParams; }
    void SetSearchParams(const TFormulaSearchParams& Params) noexcept { FSearchParams = Params; }

    // -- display properties
    TAlignment Alignment() const noexcept { return FAlignment; }
    void SetAlignment(TAlignment Value);
    TColor ColorBkg() const noexcept { return FColorBkg; }
    void SetColorBkg(TColor Value);
    TColor ColorTxt() const noexcept { return FColorTxt; }
    void SetColorTxt(TColor Value);
    TIsotVisib IsotopeVis() const noexcept { return FIsotopeVis; }
    void SetIsotVis(TIsotVisib Value);
    bool ShowAsText() const noexcept { return FShowAsText; }
    void SetShowAsText(bool Value);
    bool Transparent() const noexcept { return FTransparent; }
    void SetTransparent(bool Value);
    bool UseDeuterium() const noexcept { return FUseDeuterium; }
    void SetUseDeuter(bool Value);

    // Invalidate when transparent, else Paint at once.
    void ShowIt();
    void Paint() override;

    // Told when a value is rejected because it does not fit the formula's byte fields or its
    // 20 entries. Unset by default.
    TFormulaWarningEvent OnWarning;

protected:
    void AssignTo(TPersistent* Dest) override;

private:
    void Warn(const std::string& Message) const;
    bool AppendEntry(std::int32_t AtNum, std::int64_t MassNum, std::int64_t Count);
    void ScanParts(const std::string& Text, bool Groups);
    void TakeFound(const Array1<std::int32_t, 20>& Found);

    TAlignment FAlignment = taCenter;
    TColor FColorBkg = 0xFF00000Fu;
    TColor FColorTxt = 0x00000000u;
    std::int32_t FNumAtoms = 0;
    Array1<std::int32_t, 20> FCounters{};
    double FTargetMass = 0.0;
    double FTolerance = 0.05;
    bool FUseDeuterium = true;
    bool FShowAsText = false;
    bool FTransparent = false;
    std::string FMolFormula;
    Array1<std::uint8_t, 20> FAtNum{};
    Array1<std::uint8_t, 20> FAtWgt{};
    Array1<std::uint8_t, 20> FAtCnt{};
    TIsotVisib FIsotopeVis = ivSpecial;
    TFormulaRec FLowerBounds{};
    TFormulaRec FUpperBounds{};
    TFormulaSearchParams FSearchParams{};
    bool FSearchWrapped = false;
    bool FSearchStopped = false;
};

// Collects the formulas that fit, one FindFormula call after another, from the control's
// current search position until the enumeration wraps or Limit formulas are found (0: no
// limit), or until a call runs out of steps (check SearchStopped()). Unlike a plain
// `while (Find...)` loop this also ends when the last combination fits. The control shows the
// last formula found.
std::vector<TFormulaRec> FindAllFormulas(TMolForm& Form, bool Nominal, bool Check,
                                         std::size_t Limit = 0);

// The formula in Hill order: carbon, then hydrogen, then the other elements alphabetically
// (alphabetically throughout when there is no carbon); isotopes as "[13C]" and "D"; entries of
// one element and mass number merged, entries with count 0 left out. "C2H6O".
std::string HillFormula(const TFormulaRec& Formula);

// ---- formulas as chemists write them ------------------------------------------------------

// Where and why ParseFormula stopped: Position is the 0-based byte offset in the text.
struct FormulaParseError {
    std::size_t Position = 0;
    std::string Message;
};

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

}  // namespace qel
