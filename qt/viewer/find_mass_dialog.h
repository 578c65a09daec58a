// Edit > Find by mass: formulas whose mass fits a target within a tolerance, from element ranges.
#pragma once

#include <QDialog>
#include <QStringList>

#include <string>
#include <vector>

#include <qel/formula.h>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qel::view {

// Element ranges as typed: "C0-10, H0-22 O0-5" (a bare count "N3" means 0..3). False with
// Error set on a bad part; at most 20 elements.
bool ParseElementRanges(const std::string& Text, TFormulaRec& Lower, TFormulaRec& Upper,
                        std::string& Error);

class FindMassDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindMassDialog(QWidget* parent = nullptr);

    void setTarget(double mass);
    void setTolerance(double tol);
    void setElements(const QString& ranges);
    void setExact(bool exact);
    // Runs the search and fills the list; the formulas found, in Hill order.
    QStringList search();
    QStringList results() const;

private:
    QDoubleSpinBox* FTarget;
    QDoubleSpinBox* FTolerance;
    QLineEdit* FElements;
    QCheckBox* FExact;
    QCheckBox* FCheck;
    QListWidget* FList;
    QLabel* FStatus;
};

}  // namespace qel::view
