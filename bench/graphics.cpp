// Drawing speed on an 800 x 600 bitmap: short lines, labels, raster copies, PNG and SVG output.
#include <benchmark/benchmark.h>
#include <qel/graphics.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qel;

// A segment runs from (x1, y1) to (x2, y2) in pixels.
struct Segment {
    std::int32_t x1, y1, x2, y2;
};

// Deterministic bond-like segments of about 30 pixels all over the surface.
std::vector<Segment> Segments(int N) {
    std::vector<Segment> s;
    s.reserve(N);
    // A fixed seed makes every call produce the same segments.
    std::uint32_t r = 12345;
    // This is a linear congruential step that wraps modulo 2^32, and the shift drops its 8 lowest
    // bits.
    auto next = [&r] { return (r = r * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < N; ++i) {
        // x is in 15 to 784 and y in 15 to 584.
        const std::int32_t x = static_cast<std::int32_t>(next() % 770) + 15;
        const std::int32_t y = static_cast<std::int32_t>(next() % 570) + 15;
        // dx and dy are in -15 to 15, so the end points stay within 0 to 799 and 0 to 599.
        const std::int32_t dx = static_cast<std::int32_t>(next() % 31) - 15;
        const std::int32_t dy = static_cast<std::int32_t>(next() % 31) - 15;
        s.push_back({x, y, x + dx, y + dy});
    }
    return s;
}

const char* const kLabels[] = {"OH", "NH2", "Cl-", "Na+", "NH3+", "COOH", "S", "Br", "12", "7"};

void Lines(TCanvas& C, const std::vector<Segment>& S) {
    for (const Segment& s : S) {
        C.MoveTo(s.x1, s.y1);
        C.LineTo(s.x2, s.y2);
    }
}

void Labels(TCanvas& C, int N) {
    C.Brush().Style = bsClear;
    for (int i = 0; i < N; ++i) {
        // The ten labels are used in turn, cycling by i mod 10.
        const std::string t = kLabels[i % 10];
        const std::int32_t w = C.TextWidth(t), h = C.TextHeight(t);
        // Each label is centred on a point that steps by 37 and 53 pixels; for example, i = 1 puts
        // it at x = 37 - w/2 + 10.
        C.TextOut((i * 37) % 780 - w / 2 + 10, (i * 53) % 580 - h / 2 + 10, t);
    }
}

void BM_TenThousandShortLines(benchmark::State& state) {
    TBitmap b(800, 600);
    // Arg(1) turns antialiasing on and Arg(0) turns it off.
    b.Canvas().SetAntialias(state.range(0) != 0);
    const auto segs = Segments(10000);
    for (auto _ : state) {
        Lines(b.Canvas(), segs);
        // One pixel is read after each pass.
        benchmark::DoNotOptimize(b.Pixel(400, 300));
    }
    // One item is one line, 10,000 per iteration.
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TenThousandShortLines)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_ThousandLabels(benchmark::State& state) {
    TBitmap b(800, 600);
    b.Canvas().SetAntialias(state.range(0) != 0);
    b.Canvas().Font().Size = 10;
    for (auto _ : state) {
        Labels(b.Canvas(), 1000);
        benchmark::DoNotOptimize(b.Pixel(400, 300));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ThousandLabels)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// A whole picture: background, 10,000 lines, 1,000 labels, then the copy to a second bitmap.
void BM_SceneAndCopy(benchmark::State& state) {
    TBitmap b(800, 600), screen(800, 600);
    const auto segs = Segments(10000);
    for (auto _ : state) {
        // A solid rectangle over the whole bitmap repaints the background on each iteration before
        // the lines and labels.
        b.Canvas().Brush().Color = clBtnFace;
        b.Canvas().Brush().Style = bsSolid;
        b.Canvas().Rectangle(0, 0, 800, 600);
        Lines(b.Canvas(), segs);
        Labels(b.Canvas(), 1000);
        // The finished picture is copied onto the second bitmap at the origin.
        screen.Canvas().Draw(0, 0, b);
        benchmark::DoNotOptimize(screen.Pixel(400, 300));
    }
}
BENCHMARK(BM_SceneAndCopy)->Unit(benchmark::kMillisecond);

void BM_CopyRectSrcAnd(benchmark::State& state) {
    TBitmap a(800, 600), b(800, 600);
    // The copy mode is set once, and every CopyRect afterwards uses it.
    b.Canvas().SetCopyMode(SRCAND);
    for (auto _ : state) {
        b.Canvas().CopyRect(TRect{0, 0, 800, 600}, a.Canvas(), TRect{0, 0, 800, 600});
        benchmark::DoNotOptimize(b.Pixel(1, 1));
    }
    // One item is one pixel, 800 x 600 = 480,000 per copy.
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_CopyRectSrcAnd)->Unit(benchmark::kMillisecond);

void BM_PngEncode(benchmark::State& state) {
    TBitmap b(800, 600);
    // The picture is drawn once, before the timing, so the loop measures only the PNG encoding.
    Lines(b.Canvas(), Segments(2000));
    Labels(b.Canvas(), 200);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto png = b.ToPngBytes();
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    // The reported size is the PNG from the last iteration.
    state.counters["png_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond);

void BM_SvgDocument(benchmark::State& state) {
    const auto segs = Segments(2000);
    for (auto _ : state) {
        std::ostringstream out;
        {
            // The inner block ends the canvas before out is read, so the size includes whatever
            // the canvas writes when it is destroyed.
            TVectorCanvas c(out, 800, 600, vfSvg);
            Lines(c, segs);
            Labels(c, 200);
        }
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_SvgDocument)->Unit(benchmark::kMillisecond);

}  // namespace
