// The Qt widgets on the offscreen platform: what they show, what the mouse reports, repaints.
#include <QSignalSpy>
#include <QtTest>

#include <qel/qt.h>

#include <cmath>
#include <vector>

using namespace qel;

namespace {

struct Atom {
    int z;
    float x, y, depth = 0;
};

// A structure from atoms and bonds (1-based atom numbers, bond type 1 or 2).
void Build(TCTab& tab, const std::vector<Atom>& atoms, const std::vector<std::array<int, 3>>& bonds) {
    TCTab t;
    for (const Atom& a : atoms) {
        CTElem e;
        e.AtNum = static_cast<std::uint8_t>(a.z);
        e.Coords[1] = a.x;
        e.Coords[2] = a.y;
        e.Coords[3] = a.depth;
        t.AddAtom(e);
    }
    for (const auto& b : bonds) t.MakeConnection(b[0], b[1], static_cast<std::uint8_t>(b[2]));
    tab.CopyFrom(t);
}

// Toluene: a hexagon (atoms 1-6) with a methyl (atom 7) on atom 1, out of the plane.
void Toluene(TCTab& tab) {
    std::vector<Atom> atoms;
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI / 3 * i;
        atoms.push_back({6, static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))});
    }
    atoms.push_back({6, 2.0f, 0.0f, 1.5f});
    Build(tab, atoms, {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {1, 7, 1}});
}

// Where the control draws an atom, in widget units (the file's y axis points up or down).
QPointF AtomPos(const ChemGraphWidget& w, int atom) {
    const TChemGraph& g = w.chemGraph();
    const CTElem& e = g.Structure().AtomRef(atom);
    const double r = w.devicePixelRatioF();
    const double y = g.DepictOptions().YAxisUp ? -e.Coords[2] : e.Coords[2];
    return {(e.Coords[1] * g.DrawScale() + g.DrawOffsetX()) / r,
            (y * g.DrawScale() + g.DrawOffsetY()) / r};
}

// Whether any pixel within 2 widget units of P differs from the background.
bool InkNear(const QImage& img, QPointF p, QRgb background) {
    const double r = img.devicePixelRatio();
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const int x = static_cast<int>(std::lround((p.x() + dx) * r));
            const int y = static_cast<int>(std::lround((p.y() + dy) * r));
            if (x >= 0 && y >= 0 && x < img.width() && y < img.height() &&
                (img.pixel(x, y) & 0xFFFFFF) != (background & 0xFFFFFF))
                return true;
        }
    return false;
}

void MoveMouse(QWidget& w, QPointF pos) {
    QMouseEvent ev(QEvent::MouseMove, pos, w.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &ev);
}

}  // namespace

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void grabShowsBondsOnBackground() {
        ChemGraphWidget w;
        w.chemGraph().SetColorBakG(clWhite);
        w.resize(300, 200);
        w.show();
        Toluene(w.chemGraph().Structure());
        const QImage img = w.grab().toImage();
        const QRgb white = qRgb(255, 255, 255);
        for (int a = 1; a <= 6; ++a) {
            const int b = a % 6 + 1;
            const QPointF mid = (AtomPos(w, a) + AtomPos(w, b)) / 2;
            QVERIFY2(InkNear(img, mid, white), qPrintable(QString("bond %1-%2").arg(a).arg(b)));
        }
        QVERIFY(!InkNear(img, QPointF(20, 20), white));  // a corner far from the structure
        // Drawn in device pixels (the HiDPI run of this test has a ratio of 2).
        const QImage picture = w.renderImage();
        QCOMPARE(picture.size(), (w.size().toSizeF() * w.devicePixelRatioF()).toSize());
        QCOMPARE(picture.devicePixelRatio(), w.devicePixelRatioF());
    }

    void mouseOnAtomEmitsHoverAndFiresControlEvent_data() {
        QTest::addColumn<bool>("yUp");
        QTest::newRow("y up (default)") << true;
        QTest::newRow("y down") << false;
    }

    void mouseOnAtomEmitsHoverAndFiresControlEvent() {
        QFETCH(bool, yUp);
        ChemGraphWidget w;
        QVERIFY(w.chemGraph().DepictOptions().YAxisUp);
        TDepictOptions options = w.chemGraph().DepictOptions();
        options.YAxisUp = yUp;
        w.chemGraph().SetDepictOptions(options);
        w.resize(320, 240);
        w.show();
        Toluene(w.chemGraph().Structure());
        w.grab();
        // Atom 2 (y > 0) and its mirror image 6 (y < 0): which is drawn above the other.
        QCOMPARE(AtomPos(w, 2).y() < AtomPos(w, 6).y(), yUp);
        int eventAtom = -1;
        w.chemGraph().OnMoveOverStruct = [&](TObject*, std::int32_t atom, double, TShiftState, double, double) {
            eventAtom = atom;
        };
        QSignalSpy atoms(&w, &ChemGraphWidget::atomHovered);
        QSignalSpy rings(&w, &ChemGraphWidget::ringHovered);
        QSignalSpy chains(&w, &ChemGraphWidget::chainHovered);

        for (const int target : {4, 7, 2, 6}) {
            MoveMouse(w, AtomPos(w, target) + QPointF(1, 1));
            // The control's event measures in 3D (z of the cursor 0): over the raised methyl
            // it names ring atom 1; the widget's hover goes by what is drawn.
            QCOMPARE(eventAtom, target == 7 ? 1 : target);
            QVERIFY(!atoms.isEmpty());
            QCOMPARE(atoms.last().at(0).toInt(), target);
        }
        // Atom 2 lies in the ring; the methyl (7) in a chain of itself and atom 1.
        QCOMPARE(rings.last().at(0).value<QList<int>>().size(), 6);
        MoveMouse(w, AtomPos(w, 7));
        QList<int> chain = chains.last().at(0).value<QList<int>>();
        std::sort(chain.begin(), chain.end());
        QCOMPARE(chain, (QList<int>{1, 7}));
        QVERIFY(rings.last().at(0).value<QList<int>>().isEmpty());

        // The ring's centre is near no atom, yet inside the ring.
        MoveMouse(w, (AtomPos(w, 1) + AtomPos(w, 4)) / 2);
        QCOMPARE(atoms.last().at(0).toInt(), 0);
        QVERIFY(eventAtom >= 1 && eventAtom <= 6);  // the control reports the nearest atom at any distance
        QCOMPARE(rings.last().at(0).value<QList<int>>().size(), 6);

        // Far away: nothing.
        MoveMouse(w, QPointF(2, 2));
        QCOMPARE(atoms.last().at(0).toInt(), 0);
        QVERIFY(rings.last().at(0).value<QList<int>>().isEmpty());

        // A new structure forgets the hovered atom of the old one.
        MoveMouse(w, AtomPos(w, 7));
        QCOMPARE(atoms.last().at(0).toInt(), 7);
        w.chemGraph().Structure().DeleteAtom(7);
        w.chemGraph().Structure().Changed();
        QCOMPARE(atoms.last().at(0).toInt(), 0);
    }

    // With the principal-axes turn the hover finds each atom where it is drawn: the bonds meet
    // at the place the library's mapping gives, and the cursor there names the atom.
    void hoverFollowsThePrincipalAxesTurn() {
        ChemGraphWidget w;
        TDepictOptions options = w.chemGraph().DepictOptions();
        options.PrincipalAxes = true;
        w.chemGraph().SetDepictOptions(options);
        w.chemGraph().SetColorBakG(clWhite);
        w.resize(320, 240);
        w.show();
        Toluene(w.chemGraph().Structure());
        const QImage img = w.grab().toImage();
        QSignalSpy atoms(&w, &ChemGraphWidget::atomHovered);
        for (int atom = 1; atom <= 7; ++atom) {
            double x = 0, y = 0;
            QVERIFY(w.chemGraph().AtomPixel(atom, x, y));
            const QPointF at = QPointF(x, y) / w.devicePixelRatioF();
            QVERIFY(InkNear(img, at, qRgb(255, 255, 255)));
            MoveMouse(w, at + QPointF(1, 0));
            QCOMPARE(atoms.last().at(0).toInt(), atom);
        }
    }

    void emptyStructureAndDegenerateSizesAreSafe() {
        ChemGraphWidget w;
        for (const QSize s : {QSize(0, 0), QSize(1, 1), QSize(16, 16), QSize(5000, 3)}) {
            w.resize(s);
            w.show();
            w.grab();
            MoveMouse(w, QPointF(3, 3));
            Toluene(w.chemGraph().Structure());
            w.grab();
            MoveMouse(w, QPointF(8, 8));
            w.chemGraph().Structure().Clear();
        }
        QVERIFY(w.atomAt(QPointF(1, 1)) == 0);
    }

    void structureChangeRepaints() {
        ChemGraphWidget w;
        w.chemGraph().SetColorBakG(clWhite);
        w.chemGraph().SetDispMode(dmHeteroOnly);
        w.resize(300, 200);
        w.show();
        Toluene(w.chemGraph().Structure());
        const QImage before = w.grab().toImage();
        const int painted = w.paintCount();
        w.chemGraph().Structure().SetAtNum(7, 8);  // methyl carbon -> O: a label appears
        QVERIFY(w.paintCount() > painted);
        const QImage after = w.grab().toImage();
        QVERIFY(before != after);
        // And a control property change too.
        const int again = w.paintCount();
        w.chemGraph().SetMolColor(clBlue);
        QVERIFY(w.paintCount() > again);
        QVERIFY(w.grab().toImage() != after);
    }

    void resizeRefits() {
        ChemGraphWidget w;
        w.chemGraph().SetColorBakG(clWhite);
        w.chemGraph().SetMaxbondleng(0);  // fill the widget
        w.resize(200, 150);
        w.show();
        Toluene(w.chemGraph().Structure());
        w.grab();
        const double small = w.chemGraph().DrawScale();
        w.resize(600, 450);
        const QImage img = w.grab().toImage();
        QVERIFY(w.chemGraph().DrawScale() > 2 * small);
        for (int a = 1; a <= 7; ++a) {
            const QPointF p = AtomPos(w, a);
            QVERIFY(p.x() >= 0 && p.x() <= 600 && p.y() >= 0 && p.y() <= 450);
        }
        QVERIFY(InkNear(img, (AtomPos(w, 1) + AtomPos(w, 7)) / 2, qRgb(255, 255, 255)));
    }

    void highlightDrawsOverAtoms() {
        ChemGraphWidget w;
        w.chemGraph().SetColorBakG(clWhite);
        w.resize(300, 200);
        w.show();
        Toluene(w.chemGraph().Structure());
        w.setHoverHighlight(false);
        const QImage plain = w.grab().toImage();
        w.setHighlight({7, 99, -1});  // numbers outside the table are ignored
        const QImage marked = w.grab().toImage();
        const QPointF p = AtomPos(w, 7) + QPointF(3, 3);
        const double r = marked.devicePixelRatio();
        QVERIFY(marked.pixel(int(p.x() * r), int(p.y() * r)) != plain.pixel(int(p.x() * r), int(p.y() * r)));
    }

    void formulaShowsLoweredCounts() {
        MolFormWidget w;
        QPalette pal = w.palette();
        pal.setColor(QPalette::Window, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::black);
        w.setPalette(pal);
        w.molForm().SetMolFormula("H2O");
        w.resize(w.sizeHint());
        QVERIFY(w.sizeHint().width() > 10);
        const QImage img = w.renderImage();
        // Glyphs as runs of inked columns: H, 2, O.
        struct Glyph {
            int top = 1 << 20, bottom = -1;
        };
        std::vector<Glyph> glyphs;
        bool inGlyph = false;
        for (int x = 0; x < img.width(); ++x) {
            bool ink = false;
            Glyph col;
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    ink = true;
                    col.top = std::min(col.top, y);
                    col.bottom = std::max(col.bottom, y);
                }
            if (ink && !inGlyph) glyphs.emplace_back();
            if (ink) {
                glyphs.back().top = std::min(glyphs.back().top, col.top);
                glyphs.back().bottom = std::max(glyphs.back().bottom, col.bottom);
            }
            inGlyph = ink;
        }
        QCOMPARE(int(glyphs.size()), 3);
        QVERIFY(glyphs[1].bottom > glyphs[0].bottom);  // the 2 sits below the line
        QVERIFY(glyphs[1].bottom - glyphs[1].top < glyphs[0].bottom - glyphs[0].top);  // and is smaller
        QCOMPARE(glyphs[2].bottom, glyphs[0].bottom);
        // A change through the control repaints the widget, and the hint grows with it.
        const int narrow = w.sizeHint().width();
        const QImage water = w.grab().toImage();
        w.molForm().SetMolFormula("C20H25N3O");
        QVERIFY(w.sizeHint().width() > narrow);
        QVERIFY(w.grab().toImage() != water);
        // Transparent: the background is see-through, the glyphs stay.
        w.molForm().SetTransparent(true);
        const QImage clear = w.renderImage();
        QCOMPARE(qAlpha(clear.pixel(clear.width() - 1, 0)), 0);
        int opaque = 0;
        for (int y = 0; y < clear.height(); ++y)
            for (int x = 0; x < clear.width(); ++x) opaque += qAlpha(clear.pixel(x, y)) > 128;
        QVERIFY2(opaque > 20, qPrintable(QString("opaque %1 of %2x%3").arg(opaque).arg(clear.width()).arg(clear.height())));
    }
};

QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
