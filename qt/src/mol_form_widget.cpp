// MolFormWidget: a TMolForm painted on its own bitmap and shown as a QImage.
#include <qel/qt.h>

#include "host_canvas.h"

#include <QEvent>
#include <QFontInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

TColor ToColor(const QColor& c) {
    return RGB(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
               static_cast<std::uint8_t>(c.blue()));
}

// The widget's font as the control's font, at Ratio device pixels per widget unit.
TFont ToFont(const QFont& font, double Ratio) {
    TFont f;
    f.Name = QFontInfo(font).family().toStdString();
    // In points at 96 pixels per inch: the control places its small digits by the point size,
    // so a size in pixels (negative) would move them.
    const int px = std::max(QFontInfo(font).pixelSize(), 4);
    f.Size = std::max<std::int32_t>(3, static_cast<std::int32_t>(std::lround(px * Ratio * 72.0 / 96.0)));
    if (font.bold()) f.Style.Include(fsBold);
    if (font.italic()) f.Style.Include(fsItalic);
    return f;
}

}  // namespace

MolFormWidget::MolFormWidget(QWidget* parent)
    : QWidget(parent),
      FForm(std::make_unique<TMolForm>()),
      FHost(std::make_unique<detail::HostCanvas>([this](TBitmap& b) { controlPainted(b); })) {
    FForm->SetHostCanvas(FHost.get());
    FForm->OnInvalidate = [this](TGraphicControl*) { update(); };
    FForm->SetAlignment(taLeftJustify);
    applyFont();
}

MolFormWidget::~MolFormWidget() {
    FForm->OnInvalidate = nullptr;
    FForm->SetHostCanvas(nullptr);
}

void MolFormWidget::controlPainted(TBitmap& picture) {
    const QImage mask = FHost->TakeMask();
    detail::CopyPicture(picture, FImage, FForm->Transparent() ? mask : QImage());
    if (!FInPaint) {
        updateGeometry();
        update();
    }
}

void MolFormWidget::applyFont() {
    FForm->SetFont(ToFont(font(), 1.0));
    FForm->SetColorBkg(ToColor(palette().color(QPalette::Window)));
    FForm->SetColorTxt(ToColor(palette().color(QPalette::WindowText)));
    updateGeometry();
    update();
}

void MolFormWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) applyFont();
}

void MolFormWidget::setFormula(const TFormulaRec& formula) {
    FForm->SetFormula(formula);
    updateGeometry();
    update();
}

QSize MolFormWidget::sizeHint() const {
    const TFont big = ToFont(font(), 1.0);
    TFont small = big;
    small.Size = static_cast<std::int32_t>(std::lround(0.8 * big.Size)) + 1;
    // Symbols at the full size, digits at the small one: measure them apart.
    std::string symbols;
    std::string digits;
    const std::string text = FForm->ShowAsText() ? FForm->FormulaText() : FForm->AsString(0);
    for (const char c : text) {
        if (c == ' ') continue;
        ((c >= '0' && c <= '9' && !FForm->ShowAsText()) ? digits : symbols).push_back(c);
    }
    const int w = MeasureTextWidth(big, symbols) + MeasureTextWidth(small, digits) + 8;
    const int h = 2 * MeasureFont(small).Height;
    return {std::max(w, 24), std::max(h, 12)};
}

QImage MolFormWidget::renderImage() {
    const double ratio = std::max(devicePixelRatioF(), 0.5);
    FInPaint = true;
    const TFont f = ToFont(font(), ratio);
    if (!(f == FForm->Font())) FForm->SetFont(f);
    FForm->SetWidth(static_cast<std::int32_t>(std::lround(width() * ratio)));
    FImage = QImage();
    FForm->Paint();
    FInPaint = false;
    if (FImage.isNull()) {  // nothing painted (an empty or invisible control)
        FImage = QImage(1, 1, QImage::Format_ARGB32);
        FImage.fill(Qt::transparent);
    }
    FImage.setDevicePixelRatio(ratio);
    return FImage;
}

void MolFormWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter p(this);
    if (!FForm->Transparent()) p.fillRect(rect(), palette().window());
    const QImage image = renderImage();
    // Centred vertically in the widget.
    const double h = image.height() / image.devicePixelRatio();
    p.drawImage(QPointF(0, std::max(0.0, (height() - h) / 2)), image);
}

}  // namespace qel
