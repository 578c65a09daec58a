// TMolForm: the entries within the control's bounds, the stored text, copying, and the search
// by mass shown in the control. The formula work itself is done by the formula functions.
#include <qel/molform.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace qel {

namespace {

constexpr std::int32_t kMaxByte = 255;

}  // namespace

TMolForm::TMolForm(TComponent* AOwner) : TGraphicControl(AOwner) {
    // The control starts as water: hydrogen of mass 1 twice and oxygen of mass 16 once, in 1-based
    // entries, with the text set to match without scanning.
    SetWidth(120);
    SetHeight(28);
    FFormula.NumAtoms = 2;
    FFormula.AtNum[1] = 1;
    FFormula.AtWgt[1] = 1;
    FFormula.AtCnt[1] = 2;
    FFormula.AtNum[2] = 8;
    FFormula.AtWgt[2] = 16;
    FFormula.AtCnt[2] = 1;
    FMolFormula = "H2O";
}

// ---- entry access ---------------------------------------------------------------------------

void TMolForm::SetNumAtoms(std::int32_t Value) noexcept {
    // A count outside 1..MaxFormulaEntries is ignored. Growing the count exposes whatever the
    // further entries already hold.
    if (Value >= 1 && Value <= MaxFormulaEntries) FFormula.NumAtoms = Value;
}

std::int32_t TMolForm::GetAtNum(std::int32_t Index) const noexcept {
    return (Index >= 1 && Index <= FFormula.NumAtoms) ? FFormula.AtNum[Index] : 0;
}

void TMolForm::SetAtNum(std::int32_t Index, std::int32_t Value) noexcept {
    // Element numbers must lie in 1..103, and masses and counts in 0..255 to fit their byte
    // fields. An index or value out of range leaves the entry unchanged.
    if (Index >= 1 && Index <= FFormula.NumAtoms && Value >= 1 && Value <= 103) {
        FFormula.AtNum[Index] = static_cast<std::uint8_t>(Value);
    }
}

std::int32_t TMolForm::GetAtWgt(std::int32_t Index) const noexcept {
    return (Index >= 1 && Index <= FFormula.NumAtoms) ? FFormula.AtWgt[Index] : 0;
}

void TMolForm::SetAtWgt(std::int32_t Index, std::int32_t Value) noexcept {
    if (Index >= 1 && Index <= FFormula.NumAtoms && Value >= 0 && Value <= kMaxByte) {
        FFormula.AtWgt[Index] = static_cast<std::uint8_t>(Value);
    }
}

std::int32_t TMolForm::GetAtCnt(std::int32_t Index) const noexcept {
    return (Index >= 1 && Index <= FFormula.NumAtoms) ? FFormula.AtCnt[Index] : 0;
}

void TMolForm::SetAtCnt(std::int32_t Index, std::int32_t Value) noexcept {
    if (Index >= 1 && Index <= FFormula.NumAtoms && Value >= 0 && Value <= kMaxByte) {
        FFormula.AtCnt[Index] = static_cast<std::uint8_t>(Value);
    }
}

void TMolForm::SetFormula(const TFormulaRec& Formula) noexcept {
    // Copies at most MaxFormulaEntries entries and drops those whose element lies outside 1..103,
    // closing the gaps. For example, elements 6, 0 and 8 give two entries, 6 and 8. A negative
    // count gives an empty formula.
    const std::int32_t n = std::clamp(Formula.NumAtoms, 0, MaxFormulaEntries);
    FFormula = TFormulaRec{};
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t z = Formula.AtNum[i];
        if (z < 1 || z > 103) continue;
        const std::int32_t k = ++FFormula.NumAtoms;
        FFormula.AtNum[k] = Formula.AtNum[i];
        FFormula.AtWgt[k] = Formula.AtWgt[i];
        FFormula.AtCnt[k] = Formula.AtCnt[i];
    }
}

// ---- text -----------------------------------------------------------------------------------

bool TMolForm::ScanNextFormPart(const std::string& Text, std::int32_t& Pos, std::int32_t& AtNum,
                                std::int32_t& MassNum, std::int32_t& Count) {
    return qel::ScanNextFormPart(Text, Pos, AtNum, MassNum, Count);
}

void TMolForm::ScanParts(const std::string& Text, bool Groups) {
    // Groups is true from ScanMolFormula and false from ReadFromString, and warnings go to
    // OnWarning.
    ScanFormulaText(Text, FFormula, Groups, OnWarning);
}

void TMolForm::ScanMolFormula(const std::string& Text) {
    ScanParts(Text, true);
    ShowIt();
}

void TMolForm::ReadFromString(const std::string& Text) {
    ScanParts(Text, false);
    ShowIt();
}

// Renders the entries in mode 1 rather than returning the stored text. The stored text is what the
// control shows when ShowAsText is set.
std::string TMolForm::GetMolFormula() const { return AsString(1); }

void TMolForm::SetMolFormula(const std::string& Value) {
    FMolFormula = Value;
    // The entries are emptied before the scan. ShowIt then runs twice, once inside ScanMolFormula
    // and once here.
    FFormula.NumAtoms = 0;
    ScanMolFormula(Value);
    ShowIt();
}

std::string TMolForm::ChemElem(std::int32_t AtNum, std::int32_t MassNum, std::int32_t Count,
                               std::uint8_t Mode) {
    return FormulaEntryText(AtNum, MassNum, Count, Mode);
}

std::string TMolForm::AsString(std::int32_t Mode) const { return FormulaToString(FFormula, Mode); }

void TMolForm::Clear() {
    FMolFormula.clear();
    FFormula = TFormulaRec{};
    ShowIt();
}

// ---- weights and comparison -----------------------------------------------------------------

double TMolForm::ChemMolWgt() const noexcept { return ChemFormulaWeight(FFormula); }

double TMolForm::ExactMolWgt() const noexcept { return ExactFormulaWeight(FFormula); }

std::int32_t TMolForm::NominalMolWgt() const noexcept { return NominalFormulaWeight(FFormula); }

std::int32_t TMolForm::CompareTo(const TMolForm& Other) const noexcept {
    return CompareFormulas(FFormula, Other.FFormula);
}

// ---- copying --------------------------------------------------------------------------------

void TMolForm::Assign(TPersistent* Source) {
    auto* src = dynamic_cast<TMolForm*>(Source);
    // A source that is no TMolForm goes to the base class. Assigning to itself returns before any
    // field is touched.
    if (src == nullptr) {
        TGraphicControl::Assign(Source);
        return;
    }
    if (src == this) return;
    FAlignment = src->FAlignment;
    FColorBkg = src->FColorBkg;
    FColorTxt = src->FColorTxt;
    FUseDeuterium = src->FUseDeuterium;
    FShowAsText = src->FShowAsText;
    FTransparent = src->FTransparent;
    FMolFormula = src->FMolFormula;
    FFormula = src->FFormula;
    FIsotopeVis = src->FIsotopeVis;
    // The search position, target and bounds come along; the search options stay this
    // control's own.
    const TFormulaSearchParams params = FSearch.Params();
    FSearch = src->FSearch;
    FSearch.SetParams(params);
    ShowIt();
}

void TMolForm::AssignTo(TPersistent* Dest) {
    if (auto* dest = dynamic_cast<TMolForm*>(Dest)) {
        // Copying to another TMolForm runs through its Assign, so the copying rules stay in one
        // place.
        dest->Assign(this);
        return;
    }
    TGraphicControl::AssignTo(Dest);
}

// ---- search by mass -------------------------------------------------------------------------

bool TMolForm::InitFindFormula(double TargetMass, double Tolerance, const TFormulaRec& LowerBounds,
                               const TFormulaRec& UpperBounds) {
    // Always reports success, whatever FSearch.Init makes of the bounds.
    FSearch.Init(TargetMass, Tolerance, LowerBounds, UpperBounds);
    return true;
}

bool TMolForm::FindFormulaNominalMass(bool Check) { return FindFormulaIntern(true, Check); }

bool TMolForm::FindFormulaExactMass(bool Check) { return FindFormulaIntern(false, Check); }

bool TMolForm::FindFormulaIntern(bool Nominal, bool Check) {
    // FSearch.Find is handed the control's own entries. The control is redrawn whether or not a
    // formula was found.
    const bool found = FSearch.Find(Nominal, Check, FFormula);
    ShowIt();
    return found;
}

std::vector<TFormulaRec> FindAllFormulas(TMolForm& Form, bool Nominal, bool Check,
                                         std::size_t Limit) {
    std::vector<TFormulaRec> out;
    // A Limit of 0 means no limit. A hit that comes with SearchWrapped is still collected before
    // the loop stops, and the form keeps the entries of the last search.
    while (Limit == 0 || out.size() < Limit) {
        if (!Form.FindFormulaIntern(Nominal, Check)) break;
        out.push_back(Form.GetFormula());
        if (Form.SearchWrapped()) break;
    }
    return out;
}

}  // namespace qel
