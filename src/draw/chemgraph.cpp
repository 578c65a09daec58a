// TChemGraph: construction, properties, per-atom display attributes, clip boundaries and the
// mouse-move mapping.
#include <qel/chemgraph.h>

#include <cmath>

#include "draw/draw_model.h"

namespace qel {

TChemGraph::TChemGraph(TComponent* AOwner) : TGraphicControl(AOwner) {
    // FSuppressPaint is raised while the defaults are set and lowered directly at the end,
    // bypassing SetSuppressPaint and its Paint call.
    FDrawAsIs = false;
    FSuppressPaint = true;
    SetWidth(300);
    SetHeight(200);
    FColorScheme = TColorScheme{};
    FColorFrameDark = 0x00000000u;
    FDrawScale = 1.0;
    FDrawOffsetX = 0.0;
    FDrawOffsetY = 0.0;
    FColorFrameShadow = 0x00808080u;
    FColorFrameLight = 0x00FFFFFFu;
    FColorStructure = 0x00000080u;
    FColorBkg = 0xFF00000Fu;
    FClipBoundary = {0, 0, 800, 600};
    FFrameStyle = DefaultFrameStyle;
    FMaxBondLeng = 30;
    FStructure = std::make_unique<TCTab>(nullptr);
    // The table reports changes back to this control, which repaints; the destructor clears this
    // callback before freeing the table.
    FStructure->OnChange = [this](TObject* Sender) { StructureHasChanged(Sender); };
    FSuppressPaint = false;
}

TChemGraph::~TChemGraph() {
    // The table must not call back into a control that is going away.
    FStructure->OnChange = nullptr;
    FStructure.reset();
}

// ---- properties ---------------------------------------------------------------------------

void TChemGraph::SetColorBakG(TColor Value) {
    // Like the setters below, an unchanged value returns early, and a changed one is stored and
    // repainted.
    if (Value == FColorBkg) return;
    FColorBkg = Value;
    Paint();
}

void TChemGraph::SetColorScheme(TColorScheme Value) {
    if (Value == FColorScheme) return;
    FColorScheme = Value;
    // Scheme value 0 uses fixed grey and white frame colours; any other value switches to the
    // system colours.
    if (static_cast<std::uint8_t>(Value) == 0) {
        FColorFrameShadow = 0x00808080u;
        FColorFrameLight = 0x00FFFFFFu;
    } else {
        FColorFrameShadow = 0xFF000010u;  // system colour: button shadow
        FColorFrameLight = 0xFF000014u;   // system colour: button highlight
    }
    Paint();
}

void TChemGraph::SetMolColor(TColor Value) {
    if (Value == FColorStructure) return;
    FColorStructure = Value;
    Paint();
}

void TChemGraph::SetDispMode(TCGDispMode Value) {
    if (Value == FDisplayMode) return;
    FDisplayMode = Value;
    Paint();
}

void TChemGraph::SetFrameStyle(TFrameStyle Value) {
    if (Value == FFrameStyle) return;
    FFrameStyle = Value;
    Paint();
}

void TChemGraph::SetMaxbondleng(std::int32_t Value) {
    if (Value == FMaxBondLeng) return;
    FMaxBondLeng = Value;
    Paint();
}

void TChemGraph::SetDrawAsIs(bool Value) {
    if (Value == FDrawAsIs) return;
    FDrawAsIs = Value;
    Paint();
}

void TChemGraph::SetOptions(const TChemGraphOptions& Value) {
    if (Value == FOptions) return;
    FOptions = Value;
    Paint();
}

void TChemGraph::SetDepictOptions(const TDepictOptions& Value) {
    if (Value == FDepict) return;
    FDepict = Value;
    Paint();
}

void TChemGraph::SetSuppressPaint(bool Value) {
    if (Value == FSuppressPaint) return;
    FSuppressPaint = Value;
    // Only lifting the suppression repaints.
    if (!Value) Paint();
}

// ---- per-atom attributes ------------------------------------------------------------------

void TChemGraph::SetAtColor(std::int32_t Index, TColor Color) {
    // Atoms are numbered from 1 to NAtoms; any other index is ignored by the setters, and the
    // getters return 0 for it.
    if (Index < 1 || Index > FStructure->NAtoms) return;
    CTElem atom = FStructure->GetAtomEntries(Index);
    // The attribute bits are kept and only the colour bits are replaced by those of Color.
    atom.DispWord = (atom.DispWord & dwAttribMask) | (Color & dwColorMask);
    FStructure->SetAtomEntries(Index, atom);
    Paint();
}

TColor TChemGraph::GetAtColor(std::int32_t Index) const noexcept {
    if (Index < 1 || Index > FStructure->NAtoms) return 0;
    return FStructure->AtomRef(Index).DispWord & dwColorMask;
}

void TChemGraph::SetVisAttrib(std::int32_t Index, std::uint8_t Attrib) {
    if (Index < 1 || Index > FStructure->NAtoms) return;
    CTElem atom = FStructure->GetAtomEntries(Index);
    // The mask keeps bit 31 and bits 0 to 27, and Attrib is shifted in from bit 28 upward.
    atom.DispWord = (atom.DispWord & 0x8FFFFFFFu) | (static_cast<std::uint32_t>(Attrib) << 28);
    FStructure->SetAtomEntries(Index, atom);
    Paint();
}

std::uint8_t TChemGraph::GetVisAttrib(std::int32_t Index) const noexcept {
    if (Index < 1 || Index > FStructure->NAtoms) return 0;
    return static_cast<std::uint8_t>((FStructure->AtomRef(Index).DispWord & dwAttribMask) >> 28);
}

// ---- clip boundaries ----------------------------------------------------------------------

void TChemGraph::SetClipBoundary(TDirection Side, std::int32_t Value) noexcept {
    // Side is used directly as an index into the boundary array; a side past its end is ignored
    // here and reads as 0 in the getter.
    const auto i = static_cast<std::size_t>(Side);
    if (i < FClipBoundary.size()) FClipBoundary[i] = Value;
}

std::int32_t TChemGraph::GetClipBoundary(TDirection Side) const noexcept {
    const auto i = static_cast<std::size_t>(Side);
    return i < FClipBoundary.size() ? FClipBoundary[i] : 0;
}

// ---- notification and mouse ---------------------------------------------------------------

void TChemGraph::StructureHasChanged(TObject* /*Sender*/) { Paint(); }

void TChemGraph::MoveOverStruct(std::int32_t ClosestAtom, double Dist, TShiftState Shift,
                                double rMousePosX, double rMousePosY) {
    // The event is raised only when a handler is assigned.
    if (OnMoveOverStruct) OnMoveOverStruct(this, ClosestAtom, Dist, Shift, rMousePosX, rMousePosY);
}

void TChemGraph::WMMoveOverStruct(TWMMouseMove& Message) {
    // The inherited mouse-move handling runs before the structure is searched.
    TGraphicControl::WMMouseMove(Message);
    double scale = FDrawScale;
    double offX = FDrawOffsetX;
    double offY = FDrawOffsetY;
    // A zero or non-finite scale, or a non-finite offset, falls back to the identity mapping, so
    // the divisions below stay finite.
    if (scale == 0.0 || !std::isfinite(scale) || !std::isfinite(offX) || !std::isfinite(offY)) {
        scale = 1.0;
        offX = 0.0;
        offY = 0.0;
    }
    // Maps control pixels back to structure coordinates: scale 2, offset 10 and XPos 30 give rx
    // 10; with YAxisUp, offY 100 and YPos 40 give ry 30, and without it -30.
    const double rx = (Message.XPos - offX) / scale;
    const double ry = (FDepict.YAxisUp ? offY - Message.YPos : Message.YPos - offY) / scale;
    std::int32_t closest = 0;
    double dist = 0.0;
    // closest and dist start at 0 and are filled in by the search; the event is then raised with
    // the mapped coordinates and the shift state.
    FStructure->FindClosestAtom(rx, ry, 0.0, closest, dist);
    MoveOverStruct(closest, dist, KeysToShiftState(Message.Keys), rx, ry);
}

}  // namespace qel
