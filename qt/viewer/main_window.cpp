/*
 * Lists the records of a structure file in a table and draws the selected one. openFile and
 * loadQuery reset the view and call startScan, which reads the file on a worker thread and posts
 * batches of RecordInfo to the GUI thread, where RecordModel appends them. A generation counter
 * makes batches from a stopped scan be dropped. showRecord reads one record again from disk by its
 * stored offset, then fills the drawing, the formula and the query highlight. updateStatus builds
 * the status line from the current record, the hover state and the scan state. stopScan has to run
 * before each reset and in the destructor, so the worker has finished before state it uses changes
 * or goes away.
 */
#include "main_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <chrono>
#include <fstream>

#include <qel/elements.h>
#include <qel/graphics.h>

#include "find_mass_dialog.h"
#include "query_match.h"

namespace qel::view {

// The records read so far; rows are appended as the background reader delivers them.
class RecordModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // ColumnCount comes last, so it equals the number of columns; the header names in headerData
    // must follow the same order.
    enum Column { ColNumber, ColName, ColFormula, ColWeight, ColQuery, ColumnCount };

    int rowCount(const QModelIndex& parent = {}) const override {
        // The model is a flat table, so a valid parent has no rows or columns.
        return parent.isValid() ? 0 : static_cast<int>(FRows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* names[] = {"#", "Name", "Formula", "Weight", "Query"};
        // Sections outside 0..ColumnCount-1 give an empty QVariant instead of indexing past names.
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const RecordInfo& r = FRows[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case ColNumber: return QVariant::fromValue<qlonglong>(r.index);
            case ColName: return r.name;
            // An unreadable record shows "bad: " and its problem in the formula column; the weight
            // stays blank for such records and for a weight of zero.
            case ColFormula: return r.good ? r.formula : QStringLiteral("bad: ") + r.problem;
            case ColWeight:
                return r.good && r.weight > 0.0 ? QString::number(r.weight, 'f', 3) : QString();
            // Only match == 1 gets the check mark; any other value leaves the cell blank.
            case ColQuery: return r.match == 1 ? QStringLiteral("\u2713") : QString();
            default: return {};
            }
        }
        // Unreadable rows are drawn in red, and rows matching the query get a light blue
        // background.
        if (role == Qt::ForegroundRole && !r.good) return QColor(180, 0, 0);
        if (role == Qt::BackgroundRole && r.match == 1) return QColor(215, 235, 255);
        if (role == Qt::ToolTipRole && !r.good) return tr("Could not be read: %1").arg(r.message);
        if (role == Qt::TextAlignmentRole && (index.column() == ColNumber || index.column() == ColWeight))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    void clear() {
        beginResetModel();
        FRows.clear();
        endResetModel();
    }
    // The inserted range is inclusive: with 10 rows and a batch of 3, rows 10 to 12 are announced.
    // An empty batch returns early, because first..first-1 is not a valid range.
    void append(std::vector<RecordInfo>&& batch) {
        if (batch.empty()) return;
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
        for (auto& r : batch) FRows.push_back(std::move(r));
        endInsertRows();
    }
    // Returns null for any row out of range, including -1, which stands for no current record;
    // callers check for null instead of checking bounds.
    const RecordInfo* at(int row) const {
        return row >= 0 && row < rowCount() ? &FRows[static_cast<std::size_t>(row)] : nullptr;
    }

private:
    std::vector<RecordInfo> FRows;
};

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("qel-view"));
    FModel = new RecordModel(this);
    FTable = new QTableView;
    FTable->setModel(FModel);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setSelectionMode(QAbstractItemView::SingleSelection);
    FTable->verticalHeader()->hide();
    FTable->verticalHeader()->setDefaultSectionSize(FTable->fontMetrics().height() + 4);
    FTable->horizontalHeader()->setSectionResizeMode(RecordModel::ColName, QHeaderView::Stretch);
    FTable->setColumnWidth(RecordModel::ColNumber, 56);
    FTable->setColumnWidth(RecordModel::ColFormula, 150);
    FTable->setColumnWidth(RecordModel::ColWeight, 70);
    FTable->setColumnWidth(RecordModel::ColQuery, 48);
    FTable->setAlternatingRowColors(true);
    connect(FTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                // Comparing with FCurrent stops a second read of the record when showRecord itself
                // moves the table's current index.
                if (cur.isValid() && cur.row() != FCurrent) showRecord(cur.row());
            });

    FGraph = new ChemGraphWidget;
    FGraph->chemGraph().SetColorBakG(clWhite);
    FGraph->chemGraph().SetMolColor(clBlack);
    FGraph->chemGraph().SetFrameStyle(TFrameStyle::frNone);
    FGraph->chemGraph().SetDispMode(dmHeteroOnly);
    {
        TDepictOptions options = FGraph->chemGraph().DepictOptions();
        // Hydrogens start hidden or shown according to FShowHydrogens; after this, only
        // setShowHydrogens changes them.
        options.HideExplicitHydrogens = !FShowHydrogens;
        FGraph->chemGraph().SetDepictOptions(options);
    }
    TFont font = FGraph->chemGraph().Font();
    font.Size = 10;
    FGraph->chemGraph().SetFont(font);
    FGraph->chemGraph().SetMaxbondleng(40);
    FFormula = new MolFormWidget;
    QFont big = FFormula->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    FFormula->setFont(big);
    FFormula->molForm().Clear();
    FTitle = new QLabel;
    FTitle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont tf = FTitle->font();
    tf.setBold(true);
    FTitle->setFont(tf);
    FRecordLabel = new QLabel;

    auto* prev = new QPushButton(tr("\u25C0 Previous"));
    auto* next = new QPushButton(tr("Next \u25B6"));
    prev->setToolTip(tr("Previous record (Page Up)"));
    next->setToolTip(tr("Next record (Page Down)"));
    connect(prev, &QPushButton::clicked, this, &MainWindow::previousRecord);
    connect(next, &QPushButton::clicked, this, &MainWindow::nextRecord);
    auto* top = new QHBoxLayout;
    top->addWidget(FTitle, 1);
    top->addWidget(FRecordLabel);
    top->addWidget(prev);
    top->addWidget(next);
    auto* right = new QWidget;
    auto* rl = new QVBoxLayout(right);
    rl->addLayout(top);
    rl->addWidget(FGraph, 1);
    rl->addWidget(FFormula);

    auto* split = new QSplitter;
    split->addWidget(FTable);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({480, 620});
    setCentralWidget(split);

    FProgress = new QProgressBar;
    FProgress->setMaximumWidth(180);
    FProgress->setVisible(false);
    statusBar()->addPermanentWidget(FProgress);
    FStatus = new QLabel;
    statusBar()->addWidget(FStatus, 1);
    connect(FGraph, &ChemGraphWidget::atomHovered, this, &MainWindow::onHover);
    // The ring and chain hover lists are kept separately; updateStatus reports the ring when both
    // are set.
    connect(FGraph, &ChemGraphWidget::ringHovered, this, [this](QList<int> atoms) {
        FHoverRing = atoms;
        updateStatus();
    });
    connect(FGraph, &ChemGraphWidget::chainHovered, this, [this](QList<int> atoms) {
        FHoverChain = atoms;
        updateStatus();
    });
    buildMenus();
    resize(1100, 680);
}

// Joins the worker before the members are destroyed, because the thread reads FCancel and posts
// calls to this window.
MainWindow::~MainWindow() { stopScan(); }

void MainWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] {
        const QString p = QFileDialog::getOpenFileName(this, tr("Open structure file"), QString(),
                                                       tr("Structure files (*.sdf *.sd *.mol *.txt);;All files (*)"));
        if (!p.isEmpty()) openFile(p);
    });
    file->addAction(tr("Load substructure &query..."), QKeySequence(tr("Ctrl+Q")), this, [this] {
        const QString p = QFileDialog::getOpenFileName(this, tr("Open query molfile"), QString(),
                                                       tr("Molfiles (*.mol *.sdf);;All files (*)"));
        if (!p.isEmpty()) loadQuery(p);
    });
    file->addAction(tr("Substructure query as &text..."), QKeySequence(tr("Ctrl+Shift+Q")), this, [this] {
        bool ok = false;
        const QString t = QInputDialog::getText(this, tr("Substructure query"), tr("SMILES or SMARTS:"),
                                                QLineEdit::Normal, QString(), &ok);
        // The trimmed text goes to loadQuery like a path; when no such file exists, FQueryName
        // shows the text itself.
        if (ok && !t.trimmed().isEmpty()) loadQuery(t.trimmed());
    });
    file->addAction(tr("&Export picture..."), QKeySequence(tr("Ctrl+E")), this, [this] {
        const QString p = QFileDialog::getSaveFileName(this, tr("Export structure"), QString(),
                                                       tr("PNG image (*.png);;SVG drawing (*.svg)"));
        if (!p.isEmpty()) exportPicture(p);
    });
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(tr("Find by &mass..."), QKeySequence(tr("Ctrl+M")), this, [this] {
        // Shows and raises one modeless dialog that is reused, so its fields keep their values
        // between openings.
        findMassDialog()->show();
        findMassDialog()->raise();
    });
    QMenu* view = menuBar()->addMenu(tr("&View"));
    QAction* hydrogens = view->addAction(tr("Show &hydrogens"));
    hydrogens->setCheckable(true);
    hydrogens->setChecked(true);
    connect(hydrogens, &QAction::toggled, this, [this](bool on) { setShowHydrogens(on); });
    QMenu* go = menuBar()->addMenu(tr("&Go"));
    go->addAction(tr("&Next record"), QKeySequence(Qt::Key_PageDown), this, &MainWindow::nextRecord);
    go->addAction(tr("&Previous record"), QKeySequence(Qt::Key_PageUp), this, &MainWindow::previousRecord);
    // On an empty table, First calls showRecord(0) and Last calls showRecord(-1); both return at
    // once because at() gives null.
    go->addAction(tr("&First record"), QKeySequence(Qt::CTRL | Qt::Key_Home), this, [this] { showRecord(0); });
    go->addAction(tr("&Last record"), QKeySequence(Qt::CTRL | Qt::Key_End), this,
                  [this] { showRecord(recordCount() - 1); });
}

FindMassDialog* MainWindow::findMassDialog() {
    // Created on first use and parented to the window, so it is deleted with the window.
    if (FFindDialog == nullptr) FFindDialog = new FindMassDialog(this);
    return FFindDialog;
}

void MainWindow::fail(const QString& message) {
    FLastError = message;
    statusBar()->showMessage(message);
    // FQuiet suppresses the message box; the message is still kept in FLastError and shown in the
    // status bar.
    if (!FQuiet) QMessageBox::warning(this, tr("qel-view"), message);
}

bool MainWindow::openFile(const QString& path) {
    // This only checks that the file can be opened; the worker opens it again for the scan.
    std::ifstream probe(path.toStdString(), std::ios::binary);
    if (!probe) {
        fail(tr("Cannot open %1").arg(path));
        return false;
    }
    // Stopping first joins the old worker and bumps FGeneration, so batches it already posted are
    // dropped when they arrive instead of landing in the cleared model.
    stopScan();
    FPath = path;
    FLastError.clear();
    FModel->clear();
    FCurrent = -1;
    FGraph->chemGraph().Structure().Clear();
    FFormula->molForm().Clear();
    FTitle->clear();
    setWindowTitle(QStringLiteral("%1 - qel-view").arg(QFileInfo(path).fileName()));
    startScan();
    return true;
}

bool MainWindow::loadQuery(const QString& path) {
    std::string error;
    // On failure FQuery stays as it was, so a bad query leaves the current one in force.
    auto q = MakeQuery(path.toStdString(), error);
    if (!q) {
        fail(tr("Cannot use %1 as a query: %2").arg(path, QString::fromStdString(error)));
        return false;
    }
    FQuery = q;
    FQueryName = QFileInfo::exists(path) ? QFileInfo(path).fileName() : path;
    // With a file open, the whole file is rescanned so the Query column follows the new query. The
    // old row is asked for through the event queue; if it has not arrived yet, showRecord does
    // nothing and the start-row rule in startScan applies.
    if (!FPath.isEmpty()) {
        const int keep = FCurrent;
        stopScan();
        FModel->clear();
        FCurrent = -1;
        startScan();
        if (keep >= 0) QMetaObject::invokeMethod(this, [this, keep] { showRecord(keep); }, Qt::QueuedConnection);
    }
    return true;
}

void MainWindow::stopScan() {
    // FCancel makes the record callback return false so ReadRecords stops; join then waits for the
    // thread before the flags are reset.
    FCancel = true;
    if (FWorker.joinable()) FWorker.join();
    FCancel = false;
    FScanning = false;
    ++FGeneration;
    FProgress->setVisible(false);
}

void MainWindow::startScan() {
    // Each posted batch carries this gen and is applied only if FGeneration still has the same
    // value on the GUI thread.
    const int gen = ++FGeneration;
    const std::string path = FPath.toStdString();
    // The file size drives the progress bar; a size of 0 leaves the bar at 0.
    const auto total = static_cast<qint64>(QFileInfo(FPath).size());
    // The worker holds its own shared_ptr, so a later loadQuery that replaces FQuery cannot free
    // the query it is matching with.
    std::shared_ptr<const qel::Query> query = FQuery;
    FScanning = true;
    FProgress->setRange(0, 1000);
    FProgress->setValue(0);
    FProgress->setVisible(true);
    statusBar()->showMessage(tr("Reading %1...").arg(QFileInfo(FPath).fileName()));
    FWorker = std::thread([this, gen, path, total, query] {
        std::vector<RecordInfo> batch;
        StructureFormat format = StructureFormat::Unknown;
        auto last = std::chrono::steady_clock::now();
        // Moves the pending batch into the posted call, then starts a new batch and timer; format
        // is copied as it stands at flush time.
        const auto flush = [&](bool done, const std::string& error, std::int64_t bytes) {
            QMetaObject::invokeMethod(
                this,
                [this, gen, done, error, bytes, total, format, rows = std::move(batch)]() mutable {
                    if (gen != FGeneration) return;
                    FFormat = format;
                    FModel->append(std::move(rows));
                    // Shows FStartRow once that many rows exist; if the file ends sooner, the last
                    // row is shown. With --record 50 on a 20-record file, row 49 is never reached
                    // and row 19 appears when reading is done.
                    if (FCurrent < 0 && FModel->rowCount() > FStartRow) showRecord(FStartRow);
                    if (done && FCurrent < 0 && FModel->rowCount() > 0) showRecord(FModel->rowCount() - 1);
                    // Progress runs in tenths of a percent: 500 bytes of 2000 gives 250 of 1000.
                    if (total > 0) FProgress->setValue(static_cast<int>(1000.0 * bytes / total));
                    if (done) {
                        FScanning = false;
                        FProgress->setVisible(false);
                        statusBar()->clearMessage();  // "Reading ..." gives way to the count
                        refreshRecordLabel();
                        if (!error.empty()) fail(tr("%1: %2").arg(FPath, QString::fromStdString(error)));
                        updateStatus();
                    }
                },
                Qt::QueuedConnection);
            batch = {};
            last = std::chrono::steady_clock::now();
        };
        std::ifstream in(path, std::ios::binary);
        std::int64_t bytes = 0;
        const std::string error = ReadRecords(
            in,
            [&](const TCTab& tab, RecordInfo& info) {
                // Returning false asks ReadRecords to stop early.
                if (FCancel) return false;
                // The match is set only when there is a query and the record was read well;
                // otherwise the value from ReadRecords is kept.
                if (query) info.match = info.good && ContainsQuery(tab, *query) ? 1 : 0;
                batch.push_back(std::move(info));
                // A batch goes out when it holds 4000 records or 150 ms have passed since the last
                // flush, whichever comes first.
                if (batch.size() >= 4000 || std::chrono::steady_clock::now() - last > std::chrono::milliseconds(150))
                    flush(false, {}, bytes);
                return true;
            },
            [&](std::int64_t b) { bytes = b; }, &format);
        // A cancelled scan posts no final batch; stopScan has already reset the progress bar and
        // the flags.
        if (!FCancel) flush(true, error, bytes);
    });
}

int MainWindow::recordCount() const { return FModel->rowCount(); }

const RecordInfo* MainWindow::record(int row) const { return FModel->at(row); }

void MainWindow::showRecord(int row) {
    const RecordInfo* r = FModel->at(row);
    if (r == nullptr) return;
    FCurrent = row;
    // FCurrent is set before this, so the currentRowChanged handler sees an equal row and does not
    // call showRecord again.
    if (FTable->currentIndex().row() != row) FTable->setCurrentIndex(FModel->index(row, 0));
    FTable->scrollTo(FModel->index(row, 0));
    std::string error;
    TCTab tab;
    // The model holds only summaries, so the record is read again from the file using the offset
    // and format found during the scan.
    const bool ok = ReadRecordAt(FPath.toStdString(), r->offset, FFormat, tab, error);
    if (ok) FGraph->chemGraph().Structure().CopyFrom(tab);
    else FGraph->chemGraph().Structure().Clear();
    // For the problem text, the one recorded by the scan takes precedence over the error from this
    // read.
    FRecordProblem = ok ? QString() : (r->problem.isEmpty() ? QString::fromStdString(error) : r->problem);
    TFormulaRec f;
    if (ok && tab.CalcMolecularFormula(f)) FFormula->setFormula(f);
    else FFormula->molForm().Clear();
    FFormula->update();
    std::vector<int> matched;
    QList<int> marks;
    // Highlights the atoms ContainsQuery reports; an empty list clears any earlier highlight.
    if (ok && FQuery && ContainsQuery(tab, *FQuery, &matched)) marks = QList<int>(matched.begin(), matched.end());
    FGraph->setMatchHighlight(marks);
    FTitle->setText(r->name.isEmpty() ? tr("(no name)") : r->name);
    refreshRecordLabel();
    updateStatus();
}

QString MainWindow::statusText() const { return FStatus->text(); }

void MainWindow::refreshRecordLabel() {
    const RecordInfo* r = FModel->at(FCurrent);
    FRecordLabel->setText(r == nullptr ? QString()
                                       : tr("record %1 of %2%3").arg(r->index).arg(recordCount()).arg(FScanning ? "+" : ""));
}

void MainWindow::setShowHydrogens(bool on) {
    if (on == FShowHydrogens) return;
    FShowHydrogens = on;
    // The picture leaves them out; the structure and its atom numbers stay those of the file.
    TDepictOptions options = FGraph->chemGraph().DepictOptions();
    options.HideExplicitHydrogens = !on;
    FGraph->chemGraph().SetDepictOptions(options);
}

void MainWindow::nextRecord() {
    if (FCurrent + 1 < recordCount()) showRecord(FCurrent + 1);
}

void MainWindow::previousRecord() {
    if (FCurrent > 0) showRecord(FCurrent - 1);
}

void MainWindow::onHover(int atom) {
    FHoverAtom = atom;
    updateStatus();
}

void MainWindow::updateStatus() {
    const RecordInfo* r = FModel->at(FCurrent);
    QString msg;
    // The status message is chosen in this order: unreadable record, hovered atom, hovered ring
    // alone, scan progress, then the record count.
    if (r != nullptr && !r->good) {
        msg = tr("Record %1 could not be read: %2").arg(r->index).arg(FRecordProblem);
    } else if (FHoverAtom > 0) {
        const TCTab& tab = FGraph->chemGraph().Structure();
        const CTElem& e = tab.AtomRef(FHoverAtom);
        msg = tr("Atom %1: %2").arg(FHoverAtom).arg(QString::fromStdString(CElemSymb(e.AtNum)));
        if (e.Charge != 0)
            msg += tr(", charge %1%2").arg(e.Charge > 0 ? "+" : "").arg(int(e.Charge));
        // The mass is shown only when it is set and differs from IntAtWeight for the element.
        if (e.AtWeight != 0 && e.AtWeight != IntAtWeight(e.AtNum)) msg += tr(", mass %1").arg(e.AtWeight);
        const auto join = [](const QList<int>& atoms) {
            QStringList s;
            for (const int a : atoms) s << QString::number(a);
            // Joins the atom numbers with hyphens: [1, 2, 3] gives "1-2-3".
            return s.join(QLatin1Char('-'));
        };
        if (!FHoverRing.isEmpty())
            msg += tr("  |  in a %1-membered ring: %2").arg(FHoverRing.size()).arg(join(FHoverRing));
        else if (!FHoverChain.isEmpty())
            msg += tr("  |  chain of %1 atom(s): %2").arg(FHoverChain.size()).arg(join(FHoverChain));
    } else if (!FHoverRing.isEmpty()) {
        msg = tr("%1-membered ring").arg(FHoverRing.size());
    } else if (FScanning) {
        msg = tr("Reading... %1 records so far").arg(recordCount());
    } else if (!FPath.isEmpty()) {
        msg = tr("%1 records").arg(recordCount());
        if (FQuery) msg += tr("; query %1").arg(FQueryName);
    }
    FStatus->setText(msg);
}

bool MainWindow::exportPicture(const QString& path) {
    TChemGraph& g = FGraph->chemGraph();
    // Uses at least 16 by 16 pixels, so a graph of zero size still yields a valid image.
    const int w = std::max(g.Width(), 16);
    const int h = std::max(g.Height(), 16);
    try {
        // The extension decides the output, ignoring case: .svg writes a vector drawing, and
        // anything else goes through TBitmap::SaveToFile.
        if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
            TVectorCanvas canvas(path.toStdString(), w, h, vfSvg);
            g.PaintTo(canvas, w, h);
            canvas.Finish();
        } else {
            TBitmap bmp(w, h);
            g.PaintTo(bmp.Canvas(), w, h);
            bmp.SaveToFile(path.toStdString());
        }
    } catch (const std::exception& e) {
        // An exception thrown while writing becomes a failure message, and nothing reports
        // success.
        fail(tr("Cannot write %1: %2").arg(path, QString::fromUtf8(e.what())));
        return false;
    }
    statusBar()->showMessage(tr("Wrote %1").arg(path));
    return true;
}

}  // namespace qel::view
