// PNG encoding in each of its forms (grey, small and large palettes, red-green-blue) read
// back pixel for pixel, and the row copy of CopyRect against the plain pixel copy.
#include <gtest/gtest.h>

#include <qel/graphics.h>

#include <filesystem>
#include <random>
#include <string>

#include "graphics_test_util.h"

namespace qel {
namespace {

namespace fs = std::filesystem;

// Each case fills a pool of c.colours random colours and paints every pixel from it. Draws can
// repeat, so the pool may hold fewer distinct colours: the grey case's 200 draws of an 8-bit value
// give at most 200 greys.
TEST(GraphicsPng, EveryEncodingFormReadsBackExactly) {
    struct Case {
        const char* name;
        int colours;  // distinct colours drawn at random
        bool grey;
    };
    const Case cases[] = {
        {"two colours", 2, false}, {"four", 4, false},  {"sixteen", 16, false},
        {"grey", 200, true},       {"palette", 250, false}, {"full colour", 5000, false},
    };
    const fs::path dir = fs::temp_directory_path() / "qel_png_forms";
    fs::create_directories(dir);
    // A fixed seed draws the same pictures on every run, so a failing case repeats.
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TColor> palette;
        for (int i = 0; i < c.colours; ++i) {
            const auto v = static_cast<std::uint8_t>(rng());
            // The mask keeps the low 24 bits, so each colour has a zero top byte.
            palette.push_back(c.grey ? RGB(v, v, v) : (rng() & 0xFFFFFF));
        }
        // Odd sizes so that packed rows end inside a byte.
        TBitmap b(37, 23);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, palette[rng() % palette.size()]);
        const fs::path p = dir / (std::string(c.name) + ".png");
        b.SaveToFile(p.string());
        TBitmap back;
        back.LoadFromFile(p.string());
        // A size mismatch ends the whole test, because the pixel loop below reads back at b's
        // coordinates.
        ASSERT_EQ(back.Width(), b.Width());
        ASSERT_EQ(back.Height(), b.Height());
        int wrong = 0;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) wrong += back.Pixel(x, y) != b.Pixel(x, y);
        EXPECT_EQ(wrong, 0);
    }
    fs::remove_all(dir);
}

// The base canvas copies through Pixel/SetPixel: the reference for the Cairo canvas's copy.
class PixelCanvas : public TCanvas {
public:
    // Holds a reference, so the bitmap must outlive the canvas.
    explicit PixelCanvas(TBitmap& B) : FB(B) {}
    TColor Pixel(std::int32_t X, std::int32_t Y) override { return FB.Pixel(X, Y); }
    void SetPixel(std::int32_t X, std::int32_t Y, TColor C) override {
        // Writes outside the bitmap are dropped, so this copy clips by skipping pixels. The row
        // copy on fast must end with exactly the same pixels.
        if (X >= 0 && Y >= 0 && X < FB.Width() && Y < FB.Height()) FB.SetPixel(X, Y, C);
    }
    std::int32_t ClipWidth() const override { return FB.Width(); }
    std::int32_t ClipHeight() const override { return FB.Height(); }

private:
    TBitmap& FB;
};

TEST(GraphicsPng, RowCopyMatchesThePixelCopyAtAnyOffset) {
    std::mt19937 rng(11);
    TBitmap src(19, 13);
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) src.SetPixel(x, y, rng() & 0xFFFFFF);
    for (int trial = 0; trial < 300; ++trial) {
        // Offsets and sizes reach past both bitmaps: dx spans -30..29, sx spans -10..29 and w
        // spans 1..30. So sx = 25 with w = 30 reads columns 25..54 of the 19-wide source, all of
        // them outside it.
        const int dx = static_cast<int>(rng() % 60) - 30, dy = static_cast<int>(rng() % 40) - 20;
        const int sx = static_cast<int>(rng() % 40) - 10, sy = static_cast<int>(rng() % 30) - 8;
        const int w = static_cast<int>(rng() % 30) + 1, h = static_cast<int>(rng() % 20) + 1;
        TBitmap fast(23, 17), slow(23, 17);
        // Both bitmaps start from the same fill, so pixels neither copy touches compare equal and
        // a pixel written by only one copy shows up.
        fast.Clear(0x123456);
        slow.Clear(0x123456);
        // Source and destination rectangles have the same size, so the copy is one to one.
        const TRect d{dx, dy, dx + w, dy + h}, s{sx, sy, sx + w, sy + h};
        fast.Canvas().CopyRect(d, src.Canvas(), s);
        PixelCanvas ref(slow);
        ref.CopyRect(d, src.Canvas(), s);
        int wrong = 0;
        for (int y = 0; y < fast.Height(); ++y)
            for (int x = 0; x < fast.Width(); ++x) wrong += fast.Pixel(x, y) != slow.Pixel(x, y);
        ASSERT_EQ(wrong, 0) << "dest " << dx << "," << dy << " src " << sx << "," << sy << " size "
                            << w << "x" << h;
    }
}

}  // namespace
}  // namespace qel
