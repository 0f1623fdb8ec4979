/*
 * Two-list dialog for choosing sort columns. The left list shows columns outside the sort and the
 * right list shows the sort order; both are rebuilt from the SortDefinition held in definition_.
 * Each command changes definition_ first, then either rebuilds the lists through Fill or rewrites
 * only the rows it touched. changed_ enables OK once anything has changed, and modified_ enables
 * Store until the current definition is stored. filling_ mutes the signals the lists and the
 * checkbox raise while Fill rebuilds them, and UpdateCommands then derives every enabled state
 * from the lists.
 */
#include "sort_dialog.h"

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

#include "qt_text.h"

namespace orrindale::gui {

namespace {

// A button gets a standard style icon when text is empty, otherwise bold text and no icon.
// btnToggle_ passes "+/-", so the SP_CustomBase it names is not used for an icon.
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
    // Every button made here has the same fixed size, so the icon buttons and the text button line
    // up.
    button->setFixedSize(32, 28);
    button->setAutoRaise(false);
    return button;
}

}  // namespace

SortDialog::SortDialog(QWidget* parent)
    : QDialog(parent),
      lstAvailable_(new QListWidget(this)),
      lstSelected_(new QListWidget(this)),
      btnInclude_(MakeButton(this, "btnInclude", QStringLiteral("Include in Sort"), QStyle::SP_ArrowRight)),
      btnExclude_(MakeButton(this, "btnExclude", QStringLiteral("Exclude from Sort"), QStyle::SP_ArrowLeft)),
      btnMoveUp_(MakeButton(this, "btnMoveUp", QStringLiteral("Move Up in Sort Order"), QStyle::SP_ArrowUp)),
      btnMoveDown_(
          MakeButton(this, "btnMoveDown", QStringLiteral("Move Down in Sort Order"), QStyle::SP_ArrowDown)),
      btnToggle_(MakeButton(this, "btnToggle", QStringLiteral("Toggle Ascending/Descending"),
                            QStyle::SP_CustomBase, QStringLiteral("+/-"))),
      chkFreeze_(new QCheckBox(QStringLiteral("Move Sort Columns in Grid"), this)) {
    setObjectName(QStringLiteral("frmDefineSort"));
    setWindowTitle(QStringLiteral("Set Sort Columns"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("mnuSort"));
    mnuStore_ = menu->addAction(QStringLiteral("&Store"));
    mnuStore_->setObjectName(QStringLiteral("mnuStore"));
    mnuStore_->setStatusTip(QStringLiteral("Save current sort definition"));
    mnuStore_->setToolTip(mnuStore_->statusTip());
    mnuRestore_ = menu->addAction(QStringLiteral("&Restore"));
    mnuRestore_->setObjectName(QStringLiteral("mnuRestore"));
    mnuRestore_->setStatusTip(QStringLiteral("Use last stored sort definition"));
    mnuRestore_->setToolTip(mnuRestore_->statusTip());

    // Extended selection lets several columns be included or excluded at once. Move and toggle act
    // only when exactly one sorted row is selected.
    for (QListWidget* list : {lstAvailable_, lstSelected_}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setMinimumSize(170, 220);
        list->setAlternatingRowColors(true);
    }
    lstAvailable_->setObjectName(QStringLiteral("lstAvailable"));
    lstAvailable_->setToolTip(QStringLiteral("Not included in sort"));
    lstSelected_->setObjectName(QStringLiteral("lstSelected"));
    lstSelected_->setToolTip(QStringLiteral("Order is significant"));
    chkFreeze_->setObjectName(QStringLiteral("chkFreeze"));

    auto* buttons = new QDialogButtonBox(this);
    btnOK_ = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* middle = new QVBoxLayout;
    middle->addStretch(1);
    middle->addWidget(btnInclude_);
    middle->addWidget(btnExclude_);
    middle->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addStretch(1);
    right->addWidget(btnMoveUp_);
    right->addWidget(btnToggle_);
    right->addWidget(btnMoveDown_);
    right->addStretch(1);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(new QLabel(QStringLiteral("Unsorted Columns"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Sorted Columns"), this), 0, 2);
    grid->addWidget(lstAvailable_, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(lstSelected_, 1, 2);
    grid->addLayout(right, 1, 3);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkFreeze_);
    bottom->addStretch(1);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addLayout(grid, 1);
    layout->addSpacing(4);
    layout->addLayout(bottom);

    connect(btnInclude_, &QToolButton::clicked, this, &SortDialog::Include);
    connect(btnExclude_, &QToolButton::clicked, this, &SortDialog::Exclude);
    connect(btnMoveUp_, &QToolButton::clicked, this, &SortDialog::MoveUp);
    connect(btnMoveDown_, &QToolButton::clicked, this, &SortDialog::MoveDown);
    connect(btnToggle_, &QToolButton::clicked, this, &SortDialog::Toggle);
    connect(mnuStore_, &QAction::triggered, this, &SortDialog::Store);
    connect(mnuRestore_, &QAction::triggered, this, &SortDialog::Restore);
    connect(lstAvailable_, &QListWidget::itemDoubleClicked, this, &SortDialog::Include);
    connect(lstSelected_, &QListWidget::itemDoubleClicked, this, &SortDialog::Exclude);
    connect(lstAvailable_, &QListWidget::itemSelectionChanged, this, &SortDialog::UpdateCommands);
    connect(lstSelected_, &QListWidget::itemSelectionChanged, this, &SortDialog::UpdateCommands);
    // Fill calls setChecked, which also emits toggled; filling_ keeps that from counting as an
    // edit.
    connect(chkFreeze_, &QCheckBox::toggled, this, [this](bool on) {
        if (filling_) return;
        definition_.SetFreezeColumns(on);
        Edited();
    });
    // Sets the first enabled states from the still-empty lists.
    UpdateCommands();
}

void SortDialog::SetDefinition(const SortDefinition& definition) {
    definition_ = definition;
    // Passing -1 for both lists leaves nothing selected after the rebuild.
    Fill(-1, -1);
}

void SortDialog::SetSavedSort(std::optional<nlohmann::json> saved) {
    // Replacing saved_ does not touch definition_; it only decides whether Restore is enabled.
    saved_ = std::move(saved);
    UpdateCommands();
}

// Indices of the selected rows in ascending order. For example, rows 0 and 3 selected give {0, 3}.
std::vector<int> SortDialog::SelectedRows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(i);
    return rows;
}

void SortDialog::SelectRow(QListWidget* list, int row) {
    list->clearSelection();
    // An out-of-range row, such as the -1 that Fill passes for no selection, leaves the list with
    // nothing selected.
    if (row < 0 || row >= list->count()) return;
    list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void SortDialog::Fill(int availableCurrent, int selectedCurrent) {
    // clear() and the new items raise selection signals; filling_ makes UpdateCommands and the
    // freeze handler ignore them until both lists are complete.
    filling_ = true;
    lstAvailable_->clear();
    for (const SortObj& obj : definition_.Available()) lstAvailable_->addItem(ToQ(obj.Name()));
    lstSelected_->clear();
    // Sorted rows show GetDisplayText, while unsorted rows show only Name.
    for (const SortObj& obj : definition_.Selected()) lstSelected_->addItem(ToQ(obj.GetDisplayText()));
    chkFreeze_->setChecked(definition_.FreezeColumns());
    SelectRow(lstAvailable_, availableCurrent);
    SelectRow(lstSelected_, selectedCurrent);
    filling_ = false;
    // One UpdateCommands runs after the rebuild, once filling_ is off.
    UpdateCommands();
}

void SortDialog::RefreshSelected(int first, int last) {
    // Rewrites rows first..last inclusive in place. The list rows must match
    // definition_.Selected() index for index, as Fill sets them up.
    for (int i = first; i <= last; ++i)
        lstSelected_->item(i)->setText(
            ToQ(definition_.Selected()[static_cast<std::size_t>(i)].GetDisplayText()));
}

void SortDialog::Edited() {
    // changed_ enables OK; modified_ enables Store until the next Store or Restore.
    changed_ = true;
    modified_ = true;
    UpdateCommands();
}

void SortDialog::Include() {
    // An empty list has nothing to include.
    if (lstAvailable_->count() == 0) return;
    std::vector<int> chosen = SelectedRows(lstAvailable_);
    // definition_ returns the available row to select next. Both lists are rebuilt because rows
    // move from one list to the other.
    int next = definition_.Include(chosen);
    Fill(next, -1);
    lstAvailable_->setFocus();
    Edited();
}

void SortDialog::Exclude() {
    if (lstSelected_->count() == 0) return;
    std::vector<int> chosen = SelectedRows(lstSelected_);
    int next = definition_.Exclude(chosen);
    Fill(-1, next);
    lstSelected_->setFocus();
    Edited();
}

void SortDialog::MoveUp() {
    std::vector<int> chosen = SelectedRows(lstSelected_);
    // Only a single selected row moves, and a false from MoveUp leaves everything as it is. For
    // example, row 2 moves to row 1, rows 1 and 2 are rewritten, and row 1 is selected.
    if (chosen.size() != 1 || !definition_.MoveUp(chosen[0])) return;
    RefreshSelected(chosen[0] - 1, chosen[0]);
    SelectRow(lstSelected_, chosen[0] - 1);
    Edited();
}

void SortDialog::MoveDown() {
    std::vector<int> chosen = SelectedRows(lstSelected_);
    // For example, row 2 moves to row 3, rows 2 and 3 are rewritten, and row 3 is selected.
    if (chosen.size() != 1 || !definition_.MoveDown(chosen[0])) return;
    RefreshSelected(chosen[0], chosen[0] + 1);
    SelectRow(lstSelected_, chosen[0] + 1);
    Edited();
}

void SortDialog::Toggle() {
    std::vector<int> chosen = SelectedRows(lstSelected_);
    if (chosen.size() != 1 || !definition_.ToggleDirection(chosen[0])) return;
    // Only the toggled row's text changes; the selection is kept.
    RefreshSelected(chosen[0], chosen[0]);
    Edited();
}

void SortDialog::Store() {
    // Nothing is stored when there has been no edit since the last Store or Restore, or when no
    // column is sorted.
    if (!modified_ || definition_.Selected().empty()) return;
    saved_ = definition_.StoreSort();
    stored_ = true;
    // Clearing modified_ disables Store until the next edit, while changed_ stays set for OK.
    modified_ = false;
    UpdateCommands();
}

void SortDialog::Restore() {
    if (!saved_) return;
    // definition_ becomes the saved sort, and both lists are rebuilt with nothing selected.
    definition_.RestoreSort(*saved_);
    Fill(-1, -1);
    // A restore counts as a change for OK but leaves nothing new to store.
    changed_ = true;
    modified_ = false;
    UpdateCommands();
}

void SortDialog::UpdateCommands() {
    // Skipped during a rebuild; Fill calls it once at the end.
    if (filling_) return;
    int sorted = lstSelected_->count();
    std::vector<int> chosen = SelectedRows(lstSelected_);
    bool one = chosen.size() == 1;
    btnInclude_->setEnabled(lstAvailable_->count() > 0);
    btnExclude_->setEnabled(sorted > 0);
    // For example, with 3 sorted rows and only row 2 selected, Up is enabled and Down is not,
    // since 2 < 2 fails.
    btnMoveUp_->setEnabled(one && chosen[0] > 0);
    btnMoveDown_->setEnabled(one && chosen[0] < sorted - 1);
    btnToggle_->setEnabled(one);
    // The freeze option can be changed only while at least one column is sorted.
    chkFreeze_->setEnabled(sorted > 0);
    mnuStore_->setEnabled(modified_ && sorted > 0);
    mnuRestore_->setEnabled(saved_.has_value());
    btnOK_->setEnabled(changed_);
}

}  // namespace orrindale::gui
