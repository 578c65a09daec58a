// qel-view on the offscreen platform: reading files (bad records kept), stepping, the query,
// export and the search by mass.
#include <qel/mass_spec.h>

#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <fstream>
#include <vector>

#include "find_mass_dialog.h"
#include "main_window.h"

using namespace qel;
using namespace qel::view;

namespace {

// A V2000 molfile with three atoms (C, C, O) and two single bonds and no hydrogen lines; the tests
// join copies with "$$$$" into SD files and patch fields in it by substring search, and the reader
// is expected to report its formula as C2H6O.
const char* kEthanol =
    "ethanol\n  test\n\n  3  2  0  0  0  0  0  0  0  0999 V2000\n"
    "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
    "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0\n"
    "    2.2500    1.3000    0.0000 O   0  0  0  0  0  0\n"
    "  1  2  1  0\n  2  3  1  0\nM  END\n";

// The file is written in binary mode, so line endings such as "\r\n" stay as given; the ofstream
// is a temporary, so it is flushed and closed at the end of the statement, before the path is
// returned.
QString Write(const QTemporaryDir& dir, const QString& name, const std::string& text) {
    const QString path = dir.filePath(name);
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    return path;
}

// openFile only starts the read, and records arrive later, so the helper polls loading() for up to
// 20 s; a failed QVERIFY here returns from this helper, not from the calling test.
void Open(MainWindow& w, const QString& path) {
    QVERIFY(w.openFile(path));
    QTRY_VERIFY_WITH_TIMEOUT(!w.loading(), 20000);
}

}  // namespace

// Each private slot is one test case, run in declaration order; a slot with a matching _data slot
// runs once per data row.
class ViewerTest : public QObject {
    Q_OBJECT
private slots:
    void opensRealFileAndStepsRecords() {
        const QString path = QStringLiteral(QEL_SHARED_DATA_DIR "/real/cdk2.sdf");
        // The file comes from the shared data directory; without it the case is skipped, not
        // failed.
        if (!QFileInfo::exists(path)) QSKIP("cdk2.sdf not present");
        MainWindow w;
        w.setQuiet(true);
        w.show();
        Open(w, path);
        QCOMPARE(w.recordCount(), 47);
        QCOMPARE(w.currentRecord(), 0);
        // Once read, the count takes the place of "Reading ...".
        QVERIFY(w.statusBar()->currentMessage().isEmpty());
        QCOMPARE(w.statusText(), QStringLiteral("47 records"));
        QCOMPARE(w.record(0)->name, QStringLiteral("ZINC03814457"));
        QVERIFY(w.record(0)->good);
        QVERIFY(w.record(0)->formula.startsWith(QStringLiteral("C")));
        QVERIFY(w.record(0)->weight > 100);
        // `shown` refers to the widget's own structure, which each step rewrites in place, so
        // later checks through it see whichever record is shown then.
        const TCTab& shown = w.graphWidget()->chemGraph().Structure();
        QCOMPARE(QString::fromStdString(shown.StrucName).trimmed(), w.record(0)->name);

        w.nextRecord();
        QCOMPARE(w.currentRecord(), 1);
        QCOMPARE(QString::fromStdString(shown.StrucName).trimmed(), w.record(1)->name);
        // A PageDown key press on the window moves one record forward, like nextRecord.
        QTest::keyClick(&w, Qt::Key_PageDown);
        QCOMPARE(w.currentRecord(), 2);
        w.previousRecord();
        w.previousRecord();
        // From record 2, two steps reach record 0; the third must leave the index there.
        w.previousRecord();  // stays on the first
        QCOMPARE(w.currentRecord(), 0);
        w.showRecord(46);
        w.nextRecord();  // stays on the last
        QCOMPARE(w.currentRecord(), 46);
        QVERIFY(shown.NAtoms > 0);
        QVERIFY(!w.graphWidget()->grab().isNull());

        // Hovering atom 1 names it in the status bar.
        ChemGraphWidget& g = *w.graphWidget();
        const TChemGraph& c = g.chemGraph();
        const CTElem& a = c.Structure().AtomRef(1);
        const double r = g.devicePixelRatioF();
        QVERIFY(c.DepictOptions().YAxisUp);  // the file's y axis points up on the screen
        // Screen position of atom 1: x times DrawScale plus the x offset, and y negated because
        // the y axis points up; dividing by the device pixel ratio turns device pixels into widget
        // units, e.g. x 1.5, scale 40, offset 10 and ratio 2 give (60 + 10) / 2 = 35.
        const QPointF pos((a.Coords[1] * c.DrawScale() + c.DrawOffsetX()) / r,
                          (-a.Coords[2] * c.DrawScale() + c.DrawOffsetY()) / r);
        QMouseEvent move(QEvent::MouseMove, pos, g.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&g, &move);
        QVERIFY2(w.statusText().startsWith(QStringLiteral("Atom 1: ")), qPrintable(w.statusText()));

        // Without the file's hydrogens the picture leaves them out; the atoms and their numbers
        // stay those of the file.
        const int all = shown.NAtoms;
        // Counts atoms the graph marks hidden, over the 1-based atom numbers 1..NAtoms.
        const auto hidden = [&] {
            int n = 0;
            for (int i = 1; i <= shown.NAtoms; ++i) n += c.AtomHidden(i) ? 1 : 0;
            return n;
        };
        QCOMPARE(hidden(), 0);
        w.setShowHydrogens(false);
        QCOMPARE(shown.NAtoms, all);
        // The atom count is unchanged; only the hidden flag differs, and no more atoms are hidden
        // than AtomCount(1) reports.
        QVERIFY(hidden() > 0 && hidden() <= shown.AtomCount(1));
        // The hydrogen setting carries over to the next record shown.
        w.showRecord(2);
        QVERIFY(hidden() > 0);
        w.setShowHydrogens(true);
        QCOMPARE(hidden(), 0);
    }

    void badRecordsStayInTheListWithTheirReason() {
        QTemporaryDir dir;
        std::string bad = kEthanol;
        // Only the first match is replaced, turning the second atom's x coordinate into text that
        // is not a number.
        bad.replace(bad.find("    1.5000"), 10, "    1.5x00");
        // Three records in order: good, bad, good.
        const QString path = Write(dir, "mixed.sdf", std::string(kEthanol) + "$$$$\n" + bad + "$$$$\n" +
                                                         kEthanol + "$$$$\n");
        MainWindow w;
        w.setQuiet(true);
        Open(w, path);
        QCOMPARE(w.recordCount(), 3);
        QVERIFY(w.record(0)->good && w.record(2)->good);
        QCOMPARE(w.record(0)->formula, QStringLiteral("C2H6O"));
        QVERIFY(!w.record(1)->good);
        QVERIFY(!w.record(1)->problem.isEmpty());
        w.showRecord(1);  // shows nothing, says why, no crash
        QCOMPARE(w.currentRecord(), 1);
        w.showRecord(2);
        // After the bad record, showing a good one again gives its three atoms.
        QCOMPARE(w.graphWidget()->chemGraph().Structure().NAtoms, 3);

        // A molfile (no "$$$$") is one record.
        Open(w, Write(dir, "one.mol", kEthanol));
        // Opening a second file in the same window replaces the list.
        QCOMPARE(w.recordCount(), 1);
        QVERIFY(w.record(0)->good);
        QCOMPARE(w.graphWidget()->chemGraph().Structure().NAtoms, 3);
        w.setShowHydrogens(false);  // no hydrogens in the file: the same picture
        QCOMPARE(w.graphWidget()->chemGraph().Structure().NAtoms, 3);

        // Clear-text tables open too; each record is read again from where the list found it.
        const std::string ethane = "/CONTAB 5 2\n Ethane\n1 6 12 0 0 0 0 0\n1 2 1\n2 6 12 0 0 1 0 0\n1 1 1\n";
        std::string wrong = ethane;
        // Puts 262 in place of the 6 in the first atom line; the reader must reject this record
        // and quote 262 in its problem text.
        wrong.replace(wrong.find("1 6 12"), 6, "1 262 12");
        std::string propane = ethane;
        // `propane` differs from `ethane` only in its name, so the third record is told apart by
        // the name "Other", with formula C2H6 and two atoms.
        propane.replace(propane.find("Ethane"), 6, "Other");
        // A free text line comes before the three tables.
        Open(w, Write(dir, "tables.txt", "Clear-text tables.\n" + ethane + wrong + propane));
        QCOMPARE(w.recordCount(), 3);
        QVERIFY(w.record(0)->good && !w.record(1)->good && w.record(2)->good);
        QVERIFY2(w.record(1)->problem.contains(QStringLiteral("262")), qPrintable(w.record(1)->problem));
        QCOMPARE(w.record(2)->formula, QStringLiteral("C2H6"));
        w.showRecord(2);
        QCOMPARE(QString::fromStdString(w.graphWidget()->chemGraph().Structure().StrucName).trimmed(),
                 QStringLiteral("Other"));
        QCOMPARE(w.graphWidget()->chemGraph().Structure().NAtoms, 2);
    }

    void unreadableInputsFail() {
        QTemporaryDir dir;
        MainWindow w;
        w.setQuiet(true);
        // A missing file fails at once, with no background read to wait for.
        QVERIFY(!w.openFile(dir.filePath("missing.sdf")));
        QVERIFY(!w.lastError().isEmpty());
        // Each input is paired with whether the error must mention "empty": an empty file and a
        // whitespace-only one count as empty, a line of control bytes and words does not.
        const std::pair<std::string, bool> inputs[] = {
            {std::string(), true}, {std::string("\n  \r\n\t\n"), true}, {std::string("\x01\x02 junk\n"), false}};
        for (const auto& [text, blank] : inputs) {
            // The same file name is overwritten each round.
            Open(w, Write(dir, "junk.sdf", text));
            QCOMPARE(w.recordCount(), 0);
            QVERIFY(!w.lastError().isEmpty());
            QCOMPARE(w.lastError().contains(QStringLiteral("empty")), blank);
        }
        QVERIFY(!w.loadQuery(dir.filePath("missing.mol")));
    }

    void queryMarksRecordsAndHighlightsAtoms() {
        QTemporaryDir dir;
        // Despite its name, the variable holds the two-atom C-O query, replacing the copy of
        // kEthanol.
        std::string methane = kEthanol;  // a two-atom query: C-O
        methane = "q\n  t\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                  "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0\n"
                  "    1.5000    0.0000    0.0000 O   0  0  0  0  0  0\n"
                  "  1  2  1  0\nM  END\n";
        std::string propane = kEthanol;
        // The 32 characters of the oxygen's atom line become a carbon line, so the second record
        // has no oxygen and the query matches only the first.
        propane.replace(propane.find("    2.2500    1.3000    0.0000 O"), 32, "    2.2500    1.3000    0.0000 C");
        const QString file = Write(dir, "two.sdf", std::string(kEthanol) + "$$$$\n" + propane + "$$$$\n");
        MainWindow w;
        w.setQuiet(true);
        Open(w, file);
        QVERIFY(w.loadQuery(Write(dir, "q.mol", methane)));
        // A new query starts another background pass over the records; waiting for it to end
        // before reading the match flags.
        QTRY_VERIFY_WITH_TIMEOUT(!w.loading() && w.recordCount() == 2, 20000);
        QCOMPARE(w.record(0)->match, 1);
        QCOMPARE(w.record(1)->match, 0);
        w.showRecord(0);
        QList<int> marks = w.graphWidget()->matchHighlight();
        std::sort(marks.begin(), marks.end());
        // Sorted first, since this check does not depend on the order of the marked atoms: 2 and 3
        // are ethanol's second carbon and its oxygen.
        QCOMPARE(marks, (QList<int>{2, 3}));
        w.showRecord(1);
        QVERIFY(w.graphWidget()->matchHighlight().isEmpty());

        // SMARTS text as the query; text that is no file, SMILES or SMARTS is refused.
        QVERIFY(w.loadQuery(QStringLiteral("[CX4][OX2H]")));
        QTRY_VERIFY_WITH_TIMEOUT(!w.loading() && w.recordCount() == 2, 20000);
        QCOMPARE(w.record(0)->match, 1);
        QCOMPARE(w.record(1)->match, 0);
        // An unclosed branch parses as neither SMILES nor SMARTS, so the query is refused.
        QVERIFY(!w.loadQuery(QStringLiteral("C(")));

        // SMILES text: bond orders compared (C=O is in neither record), matched atoms marked.
        QVERIFY(w.loadQuery(QStringLiteral("C=O")));
        QTRY_VERIFY_WITH_TIMEOUT(!w.loading() && w.recordCount() == 2, 20000);
        QCOMPARE(w.record(0)->match, 0);
        // O, C, C in that order map to ethanol atoms 3, 2, 1, which the unsorted comparison below
        // relies on.
        QVERIFY(w.loadQuery(QStringLiteral("OCC")));
        QTRY_VERIFY_WITH_TIMEOUT(!w.loading() && w.recordCount() == 2, 20000);
        QCOMPARE(w.record(0)->match, 1);
        QCOMPARE(w.record(1)->match, 0);
        w.showRecord(0);
        marks = w.graphWidget()->matchHighlight();
        QCOMPARE(marks, (QList<int>{3, 2, 1}));  // in query order
    }

    void exportsPngAndSvg() {
        QTemporaryDir dir;
        MainWindow w;
        w.setQuiet(true);
        w.show();
        Open(w, Write(dir, "e.sdf", std::string(kEthanol) + "$$$$\n"));
        const QString png = dir.filePath("out.png");
        const QString svg = dir.filePath("out.svg");
        QVERIFY(w.exportPicture(png));
        // The PNG must load back as an image; the SVG is checked only for an "<svg" tag.
        QVERIFY(!QImage(png).isNull());
        QVERIFY(w.exportPicture(svg));
        QFile f(svg);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("<svg"));
        // A path inside a directory that does not exist makes the export fail.
        QVERIFY(!w.exportPicture(dir.filePath("no/such/dir/out.png")));
    }

    void findByMassListsEthanol() {
        MainWindow w;
        FindMassDialog* d = w.findMassDialog();
        // The neutral mass of C2H6O, searched within 5 ppm, about 0.00023 at this mass.
        d->setTarget(46.0419);
        d->setIon(QStringLiteral("M"));
        d->setPpm(5);
        d->setElements(QStringLiteral("C0-10, H0-22, O0-5"));
        d->setExact(true);
        const QStringList found = d->search();
        QVERIFY2(found.contains(QStringLiteral("C2H6O")), qPrintable(found.join(' ')));
        // results() keeps the same list that search() returned.
        QCOMPARE(d->results(), found);
    }

    // The dialog runs the library's accurate-mass search: ion type, ppm, ranked by error.
    void findByMassRanksCaffeineFirst() {
        MainWindow w;
        FindMassDialog* d = w.findMassDialog();
        // C8H10N4O2 weighs 194.0804; adding a proton (1.0073) gives this [M+H]+ target of
        // 195.0877.
        d->setTarget(195.0877);
        d->setIon(QStringLiteral("[M+H]+"));
        d->setPpm(5);
        d->setElements(QStringLiteral("CHNO"));
        const QStringList found = d->search();
        QVERIFY2(!found.isEmpty() && found.front() == QStringLiteral("C8H10N4O2"),
                 qPrintable(found.join(' ')));
        // An ion type without its closing bracket gives no results and a status naming the ion
        // type.
        d->setIon(QStringLiteral("[M+H"));
        QVERIFY(d->search().isEmpty());
        QVERIFY2(d->status().contains(QStringLiteral("ion type")), qPrintable(d->status()));
        d->setIon(QStringLiteral("M"));
        // A long element list at mass 5000.5 with the rules off must end with a status containing
        // "stopped"; only the status is checked.
        d->setElements(QStringLiteral("H C N O F Na Mg Al Si P S Cl K Ca Fe Cu Zn Br I Se"));
        d->setTarget(5000.5);
        d->setRules(false);
        d->search();
        QVERIFY2(d->status().contains(QStringLiteral("stopped")), qPrintable(d->status()));
    }

    // Each row gives the text, whether parsing must succeed, and the number of entries expected
    // then.
    void elementRanges_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("entries");
        QTest::newRow("ranges") << "C0-10 H0-22,O1-5" << true << 3;
        QTest::newRow("bare count") << "N3" << true << 1;
        QTest::newRow("unknown element") << "Xq0-3" << false << 0;
        QTest::newRow("reversed") << "C5-2" << false << 0;
        // An upper bound of 300 is refused, as the row's name says it is over a byte.
        QTest::newRow("over a byte") << "C0-300" << false << 0;
        QTest::newRow("empty") << "  " << false << 0;
        QTest::newRow("no count: the mass bounds it") << "C" << true << 1;
    }
    void elementRanges() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, entries);
        std::vector<qel::TElementRange> ranges;
        qel::TElementRangeError error;
        QCOMPARE(qel::ParseElementRanges(text.toStdString(), ranges, &error), ok);
        // The error message is empty exactly when parsing succeeds.
        QCOMPARE(error.Message.empty(), ok);
        // The entry count is checked only for accepted text.
        if (ok) QCOMPARE(static_cast<int>(ranges.size()), entries);
    }
};

// QTEST_MAIN supplies main(), creating the application and running every slot; the .moc include
// provides the Q_OBJECT code for a class declared in this .cpp file.
QTEST_MAIN(ViewerTest)
#include "viewer_test.moc"
