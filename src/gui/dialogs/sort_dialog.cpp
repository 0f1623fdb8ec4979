/*
 * Edits a copy of a SortDefinition through two lists, the available columns and the ordered sort
 * columns. Each command passes the selected rows to the matching SortDefinition method, then
 * either rebuilds both lists with Fill or rewrites just the affected rows with RefreshSelected,
 * and marks the dialog edited. changed_ enables OK once anything has been edited or restored;
 * modified_ allows Store only after an edit since the last store or restore; stored_ tells the
 * caller Store was used. filling_ stays set while Fill repopulates the widgets, so the check box
 * handler and UpdateCommands ignore the signals that repopulation emits.
 */
#include "gui/dialogs/sort_dialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/common/qt_text.h"

namespace orrindale::gui {

namespace {

// A button with text gets that text in bold instead of the style's icon; either way it is 32 by 28
// pixels and drawn raised.
QToolButton* MakeButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon,
                        const QString& text = QString()) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setStatusTip(hint);
    if (text.isEmpty()) {
        button->setIcon(parent->style()->standardIcon(icon));
    } else {
        button->setText(text);
        QFont font = button->font();
        font.setBold(true);
        button->setFont(font);
    }
    button->setFixedSize(32, 28);
    button->setAutoRaise(false);
    return button;
}

}  // namespace

// okButton_, cancelButton_ and both menu actions are assigned in the body, before the final
// UpdateCommands reads them.
SortDialog::SortDialog(QWidget* parent)
    : QDialog(parent),
      availableList_(new QListWidget(this)),
      selectedList_(new QListWidget(this)),
      includeButton_(
          MakeButton(this, "btnInclude", QStringLiteral("Include in Sort"), QStyle::SP_ArrowRight)),
      excludeButton_(
          MakeButton(this, "btnExclude", QStringLiteral("Exclude from Sort"), QStyle::SP_ArrowLeft)),
      moveUpButton_(
          MakeButton(this, "btnMoveUp", QStringLiteral("Move Up in Sort Order"), QStyle::SP_ArrowUp)),
      moveDownButton_(
          MakeButton(this, "btnMoveDown", QStringLiteral("Move Down in Sort Order"), QStyle::SP_ArrowDown)),
      toggleButton_(MakeButton(this, "btnToggle", QStringLiteral("Toggle Ascending/Descending"),
                               QStyle::SP_CustomBase, QStringLiteral("+/-"))),
      freezeCheckBox_(new QCheckBox(QStringLiteral("Move Sort Columns in Grid"), this)) {
    setObjectName(QStringLiteral("frmDefineSort"));
    setWindowTitle(QStringLiteral("Set Sort Columns"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("mnuSort"));
    // The menu bar's top-level entries are plain actions, so Store and Restore run directly from
    // it.
    storeSortAction_ = menu->addAction(QStringLiteral("&Store"));
    storeSortAction_->setObjectName(QStringLiteral("mnuStore"));
    storeSortAction_->setStatusTip(QStringLiteral("Save current sort definition"));
    storeSortAction_->setToolTip(storeSortAction_->statusTip());
    restoreSortAction_ = menu->addAction(QStringLiteral("&Restore"));
    restoreSortAction_->setObjectName(QStringLiteral("mnuRestore"));
    restoreSortAction_->setStatusTip(QStringLiteral("Use last stored sort definition"));
    restoreSortAction_->setToolTip(restoreSortAction_->statusTip());

    for (QListWidget* list : {availableList_, selectedList_}) {
        // Extended selection lets Include and Exclude move several columns at once.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumSize(170, 220);
        list->setAlternatingRowColors(true);
    }
    availableList_->setObjectName(QStringLiteral("lstAvailable"));
    availableList_->setToolTip(QStringLiteral("Not included in sort"));
    selectedList_->setObjectName(QStringLiteral("lstSelected"));
    selectedList_->setToolTip(QStringLiteral("Order is significant"));
    freezeCheckBox_->setObjectName(QStringLiteral("chkFreeze"));

    auto* buttons = new QDialogButtonBox(this);
    okButton_ = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    okButton_->setObjectName(QStringLiteral("btnOK"));
    // OK is the default button but starts disabled, since changed_ is false until an edit or a
    // restore.
    okButton_->setDefault(true);
    cancelButton_ = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(includeButton_);
    middle->addWidget(excludeButton_);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addStretch(1);
    right->addWidget(moveUpButton_);
    right->addWidget(toggleButton_);
    right->addWidget(moveDownButton_);
    right->addStretch(1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Unsorted Columns"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sorted Columns"), this), 0, 2);
    grid->addWidget(availableList_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(selectedList_, 1, 2);
    grid->addLayout(right, 1, 3);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(freezeCheckBox_);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    // The menu bar sits above the grid rather than being laid out as a row inside it.
    layout->setMenuBar(menu);
    layout->addLayout(grid, 1);
    layout->addSpacing(4);
    layout->addLayout(bottom);

    connect(includeButton_, &QToolButton::clicked, this, &SortDialog::Include);
    connect(excludeButton_, &QToolButton::clicked, this, &SortDialog::Exclude);
    connect(moveUpButton_, &QToolButton::clicked, this, &SortDialog::MoveUp);
    connect(moveDownButton_, &QToolButton::clicked, this, &SortDialog::MoveDown);
    connect(toggleButton_, &QToolButton::clicked, this, &SortDialog::Toggle);
    connect(storeSortAction_, &QAction::triggered, this, &SortDialog::Store);
    connect(restoreSortAction_, &QAction::triggered, this, &SortDialog::Restore);
    // A double-click runs Include on the current selection, which the click has already set to
    // that item.
    connect(availableList_, &QListWidget::itemDoubleClicked, this, &SortDialog::Include);
    connect(selectedList_, &QListWidget::itemDoubleClicked, this, &SortDialog::Exclude);
    connect(availableList_, &QListWidget::itemSelectionChanged, this, &SortDialog::UpdateCommands);
    connect(selectedList_, &QListWidget::itemSelectionChanged, this, &SortDialog::UpdateCommands);
    connect(freezeCheckBox_, &QCheckBox::toggled, this, [this](bool on) {
        // Fill calls setChecked, which emits toggled; without this guard loading a definition
        // would count as an edit.
        if (filling_) return;
        definition_.SetFreezeColumns(on);
        Edited();
    });
    UpdateCommands();
}

void SortDialog::SetDefinition(const SortDefinition& definition) {
    definition_ = definition;
    // -1 leaves both lists with no selected row.
    Fill(-1, -1);
}

void SortDialog::SetSavedSort(std::optional<nlohmann::json> saved) {
    saved_ = std::move(saved);
    UpdateCommands();
}

// Rows are collected by ascending index, so the vector is sorted and free of duplicates.
std::vector<int> SortDialog::SelectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

void SortDialog::SelectRow(QListWidget* list, int row) {
    list->clearSelection();
    // An out-of-range row, such as the -1 callers pass for none, leaves the list with nothing
    // selected.
    if (row < 0 || row >= list->count()) return;
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void SortDialog::Fill(int availableCurrent, int selectedCurrent) {
    filling_ = true;
    availableList_->clear();
    // Available rows show the column name, while sort rows show the column's display text.
    for (const NamedSortColumn& obj : definition_.Available()) availableList_->addItem(ToQ(obj.Name()));
    selectedList_->clear();
    for (const NamedSortColumn& obj : definition_.Selected())
        selectedList_->addItem(ToQ(obj.GetDisplayText()));
    freezeCheckBox_->setChecked(definition_.FreezeColumns());
    SelectRow(availableList_, availableCurrent);
    SelectRow(selectedList_, selectedCurrent);
    // filling_ must be cleared first, because UpdateCommands returns at once while it is set.
    filling_ = false;
    UpdateCommands();
}

void SortDialog::RefreshSelected(int first, int last) {
    // Only the text of rows first to last changes; the rows must already exist in selectedList_.
    for (int i = first; i <= last; ++i)
        selectedList_->item(i)->setText(
            ToQ(definition_.Selected()[static_cast<std::size_t>(i)].GetDisplayText()));
}

void SortDialog::Edited() {
    changed_ = true;
    // An edit both enables OK and makes the new sort storable.
    modified_ = true;
    UpdateCommands();
}

void SortDialog::Include() {
    // An empty list returns before the definition is asked to include anything.
    if (availableList_->count() == 0) return;
    std::vector<int> chosen = SelectedRows(availableList_);
    // SortDefinition picks the available row to select next; Fill clears the selection if that row
    // is out of range.
    int next = definition_.Include(chosen);
    Fill(next, -1);
    availableList_->setFocus();
    Edited();
}

void SortDialog::Exclude() {
    if (selectedList_->count() == 0) return;
    std::vector<int> chosen = SelectedRows(selectedList_);
    int next = definition_.Exclude(chosen);
    Fill(-1, next);
    selectedList_->setFocus();
    Edited();
}

// With row 3 selected, a successful move rewrites rows 2 and 3 and selects row 2; several or no
// selected rows, or a refused move, change nothing.
void SortDialog::MoveUp() {
    std::vector<int> chosen = SelectedRows(selectedList_);
    if (chosen.size() != 1 || !definition_.MoveUp(chosen[0])) return;
    RefreshSelected(chosen[0] - 1, chosen[0]);
    SelectRow(selectedList_, chosen[0] - 1);
    Edited();
}

// With row 3 selected, a successful move rewrites rows 3 and 4 and selects row 4.
void SortDialog::MoveDown() {
    std::vector<int> chosen = SelectedRows(selectedList_);
    if (chosen.size() != 1 || !definition_.MoveDown(chosen[0])) return;
    RefreshSelected(chosen[0], chosen[0] + 1);
    SelectRow(selectedList_, chosen[0] + 1);
    Edited();
}

void SortDialog::Toggle() {
    std::vector<int> chosen = SelectedRows(selectedList_);
    // Toggling rewrites only the one row, so the selection stays where it was.
    if (chosen.size() != 1 || !definition_.ToggleDirection(chosen[0])) return;
    RefreshSelected(chosen[0], chosen[0]);
    Edited();
}

void SortDialog::Store() {
    // Nothing is stored with no sort columns or with no edit since the last store or restore.
    if (!modified_ || definition_.Selected().empty()) return;
    saved_ = definition_.StoreSort();
    stored_ = true;
    // modified_ clears so Store stays disabled until the next edit; changed_ is left as it was, so
    // OK stays enabled.
    modified_ = false;
    UpdateCommands();
}

void SortDialog::Restore() {
    if (!saved_) return;
    definition_.RestoreSort(*saved_);
    Fill(-1, -1);
    // A restore may change the definition, so OK is enabled; the definition now matches the saved
    // sort, so Store is not.
    changed_ = true;
    modified_ = false;
    UpdateCommands();
}

void SortDialog::UpdateCommands() {
    if (filling_) return;
    // With 3 sort columns and only row 2 selected, Move Up and Toggle are enabled and Move Down is
    // not, since 2 is not below 2.
    int sorted = selectedList_->count();
    std::vector<int> chosen = SelectedRows(selectedList_);
    bool one = chosen.size() == 1;
    includeButton_->setEnabled(availableList_->count() > 0);
    excludeButton_->setEnabled(sorted > 0);
    moveUpButton_->setEnabled(one && chosen[0] > 0);
    moveDownButton_->setEnabled(one && chosen[0] < sorted - 1);
    toggleButton_->setEnabled(one);
    freezeCheckBox_->setEnabled(sorted > 0);
    // Store needs at least one sort column and an edit since the last store or restore.
    storeSortAction_->setEnabled(modified_ && sorted > 0);
    restoreSortAction_->setEnabled(saved_.has_value());
    // OK stays disabled until something has been edited or restored.
    okButton_->setEnabled(changed_);
}

}  // namespace orrindale::gui
