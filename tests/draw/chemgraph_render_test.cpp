// TChemGraph rendering: bond geometry, labels per display mode, the fit, clipping, frames and
// pixels of painted controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdlib>
#include <limits>

#include <qel/chemgraph.h>

#include "draw/chemgraph_fixture.h"

namespace qel {
namespace {

using test::Build;
using test::RecordingCanvas;

// The label boxes act as half-extents around each atom: the end moves to where the segment leaves
// a box wA by hA (or wB by hB). Worked from the cases below: a horizontal bond 0..100 with wB 12
// ends at 100 - 12 = 88. The diagonal 0,0 to 40,20 with a 10 by 10 box leaves through the side at
// x 10, y 5. The steep 0,0 to 10,40 with a 10 by 8 box leaves through the top at y 8, x 2.
TEST(ShortenBondEnds, CutsBackToTheLabelBoxes) {
    // Input ends, the two box sizes, then the expected ends after shortening.
    struct Case {
        const char* name;
        int x1, y1, x2, y2, wA, hA, wB, hB;
        int ex1, ey1, ex2, ey2;
    };
    const Case cases[] = {
        {"horizontal, label at the far end", 0, 0, 100, 0, 0, 0, 12, 6, 0, 0, 88, 0},
        {"horizontal, right to left", 100, 0, 0, 0, 12, 6, 0, 0, 88, 0, 0, 0},
        {"vertical, both labelled", 0, 0, 0, 50, 6, 6, 6, 6, 0, 6, 0, 44},
        {"no labels", 3, 4, 30, 40, 0, 0, 0, 0, 3, 4, 30, 40},
        {"diagonal leaves through the side", 0, 0, 40, 20, 10, 10, 0, 0, 10, 5, 40, 20},
        {"steep leaves through the top", 0, 0, 10, 40, 10, 8, 0, 0, 2, 8, 10, 40},
    };
    for (const Case& c : cases) {
        std::int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        // The four ends are passed by reference and rewritten in place.
        ShortenBondEnds(x1, y1, x2, y2, c.wA, c.hA, c.wB, c.hB);
        EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{c.ex1, c.ey1, c.ex2, c.ey2}))
            << c.name;
    }
}

// Boxes as large as the coordinates or larger than the bond: the ends stay on the original
// segment (collinear with it, within its extent) and in order.
TEST(ShortenBondEnds, HugeBoxesDoNotOverflow) {
    // Boxes up to INT32_MAX, which cover the whole bond or more, must still leave both ends on the
    // original segment.
    struct Case {
        int x1, y1, x2, y2, wA, hA, wB, hB;
    };
    const Case cases[] = {
        {0, 0, 1000000, 999999, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {1000000, 999999, 0, 0, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {0, 0, 100, 0, 80, 10, 80, 10},
        {0, 50, 0, 0, 10, 40, 10, 40},
        {-300, 200, 300, -200, 500, 500, 0, 0},
        {0, 0, 40, 20, INT32_MAX, 0, 0, INT32_MAX},
    };
    for (const Case& c : cases) {
        std::int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ShortenBondEnds(x1, y1, x2, y2, c.wA, c.hA, c.wB, c.hB);
        // The differences and offsets are widened to 64 bits so that the checks themselves cannot
        // overflow on coordinates near a million or on the large boxes.
        const std::int64_t dx = std::int64_t{c.x2} - c.x1, dy = std::int64_t{c.y2} - c.y1;
        const double len = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
        for (auto [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
            const double px = static_cast<double>(std::int64_t{x} - c.x1);
            const double py = static_cast<double>(std::int64_t{y} - c.y1);
            // Distance from the line (one pixel of rounding) and position along it.
            const double off = std::abs(px * static_cast<double>(dy) - py * static_cast<double>(dx)) / len;
            // t is the position along the segment: 0 at the first original end and 1 at the
            // second. Staying in [0, 1] means the end did not pass either atom.
            const double t = (px * static_cast<double>(dx) + py * static_cast<double>(dy)) / (len * len);
            EXPECT_LE(off, 1.0) << c.x1 << "," << c.y1 << ": end " << x << "," << y;
            EXPECT_GE(t, -1e-6) << c.x1 << "," << c.y1 << ": end " << x << "," << y;
            EXPECT_LE(t, 1.0 + 1e-6) << c.x1 << "," << c.y1 << ": end " << x << "," << y;
        }
        // The dot product with the bond direction orders the two ends. Equal values are allowed,
        // so a box larger than the bond may collapse it to one point but never reverse it.
        const auto along = [&](std::int32_t x, std::int32_t y) {
            return static_cast<double>(std::int64_t{x} - c.x1) * static_cast<double>(dx) +
                   static_cast<double>(std::int64_t{y} - c.y1) * static_cast<double>(dy);
        };
        EXPECT_LE(along(x1, y1), along(x2, y2)) << c.x1 << "," << c.y1;
    }
}

// Two atoms at the pixels (0, 0) and (20, 0) with a bond of the given type.
RecordingCanvas DrawPair(int type) {
    // DrawMolRaw at scale 1 with zero offsets and no clipping puts atoms on their own coordinates
    // as pixels. In skeleton mode neither carbon gets a label, so bond ends are not cut back.
    TChemGraph g;
    Build(g.Structure(), {{6, 0, 0}, {6, 20, 0}}, {{1, 2, type}});
    RecordingCanvas c;
    c.Font().Size = 10;
    g.DrawMolRaw(dmSkeleton, 1.0, 0.0, 0.0, false, c);
    return c;
}

TEST(ChemGraphRender, BondTypesDrawTheirLines) {
    using L = RecordingCanvas::Line;
    auto ends = [](const std::vector<L>& lines) {
        std::vector<std::vector<int>> out;
        for (const L& l : lines) out.push_back({l.X1, l.Y1, l.X2, l.Y2});
        return out;
    };
    EXPECT_EQ(ends(DrawPair(1).Lines), (std::vector<std::vector<int>>{{0, 0, 20, 0}}));
    EXPECT_EQ(ends(DrawPair(2).Lines),
              (std::vector<std::vector<int>>{{0, -2, 20, -2}, {0, 2, 20, 2}}));
    EXPECT_EQ(ends(DrawPair(3).Lines),
              (std::vector<std::vector<int>>{{0, 0, 20, 0}, {0, -3, 20, -3}, {0, 3, 20, 3}}));
    const auto aromatic = DrawPair(4);
    ASSERT_EQ(aromatic.Lines.size(), 1u);
    EXPECT_EQ(aromatic.Lines[0].Pen.Style, psDash);
    // After the dashed aromatic line, the canvas pen style is expected back at solid.
    EXPECT_EQ(aromatic.Pen().Style, psSolid);
    // Types outside 1..4 draw no line at all.
    for (const int other : {0, 5, 9}) EXPECT_TRUE(DrawPair(other).Lines.empty()) << other;
}

// The cases include both axes, both diagonals and a shallow direction with both components
// negative.
TEST(ChemGraphRender, DoubleBondLinesAreParallelForEveryDirection) {
    // The two lines of a double bond lie on either side of the axis whatever its direction.
    for (const auto& [dx, dy] : {std::pair{20, 0}, std::pair{0, 20}, std::pair{14, 14},
                                std::pair{-14, 14}, std::pair{14, -14}, std::pair{-20, -5}}) {
        TChemGraph g;
        Build(g.Structure(), {{6, 50, 50}, {6, 50.0f + dx, 50.0f + dy}}, {{1, 2, 2}});
        RecordingCanvas c;
        g.DrawMolRaw(dmSkeleton, 1.0, 0.0, 0.0, false, c);
        ASSERT_EQ(c.Lines.size(), 2u);
        const auto& a = c.Lines[0];
        const auto& b = c.Lines[1];
        // Both lines keep the bond's full vector; only their start points are shifted.
        EXPECT_EQ(a.X2 - a.X1, dx);
        EXPECT_EQ(a.Y2 - a.Y1, dy);
        EXPECT_EQ(b.X2 - b.X1, dx);
        // Offsets are opposite and perpendicular (up to rounding) to the bond.
        const int ox = a.X1 - 50, oy = a.Y1 - 50;
        EXPECT_EQ(b.X1 - 50, -ox);
        EXPECT_EQ(b.Y1 - 50, -oy);
        // The dot product of offset and direction must be near zero, with rounding allowed. For dx
        // 20, dy 0 the offset (0, -2) gives 0.
        EXPECT_LE(std::abs(ox * dx + oy * dy), 2 * (std::abs(dx) + std::abs(dy)) / 2);
        // A squared offset of at least 2 keeps each line off the axis.
        EXPECT_GE(ox * ox + oy * oy, 2);
    }
}

// Each case names element, charge and the single bond to a carbon, if any. For example, nitrogen
// with one single bond reads NH2, with charge +1 NH3+, and alone with +1 NH4+. Carbon stays "C" in
// these cases whatever its bond or charge.
TEST(ConstructElemSymb, LabelsCarryImplicitHydrogensAndCharges) {
    struct Case {
        int atnum, charge, bondType;  // bondType 0: the atom has no bond
        const char* label;
    };
    const Case cases[] = {
        {7, 0, 1, "NH2"},  {8, 0, 1, "OH"},    {7, 1, 1, "NH3+"}, {11, 1, 0, "Na+"},
        {17, -1, 0, "Cl-"}, {8, 0, 0, "O"},    {7, 0, 0, "NH3"},  {8, -1, 0, "O"},
        {7, 0, 2, "NH"},   {8, 0, 2, "O"},     {16, 0, 1, "SH"},  {15, 0, 3, "P"},
        {7, 1, 0, "NH4+"}, {7, -1, 1, "NH-"},  {8, -1, 1, "O-"},  {6, 0, 1, "C"},
        {7, 1, 3, "NH+"}, {7, 1, 4, "N+"},   {6, 2, 0, "C"},
    };
    for (const Case& c : cases) {
        TChemGraph g;
        // A bond type of 0 builds the atom alone, so its valence is filled only by implicit
        // hydrogens.
        if (c.bondType == 0) {
            Build(g.Structure(), {{c.atnum, 0, 0, c.charge}}, {});
        } else {
            Build(g.Structure(), {{c.atnum, 0, 0, c.charge}, {6, 10, 0}}, {{1, 2, c.bondType}});
        }
        std::string label;
        const auto n = g.ConstructElemSymb(1, label);
        EXPECT_EQ(label, c.label) << c.atnum << " charge " << c.charge << " bond " << c.bondType;
        // The returned count equals the label's length in characters, e.g. 4 for "NH3+".
        EXPECT_EQ(n, static_cast<std::int32_t>(label.size()));
    }
}

// H3C-CH2-OH and a charged nitrogen: C1 (0,0), C2 (20,0), O3 (40,0), N4 (0, 40) bonded to C1.
void Sample(TCTab& mol) {
    // The bond order C1-C2, C2-O3, C1-N4 given here is what the later tests rely on when they
    // index Lines.
    Build(mol, {{6, 0, 0}, {6, 20, 0}, {8, 40, 0}, {7, 0, 40, 1}},
          {{1, 2, 1}, {2, 3, 1}, {1, 4, 1}});
}

// Skeleton labels only the charged nitrogen, hetero mode adds the oxygen, all-atoms mode also
// writes bare "C" for the carbons, and numbers mode writes each atom's index. The three bonds are
// drawn in every mode.
TEST(ChemGraphRender, EachDisplayModeLabelsItsAtoms) {
    struct Case {
        TCGDispMode mode;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {dmSkeleton, {"NH3+"}},
        {dmHeteroOnly, {"OH", "NH3+"}},
        {dmAllAtoms, {"C", "C", "OH", "NH3+"}},
        {dmNumbers, {"1", "2", "3", "4"}},
    };
    for (const Case& c : cases) {
        TChemGraph g;
        Sample(g.Structure());
        RecordingCanvas canvas;
        canvas.Font().Size = 10;
        g.DrawMolRaw(c.mode, 1.0, 100.0, 100.0, false, canvas);
        EXPECT_EQ(canvas.TextStrings(), c.texts) << static_cast<int>(c.mode);
        EXPECT_EQ(canvas.Lines.size(), 3u);
    }
}

// With the recording canvas, each character is 6 wide and 10 high, so cut-backs follow directly
// from label lengths.
TEST(ChemGraphRender, BondsStopShortOfLabelsByTheEstimatedWidth) {
    TChemGraph g;
    Sample(g.Structure());
    RecordingCanvas c;
    c.Font().Size = 10;  // clearance 6
    g.DrawMolRaw(dmHeteroOnly, 1.0, 0.0, 0.0, false, c);
    // Bonds come in the order C1-C2, C1-N4, C2-O3.
    ASSERT_EQ(c.Lines.size(), 3u);
    // C2-O3: "OH" is two characters, so the line ends 12 pixels before the oxygen.
    EXPECT_EQ((std::vector<int>{c.Lines[2].X1, c.Lines[2].X2}), (std::vector<int>{20, 28}));
    // C1-N4 vertical: "NH3+" has half height 6.
    EXPECT_EQ((std::vector<int>{c.Lines[1].Y1, c.Lines[1].Y2}), (std::vector<int>{0, 34}));
    // The OH label is centred on its atom: measured 12 wide and 10 high.
    EXPECT_EQ(c.Texts[0].X, 40 - 6);
    // The label's top-left corner is its atom minus half its measured size: 40 - 12/2 = 34 and 0 -
    // 10/2 = -5.
    EXPECT_EQ(c.Texts[0].Y, 0 - 5);

    // In numbers mode every bond is cut by one character width at each end.
    RecordingCanvas n;
    n.Font().Size = 10;
    g.DrawMolRaw(dmNumbers, 1.0, 0.0, 0.0, false, n);
    // C1-C2 runs 0 to 20, so cutting 6 pixels at each end gives 6 to 14.
    EXPECT_EQ((std::vector<int>{n.Lines[0].X1, n.Lines[0].X2}), (std::vector<int>{6, 14}));
}

// A neutral nitrogen gets no label and no cut in skeleton mode, but the charged carbon is
// labelled.
TEST(ChemGraphRender, SkeletonLeavesNeutralNitrogenUncutButCutsAtChargedAtoms) {
    TChemGraph g;
    // C1(+1) - N2 - C3: the N is neutral.
    Build(g.Structure(), {{6, 0, 0, 1}, {7, 30, 0}, {6, 60, 0}}, {{1, 2, 1}, {2, 3, 1}});
    RecordingCanvas c;
    c.Font().Size = 10;
    g.DrawMolRaw(dmSkeleton, 1.0, 0.0, 0.0, false, c);
    ASSERT_EQ(c.Lines.size(), 2u);
    // The bond from the charged carbon is drawn in hetero mode: "NH" at the nitrogen's end
    // is cut back by 12 pixels, and "C+" at the carbon's end by 12.
    EXPECT_EQ((std::vector<int>{c.Lines[0].X1, c.Lines[0].X2}), (std::vector<int>{12, 18}));
    // The N2-C3 bond touches no charged atom, so it keeps its full 30 to 60.
    EXPECT_EQ((std::vector<int>{c.Lines[1].X1, c.Lines[1].X2}), (std::vector<int>{30, 60}));
    EXPECT_EQ(c.TextStrings(), (std::vector<std::string>{"C+"}));
}

// The display word chooses the style. Bits 1|4 give bold italic, 2 gives the inverse colours, and
// 0 gives plain text. The canvas's own underline is not carried into any label.
TEST(ChemGraphRender, LabelColourAndStyleFollowTheDisplayWord) {
    TChemGraph g;
    Build(g.Structure(), {{8, 0, 0}, {7, 20, 0}, {16, 40, 0}}, {});
    g.SetAtColor(1, 0x0000FF00);
    g.SetVisAttrib(1, 1 | 4);
    g.SetVisAttrib(2, 2);
    g.SetMolColor(0x00000080);
    g.SetColorBakG(0x00FFFFFF);
    RecordingCanvas c;
    c.Font().Style = TFontStyles{fsUnderline};
    g.DrawMolRaw(dmAllAtoms, 1.0, 0.0, 0.0, false, c);
    ASSERT_EQ(c.Texts.size(), 3u);
    // An atom's own colour replaces the structure colour for its label.
    EXPECT_EQ(c.Texts[0].Font.Color, 0x0000FF00u);
    EXPECT_EQ(c.Texts[0].Font.Style, (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(c.Texts[0].Brush.Style, bsClear);
    // Inverse: background colour on a box of the label colour.
    EXPECT_EQ(c.Texts[1].Font.Color, 0x00FFFFFFu);
    EXPECT_EQ(c.Texts[1].Brush.Color, 0x00000080u);
    EXPECT_EQ(c.Texts[1].Brush.Style, bsSolid);
    EXPECT_EQ(c.Texts[2].Font.Color, 0x00000080u);
    EXPECT_EQ(c.Texts[2].Font.Style, TFontStyles{});
    EXPECT_EQ(c.Texts[2].Brush.Style, bsClear);
}

// With clipping on, the default boundaries drop the labels at x 40 and x 900. Only the oxygen at x
// 100 is written as "OH". The bond towards the far carbon is still drawn, but its end is clamped
// to 796.
TEST(ChemGraphRender, ClippingDropsLabelsNearTheEdgeAndClampsBondEnds) {
    TChemGraph g;
    Build(g.Structure(), {{8, 40, 100}, {8, 100, 100}, {6, 900, 100}}, {{2, 3, 1}});
    RecordingCanvas c;
    g.DrawMolRaw(dmAllAtoms, 1.0, 0.0, 0.0, true, c);
    EXPECT_EQ(c.TextStrings(), (std::vector<std::string>{"OH"}));  // atom 2 only
    ASSERT_EQ(c.Lines.size(), 1u);
    EXPECT_EQ(c.Lines[0].X2, 796);

    // Boundaries at the integer limits must not overflow.
    g.SetClipBoundary(diLeft, INT32_MIN);
    g.SetClipBoundary(diTop, INT32_MIN);
    g.SetClipBoundary(diRight, INT32_MAX);
    // The bottom is set at INT32_MIN, so no label position can fall inside. Every label is dropped
    // without the bound arithmetic overflowing.
    g.SetClipBoundary(diBottom, INT32_MIN);
    RecordingCanvas c2;
    g.DrawMolRaw(dmAllAtoms, 1.0, 0.0, 0.0, true, c2);
    EXPECT_TRUE(c2.Texts.empty());
}

TEST(ChemGraphRender, OneSidedConnectionIsDrawnOnlyFromTheLowerAtom) {
    for (const bool fromLower : {true, false}) {
        TChemGraph g;
        Build(g.Structure(), {{6, 0, 0}, {6, 20, 0}}, {});
        // EnterConn writes the connection into one atom's list only. A line appears only when the
        // lower-numbered atom holds the entry.
        g.Structure().EnterConn(fromLower ? 1 : 2, fromLower ? 2 : 1, 1);
        RecordingCanvas c;
        g.DrawMolRaw(dmSkeleton, 1.0, 0.0, 0.0, false, c);
        EXPECT_EQ(c.Lines.size(), fromLower ? 1u : 0u) << fromLower;
    }
}

TEST(ChemGraphRender, DrawMolRawGivesBackTheCanvasSettings) {
    TChemGraph g;
    Sample(g.Structure());
    g.SetVisAttrib(3, 2);
    RecordingCanvas c;
    c.Brush().Style = bsSolid;
    c.Brush().Color = 0x111111;
    c.Pen().Color = 0x222222;
    c.Pen().Mode = pmXor;
    c.Font().Color = 0x333333;
    c.Font().Name = "Serif";
    // A 100 by 100 box with margin 0 is drawn in all-atoms mode, with atom 3 shown inverse.
    g.ShowMoleculeInABox(c, dmAllAtoms, 10, 10, 110, 110, 0);
    EXPECT_EQ(c.Brush().Style, bsSolid);
    EXPECT_EQ(c.Brush().Color, 0x111111u);
    EXPECT_EQ(c.Pen().Color, 0x222222u);
    EXPECT_EQ(c.Pen().Mode, pmXor);
    EXPECT_EQ(c.Font().Color, 0x333333u);
    // After the call, the font name is expected to be "Courier New", not the "Serif" set before.
    EXPECT_EQ(c.Font().Name, "Courier New");
    EXPECT_FALSE(c.Lines.empty());
    // Bonds are drawn in the control's structure colour, not in the canvas pen colour set above.
    EXPECT_EQ(c.Lines.front().Pen.Color, g.ColorStructure());
    // The box is the new mouse mapping: every atom lands inside it.
    for (int a = 1; a <= 4; ++a) {
        // DrawScale and the offsets left by the call map structure coordinates to pixels; half a
        // pixel allows for rounding.
        const double x = g.Structure().GetCoords(a, 1) * g.DrawScale() + g.DrawOffsetX();
        const double y = g.Structure().GetCoords(a, 2) * g.DrawScale() + g.DrawOffsetY();
        EXPECT_GE(x, 10 - 0.5);
        EXPECT_LE(x, 110 + 0.5);
        EXPECT_GE(y, 10 - 0.5);
        EXPECT_LE(y, 110 + 0.5);
    }
}

// PaintTo fits the structure into 300 by 200. The usable sizes seen here are 284 and 184, i.e. 16
// pixels less than the picture. The mean bond length is also capped at 30 pixels.
TEST(ChemGraphRender, FitLimitsTheMeanBondLength) {
    struct Case {
        const char* name;
        std::vector<test::AtomSpec> atoms;
        std::vector<test::BondSpec> bonds;
        double scale;
        int fontSize;
    };
    const Case cases[] = {
        // Mean bond 1.5 units: the bond-length limit 30 decides, scale 20, font 10.
        {"small molecule", {{6, 0, 0}, {6, 1.5f, 0}, {6, 3, 0}}, {{1, 2}, {2, 3}}, 20.0, 10},
        // One atom: extents 1..10000 x 1..7000, no bonds.
        {"single atom", {{6, 5, 5}}, {}, 184.0 / 6999.0, 8},
        // Two atoms at the same x: the vertical scale decides (184 / 30), no limit by B = 0.
        {"same x", {{6, 10, 0}, {6, 10, 30}}, {}, 184.0 / 30.0, 8},
    };
    // A fresh control per case, so no fit from an earlier case carries over.
    for (const Case& c : cases) {
        TChemGraph g;
        Build(g.Structure(), c.atoms, c.bonds);
        RecordingCanvas canvas;
        g.PaintTo(canvas, 300, 200);
        // Small molecule: 30 / 1.5 = 20. Same x: 184 / 30, because the zero width gives no
        // horizontal limit.
        EXPECT_NEAR(g.DrawScale(), c.scale, 1e-9) << c.name;
        EXPECT_EQ(canvas.Font().Size, c.fontSize) << c.name;
    }
}

// Without options the 100-unit span fills 284 pixels. A label margin of 10 removes 10 more on each
// side: 264.
TEST(ChemGraphRender, LabelMarginKeepsOuterLabelsInside) {
    TChemGraph g;
    Build(g.Structure(), {{8, 0, 0}, {8, 100, 0}}, {});
    RecordingCanvas c;
    g.PaintTo(c, 300, 200);
    EXPECT_NEAR(g.DrawScale(), 284.0 / 100.0, 1e-12);
    g.SetOptions(TChemGraphOptions{10});
    g.PaintTo(c, 300, 200);
    EXPECT_NEAR(g.DrawScale(), 264.0 / 100.0, 1e-12);
    // The molecule's middle x 50 is centred: 150 - 2.64 * 50 = 18.
    EXPECT_NEAR(g.DrawOffsetX(), 150.0 - 2.64 * 50.0, 1e-9);
}

// An empty table paints only the message, in the structure colour on a solid box of the background
// colour.
TEST(ChemGraphRender, EmptyStructureShowsTheCentredMessage) {
    TChemGraph g;
    g.SetMolColor(0x00008000);
    RecordingCanvas c;
    g.PaintTo(c, 300, 200);
    ASSERT_EQ(c.Texts.size(), 1u);
    const auto& t = c.Texts[0];
    EXPECT_EQ(t.S, "no structure loaded");
    // 19 characters at 6 pixels are 114 wide: (300 - 114) / 2 + 2 = 95.
    EXPECT_EQ(t.X, (300 - 19 * 6) / 2 + 2);
    EXPECT_EQ(t.Y, (200 - 10) / 2);
    EXPECT_EQ(t.Font.Color, 0x00008000u);
    EXPECT_EQ(t.Brush.Style, bsSolid);
    EXPECT_EQ(t.Brush.Color, g.ColorBkg());
}

// Rects[1] is the outline. Style 0 outlines in the background colour with right edge 300. Style 1
// draws a shadow outline only. Styles 2 to 5 end at 299 and add four frame lines, and style 4
// outlines in the light colour. An unknown style such as 77 falls back to a shadow outline without
// lines.
TEST(ChemGraphRender, FrameStylesDrawTheirOutlineAndLines) {
    struct Case {
        int style;
        int rectRight;  // W or W - 1
        TColor outline;
        int lines;  // frame line segments
    };
    TChemGraph probe;
    const TColor shadow = probe.ColorFrameShadow(), light = probe.ColorFrameLight();
    const Case cases[] = {
        {0, 300, probe.ColorBkg(), 0}, {1, 300, shadow, 0}, {2, 299, shadow, 4},
        {3, 299, shadow, 4},           {4, 299, light, 4},  {5, 299, shadow, 4},
        {77, 299, shadow, 0},
    };
    for (const Case& c : cases) {
        TChemGraph g;
        g.SetFrameStyle(static_cast<TFrameStyle>(c.style));
        RecordingCanvas canvas;
        g.PaintTo(canvas, 300, 200);
        ASSERT_EQ(canvas.Rects.size(), 2u) << c.style;
        EXPECT_EQ(canvas.Rects[1].X2, c.rectRight) << c.style;
        EXPECT_EQ(canvas.Rects[1].Pen.Color, c.outline) << c.style;
        EXPECT_EQ(static_cast<int>(canvas.Lines.size()), c.lines) << c.style;
    }
}

// Resolved colour distance, for pixel checks with a tolerance.
int ColourDistance(TColor a, TColor b) {
    int d = 0;
    for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                               static_cast<int>((b >> shift) & 0xFF));
    return d;
}

// Bitmap() paints the whole 200 by 120 control.
TEST(ChemGraphPixels, PaintedControlShowsBackgroundRaisedFrameAndBonds) {
    TChemGraph g;
    g.SetWidth(200);
    g.SetHeight(120);
    // A horizontal bond through the centre: drawn at 30 pixels, centred.
    Build(g.Structure(), {{6, 0, 50}, {6, 100, 50}}, {{1, 2, 1}});
    TBitmap& bmp = g.Bitmap();
    // Column 0 is the shadow outline, column 1 the light inner line, and column 199 the dark line.
    EXPECT_LE(ColourDistance(bmp.Pixel(0, 60), 0x808080), 30);    // shadow outline
    EXPECT_LE(ColourDistance(bmp.Pixel(1, 60), 0xFFFFFF), 30);    // light top-left line
    EXPECT_LE(ColourDistance(bmp.Pixel(199, 60), 0x000000), 30);  // dark bottom-right line
    EXPECT_LE(ColourDistance(bmp.Pixel(20, 20), 0xF0F0F0), 30);   // button face background
    // The bond, dark red; anti-aliasing may spread it over two rows.
    const TColor bond = ColourDistance(bmp.Pixel(100, 60), 0x000080) <
                                ColourDistance(bmp.Pixel(100, 59), 0x000080)
                            ? bmp.Pixel(100, 60)
                            : bmp.Pixel(100, 59);
    // The tolerance of 250 allows an anti-aliased, lighter bond pixel while still telling it from
    // the near-white face.
    EXPECT_LE(ColourDistance(bond, 0x000080), 250);
    // Twenty rows above the bond only the background shows.
    EXPECT_LE(ColourDistance(bmp.Pixel(100, 40), 0xF0F0F0), 30);  // beside the bond
}

// Zero, negative, one-pixel and very large sizes meet empty, stacked, overflowing, NaN, densely
// bonded and out-of-range structures. Painting, mouse moves and boxed drawing must finish without
// failing. No picture content is checked.
TEST(ChemGraphPixels, StrangeSizesAndStructuresPaintWithoutHarm) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{0, 0}, {-5, 40}, {1, 1}, {16, 16}, {17, 17}, {40000, 10},
                          {20000, 20000}, {300, 200}};
    auto structures = std::vector<std::function<void(TCTab&)>>{
        [](TCTab& m) { m.Clear(); },
        [](TCTab& m) { Build(m, {{6, 3, 3}}, {}); },
        [](TCTab& m) { Build(m, {{6, 5, 5}, {7, 5, 5}, {8, 5, 5}}, {{1, 2, 2}, {2, 3, 3}}); },
        [](TCTab& m) {
            const float big = std::numeric_limits<float>::max();
            Build(m, {{6, -big, -big}, {8, big, big}, {7, 0, big}}, {{1, 2, 1}, {2, 3, 2}});
        },
        [](TCTab& m) {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            Build(m, {{6, nan, 0}, {8, 1, nan}}, {{1, 2, 1}});
        },
        [](TCTab& m) {
            // 63 atoms, each with ten connections.
            std::vector<test::AtomSpec> atoms;
            std::vector<test::BondSpec> bonds;
            // Elements cycle 6, 7, 8 and charges -2..2, on an 8-wide grid.
            for (int i = 0; i < 63; ++i) atoms.push_back({6 + i % 3, float(i % 8), float(i / 8), i % 5 - 2});
            for (int i = 1; i <= 63; ++i)
                for (int k = 1; k <= 5; ++k) bonds.push_back({i, (i + k - 1) % 63 + 1, k % 4 + 1});
            Build(m, atoms, bonds);
        },
        [](TCTab& m) {
            // Unknown elements, extreme charges and mass numbers, lone hydrogens, a 3D chain.
            Build(m, {{0, 0, 0, 127}, {255, 1, 0, -128}, {1, 2, 0}, {1, 3, 0}, {17, 4, 1, 0}},
                  {{1, 2, 2}, {2, 3, 1}, {3, 4, 1}, {4, 5, 2}});
            for (int i = 1; i <= m.NAtoms; ++i) {
                CTElem e = m.GetAtomEntries(i);
                // i * 60 wraps in eight bits: atom 5 gets 300 - 256 = 44.
                e.AtWeight = static_cast<std::uint8_t>(i * 60);
                e.Coords[3] = static_cast<float>(i * i);
                m.SetAtomEntries(i, e);
            }
        },
    };
    // The second look turns on the publication options plus principal axes and a large line width
    // scale.
    TDepictOptions every = TDepictOptions::Publication();
    every.PrincipalAxes = true;
    every.LineWidthScale = 0.5;
    for (const TDepictOptions& look : {TDepictOptions{}, every})
    for (const Size& s : sizes) {
        for (std::size_t k = 0; k < structures.size(); ++k) {
            TChemGraph g;
            g.SetDepictOptions(look);
            g.SetWidth(s.w);
            g.SetHeight(s.h);
            structures[k](g.Structure());
            // Each display mode is set in turn, so every mode's repaint runs, ending in numbers
            // mode.
            for (const auto mode : {dmSkeleton, dmHeteroOnly, dmAllAtoms, dmNumbers}) g.SetDispMode(mode);
            TWMMouseMove m{0, 5, 5};
            g.WMMoveOverStruct(m);
            TBitmap empty;
            // A zero-sized canvas with a zero box and margin 30.
            g.ShowMoleculeInABox(empty.Canvas(), dmAllAtoms, 0, 0, 0, 0, 30);
            // A box whose right and bottom lie before its left and top.
            g.ShowMoleculeInABox(empty.Canvas(), dmAllAtoms, 10, 10, -10, -10, 0);
            TBitmap small(20, 20);
            // A box far larger than its 20 by 20 canvas.
            g.ShowMoleculeInABox(small.Canvas(), dmNumbers, -50, -50, 500, 500, 0);
        }
    }
    SUCCEED();
}

}  // namespace
}  // namespace qel
