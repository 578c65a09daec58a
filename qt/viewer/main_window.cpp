#include "main_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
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

namespace qel::view {

// The records read so far; rows are appended as the background reader delivers them.
class RecordModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    enum Column { ColNumber, ColName, ColFormula, ColWeight, ColQuery, ColumnCount };

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* names[] = {"#", "Name", "Formula", "Weight", "Query"};
        return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const RecordInfo& r = rows_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            switch (index.column()) {
            case ColNumber: return QVariant::fromValue<qlonglong>(r.index);
            case ColName: return r.name;
            case ColFormula: return r.good ? r.formula : QStringLiteral("bad: ") + r.problem;
            case ColWeight: return r.good ? QString::number(r.weight, 'f', 2) : QString();
            case ColQuery: return r.match == 1 ? QStringLiteral("\u2713") : QString();
            default: return {};
            }
        }
        if (role == Qt::ForegroundRole && !r.good) return QColor(180, 0, 0);
        if (role == Qt::BackgroundRole && r.match == 1) return QColor(215, 235, 255);
        if (role == Qt::ToolTipRole && !r.good)
            return tr("Record %1 (line %2) could not be read: %3").arg(r.index).arg(r.line).arg(r.problem);
        if (role == Qt::TextAlignmentRole && (index.column() == ColNumber || index.column() == ColWeight))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    void clear() {
        beginResetModel();
        rows_.clear();
        endResetModel();
    }
    void append(std::vector<RecordInfo>&& batch) {
        if (batch.empty()) return;
        const int first = rowCount();
        beginInsertRows({}, first, first + static_cast<int>(batch.size()) - 1);
        for (auto& r : batch) rows_.push_back(std::move(r));
        endInsertRows();
    }
    const RecordInfo* at(int row) const {
        return row >= 0 && row < rowCount() ? &rows_[static_cast<std::size_t>(row)] : nullptr;
    }

private:
    std::vector<RecordInfo> rows_;
};

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("qel-view"));
    model_ = new RecordModel(this);
    table_ = new QTableView;
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setSectionResizeMode(RecordModel::ColName, QHeaderView::Stretch);
    table_->setColumnWidth(RecordModel::ColNumber, 56);
    table_->setColumnWidth(RecordModel::ColFormula, 150);
    table_->setColumnWidth(RecordModel::ColWeight, 70);
    table_->setColumnWidth(RecordModel::ColQuery, 48);
    table_->setAlternatingRowColors(true);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                if (cur.isValid() && cur.row() != current_) showRecord(cur.row());
            });

    graph_ = new ChemGraphWidget;
    graph_->chemGraph().SetColorBakG(clWhite);
    graph_->chemGraph().SetMolColor(clBlack);
    graph_->chemGraph().SetFrameStyle(static_cast<TFrameStyle>(0));
    graph_->chemGraph().SetDispMode(dmHeteroOnly);
    {
        TDepictOptions options = graph_->chemGraph().DepictOptions();
        options.HideExplicitHydrogens = !showHydrogens_;
        graph_->chemGraph().SetDepictOptions(options);
    }
    TFont font = graph_->chemGraph().Font();
    font.Size = 10;
    graph_->chemGraph().SetFont(font);
    graph_->chemGraph().SetMaxbondleng(40);
    formula_ = new MolFormWidget;
    QFont big = formula_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    formula_->setFont(big);
    formula_->molForm().Clear();
    title_ = new QLabel;
    title_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont tf = title_->font();
    tf.setBold(true);
    title_->setFont(tf);
    recordLabel_ = new QLabel;

    auto* prev = new QPushButton(tr("\u25C0 Previous"));
    auto* next = new QPushButton(tr("Next \u25B6"));
    prev->setToolTip(tr("Previous record (Page Up)"));
    next->setToolTip(tr("Next record (Page Down)"));
    connect(prev, &QPushButton::clicked, this, &MainWindow::previousRecord);
    connect(next, &QPushButton::clicked, this, &MainWindow::nextRecord);
    auto* top = new QHBoxLayout;
    top->addWidget(title_, 1);
    top->addWidget(recordLabel_);
    top->addWidget(prev);
    top->addWidget(next);
    auto* right = new QWidget;
    auto* rl = new QVBoxLayout(right);
    rl->addLayout(top);
    rl->addWidget(graph_, 1);
    rl->addWidget(formula_);

    auto* split = new QSplitter;
    split->addWidget(table_);
    split->addWidget(right);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({480, 620});
    setCentralWidget(split);

    progress_ = new QProgressBar;
    progress_->setMaximumWidth(180);
    progress_->setVisible(false);
    statusBar()->addPermanentWidget(progress_);
    status_ = new QLabel;
    statusBar()->addWidget(status_, 1);
    connect(graph_, &ChemGraphWidget::atomHovered, this, &MainWindow::onHover);
    connect(graph_, &ChemGraphWidget::ringHovered, this, [this](QList<int> atoms) {
        hoverRing_ = atoms;
        updateStatus();
    });
    connect(graph_, &ChemGraphWidget::chainHovered, this, [this](QList<int> atoms) {
        hoverChain_ = atoms;
        updateStatus();
    });
    buildMenus();
    resize(1100, 680);
}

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
    file->addAction(tr("&Export picture..."), QKeySequence(tr("Ctrl+E")), this, [this] {
        const QString p = QFileDialog::getSaveFileName(this, tr("Export structure"), QString(),
                                                       tr("PNG image (*.png);;SVG drawing (*.svg)"));
        if (!p.isEmpty()) exportPicture(p);
    });
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, &QWidget::close);
    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    edit->addAction(tr("Find by &mass..."), QKeySequence(tr("Ctrl+M")), this, [this] {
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
    go->addAction(tr("&First record"), QKeySequence(Qt::CTRL | Qt::Key_Home), this, [this] { showRecord(0); });
    go->addAction(tr("&Last record"), QKeySequence(Qt::CTRL | Qt::Key_End), this,
                  [this] { showRecord(recordCount() - 1); });
}

FindMassDialog* MainWindow::findMassDialog() {
    if (findDialog_ == nullptr) findDialog_ = new FindMassDialog(this);
    return findDialog_;
}

void MainWindow::fail(const QString& message) {
    lastError_ = message;
    statusBar()->showMessage(message);
    if (!quiet_) QMessageBox::warning(this, tr("qel-view"), message);
}

bool MainWindow::openFile(const QString& path) {
    std::ifstream probe(path.toStdString(), std::ios::binary);
    if (!probe) {
        fail(tr("Cannot open %1").arg(path));
        return false;
    }
    stopScan();
    path_ = path;
    lastError_.clear();
    model_->clear();
    current_ = -1;
    graph_->chemGraph().Structure().Clear();
    formula_->molForm().Clear();
    title_->clear();
    setWindowTitle(QStringLiteral("%1 - qel-view").arg(QFileInfo(path).fileName()));
    startScan();
    return true;
}

bool MainWindow::loadQuery(const QString& path) {
    auto q = std::make_shared<TCTab>();
    std::string error;
    if (!ReadRecordAt(path.toStdString(), 0, StructureFormat::Unknown, *q, error) ||
        q->AtomsInTable() == 0) {
        fail(tr("Cannot use %1 as a query: %2")
                 .arg(path, error.empty() ? tr("no atoms") : QString::fromStdString(error)));
        return false;
    }
    query_ = q;
    queryName_ = QFileInfo(path).fileName();
    if (!path_.isEmpty()) {
        const int keep = current_;
        stopScan();
        model_->clear();
        current_ = -1;
        startScan();
        if (keep >= 0) QMetaObject::invokeMethod(this, [this, keep] { showRecord(keep); }, Qt::QueuedConnection);
    }
    return true;
}

void MainWindow::stopScan() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    cancel_ = false;
    scanning_ = false;
    ++generation_;
    progress_->setVisible(false);
}

void MainWindow::startScan() {
    const int gen = ++generation_;
    const std::string path = path_.toStdString();
    const auto total = static_cast<qint64>(QFileInfo(path_).size());
    std::shared_ptr<const TCTab> query = query_;
    scanning_ = true;
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->setVisible(true);
    statusBar()->showMessage(tr("Reading %1...").arg(QFileInfo(path_).fileName()));
    worker_ = std::thread([this, gen, path, total, query] {
        std::vector<RecordInfo> batch;
        StructureFormat format = StructureFormat::Unknown;
        auto last = std::chrono::steady_clock::now();
        const auto flush = [&](bool done, const std::string& error, std::int64_t bytes) {
            QMetaObject::invokeMethod(
                this,
                [this, gen, done, error, bytes, total, format, rows = std::move(batch)]() mutable {
                    if (gen != generation_) return;
                    format_ = format;
                    model_->append(std::move(rows));
                    if (current_ < 0 && model_->rowCount() > startRow_) showRecord(startRow_);
                    if (done && current_ < 0 && model_->rowCount() > 0) showRecord(model_->rowCount() - 1);
                    if (total > 0) progress_->setValue(static_cast<int>(1000.0 * bytes / total));
                    if (done) {
                        scanning_ = false;
                        progress_->setVisible(false);
                        refreshRecordLabel();
                        if (!error.empty()) fail(tr("%1: %2").arg(path_, QString::fromStdString(error)));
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
                if (cancel_) return false;
                if (query) info.match = info.good && ContainsQuery(tab, *query) ? 1 : 0;
                batch.push_back(std::move(info));
                if (batch.size() >= 4000 || std::chrono::steady_clock::now() - last > std::chrono::milliseconds(150))
                    flush(false, {}, bytes);
                return true;
            },
            [&](std::int64_t b) { bytes = b; }, &format);
        if (!cancel_) flush(true, error, bytes);
    });
}

int MainWindow::recordCount() const { return model_->rowCount(); }

const RecordInfo* MainWindow::record(int row) const { return model_->at(row); }

void MainWindow::showRecord(int row) {
    const RecordInfo* r = model_->at(row);
    if (r == nullptr) return;
    current_ = row;
    if (table_->currentIndex().row() != row) table_->setCurrentIndex(model_->index(row, 0));
    table_->scrollTo(model_->index(row, 0));
    std::string error;
    TCTab tab;
    const bool ok = ReadRecordAt(path_.toStdString(), r->offset, format_, tab, error);
    if (ok) graph_->chemGraph().Structure().CopyFrom(tab);
    else graph_->chemGraph().Structure().Clear();
    recordProblem_ = ok ? QString() : (r->problem.isEmpty() ? QString::fromStdString(error) : r->problem);
    TFormulaRec f;
    if (ok && tab.CalcMolecularFormula(f)) formula_->setFormula(f);
    else formula_->molForm().Clear();
    formula_->update();
    std::vector<int> matched;
    QList<int> marks;
    if (ok && query_ && ContainsQuery(tab, *query_, &matched)) marks = QList<int>(matched.begin(), matched.end());
    graph_->setMatchHighlight(marks);
    title_->setText(r->name.isEmpty() ? tr("(no name)") : r->name);
    refreshRecordLabel();
    updateStatus();
}

QString MainWindow::statusText() const { return status_->text(); }

void MainWindow::refreshRecordLabel() {
    const RecordInfo* r = model_->at(current_);
    recordLabel_->setText(r == nullptr ? QString()
                                       : tr("record %1 of %2%3").arg(r->index).arg(recordCount()).arg(scanning_ ? "+" : ""));
}

void MainWindow::setShowHydrogens(bool on) {
    if (on == showHydrogens_) return;
    showHydrogens_ = on;
    // The picture leaves them out; the structure and its atom numbers stay those of the file.
    TDepictOptions options = graph_->chemGraph().DepictOptions();
    options.HideExplicitHydrogens = !on;
    graph_->chemGraph().SetDepictOptions(options);
}

void MainWindow::nextRecord() {
    if (current_ + 1 < recordCount()) showRecord(current_ + 1);
}

void MainWindow::previousRecord() {
    if (current_ > 0) showRecord(current_ - 1);
}

void MainWindow::onHover(int atom) {
    hoverAtom_ = atom;
    updateStatus();
}

void MainWindow::updateStatus() {
    const RecordInfo* r = model_->at(current_);
    QString msg;
    if (r != nullptr && !r->good) {
        msg = tr("Record %1 could not be read: %2").arg(r->index).arg(recordProblem_);
    } else if (hoverAtom_ > 0) {
        const TCTab& tab = graph_->chemGraph().Structure();
        const CTElem& e = tab.AtomRef(hoverAtom_);
        msg = tr("Atom %1: %2").arg(hoverAtom_).arg(QString::fromStdString(CElemSymb(e.AtNum)));
        if (e.Charge != 0)
            msg += tr(", charge %1%2").arg(e.Charge > 0 ? "+" : "").arg(int(e.Charge));
        if (e.AtWeight != 0 && e.AtWeight != IntAtWeight(e.AtNum)) msg += tr(", mass %1").arg(e.AtWeight);
        const auto join = [](const QList<int>& atoms) {
            QStringList s;
            for (const int a : atoms) s << QString::number(a);
            return s.join(QLatin1Char('-'));
        };
        if (!hoverRing_.isEmpty())
            msg += tr("  |  in a %1-membered ring: %2").arg(hoverRing_.size()).arg(join(hoverRing_));
        else if (!hoverChain_.isEmpty())
            msg += tr("  |  chain of %1 atom(s): %2").arg(hoverChain_.size()).arg(join(hoverChain_));
    } else if (!hoverRing_.isEmpty()) {
        msg = tr("%1-membered ring").arg(hoverRing_.size());
    } else if (scanning_) {
        msg = tr("Reading... %1 records so far").arg(recordCount());
    } else if (!path_.isEmpty()) {
        msg = tr("%1 records").arg(recordCount());
        if (query_) msg += tr("; query %1").arg(queryName_);
    }
    status_->setText(msg);
}

bool MainWindow::exportPicture(const QString& path) {
    TChemGraph& g = graph_->chemGraph();
    const int w = std::max(g.Width(), 16);
    const int h = std::max(g.Height(), 16);
    try {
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
        fail(tr("Cannot write %1: %2").arg(path, QString::fromUtf8(e.what())));
        return false;
    }
    statusBar()->showMessage(tr("Wrote %1").arg(path));
    return true;
}

}  // namespace qel::view
