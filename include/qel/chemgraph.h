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

namespace detail {
class DrawModel;
struct ChemGraphAccess;
}  // namespace detail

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

// Depiction options: looks beyond the control's classic picture. Every field's default keeps
// the classic drawing; Publication() turns on the look that the command-line tool (and the
// other front ends) draw with.
struct TDepictOptions {
    // The structure's y axis points up in the picture, as in the file (classic: larger y is
    // drawn lower, a mirror image top to bottom). The cursor mapping follows.
    bool YAxisUp = false;
    // Labels and bond halves in the colour of their element (N blue, O red, S dark yellow,
    // halogens green, P orange, ...); carbon, hydrogen and an atom with a colour of its own
    // (SetAtColor) keep theirs.
    bool ElementColors = false;
    // Pen width as a fraction of the mean bond length in pixels (at least 1 pixel); double and
    // triple bond lines move apart in proportion. 0 or less: 1-pixel lines.
    double LineWidthScale = 0.0;
    // Labels of parts: charges and mass numbers raised, hydrogen counts lowered, in a smaller
    // font; the hydrogens go to the side of the atom away from its bonds; ring double bonds
    // draw their second line inside the ring.
    bool RichLabels = false;
    // Leaves out hydrogen atoms with one bond to a non-hydrogen atom, no charge and no mass
    // number of their own; their atom's label counts them (in RichLabels).
    bool HideExplicitHydrogens = false;
    // Draws the projection onto the structure's two widest principal axes (of all three
    // coordinates), seen so that a flat structure is not mirrored.
    bool PrincipalAxes = false;
    // Above 0: the longest mean bond is this fraction of the picture's shorter side, in place
    // of MaxBondLeng, so that a structure fills the picture while a small one stays in
    // proportion.
    double BondLengthFraction = 0.0;
    // Single bonds with a wedge mark drawn as filled wedges, hash marks as hashed wedges (both
    // widening away from the atom the mark starts at), "either" marks as wavy lines; a
    // hydrogen atom with such a bond stays in the picture when explicit hydrogens are hidden.
    bool StereoBonds = false;
    // On a canvas that keeps groups: every drawn atom is a group with its id, unlabelled
    // carbons included (as an empty group), so that a document names each atom.
    bool EveryAtomId = false;

    // The tool's look: y up, element colours, lines of 1/25 of a bond, rich labels, hidden
    // explicit hydrogens, stereo bonds and bonds of at most 1/5 of the picture.
    static TDepictOptions Publication() noexcept {
        TDepictOptions o;
        o.YAxisUp = true;
        o.ElementColors = true;
        o.LineWidthScale = 0.04;
        o.RichLabels = true;
        o.HideExplicitHydrogens = true;
        o.BondLengthFraction = 0.2;
        o.StereoBonds = true;
        return o;
    }
    friend bool operator==(const TDepictOptions&, const TDepictOptions&) = default;
};

// How the pixels of the last drawing relate to the structure's coordinates: every transform
// the drawing applies (the principal-axes turn, the y flip, scale and offsets). The drawn
// plane is the turned x-y plane through Centre (the plain x-y plane without a turn).
struct DepictMapping {
    double Scale = 1.0;
    double OffsetX = 0.0, OffsetY = 0.0;
    bool YAxisUp = false;
    bool Turned = false;
    // Rows: the drawn x and y axes in structure coordinates; Centre is subtracted first.
    double Turn[2][3] = {{1, 0, 0}, {0, 1, 0}};
    double Centre[3] = {0, 0, 0};

    // The pixel at which the point (X, Y, Z) is drawn.
    void ModelToPixel(double X, double Y, double Z, double& PX, double& PY) const noexcept;
    // The point of the drawn plane under pixel (PX, PY); false for a degenerate transform
    // (scale 0 or not finite), which leaves X, Y, Z at the pixel one to one.
    bool PixelToModel(double PX, double PY, double& X, double& Y, double& Z) const noexcept;
};

// The colour of an element in the element colour scheme (0x00BBGGRR); Fallback for carbon,
// hydrogen and elements without a colour of their own.
TColor ElementColor(std::uint8_t AtNum, TColor Fallback) noexcept;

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
    // Depiction options; a new value repaints.
    const TDepictOptions& DepictOptions() const noexcept { return FDepict; }
    void SetDepictOptions(const TDepictOptions& Value);
    // True when atom Atom is left out of the drawing (HideExplicitHydrogens).
    bool AtomHidden(std::int32_t Atom) const noexcept;
    // The mapping of the last drawing (scale, offsets, y flip and principal-axes turn).
    DepictMapping Mapping() const noexcept;
    // The drawn atom whose picture lies nearest pixel (PX, PY) in the last drawing, within
    // Radius pixels; 0 when none does.
    std::int32_t AtomAtPixel(double PX, double PY, double Radius) const noexcept;
    // The pixel at which atom Atom was drawn in the last drawing; false when it was not drawn
    // (hidden, out of range, or no drawing yet).
    bool AtomPixel(std::int32_t Atom, double& PX, double& PY) const noexcept;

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
    friend struct detail::ChemGraphAccess;
    struct ModelScope;
    // What the drawing reads: the external model of ChemGraphAccess, or the table.
    const detail::DrawModel& Drawn() const noexcept { return *FDraw; }
    // Atom A (of the drawn model) is left out of the picture.
    bool Hidden(std::int32_t A) const noexcept;
    // The classic label of atom A of the drawn model (symbol and hydrogen/charge suffix).
    std::int32_t ClassicLabel(std::int32_t A, std::string& Label) const;
    void DrawBonds(std::int32_t Atom, bool OnceOnly, TCGDispMode Mode, double Scale,
                   double OffsetX, double OffsetY, bool Clip, TCanvas& Canvas);
    void DrawLabel(std::int32_t Atom, TCGDispMode Mode, double Scale, double OffsetX,
                   double OffsetY, bool Clip, TCanvas& Canvas);
    void DrawRaw(TCGDispMode Mode, double Scale, double OffsetX, double OffsetY, bool Clip,
                 TCanvas& Canvas);
    // One bond's drawing: end points, bond type, label boxes at both ends, colours of the two
    // halves and the side (+1, -1; 0 for both) of an inner second line of a double bond.
    struct BondLook {
        TColor ColorA = 0;
        TColor ColorB = 0;
        std::int32_t Side = 0;
        // Stereo mark drawn (bsWedge, bsHash, bsEither; 0 none) and whether it starts at the
        // first end point.
        std::uint8_t Stereo = 0;
        bool StereoAtFirst = true;
    };
    void DrawBondLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                      std::uint8_t BondType, std::int32_t WA, std::int32_t HA, std::int32_t WB,
                      std::int32_t HB, bool Clip, TCanvas& Canvas, const BondLook& Look);
    // A single bond with a stereo mark: wedge, hashed wedge or wavy line.
    void DrawStereoBond(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                        TCanvas& Canvas, const BondLook& Look);
    // Structure (x, y) of an atom as drawn: after the principal-axes turn and the y flip of
    // the depiction options.
    void DrawXY(std::int32_t Atom, double& X, double& Y) const noexcept;
    // Recomputes the principal-axes turn for the structure now held.
    void UpdateProjection();
    // Extents of the drawn atoms in drawn coordinates and their mean bond length, as
    // CalcMolExtents.
    double DrawnExtents(double& XMin, double& YMin, double& XMax, double& YMax) const noexcept;
    // The extents a drawing scales to: the structure's own (CalcMolExtents) in the classic
    // look, else the drawn ones after the projection is brought up to date.
    double PictureExtents(double& XMin, double& YMin, double& XMax, double& YMax);
    // The colour of an atom's label and bond half.
    TColor AtomColor(std::int32_t Atom) const noexcept;
    // The classic hydrogen-and-charge suffix of an N, P, O or S label for a bond-order sum V
    // (10 x charge + bond orders).
    static const char* ClassicSuffix(std::uint8_t AtNum, std::int32_t V, std::int8_t Charge) noexcept;
    // Rich label of DispElemSymb.
    void DrawRichLabel(std::int32_t Atom, std::int32_t X, std::int32_t Y, TCanvas& Canvas);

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
    TFrameStyle FFrameStyle = DefaultFrameStyle;
    std::array<std::int32_t, 4> FClipBoundary{0, 0, 800, 600};
    TCGDispMode FDisplayMode = dmSkeleton;
    bool FSuppressPaint = true;
    bool FDrawAsIs = false;
    TChemGraphOptions FOptions{};
    TDepictOptions FDepict{};
    // The principal-axes turn: rows are the drawn x, drawn y axes; FTurnCentre is subtracted
    // first. Identity until UpdateProjection computes one.
    double FTurn[2][3] = {{1, 0, 0}, {0, 1, 0}};
    double FTurnCentre[3] = {0, 0, 0};
    // Pen width and double bond spacing of the drawing in progress.
    std::int32_t FLineWidth = 1;
    double FBondPx = 0.0;
    std::unique_ptr<TCTab> FStructure;
    // The table as the drawing reads it, refreshed at the start of each drawing.
    std::unique_ptr<detail::DrawModel> FTableModel;
    const detail::DrawModel* FDraw = nullptr;
    const detail::DrawModel* FExternal = nullptr;
    std::int32_t FDrawDepth = 0;
    // Off-screen picture of Paint, kept between paints so that a paint allocates nothing.
    std::unique_ptr<TBitmap> FPaintBitmap;
};

// Moves the end points of the line (X1, Y1)-(X2, Y2) toward each other so that it stops at
// the edge of the box of half width WA, half height HA around the first point and of the
// box WB, HB around the second.
void ShortenBondEnds(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2,
                     std::int32_t WA, std::int32_t HA, std::int32_t WB, std::int32_t HB);

}  // namespace qel
