// Edit > Find by mass: the formulas that explain a measured m/z, through the library's
// accurate-mass search (ion type, tolerance in ppm, element ranges in the library's grammar,
// chemical rules), ranked by mass error; or the plain nominal-mass search on request.
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace qel::view {

class FindMassDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FindMassDialog(QWidget* parent = nullptr);

    void setTarget(double mz);
    void setPpm(double ppm);
    void setIon(const QString& ion);
    void setElements(const QString& ranges);
    // Off: the plain search by whole mass numbers, in its visiting order.
    void setExact(bool exact);
    void setRules(bool on);
    // Runs the search and fills the list; the formulas found in Hill form, best first.
    QStringList search();
    QStringList results() const;
    QString status() const;

  private:
    QDoubleSpinBox* FTarget;
    QComboBox* FIon;
    QDoubleSpinBox* FPpm;
    QLineEdit* FElements;
    QCheckBox* FExact;
    QCheckBox* FRules;
    QListWidget* FList;
    QLabel* FStatus;
};

}  // namespace qel::view
