// Pictures of a Molecule through the depiction entry point: SVG ids and stereo classes, any
// size, the pixel mapping after every transform, names and contact sheets.
#include <gtest/gtest.h>
#include <qel/depict.h>
#include <qel/molecule_io.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace qel {
namespace {

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

Molecule ReadExample(const char* name) {
    std::ifstream in(std::string(QEL_EXAMPLES_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    Molecule m;
    EXPECT_TRUE(ReadMolfile(text.str(), m)) << name;
    return m;
}

std::string Svg(const Molecule& m, DepictParams p = {}, DepictMapping* map = nullptr) {
    p.Format = DepictFormat::Svg;
    std::string svg, error;
    EXPECT_TRUE(Depict(m, p, svg, &error, map)) << error;
    return svg;
}

// A carbon with four neighbours: a wedge, a hash and an "either" bond start at it.
Molecule StereoFixture() {
    Molecule m;
    const double xy[5][2] = {{0, 0}, {1.3, 0.7}, {-1.3, 0.7}, {0, -1.5}, {1.4, -0.8}};
    const std::uint8_t el[5] = {6, 8, 7, 6, 17};
    for (int i = 0; i < 5; ++i) {
        MolAtom a;
        a.X = xy[i][0];
        a.Y = xy[i][1];
        a.Element = el[i];
        m.AddAtom(a);
    }
    m.AddBond(0, 1, 1, BondStereo::Wedge);
    m.AddBond(0, 2, 1, BondStereo::Hash);
    m.AddBond(0, 3, 1, BondStereo::Either);
    m.AddBond(0, 4, 1);
    m.Dimension = 2;
    m.UpdateImplicitHydrogens();
    return m;
}

TEST(Depict, SvgNamesEveryAtomAndBond) {
    const Molecule caffeine = ReadExample("caffeine.mol");
    for (const char* look : {"publication", "classic"}) {
        DepictParams p;
        p.SetLook(look);
        const std::string svg = Svg(caffeine, p);
        EXPECT_EQ(Count(svg, "<g id=\"atom-"), 14u) << look;  // unlabelled carbons included
        EXPECT_EQ(Count(svg, "<g id=\"bond-"), 15u) << look;
        EXPECT_EQ(Count(svg, "class=\"atom C\""), 8u) << look;
    }
}

TEST(Depict, StereoBondsCarryTheirClassesAndShapes) {
    const std::string svg = Svg(StereoFixture());
    for (const char* part : {"<g id=\"bond-1-2\" class=\"bond single wedge\">",
                             "<g id=\"bond-1-3\" class=\"bond single hash\">",
                             "<g id=\"bond-1-4\" class=\"bond single wavy\">",
                             "<g id=\"bond-1-5\" class=\"bond single\">", "<polygon"})
        EXPECT_NE(svg.find(part), std::string::npos) << part;
    // The classic look draws plain lines.
    DepictParams classic;
    classic.SetLook("classic");
    const std::string plain = Svg(StereoFixture(), classic);
    EXPECT_EQ(plain.find("wedge"), std::string::npos);
    EXPECT_EQ(plain.find("<polygon"), std::string::npos);
}

// The mapping of a drawing inverts every transform: model -> pixel -> model gives the atom
// back, and the atom under each pixel is found, with the principal-axes turn and y up.
TEST(Depict, PixelMappingRoundTripsThroughTheTurn) {
    Molecule m = ReadExample("caffeine.mol");
    for (MolAtom& e : m.Atoms()) {  // turned 30 degrees off its own axes
        const double x = e.X, y = e.Y;
        e.X = 0.866 * x - 0.5 * y;
        e.Y = 0.5 * x + 0.866 * y;
    }
    for (const bool turn : {false, true}) {
        DepictParams p;
        p.Look.PrincipalAxes = turn;
        DepictMapping map;
        Svg(m, p, &map);
        EXPECT_EQ(map.Turned, turn);
        EXPECT_TRUE(map.YAxisUp);
        for (std::int32_t a = 0; a < m.AtomCount(); ++a) {
            const MolAtom& e = m.Atom(a);
            double px = 0, py = 0, x = 0, y = 0, z = 0;
            map.ModelToPixel(e.X, e.Y, e.Z, px, py);
            EXPECT_TRUE(px > 0 && px < p.Width && py > 0 && py < p.Height) << a;
            ASSERT_TRUE(map.PixelToModel(px, py, x, y, z));
            EXPECT_NEAR(x, e.X, 1e-9);
            EXPECT_NEAR(y, e.Y, 1e-9);
            EXPECT_EQ(DepictAtomAt(m, map, px + 1, py - 1, 5), a);
        }
        EXPECT_EQ(DepictAtomAt(m, map, -50, -50, 5), -1);
    }
    // A turned drawing is not the plain one: the turn shows in the mapping.
    DepictParams p;
    p.Look.PrincipalAxes = true;
    DepictMapping map;
    Svg(m, p, &map);
    EXPECT_GT(std::abs(map.Turn[0][1]), 0.3);
}

TEST(Depict, DrawsMoleculesOfAnySize) {
    // A ring of 120 carbons with one oxygen: far beyond the table's 63 atoms.
    Molecule m;
    const int n = 120;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * 3.14159265358979 * i / n;
        MolAtom a;
        a.X = 20 * std::cos(t);
        a.Y = 20 * std::sin(t);
        a.Element = i == 0 ? 8 : 6;
        m.AddAtom(a);
    }
    for (int i = 0; i < n; ++i) m.AddBond(i, (i + 1) % n, 1);
    m.Dimension = 2;
    m.UpdateImplicitHydrogens();
    const std::string svg = Svg(m);
    EXPECT_EQ(Count(svg, "<g id=\"atom-"), 120u);
    EXPECT_EQ(Count(svg, "<g id=\"bond-"), 120u);
    DepictParams p;
    std::string png, error;
    ASSERT_TRUE(Depict(m, p, png, &error)) << error;
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // Params outside the limits are refused with the reason; nothing is drawn.
    for (const auto& [w, h] : {std::pair{0, 10}, {10, MaxDepictSide + 1}}) {
        p.Width = w;
        p.Height = h;
        EXPECT_FALSE(Depict(m, p, png, &error));
        EXPECT_NE(error.find("8192"), std::string::npos) << error;
    }
}

TEST(Depict, LaysOutAMoleculeWithoutCoordinates) {
    Molecule m;
    ASSERT_TRUE(ReadSmiles("c1ccccc1O", m));
    ASSERT_TRUE(NeedsLayout(m));
    Molecule laid;
    ASSERT_TRUE(DepictLaidOut(m, false, laid));
    EXPECT_FALSE(NeedsLayout(laid));
    // Drawn with the laid-out coordinates: bonds have length on the picture.
    DepictMapping map;
    Svg(m, {}, &map);
    double px[2], py[2];
    for (int a = 0; a < 2; ++a) map.ModelToPixel(laid.Atom(a).X, laid.Atom(a).Y, 0, px[a], py[a]);
    EXPECT_GT(std::hypot(px[0] - px[1], py[0] - py[1]), 10);
}

TEST(Depict, NamesAndValuesAsUsersWriteThem) {
    const struct {
        const char* pattern;
        std::int64_t n;
        const char* name;
        const char* out;
    } cases[] = {
        {"out/{n}.png", 7, "aspirin", "out/7.png"},
        {"{name}-{n}.svg", 2, "a/b c\xC3\xA9", "a_b_c__-2.svg"},
        {"{name}.png", 3, "..", "3.png"},
        {"{name}.png", 4, "", "4.png"},
        {"plain.png", 5, "x", "plain.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DepictFileName(c.pattern, c.n, c.name), c.out) << c.pattern;
    EXPECT_TRUE(DepictNamesPerRecord("a{name}.png"));
    EXPECT_FALSE(DepictNamesPerRecord("a{nam}.png"));
    DepictFormat f{};
    EXPECT_TRUE(DepictFormatFromPath("x/y.SVG", f) && f == DepictFormat::Svg);
    EXPECT_FALSE(DepictFormatFromPath("x.png/y", f));
    std::int32_t w = 0, h = 0;
    EXPECT_TRUE(DepictSizeFromText("300x200", w, h) && w == 300 && h == 200);
    for (const char* bad : {"300", "0x10", "8193x10", "10x", "x10", "10x10x"})
        EXPECT_FALSE(DepictSizeFromText(bad, w, h)) << bad;
    TColor c = 0;
    EXPECT_TRUE(ColorFromHex("#FF8000", c) && c == RGB(0xFF, 0x80, 0));
    EXPECT_FALSE(ColorFromHex("FF80", c));
    TFrameStyle fr{};
    EXPECT_TRUE(FrameStyleFromName("Raised", fr) && fr == TFrameStyle::frRaised);
    EXPECT_TRUE(FrameStyleFromName("5", fr) && fr == TFrameStyle::frBump);
    EXPECT_FALSE(FrameStyleFromName("6", fr));
}

TEST(Depict, ContactSheetChecksItsSizeFirstAndCutsCaptions) {
    SheetParams sp;
    sp.Cell = 2000;
    sp.Columns = 1;
    ContactSheet sheet(sp);
    // 16 cells of 2000 + 24 pixels fit under 32767 rows; the 17th does not.
    EXPECT_TRUE(sheet.Fits(16));
    EXPECT_FALSE(sheet.Fits(17));
    EXPECT_EQ(ContactSheet::Caption(3, "3"), "3");
    EXPECT_EQ(ContactSheet::Caption(3, "x"), "3 x");
    sp.Cell = 39;
    EXPECT_FALSE(ContactSheet::Check(sp).empty());

    SheetParams small;
    small.Cell = 60;
    small.Columns = 2;
    ContactSheet s(small);
    TBitmap cell;
    ASSERT_TRUE(s.DrawCell(StereoFixture(), cell));
    // A long name of multi-byte characters is cut to the cell, never inside a character.
    std::string name;
    for (int i = 0; i < 200; ++i) name += "\xC3\xA9";
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.Add(cell, ContactSheet::Caption(i + 1, name)));
    const std::vector<std::uint8_t> png = s.Png();
    ASSERT_GT(png.size(), 8u);
    const auto be32 = [&](std::size_t at) {
        return (png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    };
    EXPECT_EQ(be32(16), 120);            // two columns
    EXPECT_EQ(be32(20), 2 * (60 + 12));  // two rows with their caption strips
}

}  // namespace
}  // namespace qel
