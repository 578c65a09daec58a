// TChemGraph rendering: the paint routine with background, frame and fit, the drawing core
// DrawMolRaw, bonds with their cut-back at labels, atom labels and ShowMoleculeInABox.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <qel/chemgraph.h>
#include <qel/elements.h>

#include "draw/chemgraph_internal.h"
#include "draw/draw_model.h"

namespace qel {

using detail::Clamp32;
using detail::FitFontSize;
using detail::RoundPx;

namespace {

// Controls larger than this on either side are not painted: no surface that size can be
// allocated sensibly, and the picture could not be shown anyway.
constexpr std::int32_t MaxPaintSide = 32767;

// The label clearance of a canvas font: size div 2 + 1.
std::int64_t LabelClearance(TCanvas& Canvas) noexcept {
    // The clearance is per character of label text: at font size 10 it is 10 / 2 + 1 = 6 pixels,
    // so a two-character label keeps bonds 12 pixels away sideways and 6 pixels vertically.
    return static_cast<std::int64_t>(Canvas.Font().Size) / 2 + 1;
}

}  // namespace

// Brings the drawn model up to date at the start of the outermost drawing call: the external
// model when one is set, else the control's table as it is now.
struct TChemGraph::ModelScope {
    // The control whose drawn model this scope prepares and whose nesting depth it counts.
    TChemGraph& G;
    // FDrawDepth counts the open scopes. Only the outermost one picks the model; a scope opened
    // inside another drawing call just raises the depth. The inner call then draws the same model
    // as its caller.
    explicit ModelScope(TChemGraph& g) : G(g) {
        if (G.FDrawDepth++ != 0) return;
        if (G.FExternal != nullptr) {
            G.FDraw = G.FExternal;
            return;
        }
        // The table model is created once and then rebuilt from FStructure at every outermost
        // call, so edits to the table show at the next drawing.
        if (!G.FTableModel) G.FTableModel = std::make_unique<detail::DrawModel>();
        G.FTableModel->FromTable(*G.FStructure);
        G.FDraw = G.FTableModel.get();
    }
    // FDraw is left pointing at the last model drawn. AtomPixel and AtomAtPixel rely on that
    // between drawings.
    ~ModelScope() { --G.FDrawDepth; }
    // A copy would lower FDrawDepth twice on destruction and unbalance the nesting count.
    ModelScope(const ModelScope&) = delete;
    ModelScope& operator=(const ModelScope&) = delete;
};

// ---- Paint --------------------------------------------------------------------------------

void TChemGraph::Paint() {
    // Visibility and side limits are checked before any bitmap is allocated.
    if (FSuppressPaint) return;
    if (!Visible() && !Designing()) return;
    const std::int32_t W = Width();
    const std::int32_t H = Height();
    if (W <= 0 || H <= 0 || W > MaxPaintSide || H > MaxPaintSide) return;
    // The bitmap is kept between paints and only resized, so repeated paints do not reallocate it.
    if (!FPaintBitmap) FPaintBitmap = std::make_unique<TBitmap>();
    TBitmap& bitmap = *FPaintBitmap;
    bitmap.SetSize(W, H);
    // SetSize may leave a different size behind. The bitmap is dropped so the next paint starts
    // from a new one.
    if (bitmap.Width() != W || bitmap.Height() != H) {
        FPaintBitmap.reset();  // a size the bitmap cannot take: nothing is painted
        return;
    }
    // Each paint starts from the canvas's initial state, as a fresh bitmap would.
    bitmap.Canvas().Pen() = TPen{};
    bitmap.Canvas().Brush() = TBrush{};
    bitmap.Canvas().SetCopyMode(SRCCOPY);
    // Drawing goes to the off-screen bitmap, which is then copied in one step. The control never
    // shows a half-drawn picture.
    PaintTo(bitmap.Canvas(), W, H);
    Canvas().Draw(0, 0, bitmap);
}

void TChemGraph::PaintTo(TCanvas& C, std::int32_t W, std::int32_t H) {
    // The scope covers the whole paint, so background, fit and drawing all use one model.
    const ModelScope scope(*this);
    C.Font() = Font();
    // Background.
    C.Pen().Color = FColorBkg;
    C.Pen().Width = 1;
    C.Pen().Style = psSolid;
    C.Brush().Color = FColorBkg;
    C.Brush().Style = bsSolid;
    C.Rectangle(0, 0, W, H);
    C.Brush().Color = FColorBkg;
    C.Font().Color = FColorStructure;

    // Frame.
    const TFrameStyle style = FFrameStyle;
    // frNone draws the frame in the background colour, which makes it invisible. frEtched uses the
    // light colour for the rectangle, and the other styles use the shadow colour.
    C.Pen().Color = style == TFrameStyle::frNone
                        ? FColorBkg
                        : (style == TFrameStyle::frEtched ? FColorFrameLight : FColorFrameShadow);
    C.Brush().Color = FColorBkg;
    // The bevelled styles stop the rectangle one pixel short on the right and bottom. The
    // bottomRight lines then cover that edge.
    if (style == TFrameStyle::frNone || style == TFrameStyle::frSingle) {
        C.Rectangle(0, 0, W, H);
    } else {
        C.Rectangle(0, 0, W - 1, H - 1);
    }
    // The inner top-left line runs up column 1 from H - 3 and along row 1 to W - 2, just inside
    // the rectangle.
    auto topLeft = [&](TColor color) {
        C.Pen().Color = color;
        C.MoveTo(1, H - 3);
        C.LineTo(1, 1);
        C.LineTo(W - 2, 1);
    };
    auto bottomRight = [&](TColor color) {
        C.Pen().Color = color;
        C.MoveTo(1, H - 1);
        C.LineTo(W - 1, H - 1);
        C.LineTo(W - 1, 0);
    };
    // Lowered puts the dark colour top-left and the light colour bottom-right, and raised swaps
    // them. Etched and bump use one colour on both sides, so they differ only in the rectangle
    // colour chosen above.
    switch (style) {
        case TFrameStyle::frLowered:
            topLeft(FColorFrameDark);
            bottomRight(FColorFrameLight);
            break;
        case TFrameStyle::frRaised:
            topLeft(FColorFrameLight);
            bottomRight(FColorFrameDark);
            break;
        case TFrameStyle::frEtched:
            topLeft(FColorFrameShadow);
            bottomRight(FColorFrameShadow);
            break;
        case TFrameStyle::frBump:
            topLeft(FColorFrameLight);
            bottomRight(FColorFrameLight);
            break;
        default:
            break;
    }

    // Contents.
    if (Drawn().Count() <= 0) {
        static const std::string text = "no structure loaded";
        const std::int32_t w = C.TextWidth(text);
        const std::int32_t h = C.TextHeight(text);
        C.Font().Color = FColorStructure;
        C.Brush().Color = FColorBkg;
        C.Brush().Style = bsSolid;
        C.TextOut(Clamp32((static_cast<std::int64_t>(W) - w) / 2 + 2),
                  Clamp32((static_cast<std::int64_t>(H) - h) / 2), text);
        return;
    }
    // As-is drawing uses scale 1 and no offset, so model coordinates are taken directly as pixels.
    if (FDrawAsIs) {
        DrawRaw(FDisplayMode, 1.0, 0.0, 0.0, false, C);
        return;
    }
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // B is what the extents call returns. Through DrawnExtents it is the mean drawn bond length,
    // and it drives both the bond-length cap and the font size.
    const double B = PictureExtents(xMin, yMin, xMax, yMax);
    const double cx = (xMin + xMax) / 2.0;
    const double cy = (yMin + yMax) / 2.0;
    // The label margin is clamped to 0..32767 before doubling. For example, LabelMargin 10 gives
    // 36 pixels, leaving 264 of a 300-pixel width for the structure.
    const double margin = 16.0 + 2.0 * std::clamp(FOptions.LabelMargin, 0, MaxPaintSide);
    // A zero span on an axis (one atom, or a straight vertical or horizontal chain) would divide
    // by zero. The available size is used as the scale instead.
    const double sx = xMax == xMin ? W - margin : (W - margin) / (xMax - xMin);
    const double sy = yMax == yMin ? H - margin : (H - margin) / (yMax - yMin);
    // The smaller scale keeps the aspect ratio, so the structure fits on both axes.
    double s = sx < sy ? sx : sy;
    double maxBond = FMaxBondLeng;
    // A positive, finite BondLengthFraction replaces FMaxBondLeng with a share of the shorter
    // side. For example, 0.1 on a 300 by 200 control gives 20 pixels.
    if (FDepict.BondLengthFraction > 0 && std::isfinite(FDepict.BondLengthFraction))
        maxBond = FDepict.BondLengthFraction * std::min(W, H);
    if (maxBond > 0) {
        // The cap limits the mean bond to maxBond pixels. With B = 1.5 and maxBond = 30, s is at
        // most 20, so a small molecule is not blown up to fill the control. When B is 0 the cap
        // applies to the scale directly.
        const double limit = B > 0 ? maxBond / B : maxBond;
        if (limit < s) s = limit;
    }
    // A control that leaves no room inside the margins (16 pixels or less) gets no structure
    // drawn, and the transform of the last drawing stays.
    if (!(s > 0.0) || !std::isfinite(s)) return;
    // W / 2 is integer division, so the extents' centre lands on a whole pixel. For example, W =
    // 301 centres at 150.
    const double offX = (W / 2) - s * cx;
    const double offY = (H / 2) - s * cy;
    // For example, B = 1.5 and s = 20 give 1.5 / 5 * 20 = 6, so the font size is 6 + 4 = 10.
    C.Font().Size = FitFontSize(B, s);
    DrawRaw(FDisplayMode, s, offX, offY, false, C);
}

// ---- DrawMolRaw ---------------------------------------------------------------------------

void TChemGraph::DrawMolRaw(TCGDispMode Mode, double Scale, double OffsetX, double OffsetY,
                            bool Clip, TCanvas& C) {
    // The public entry opens a model scope. DrawRaw itself assumes a scope is already open.
    const ModelScope scope(*this);
    DrawRaw(Mode, Scale, OffsetX, OffsetY, Clip, C);
}

void TChemGraph::DrawRaw(TCGDispMode Mode, double Scale, double OffsetX, double OffsetY,
                         bool Clip, TCanvas& C) {
    // The transform is stored before drawing so that Mapping, AtomPixel and AtomAtPixel later
    // convert with the same scale and offsets.
    FDrawScale = Scale;
    FDrawOffsetX = OffsetX;
    FDrawOffsetY = OffsetY;

    // Canvas state is saved so the caller gets its pen, brush and font colour back after the
    // drawing.
    const TBrushStyle oldBrushStyle = C.Brush().Style;
    const TColor oldPenColor = C.Pen().Color;
    const TColor oldBrushColor = C.Brush().Color;
    const TColor oldFontColor = C.Font().Color;
    const TPenMode oldPenMode = C.Pen().Mode;
    const std::int32_t oldPenWidth = C.Pen().Width;
    const TFont oldFont = C.Font();

    // The projection is recomputed at every drawing because it depends on the current coordinates
    // and on which atoms are hidden.
    if (FDepict.PrincipalAxes) UpdateProjection();
    FLineWidth = 1;
    // FBondPx of 0 means no bond-based sizing. DrawBondLine then uses its minimum line spacings,
    // and DrawStereoBond uses each bond's own length.
    FBondPx = 0.0;
    if (FDepict.LineWidthScale > 0 && std::isfinite(FDepict.LineWidthScale)) {
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        // FBondPx is the mean drawn bond in pixels, capped at 10000. For example, LineWidthScale
        // 0.05 with a 40-pixel bond gives a pen 2 pixels wide. The result is clamped to 1..100.
        FBondPx = std::min(DrawnExtents(xMin, yMin, xMax, yMax) * std::abs(Scale), 1.0e4);
        if (!std::isfinite(FBondPx)) FBondPx = 0.0;
        FLineWidth = std::clamp(RoundPx(FDepict.LineWidthScale * FBondPx), 1, 100);
        C.Pen().Width = FLineWidth;
    }
    C.Pen().Color = FColorStructure;
    C.Pen().Mode = pmCopy;
    C.Brush().Style = bsClear;
    C.Font().Color = FColorStructure;

    const detail::DrawModel& mol = Drawn();
    const std::int32_t n = mol.Count();
    // All bonds are drawn before any label, so labels lie on top of bond lines.
    for (std::int32_t a = 1; a <= n; ++a) {
        TCGDispMode m = Mode;
        // In skeleton mode an isolated or charged atom passes dmHeteroOnly for its own bonds.
        // Those bonds are then cut back at every heteroatom label as well.
        if (Mode == dmSkeleton) {
            const detail::DrawAtom& atom = mol.Atom(a);
            m = (atom.NBonds == 0 || atom.Charge != 0) ? dmHeteroOnly : dmSkeleton;
        }
        DrawBonds(a, true, m, Scale, OffsetX, OffsetY, Clip, C);
    }
    // With grouped output, atoms left unlabelled still get an empty group, so every atom carries
    // an id.
    const bool everyId = FDepict.EveryAtomId && C.KeepsGroups();
    for (std::int32_t a = 1; a <= n; ++a) {
        const detail::DrawAtom& atom = mol.Atom(a);
        if (Hidden(a)) continue;
        bool label = false;
        // Every labelled atom is passed dmAllAtoms, except in number mode. DrawLabel therefore
        // draws each atom chosen in this switch, carbons included.
        TCGDispMode m = dmAllAtoms;
        switch (Mode) {
            case dmSkeleton: label = atom.NBonds == 0 || atom.Charge != 0; break;
            case dmHeteroOnly: label = atom.AtNum != 6 || atom.NBonds == 0 || atom.Charge != 0; break;
            case dmAllAtoms: label = true; break;
            case dmNumbers:
                label = true;
                m = dmNumbers;
                break;
            default: break;
        }
        if (label) {
            DrawLabel(a, m, Scale, OffsetX, OffsetY, Clip, C);
        } else if (everyId) {
            C.BeginGroup("atom-" + std::to_string(a), "atom " + CElemSymb(atom.AtNum));
            C.EndGroup();
        }
    }

    // Only the font colour is put back in general. The whole font is restored only with rich
    // labels, since DrawRichLabel changes the font size. Without rich labels, any style DrawLabel
    // set stays on the canvas.
    C.Brush().Style = oldBrushStyle;
    C.Pen().Color = oldPenColor;
    C.Brush().Color = oldBrushColor;
    C.Font().Color = oldFontColor;
    C.Pen().Mode = oldPenMode;
    C.Pen().Width = oldPenWidth;
    if (FDepict.RichLabels) C.Font() = oldFont;
}

// ---- bonds --------------------------------------------------------------------------------

void TChemGraph::DrawConnections(std::int32_t A, bool OnceOnly, TCGDispMode Mode, double Scale,
                                 double OffsetX, double OffsetY, bool Clip, TCanvas& C) {
    // Public entry for one atom's bonds: it opens a model scope and then draws.
    const ModelScope scope(*this);
    DrawBonds(A, OnceOnly, Mode, Scale, OffsetX, OffsetY, Clip, C);
}

void TChemGraph::DrawBonds(std::int32_t A, bool OnceOnly, TCGDispMode Mode, double Scale,
                           double OffsetX, double OffsetY, bool Clip, TCanvas& C) {
    const detail::DrawModel& mol = Drawn();
    if (A < 1 || A > mol.Count()) return;
    if (Hidden(A)) return;
    // c is the clearance per label character and per half height. It is multiplied by the label
    // lengths below.
    const std::int64_t c = LabelClearance(C);
    std::string label;
    // The label length is the character count of the label this mode would draw at an atom, and 0
    // when the atom stays unlabelled. ClassicLabel writes its text into the shared string, which
    // only the length is taken from. In number mode atoms above 9 count as two characters.
    auto labelLength = [&](std::int32_t atom) -> std::int64_t {
        const detail::DrawAtom& e = mol.Atom(atom);
        std::int64_t len = 0;
        switch (Mode) {
            case dmSkeleton:
                len = e.Charge != 0 ? ClassicLabel(atom, label) : 0;
                break;
            case dmHeteroOnly:
                len = (e.AtNum != 6 || e.Charge != 0) ? ClassicLabel(atom, label) : 0;
                break;
            case dmAllAtoms:
                len = ClassicLabel(atom, label);
                break;
            case dmNumbers:
                return atom > 9 ? 2 : 1;
            default:
                return 0;
        }
        // Rich labels keep their hydrogens and charges off the bonds: only the symbol counts.
        if (FDepict.RichLabels && len > 0) len = static_cast<std::int64_t>(CElemSymb(e.AtNum).size());
        return len;
    };
    // The rounding here matches DrawLabel, so bond ends and label centres agree to the pixel.
    auto pixel = [&](std::int32_t atom, std::int32_t& x, std::int32_t& y) {
        double ax = 0, ay = 0;
        DrawXY(atom, ax, ay);
        x = RoundPx(ax * Scale + OffsetX);
        y = RoundPx(ay * Scale + OffsetY);
    };
    std::int32_t xA = 0, yA = 0;
    pixel(A, xA, yA);
    // The label length of A is computed only once a bond is actually drawn, and then reused for
    // all its neighbours.
    std::int64_t nA = -1;
    const TColor penColor = C.Pen().Color;
    for (const detail::DrawNbr& conn : mol.Neighbours(A)) {
        const std::int32_t B = conn.Atom;
        if (B > mol.Count()) continue;  // not an atom of the structure
        // With OnceOnly each bond is drawn from its lower-numbered end only, so a full pass over
        // all atoms draws every bond once.
        if (OnceOnly && A >= B) continue;
        if (Hidden(B)) continue;
        if (nA < 0) nA = labelLength(A);
        const std::int64_t nB = labelLength(B);
        std::int32_t xB = 0, yB = 0;
        pixel(B, xB, yB);
        BondLook look{penColor, penColor, 0};
        if (FDepict.ElementColors) {
            // Only labelled ends take the element colour. In a C–O bond with only O labelled, the
            // carbon half stays in the structure colour and the oxygen half gets O's colour.
            look.ColorA = nA > 0 ? AtomColor(A) : penColor;
            look.ColorB = nB > 0 ? AtomColor(B) : penColor;
        }
        // Each other neighbour of either end adds the sign of its cross product with the bond A→B.
        // The majority side wins. A tie, or no neighbours, gives 0, which draws the symmetric
        // double bond.
        if (FDepict.RichLabels && conn.Type == 2) {
            // The side of the bond where the other neighbours of both ends lie.
            std::int32_t side = 0;
            auto count = [&](std::int32_t end, std::int32_t other) {
                for (const detail::DrawNbr& c : mol.Neighbours(end)) {
                    const std::int32_t nb = c.Atom;
                    if (nb == other || nb > mol.Count() || Hidden(nb)) continue;
                    std::int32_t xn = 0, yn = 0;
                    pixel(nb, xn, yn);
                    const double cross =
                        static_cast<double>(xB - xA) * (static_cast<double>(yn) - yA) -
                        static_cast<double>(yB - yA) * (static_cast<double>(xn) - xA);
                    side += cross > 0 ? 1 : (cross < 0 ? -1 : 0);
                }
            };
            count(A, B);
            count(B, A);
            look.Side = side > 0 ? 1 : (side < 0 ? -1 : 0);
        }
        const auto t = static_cast<std::uint8_t>(conn.Type);
        // Stereo marks are drawn only on single bonds. Any other stereo value, or a stereo value
        // on another bond type, draws a plain bond.
        if (FDepict.StereoBonds && t == 1 &&
            (conn.Stereo == bsWedge || conn.Stereo == bsHash || conn.Stereo == bsEither)) {
            look.Stereo = conn.Stereo;
            // StereoHere sets the narrow end of the mark at A; otherwise it is at B.
            look.StereoAtFirst = conn.StereoHere;
        }
        const bool group = C.KeepsGroups();
        if (group) {
            static const char* const kinds[] = {"other", "single", "double", "triple", "aromatic"};
            const char* stereo = look.Stereo == bsWedge  ? " wedge"
                                 : look.Stereo == bsHash ? " hash"
                                 : look.Stereo != 0      ? " wavy"
                                                         : "";
            // The id uses the lower atom number first, so a bond gets the same group name
            // whichever end draws it.
            const std::int32_t lo = std::min(A, B), hi = std::max(A, B);
            C.BeginGroup("bond-" + std::to_string(lo) + "-" + std::to_string(hi),
                         std::string("bond ") + kinds[t <= 4 ? t : 0] + stereo);
        }
        // A label of n characters gives a box n * c wide and c high around its atom, and an
        // unlabelled end gives none. For example, at font size 10 an "OH" label gives a cut-back
        // box of 12 by 6 pixels.
        DrawBondLine(xA, yA, xB, yB, t, Clamp32(c * nA), nA > 0 ? Clamp32(c) : 0,
                     Clamp32(c * nB), nB > 0 ? Clamp32(c) : 0, Clip, C, look);
        if (group) C.EndGroup();
    }
    // The bond line helper changes the pen colour for every half line, so the colour from before
    // the loop is put back.
    C.Pen().Color = penColor;
}

void TChemGraph::DrawBondLine(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                              std::uint8_t BondType, std::int32_t WA, std::int32_t HA,
                              std::int32_t WB, std::int32_t HB, bool Clip, TCanvas& C,
                              const BondLook& Look) {
    // Bond types other than 1 to 4 draw nothing.
    if (BondType < 1 || BondType > 4) return;
    // Zero-length bonds are not shortened, since they have no direction to cut along.
    if (X1 != X2 || Y1 != Y2) ShortenBondEnds(X1, Y1, X2, Y2, WA, HA, WB, HB);
    // Clipping clamps each coordinate separately into the clip boundary, inset by 4 pixels. An end
    // outside is moved to the edge, which can change the bond's direction.
    if (Clip) {
        const std::int64_t right = static_cast<std::int64_t>(FClipBoundary[2]) - 4;
        const std::int64_t bottom = static_cast<std::int64_t>(FClipBoundary[3]) - 4;
        const std::int64_t left = static_cast<std::int64_t>(FClipBoundary[0]) + 4;
        const std::int64_t top = static_cast<std::int64_t>(FClipBoundary[1]) + 4;
        auto atMost = [](std::int32_t& v, std::int64_t lim) {
            if (v > lim) v = Clamp32(lim);
        };
        auto atLeast = [](std::int32_t& v, std::int64_t lim) {
            if (v < lim) v = Clamp32(lim);
        };
        atMost(X1, right);
        atMost(X2, right);
        atMost(Y1, bottom);
        atMost(Y2, bottom);
        atLeast(X1, left);
        atLeast(X2, left);
        atLeast(Y1, top);
        atLeast(Y2, top);
    }
    // This gives a vector perpendicular to the bond with length dist. For bond (10, 10), dx
    // becomes -10 and the offset is (0.707, -0.707) * dist. For (10, -10), dy becomes 10 and the
    // offset is (0.707, 0.707) * dist.
    auto parallelOffsets = [&](double dist, std::int32_t& ox, std::int32_t& oy) {
        std::int64_t dx = static_cast<std::int64_t>(X2) - X1;
        std::int64_t dy = static_cast<std::int64_t>(Y2) - Y1;
        if (dx * dy < 0) {
            dy = -dy;
        } else {
            dx = -dx;
        }
        const float len = std::sqrt(static_cast<float>(dx) * static_cast<float>(dx) +
                                    static_cast<float>(dy) * static_cast<float>(dy));
        if (len == 0.0f) {
            ox = 0;
            oy = 0;
            return;
        }
        ox = RoundPx(static_cast<double>(dy) * dist / len);
        oy = RoundPx(static_cast<double>(dx) * dist / len);
    };
    // With different end colours, each half of the line is drawn from its own end to the integer
    // midpoint in that end's colour.
    auto line = [&](std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
        if (Look.ColorA == Look.ColorB) {
            C.Pen().Color = Look.ColorA;
            C.MoveTo(Clamp32(x1), Clamp32(y1));
            C.LineTo(Clamp32(x2), Clamp32(y2));
            return;
        }
        // Two halves, each in the colour of its end.
        const std::int64_t xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
        C.Pen().Color = Look.ColorA;
        C.MoveTo(Clamp32(x1), Clamp32(y1));
        C.LineTo(Clamp32(xm), Clamp32(ym));
        C.Pen().Color = Look.ColorB;
        C.LineTo(Clamp32(x2), Clamp32(y2));
    };
    // Line spacing grows with the bond when the pen does.
    const double spacing2 = std::max(1.65, 0.09 * FBondPx);
    // With a 40-pixel bond the spacings are 3.6 and 6 pixels. Without bond sizing they stay at
    // 1.65 and 3.
    const double spacing3 = std::max(3.0, 0.15 * FBondPx);
    std::int32_t ox = 0;
    std::int32_t oy = 0;
    switch (BondType) {
        case 1:
            if (Look.Stereo != 0) {
                DrawStereoBond(X1, Y1, X2, Y2, C, Look);
                break;
            }
            line(X1, Y1, X2, Y2);
            break;
        case 2:
            if (Look.Side != 0) {
                // One line on the bond, a shorter one beside it on the side of the neighbours.
                const double dx = static_cast<double>(X2) - X1;
                const double dy = static_cast<double>(Y2) - Y1;
                const double len = std::hypot(dx, dy);
                // The normal (-dy, dx) has the same sign convention as the cross product in
                // DrawBonds. A positive Side therefore puts the inner line towards the neighbours.
                // For a 100-pixel bond the inner line runs from 15 to 85 pixels along it, offset
                // 7.2 pixels when spacing2 is 3.6.
                line(X1, Y1, X2, Y2);
                if (len > 0) {
                    const double d = 2.0 * spacing2 * Look.Side;
                    const double nx = -dy / len * d, ny = dx / len * d;
                    const double cut = 0.15;
                    line(RoundPx(X1 + dx * cut + nx), RoundPx(Y1 + dy * cut + ny),
                         RoundPx(X2 - dx * cut + nx), RoundPx(Y2 - dy * cut + ny));
                }
                break;
            }
            // Without a side, the two lines lie symmetrically at plus and minus the spacing, with
            // none on the bond axis itself.
            parallelOffsets(spacing2, ox, oy);
            line(std::int64_t{X1} + ox, std::int64_t{Y1} + oy, std::int64_t{X2} + ox,
                 std::int64_t{Y2} + oy);
            line(std::int64_t{X1} - ox, std::int64_t{Y1} - oy, std::int64_t{X2} - ox,
                 std::int64_t{Y2} - oy);
            break;
        case 3:
            // A triple bond keeps a centre line, with one line on each side at the wider spacing.
            line(X1, Y1, X2, Y2);
            parallelOffsets(spacing3, ox, oy);
            line(std::int64_t{X1} + ox, std::int64_t{Y1} + oy, std::int64_t{X2} + ox,
                 std::int64_t{Y2} + oy);
            line(std::int64_t{X1} - ox, std::int64_t{Y1} - oy, std::int64_t{X2} - ox,
                 std::int64_t{Y2} - oy);
            break;
        case 4:
            // The aromatic bond is one thin dashed line. The pen width and style are put back
            // afterwards, so later bonds are not dashed.
            C.Pen().Width = 1;
            C.Pen().Style = psDash;
            line(X1, Y1, X2, Y2);
            C.Pen().Style = psSolid;
            C.Pen().Width = FLineWidth;
            break;
        default:
            break;
    }
}

void TChemGraph::DrawStereoBond(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2,
                                TCanvas& C, const BondLook& Look) {
    // From the atom the mark starts at (narrow) to the other end (wide).
    const double xn = Look.StereoAtFirst ? X1 : X2, yn = Look.StereoAtFirst ? Y1 : Y2;
    const double xw = Look.StereoAtFirst ? X2 : X1, yw = Look.StereoAtFirst ? Y2 : Y1;
    // The mark takes the colour of the atom at its narrow end.
    const TColor colour = Look.StereoAtFirst ? Look.ColorA : Look.ColorB;
    const double dx = xw - xn, dy = yw - yn;
    const double len = std::hypot(dx, dy);
    C.Pen().Color = colour;
    // The pen colour is set even for a zero-length bond, which then draws nothing.
    if (!(len > 0)) return;
    // This is the unit vector perpendicular to the mark, used to spread it to each side.
    const double px = -dy / len, py = dx / len;
    // Half the width at the wide end: grows with the bond, never thinner than the pen.
    const double bond = FBondPx > 0 ? FBondPx : len;
    // For example, with pen width 2 and a 40-pixel mean bond, half is max(2.5, 3, 4.4) = 4.4, so
    // the wedge is 8.8 pixels wide at its far end.
    const double half = std::max({2.5, 1.5 * FLineWidth, 0.11 * bond});
    if (Look.Stereo == bsWedge) {
        const TPoint points[3] = {TPoint{RoundPx(xn), RoundPx(yn)},
                                  TPoint{RoundPx(xw + px * half), RoundPx(yw + py * half)},
                                  TPoint{RoundPx(xw - px * half), RoundPx(yw - py * half)}};
        // The brush is saved and restored, because the caller's brush style is clear and must stay
        // so for labels.
        const TBrush brush = C.Brush();
        C.Brush().Color = colour;
        C.Brush().Style = bsSolid;
        C.Polygon(points);
        C.Brush() = brush;
        // The outline keeps a thin wedge visible at its narrow end.
        C.MoveTo(RoundPx(xn), RoundPx(yn));
        C.LineTo(RoundPx(xw), RoundPx(yw));
        return;
    }
    if (Look.Stereo == bsHash) {
        // Strokes across the bond, widening towards the far end.
        const double gap = std::max(3.0, 2.5 * FLineWidth);
        const std::int32_t n = std::clamp(static_cast<std::int32_t>(len / gap), 3, 12);
        for (std::int32_t k = 1; k <= n; ++k) {
            const double t = static_cast<double>(k) / n;
            const double w = std::max(1.0, half * t);
            const double cx = xn + dx * t, cy = yn + dy * t;
            C.MoveTo(RoundPx(cx + px * w), RoundPx(cy + py * w));
            C.LineTo(RoundPx(cx - px * w), RoundPx(cy - py * w));
        }
        return;
    }
    // Wavy: half waves of about the wedge's width along the bond.
    const double amp = 0.6 * half;
    // For a 40-pixel bond and half = 4.4, there are lround(40 / 7.04) = 6 half waves drawn in 36
    // steps. A whole number of half waves makes the sine 0 at both ends, so the line starts and
    // ends on the bond.
    const std::int32_t waves = std::clamp(static_cast<std::int32_t>(std::lround(len / (1.6 * half))), 2, 40);
    const std::int32_t steps = waves * 6;
    C.MoveTo(RoundPx(xn), RoundPx(yn));
    for (std::int32_t k = 1; k <= steps; ++k) {
        const double t = static_cast<double>(k) / steps;
        const double off = amp * std::sin(3.14159265358979323846 * waves * t);
        C.LineTo(RoundPx(xn + dx * t + px * off), RoundPx(yn + dy * t + py * off));
    }
}

// This pulls both ends of a bond in to the edges of the label boxes around them: half width W and
// half height H at each end, with 0 for no box. For example, A(0, 0) to B(100, 50) with box 12 by
// 6 at A moves A to the corner (12, 6).
void ShortenBondEnds(std::int32_t& X1, std::int32_t& Y1, std::int32_t& X2, std::int32_t& Y2,
                     std::int32_t WA, std::int32_t HA, std::int32_t WB, std::int32_t HB) {
    // The work is done in 64 bits, so adding box sizes to coordinates near the int32 limits cannot
    // overflow before Clamp32.
    std::int64_t x1 = X1, y1 = Y1, x2 = X2, y2 = Y2;
    std::int64_t wA = WA, hA = HA, wB = WB, hB = HB;
    const std::int64_t ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
    // Boxes larger than the bond would push the ends past each other and off the bond: each
    // end stays on the original segment, and ends that would cross meet between them.
    auto keepOnSegment = [&] {
        // Positions are measured as a fraction t along the longer axis of the original bond. For
        // example, ends at t = 0.7 and t = 0.4 have crossed and both move to t = 0.55, so the bond
        // shrinks to a point.
        const bool alongX = std::llabs(ox2 - ox1) >= std::llabs(oy2 - oy1);
        const double span = static_cast<double>(alongX ? ox2 - ox1 : oy2 - oy1);
        if (span == 0.0) return;
        auto param = [&](std::int64_t x, std::int64_t y) {
            return static_cast<double>(alongX ? x - ox1 : y - oy1) / span;
        };
        double t1 = param(x1, y1);
        double t2 = param(x2, y2);
        if (t1 >= 0.0 && t1 <= 1.0 && t2 >= 0.0 && t2 <= 1.0 && t1 <= t2) return;
        t1 = std::clamp(t1, 0.0, 1.0);
        t2 = std::clamp(t2, 0.0, 1.0);
        if (t1 > t2) t1 = t2 = (t1 + t2) / 2.0;
        auto at = [](std::int64_t a, std::int64_t b, double t) {
            return static_cast<std::int64_t>(
                std::nearbyint(static_cast<double>(a) + t * static_cast<double>(b - a)));
        };
        x1 = at(ox1, ox2, t1);
        y1 = at(oy1, oy2, t1);
        x2 = at(ox1, ox2, t2);
        y2 = at(oy1, oy2, t2);
    };
    auto store = [&] {
        keepOnSegment();
        X1 = Clamp32(x1);
        Y1 = Clamp32(y1);
        X2 = Clamp32(x2);
        Y2 = Clamp32(y2);
    };
    // Line intercepts are saturated at ±4e9 and NaN becomes 0. Clamp32 in store finishes the range
    // limit.
    auto round = [](double v) -> std::int64_t {
        if (!(v == v)) return 0;
        if (v > 4.0e9) return 4000000000LL;
        if (v < -4.0e9) return -4000000000LL;
        return static_cast<std::int64_t>(std::nearbyint(v));
    };
    // The signs are flipped so that subtracting the box sizes below moves each end towards the
    // other.
    if (x2 > x1) {
        wA = -wA;
    } else {
        wB = -wB;
    }
    if (y2 > y1) {
        hA = -hA;
    } else {
        hB = -hB;
    }
    // A vertical bond moves only in y, by the two half heights.
    if (x1 == x2) {
        y1 -= hA;
        y2 -= hB;
        store();
        return;
    }
    // A horizontal bond moves only in x, by the two half widths.
    if (y1 == y2) {
        x1 -= wA;
        x2 -= wB;
        store();
        return;
    }
    // With no box at either end, the ends are returned unchanged.
    if (wA == 0 && hA == 0 && wB == 0 && hB == 0) return;
    // First end.
    if (std::llabs((x2 - x1) * hA) >= std::llabs((y2 - y1) * wA)) {
        // The bond leaves the box through a vertical side when |dy / dx| <= h / w. The end then
        // moves w along x and follows the line in y; otherwise it moves h along y. In the example
        // above, 600 >= 600 selects the vertical side, giving y = 12 * 0.5 = 6.
        const double m = static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1);
        const double b = static_cast<double>(y1) - static_cast<double>(x1) * m;
        y1 = round(static_cast<double>(x1 - wA) * m + b);
        x1 -= wA;
    } else {
        const double m = static_cast<double>(x2 - x1) / static_cast<double>(y2 - y1);
        const double b = static_cast<double>(x1) - static_cast<double>(y1) * m;
        x1 = round(static_cast<double>(y1 - hA) * m + b);
        y1 -= hA;
    }
    // Second end, from the new first end.
    if (std::llabs((x2 - x1) * hB) >= std::llabs((y2 - y1) * wB)) {
        // Once the first end has moved, it may share x with the second. Computing a slope then
        // would divide by zero, so the second end stays.
        if (x2 != x1) {
            const double m = static_cast<double>(y2 - y1) / static_cast<double>(x2 - x1);
            const double b = static_cast<double>(y2) - static_cast<double>(x2) * m;
            y2 = round(static_cast<double>(x2 - wB) * m + b);
            x2 -= wB;
        }
    } else if (y2 != y1) {
        const double m = static_cast<double>(x2 - x1) / static_cast<double>(y2 - y1);
        const double b = static_cast<double>(x2) - static_cast<double>(y2) * m;
        x2 = round(static_cast<double>(y2 - hB) * m + b);
        y2 -= hB;
    }
    store();
}

// ---- labels -------------------------------------------------------------------------------

const char* TChemGraph::ClassicSuffix(std::uint8_t AtNum, std::int32_t V,
                                      std::int8_t Charge) noexcept {
    // V is ten times the charge plus the sum of bond orders. For example, a neutral N with one
    // single bond gives V = 1 and "H2". N+ with three single bonds gives 13 and "H+". O- with one
    // bond gives -9 and "-". Other elements only show a charge of exactly ±1.
    switch (AtNum) {
        case 7:
        case 15:
            switch (V) {
                case -9: return "H-";
                case -8:
                case -7: return "-";
                case 0: return "H3";
                case 1: return "H2";
                case 2: return "H";
                case 10: return "H4+";
                case 11: return "H3+";
                case 12: return "H2+";
                case 13: return "H+";
                case 14: return "+";
                default: break;
            }
            return "";
        case 8:
        case 16:
            switch (V) {
                case -9:
                case -8: return "-";
                case 1: return "H";
                case 11: return "H2+";
                case 12: return "H+";
                default: break;
            }
            return "";
        default:
            if (Charge == -1) return "-";
            if (Charge == 1) return "+";
            return "";
    }
}

// The character count returned here is what DrawBonds uses to size the cut-back box for this
// label.
std::int32_t TChemGraph::ClassicLabel(std::int32_t Atom, std::string& Label) const {
    const detail::DrawAtom& e = Drawn().Atom(Atom);
    Label = CElemSymb(e.AtNum);
    Label += ClassicSuffix(e.AtNum, 10 * static_cast<std::int32_t>(e.Charge) + e.TypeSum, e.Charge);
    return static_cast<std::int32_t>(Label.size());
}

// This reads FStructure directly and sums TypConn over its bond slots. Unlike ClassicLabel, it
// needs no drawn model or open scope.
std::int32_t TChemGraph::ConstructElemSymb(std::int32_t Atom, std::string& Label) const {
    const TCTab& mol = *FStructure;
    const CTElem& e = mol.AtomRef(Atom);
    Label = CElemSymb(e.AtNum);
    std::int32_t v = 10 * static_cast<std::int32_t>(e.Charge);
    const std::int32_t nb = mol.GetNBonds(Atom);
    for (std::int32_t k = 1; k <= nb && k <= MaxConn; ++k) v += e.TypConn[k];
    Label += ClassicSuffix(e.AtNum, v, e.Charge);
    return static_cast<std::int32_t>(Label.size());
}

// Public entry for one label: it opens a model scope and then draws.
void TChemGraph::DispElemSymb(std::int32_t Atom, TCGDispMode Mode, double Scale, double OffsetX,
                              double OffsetY, bool Clip, TCanvas& C) {
    const ModelScope scope(*this);
    DrawLabel(Atom, Mode, Scale, OffsetX, OffsetY, Clip, C);
}

void TChemGraph::DrawLabel(std::int32_t Atom, TCGDispMode Mode, double Scale, double OffsetX,
                           double OffsetY, bool Clip, TCanvas& C) {
    const detail::DrawModel& mol = Drawn();
    if (Atom < 1 || Atom > mol.Count() || Hidden(Atom)) return;
    const detail::DrawAtom& e = mol.Atom(Atom);
    double ax = 0, ay = 0;
    DrawXY(Atom, ax, ay);
    const std::int32_t X = RoundPx(ax * Scale + OffsetX);
    const std::int32_t Y = RoundPx(ay * Scale + OffsetY);
    // With clipping, a label closer than 40 pixels to any boundary edge is skipped entirely rather
    // than cut.
    if (Clip) {
        const std::int64_t x = X, y = Y;
        if (!(FClipBoundary[0] + 40LL < x && x < FClipBoundary[2] - 40LL &&
              FClipBoundary[1] + 40LL < y && y < FClipBoundary[3] - 40LL))
            return;
    }
    const bool rich = FDepict.RichLabels && Mode != dmNumbers;
    std::string text;
    if (rich) {
        text = CElemSymb(e.AtNum);
    } else if (Mode == dmNumbers) {
        text = std::to_string(Atom);
    } else {
        ClassicLabel(Atom, text);
    }
    // Half the text size centres classic labels on the atom. Rich labels centre themselves, so
    // they get 0 here.
    const std::int32_t hh = rich ? 0 : C.TextHeight(text) / 2;
    const std::int32_t hw = rich ? 0 : C.TextWidth(text) / 2;
    const std::uint32_t word = e.DispWord;
    TColor color = AtomColor(Atom);
    C.Font().Color = color;
    TFontStyles style;
    // Bit 0x10000000 of DispWord turns on bold and bit 0x40000000 italic. Bit 0x20000000 inverts
    // the label: background-coloured text on a box filled with the atom colour.
    if (word & 0x10000000u) style.Include(fsBold);
    if (word & 0x40000000u) {
        style.Include(fsItalic);
    } else {
        style.Exclude(fsItalic);
    }
    C.Font().Style = style;
    if (word & 0x20000000u) {
        C.Brush().Color = color;
        C.Font().Color = FColorBkg;
        C.Brush().Style = bsSolid;
    } else {
        C.Brush().Style = bsClear;
    }
    bool draw = false;
    // Only hetero-only, all-atoms and number modes draw here. Hetero-only leaves carbons out, and
    // skeleton mode draws no label.
    switch (Mode) {
        case dmHeteroOnly: draw = e.AtNum != 6; break;
        case dmAllAtoms:
        case dmNumbers: draw = true; break;
        default: break;
    }
    const bool group = C.KeepsGroups();
    // An atom that gets no visible label still leaves an empty group when every atom must carry an
    // id.
    if (!draw || (!rich && text.empty())) {
        if (group && FDepict.EveryAtomId) {
            C.BeginGroup("atom-" + std::to_string(Atom), "atom " + CElemSymb(e.AtNum));
            C.EndGroup();
        }
        return;
    }
    if (group) C.BeginGroup("atom-" + std::to_string(Atom), "atom " + CElemSymb(e.AtNum));
    if (rich) {
        DrawRichLabel(Atom, X, Y, C);
    } else {
        C.TextOut(Clamp32(std::int64_t{X} - hw), Clamp32(std::int64_t{Y} - hh), text);
    }
    if (group) C.EndGroup();
}

// ---- ShowMoleculeInABox -------------------------------------------------------------------

double TChemGraph::PictureExtents(double& XMin, double& YMin, double& XMax, double& YMax) {
    // With default depiction options and no external model, the table's own extents are used.
    // Otherwise the projection is brought up to date so the extents match the drawn, turned and
    // filtered coordinates.
    if (FDepict == TDepictOptions{} && FExternal == nullptr) {
        double xMean = 0, yMean = 0;
        return FStructure->CalcMolExtents(XMin, YMin, XMax, YMax, xMean, yMean);
    }
    UpdateProjection();
    return DrawnExtents(XMin, YMin, XMax, YMax);
}

// This fits the structure into the given rectangle. A positive Limit caps the mean bond at Limit
// pixels, the same way FMaxBondLeng caps a paint.
void TChemGraph::ShowMoleculeInABox(TCanvas& C, TCGDispMode Mode, std::int32_t Left,
                                    std::int32_t Top, std::int32_t Right, std::int32_t Bottom,
                                    std::int32_t Limit) {
    const ModelScope scope(*this);
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    const double B = PictureExtents(xMin, yMin, xMax, yMax);
    const double cx = (xMin + xMax) / 2.0;
    const double cy = (yMin + yMax) / 2.0;
    const double w = static_cast<double>(Right) - Left;
    const double h = static_cast<double>(Bottom) - Top;
    const double sx = xMax == xMin ? w : w / (xMax - xMin);
    const double sy = yMax == yMin ? h : h / (yMax - yMin);
    double s = sx < sy ? sx : sy;
    if (Limit > 0) {
        const double limit = B > 0 ? Limit / B : static_cast<double>(Limit);
        if (limit < s) s = limit;
    }
    // An empty or inverted box has no room for a drawing.
    if (!(s > 0.0) || !std::isfinite(s)) return;
    // The centre of the box is computed in 64 bits, so Left + Right cannot overflow for extreme
    // coordinates.
    const double offX = static_cast<double>((static_cast<std::int64_t>(Left) + Right) / 2) - s * cx;
    const double offY = static_cast<double>((static_cast<std::int64_t>(Top) + Bottom) / 2) - s * cy;
    // The font name set here stays on the canvas after drawing, since DrawRaw restores the whole
    // font only with rich labels.
    C.Font().Name = "Courier New";
    C.Font().Size = FitFontSize(B, s);
    DrawRaw(Mode, s, offX, offY, false, C);
}

}  // namespace qel
