// Repainting a 60-atom structure at 800 x 600 in a Qt widget, two ways:
//   CairoImage   - what ChemGraphWidget does: the control's Cairo picture copied into a QImage
//                  and drawn with QPainter (the full paintEvent, through QWidget::render);
//   QPainterCanvas - the alternative: the control's drawing calls sent straight to QPainter by a
//                  TCanvas on it (a sketch with lines, rectangles and text, enough to time it).
// Frames per second = 1 / time per iteration.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <qel/qt.h>

#include "nci5k_records.h"

namespace {

using namespace qel;

// A record of the benchmark set with 55..63 atoms.
const TCTab* SixtyAtoms() {
    for (const auto& t : bench::Nci5kRecords())
        if (t->NAtoms >= 55 && t->NAtoms <= 63) return t.get();
    return nullptr;
}

QColor ToQColor(TColor c) {
    c = ColorToRGB(c);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

class QPainterCanvas final : public TCanvas {
public:
    explicit QPainterCanvas(QPainter& P) : FP(P) {}
    void LineTo(std::int32_t X, std::int32_t Y) override {
        FP.setPen(QPen(ToQColor(Pen().Color), std::max(Pen().Width, 1)));
        FP.drawLine(PenPos().X, PenPos().Y, X, Y);
        SetPenPos(TPoint{X, Y});
    }
    void Rectangle(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) override {
        if (Brush().Style == bsSolid) FP.fillRect(X1, Y1, X2 - X1, Y2 - Y1, ToQColor(Brush().Color));
        FP.setPen(ToQColor(Pen().Color));
        FP.setBrush(Qt::NoBrush);
        FP.drawRect(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
    }
    void FillRect(const TRect& R) override {
        FP.fillRect(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top, ToQColor(Brush().Color));
    }
    void TextOut(std::int32_t X, std::int32_t Y, const std::string& Text) override {
        QFont f(QString::fromStdString(Font().Name));
        f.setPixelSize(static_cast<int>(FontPixelSize(Font().Size)));
        FP.setFont(f);
        FP.setPen(ToQColor(Font().Color));
        FP.drawText(QPoint(X, Y + QFontMetrics(f).ascent()), QString::fromStdString(Text));
        SetPenPos(TPoint{X + TextWidth(Text), Y});
    }

private:
    QPainter& FP;
};

void Setup(TChemGraph& g, const TCTab& tab) {
    g.SetDispMode(dmHeteroOnly);
    g.SetMaxbondleng(0);
    g.Structure().CopyFrom(tab);
}

void CairoImage(benchmark::State& state) {
    const TCTab* tab = SixtyAtoms();
    if (tab == nullptr) {
        state.SkipWithError("no 60-atom record (nci5k.sdf missing?)");
        return;
    }
    ChemGraphWidget w;
    w.resize(800, 600);
    Setup(w.chemGraph(), *tab);
    QImage target(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        w.chemGraph().Invalidate();  // as a structure change or a resize does
        w.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["atoms"] = tab->NAtoms;
}
BENCHMARK(CairoImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void QPainterCanvasPaint(benchmark::State& state) {
    const TCTab* tab = SixtyAtoms();
    if (tab == nullptr) {
        state.SkipWithError("no 60-atom record (nci5k.sdf missing?)");
        return;
    }
    TChemGraph g;
    g.SetBounds(0, 0, 800, 600);
    Setup(g, *tab);
    QImage target(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&target);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterCanvas canvas(p);
        g.PaintTo(canvas, 800, 600);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(QPainterCanvasPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
