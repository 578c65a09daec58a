// Depicting every record of the NCI benchmark set through TChemGraph at 300 x 300 pixels:
// painting alone, painting plus PNG encoding in memory, and painting plus PNG files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <qel/chemgraph.h>
#include <qel/ctab.h>
#include <qel/graphics.h>
#include <qel/textfile.h>

#include "nci5k_records.h"

namespace {

using namespace qel;

// records times iterations, marked as kIsRate, is divided by the elapsed time to give records per
// second.
void CountRecords(benchmark::State& state, std::size_t records) {
    state.counters["records/s"] = benchmark::Counter(
        static_cast<double>(records) * state.iterations(), benchmark::Counter::kIsRate);
}

// Loads a record into the control and paints it once.
void Show(TChemGraph& g, const TCTab& mol) {
    // Painting is held off while the structure is replaced; lifting it afterwards is the step at
    // which the control may draw the new record.
    g.SetSuppressPaint(true);
    g.Structure().CopyFrom(mol);
    g.SetSuppressPaint(false);
}

// Look 0: the control's classic picture; 1: the publication look the tool draws; 2: that look
// turned onto the principal axes.
void Configure(TChemGraph& g, std::int64_t look = 0) {
    // Configure leaves painting suppressed, and the first Show lifts it only after a structure has
    // been loaded.
    g.SetSuppressPaint(true);
    // Look 0 takes the default options, and any other look takes the publication options.
    TDepictOptions options = look == 0 ? TDepictOptions{} : TDepictOptions::Publication();
    // Only look 2 sets PrincipalAxes; looks 0 and 1 leave it false.
    options.PrincipalAxes = look == 2;
    g.SetDepictOptions(options);
    g.SetWidth(300);
    g.SetHeight(300);
    g.SetDispMode(dmHeteroOnly);
    g.SetColorBakG(0xFFFFFF);
    g.SetMolColor(0x000000);
    g.SetFrameStyle(TFrameStyle::frNone);
}

void BM_DepictPaint(benchmark::State& state) {
    const auto& records = bench::Nci5kRecords();
    if (!bench::HaveRecords(state, records)) return;
    TChemGraph g;
    Configure(g);
    for (auto _ : state) {
        for (const auto& mol : records) Show(g, *mol);
        // One pixel at the centre of the 300 x 300 bitmap is read after each pass.
        benchmark::DoNotOptimize(g.Bitmap().Pixel(150, 150));
    }
    CountRecords(state, records.size());
}
BENCHMARK(BM_DepictPaint)->Unit(benchmark::kMillisecond);

void BM_DepictPngInMemory(benchmark::State& state) {
    const auto& records = bench::Nci5kRecords();
    if (!bench::HaveRecords(state, records)) return;
    TChemGraph g;
    Configure(g, state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& mol : records) {
            Show(g, *mol);
            // bytes keeps growing across all iterations and is never reset.
            bytes += g.Bitmap().ToPngBytes().size();
        }
    }
    CountRecords(state, records.size());
    // The running total is divided by records times iterations to give the mean PNG size; for
    // example, 100,000,000 bytes over 2 iterations of 5,000 records gives 10,000 bytes.
    state.counters["png bytes"] =
        static_cast<double>(bytes) / (static_cast<double>(records.size()) * state.iterations());
}
BENCHMARK(BM_DepictPngInMemory)->ArgName("look")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_DepictPngFiles(benchmark::State& state) {
    const auto& records = bench::Nci5kRecords();
    if (!bench::HaveRecords(state, records)) return;
    // The directory is created before the timing and removed afterwards.
    const auto dir = std::filesystem::temp_directory_path() / "qel_bench_depict";
    std::filesystem::create_directories(dir);
    TChemGraph g;
    Configure(g, state.range(0));
    for (auto _ : state) {
        // The numbering restarts on each iteration, so every pass overwrites 1.png to N.png.
        std::size_t i = 0;
        for (const auto& mol : records) {
            Show(g, *mol);
            g.Bitmap().SaveToFile((dir / (std::to_string(++i) + ".png")).string());
        }
    }
    CountRecords(state, records.size());
    std::filesystem::remove_all(dir);
}
// Only looks 0 and 1 are registered for the file output.
BENCHMARK(BM_DepictPngFiles)->ArgName("look")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DepictSvgInMemory(benchmark::State& state) {
    const auto& records = bench::Nci5kRecords();
    if (!bench::HaveRecords(state, records)) return;
    TChemGraph g;
    Configure(g, state.range(0));
    for (auto _ : state) {
        for (const auto& mol : records) {
            // The structure is copied without Show, so the control's bitmap is not involved; each
            // record is painted only onto a fresh SVG canvas.
            g.Structure().CopyFrom(*mol);
            std::ostringstream out;
            TVectorCanvas canvas(out, 300, 300, vfSvg);
            g.PaintTo(canvas, 300, 300);
            // Finish is called before the stream is read, so the measured size covers the whole
            // document.
            canvas.Finish();
            benchmark::DoNotOptimize(out.str().size());
        }
    }
    CountRecords(state, records.size());
}
BENCHMARK(BM_DepictSvgInMemory)->ArgName("look")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
