// TChemGraph state: defaults, setters and their repaints, per-atom attributes, clip
// boundaries and the mouse-move mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <qel/chemgraph.h>
#include <qel/support.h>

#include "draw/chemgraph_fixture.h"

namespace qel {
namespace {

using test::Build;

// Counts the repaints of the control.
class CountingGraph : public TChemGraph {
public:
    using TChemGraph::TChemGraph;
    // Counts every call, including those made while painting is suppressed, then draws as usual.
    void Paint() override {
        ++Paints;
        TChemGraph::Paint();
    }
    int Paints = 0;
};

// Three atoms in a row at x = 0, 15 and 30 on y = 0, bonded 1-2 and 2-3; the mouse tests rely on
// these positions.
void Ethanol(TCTab& mol) {
    Build(mol, {{6, 0, 0}, {6, 15, 0}, {8, 30, 0}}, {{1, 2, 1}, {2, 3, 1}});
}

TEST(ChemGraphControl, NewControlHasDocumentedDefaultsAndHasNotPainted) {
    CountingGraph g;
    EXPECT_EQ(g.Width(), 300);
    EXPECT_EQ(g.Height(), 200);
    EXPECT_EQ(g.DisplayMode(), dmSkeleton);
    EXPECT_EQ(static_cast<int>(g.FrameStyle()), 3);
    EXPECT_EQ(g.MaxBondLeng(), 30);
    EXPECT_EQ(g.ColorBkg(), 0xFF00000Fu);
    EXPECT_EQ(g.ColorStructure(), 0x00000080u);
    EXPECT_EQ(g.ColorFrameDark(), 0x00000000u);
    EXPECT_EQ(g.ColorFrameShadow(), 0x00808080u);
    EXPECT_EQ(g.ColorFrameLight(), 0x00FFFFFFu);
    EXPECT_EQ(static_cast<int>(g.ColorScheme()), 0);
    EXPECT_EQ(g.DrawScale(), 1.0);
    EXPECT_EQ(g.DrawOffsetX(), 0.0);
    EXPECT_EQ(g.DrawOffsetY(), 0.0);
    EXPECT_FALSE(g.SuppressPaint());
    EXPECT_FALSE(g.DrawAsIs());
    EXPECT_EQ(g.GetClipBoundary(diLeft), 0);
    EXPECT_EQ(g.GetClipBoundary(diTop), 0);
    EXPECT_EQ(g.GetClipBoundary(diRight), 800);
    EXPECT_EQ(g.GetClipBoundary(diBottom), 600);
    // The control owns an empty table from the start, and construction paints nothing.
    EXPECT_EQ(g.Structure().NAtoms, 0);
    EXPECT_EQ(g.Paints, 0);
}

TEST(ChemGraphControl, EachSetterPaintsOnceForANewValueAndNeverForTheSameValue) {
    struct Case {
        const char* name;
        std::function<void(TChemGraph&)> set;
    };
    const Case cases[] = {
        {"ColorBkg", [](TChemGraph& g) { g.SetColorBakG(0x00FFFFFF); }},
        {"ColorStructure", [](TChemGraph& g) { g.SetMolColor(0x00FF0000); }},
        {"DisplayMode", [](TChemGraph& g) { g.SetDispMode(dmNumbers); }},
        {"FrameStyle", [](TChemGraph& g) { g.SetFrameStyle(static_cast<TFrameStyle>(1)); }},
        {"MaxBondLeng", [](TChemGraph& g) { g.SetMaxbondleng(50); }},
        {"ColorScheme", [](TChemGraph& g) { g.SetColorScheme(static_cast<TColorScheme>(1)); }},
        {"DrawAsIs", [](TChemGraph& g) { g.SetDrawAsIs(true); }},
    };
    // Each value differs from the default checked in the test above, so the first call is a change
    // and must paint once; repeating it must not paint.
    for (const Case& c : cases) {
        CountingGraph g;
        c.set(g);
        EXPECT_EQ(g.Paints, 1) << c.name;
        c.set(g);
        EXPECT_EQ(g.Paints, 1) << c.name << " set again";
    }
}

TEST(ChemGraphControl, SuppressPaintBatchesChangesIntoOneRepaint) {
    CountingGraph g;
    g.SetSuppressPaint(true);
    // Switching suppression on paints nothing by itself.
    EXPECT_EQ(g.Paints, 0);
    g.SetMolColor(0x00FF0000);
    g.SetDispMode(dmAllAtoms);
    Ethanol(g.Structure());
    const int whileSuppressed = g.Paints;
    // Paint requests arrive but draw nothing: the surface keeps its old pixels.
    g.Bitmap().Clear(0x00123456);
    // Paint is still called, and counted, but leaves the centre pixel of the 300×200 surface as
    // filled.
    g.Paint();
    EXPECT_EQ(g.Bitmap().Pixel(150, 100), 0x00123456u);
    g.SetSuppressPaint(false);
    // Two more paints: the direct Paint call and one when suppression is lifted.
    EXPECT_EQ(g.Paints, whileSuppressed + 2);
    EXPECT_NE(g.Bitmap().Pixel(150, 100), 0x00123456u);
}

TEST(ChemGraphControl, StructureChangesRepaintThroughTheSameOwnedTable) {
    CountingGraph g;
    TCTab* table = &g.Structure();
    Ethanol(g.Structure());
    // Filling the table costs one repaint, and each later notifying edit, SetCharge and then
    // Clear, costs one more.
    EXPECT_EQ(g.Paints, 1);
    g.Structure().SetCharge(3, -1);
    EXPECT_EQ(g.Paints, 2);
    g.Structure().Clear();
    EXPECT_EQ(g.Paints, 3);
    EXPECT_EQ(&g.Structure(), table);
}

TEST(ChemGraphControl, ColorSchemeSwitchesFramePairBetweenFixedAndSystemColours) {
    TChemGraph g;
    // Scheme 2 swaps in values with the top byte set for the shadow and light frame colours;
    // scheme 0 restores the fixed ones, and the dark colour never changes.
    g.SetColorScheme(static_cast<TColorScheme>(2));
    EXPECT_EQ(g.ColorFrameShadow(), 0xFF000010u);
    EXPECT_EQ(g.ColorFrameLight(), 0xFF000014u);
    g.SetColorScheme(static_cast<TColorScheme>(0));
    EXPECT_EQ(g.ColorFrameShadow(), 0x00808080u);
    EXPECT_EQ(g.ColorFrameLight(), 0x00FFFFFFu);
    EXPECT_EQ(g.ColorFrameDark(), 0x00000000u);
}

TEST(ChemGraphControl, AtomColourAndTextAttributesShareTheDisplayWord) {
    CountingGraph g;
    Ethanol(g.Structure());
    const int before = g.Paints;
    EXPECT_EQ(g.GetAtColor(1), 0u);  // never coloured
    g.SetVisAttrib(1, 4);
    g.SetAtColor(1, 0x0C0000FF);
    // Only the low 26 bits are stored: 0x0C0000FF & 0x3FFFFFF = 0xFF. Storing a colour clears bit
    // 31, and attribute 4 sits at bit 28, giving 0x400000FF.
    EXPECT_EQ(g.GetAtColor(1), 0x0C0000FFu & 0x3FFFFFFu);
    EXPECT_EQ(g.GetVisAttrib(1), 4);
    EXPECT_EQ(g.Structure().GetAtomEntries(1).DispWord, 0x400000FFu | (0x0C0000FFu & 0x3FFFFFFu));
    // Each per-atom setter paints for the table's notification and once more itself.
    EXPECT_EQ(g.Paints, before + 4);

    // A system colour keeps only its low 26 bits: no longer a system colour, it draws as the
    // red-green-blue value 5.
    g.SetAtColor(2, 0xFF000005);
    EXPECT_EQ(g.GetAtColor(2), 0x03000005u);
    EXPECT_EQ(ColorToRGB(g.GetAtColor(2)), 5u);
    g.SetVisAttrib(2, 5);
    EXPECT_EQ(g.GetVisAttrib(2), 5);
    // Attribute 5 lands at 0x50000000 beside the colour 0x03000005.
    EXPECT_EQ(g.Structure().GetAtomEntries(2).DispWord, 0x53000005u);
    g.SetVisAttrib(3, 2);  // bit 31 (no own colour) stays
    // Attribute 2 gives 0x20000000, plus bit 31 from the cleared entry.
    EXPECT_EQ(g.Structure().GetAtomEntries(3).DispWord, 0xA0000000u);
}

TEST(ChemGraphControl, PerAtomAccessOutsideTheAtomsDoesNothing) {
    CountingGraph g;
    Ethanol(g.Structure());
    const int before = g.Paints;
    // Index 4 is one past the three atoms; none of these writes may repaint, and reads return
    // zero.
    for (const std::int32_t i : {0, -1, 4, 64, 1000}) {
        g.SetAtColor(i, 0x123);
        g.SetVisAttrib(i, 7);
        EXPECT_EQ(g.GetAtColor(i), 0u) << i;
        EXPECT_EQ(g.GetVisAttrib(i), 0) << i;
    }
    EXPECT_EQ(g.Paints, before);
}

TEST(ChemGraphControl, ClipBoundaryIsStoredWithoutRepaint) {
    CountingGraph g;
    g.SetClipBoundary(diRight, 500);
    g.SetClipBoundary(static_cast<TDirection>(9), 7);  // no such side: ignored
    EXPECT_EQ(g.GetClipBoundary(diRight), 500);
    // An unknown side reads back as 0.
    EXPECT_EQ(g.GetClipBoundary(static_cast<TDirection>(9)), 0);
    EXPECT_EQ(g.Paints, 0);
}

struct MoveRecord {
    int Calls = 0;
    TObject* Sender = nullptr;
    std::int32_t Atom = -1;
    double Dist = 0, X = 0, Y = 0;
    TShiftState Shift;
};

void Listen(TChemGraph& g, MoveRecord& r) {
    // The handler keeps a reference to r, which must outlive any later mouse message sent to g.
    g.OnMoveOverStruct = [&r](TObject* s, std::int32_t a, double d, TShiftState sh, double x,
                              double y) {
        ++r.Calls;
        r.Sender = s;
        r.Atom = a;
        r.Dist = d;
        r.Shift = sh;
        r.X = x;
        r.Y = y;
    };
}

TEST(ChemGraphControl, MouseOverEmptyStructureReportsNoAtomAndPixelPosition) {
    TChemGraph g;
    MoveRecord r;
    Listen(g, r);
    int platformMoves = 0;
    g.OnMouseMove = [&](TObject*, TShiftState, std::int32_t, std::int32_t) { ++platformMoves; };
    g.Paint();  // an empty structure leaves the transform as it was
    // The shift and left-button flags must arrive as ssShift and ssLeft.
    TWMMouseMove m{MK_SHIFT | MK_LBUTTON, 37, 12};
    // WMMouseMove fires both the platform OnMouseMove and OnMoveOverStruct.
    g.WMMouseMove(m);
    EXPECT_EQ(platformMoves, 1);
    EXPECT_EQ(r.Calls, 1);
    EXPECT_EQ(r.Sender, &g);
    // No atom gives index 0 and the largest double as distance; with the default scale 1 and
    // offset 0, the position equals the pixel.
    EXPECT_EQ(r.Atom, 0);
    EXPECT_EQ(r.Dist, uc_MaxDouble);
    EXPECT_EQ(r.X, 37.0);
    EXPECT_EQ(r.Y, 12.0);
    EXPECT_TRUE(r.Shift.Contains(ssShift));
    EXPECT_TRUE(r.Shift.Contains(ssLeft));
}

TEST(ChemGraphControl, MouseMappingInvertsTheLastDrawing) {
    TChemGraph g;
    Ethanol(g.Structure());
    MoveRecord r;
    Listen(g, r);
    // Pixel of atom 3 in the drawing that the paint just made.
    const double px = 30 * g.DrawScale() + g.DrawOffsetX();
    const double py = 0 * g.DrawScale() + g.DrawOffsetY();
    TWMMouseMove m{0, static_cast<std::int16_t>(std::lround(px)),
                   static_cast<std::int16_t>(std::lround(py))};
    g.WMMoveOverStruct(m);
    EXPECT_EQ(r.Atom, 3);
    EXPECT_NEAR(r.X, 30.0, 1.0 / g.DrawScale());
    EXPECT_NEAR(r.Dist, 0.0, 1.0 / g.DrawScale());

    // DrawAsIs maps one to one again.
    g.SetDrawAsIs(true);
    // Pixel (15, 1) maps to (15, 1), one unit from atom 2 at (15, 0).
    TWMMouseMove m2{0, 15, 1};
    g.WMMoveOverStruct(m2);
    EXPECT_EQ(r.Atom, 2);
    EXPECT_EQ(r.X, 15.0);
    EXPECT_EQ(r.Y, 1.0);
}

TEST(ChemGraphControl, ZeroDrawScaleDoesNotPoisonTheMouseMapping) {
    TChemGraph g;
    Ethanol(g.Structure());
    test::RecordingCanvas canvas;
    // The raw draw records scale 0; inverting it would divide by zero, so the mapping must fall
    // back to one to one.
    g.DrawMolRaw(dmSkeleton, 0.0, 5.0, 5.0, false, canvas);
    EXPECT_EQ(g.DrawScale(), 0.0);
    MoveRecord r;
    Listen(g, r);
    TWMMouseMove m{0, 16, 2};
    g.WMMoveOverStruct(m);
    EXPECT_EQ(r.Calls, 1);
    EXPECT_TRUE(std::isfinite(r.X));
    EXPECT_TRUE(std::isfinite(r.Y));
    EXPECT_EQ(r.Atom, 2);  // nearest to (16, 2) mapped one to one
}

TEST(ChemGraphControl, SixteenPixelControlKeepsAUsableTransform) {
    // Sides of 16 or even 10 pixels must still give a positive scale and a finite offset once the
    // structure is drawn.
    for (const auto& [w, h] : {std::pair{16, 200}, std::pair{300, 16}, std::pair{10, 10}}) {
        TChemGraph g;
        g.SetWidth(w);
        g.SetHeight(h);
        Ethanol(g.Structure());
        EXPECT_GT(g.DrawScale(), 0.0) << w << "x" << h;
        EXPECT_TRUE(std::isfinite(g.DrawOffsetX()));
    }
}

}  // namespace
}  // namespace qel

TEST(DisplayEnums, EnumerationsTakeEveryByte) {
    // TFrameStyle holds any byte value, not only the named ones, and TColorScheme is one byte
    // wide.
    EXPECT_EQ(static_cast<int>(qel::DefaultFrameStyle), 3);
    const auto odd = static_cast<qel::TFrameStyle>(255);
    EXPECT_EQ(static_cast<std::uint8_t>(odd), 255);
    EXPECT_EQ(sizeof(qel::TColorScheme), 1u);
}
