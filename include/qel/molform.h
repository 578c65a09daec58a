// TMolForm: the control that holds one molecular formula, reads and writes it as text, weighs
// and compares it, enumerates the formulas that fit a mass, and paints it. The formula work is
// done by the plain functions of <qel/formula.h>; the control adds its entry bounds, its stored
// text and the painting.
//
// Values the control rejects (a part that does not fit the formula's byte fields or its 20
// entries) are reported through OnWarning, as <qel/formula.h> describes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <qel/array1.h>
#include <qel/formula.h>
#include <qel/graphics.h>
#include <qel/platform.h>

namespace qel {

// Which isotope mass numbers the control paints.
enum class TIsotVisib : std::uint8_t { ivNone, ivSpecial, ivAlways };
using enum TIsotVisib;

class TMolForm : public TGraphicControl {
public:
    explicit TMolForm(TComponent* AOwner = nullptr);
    ~TMolForm() override = default;

    // -- entry access (no repaint)
    std::int32_t GetNumAtoms() const noexcept { return FFormula.NumAtoms; }
    void SetNumAtoms(std::int32_t Value) noexcept;  // 1..20 only
    std::int32_t GetAtNum(std::int32_t Index) const noexcept;
    void SetAtNum(std::int32_t Index, std::int32_t Value) noexcept;  // 1..103 only
    std::int32_t GetAtWgt(std::int32_t Index) const noexcept;
    void SetAtWgt(std::int32_t Index, std::int32_t Value) noexcept;  // 0..255 only
    std::int32_t GetAtCnt(std::int32_t Index) const noexcept;
    void SetAtCnt(std::int32_t Index, std::int32_t Value) noexcept;  // 0..255 only

    // The formula as a record, and a record as the formula (no repaint; the stored text is
    // kept). SetFormula takes at most 20 entries and ignores atomic numbers outside 1..103.
    TFormulaRec GetFormula() const noexcept { return FFormula; }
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

    // -- search by mass (TFormulaSearch; the control shows each formula found)
    bool InitFindFormula(double TargetMass, double Tolerance, const TFormulaRec& LowerBounds,
                         const TFormulaRec& UpperBounds);
    bool FindFormulaNominalMass(bool Check);
    bool FindFormulaExactMass(bool Check);
    bool FindFormulaIntern(bool Nominal, bool Check);
    // True when the last FindFormula call ended with the enumeration back at its start: after
    // a false result, or after a find on the last combination. A loop that collects formulas
    // stops there (FindAllFormulas does).
    bool SearchWrapped() const noexcept { return FSearch.Wrapped(); }
    // True when the last FindFormula call ran out of TFormulaSearchParams::MaxSteps.
    bool SearchStopped() const noexcept { return FSearch.Stopped(); }
    std::int32_t SearchCounter(std::int32_t Index) const noexcept { return FSearch.Counter(Index); }
    double TargetMass() const noexcept { return FSearch.TargetMass(); }
    double Tolerance() const noexcept { return FSearch.Tolerance(); }
    const TFormulaRec& LowerBounds() const noexcept { return FSearch.LowerBounds(); }
    const TFormulaRec& UpperBounds() const noexcept { return FSearch.UpperBounds(); }
    const TFormulaSearchParams& SearchParams() const noexcept { return FSearch.Params(); }
    void SetSearchParams(const TFormulaSearchParams& Params) noexcept { FSearch.SetParams(Params); }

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
    void ScanParts(const std::string& Text, bool Groups);

    TAlignment FAlignment = taCenter;
    TColor FColorBkg = 0xFF00000Fu;
    TColor FColorTxt = 0x00000000u;
    bool FUseDeuterium = true;
    bool FShowAsText = false;
    bool FTransparent = false;
    std::string FMolFormula;
    TFormulaRec FFormula{};
    TIsotVisib FIsotopeVis = ivSpecial;
    TFormulaSearch FSearch{};
};

// Collects the formulas that fit through the control's search (see FindAllFormulas of
// <qel/formula.h>). The control shows the last formula found.
std::vector<TFormulaRec> FindAllFormulas(TMolForm& Form, bool Nominal, bool Check,
                                         std::size_t Limit = 0);

}  // namespace qel
