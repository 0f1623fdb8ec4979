/*
 * Edits one part column in a dialog. The top fields hold the name, enabled state, brand and
 * quantity display, and each selector kind has a tab with a grid of that kind's selector list.
 * Each grid shows its list through a SelectorListModel that refers to the list inside the working
 * column column_, so every command edits column_ in place and then calls Refresh to reset the
 * model and re-fit row heights. SetColumn copies a column in, and LoadControls pushes it into the
 * widgets. The top fields flow back into column_ only in acceptIfValid, while selector edits take
 * effect at once. UpdateActions recomputes the button states after every change of selection, tab
 * or name.
 */
#include "gui/reports/part_column_editor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "core/view/view_controller.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/dialogs/filter_dialog.h"
#include "gui/reports/report_grid.h"
#include "gui/reports/selector_editor.h"

namespace orrindale::gui {

namespace {

// These arrays are indexed by selector kind, 0 to 3, in the order the tabs are added. kGridNames
// also names each tab page by dropping its three-letter prefix, so "grdPositions" gives the page
// "tsPositions".
const char* const kTabCaptions[] = {"Part Types", "Positions", "Mfr Labels", "Notes"};
const char* const kGridNames[] = {"grdPartTypes", "grdPositions", "grdMfrLabels", "grdApplNotes"};
const char* const kFirstHeadings[] = {"Part Type", "Position", "Mfr Label", "Note"};
// Pixels the three columns of a selector grid leave free.
constexpr int kGridMargin = 45;

// Makes a side button for a tab page; SP_CustomBase means no icon. Auto-default is off, so Enter
// in the dialog reaches the OK button rather than whichever tab button has focus.
QPushButton* TabButton(QWidget* parent, const char* name, const QString& text, const QString& hint,
                       QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) button->setToolTip(hint);
    if (icon != QStyle::SP_CustomBase) button->setIcon(parent->style()->standardIcon(icon));
    button->setAutoDefault(false);
    button->setMinimumWidth(84);
    return button;
}

}  // namespace

// ---- Selector grid model

SelectorListModel::SelectorListModel(PartSelectorList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int SelectorListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children, and the top level has one row per selector.
    return parent.isValid() ? 0 : list_.Count();
}

int SelectorListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant SelectorListModel::data(const QModelIndex& index, int role) const {
    // Only display text is given. The row check covers a view that asks for a cell before Refresh
    // has told it the list shrank.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= list_.Count()) return {};
    const PartSelector& selector = list_[index.row()];
    switch (index.column()) {
        case 0:
            return ToQ(selector.DisplayName());
        case 1:
            return ToQ(selector.Stub);
        case 2:
            return ToQ(selector.PartFN);
        default:
            return {};
    }
}

QVariant SelectorListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case 0:
            // The first heading follows the list's kind, for example "Position" for kind 1.
            return QString::fromLatin1(kFirstHeadings[list_.Kind()]);
        case 1:
            return QStringLiteral("Change To");
        case 2:
            return QStringLiteral("Footnote");
        default:
            return {};
    }
}

// The dialog changes the list directly, not through the model, so an empty reset is how the views
// learn to re-read the row count and every cell.
void SelectorListModel::Refresh() {
    beginResetModel();
    endResetModel();
}

// ---- Dialog

PartColumnEditor::PartColumnEditor(QWidget* parent)
    : QDialog(parent),
      columnNameEdit_(new QLineEdit(this)),
      enabledCheckBox_(new QCheckBox(QStringLiteral("Enabled"), this)),
      brandCombo_(new DropDownComboBox(this)),
      imgWaiting_(new QProgressBar(this)),
      defaultQtyEdit_(new QLineEdit(this)),
      qtyFormatEdit_(new QLineEdit(this)),
      pgSettings_(new QTabWidget(this)),
      okButton_(new QPushButton(QStringLiteral("&OK"), this)),
      cancelButton_(new QPushButton(QStringLiteral("&Cancel"), this)) {
    setObjectName(QStringLiteral("frmPartColEditor"));
    setWindowTitle(QStringLiteral("Part Column Editor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setFont(ReportFont(9));
    resize(705, 593);
    setMinimumSize(550, 500);

    // Defaults for a new column. LoadControls shows them at the end of the constructor, and
    // SetColumn replaces them.
    column_.Enabled = true;
    column_.DefaultQty = "1";
    column_.QtyFormat = "(%s)";

    columnNameEdit_->setObjectName(QStringLiteral("edtColumnName"));
    columnNameEdit_->setToolTip(QStringLiteral("This name will be used for the column head"));
    enabledCheckBox_->setObjectName(QStringLiteral("chkEnabled"));
    brandCombo_->setObjectName(QStringLiteral("cboBrand"));
    // Typed brand codes are allowed but are never added as items. The items come only from
    // FillBrands when the list drops down.
    brandCombo_->setEditable(true);
    brandCombo_->setInsertPolicy(QComboBox::NoInsert);
    brandCombo_->setCompleter(nullptr);
    brandCombo_->setMaxVisibleItems(20);
    SetUpWaitingIndicator(imgWaiting_);
    defaultQtyEdit_->setObjectName(QStringLiteral("edtDefaultQty"));
    defaultQtyEdit_->setToolTip(QStringLiteral("Display Qty only if not this amount"));
    defaultQtyEdit_->setMaximumWidth(90);
    qtyFormatEdit_->setObjectName(QStringLiteral("edtQtyFormat"));
    qtyFormatEdit_->setToolTip(QStringLiteral("Use \"%s\" to represent the Qty Value"));
    qtyFormatEdit_->setMaximumWidth(120);
    pgSettings_->setObjectName(QStringLiteral("pgSettings"));

    for (int kind = 0; kind < 4; ++kind) {
        auto* page = new QWidget(pgSettings_);
        page->setObjectName(QStringLiteral("ts") + QString::fromLatin1(kGridNames[kind] + 3));
        auto* grid = new QTableView(page);
        grid->setObjectName(QString::fromLatin1(kGridNames[kind]));
        // Each model holds a reference to one list of column_, so column_ must stay the same
        // object for the dialog's life. SetColumn assigns into it rather than replacing it.
        models_[static_cast<std::size_t>(kind)] = new SelectorListModel(column_.List(kind), this);
        grid->setModel(models_[static_cast<std::size_t>(kind)]);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        // Cells change only through the Edit dialog. Word wrap without eliding lets long text show
        // in full, with row heights set by resizeRowsToContents.
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setWordWrap(true);
        grid->setTextElideMode(Qt::ElideNone);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->horizontalHeader()->setHighlightSections(false);
        grid->setAlternatingRowColors(true);
        grids_[static_cast<std::size_t>(kind)] = grid;
        // Only the grid of the tab shown is laid out when the dialog is shown or resized; the
        // others take its size when their tab comes up.
        grid->installEventFilter(this);

        TabButtons& b = buttons_[static_cast<std::size_t>(kind)];
        b.add =
            TabButton(page, "btnAdd", QStringLiteral("Add..."), QString(), QStyle::SP_FileDialogNewFolder);
        b.edit = TabButton(page, "btnEdit", QStringLiteral("Edit..."), QString());
        b.remove = TabButton(page, "btnDelete", QStringLiteral("Delete"), QString(), QStyle::SP_TrashIcon);
        auto* side = new QVBoxLayout;
        side->addWidget(b.add);
        side->addWidget(b.edit);
        side->addWidget(b.remove);
        // Only the notes tab gets Up and Down buttons, so b.up and b.down stay null on the other
        // tabs; UpdateActions checks for that.
        if (kind == PartSelectorList::kApplNotes) {
            b.up = TabButton(page, "btnUp", QStringLiteral("Up"), QStringLiteral("Move Up in Priority"),
                             QStyle::SP_ArrowUp);
            b.down = TabButton(page, "btnDown", QStringLiteral("Down"),
                               QStringLiteral("Move Note Down in Priority"), QStyle::SP_ArrowDown);
            side->addSpacing(12);
            side->addWidget(b.up);
            side->addWidget(b.down);
            connect(b.up, &QPushButton::clicked, this, [this] { moveSelectorUp(); });
            connect(b.down, &QPushButton::clicked, this, [this] { moveSelectorDown(); });
        }
        side->addStretch(1);
        auto* pageLayout = new QHBoxLayout(page);
        pageLayout->setContentsMargins(8, 8, 8, 8);
        pageLayout->addWidget(grid, 1);
        pageLayout->addLayout(side);
        pgSettings_->addTab(page, QString::fromLatin1(kTabCaptions[kind]));

        connect(b.add, &QPushButton::clicked, this, [this] { addSelector(); });
        connect(b.edit, &QPushButton::clicked, this, [this] { editSelector(); });
        connect(b.remove, &QPushButton::clicked, this, [this] { deleteSelector(); });
        connect(grid, &QTableView::doubleClicked, this, [this] { editSelector(); });
        // Both signals are connected because the selection can change without the current index
        // moving, and the reverse.
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &PartColumnEditor::UpdateActions);
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &PartColumnEditor::UpdateActions);
    }

    okButton_->setObjectName(QStringLiteral("btnOK"));
    okButton_->setDefault(true);
    cancelButton_->setObjectName(QStringLiteral("btnCancel"));
    cancelButton_->setAutoDefault(false);

    // The buddy lets each label's mnemonic move focus to its field.
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(12);
    top->setVerticalSpacing(4);
    top->addWidget(label(QStringLiteral("Column Name"), columnNameEdit_), 0, 0, 1, 2);
    top->addWidget(columnNameEdit_, 1, 0, 1, 2);
    top->addWidget(enabledCheckBox_, 1, 2, 1, 2);
    top->addWidget(label(QStringLiteral("Brand Code (AutoCare)"), brandCombo_), 2, 0);
    top->addWidget(label(QStringLiteral("Default Quantity:"), defaultQtyEdit_), 2, 2);
    top->addWidget(label(QStringLiteral("Display Format:"), qtyFormatEdit_), 2, 3);
    auto* brandRow = new QHBoxLayout;
    brandRow->addWidget(brandCombo_, 1);
    brandRow->addWidget(imgWaiting_);
    top->addLayout(brandRow, 3, 0, 1, 2);
    top->addWidget(defaultQtyEdit_, 3, 2);
    top->addWidget(qtyFormatEdit_, 3, 3);
    top->setColumnStretch(0, 1);
    top->setRowMinimumHeight(2, 22);
    top->setAlignment(defaultQtyEdit_, Qt::AlignLeft);
    top->setAlignment(qtyFormatEdit_, Qt::AlignLeft);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(okButton_);
    bottom->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addWidget(pgSettings_, 1);
    layout->addSpacing(4);
    layout->addLayout(bottom);

    // The name field decides whether OK is enabled, so each keystroke re-runs UpdateActions. A tab
    // change does too, since the buttons follow the shown tab's selection.
    connect(columnNameEdit_, &QLineEdit::textChanged, this, &PartColumnEditor::UpdateActions);
    connect(brandCombo_, &DropDownComboBox::aboutToDropDown, this, &PartColumnEditor::FillBrands);
    connect(pgSettings_, &QTabWidget::currentChanged, this, &PartColumnEditor::UpdateActions);
    // OK goes through acceptIfValid, which copies the fields into column_ before accepting. Cancel
    // rejects without reading the top fields.
    connect(okButton_, &QPushButton::clicked, this, &PartColumnEditor::acceptIfValid);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    // LoadControls runs last, once every grid and button exists, because UpdateActions touches
    // them all.
    LoadControls();
}

void PartColumnEditor::SetColumn(const PartColumn& column) {
    // Copies the given column's values into the existing working column, so the models' list
    // references stay valid, then reloads every control and grid.
    column_.Assign(column);
    LoadControls();
}

void PartColumnEditor::LoadControls() {
    enabledCheckBox_->setChecked(column_.Enabled);
    columnNameEdit_->setText(ToQ(column_.Name));
    brandCombo_->setEditText(ToQ(column_.Brand));
    defaultQtyEdit_->setText(ToQ(column_.DefaultQty));
    qtyFormatEdit_->setText(ToQ(column_.QtyFormat));
    // There are four kinds, one per tab; each model is reset and its rows re-fitted.
    for (int kind = 0; kind < 4; ++kind) Refresh(kind);
    UpdateActions();
}

// The base class hides the children after this class's members are gone, and the grids' models
// show lists of the working column: the grids go first, while the column still exists.
PartColumnEditor::~PartColumnEditor() {
    // Disconnecting first means that signals sent while the children are torn down, such as
    // selection changes, no longer reach this dialog's slots.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    for (QTableView*& grid : grids_) {
        delete grid;
        grid = nullptr;
    }
}

int PartColumnEditor::CurrentKind() const {
    // The tab index doubles as the selector kind. It is -1 only while the tab widget has no pages.
    return pgSettings_->currentIndex();
}

void PartColumnEditor::SetCurrentKind(int kind) {
    pgSettings_->setCurrentIndex(kind);
}

PartSelectorList& PartColumnEditor::CurrentList() {
    return column_.List(CurrentKind());
}

int PartColumnEditor::SelectedRow() const {
    const QTableView* grid = Grid(CurrentKind());
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    // Single selection allows at most one selected row. A current cell without a selection counts
    // as no row.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void PartColumnEditor::SelectRow(int row) {
    QTableView* grid = Grid(CurrentKind());
    // Any row out of range, including the -1 that deleting the last selector gives, clears the
    // selection instead.
    if (row < 0 || row >= grid->model()->rowCount()) {
        grid->clearSelection();
    } else {
        // Making the row current with ClearAndSelect and Rows selects the whole row, as a click
        // would, and scrollTo keeps it in view.
        grid->selectionModel()->setCurrentIndex(
            grid->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(grid->model()->index(row, 0));
    }
    // Button states depend on the selected row, so they are recomputed after every selection
    // change made here.
    UpdateActions();
}

void PartColumnEditor::Refresh(int kind) {
    models_[static_cast<std::size_t>(kind)]->Refresh();
    // Rows are re-measured because cells wrap, and the new text may need more or fewer lines.
    grids_[static_cast<std::size_t>(kind)]->resizeRowsToContents();
}

void PartColumnEditor::FitColumns(int gridWidth) {
    // The three columns share the grid's width less kGridMargin: a 600-pixel grid gives (600 - 45)
    // / 3 = 185 pixels each. A grid 46 pixels wide or narrower rounds to zero and leaves the
    // columns as they were.
    const int width = static_cast<int>(std::lround((gridWidth - kGridMargin) / 3.0));
    if (width <= 0) return;
    for (QTableView* grid : grids_)
        for (int c = 0; c < 3; ++c) grid->setColumnWidth(c, width);
}

bool PartColumnEditor::eventFilter(QObject* watched, QEvent* event) {
    // Resize events of the grids are watched here but never swallowed; the result comes from the
    // base class.
    if (event->type() == QEvent::Resize) {
        for (QTableView* grid : grids_)
            if (watched == grid) {
                FitColumns(grid->width());
                // Wrapped cells need new heights in the new widths.
                grid->resizeRowsToContents();
            }
    }
    return QDialog::eventFilter(watched, event);
}

void PartColumnEditor::UpdateActions() {
    const int kind = CurrentKind();
    // With no tab, the row and count fall back to -1 and 0, which disables every row button.
    const int row = kind >= 0 ? SelectedRow() : -1;
    const int count = kind >= 0 ? column_.List(kind).Count() : 0;
    // Every tab's buttons are set from the current tab's selection. Switching tabs fires
    // currentChanged, which runs this again for the new tab.
    for (const TabButtons& b : buttons_) {
        b.remove->setEnabled(row >= 0);
        b.edit->setEnabled(row >= 0);
        if (b.up) b.up->setEnabled(row > 0);
        // Down needs a row below the selection: with 3 selectors, only rows 0 and 1 enable it. Up
        // needs a row above, so row 0 disables it.
        if (b.down) b.down->setEnabled(row >= 0 && row < count - 1);
    }
    // OK needs a non-blank name and at least one part type selector.
    okButton_->setEnabled(!columnNameEdit_->text().trimmed().isEmpty() && !column_.PartTypes.IsEmpty());
}

std::vector<std::string> PartColumnEditor::Values(int kind) {
    // Without a controller, the selector editor gets no values to offer.
    if (!controller_) return {};
    if (kind == PartSelectorList::kApplNotes) return controller_->GetNotes();
    // The notes kind returns above, so only kinds 0 to 2 reach this index into the three-element
    // kTabElements.
    return controller_->GetDistinctElementValues(kTabElements.at(static_cast<std::size_t>(kind)));
}

void PartColumnEditor::FillBrands() {
    if (!controller_) return;
    // The text typed so far is read before the list is refilled and is passed on with the new
    // values.
    QString typed = brandCombo_->currentText();
    std::vector<std::string> values;
    try {
        ReportWaitCursor wait;
        imgWaiting_->show();
        values = controller_->GetDistinctElementValues(ek::BrandAAIAID);
        imgWaiting_->hide();
    } catch (const std::exception& e) {
        imgWaiting_->hide();
        Dialogs().ShowError(this, QString::fromUtf8(e.what()));
        return;
    }
    ReplaceDropDownItems(brandCombo_, values, typed);
}

void PartColumnEditor::addSelector() {
    const int kind = CurrentKind();
    SelectorEditor editor(this);
    editor.SetKind(kind);
    editor.Clear();
    // The editor asks for values through this callback. kind is captured by value, so the values
    // stay those of the tab where Add was pressed.
    editor.SetValueProvider([this, kind] { return Values(kind); });
    if (editor.exec() != QDialog::Accepted) return;
    PartSelectorList& list = CurrentList();
    // A false result from AddSelector is reported as a duplicate, and nothing is sorted or
    // refreshed.
    if (!list.AddSelector(ToStd(editor.Name()), ToStd(editor.Stub()), ToStd(editor.Footnote()))) {
        Dialogs().ShowMessage(this, QStringLiteral("Unable to add a duplicate selector value."));
        return;
    }
    // After sorting, the new selector's row is looked up again by its stored name rather than
    // assumed to be the last.
    list.SortByName();
    Refresh(kind);
    SelectRow(list.IndexOfSelector(ToStd(editor.StoredName())));
}

void PartColumnEditor::editSelector() {
    const int kind = CurrentKind();
    const int row = SelectedRow();
    // Edit does nothing when no row is selected.
    if (row < 0) return;
    PartSelectorList& list = CurrentList();
    SelectorEditor editor(this);
    editor.SetKind(kind);
    editor.SetValueProvider([this, kind] { return Values(kind); });
    editor.SetName(ToQ(list[row].DisplayName()));
    editor.SetStub(ToQ(list[row].Stub));
    editor.SetFootnote(ToQ(list[row].PartFN));
    if (editor.exec() != QDialog::Accepted) return;
    // The duplicate test also finds the selector being edited: a change of letter case alone is
    // refused too.
    if (editor.Name() != ToQ(list[row].DisplayName()) && list.FindSelector(ToStd(editor.StoredName()))) {
        Dialogs().ShowMessage(this, QStringLiteral("Change would create a duplicate selector value."));
        return;
    }
    // The name goes in through SetDisplayName and the other two fields directly. The row keeps its
    // index, so it is reselected by that index.
    list[row].SetDisplayName(ToStd(editor.Name()));
    list[row].Stub = ToStd(editor.Stub());
    list[row].PartFN = ToStd(editor.Footnote());
    Refresh(kind);
    SelectRow(row);
}

void PartColumnEditor::deleteSelector() {
    const int row = SelectedRow();
    if (row < 0) return;
    CurrentList().Delete(row);
    Refresh(CurrentKind());
    // The same index is selected again, or else the new last row. Deleting row 2 of 3 selects row
    // 1, and deleting the only row gives -1, which clears the selection.
    SelectRow(std::min(row, CurrentList().Count() - 1));
}

void PartColumnEditor::moveSelectorUp() {
    const int row = SelectedRow();
    // Row 0 has nothing above it and -1 means no selection; both return without a change.
    if (row <= 0) return;
    CurrentList().Move(row, row - 1);
    Refresh(CurrentKind());
    SelectRow(row - 1);
}

void PartColumnEditor::moveSelectorDown() {
    const int row = SelectedRow();
    // The last row and no selection both return: with 4 selectors, only rows 0 to 2 can move down.
    if (row < 0 || row >= CurrentList().Count() - 1) return;
    CurrentList().Move(row, row + 1);
    Refresh(CurrentKind());
    SelectRow(row + 1);
}

void PartColumnEditor::acceptIfValid() {
    // Direct calls meet the same test that enables the OK button.
    if (!okButton_->isEnabled()) return;
    column_.Enabled = enabledCheckBox_->isChecked();
    // The top fields reach column_ only here, stored trimmed; the selector lists were already
    // edited in column_ directly.
    column_.Name = ToStd(columnNameEdit_->text().trimmed());
    column_.Brand = ToStd(brandCombo_->currentText().trimmed());
    column_.DefaultQty = ToStd(defaultQtyEdit_->text().trimmed());
    column_.QtyFormat = ToStd(qtyFormatEdit_->text().trimmed());
    accept();
}

}  // namespace orrindale::gui
