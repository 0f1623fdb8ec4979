/*
 * Runs the Define Filter dialog, plus two helpers that other drop-downs can share: one prepares a
 * busy bar, the other quietly refills an editable combo box. The column list offers the
 * controller's view columns from the second on, each item carrying its column number, and choosing
 * one enables the value box. Each time the value list is about to drop down, the chosen column's
 * distinct values are fetched from the controller under a wait cursor and swapped in, keeping what
 * the user had typed. OK is enabled only while both boxes show text.
 */
#include "gui/dialogs/filter_dialog.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "core/view/view_controller.h"
#include "gui/common/qt_text.h"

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
    // Copying is deleted so one override is never restored twice.
    WaitingState(const WaitingState&) = delete;
    WaitingState& operator=(const WaitingState&) = delete;

  private:
    QWidget* indicator_;
};

}  // namespace

void SetUpWaitingIndicator(QProgressBar* indicator) {
    indicator->setObjectName(QStringLiteral("imgWaiting"));
    // A range of 0 to 0 makes Qt draw a busy bar with no progress value.
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->setFixedSize(48, 12);
    QSizePolicy keepPlace = indicator->sizePolicy();
    // The bar keeps its width in the layout when hidden, so showing it does not shift the value
    // box.
    keepPlace.setRetainSizeWhenHidden(true);
    indicator->setSizePolicy(keepPlace);
    indicator->hide();
}

void ReplaceDropDownItems(QComboBox* box, const std::vector<std::string>& values, const QString& typed) {
    QStringList items;
    items.reserve(static_cast<qsizetype>(values.size()));
    for (const std::string& value : values) items << ToQ(value);
    // Signals stay blocked while the list is rebuilt, so clearing and re-adding fires no index or
    // text change to slots such as UpdateOk; callers must update themselves afterwards.
    box->blockSignals(true);
    box->clear();
    box->addItems(items);
    // Long values are shown whole: each has itself as its tooltip, and the list opens as wide as
    // its widest value (never wider than the screen), not as narrow as the box.
    QFontMetrics metrics(box->view()->font());
    int widest = 0;
    for (int i = 0; i < items.size(); ++i) {
        box->setItemData(i, items[i], Qt::ToolTipRole);
        widest = std::max(widest, metrics.horizontalAdvance(items[i]));
    }
    // Example: a widest value of 300 px, a 1 px frame, a 16 px scroll bar and a 6 px average
    // character give 300 + 2 + 16 + 24 = 342 px.
    int width = widest + 2 * box->view()->frameWidth() +
                box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4 * metrics.averageCharWidth();
    if (const QScreen* screen = box->screen()) width = std::min(width, screen->availableGeometry().width());
    box->view()->setMinimumWidth(width);
    // No item is selected, so the edit text is exactly what was typed rather than the first value.
    box->setCurrentIndex(-1);
    box->setEditText(typed);
    box->blockSignals(false);
}

void DropDownComboBox::showPopup() {
    // Emitted before the list opens; a slot connected in the same thread runs first, so the list
    // shows the freshly filled values.
    emit aboutToDropDown();
    QComboBox::showPopup();
}

FilterDialog::FilterDialog(ViewController& controller, QWidget* parent)
    : QDialog(parent),
      controller_(controller),
      columnCombo_(new QComboBox(this)),
      valueCombo_(new DropDownComboBox(this)),
      imgWaiting_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("frmDefineFilter"));
    setWindowTitle(QStringLiteral("Define Filter"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    columnCombo_->setObjectName(QStringLiteral("cboColumn"));
    columnCombo_->setMinimumWidth(220);
    // Column 1 is left out; each item stores its view column number as data, which ColumnChosen
    // reads back.
    for (int col = 2; col <= controller_.ColumnCount(); ++col)
        columnCombo_->addItem(ToQ(controller_.GetColumnHeading(col)), col);
    // No column is chosen at start, so the value box stays disabled and OK off.
    columnCombo_->setCurrentIndex(-1);

    valueCombo_->setObjectName(QStringLiteral("cboValue"));
    valueCombo_->setEditable(true);
    // Typed text is never added as an item nor completed from the list, so the list holds only the
    // column's values.
    valueCombo_->setInsertPolicy(QComboBox::NoInsert);
    valueCombo_->setCompleter(nullptr);
    valueCombo_->setMinimumWidth(220);
    valueCombo_->setMaxVisibleItems(20);
    valueCombo_->setEnabled(false);

    SetUpWaitingIndicator(imgWaiting_);

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = buttons->addButton(QDialogButtonBox::Ok);
    okButton_->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // The accepted signal is checked against OK's state, so both boxes must hold text.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (okButton_->isEnabled()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(valueCombo_, 1);
    valueRow->addWidget(imgWaiting_);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Column:"), columnCombo_);
    form->addRow(QStringLiteral("Value:"), valueRow);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(6);
    layout->addWidget(buttons);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(columnCombo_, &QComboBox::currentIndexChanged, this, &FilterDialog::ColumnChosen);
    connect(valueCombo_, &DropDownComboBox::aboutToDropDown, this, &FilterDialog::FillValues);
    connect(valueCombo_, &QComboBox::currentTextChanged, this, &FilterDialog::UpdateOk);
    UpdateOk();
}

QString FilterDialog::Value() const {
    return valueCombo_->currentText();
}

void FilterDialog::ColumnChosen(int index) {
    // Index -1 (no selection) gives column 0, which FillValues ignores.
    column_ = index >= 0 ? columnCombo_->itemData(index).toInt() : 0;
    // The value box is never disabled again once a column has been picked.
    if (column_ > 0) valueCombo_->setEnabled(true);
    UpdateOk();
}

void FilterDialog::FillValues() {
    if (column_ <= 0) return;
    // Saved first, because replacing the items clears the edit text.
    QString typed = valueCombo_->currentText();
    std::vector<std::string> values;
    {
        // The scope ends before the items are replaced, so the wait cursor and bar are gone by the
        // time the list fills.
        WaitingState waiting(imgWaiting_);
        values = controller_.GetDistinctValues(column_);
    }
    ReplaceDropDownItems(valueCombo_, values, typed);
    // Needed because ReplaceDropDownItems blocks the text change signal.
    UpdateOk();
}

void FilterDialog::UpdateOk() {
    okButton_->setEnabled(!columnCombo_->currentText().isEmpty() && !valueCombo_->currentText().isEmpty());
}

}  // namespace orrindale::gui
