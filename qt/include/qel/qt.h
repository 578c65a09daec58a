// Qt 6 widgets around the two display controls: ChemGraphWidget shows a TChemGraph,
// MolFormWidget a TMolForm. Each widget owns its control; the application reaches it through
// chemGraph() / molForm() and changes the structure, the formula or the properties there.
#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

#include <memory>

#include <qel/chemgraph.h>
#include <qel/formula.h>
#include <qel/molform.h>

namespace qel {

namespace detail {
class HostCanvas;
}

// Shows the structure of its TChemGraph, sized with the widget and sharp at any device pixel
// ratio (the control draws in device pixels; its font size and bond length limit follow the
// ratio). Mouse moves reach the control's own handling, so OnMoveOverStruct fires as it does
// for any host; the widget reports the atom, ring and chain under the cursor as signals.
class ChemGraphWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChemGraphWidget(QWidget* parent = nullptr);
    ~ChemGraphWidget() override;

    TChemGraph& chemGraph() noexcept { return *FGraph; }
    const TChemGraph& chemGraph() const noexcept { return *FGraph; }

    // Atoms (1-based) drawn with a highlight disc; out-of-range numbers are ignored.
    void setHighlight(const QList<int>& atoms, const QColor& color = QColor(255, 190, 0, 150));
    // A second highlight drawn under the first (a search match, say).
    void setMatchHighlight(const QList<int>& atoms, const QColor& color = QColor(60, 170, 255, 120));
    QList<int> highlight() const { return FHighlight; }
    QList<int> matchHighlight() const { return FMatch; }
    // Whether the widget highlights the ring or chain under the cursor by itself (default on).
    void setHoverHighlight(bool on);

    // The picture as shown, in device pixels (the device pixel ratio is set on it).
    QImage renderImage();
    // The atom (1-based, 0 for none) nearest to a widget position, when within reach.
    int atomAt(const QPointF& pos) const;

    QSize sizeHint() const override { return {400, 300}; }
    QSize minimumSizeHint() const override { return {60, 40}; }

    // Times the control painted through the widget since construction.
    int paintCount() const noexcept { return FPaintCount; }

signals:
    void atomHovered(int atom);
    void ringHovered(QList<int> atoms);
    void chainHovered(QList<int> atoms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void syncSize();
    void controlPainted(TBitmap& picture);
    void hover(int atom, const QList<int>& ring, const QList<int>& chain);
    double reach() const;
    // Where the control drew an atom, in device pixels (the library's mapping of its last
    // drawing); false for an atom not drawn.
    bool atomPixel(int atom, QPointF& at) const;
    double drawnBondLength() const;

    std::unique_ptr<TChemGraph> FGraph;
    std::unique_ptr<detail::HostCanvas> FHost;
    QImage FImage;
    bool FImageValid = false;
    bool FInPaint = false;
    double FAppliedRatio = 1.0;
    int FPaintCount = 0;
    QList<int> FHighlight;
    QColor FHighlightColor;
    QList<int> FMatch;
    QColor FMatchColor;
    bool FHoverHighlight = true;
    int FHoverAtom = 0;
    QList<int> FHoverRing;
    QList<int> FHoverChain;
};

// Shows the formula of its TMolForm in the widget's font and palette, with counts lowered and
// mass numbers raised as the control draws them. Changes made through molForm() repaint the
// widget, as the control's setters paint at once; a transparent control shows the widget's
// parent through its background.
class MolFormWidget : public QWidget {
    Q_OBJECT
public:
    explicit MolFormWidget(QWidget* parent = nullptr);
    ~MolFormWidget() override;

    TMolForm& molForm() noexcept { return *FForm; }
    const TMolForm& molForm() const noexcept { return *FForm; }

    // Sets the formula from a record and repaints.
    void setFormula(const TFormulaRec& formula);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QImage renderImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyFont();
    void controlPainted(TBitmap& picture);
    std::unique_ptr<TMolForm> FForm;
    std::unique_ptr<detail::HostCanvas> FHost;
    QImage FImage;
    bool FInPaint = false;
};

}  // namespace qel
