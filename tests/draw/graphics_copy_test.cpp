// CopyRect and Draw: the raster operations pixel by pixel, stretching, clipping, overlap.
#include <gtest/gtest.h>

#include <qel/graphics.h>

#include <climits>
#include <functional>
#include <sstream>
#include <vector>

#include "graphics_test_util.h"

namespace qel {
namespace {

using test::MakeExact;

// Reads one row left to right across the whole bitmap width, for comparing with an expected
// vector.
std::vector<TColor> Row(const TBitmap& B, std::int32_t Y) {
    std::vector<TColor> r;
    for (std::int32_t x = 0; x < B.Width(); ++x) r.push_back(B.Pixel(x, Y));
    return r;
}

// Writes the colours from x = 0 onward; the caller sizes the bitmap to hold them.
void FillRow(TBitmap& B, std::int32_t Y, const std::vector<TColor>& Colors) {
    for (std::size_t x = 0; x < Colors.size(); ++x) B.SetPixel(static_cast<int>(x), Y, Colors[x]);
}

// Source and destination pixels covering the bit combinations, plus mixed colours.
const std::vector<TColor> kSrc = {clBlack, clBlack, clWhite, clWhite, 0x123456, 0x00FF00};
// Paired index by index with kSrc, so the first four pixels cover black and white in each
// combination of source and destination bits.
const std::vector<TColor> kDst = {clBlack, clWhite, clBlack, clWhite, 0x0F0F0F, 0x8080FF};
// Used as the brush (pattern) colour for the modes that read the pattern operand.
constexpr TColor kBrush = 0x00F0F0;

TEST(GraphicsCopy, RasterOperationsFollowTheirTruthTables) {
    struct Case {
        const char* name;
        TCopyMode rop;
        // p, s and d are pattern, source and destination; the reference works on whole 32-bit
        // values and the result is masked afterwards.
        std::function<std::uint32_t(std::uint32_t p, std::uint32_t s, std::uint32_t d)> f;
    };
    const Case cases[] = {
        {"SRCCOPY", SRCCOPY, [](auto, auto s, auto) { return s; }},
        {"SRCAND", SRCAND, [](auto, auto s, auto d) { return s & d; }},
        {"SRCPAINT", SRCPAINT, [](auto, auto s, auto d) { return s | d; }},
        {"SRCINVERT", SRCINVERT, [](auto, auto s, auto d) { return s ^ d; }},
        {"SRCERASE", SRCERASE, [](auto, auto s, auto d) { return s & ~d; }},
        {"NOTSRCCOPY", NOTSRCCOPY, [](auto, auto s, auto) { return ~s; }},
        {"NOTSRCERASE", NOTSRCERASE, [](auto, auto s, auto d) { return ~(s | d); }},
        {"MERGECOPY", MERGECOPY, [](auto p, auto s, auto) { return p & s; }},
        {"MERGEPAINT", MERGEPAINT, [](auto, auto s, auto d) { return ~s | d; }},
        {"PATCOPY", PATCOPY, [](auto p, auto, auto) { return p; }},
        {"PATINVERT", PATINVERT, [](auto p, auto, auto d) { return p ^ d; }},
        {"PATPAINT", PATPAINT, [](auto p, auto s, auto d) { return p | ~s | d; }},
        {"DSTINVERT", DSTINVERT, [](auto, auto, auto d) { return ~d; }},
        {"BLACKNESS", BLACKNESS, [](auto, auto, auto) { return 0u; }},
        {"WHITENESS", WHITENESS, [](auto, auto, auto) { return ~0u; }},
    };
    const int n = static_cast<int>(kSrc.size());
    TBitmap src;
    MakeExact(src, n, 1);
    FillRow(src, 0, kSrc);
    for (const Case& k : cases) {
        TBitmap dst;
        MakeExact(dst, n, 1);
        FillRow(dst, 0, kDst);
        dst.Canvas().Brush().Color = kBrush;
        dst.Canvas().SetCopyMode(k.rop);
        // Same-size source and destination rectangles, so each pixel is combined one to one
        // without scaling.
        dst.Canvas().CopyRect(TRect{0, 0, n, 1}, src.Canvas(), TRect{0, 0, n, 1});
        for (int i = 0; i < n; ++i) {
            // Masking keeps the 24 colour bits, since ~ also sets the top byte; e.g. NOTSRCCOPY on
            // 0x123456 gives 0xFFEDCBA9, masked to 0xEDCBA9, and SRCPAINT on 0x123456 and 0x0F0F0F
            // gives 0x1F3F5F.
            const TColor expected = k.f(kBrush, kSrc[i], kDst[i]) & 0xFFFFFF;
            EXPECT_EQ(dst.Pixel(i, 0), expected) << k.name << " pixel " << i;
            // The standalone ApplyRop3 must agree with what CopyRect actually writes, for every
            // case and every pixel.
            EXPECT_EQ(ApplyRop3(k.rop, kBrush, kSrc[i], kDst[i]), expected) << k.name;
        }
    }
}

TEST(GraphicsCopy, DrawUsesTheCopyMode) {
    TBitmap picture;
    MakeExact(picture, 3, 1);
    FillRow(picture, 0, {0x0000FF, clBlack, clWhite});
    TBitmap dst;
    MakeExact(dst, 5, 1);
    FillRow(dst, 0, std::vector<TColor>(5, 0x00FF00));
    dst.Canvas().SetCopyMode(SRCPAINT);
    // The picture covers x = 1..3: 0x0000FF OR green gives 0x00FFFF, black OR green stays green,
    // white OR green stays white.
    dst.Canvas().Draw(1, 0, picture);
    EXPECT_EQ(Row(dst, 0), (std::vector<TColor>{0x00FF00, 0x00FFFF, 0x00FF00, clWhite, 0x00FF00}));
}

// The transparent painting of a text control: a mask (white ground, black glyphs) ANDed in,
// then the picture (black ground, coloured glyphs) ORed in, leaves the ground untouched.
TEST(GraphicsCopy, MaskAndPaintComposeTransparently) {
    TBitmap mask, picture, screen;
    MakeExact(mask, 4, 1);
    MakeExact(picture, 4, 1);
    MakeExact(screen, 4, 1);
    FillRow(mask, 0, {clWhite, clBlack, clBlack, clWhite});
    FillRow(picture, 0, {clBlack, clRed, clRed, clBlack});
    FillRow(screen, 0, {0x336699, 0x336699, clAqua, clAqua});
    TCanvas& c = screen.Canvas();
    c.SetCopyMode(SRCAND);
    // Where the mask is white the AND keeps the screen; where it is black it zeroes the pixel,
    // clearing room for the glyph.
    c.CopyRect(TRect{0, 0, 4, 1}, mask.Canvas(), TRect{0, 0, 4, 1});
    c.SetCopyMode(SRCPAINT);
    // ORing the picture's black ground changes nothing, while its red glyphs land on the zeroed
    // pixels.
    c.Draw(0, 0, picture);
    // Restores the default mode so any later drawing on this canvas copies plainly.
    c.SetCopyMode(SRCCOPY);
    EXPECT_EQ(Row(screen, 0), (std::vector<TColor>{0x336699, clRed, clRed, clAqua}));
}

TEST(GraphicsCopy, StretchMirrorClipAndOverlap) {
    TBitmap src;
    MakeExact(src, 4, 1);
    // Distinct small values make every pixel's source position identifiable in the expected rows.
    const TColor a = 0x000001, b = 0x000002, c = 0x000003, d = 0x000004;
    FillRow(src, 0, {a, b, c, d});
    struct Case {
        const char* name;
        TRect dest, source;
        std::vector<TColor> row;  // destination row of 8 pixels, white before
    };
    const TColor w = clWhite;
    // Shrinking samples source pixel centres: destination pixel 0 (centre 0.5) maps to source 2 *
    // 0.5 = 1, giving b, and pixel 1 maps to 3, giving d.
    const Case cases[] = {
        {"plain", {2, 0, 6, 1}, {0, 0, 4, 1}, {w, w, a, b, c, d, w, w}},
        {"stretched x2", {0, 0, 4, 1}, {0, 0, 2, 1}, {a, a, b, b, w, w, w, w}},
        {"shrunk (pixel centres)", {0, 0, 2, 1}, {0, 0, 4, 1}, {b, d, w, w, w, w, w, w}},
        {"mirrored", {4, 0, 0, 1}, {0, 0, 4, 1}, {d, c, b, a, w, w, w, w}},
        {"off the left", {-2, 0, 2, 1}, {0, 0, 4, 1}, {c, d, w, w, w, w, w, w}},
        {"off the right", {6, 0, 10, 1}, {0, 0, 4, 1}, {w, w, w, w, w, w, a, b}},
        {"source overhangs", {0, 0, 4, 1}, {2, 0, 6, 1}, {c, d, w, w, w, w, w, w}},
        {"empty dest", {3, 0, 3, 1}, {0, 0, 4, 1}, {w, w, w, w, w, w, w, w}},
        {"empty source", {0, 0, 4, 1}, {1, 0, 1, 1}, {w, w, w, w, w, w, w, w}},
        {"huge, one to one", {INT_MIN, 0, INT_MAX, 1}, {INT_MIN, 0, INT_MAX, 1},
         {a, b, c, d, w, w, w, w}},
        {"huge, stretched", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 4, 1},
         {c, c, c, c, c, c, c, c}},
    };
    for (const Case& k : cases) {
        TBitmap dst;
        MakeExact(dst, 8, 1);
        // Each case starts from a fresh white bitmap so the rows above list only what CopyRect
        // wrote.
        dst.Canvas().CopyRect(k.dest, src.Canvas(), k.source);
        EXPECT_EQ(Row(dst, 0), k.row) << k.name;
    }
    // Onto itself, overlapping: the source is read before it is overwritten.
    src.Canvas().CopyRect(TRect{1, 0, 4, 1}, src.Canvas(), TRect{0, 0, 3, 1});
    // A left-to-right copy that read already-written pixels would yield a, a, a, a; the expected
    // a, a, b, c shows the source was read before being overwritten.
    EXPECT_EQ(Row(src, 0), (std::vector<TColor>{a, a, b, c}));
}

}  // namespace
}  // namespace qel

namespace qel {
namespace {

// Random calls with extreme arguments on raster and vector canvases: nothing may crash, write
// outside a surface (the sanitizer build watches) or change a bitmap's size.
TEST(GraphicsRobustness, RandomCallsWithExtremeArgumentsAreSafe) {
    const std::int32_t values[] = {INT_MIN, -1000000, -40, -1, 0, 1, 3, 17, 39, 1000000, INT_MAX};
    std::uint32_t r = 2024;
    // A linear congruential generator with a fixed seed, so every run repeats the same call
    // sequence; the shift drops the low bits, whose periods are short.
    auto next = [&r] { return (r = r * 1664525u + 1013904223u) >> 8; };
    // One value in three is extreme; the rest fall in -5..44, around and just beyond the 40 by 30
    // and 7 by 5 surfaces, so calls often clip partly.
    auto value = [&] { return next() % 3 == 0 ? values[next() % 11] : static_cast<std::int32_t>(next() % 50) - 5; };
    TBitmap a(40, 30), b(7, 5);
    std::ostringstream out;
    TVectorCanvas v(out, 40, 30, vfSvg);
    TCanvas* canvases[] = {&a.Canvas(), &b.Canvas(), &v};
    const TCopyMode modes[] = {SRCCOPY, SRCAND, SRCPAINT, PATINVERT, 0x00AA0029, 0xFFFFFFFF};
    for (int i = 0; i < 1500; ++i) {
        TCanvas& c = *canvases[next() % 3];
        // The source may be the same canvas as the destination, which exercises copies onto
        // itself.
        TCanvas& other = *canvases[next() % 3];
        c.Pen().Width = value();
        c.Pen().Style = static_cast<TPenStyle>(next() % 7);
        c.Pen().Mode = static_cast<TPenMode>(next() % 17);
        c.Brush().Style = static_cast<TBrushStyle>(next() % 3);
        c.Pen().Color = next();
        c.Brush().Color = next();
        c.Font().Size = next() % 8 == 0 ? value() : static_cast<std::int32_t>(next() % 30);
        c.Font().Style = TFontStyles{static_cast<TFontStyle>(next() % 4)};
        c.SetCopyMode(modes[next() % 6]);
        switch (next() % 7) {
            case 0: c.MoveTo(value(), value()); break;
            case 1: c.LineTo(value(), value()); break;
            case 2: c.Rectangle(value(), value(), value(), value()); break;
            case 3: c.TextOut(value(), value(), next() % 2 ? "Cl-" : "\xFF\xFE"); break;
            case 4: c.CopyRect(TRect{value(), value(), value(), value()}, other,
                               TRect{value(), value(), value(), value()});
                break;
            case 5: c.Draw(value(), value(), next() % 2 ? a : b); break;
            default: c.SetPixel(value(), value(), next()); break;
        }
    }
    v.Finish();
    EXPECT_EQ(a.Width(), 40);
    EXPECT_EQ(b.Height(), 5);
    // The SVG must still be closed properly after all the random calls.
    EXPECT_NE(out.str().find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace qel
