/*
 * Searches for molecular formulas whose mass matches a measured value, and lists them in a dialog.
 * The constructor builds the input widgets and wires the Find button to search(). The setters only
 * change those widgets, so a caller can fill the fields before showing the dialog or calling
 * search() directly. search() parses the element ranges, then runs either the nominal
 * PlainMassSearch or the accurate MassSearch with a parsed ion type. It fills the list with
 * display text, keeps each Hill formula under Qt::UserRole, and puts a count in the status label;
 * results() reads those stored formulas back.
 */
#include "find_mass_dialog.h"

#include <qel/formula.h>
#include <qel/mass_spec.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

namespace qel::view {

namespace {
// Enough for any sensible search; a wider one stops with a message instead of freezing.
constexpr std::uint64_t kMaxSteps = 200'000'000;
// The same three limits go to both kinds of search, as MaxSteps, MaxCandidates and MaxSeconds.
// When a search ends with any status other than Complete, search() adds the library's message
// after the formula count.
constexpr std::size_t kMaxResults = 2000;
constexpr double kMaxSeconds = 10.0;
}  // namespace

FindMassDialog::FindMassDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Find formulas by mass"));
    FTarget = new QDoubleSpinBox;
    FTarget->setRange(0, 100000);
    FTarget->setDecimals(5);
    FTarget->setValue(195.0877);
    FIon = new QComboBox;
    FIon->setEditable(true);
    // The combo box is editable, so any text can be typed here; it is parsed only in search(), and
    // a bad entry is reported in the status label at that point.
    for (const std::string& name : CommonIonTypes()) FIon->addItem(QString::fromStdString(name));
    FIon->setCurrentText(QStringLiteral("[M+H]+"));
    FIon->setToolTip(tr("M for a neutral mass, or an ion such as [M+H]+, [M-H]-, [M+2H]2+"));
    FPpm = new QDoubleSpinBox;
    FPpm->setRange(0.01, 1000);
    FPpm->setDecimals(2);
    FPpm->setValue(5);
    FPpm->setSuffix(tr(" ppm"));
    // The text must follow the ParseElementRanges grammar; a parse error is reported only when
    // Find is pressed, with a 1-based character position.
    FElements = new QLineEdit(QStringLiteral("C0-30 H0-60 N0-5 O0-10"));
    FElements->setToolTip(
        tr("Element ranges: C0-30 H0-60, C30 (0 to 30), CHNOS (the mass decides), 13C0-2"));
    // When unchecked, search() ignores the ion type and the ppm tolerance and treats the target as
    // a nominal mass.
    FExact = new QCheckBox(tr("Accurate mass; off: nominal mass (plain search, no ion)"));
    FExact->setChecked(true);
    FRules = new QCheckBox(tr("Apply the chemical rules (counts, RDBE, electron parity, ratios)"));
    FRules->setChecked(true);
    FList = new QListWidget;
    FStatus = new QLabel;
    FStatus->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(tr("Measured m/z"), FTarget);
    form->addRow(tr("Ion type"), FIon);
    form->addRow(tr("Tolerance"), FPpm);
    form->addRow(tr("Elements"), FElements);
    form->addRow(FExact);
    form->addRow(FRules);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* find = buttons->addButton(tr("Find"), QDialogButtonBox::ActionRole);
    find->setDefault(true);
    // The list returned by search() is dropped here; the list widget and the status label already
    // show the result.
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    // Find has ActionRole, so only Close emits rejected and closes the dialog; Find leaves it
    // open.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FList, 1);
    layout->addWidget(FStatus);
    layout->addWidget(buttons);
    resize(460, 520);
}

void FindMassDialog::setTarget(double mz) { FTarget->setValue(mz); }
void FindMassDialog::setPpm(double ppm) { FPpm->setValue(ppm); }
void FindMassDialog::setIon(const QString& ion) { FIon->setCurrentText(ion); }
void FindMassDialog::setElements(const QString& ranges) { FElements->setText(ranges); }
void FindMassDialog::setExact(bool exact) { FExact->setChecked(exact); }
void FindMassDialog::setRules(bool on) { FRules->setChecked(on); }
QString FindMassDialog::status() const { return FStatus->text(); }

// Reads the Hill formula stored under Qt::UserRole rather than the visible text, which also
// carries mass and error columns; the order is the list order.
QStringList FindMassDialog::results() const {
    QStringList out;
    for (int i = 0; i < FList->count(); ++i) out << FList->item(i)->data(Qt::UserRole).toString();
    return out;
}

QStringList FindMassDialog::search() {
    // The list is cleared before any early return, so after a parse error results() is empty.
    FList->clear();
    std::vector<TElementRange> ranges;
    TElementRangeError rangeError;
    if (!ParseElementRanges(FElements->text().toStdString(), ranges, &rangeError)) {
        // Position is 0-based, hence the +1: an error at the first character reads "character 1".
        FStatus->setText(tr("Elements, at character %1: %2")
                             .arg(rangeError.Position + 1)
                             .arg(QString::fromStdString(rangeError.Message)));
        return {};
    }
    QStringList names;
    // Keeps the list and the returned names in step: each item stores its Hill formula under
    // Qt::UserRole and the same string goes into names, so results() matches what search()
    // returned.
    auto add = [&](const QString& hill, const QString& text) {
        auto* item = new QListWidgetItem(text);
        item->setData(Qt::UserRole, hill);
        FList->addItem(item);
        names << hill;
    };
    TMassSearchStatus status = TMassSearchStatus::Complete;
    std::string message;
    if (!FExact->isChecked()) {
        TPlainSearchParams p;
        p.Mass = FTarget->value();
        // The nominal search takes no ion and no ppm tolerance; the rules box maps to Check.
        p.Nominal = true;
        p.Check = FRules->isChecked();
        p.Elements = ranges;
        p.MaxSteps = kMaxSteps;
        p.MaxCandidates = kMaxResults;
        p.MaxSeconds = kMaxSeconds;
        const TPlainSearchResult r = PlainMassSearch(p);
        for (const TFormulaRec& f : r.Formulas) {
            const QString hill = QString::fromStdString(HillFormula(f));
            // The row shows the Hill formula, a tab, then the nominal weight of that formula.
            add(hill, QStringLiteral("%1\t%2").arg(hill).arg(NominalFormulaWeight(f)));
        }
        status = r.Status;
        message = r.Message;
    } else {
        TMassSearchParams p;
        p.Mz = FTarget->value();
        p.Ppm = FPpm->value();
        std::string why;
        // The ion text is trimmed before parsing; on failure the parser's reason becomes the
        // status and no search runs.
        if (!ParseIonType(FIon->currentText().trimmed().toStdString(), p.Ion, &why)) {
            FStatus->setText(QString::fromStdString(why));
            return {};
        }
        p.Elements = ranges;
        // Only an unchecked box changes the rules; when checked, p.Rules keeps the defaults of
        // TMassSearchParams.
        if (!FRules->isChecked()) p.Rules.Enabled = 0;
        p.MaxSteps = kMaxSteps;
        p.MaxCandidates = kMaxResults;
        p.MaxSeconds = kMaxSeconds;
        const TMassSearchResult r = MassSearch(p);
        for (const TMassCandidate& c : r.Candidates) {
            const QString hill = QString::fromStdString(c.Hill);
            // Shows m/z with 5 decimals, the error with 2 and RDBE with 1, after a tab, in the
            // order MassSearch returned.
            add(hill, QStringLiteral("%1\tm/z %2  %3 ppm  RDBE %4")
                          .arg(hill)
                          .arg(c.Mz, 0, 'f', 5)
                          .arg(c.ErrorPpm, 0, 'f', 2)
                          .arg(c.Rdbe, 0, 'f', 1));
        }
        status = r.Status;
        message = r.Message;
    }
    // %n picks the plural form from the count; with a limit hit, the status reads, for example,
    // "12 formula(s) - " followed by the library's message.
    QString msg = tr("%n formula(s)", nullptr, static_cast<int>(names.size()));
    if (status != TMassSearchStatus::Complete)
        msg += QStringLiteral(" - ") + QString::fromStdString(message);
    FStatus->setText(msg);
    return names;
}

}  // namespace qel::view
