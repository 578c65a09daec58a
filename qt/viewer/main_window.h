// The viewer's main window: the record list beside the structure and its formula.
#pragma once

#include <QMainWindow>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <qel/ctab.h>
#include <qel/qt.h>

#include "record_source.h"

class QAction;
class QLabel;
class QProgressBar;
class QTableView;

namespace qel::view {

class RecordModel;
class FindMassDialog;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Starts reading a file in the background; false (with a message box unless quiet) when it
    // cannot be opened at all.
    bool openFile(const QString& path);
    // Takes a structure file, else SMILES or SMARTS text, as the substructure query and marks
    // the records that contain it (bond orders compared, aromatic rings in any Kekule form).
    bool loadQuery(const QString& path);
    bool loading() const noexcept { return FScanning; }
    QString lastError() const { return FLastError; }
    // The hover and record line of the status bar.
    QString statusText() const;

    int recordCount() const;
    int currentRecord() const noexcept { return FCurrent; }  // 0-based row, -1 for none
    const RecordInfo* record(int row) const;
    void showRecord(int row);
    void nextRecord();
    // The record shown first when a file is opened (0-based; the last one when the file has
    // fewer).
    void setStartRecord(int row) noexcept { FStartRow = row < 0 ? 0 : row; }
    // Hydrogen atoms of the file drawn (default) or left out of the picture (their atoms'
    // labels count them; atom numbers stay those of the file).
    void setShowHydrogens(bool on);
    void previousRecord();

    ChemGraphWidget* graphWidget() const noexcept { return FGraph; }
    MolFormWidget* formulaWidget() const noexcept { return FFormula; }
    FindMassDialog* findMassDialog();
    bool exportPicture(const QString& path);

    // Errors go to message boxes unless quiet (tests, batch use).
    void setQuiet(bool quiet) noexcept { FQuiet = quiet; }

private:
    void buildMenus();
    void startScan();
    void stopScan();
    void fail(const QString& message);
    void onHover(int atom);
    void updateStatus();
    void refreshRecordLabel();

    RecordModel* FModel;
    QTableView* FTable;
    ChemGraphWidget* FGraph;
    MolFormWidget* FFormula;
    QLabel* FTitle;
    QLabel* FRecordLabel;
    QLabel* FStatus;
    QProgressBar* FProgress;
    FindMassDialog* FFindDialog = nullptr;

    QString FPath;
    StructureFormat FFormat = StructureFormat::Unknown;  // of the file shown
    std::shared_ptr<const qel::Query> FQuery;
    QString FQueryName;
    std::thread FWorker;
    std::atomic<bool> FCancel{false};
    int FGeneration = 0;
    bool FScanning = false;
    int FCurrent = -1;
    QString FLastError;
    QString FRecordProblem;
    bool FQuiet = false;
    bool FShowHydrogens = true;
    int FStartRow = 0;
    int FHoverAtom = 0;
    QList<int> FHoverRing;
    QList<int> FHoverChain;
};

}  // namespace qel::view
