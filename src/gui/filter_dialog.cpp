/*
 * Runs a dialog where the user picks a report column and types or chooses a value for it. The
 * value list is loaded from the ViewController only when the value drop-down opens. Each change
 * calls UpdateOk, so OK is enabled only while both boxes show text.
 */
#include "filter_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/view/view_controller.h"
#include "qt_text.h"

namespace orrindale::gui {

namespace {

// Shows the wait cursor and the waiting indicator until the end of the scope, also on errors.
class WaitingState {
  public:
    explicit WaitingState(QWidget* indicator) : indicator_(indicator) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        indicator_->show();
    }
    ~WaitingState() {
        indicator_->hide();
        QApplication::restoreOverrideCursor();
    }
    WaitingState(const WaitingState&) = delete;
    WaitingState& operator=(const WaitingState&) = delete;

  private:
    QWidget* indicator_;
};

}  // namespace

// A range of 0 to 0 turns the bar into an endless busy animation. Keeping its size when hidden
// stops the box beside it from widening and shrinking each time it is shown.
void SetUpWaitingIndicator(QProgressBar* indicator) {
    indicator->setObjectName(QStringLiteral("imgWaiting"));
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedSize(48, 12);
    QSizePolicy keepPlace = indicator->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    indicator->setSizePolicy(keepPlace);
    indicator->hide();
}

void ReplaceDropDownItems(QComboBox* box, const std::vector<std::string>& values, const QString& typed) {
    QStringList items;
    items.reserve(static_cast<qsizetype>(values.size()));
    for (const std::string& value : values) items << ToQ(value);
    // Signals stay blocked while the items are replaced, so clearing and refilling fire no index
    // or text change. Callers must update any dependent state themselves afterwards.
    box->blockSignals(true);
    box->clear();
    box->addItems(items);
    // No item is left selected, and the text the user had typed is put back, so a refill never
    // alters the value.
    box->setCurrentIndex(-1);
    box->setEditText(typed);
    box->blockSignals(false);
}

void DropDownComboBox::showPopup() {
    // Emitted before the list opens, so a connected slot can fill the items the popup will show.
    emit aboutToDropDown();
    QComboBox::showPopup();
}

FilterDialog::FilterDialog(ViewController& controller, QWidget* parent)
    : QDialog(parent),
      controller_(controller),
      cboColumn_(new QComboBox(this)),
      cboValue_(new DropDownComboBox(this)),
      imgWaiting_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("frmDefineFilter"));
    setWindowTitle(QStringLiteral("Define Filter"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    cboColumn_->setObjectName(QStringLiteral("cboColumn"));
    cboColumn_->setMinimumWidth(220);
    // Column 1 is not offered, and each item keeps its column number as data. For example, with 4
    // columns the items hold 2, 3 and 4.
    for (int col = 2; col <= controller_.ColumnCount(); ++col)
        cboColumn_->addItem(ToQ(controller_.GetColumnHeading(col)), col);
    cboColumn_->setCurrentIndex(-1);

    cboValue_->setObjectName(QStringLiteral("cboValue"));
    cboValue_->setEditable(true);
    cboValue_->setInsertPolicy(QComboBox::NoInsert);
    cboValue_->setCompleter(nullptr);
    cboValue_->setMinimumWidth(220);
    cboValue_->setMaxVisibleItems(20);
    cboValue_->setEnabled(false);

    SetUpWaitingIndicator(imgWaiting_);

    auto* buttons = new QDialogButtonBox(this);
    btnOK_ = buttons->addButton(QDialogButtonBox::Ok);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // Accepts only while OK is enabled, that is, while both boxes hold text.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (btnOK_->isEnabled()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(cboValue_, 1);
    valueRow->addWidget(imgWaiting_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Column:"), cboColumn_);
    form->addRow(QStringLiteral("Value:"), valueRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cboColumn_, &QComboBox::currentIndexChanged, this, &FilterDialog::ColumnChosen);
    connect(cboValue_, &DropDownComboBox::aboutToDropDown, this, &FilterDialog::FillValues);
    connect(cboValue_, &QComboBox::currentTextChanged, this, &FilterDialog::UpdateOk);
    UpdateOk();
}

QString FilterDialog::Value() const {
    return cboValue_->currentText();
}

void FilterDialog::ColumnChosen(int index) {
    // An index of -1 means no column is chosen and gives 0, which FillValues treats as nothing to
    // load.
    column_ = index >= 0 ? cboColumn_->itemData(index).toInt() : 0;
    if (column_ > 0) cboValue_->setEnabled(true);
    UpdateOk();
}

void FilterDialog::FillValues() {
    if (column_ <= 0) return;
    // Saved first, because clearing the items also clears the edit text.
    QString typed = cboValue_->currentText();
    std::vector<std::string> values;
    {
        WaitingState waiting(imgWaiting_);
        values = controller_.GetDistinctValues(column_);
    }
    ReplaceDropDownItems(cboValue_, values, typed);
    // Needed because the refill ran with signals blocked, so currentTextChanged did not call
    // UpdateOk.
    UpdateOk();
}

void FilterDialog::UpdateOk() {
    btnOK_->setEnabled(!cboColumn_->currentText().isEmpty() && !cboValue_->currentText().isEmpty());
}

}  // namespace orrindale::gui
