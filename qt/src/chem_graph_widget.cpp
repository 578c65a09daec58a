// ChemGraphWidget: a TChemGraph painted through Cairo into a QImage, mouse moves passed on.
#include <qel/qt.h>

#include "host_canvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qel {

namespace {

QList<int> AtomList(const std::uint8_t* Atoms, int N) {
    QList<int> out;
    out.reserve(N);
    for (int i = 0; i < N; ++i) out.push_back(Atoms[i]);
    return out;
}

}  // namespace

ChemGraphWidget::ChemGraphWidget(QWidget* parent)
    : QWidget(parent),
      FGraph(std::make_unique<TChemGraph>()),
      FHost(std::make_unique<detail::HostCanvas>([this](TBitmap& b) { controlPainted(b); })),
      FHighlightColor(255, 190, 0, 150),
      FMatchColor(60, 170, 255, 120) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    FGraph->SetHostCanvas(FHost.get());
    FGraph->OnInvalidate = [this](TGraphicControl*) {
        FImageValid = false;
        update();
    };
    // The control repaints on a structure change as before; the hovered atoms of the old
    // structure are forgotten.
    FGraph->Structure().OnChange = [this](TObject* sender) {
        FGraph->StructureHasChanged(sender);
        hover(0, {}, {});
    };
    // Depiction options: the one place where the widget sets the control's drawing options
    // for every widget: the publication look (y axis up as in the file, element colours,
    // raised and lowered label parts, explicit hydrogens in their atoms' labels, bonds that
    // grow with the widget) and a margin that keeps outer labels inside. The hover mapping
    // below follows the y axis and the hidden atoms; it does not follow PrincipalAxes.
    TChemGraphOptions options = FGraph->Options();
    options.LabelMargin = 4;
    FGraph->SetOptions(options);
    FGraph->SetDepictOptions(TDepictOptions::Publication());
    syncSize();
}

ChemGraphWidget::~ChemGraphWidget() {
    FGraph->Structure().OnChange = nullptr;
    FGraph->OnInvalidate = nullptr;
    FGraph->SetHostCanvas(nullptr);
}

void ChemGraphWidget::syncSize() {
    const double ratio = std::max(devicePixelRatioF(), 0.5);
    if (std::abs(ratio - FAppliedRatio) > 1e-6) {
        // Labels and bond lengths keep their size on the screen at any device pixel ratio.
        const double k = ratio / FAppliedRatio;
        FAppliedRatio = ratio;
        TFont font = FGraph->Font();
        font.Size = static_cast<std::int32_t>(std::lround(font.Size * k));
        if (font.Size == 0) font.Size = 1;
        const bool suppressed = FGraph->SuppressPaint();
        FGraph->SetSuppressPaint(true);
        FGraph->SetFont(font);
        if (FGraph->MaxBondLeng() > 0)
            FGraph->SetMaxbondleng(static_cast<std::int32_t>(std::lround(FGraph->MaxBondLeng() * k)));
        TChemGraphOptions options = FGraph->Options();
        options.LabelMargin = static_cast<std::int32_t>(std::lround(options.LabelMargin * k));
        FGraph->SetOptions(options);
        FGraph->SetSuppressPaint(suppressed);
    }
    const auto w = static_cast<std::int32_t>(std::lround(width() * ratio));
    const auto h = static_cast<std::int32_t>(std::lround(height() * ratio));
    FGraph->SetBounds(0, 0, w, h);
}

void ChemGraphWidget::controlPainted(TBitmap& picture) {
    ++FPaintCount;
    detail::CopyPicture(picture, FImage);
    FImage.setDevicePixelRatio(FAppliedRatio);
    FImageValid = true;
    if (!FInPaint) update();
}

QImage ChemGraphWidget::renderImage() {
    syncSize();
    if (!FImageValid) {
        FInPaint = true;
        FGraph->Paint();
        FInPaint = false;
    }
    return FImage;
}

void ChemGraphWidget::paintEvent(QPaintEvent* /*event*/) {
    renderImage();
    QPainter p(this);
    if (!FImageValid || FImage.isNull()) {
        p.fillRect(rect(), palette().window());
        return;
    }
    p.drawImage(QPointF(0, 0), FImage);

    // Highlights where the control drew the atoms (device pixels), in widget units.
    const double scale = FGraph->DrawScale();
    if (!std::isfinite(scale) || scale == 0) return;
    const double radius = std::clamp(0.3 * drawnBondLength() / FAppliedRatio, 5.0, 14.0);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Multiplied into the picture: the background takes the colour, bonds and labels stay dark.
    p.setCompositionMode(QPainter::CompositionMode_Multiply);
    const auto discs = [&](const QList<int>& atoms, const QColor& color) {
        p.setBrush(color);
        for (const int a : atoms) {
            QPointF at;
            if (atomPixel(a, at)) p.drawEllipse(at / FAppliedRatio, radius, radius);
        }
    };
    discs(FMatch, FMatchColor);
    if (FHoverHighlight) {
        const QList<int>& hovered = !FHoverRing.isEmpty() ? FHoverRing : FHoverChain;
        discs(hovered, QColor(FHighlightColor.red(), FHighlightColor.green(),
                              FHighlightColor.blue(), FHighlightColor.alpha() / 2));
        if (FHoverAtom > 0) discs(QList<int>{FHoverAtom}, FHighlightColor);
    }
    discs(FHighlight, FHighlightColor);
}

void ChemGraphWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    syncSize();
}

void ChemGraphWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ScreenChangeInternal)
        syncSize();
}

bool ChemGraphWidget::atomPixel(int atom, QPointF& at) const {
    double x = 0, y = 0;
    if (!FGraph->AtomPixel(atom, x, y)) return false;
    at = QPointF(x, y);
    return true;
}

double ChemGraphWidget::drawnBondLength() const {
    // The mean length of the drawn bonds in device pixels; the bond length limit without bonds.
    const TCTab& tab = FGraph->Structure();
    double sum = 0;
    int bonds = 0;
    for (std::int32_t a = 1; a <= tab.AtomsInTable(); ++a) {
        QPointF pa, pb;
        if (!atomPixel(a, pa)) continue;
        for (const CTConn c : tab.AtomRef(a).Connections()) {
            if (c.Atom <= a || !atomPixel(c.Atom, pb)) continue;
            sum += std::hypot(pa.x() - pb.x(), pa.y() - pb.y());
            ++bonds;
        }
    }
    const double length = bonds > 0 ? sum / bonds : 0.0;
    return std::isfinite(length) && length > 0 ? length : std::max(FGraph->MaxBondLeng(), 10);
}

double ChemGraphWidget::reach() const {
    // Near enough: 40% of the drawn bond length, at least 6 pixels.
    return std::max(6.0 * FAppliedRatio, 0.4 * drawnBondLength());
}

int ChemGraphWidget::atomAt(const QPointF& pos) const {
    // Nearest as drawn, through the library's mapping of the last drawing (its turn included).
    return FGraph->AtomAtPixel(pos.x() * FAppliedRatio, pos.y() * FAppliedRatio, reach());
}

void ChemGraphWidget::mouseMoveEvent(QMouseEvent* event) {
    QWidget::mouseMoveEvent(event);
    const QPointF pos = event->position();
    TWMMouseMove msg;
    const Qt::MouseButtons b = event->buttons();
    const Qt::KeyboardModifiers m = event->modifiers();
    msg.Keys = static_cast<std::uint16_t>(((b & Qt::LeftButton) ? MK_LBUTTON : 0) |
                                          ((b & Qt::RightButton) ? MK_RBUTTON : 0) |
                                          ((b & Qt::MiddleButton) ? MK_MBUTTON : 0) |
                                          ((m & Qt::ShiftModifier) ? MK_SHIFT : 0) |
                                          ((m & Qt::ControlModifier) ? MK_CONTROL : 0));
    const auto clamp16 = [](double v) {
        return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
    };
    msg.XPos = clamp16(pos.x() * FAppliedRatio);
    msg.YPos = clamp16(pos.y() * FAppliedRatio);
    FGraph->WMMouseMove(msg);

    const int atom = atomAt(pos);
    QList<int> ring;
    QList<int> chain;
    double x = 0, y = 0, z = 0;
    const QPointF cursor(msg.XPos, msg.YPos);
    if (FGraph->Mapping().PixelToModel(cursor.x(), cursor.y(), x, y, z) &&
        FGraph->Structure().AtomsInTable() > 0) {
        // The cursor in structure coordinates: the point of the drawn plane under it.
        const auto rx = static_cast<float>(x);
        const auto ry = static_cast<float>(y);
        RingType r;
        FGraph->FindRingNextToCursor(rx, ry, r);
        // A ring counts when the cursor is on one of its atoms or inside its outline.
        if (r.NAtoms > 0) {
            QPolygonF outline;  // as drawn, in device pixels
            for (int i = 1; i <= r.NAtoms; ++i) {
                QPointF at;
                if (atomPixel(r.Atoms[i], at)) outline << at;
            }
            const std::uint8_t* first = &r.Atoms[1];
            const std::uint8_t* last = first + r.NAtoms;
            if ((atom != 0 && std::find(first, last, atom) != last) ||
                outline.containsPoint(cursor, Qt::OddEvenFill))
                ring = AtomList(&r.Atoms[1], r.NAtoms);
        }
        if (ring.isEmpty() && atom != 0) {
            AtListType list;
            const std::int32_t n = FGraph->FindChainNexttoCursor(rx, ry, list);
            for (std::int32_t i = 1; i <= n && i <= MaxAtoms; ++i) chain.push_back(list.Atoms[i]);
            if (!chain.contains(atom)) chain.clear();
        }
    }
    hover(atom, ring, chain);
}

void ChemGraphWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    hover(0, {}, {});
}

void ChemGraphWidget::hover(int atom, const QList<int>& ring, const QList<int>& chain) {
    const bool changed = atom != FHoverAtom || ring != FHoverRing || chain != FHoverChain;
    if (atom != FHoverAtom) {
        FHoverAtom = atom;
        emit atomHovered(atom);
    }
    if (ring != FHoverRing) {
        FHoverRing = ring;
        emit ringHovered(ring);
    }
    if (chain != FHoverChain) {
        FHoverChain = chain;
        emit chainHovered(chain);
    }
    if (changed && FHoverHighlight) update();
}

void ChemGraphWidget::setHighlight(const QList<int>& atoms, const QColor& color) {
    FHighlight = atoms;
    FHighlightColor = color;
    update();
}

void ChemGraphWidget::setMatchHighlight(const QList<int>& atoms, const QColor& color) {
    FMatch = atoms;
    FMatchColor = color;
    update();
}

void ChemGraphWidget::setHoverHighlight(bool on) {
    FHoverHighlight = on;
    update();
}

}  // namespace qel
