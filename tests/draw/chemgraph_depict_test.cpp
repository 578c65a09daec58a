// TChemGraph depiction options on a recording canvas: orientation, element colours, labels
// with raised and lowered parts, hidden hydrogens, principal axes and line width.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

#include <qel/chemgraph.h>

#include "draw/chemgraph_fixture.h"

namespace qel {
namespace {

using test::AtomSpec;
using test::Build;
using test::RecordingCanvas;

constexpr TColor kInk = 0x00000080u;  // the control's default structure colour

RecordingCanvas Paint(TChemGraph& g, const TDepictOptions& o, TCGDispMode mode = dmHeteroOnly) {
    g.SetSuppressPaint(true);
    g.SetDispMode(mode);
    g.SetDepictOptions(o);
    g.SetFrameStyle(TFrameStyle::frNone);
    RecordingCanvas c;
    g.PaintTo(c, 300, 300);
    return c;
}

std::optional<RecordingCanvas::Text> FindText(const RecordingCanvas& c, const std::string& s) {
    for (const auto& t : c.Texts)
        if (t.S == s) return t;
    return std::nullopt;
}

TEST(ChemGraphDepict, YAxisUpDrawsLargerYHigherAndTheCursorMapsBack) {
    TChemGraph g;
    Build(g.Structure(), {{7, 0, 0}, {8, 0, 10}}, {{1, 2}});
    TDepictOptions up;
    up.YAxisUp = true;
    for (const bool yUp : {false, true}) {
        SCOPED_TRACE(yUp);
        const RecordingCanvas c = Paint(g, yUp ? up : TDepictOptions{});
        const auto n = FindText(c, "NH2"), o = FindText(c, "OH");
        ASSERT_TRUE(n && o);
        EXPECT_EQ(o->Y < n->Y, yUp);
        // The cursor over the drawn O finds atom 2.
        std::int32_t found = 0;
        g.OnMoveOverStruct = [&](TObject*, std::int32_t atom, double, TShiftState, double, double) {
            found = atom;
        };
        TWMMouseMove msg{};
        msg.XPos = static_cast<std::int16_t>(o->X + 3);
        msg.YPos = static_cast<std::int16_t>(o->Y + 5);
        g.WMMoveOverStruct(msg);
        EXPECT_EQ(found, 2);
    }
}

TEST(ChemGraphDepict, ElementColorsPaintLabelsAndBondHalves) {
    TChemGraph g;
    // N - C - O in a row.
    Build(g.Structure(), {{7, 0, 0}, {6, 10, 0}, {8, 20, 0}}, {{1, 2}, {2, 3}});
    TDepictOptions o;
    o.ElementColors = true;
    const RecordingCanvas plain = Paint(g, TDepictOptions{});
    for (const auto& t : plain.Texts) EXPECT_EQ(t.Font.Color, kInk) << t.S;
    for (const auto& l : plain.Lines) EXPECT_EQ(l.Pen.Color, kInk);

    const RecordingCanvas c = Paint(g, o);
    // Classic labels: NH2 and OH.
    ASSERT_TRUE(FindText(c, "NH2") && FindText(c, "OH"));
    EXPECT_EQ(FindText(c, "NH2")->Font.Color, ElementColor(7, kInk));
    EXPECT_EQ(FindText(c, "OH")->Font.Color, ElementColor(8, kInk));
    EXPECT_NE(ElementColor(7, kInk), kInk);
    EXPECT_EQ(ElementColor(6, kInk), kInk);
    // Each bond in two halves: the half at the heteroatom in its colour, the half at carbon
    // in the structure colour.
    int blue = 0, red = 0, ink = 0;
    for (const auto& l : c.Lines) {
        if (l.Pen.Color == ElementColor(7, kInk)) ++blue;
        else if (l.Pen.Color == ElementColor(8, kInk)) ++red;
        else if (l.Pen.Color == kInk) ++ink;
    }
    EXPECT_EQ(blue, 1);
    EXPECT_EQ(red, 1);
    EXPECT_EQ(ink, 2);
    // An atom's own colour wins over its element's.
    g.SetAtColor(1, clLime);
    const auto own = FindText(Paint(g, o), "NH2");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Font.Color, clLime);
}

TEST(ChemGraphDepict, RichLabelsRaiseChargesAndMassesAndLowerHydrogenCounts) {
    TDepictOptions o;
    o.RichLabels = true;
    struct Case {
        const char* name;
        std::vector<AtomSpec> atoms;
        std::vector<test::BondSpec> bonds;
        std::vector<std::string> texts;  // label parts in drawing order
    };
    const std::vector<Case> cases = {
        // Amine N with its carbon to the right: "H2N", hydrogens on the free (left) side.
        {"NH2", {{7, 0, 0}, {6, 10, 0}}, {{1, 2}}, {"N", "H", "2"}},
        // Its carbon to the left: hydrogens to the right.
        {"NH2 right", {{7, 10, 0}, {6, 0, 0}}, {{1, 2}}, {"N", "H", "2"}},
        // Ammonium: N+ with four carbons.
        {"N+", {{7, 0, 0, 1}, {6, 10, 0}, {6, -10, 0}, {6, 0, 10}, {6, 0, -10}},
         {{1, 2}, {1, 3}, {1, 4}, {1, 5}}, {"N", "+"}},
        // Phenolate-like O-.
        {"O-", {{8, 0, 0, -1}, {6, 10, 0}}, {{1, 2}}, {"O", "\xE2\x88\x92"}},
        // A hydrochloride's lone chloride is HCl, water H2O: hydrogens first.
        {"HCl", {{17, 0, 0}, {6, 50, 0}, {6, 60, 0}}, {{2, 3}}, {"Cl", "H"}},
        {"H2O", {{8, 0, 0}, {6, 50, 0}, {6, 60, 0}}, {{2, 3}}, {"O", "H", "2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TChemGraph g;
        Build(g.Structure(), k.atoms, k.bonds);
        const RecordingCanvas c = Paint(g, o);
        EXPECT_EQ(c.TextStrings(), k.texts);
        const auto sym = c.Texts.front();
        for (std::size_t i = 1; i < c.Texts.size(); ++i) {
            const auto& t = c.Texts[i];
            if (t.S == "H") {
                EXPECT_EQ(t.Y, sym.Y);
                EXPECT_EQ(t.Font.Size, sym.Font.Size);
                // Away from the bond; before the symbol of a lone atom.
                const bool bondRight = k.atoms[1].X > k.atoms[0].X;
                EXPECT_EQ(t.X < sym.X, bondRight);
            } else if (t.S[0] >= '0' && t.S[0] <= '9') {
                EXPECT_GT(t.Y, sym.Y);  // lowered
                EXPECT_LT(t.Font.Size, sym.Font.Size);
            } else {
                EXPECT_LT(t.Y, sym.Y);  // raised charge
                EXPECT_LT(t.Font.Size, sym.Font.Size);
                EXPECT_GT(t.X, sym.X);
            }
        }
    }
    // Bonds to the left and the right: the hydrogen goes below (no bond comes near), not
    // onto a bond.
    {
        TChemGraph g;
        Build(g.Structure(), {{7, 0, 0}, {6, -10, -5}, {6, 10, 0}}, {{1, 2}, {1, 3}});
        const RecordingCanvas c = Paint(g, o);
        const auto n = FindText(c, "N"), hydrogen = FindText(c, "H");
        ASSERT_TRUE(n && hydrogen);
        EXPECT_GT(hydrogen->Y, n->Y);
        EXPECT_EQ(hydrogen->X, n->X);
    }
    // A mass number stands raised before the symbol.
    TChemGraph g;
    Build(g.Structure(), {{6, 0, 0}}, {});
    CTElem e = g.Structure().GetAtomEntries(1);
    e.AtWeight = 13;
    g.Structure().SetAtomEntries(1, e);
    const RecordingCanvas c = Paint(g, o);
    const auto mass = FindText(c, "13"), sym = FindText(c, "C");
    ASSERT_TRUE(mass && sym);
    EXPECT_LT(mass->Y, sym->Y);
    EXPECT_LT(mass->X, sym->X);
}

TEST(ChemGraphDepict, HiddenHydrogensDisappearAndCountInTheLabel) {
    TChemGraph g;
    // C - O - H with the H explicit, and an H2 molecule's H-H that must stay.
    Build(g.Structure(), {{6, 0, 0}, {8, 10, 0}, {1, 20, 0}, {1, 0, 30}, {1, 10, 30}},
          {{1, 2}, {2, 3}, {4, 5}});
    TDepictOptions o;
    o.RichLabels = true;
    const RecordingCanvas shown = Paint(g, o, dmAllAtoms);
    o.HideExplicitHydrogens = true;
    const RecordingCanvas hidden = Paint(g, o, dmAllAtoms);
    EXPECT_TRUE(g.AtomHidden(3));
    EXPECT_FALSE(g.AtomHidden(4));
    EXPECT_FALSE(g.AtomHidden(2));
    EXPECT_EQ(shown.Lines.size(), 3u);
    EXPECT_EQ(hidden.Lines.size(), 2u);
    auto count = [](const RecordingCanvas& c, const std::string& s) {
        return std::count_if(c.Texts.begin(), c.Texts.end(), [&](const auto& t) { return t.S == s; });
    };
    EXPECT_EQ(count(shown, "O"), 1);
    EXPECT_EQ(count(hidden, "O"), 1);
    // The O's hydrogen moves from an atom of its own into the O's label: the H count stays.
    EXPECT_EQ(count(shown, "H"), count(hidden, "H"));
    const auto oLabel = FindText(hidden, "O");
    bool hBesideO = false;
    for (const auto& t : hidden.Texts)
        if (t.S == "H" && t.Y == oLabel->Y && std::abs(t.X - oLabel->X) <= 12) hBesideO = true;
    EXPECT_TRUE(hBesideO);
}

TEST(ChemGraphDepict, PrincipalAxesTurnAChainAlongZIntoThePicture) {
    TChemGraph g;
    std::vector<AtomSpec> atoms;
    std::vector<test::BondSpec> bonds;
    for (int i = 0; i < 5; ++i) {
        atoms.push_back({8, 0, static_cast<float>(i % 2)});
        if (i > 0) bonds.push_back({i, i + 1});
    }
    Build(g.Structure(), atoms, bonds);
    for (int i = 1; i <= 5; ++i) g.Structure().SetCoords(i, 3, static_cast<float>(10 * i));
    TDepictOptions o;
    auto spread = [](const RecordingCanvas& c) {
        int lo = 1 << 30, hi = -(1 << 30);
        for (const auto& t : c.Texts) lo = std::min(lo, t.X), hi = std::max(hi, t.X);
        return hi - lo;
    };
    EXPECT_LT(spread(Paint(g, o)), 5);  // seen along the chain: all labels on one spot
    o.PrincipalAxes = true;
    EXPECT_GT(spread(Paint(g, o)), 100);
}

TEST(ChemGraphDepict, PrincipalAxesLeaveHiddenHydrogensOut) {
    // C-C across, two hydrogens on the first carbon far up and down: with them, the widest
    // axis would run up and down and the C-C bond would be drawn upright.
    TChemGraph g;
    Build(g.Structure(), {{6, 0, 0}, {6, 20, 0}, {1, 0, 300}, {1, 0, -300}},
          {{1, 2}, {1, 3}, {1, 4}});
    TDepictOptions o;
    o.PrincipalAxes = true;
    o.HideExplicitHydrogens = true;
    const RecordingCanvas c = Paint(g, o);
    ASSERT_EQ(c.Lines.size(), 1u);
    EXPECT_EQ(c.Lines[0].Y1, c.Lines[0].Y2);
    EXPECT_GT(std::abs(c.Lines[0].X2 - c.Lines[0].X1), 10);
}

TEST(ChemGraphDepict, LineWidthGrowsWithTheBondAndFillsThePicture) {
    TChemGraph g;
    Build(g.Structure(), {{6, 0, 0}, {6, 1, 0}}, {{1, 2}});
    const RecordingCanvas thin = Paint(g, TDepictOptions{});
    ASSERT_EQ(thin.Lines.size(), 1u);
    EXPECT_EQ(thin.Lines[0].Pen.Width, 1);
    EXPECT_LE(std::abs(thin.Lines[0].X2 - thin.Lines[0].X1), 30);  // MaxBondLeng
    TDepictOptions o;
    o.LineWidthScale = 0.05;
    o.BondLengthFraction = 0.2;
    const RecordingCanvas wide = Paint(g, o);
    ASSERT_EQ(wide.Lines.size(), 1u);
    EXPECT_EQ(std::abs(wide.Lines[0].X2 - wide.Lines[0].X1), 60);  // a fifth of 300
    EXPECT_EQ(wide.Lines[0].Pen.Width, 3);
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

TEST(ChemGraphDepict, SvgCarriesIdsClassesAndTheTitle) {
    TChemGraph g;
    // N=C-O with a name that needs escaping.
    Build(g.Structure(), {{7, 0, 0}, {6, 10, 0}, {8, 20, 0}}, {{1, 2, 2}, {2, 3}});
    g.Structure().StrucName = "a<b>&\"c\"";
    g.SetDispMode(dmHeteroOnly);
    g.SetDepictOptions(TDepictOptions::Publication());
    std::ostringstream out;
    {
        TSvgCanvas svg(out, 200, 100);
        svg.SetTitle(g.Structure().StrucName);
        g.PaintTo(svg, 200, 100);
        svg.Finish();
        EXPECT_TRUE(svg.Finished());
    }
    const std::string doc = out.str();
    for (const char* part : {"<title>a&lt;b&gt;&amp;&quot;c&quot;</title>",
                             "<g id=\"bond-1-2\" class=\"bond double\">",
                             "<g id=\"bond-2-3\" class=\"bond single\">",
                             "<g id=\"atom-1\" class=\"atom N\">", "<g id=\"atom-3\" class=\"atom O\">",
                             ">N</text>", "</svg>"})
        EXPECT_NE(doc.find(part), std::string::npos) << part;
    // Unlabelled carbon: no group; groups balanced.
    EXPECT_EQ(doc.find("atom-2"), std::string::npos);
    std::size_t open = 0, close = 0;
    for (std::size_t p = doc.find("<g "); p != std::string::npos; p = doc.find("<g ", p + 1)) ++open;
    for (std::size_t p = doc.find("</g>"); p != std::string::npos; p = doc.find("</g>", p + 1)) ++close;
    EXPECT_EQ(open, 4u);  // two bonds, two labelled atoms
    EXPECT_EQ(close, open);
    // The raster canvas keeps no groups: the same drawing there builds none.
    TBitmap b(200, 100);
    EXPECT_FALSE(b.Canvas().KeepsGroups());
}

}  // namespace
}  // namespace qel
