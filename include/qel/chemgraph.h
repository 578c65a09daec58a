// TChemGraph: the structure display control, its rendering, hit-testing and layout.
//
// The control owns one TCTab (Structure()), repaints whenever that table notifies a change
// or an own property setter stores a new value, and draws the structure through the abstract
// TCanvas: on its own surface (Paint), on any canvas with a given transform (DrawMolRaw) or
// fitted into a rectangle of any canvas (ShowMoleculeInABox). The transform of the most
// recent drawing maps structure (x, y) to pixel (x * DrawScale + DrawOffsetX,
// y * DrawScale + DrawOffsetY); the mouse handling inverts it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <qel/ctab.h>
#include <qel/graphics.h>
#include <qel/platform.h>
#include <qel/support.h>

namespace qel {

// How atoms are labelled.
enum class TCGDispMode : std::uint8_t { dmSkeleton, dmHeteroOnly, dmAllAtoms, dmNumbers };
using enum TCGDispMode;

// Sides of the clip area.
enum class TDirection : std::uint8_t { diLeft, diTop, diRight, diBottom };
using enum TDirection;

using TMoveOverStructEvent =
    std::function<void(TObject* Sender, std::int32_t ClosestAtom, double Dist, TShiftState Shift,
                       double rMousePosX, double rMousePosY)>;

// Bits of CTElem::DispWord owned by the display.
inline constexpr std::uint32_t dwColorMask = 0x03FFFFFFu;  // the atom's own label colour
inline constexpr std::uint32_t dwAttribMask = 0x70000000u; // text attributes 1, 2, 4
inline constexpr std::uint32_t dwNoColor = 0x80000000u;    // no own colour: use ColorStructure
inline constexpr std::uint8_t vaBold = 1;
inline constexpr std::uint8_t vaInverse = 2;
inline constexpr std::uint8_t vaItalic = 4;

// Drawing options beyond the control's published properties. The defaults draw the
// control's classic picture.
struct TChemGraphOptions {
    // Extra pixels kept free on every side when Paint fits the structure, beyond its margin
    // of 8, so that labels of the outermost atoms are not cut at the edge. Negative counts
    // as 0.
    std::int32_t LabelMargin = 0;
    friend bool operator==(const TChemGraphOptions&, const TChemGraphOptions&) = default;
};

class TChemGraph : public TGraphicControl {
public:
    explicit TChemGraph(TComponent* AOwner = nullptr);
    ~TChemGraph() override;

    // ---- published properties (equal value: nothing; new value: store and Paint at once)
    TColor ColorBkg() const noexcept { return FColorBkg; }
    void SetColorBakG(TColor Value);
    TColorScheme ColorScheme() const noexcept { return FColorScheme; }
    void SetColorScheme(TColorScheme Value);
    TColor ColorStructure() const noexcept { return FColorStructure; }
    void SetMolColor(TColor Value);
    TCGDispMode DisplayMode() const noexcept { return FDisplayMode; }
    void SetDispMode(TCGDispMode Value);
    TFrameStyle FrameStyle() const noexcept { return FFrameStyle; }
    void SetFrameStyle(TFrameStyle Value);
    std::int32_t MaxBondLeng() const noexcept { return FMaxBondLeng; }
    void SetMaxbondleng(std::int32_t Value);
    bool DrawAsIs() const noexcept { return FDrawAsIs; }
    void SetDrawAsIs(bool Value);
    bool SuppressPaint() const noexcept { return FSuppressPaint; }
    // true: store only; false: store and repaint once.
    void SetSuppressPaint(bool Value);

    TMoveOverStructEvent OnMoveOverStruct;

    // Options beyond the published properties; a new value repaints.
    const TChemGraphOptions& Options() const noexcept { return FOptions; }
    void SetOptions(const TChemGraphOptions& Value);

    // ---- read-only state
    TColor ColorFrameDark() const noexcept { return FColorFrameDark; }
    TColor ColorFrameShadow() const noexcept { return FColorFrameShadow; }
    TColor ColorFrameLight() const noexcept { return FColorFrameLight; }
    double DrawScale() const noexcept { return FDrawScale; }
    double DrawOffsetX() const noexcept { return FDrawOffsetX; }
    double DrawOffsetY() const noexcept { return FDrawOffsetY; }
    // The owned structure: the same object for the control's whole life.
    TCTab& Structure() noexcept { return *FStructure; }
    const TCTab& Structure() const noexcept { return *FStructure; }

    // ---- per-atom display attributes (kept in CTElem::DispWord)
    void SetAtColor(std::int32_t Index, TColor Color);
    TColor GetAtColor(std::int32_t Index) const noexcept;
    void SetVisAttrib(std::int32_t Index, std::uint8_t Attrib);
    std::uint8_t GetVisAttrib(std::int32_t Index) const noexcept;

    // ---- clip boundaries (used only by drawings made with clipping; no repaint)
    void SetClipBoundary(TDirection Side, std::int32_t Value) noexcept;
    std::int32_t GetClipBoundary(TDirection Side) const noexcept;

    // ---- notification and mouse
    void StructureHasChanged(TObject* Sender);
    void MoveOverStruct(std::int32_t ClosestAtom, double Dist, TShiftState Shift,
                        double rMousePosX, double rMousePosY);
    // Mouse-move message: platform handling, then the cursor in structure coordinates and
    // the nearest atom through OnMoveOverStruct. A degenerate transform (scale 0 or not
    // finite) maps the cursor one to one.
    void WMMoveOverStruct(TWMMouseMove& Message);
    // The platform's mouse-move message reaches WMMoveOverStruct.
    void WMMouseMove(TWMMouseMove& Message) override { WMMoveOverStruct(Message); }

    // ---- rendering
    void Paint() override;
    // Background, frame and structure of a W x H picture on any canvas: what Paint composes
    // in its off-screen bitmap. Vector output (SVG, PDF) draws through this.
    void PaintTo(TCanvas& Canvas, std::int32_t W, std::int32_t H);
    void DrawMolRaw(TCGDispMode Mode, double Scale, double OffsetX, double OffsetY, bool Clip,
                    TCanvas& Canvas);
    void DrawConnections(std::int32_t Atom, bool OnceOnly, TCGDispMode Mode, double Scale,
                         double OffsetX, double OffsetY, bool Clip, TCanvas& Canvas);
    void DispElemSymb(std::int32_t Atom, TCGDispMode Mode, double Scale, double OffsetX,
                      double OffsetY, bool Clip, TCanvas& Canvas);
    std::int32_t ConstructElemSymb(std::int32_t Atom, std::string& Label) const;
    void ShowMoleculeInABox(TCanvas& Canvas, TCGDispMode Mode, std::int32_t Left,
                            std::int32_t Top, std::int32_t Right, std::int32_t Bottom,
                            std::int32_t Limit);

    // ---- hit-testing (cursor in structure coordinates, as OnMoveOverStruct reports it)
    void FindRingNextToCursor(float X, float Y, RingType& Ring);
    std::int32_t FindChainNexttoCursor(float X, float Y, AtListType& List);

    // ---- layout
    // Random search for a tidier 2D layout with the requested bond length L (> 0; L <= 0
    // leaves the structure as it is). Draws from qel::Random; seed it with RandSeed for a
    // repeatable run.
    void OptimizeMolShape(std::int32_t L);

private:
    void DrawBondLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                      std::uint8_t BondType, std::int32_t WA, std::int32_t HA, std::int32_t WB,
                      std::int32_t HB, bool Clip, TCanvas& Canvas);

    TColor FColorBkg = 0xFF00000Fu;
    TColor FColorStructure = 0x00000080u;
    TColor FColorFrameDark = 0x00000000u;
    TColor FColorFrameShadow = 0x00808080u;
    TColor FColorFrameLight = 0x00FFFFFFu;
    TColorScheme FColorScheme{};
    double FDrawScale = 1.0;
    double FDrawOffsetX = 0.0;
    double FDrawOffsetY = 0.0;
    std::int32_t FMaxBondLeng = 30;
    TFrameStyle FFrameStyle = static_cast<TFrameStyle>(3);
    std::array<std::int32_t, 4> FClipBoundary{0, 0, 800, 600};
    TCGDispMode FDisplayMode = dmSkeleton;
    bool FSuppressPaint = true;
    bool FDrawAsIs = false;
    TChemGraphOptions FOptions{};
    std::unique_ptr<TCTab> FStructure;
    // Off-screen picture of Paint, kept between paints so that a paint allocates nothing.
    std::unique_ptr<TBitmap> FPaintBitmap;
};

// Moves the end points of the line (X1, Y1)-(X2, Y2) toward each other so that it stops at
// the edge of the box of half width WA, half height HA around the first point and of the
// box WB, HB around the second.
void ShortenBondEnds(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2,
                     std::int32_t WA, std::int32_t HA, std::int32_t WB, std::int32_t HB);

}  // namespace qel
