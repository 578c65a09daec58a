#include "find_mass_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <qel/elements.h>
#include <qel/molform.h>

namespace qel::view {

namespace {
// Enough for any sensible search; a wider one stops with a message instead of freezing.
constexpr std::uint64_t kMaxSteps = 20'000'000;
constexpr std::size_t kMaxResults = 2000;
}  // namespace

bool ParseElementRanges(const std::string& Text, TFormulaRec& Lower, TFormulaRec& Upper,
                        std::string& Error) {
    Lower = {};
    Upper = {};
    static const QRegularExpression part(QStringLiteral("^([A-Za-z][a-z]?)(\\d{1,3})(?:-(\\d{1,3}))?$"));
    const QStringList parts =
        QString::fromStdString(Text).split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        Error = "no elements given";
        return false;
    }
    for (const QString& p : parts) {
        const auto m = part.match(p);
        if (!m.hasMatch()) {
            Error = "cannot read '" + p.toStdString() + "' (write e.g. C0-10)";
            return false;
        }
        const std::int32_t z = AtomicNumber(m.captured(1).toStdString());
        if (z < 1 || z > 103) {
            Error = "unknown element '" + m.captured(1).toStdString() + "'";
            return false;
        }
        int lo = m.captured(2).toInt();
        int hi = lo;
        if (m.captured(3).isEmpty()) lo = 0;
        else hi = m.captured(3).toInt();
        if (lo > hi || hi > 255) {
            Error = "bad range in '" + p.toStdString() + "' (0..255, low to high)";
            return false;
        }
        if (Lower.NumAtoms >= MaxFormulaEntries) {
            Error = "at most 20 elements";
            return false;
        }
        const std::int32_t i = ++Lower.NumAtoms;
        Upper.NumAtoms = i;
        Lower.AtNum[i] = Upper.AtNum[i] = static_cast<std::uint8_t>(z);
        Lower.AtWgt[i] = Upper.AtWgt[i] = static_cast<std::uint8_t>(IntAtWeight(z));
        Lower.AtCnt[i] = static_cast<std::uint8_t>(lo);
        Upper.AtCnt[i] = static_cast<std::uint8_t>(hi);
    }
    return true;
}

FindMassDialog::FindMassDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Find formulas by mass"));
    FTarget = new QDoubleSpinBox;
    FTarget->setRange(0, 10000);
    FTarget->setDecimals(4);
    FTarget->setValue(46.0419);
    FTolerance = new QDoubleSpinBox;
    FTolerance->setRange(0, 100);
    FTolerance->setDecimals(4);
    FTolerance->setSingleStep(0.001);
    FTolerance->setValue(0.005);
    FElements = new QLineEdit(QStringLiteral("C0-30 H0-60 N0-5 O0-10"));
    FElements->setToolTip(tr("Element ranges, e.g. C0-10 H0-22 O0-5"));
    FExact = new QCheckBox(tr("Exact (monoisotopic) mass; off: nominal mass"));
    FExact->setChecked(true);
    FCheck = new QCheckBox(tr("Only formulas that can form a molecule (valence check)"));
    FCheck->setChecked(true);
    FList = new QListWidget;
    FStatus = new QLabel;
    auto* form = new QFormLayout;
    form->addRow(tr("Target mass"), FTarget);
    form->addRow(tr("Tolerance"), FTolerance);
    form->addRow(tr("Elements"), FElements);
    form->addRow(FExact);
    form->addRow(FCheck);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* find = buttons->addButton(tr("Find"), QDialogButtonBox::ActionRole);
    find->setDefault(true);
    connect(find, &QPushButton::clicked, this, [this] { search(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(FList, 1);
    layout->addWidget(FStatus);
    layout->addWidget(buttons);
    resize(420, 480);
}

void FindMassDialog::setTarget(double mass) { FTarget->setValue(mass); }
void FindMassDialog::setTolerance(double tol) { FTolerance->setValue(tol); }
void FindMassDialog::setElements(const QString& ranges) { FElements->setText(ranges); }
void FindMassDialog::setExact(bool exact) { FExact->setChecked(exact); }

QStringList FindMassDialog::results() const {
    QStringList out;
    for (int i = 0; i < FList->count(); ++i) out << FList->item(i)->data(Qt::UserRole).toString();
    return out;
}

QStringList FindMassDialog::search() {
    FList->clear();
    TFormulaRec lo;
    TFormulaRec hi;
    std::string error;
    if (!ParseElementRanges(FElements->text().toStdString(), lo, hi, error)) {
        FStatus->setText(tr("Elements: %1").arg(QString::fromStdString(error)));
        return {};
    }
    TMolForm form;
    form.SetSearchParams(TFormulaSearchParams{.Prune = true, .MaxSteps = kMaxSteps});
    const bool exact = FExact->isChecked();
    if (!form.InitFindFormula(FTarget->value(), FTolerance->value(), lo, hi)) {
        FStatus->setText(tr("The search cannot start with these bounds."));
        return {};
    }
    const auto found = FindAllFormulas(form, !exact, FCheck->isChecked(), kMaxResults);
    QStringList names;
    for (const TFormulaRec& f : found) {
        TMolForm one;
        one.SetFormula(f);
        const QString hill = QString::fromStdString(HillFormula(f));
        const double mass = exact ? one.ExactMolWgt() : one.NominalMolWgt();
        auto* item = new QListWidgetItem(QStringLiteral("%1\t%2  (%3%4)")
                                             .arg(hill)
                                             .arg(mass, 0, 'f', exact ? 4 : 0)
                                             .arg(mass - FTarget->value() >= 0 ? "+" : "")
                                             .arg(mass - FTarget->value(), 0, 'f', 4));
        item->setData(Qt::UserRole, hill);
        FList->addItem(item);
        names << hill;
    }
    QString msg = tr("%n formula(s)", nullptr, static_cast<int>(found.size()));
    if (form.SearchStopped()) msg += tr(" - search stopped early: narrow the element ranges");
    else if (found.size() >= kMaxResults) msg += tr(" (first %1 shown)").arg(kMaxResults);
    FStatus->setText(msg);
    return names;
}

}  // namespace qel::view
