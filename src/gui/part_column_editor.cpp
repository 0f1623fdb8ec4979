/*
 * Edits a working copy, column_, of a part column. Name, brand and quantity fields sit above four
 * tabs, and each tab shows one selector list of column_ in a grid through a SelectorListModel. The
 * Add, Edit, Delete and move buttons change that list directly, then call Refresh and SelectRow,
 * and UpdateActions resets every button's state. OK trims the edit fields, writes them into
 * column_ and accepts. Selector changes are already in column_ before that, even if the dialog is
 * then cancelled.
 */
#include "part_column_editor.h"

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
#include "dialog_service.h"
#include "filter_dialog.h"
#include "qt_text.h"
#include "report_grid.h"
#include "row_editor.h"

namespace orrindale::gui {

namespace {

// These three tables are indexed by selector kind, which is also the tab index, because the tabs
// are added in kind order.
const char* const kTabCaptions[] = {"Part Types", "Positions", "Mfr Labels", "Notes"};
const char* const kGridNames[] = {"grdPartTypes", "grdPositions", "grdMfrLabels", "grdApplNotes"};
const char* const kFirstHeadings[] = {"Part Type", "Position", "Mfr Label", "Note"};
// Pixels the three columns of a selector grid leave free.
constexpr int kGridMargin = 45;

// SP_CustomBase serves as the default meaning no icon. autoDefault is off, so Enter reaches the
// dialog's default OK button rather than a tab button.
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
    // A valid parent gets no rows, which keeps the model a flat table.
    return parent.isValid() ? 0 : list_.Count();
}

int SelectorListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant SelectorListModel::data(const QModelIndex& index, int role) const {
    // Only display text is given, and rows past the list's count yield an empty value.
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
            // The first heading names the list's kind, for example Part Type or Note.
            return QString::fromLatin1(kFirstHeadings[list_.Kind()]);
        case 1:
            return QStringLiteral("Change To");
        case 2:
            return QStringLiteral("Footnote");
        default:
            return {};
    }
}

// The views reread every row and cell, since the list itself is changed outside the model.
void SelectorListModel::Refresh() {
    beginResetModel();
    endResetModel();
}

// ---- Dialog

PartColumnEditor::PartColumnEditor(QWidget* parent)
    : QDialog(parent),
      edtColumnName_(new QLineEdit(this)),
      chkEnabled_(new QCheckBox(QStringLiteral("Enabled"), this)),
      cboBrand_(new DropDownComboBox(this)),
      imgWaiting_(new QProgressBar(this)),
      edtDefaultQty_(new QLineEdit(this)),
      edtQtyFormat_(new QLineEdit(this)),
      pgSettings_(new QTabWidget(this)),
      btnOK_(new QPushButton(QStringLiteral("&OK"), this)),
      btnCancel_(new QPushButton(QStringLiteral("&Cancel"), this)) {
    setObjectName(QStringLiteral("frmPartColEditor"));
    setWindowTitle(QStringLiteral("Part Column Editor"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setFont(ReportFont(9));
    resize(705, 593);
    setMinimumSize(550, 500);

    // These defaults show until SetColumn copies in a real column.
    column_.Enabled = true;
    column_.DefaultQty = "1";
    column_.QtyFormat = "(%s)";

    edtColumnName_->setObjectName(QStringLiteral("edtColumnName"));
    edtColumnName_->setToolTip(QStringLiteral("This name will be used for the column head"));
    chkEnabled_->setObjectName(QStringLiteral("chkEnabled"));
    cboBrand_->setObjectName(QStringLiteral("cboBrand"));
    cboBrand_->setEditable(true);
    cboBrand_->setInsertPolicy(QComboBox::NoInsert);
    cboBrand_->setCompleter(nullptr);
    cboBrand_->setMaxVisibleItems(20);
    SetUpWaitingIndicator(imgWaiting_);
    edtDefaultQty_->setObjectName(QStringLiteral("edtDefaultQty"));
    edtDefaultQty_->setToolTip(QStringLiteral("Display Qty only if not this amount"));
    edtDefaultQty_->setMaximumWidth(90);
    edtQtyFormat_->setObjectName(QStringLiteral("edtQtyFormat"));
    edtQtyFormat_->setToolTip(QStringLiteral("Use \"%s\" to represent the Qty Value"));
    edtQtyFormat_->setMaximumWidth(120);
    pgSettings_->setObjectName(QStringLiteral("pgSettings"));

    for (int kind = 0; kind < 4; ++kind) {
        auto* page = new QWidget(pgSettings_);
        // Skips the three-letter grd prefix, so grdPartTypes gives the page name tsPartTypes.
        page->setObjectName(QStringLiteral("ts") + QString::fromLatin1(kGridNames[kind] + 3));
        auto* grid = new QTableView(page);
        grid->setObjectName(QString::fromLatin1(kGridNames[kind]));
        // Each model keeps a reference to one of column_'s lists, so the list must last as long as
        // the grid.
        models_[static_cast<std::size_t>(kind)] = new SelectorListModel(column_.List(kind), this);
        grid->setModel(models_[static_cast<std::size_t>(kind)]);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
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
        b.add = TabButton(page, "btnAdd", QStringLiteral("Add..."), QString(), QStyle::SP_FileDialogNewFolder);
        b.edit = TabButton(page, "btnEdit", QStringLiteral("Edit..."), QString());
        b.remove = TabButton(page, "btnDelete", QStringLiteral("Delete"), QString(), QStyle::SP_TrashIcon);
        auto* side = new QVBoxLayout;
        side->addWidget(b.add);
        side->addWidget(b.edit);
        side->addWidget(b.remove);
        // Only the notes tab gets Up and Down buttons, since only notes are kept in a priority
        // order.
        if (kind == PartSelectorList::kApplNotes) {
            b.up = TabButton(page, "btnUp", QStringLiteral("Up"), QStringLiteral("Move Up in Priority"),
                             QStyle::SP_ArrowUp);
            b.down = TabButton(page, "btnDown", QStringLiteral("Down"), QStringLiteral("Move Note Down in Priority"),
                               QStyle::SP_ArrowDown);
            side->addSpacing(12);
            side->addWidget(b.up);
            side->addWidget(b.down);
            connect(b.up, &QPushButton::clicked, this, [this] { acMoveRowUpExecute(); });
            connect(b.down, &QPushButton::clicked, this, [this] { acMoveRowDownExecute(); });
        }
        side->addStretch(1);
        auto* pageLayout = new QHBoxLayout(page);
        pageLayout->setContentsMargins(8, 8, 8, 8);
        pageLayout->addWidget(grid, 1);
        pageLayout->addLayout(side);
        pgSettings_->addTab(page, QString::fromLatin1(kTabCaptions[kind]));

        connect(b.add, &QPushButton::clicked, this, [this] { acAddSelectorExecute(); });
        connect(b.edit, &QPushButton::clicked, this, [this] { acEditSelectorExecute(); });
        connect(b.remove, &QPushButton::clicked, this, [this] { acDeleteSelectorExecute(); });
        connect(grid, &QTableView::doubleClicked, this, [this] { acEditSelectorExecute(); });
        // Both selection and current-index changes update the buttons, so Edit, Delete, Up and
        // Down follow the highlighted row.
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &PartColumnEditor::UpdateActions);
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                &PartColumnEditor::UpdateActions);
    }

    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAutoDefault(false);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* top = new QGridLayout;
    top->setHorizontalSpacing(12);
    top->setVerticalSpacing(4);
    top->addWidget(label(QStringLiteral("Column Name"), edtColumnName_), 0, 0, 1, 2);
    top->addWidget(edtColumnName_, 1, 0, 1, 2);
    top->addWidget(chkEnabled_, 1, 2, 1, 2);
    top->addWidget(label(QStringLiteral("Brand Code (AutoCare)"), cboBrand_), 2, 0);
    top->addWidget(label(QStringLiteral("Default Quantity:"), edtDefaultQty_), 2, 2);
    top->addWidget(label(QStringLiteral("Display Format:"), edtQtyFormat_), 2, 3);
    auto* brandRow = new QHBoxLayout;
    brandRow->addWidget(cboBrand_, 1);
    brandRow->addWidget(imgWaiting_);
    top->addLayout(brandRow, 3, 0, 1, 2);
    top->addWidget(edtDefaultQty_, 3, 2);
    top->addWidget(edtQtyFormat_, 3, 3);
    top->setColumnStretch(0, 1);
    top->setRowMinimumHeight(2, 22);
    top->setAlignment(edtDefaultQty_, Qt::AlignLeft);
    top->setAlignment(edtQtyFormat_, Qt::AlignLeft);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnOK_);
    bottom->addWidget(btnCancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addWidget(pgSettings_, 1);
    layout->addSpacing(4);
    layout->addLayout(bottom);

    connect(edtColumnName_, &QLineEdit::textChanged, this, &PartColumnEditor::UpdateActions);
    connect(cboBrand_, &DropDownComboBox::aboutToDropDown, this, &PartColumnEditor::FillBrands);
    connect(pgSettings_, &QTabWidget::currentChanged, this, &PartColumnEditor::UpdateActions);
    connect(btnOK_, &QPushButton::clicked, this, &PartColumnEditor::acOKExecute);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the controls from the default column, so the buttons start in their proper state.
    LoadControls();
}

void PartColumnEditor::SetColumn(const PartColumn& column) {
    // The lists are copied into column_ itself, so the models keep showing them.
    column_.Assign(column);
    LoadControls();
}

void PartColumnEditor::LoadControls() {
    chkEnabled_->setChecked(column_.Enabled);
    edtColumnName_->setText(ToQ(column_.Name));
    cboBrand_->setEditText(ToQ(column_.Brand));
    edtDefaultQty_->setText(ToQ(column_.DefaultQty));
    edtQtyFormat_->setText(ToQ(column_.QtyFormat));
    for (int kind = 0; kind < 4; ++kind) Refresh(kind);
    UpdateActions();
}

// The base class hides the children after this class's members are gone, and the grids' models
// show lists of the working column: the grids go first, while the column still exists.
PartColumnEditor::~PartColumnEditor() {
    // Signals emitted while the grids are deleted then reach no slot of this half-destroyed
    // editor.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    for (QTableView*& grid : grids_) {
        delete grid;
        grid = nullptr;
    }
}

int PartColumnEditor::CurrentKind() const {
    // The tab index is the selector kind; it is -1 only when there are no tabs.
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
    // Gives -1 when no row is selected.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void PartColumnEditor::SelectRow(int row) {
    QTableView* grid = Grid(CurrentKind());
    // An out-of-range row, such as -1 after the last selector is deleted, clears the selection
    // instead.
    if (row < 0 || row >= grid->model()->rowCount()) {
        grid->clearSelection();
    } else {
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        grid->scrollTo(grid->model()->index(row, 0));
    }
    UpdateActions();
}

void PartColumnEditor::Refresh(int kind) {
    models_[static_cast<std::size_t>(kind)]->Refresh();
    grids_[static_cast<std::size_t>(kind)]->resizeRowsToContents();
}

void PartColumnEditor::FitColumns(int gridWidth) {
    // Splits the width evenly over the three columns after the margin. For example, a 645 px grid
    // gives (645 - 45) / 3 = 200 px each. All four grids get the same widths.
    const int width = static_cast<int>(std::lround((gridWidth - kGridMargin) / 3.0));
    if (width <= 0) return;
    for (QTableView* grid : grids_)
        for (int c = 0; c < 3; ++c) grid->setColumnWidth(c, width);
}

bool PartColumnEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        for (QTableView* grid : grids_)
            if (watched == grid) {
                FitColumns(grid->width());
                // Wrapped cells need new heights in the new widths.
                grid->resizeRowsToContents();
            }
    }
    // The event is passed on, so the grid still resizes normally.
    return QDialog::eventFilter(watched, event);
}

void PartColumnEditor::UpdateActions() {
    const int kind = CurrentKind();
    // The buttons of every tab are set from the current tab's selection.
    const int row = kind >= 0 ? SelectedRow() : -1;
    const int count = kind >= 0 ? column_.List(kind).Count() : 0;
    for (const TabButtons& b : buttons_) {
        b.remove->setEnabled(row >= 0);
        b.edit->setEnabled(row >= 0);
        if (b.up) b.up->setEnabled(row > 0);
        // Down needs a row below. With 3 rows, row 2 disables it, and Up is disabled on row 0.
        if (b.down) b.down->setEnabled(row >= 0 && row < count - 1);
    }
    // OK needs a non-blank name and at least one part type.
    btnOK_->setEnabled(!edtColumnName_->text().trimmed().isEmpty() && !column_.PartTypes.IsEmpty());
}

std::vector<std::string> PartColumnEditor::Values(int kind) {
    // Without a controller the row editor gets no suggested values.
    if (!controller_) return {};
    if (kind == PartSelectorList::kApplNotes) return controller_->GetNotes();
    // Other tabs look up the element to query by kind in kTabElements.
    return controller_->GetDistinctElementValues(kTabElements.at(static_cast<std::size_t>(kind)));
}

void PartColumnEditor::FillBrands() {
    if (!controller_) return;
    QString typed = cboBrand_->currentText();
    std::vector<std::string> values;
    try {
        ReportWaitCursor wait;
        imgWaiting_->show();
        values = controller_->GetDistinctElementValues(ek::BrandAAIAID);
        // The indicator is hidden on both paths. On an error the message is shown and the brand
        // items stay as they were.
        imgWaiting_->hide();
    } catch (const std::exception& e) {
        imgWaiting_->hide();
        Dialogs().ShowError(this, QString::fromUtf8(e.what()));
        return;
    }
    ReplaceDropDownItems(cboBrand_, values, typed);
}

void PartColumnEditor::acAddSelectorExecute() {
    const int kind = CurrentKind();
    RowEditor editor(this);
    editor.SetKind(kind);
    editor.Clear();
    editor.SetValueProvider([this, kind] { return Values(kind); });
    if (editor.exec() != QDialog::Accepted) return;
    PartSelectorList& list = CurrentList();
    // AddSelector refuses a duplicate and leaves the list unchanged.
    if (!list.AddSelector(ToStd(editor.Name()), ToStd(editor.Stub()), ToStd(editor.Footnote()))) {
        Dialogs().ShowMessage(this, QStringLiteral("Unable to add a duplicate selector value."));
        return;
    }
    list.SortByName();
    Refresh(kind);
    // After sorting, the new selector is found by its stored name. If it is not found, the index
    // is -1 and the selection is cleared.
    SelectRow(list.IndexOfSelector(ToStd(editor.StoredName())));
}

void PartColumnEditor::acEditSelectorExecute() {
    const int kind = CurrentKind();
    const int row = SelectedRow();
    if (row < 0) return;
    PartSelectorList& list = CurrentList();
    RowEditor editor(this);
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
    // The list is not re-sorted after an edit, so the edited selector stays at the same row.
    list[row].SetDisplayName(ToStd(editor.Name()));
    list[row].Stub = ToStd(editor.Stub());
    list[row].PartFN = ToStd(editor.Footnote());
    Refresh(kind);
    SelectRow(row);
}

void PartColumnEditor::acDeleteSelectorExecute() {
    const int row = SelectedRow();
    if (row < 0) return;
    CurrentList().Delete(row);
    Refresh(CurrentKind());
    // Keeps the same index, or moves to the new last row. Deleting row 4 of 5 selects row 3, and
    // deleting the only row gives -1, which clears the selection.
    SelectRow(std::min(row, CurrentList().Count() - 1));
}

void PartColumnEditor::acMoveRowUpExecute() {
    const int row = SelectedRow();
    if (row <= 0) return;
    CurrentList().Move(row, row - 1);
    Refresh(CurrentKind());
    // The selection follows the moved selector.
    SelectRow(row - 1);
}

void PartColumnEditor::acMoveRowDownExecute() {
    const int row = SelectedRow();
    if (row < 0 || row >= CurrentList().Count() - 1) return;
    CurrentList().Move(row, row + 1);
    Refresh(CurrentKind());
    SelectRow(row + 1);
}

void PartColumnEditor::acOKExecute() {
    // Nothing is written while OK is disabled.
    if (!btnOK_->isEnabled()) return;
    column_.Enabled = chkEnabled_->isChecked();
    // The edit fields reach column_ only here; Cancel leaves them out.
    column_.Name = ToStd(edtColumnName_->text().trimmed());
    column_.Brand = ToStd(cboBrand_->currentText().trimmed());
    column_.DefaultQty = ToStd(edtDefaultQty_->text().trimmed());
    column_.QtyFormat = ToStd(edtQtyFormat_->text().trimmed());
    accept();
}

}  // namespace orrindale::gui
