// TMolForm painting: subscripts, isotope labels, alignment, opaque and transparent output,
// repaint rules. Pictures are compared by their ink (pixels that differ from the background).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <qel/formula.h>
#include <qel/molform.h>
#include <qel/graphics.h>

namespace {

// Background and text colours set by Prepare; InkOf counts every pixel that differs from kBack.
constexpr qel::TColor kBack = 0x00FFFFFF;
constexpr qel::TColor kInk = 0x00000000;

// Records what reaches the control's canvas.
class RecordingCanvas : public qel::TCanvas {
public:
    // One entry per call: the operation, the copy mode in force when it ran, and the destination
    // rectangle.
    struct Call {
        std::string op;
        qel::TCopyMode mode;
        qel::TRect dest;
    };
    // Records the rectangle the bitmap would cover, from the given corner and the bitmap's size;
    // nothing is drawn.
    void Draw(std::int32_t X, std::int32_t Y, qel::TBitmap& Graphic) override {
        calls.push_back({"Draw", CopyMode(), qel::TRect{X, Y, X + Graphic.Width(), Y + Graphic.Height()}});
    }
    void CopyRect(const qel::TRect& Dest, qel::TCanvas&, const qel::TRect&) override {
        calls.push_back({"CopyRect", CopyMode(), Dest});
    }
    std::vector<Call> calls;
};

// Counts each Paint before painting as usual, so tests can tell a setter that painted at once from
// one that did not.
class CountingForm : public qel::TMolForm {
public:
    void Paint() override {
        ++paints;
        TMolForm::Paint();
    }
    int paints = 0;
};

// -1 marks a side where no ink has been found yet; pixels counts every non-background pixel.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1, pixels = 0;
};

Ink InkOf(qel::TBitmap& bmp, qel::TColor back) {
    Ink ink;
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) {
            if (bmp.Pixel(x, y) == back) continue;
            ++ink.pixels;
            // left ends as the smallest x over all rows and right as the largest.
            if (ink.left < 0 || x < ink.left) ink.left = x;
            if (x > ink.right) ink.right = x;
            // Rows are scanned top down, so the first ink pixel fixes top and the last one met
            // sets bottom.
            if (ink.top < 0) ink.top = y;
            ink.bottom = y;
        }
    }
    return ink;
}

// A control on a white background with black text, painted once.
void Prepare(qel::TMolForm& f, const std::string& formula, int width = 200) {
    f.SetWidth(width);
    f.Font().Size = 12;
    f.SetColorBkg(kBack);
    f.SetColorTxt(kInk);
    f.SetMolFormula(formula);
}

std::vector<qel::TColor> Pixels(qel::TMolForm& f) {
    // Paints first, so the picture reflects every setting made since the last paint. Rows are
    // flattened left to right and top to bottom, so two vectors match only for equal pictures of
    // equal size.
    f.Paint();
    std::vector<qel::TColor> out;
    auto& bmp = f.Bitmap();
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) out.push_back(bmp.Pixel(x, y));
    }
    return out;
}

TEST(MolFormPaint, HeightFollowsTheSmallFont) {
    qel::TMolForm f;
    Prepare(f, "H2O");
    qel::TFont small = f.Font();
    // 0.8 × 12 = 9.6 rounds to 10, plus 1 gives 11; the control must be exactly as high as two
    // lines of that font.
    small.Size = 11;  // 0.8 x 12, rounded, plus 1
    EXPECT_EQ(f.Height(), 2 * qel::MeasureFont(small).Height);
}

TEST(MolFormPaint, CountIsLoweredAndMassRaised) {
    qel::TMolForm f;
    Prepare(f, "C");
    const Ink plain = InkOf(f.Bitmap(), kBack);
    ASSERT_GT(plain.pixels, 0);
    f.SetMolFormula("C2");  // the count reaches below the symbol
    EXPECT_GT(InkOf(f.Bitmap(), kBack).bottom, plain.bottom);
    f.SetMolFormula("13C");  // the mass number reaches above it
    EXPECT_LT(InkOf(f.Bitmap(), kBack).top, plain.top);
}

TEST(MolFormPaint, IsotopeVisibility) {
    struct Case {
        const char* formula;
        qel::TIsotVisib vis;
        bool useDeuterium;
        const char* sameAs;  // same picture as this formula under ivNone
    };
    // Settings that add nothing for these formulas: each picture must equal its sameAs formula
    // drawn under ivNone.
    const Case cases[] = {
        {"H2O", qel::ivSpecial, true, "H2O"},
        {"13C H4", qel::ivNone, true, "C H4"},
        {"D2O", qel::ivSpecial, true, "D2O"},
        {"C2 H6", qel::ivSpecial, true, "C2 H6"},
    };
    for (const auto& c : cases) {
        qel::TMolForm f, g;
        Prepare(f, c.formula);
        Prepare(g, c.sameAs);
        f.SetIsotVis(c.vis);
        f.SetUseDeuter(c.useDeuterium);
        g.SetIsotVis(qel::ivNone);
        EXPECT_EQ(Pixels(f), Pixels(g)) << c.formula;
    }
    // Settings that add a mass number: the ink must reach further right and higher up than the
    // plain formula's.
    const Case wider[] = {
        {"13C H4", qel::ivSpecial, true, "C H4"},
        {"C H4", qel::ivAlways, true, "C H4"},
        {"D2O", qel::ivSpecial, false, "D2O"},  // a raised 2 before H instead of D
    };
    for (const auto& c : wider) {
        qel::TMolForm f, g;
        Prepare(f, c.formula);
        Prepare(g, c.sameAs);
        g.SetIsotVis(qel::ivNone);
        f.SetIsotVis(c.vis);
        f.SetUseDeuter(c.useDeuterium);
        // Left alignment puts both pictures at the same left edge, so the extra width shows as a
        // larger right edge instead of a shift.
        f.SetAlignment(qel::taLeftJustify);
        g.SetAlignment(qel::taLeftJustify);
        f.Paint();
        g.Paint();
        const Ink a = InkOf(f.Bitmap(), kBack);
        const Ink b = InkOf(g.Bitmap(), kBack);
        EXPECT_GT(a.right, b.right) << c.formula;
        EXPECT_LT(a.top, b.top) << c.formula;
    }
}

TEST(MolFormPaint, CountZeroEntryIsNotDrawn) {
    qel::TMolForm f, g;
    Prepare(f, "C2 H6");
    Prepare(g, "C2 H6 N1");
    // Zeroing entry 3 must give the same picture as f, whose formula has no N1 term.
    g.SetAtCnt(3, 0);
    EXPECT_EQ(Pixels(f), Pixels(g));
}

TEST(MolFormPaint, ShowAsTextDrawsTheTypedText) {
    qel::TMolForm f;
    Prepare(f, "H2O");
    const auto formula = Pixels(f);
    f.SetShowAsText(true);
    const auto asText = Pixels(f);
    EXPECT_NE(asText, formula);
    // Entry accessors do not touch the stored text.
    f.SetAtCnt(1, 7);
    // While text is shown, the count change made above does not alter the picture.
    EXPECT_EQ(Pixels(f), asText);
    f.SetShowAsText(false);
    // Back in the formula drawing, the changed count shows, so the picture no longer matches the
    // first H2O picture.
    EXPECT_NE(Pixels(f), formula);
}

TEST(MolFormPaint, AlignmentOfNarrowAndWideFormulas) {
    const int width = 120;
    qel::TMolForm f;
    Prepare(f, "H2O", width);
    f.SetAlignment(qel::taLeftJustify);
    Ink ink = InkOf(f.Bitmap(), kBack);
    EXPECT_LE(ink.left, 3);
    EXPECT_LT(ink.right, width / 2);
    f.SetAlignment(qel::taRightJustify);
    ink = InkOf(f.Bitmap(), kBack);
    EXPECT_GE(ink.right, width - 4);
    EXPECT_GT(ink.left, width / 2);
    f.SetAlignment(qel::taCenter);
    ink = InkOf(f.Bitmap(), kBack);
    // Centred ink must have equal margins within 4 pixels. For example, left 30 and right 89 in a
    // 120-wide control give margins of 30 and 120 - 1 - 89 = 30.
    EXPECT_NEAR(ink.left, width - 1 - ink.right, 4);

    // Wider than the control: left shows the left end, right the right end, centre the middle.
    const std::string wide = "C12 H22 O11 N4 S2 P3 Cl2 Br2";
    qel::TMolForm l, r, c;
    for (auto* g : {&l, &r, &c}) Prepare(*g, wide, width);
    l.SetAlignment(qel::taLeftJustify);
    r.SetAlignment(qel::taRightJustify);
    c.SetAlignment(qel::taCenter);
    for (auto* g : {&l, &r, &c}) {
        const Ink gi = InkOf(g->Bitmap(), kBack);
        EXPECT_LE(gi.left, 3);
        EXPECT_GE(gi.right, width - 4);
    }
    const auto lp = Pixels(l), rp = Pixels(r), cp = Pixels(c);
    // The wide formula touches both edges in all three controls, yet each shows a different part,
    // so no two pictures agree.
    EXPECT_NE(lp, rp);
    EXPECT_NE(lp, cp);
    EXPECT_NE(rp, cp);
}

TEST(MolFormPaint, OpaqueAndTransparentOutput) {
    RecordingCanvas host;
    qel::TMolForm f;
    f.SetHostCanvas(&host);
    f.Paint();
    // Opaque output is a single Draw with SRCCOPY.
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].op, "Draw");
    EXPECT_EQ(host.calls[0].mode, qel::SRCCOPY);

    host.calls.clear();
    f.SetTransparent(true);  // invalidates, paints nothing now
    EXPECT_TRUE(host.calls.empty());
    f.Paint();
    // Transparent output is a CopyRect with SRCAND followed by a Draw with SRCPAINT, the usual
    // AND-then-OR raster-operation sequence that leaves the background showing.
    ASSERT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[0].op, "CopyRect");
    EXPECT_EQ(host.calls[0].mode, qel::SRCAND);
    EXPECT_EQ(host.calls[1].op, "Draw");
    EXPECT_EQ(host.calls[1].mode, qel::SRCPAINT);
    // The host's copy mode is back to SRCCOPY after the two steps.
    EXPECT_EQ(host.CopyMode(), qel::SRCCOPY);
}

TEST(MolFormPaint, TransparentKeepsWhatLiesBehind) {
    constexpr qel::TColor behind = 0x0000C000;  // green
    constexpr qel::TColor blue = 0x00FF0000;
    qel::TMolForm f;
    // A large font gives enough fully coloured glyph pixels for the counts below.
    f.Font().Size = 24;
    f.SetColorTxt(blue);
    f.SetTransparent(true);
    f.SetMolFormula("H2O");
    f.Paint();  // sets the height
    // The green fill stands for what lies behind the control; the second paint must keep it
    // wherever there is no glyph.
    f.Bitmap().Clear(behind);
    f.Paint();
    int kept = 0, glyph = 0, other = 0;
    for (int y = 0; y < f.Height(); ++y) {
        for (int x = 0; x < f.Width(); ++x) {
            const auto p = f.Bitmap().Pixel(x, y);
            if (p == behind) {
                ++kept;
            } else if (p == blue) {
                ++glyph;
            } else {
                ++other;  // glyph edges
            }
        }
    }
    // More than half the area must keep the green, more than 20 pixels must be pure blue, and
    // blended edge pixels must number fewer than four times the blue ones.
    EXPECT_GT(kept, f.Width() * f.Height() / 2);
    EXPECT_GT(glyph, 20);
    EXPECT_LT(other, glyph * 4);
}

TEST(MolFormPaint, SettersRepaintOnlyOnChange) {
    CountingForm f;
    // Start the count from the setter calls alone.
    f.paints = 0;
    f.SetColorBkg(f.ColorBkg());
    f.SetColorTxt(f.ColorTxt());
    f.SetAlignment(f.Alignment());
    f.SetIsotVis(f.IsotopeVis());
    f.SetShowAsText(f.ShowAsText());
    f.SetUseDeuter(f.UseDeuterium());
    f.SetTransparent(f.Transparent());
    // Seven setters given their current value must paint nothing.
    EXPECT_EQ(f.paints, 0);
    f.SetColorBkg(0x00123456);
    f.SetColorTxt(0x00654321);
    f.SetAlignment(qel::taLeftJustify);
    f.SetIsotVis(qel::ivAlways);
    f.SetShowAsText(true);
    f.SetUseDeuter(false);
    // Each of the six changes paints exactly once; SetTransparent is left for later.
    EXPECT_EQ(f.paints, 6);
    // Transparent: setters that refresh invalidate instead of painting.
    const int before = f.InvalidateCount();
    f.SetTransparent(true);
    f.SetAlignment(qel::taCenter);
    f.ScanMolFormula("C2");
    EXPECT_EQ(f.paints, 6);
    // SetTransparent, SetAlignment and ScanMolFormula each add one invalidation and no paint,
    // hence before + 3 while paints stays at 6.
    EXPECT_EQ(f.InvalidateCount(), before + 3);
    f.SetColorBkg(0x00000001);  // the colour setters always paint at once
    // The colour change made while transparent still paints, bringing the count to 7.
    EXPECT_EQ(f.paints, 7);
}

TEST(MolFormPaint, InvisibleControlPaintsOnlyWhileDesigned) {
    RecordingCanvas host;
    qel::TMolForm f;
    f.SetHostCanvas(&host);
    f.SetVisible(false);
    f.Paint();
    // An invisible control that is not being designed sends nothing to the host.
    EXPECT_TRUE(host.calls.empty());
    f.SetDesigning(true);
    f.Paint();
    // While designed, the invisible control draws once.
    EXPECT_EQ(host.calls.size(), 1u);
}

}  // namespace
