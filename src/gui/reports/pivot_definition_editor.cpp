/*
 * Implements the pivot definition editor dialog and the table model that shows its part columns.
 * The dialog owns one PivotDefinition; PartColumnsModel holds a reference to it and only re-reads
 * it when Refresh is called, so every command first edits the vector and then calls RefreshGrid.
 * The settings controls are copied into the document only by FillControls (document to widgets,
 * after a load) and SaveToCurrentFile (widgets to document, on save). Every command runs through a
 * QAction created in CreateActions, whose handler shows any std::exception as an error and then
 * recomputes which actions are enabled. All closing goes through done, which asks to save unsaved
 * changes and puts back the view mode that showEvent switched to.
 */
#include "gui/reports/pivot_definition_editor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/settings/app_settings.h"
#include "core/view/view_config.h"
#include "core/view/view_controller.h"
#include "gui/common/icons.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/reports/part_column_editor.h"
#include "gui/reports/report_grid.h"

namespace orrindale::gui {

namespace {

// Fixed widths of the Enabled and Column Name columns; FitParametersColumn gives the rest of the
// grid's width to Parameters.
constexpr int kEnabledWidth = 69;
constexpr int kNameWidth = 157;
// Pixels between the Parameters column's right edge and the grid's.
constexpr int kRightMargin = 40;
// Shared by the open and save file dialogs, so both list the same ".pdef" pattern.
const QString kDefinitionFilter = QStringLiteral("Pivot Definition (*.pdef)");

// Draws the "Enabled" column as a check mark in the middle of the cell; it only shows the state.
class CheckMarkDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Uses two passes: the normal item background first, then a check box indicator centred in the
    // cell. Because the grid has NoEditTriggers and this delegate adds no editor, clicking the
    // mark never changes the Enabled value.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Copies the option and fills it from the index so that selection and focus highlighting
        // still match the other columns.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // Removes the text and the style's own check indicator; without this the state would be
        // drawn twice, once at the left edge.
        background.text.clear();
        background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        const QWidget* widget = option.widget;
        // Falls back to the application style when the option carries no widget.
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        QStyleOptionButton box;
        box.state = QStyle::State_Enabled;
        // Only an exact Qt::Checked counts as on, so PartiallyChecked or a missing value is drawn
        // as off.
        box.state |=
            index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
        // Centres the indicator: with a 13×13 indicator in a cell whose centre is (100, 20), the
        // box's top-left is (100−6, 20−6) = (94, 14).
        box.rect = QRect(option.rect.center() - QPoint(indicator.width() / 2, indicator.height() / 2),
                         indicator.size());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }
};

// The editor's line breaks: the parameters text separates its lines with carriage returns.
QString Lines(const std::string& text) {
    // The order of the two replacements matters: "a\r\nb" first becomes "a\nb". If the lone '\r'
    // were replaced first, the same text would become "a\n\nb" and show a blank line.
    QString lines = ToQ(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

}  // namespace

// ---- Part column grid model

PartColumnsModel::PartColumnsModel(PivotDefinition& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {}

int PartColumnsModel::rowCount(const QModelIndex& parent) const {
    // The model is flat, so children of any valid index report no rows. The row count follows the
    // document's PartColumns directly.
    return parent.isValid() ? 0 : static_cast<int>(document_.PartColumns.size());
}

int PartColumnsModel::columnCount(const QModelIndex& parent) const {
    // Three fixed columns: 0 Enabled, 1 Column Name, 2 Parameters.
    return parent.isValid() ? 0 : 3;
}

QVariant PartColumnsModel::data(const QModelIndex& index, int role) const {
    // Guards against stale indexes, since the view can ask about a row before Refresh has caught
    // up with a shorter vector.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const PartColumn& column = document_.PartColumns[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
        case 0:
            // Column 0 supplies only a check state and centring, with no display text, so
            // CheckMarkDelegate has nothing to draw except the mark.
            if (role == Qt::CheckStateRole) return column.Enabled ? Qt::Checked : Qt::Unchecked;
            if (role == Qt::TextAlignmentRole) return Qt::AlignCenter;
            return {};
        case 1:
            if (role == Qt::DisplayRole) return ToQ(column.Name);
            return {};
        case 2:
            if (role == Qt::DisplayRole) return Lines(column.GetParamsText());
            return {};
        default:
            return {};
    }
}

QVariant PartColumnsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
    // Only the Enabled header is centred. The other headers use the left alignment set on the
    // header view in the constructor.
    if (role == Qt::TextAlignmentRole && section == 0) return Qt::AlignCenter;
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
        case 0:
            return QStringLiteral("Enabled");
        case 1:
            return QStringLiteral("Column Name");
        case 2:
            return QStringLiteral("Parameters");
        default:
            return {};
    }
}

// The begin/end pair around no change at all is deliberate. The editor changes document_ directly
// beforehand, so a full reset is how attached views learn to re-read every row. A reset also
// clears the selection, which is why callers reselect a row afterwards.
void PartColumnsModel::Refresh() {
    beginResetModel();
    endResetModel();
}

// ---- Window

PivotDefinitionEditor::PivotDefinitionEditor(AppSettings& settings, ViewController* controller,
                                             QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      controller_(controller),
      model_(new PartColumnsModel(document_, this)),
      reportNameEdit_(new QLineEdit(this)),
      descriptionEdit_(new QPlainTextEdit(this)),
      combineYearsCheckBox_(new QCheckBox(QStringLiteral("Combine Years"), this)),
      includeAllCheckBox_(new QCheckBox(QStringLiteral("Include Unassigned Applications"), this)),
      separateSubModelCheckBox_(new QCheckBox(QStringLiteral("Separate SubModel"), this)),
      separateBodyTypeCheckBox_(new QCheckBox(QStringLiteral("Separate BodyType"), this)),
      separateRegionCheckBox_(new QCheckBox(QStringLiteral("Separate Region"), this)),
      engineBeforeYearCheckBox_(new QCheckBox(QStringLiteral("Engine Before Year Ordering"), this)),
      upshiftMakeCheckBox_(new QCheckBox(QStringLiteral("Upshift Make"), this)),
      fourDigitYearRangeCheckBox_(new QCheckBox(QStringLiteral("Full Year Ranges (YYYY-YYYY)"), this)),
      includeAssetNameCheckBox_(new QCheckBox(QStringLiteral("Include AssetName"), this)),
      partSeparatorCombo_(new QComboBox(this)),
      partColumnsGrid_(new QTableView(this)),
      startButton_(new QPushButton(QStringLiteral("&Start"), this)),
      closeButton_(new QPushButton(QStringLiteral("&Close"), this)) {
    // The window and widget object names are fixed strings; Action() and any code that looks
    // children up by name rely on them.
    setObjectName(QStringLiteral("frmPivotReportDef"));
    setWindowTitle(QStringLiteral("Pivot Report Definition"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(ReportFont(9));
    resize(700, 704);
    setMinimumSize(700, 600);
    // Must run before anything below calls Action(). That lookup returns null for an action that
    // has not been created yet, and the constructor dereferences it directly.
    CreateActions();

    // Settings panel.
    reportNameEdit_->setObjectName(QStringLiteral("edtDocName"));
    descriptionEdit_->setObjectName(QStringLiteral("edtDescription"));
    // Tab moves focus out of the description instead of inserting a tab character.
    descriptionEdit_->setTabChangesFocus(true);
    struct Check {
        QCheckBox* box;
        const char* name;
        const char* hint;
    };
    // One entry per settings check box: the widget, its object name and its tooltip. An empty hint
    // gives the check box no tooltip.
    const Check checks[] = {
        {combineYearsCheckBox_, "chkCombineYears", "Create Year Ranges (high to low) wherever possible."},
        {includeAllCheckBox_, "chkIncludeAll",
         "Create an extra \"Catchall\" part column for applications that would otherwise be skipped"},
        {separateSubModelCheckBox_, "chkSeparateSubModel", "Add a SubModel Column to report"},
        {separateBodyTypeCheckBox_, "chkSeparateBodyType", "Add a BodyType column to report"},
        {separateRegionCheckBox_, "chkSeparateRegion", "Add a Region column to report"},
        {engineBeforeYearCheckBox_, "chkEngineBeforeYear", ""},
        {upshiftMakeCheckBox_, "chkUpshiftMake", "Make will be made UPPER CASE"},
        {fourDigitYearRangeCheckBox_, "chkFourDigitYearRange", "Include all year digits for combined years"},
        {includeAssetNameCheckBox_, "chkIncludeAssetName", "Add AssetName column to report"},
    };
    auto* checkGrid = new QGridLayout;
    checkGrid->setHorizontalSpacing(18);
    checkGrid->setVerticalSpacing(6);
    int i = 0;
    for (const Check& check : checks) {
        check.box->setObjectName(QString::fromLatin1(check.name));
        check.box->setToolTip(QString::fromUtf8(check.hint));
        // Every toggle marks the document dirty, except while FillControls is loading values
        // (SetDirty checks filling_).
        connect(check.box, &QCheckBox::toggled, this, &PivotDefinitionEditor::SetDirty);
        // Column-major 3×3 layout: entry i goes to row i % 3, column i / 3, so entry 4 (Separate
        // Region) lands at row 1, column 1.
        checkGrid->addWidget(check.box, i % 3, i / 3);
        ++i;
    }
    partSeparatorCombo_->setObjectName(QStringLiteral("cboPartSep"));
    partSeparatorCombo_->setToolTip(
        QStringLiteral("For multiple parts in a single column. Asterisk means an extra space is added."));
    for (const PartSeparatorChoice& choice : PartSeparatorChoices())
        partSeparatorCombo_->addItem(QString::fromLatin1(choice.label), choice.code);
    partSeparatorCombo_->setCurrentIndex(0);
    partSeparatorCombo_->setMinimumWidth(120);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlSettings"));
    panel->setMinimumHeight(200);
    auto* nameLabel = new QLabel(QStringLiteral("Report Name"), panel);
    // Buddies let the mnemonic or a click on the label move focus to the field.
    nameLabel->setBuddy(reportNameEdit_);
    auto* descriptionLabel = new QLabel(QStringLiteral("Description"), panel);
    descriptionLabel->setBuddy(descriptionEdit_);
    auto* separatorLabel = new QLabel(QStringLiteral("Multiple Parts Separator:"), panel);
    separatorLabel->setBuddy(partSeparatorCombo_);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->addWidget(separatorLabel);
    separatorRow->addWidget(partSeparatorCombo_);
    separatorRow->addStretch(1);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 6);
    panelLayout->setSpacing(4);
    panelLayout->addWidget(nameLabel);
    panelLayout->addWidget(reportNameEdit_);
    panelLayout->addSpacing(6);
    panelLayout->addWidget(descriptionLabel);
    panelLayout->addWidget(descriptionEdit_, 1);
    panelLayout->addSpacing(8);
    panelLayout->addLayout(checkGrid);
    panelLayout->addSpacing(8);
    panelLayout->addLayout(separatorRow);

    // Part columns.
    partColumnsGrid_->setObjectName(QStringLiteral("grdPartCols"));
    partColumnsGrid_->setModel(model_);
    // The delegate is parented to the grid, so the grid's lifetime governs it.
    partColumnsGrid_->setItemDelegateForColumn(0, new CheckMarkDelegate(partColumnsGrid_));
    partColumnsGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    partColumnsGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are never edited in place; changes go only through the Add/Edit dialogs, which is what
    // keeps the model read-only.
    partColumnsGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    partColumnsGrid_->setWordWrap(true);
    partColumnsGrid_->setTextElideMode(Qt::ElideNone);
    partColumnsGrid_->verticalHeader()->hide();
    // Rows grow to fit multi-line Parameters text; RefreshGrid and FitParametersColumn call
    // resizeRowsToContents again after content or width changes.
    partColumnsGrid_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    partColumnsGrid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    partColumnsGrid_->horizontalHeader()->setHighlightSections(false);
    partColumnsGrid_->setColumnWidth(0, kEnabledWidth);
    partColumnsGrid_->setColumnWidth(1, kNameWidth);
    // Double-click edits only when a row is selected, which is exactly the condition for acEdit
    // being enabled.
    connect(partColumnsGrid_, &QTableView::doubleClicked, this, [this] {
        if (Action("acEdit")->isEnabled()) editColumn();
    });
    // Selection changes drive the enabled state of Edit, Delete, Copy and the move buttons.
    connect(partColumnsGrid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PivotDefinitionEditor::UpdateActions);

    auto* side = new QVBoxLayout;
    side->setSpacing(4);
    // "-" inserts a gap between the edit buttons and the move buttons instead of creating a
    // button.
    for (const char* name :
         {"acAdd", "acEdit", "acCopy", "acDelete", "-", "acMoveColumnUp", "acMoveColumnDown"}) {
        if (std::string_view(name) == "-") {
            side->addSpacing(12);
            continue;
        }
        auto* button = new QToolButton(this);
        button->setDefaultAction(Action(name));
        // name + 2 drops the "ac" prefix: "acMoveColumnUp" becomes the button name
        // "btnMoveColumnUp".
        button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name + 2));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setMinimumWidth(92);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        side->addWidget(button);
    }
    side->addStretch(1);
    auto* group = new QGroupBox(QStringLiteral("Part Columns"), this);
    group->setObjectName(QStringLiteral("grpPartColumns"));
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(partColumnsGrid_, 1);
    groupLayout->addLayout(side);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(panel);
    splitter->addWidget(group);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // Initial heights of the settings panel and the part column group. Later window growth goes to
    // the group only (stretch 1 versus 0).
    splitter->setSizes({300, 360});

    // Tool bar, menu and the bottom strip.
    auto* menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("mnuMain"));
    QMenu* file = menu->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(Action("acOpen"));
    file->addAction(Action("acSave"));
    file->addAction(Action("acSaveAs"));
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->addAction(Action("acOpen"));
    bar->addAction(Action("acSave"));

    startButton_->setObjectName(QStringLiteral("btnStart"));
    startButton_->setToolTip(QStringLiteral("Build the report from the definition file"));
    // Neither button is auto-default, so Enter in the name field does not press Start or Close.
    startButton_->setAutoDefault(false);
    closeButton_->setObjectName(QStringLiteral("btnClose"));
    closeButton_->setAutoDefault(false);
    // Start triggers the action rather than calling startReport directly, so it gets the same
    // error handling and UpdateActions refresh as the menu commands.
    connect(startButton_, &QPushButton::clicked, Action("acStart"), &QAction::trigger);
    // reject() reaches the done override, so Close also asks about unsaved changes.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(startButton_);
    bottom->addWidget(closeButton_);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 10);
    body->addWidget(splitter, 1);
    body->addSpacing(6);
    body->addLayout(bottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menu);
    layout->addWidget(bar);
    layout->addLayout(body, 1);

    connect(reportNameEdit_, &QLineEdit::textChanged, this, &PivotDefinitionEditor::SetDirty);
    connect(descriptionEdit_, &QPlainTextEdit::textChanged, this, &PivotDefinitionEditor::SetDirty);
    connect(partSeparatorCombo_, &QComboBox::currentIndexChanged, this, &PivotDefinitionEditor::SetDirty);
    // Sets the initial enabled state: nothing selected and no part columns yet, so Start and the
    // row commands are disabled.
    UpdateActions();
}

PivotDefinitionEditor::~PivotDefinitionEditor() {
    // The base class hides the children once this class's members are gone; their signals must
    // not reach them.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    // Covers a window destroyed without passing through done. If done already restored the mode,
    // the flag is clear and this does nothing.
    RestoreViewMode();
}

QAction* PivotDefinitionEditor::Action(const char* name) const {
    // Finds the QAction that CreateActions parented to this dialog. It returns null for any name
    // not listed there, and callers do not check for that.
    return findChild<QAction*>(QString::fromLatin1(name));
}

void PivotDefinitionEditor::CreateActions() {
    struct CommandInfo {
        const char* name;
        const char* caption;
        const char* hint;
        void (PivotDefinitionEditor::*execute)();
    };
    const CommandInfo commands[] = {
        {"acOpen", "&Open...", "Open existing document definition", &PivotDefinitionEditor::openDefinition},
        {"acSave", "&Save", "Save current document definition", &PivotDefinitionEditor::saveDefinition},
        {"acSaveAs", "Save &As...", "Save current document with another name.",
         &PivotDefinitionEditor::saveDefinitionAs},
        {"acAdd", "Add...", "Add a New Part Column", &PivotDefinitionEditor::addColumn},
        {"acDelete", "Delete", "Delete Selected Part Column", &PivotDefinitionEditor::deleteColumn},
        {"acEdit", "Edit...", "Edit Selected Part Column", &PivotDefinitionEditor::editColumn},
        {"acCopy", "Copy", "Make a Copy of Selected Part Column", &PivotDefinitionEditor::copyColumn},
        {"acMoveColumnUp", "Up", "Change Order of Part Column Display", &PivotDefinitionEditor::moveColumnUp},
        {"acMoveColumnDown", "Down", "Change Order of Part Column Display",
         &PivotDefinitionEditor::moveColumnDown},
        {"acStart", "&Start", "", &PivotDefinitionEditor::startReport},
    };
    for (const CommandInfo& command : commands) {
        auto* action = new QAction(QString::fromUtf8(command.caption), this);
        action->setObjectName(QString::fromLatin1(command.name));
        QString hint = QString::fromUtf8(command.hint);
        action->setStatusTip(hint);
        // With no hint, the tooltip falls back to the caption without mnemonics: "&Start" becomes
        // "Start".
        action->setToolTip(hint.isEmpty() ? action->text().remove(QLatin1Char('&')) : hint);
        auto execute = command.execute;
        // The member pointer is captured by value, so each action calls its own command.
        connect(action, &QAction::triggered, this, [this, execute] {
            try {
                (this->*execute)();
            } catch (const std::exception& e) {
                Dialogs().ShowError(this, QString::fromUtf8(e.what()));
            }
            // Runs after every command, whether it succeeded or threw, so button states always
            // reflect the current document and selection.
            UpdateActions();
        });
        // Adding the action to the dialog makes its shortcut (Ctrl+O, Ctrl+S) active anywhere in
        // the window, not only when it sits in the menu or tool bar.
        addAction(action);
    }
    Action("acOpen")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action("acSave")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Action("acOpen")->setIcon(Icon(CommandIcon::Open));
    Action("acSave")->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    Action("acMoveColumnUp")->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    Action("acMoveColumnDown")->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
}

void PivotDefinitionEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The value lists of the part column editor read the report layout.
    if (controller_ && !viewModeSwitched_) {
        savedViewMode_ = controller_->ViewMode();
        controller_->SetViewMode(ViewConfig::kReport);
        viewModeSwitched_ = true;
    }
    // Column widths are recomputed after the show, when the grid has its real width.
    FitParametersColumn();
}

void PivotDefinitionEditor::RestoreViewMode() {
    if (!viewModeSwitched_) return;
    // Cleared before restoring, so a second call (done followed by the destructor) does not switch
    // the mode again. The mode is only switched when controller_ is non-null, so the dereference
    // is guarded by the flag.
    viewModeSwitched_ = false;
    controller_->SetViewMode(savedViewMode_);
}

void PivotDefinitionEditor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitParametersColumn();
}

void PivotDefinitionEditor::FitParametersColumn() {
    // The Parameters column takes what is left: a 500-pixel grid gives 500−69−157−40 = 234. A
    // 300-pixel grid would give 34, so the minimum of 60 applies.
    partColumnsGrid_->setColumnWidth(
        2, std::max(60, partColumnsGrid_->width() - partColumnsGrid_->columnWidth(0) -
                            partColumnsGrid_->columnWidth(1) - kRightMargin));
    partColumnsGrid_->resizeRowsToContents();
}

// ---- State

void PivotDefinitionEditor::SetDirty() {
    // Programmatic changes made by FillControls do not count as user edits.
    if (filling_) return;
    dirty_ = true;
    UpdateActions();
}

void PivotDefinitionEditor::ClearDirty() {
    dirty_ = false;
    UpdateActions();
}

int PivotDefinitionEditor::SelectedRow() const {
    const QModelIndexList rows = partColumnsGrid_->selectionModel()->selectedRows();
    // Single-selection mode means there is at most one selected row.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void PivotDefinitionEditor::SelectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) {
        partColumnsGrid_->clearSelection();
    } else {
        // Selects through column 1 with the Rows flag so the whole row is highlighted and becomes
        // current. An out-of-range row, such as −1 after the last column is deleted, just clears
        // the selection.
        partColumnsGrid_->selectionModel()->setCurrentIndex(
            model_->index(row, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        partColumnsGrid_->scrollTo(model_->index(row, 1));
    }
    UpdateActions();
}

void PivotDefinitionEditor::UpdateActions() {
    const int row = SelectedRow();
    const int count = static_cast<int>(document_.PartColumns.size());
    // Save also needs a non-blank report name, because SaveAs proposes that name as the file name.
    // Save As needs only unsaved changes.
    Action("acSave")->setEnabled(dirty_ && !reportNameEdit_->text().trimmed().isEmpty());
    Action("acSaveAs")->setEnabled(dirty_);
    Action("acDelete")->setEnabled(row >= 0);
    Action("acEdit")->setEnabled(row >= 0);
    Action("acCopy")->setEnabled(row >= 0);
    // The move rules mirror the guards in moveColumnUp and moveColumnDown: with 3 rows, Up is
    // enabled for rows 1–2 and Down for rows 0–1.
    Action("acMoveColumnUp")->setEnabled(row > 0);
    Action("acMoveColumnDown")->setEnabled(row >= 0 && row < count - 1);
    // Start needs at least one part column, matching the check in startReport.
    Action("acStart")->setEnabled(count > 0);
    startButton_->setEnabled(count > 0);
}

void PivotDefinitionEditor::RefreshGrid() {
    model_->Refresh();
    // Row heights must be recomputed after a reset because Parameters text can change line count.
    partColumnsGrid_->resizeRowsToContents();
}

void PivotDefinitionEditor::FillControls() {
    filling_ = true;
    reportNameEdit_->setText(ToQ(document_.Document));
    descriptionEdit_->setPlainText(ToQ(document_.Description));
    combineYearsCheckBox_->setChecked(document_.CombineYears);
    includeAllCheckBox_->setChecked(document_.CatchallCol);
    separateSubModelCheckBox_->setChecked(document_.SeparateSubModel);
    separateBodyTypeCheckBox_->setChecked(document_.SeparateBodyType);
    separateRegionCheckBox_->setChecked(document_.SeparateRegion);
    engineBeforeYearCheckBox_->setChecked(document_.EngineBeforeYear);
    upshiftMakeCheckBox_->setChecked(document_.UpshiftMake);
    fourDigitYearRangeCheckBox_->setChecked(document_.FourDigitYearRange);
    includeAssetNameCheckBox_->setChecked(document_.IncludeAssetName);
    // A code not found in the list gives index −1, leaving the combo empty. A later save then
    // writes 0.
    partSeparatorCombo_->setCurrentIndex(partSeparatorCombo_->findData(document_.PartSepChar));
    filling_ = false;
}

// ---- Files

void PivotDefinitionEditor::openDefinition() {
    // Unsaved edits are only discarded on an explicit Yes; No, or closing the question, keeps
    // them.
    if (dirty_ && Dialogs().MessageBox(
                      this, DialogService::Icon::Question, QStringLiteral("Continue without Saving Changes?"),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QString file = Dialogs().GetOpenFileName(this, QStringLiteral("Select Pivot Definition File"),
                                             ToQ(settings_.TextFilePath()), kDefinitionFilter);
    if (file.isEmpty()) return;
    // Loaded aside, so a file that fails leaves the editor as it was.
    PivotDefinition loaded;
    try {
        loaded.LoadFromFile(ToStd(file));
    } catch (const std::exception& e) {
        Dialogs().ShowError(this, QString::fromUtf8(e.what()));
        return;
    }
    // Only after a successful load does the new document replace the old one and the file name
    // change.
    document_ = std::move(loaded);
    fileName_ = file;
    RefreshGrid();
    // The grid is reset before the controls are filled, and ClearDirty comes last so the enabled
    // states see the new, empty selection and a clean document.
    FillControls();
    ClearDirty();
}

bool PivotDefinitionEditor::SaveToCurrentFile() {
    // Without a file name nothing is written; saveDefinition and SaveAs make sure one is set
    // first.
    if (fileName_.isEmpty()) return false;
    // Copies every settings control back into the document immediately before writing; nothing
    // else in this file does that.
    document_.Document = ToStd(reportNameEdit_->text().trimmed());
    document_.Description = ToStd(descriptionEdit_->toPlainText().trimmed());
    document_.CombineYears = combineYearsCheckBox_->isChecked();
    document_.CatchallCol = includeAllCheckBox_->isChecked();
    document_.SeparateSubModel = separateSubModelCheckBox_->isChecked();
    document_.SeparateBodyType = separateBodyTypeCheckBox_->isChecked();
    document_.SeparateRegion = separateRegionCheckBox_->isChecked();
    document_.EngineBeforeYear = engineBeforeYearCheckBox_->isChecked();
    document_.UpshiftMake = upshiftMakeCheckBox_->isChecked();
    document_.FourDigitYearRange = fourDigitYearRangeCheckBox_->isChecked();
    document_.IncludeAssetName = includeAssetNameCheckBox_->isChecked();
    document_.PartSepChar =
        partSeparatorCombo_->currentIndex() >= 0 ? partSeparatorCombo_->currentData().toInt() : 0;
    // A write failure throws before ClearDirty, so the document stays dirty and the exception
    // reaches the action handler or done.
    document_.SaveToFile(ToStd(fileName_));
    ClearDirty();
    return true;
}

bool PivotDefinitionEditor::SaveAs() {
    QString folder = ToQ(settings_.TextFilePath());
    QString name = reportNameEdit_->text().trimmed();
    // The proposed path is the settings folder plus the report name, or the bare name when no
    // folder is set.
    QString proposed = folder.isEmpty() ? name : QDir(folder).filePath(name);
    QString file = Dialogs().GetSaveFileName(this, QStringLiteral("Save Pivot Definition File"), proposed,
                                             kDefinitionFilter, QStringLiteral("pdef"));
    if (file.isEmpty()) return false;
    // Adds the extension only when the file has none: "Sales" becomes "Sales.pdef", while
    // "Sales.v2" is kept as typed.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdef");
    fileName_ = file;
    return SaveToCurrentFile();
}

void PivotDefinitionEditor::saveDefinition() {
    // A document never saved or opened has no file, so plain Save acts as Save As.
    if (fileName_.isEmpty())
        SaveAs();
    else
        SaveToCurrentFile();
}

void PivotDefinitionEditor::saveDefinitionAs() {
    SaveAs();
}

// ---- Part columns

void PivotDefinitionEditor::addColumn() {
    PartColumnEditor editor(this);
    editor.SetController(controller_);
    // A cancelled editor leaves the document, the selection and the dirty flag unchanged.
    if (editor.exec() != QDialog::Accepted) return;
    PartColumn column;
    // The new column is filled from the editor's result, appended at the end and then selected.
    column.Assign(editor.Column());
    document_.PartColumns.push_back(std::move(column));
    RefreshGrid();
    SelectRow(static_cast<int>(document_.PartColumns.size()) - 1);
    SetDirty();
}

void PivotDefinitionEditor::editColumn() {
    const int row = SelectedRow();
    if (row < 0) return;
    PartColumnEditor editor(this);
    editor.SetController(controller_);
    // Preloads the editor with the selected column. The document's column is only overwritten
    // after Accepted.
    editor.SetColumn(document_.PartColumns[static_cast<std::size_t>(row)]);
    if (editor.exec() != QDialog::Accepted) return;
    document_.PartColumns[static_cast<std::size_t>(row)].Assign(editor.Column());
    RefreshGrid();
    SelectRow(row);
    SetDirty();
}

void PivotDefinitionEditor::copyColumn() {
    const int row = SelectedRow();
    if (row < 0) return;
    PartColumn copy;
    copy.Assign(document_.PartColumns[static_cast<std::size_t>(row)]);
    // The copy is appended at the end, not next to its source, with " (Copy)" added to its name.
    copy.Name += " (Copy)";
    document_.PartColumns.push_back(std::move(copy));
    RefreshGrid();
    SelectRow(static_cast<int>(document_.PartColumns.size()) - 1);
    SetDirty();
}

void PivotDefinitionEditor::deleteColumn() {
    const int row = SelectedRow();
    if (row < 0) return;
    document_.PartColumns.erase(document_.PartColumns.begin() + row);
    RefreshGrid();
    // Selects the row that moved into the gap, or the new last row: deleting row 2 of 3 selects
    // row 1. Deleting the only column selects −1, which clears the selection.
    SelectRow(std::min(row, static_cast<int>(document_.PartColumns.size()) - 1));
    SetDirty();
}

void PivotDefinitionEditor::moveColumnUp() {
    const int row = SelectedRow();
    // These guards repeat the action enable rules because the commands are public and can be
    // called directly.
    if (row <= 0) return;
    std::swap(document_.PartColumns[static_cast<std::size_t>(row)],
              document_.PartColumns[static_cast<std::size_t>(row - 1)]);
    RefreshGrid();
    SelectRow(row - 1);
    SetDirty();
}

void PivotDefinitionEditor::moveColumnDown() {
    const int row = SelectedRow();
    if (row < 0 || row >= static_cast<int>(document_.PartColumns.size()) - 1) return;
    std::swap(document_.PartColumns[static_cast<std::size_t>(row)],
              document_.PartColumns[static_cast<std::size_t>(row + 1)]);
    RefreshGrid();
    SelectRow(row + 1);
    SetDirty();
}

// ---- Start and close

void PivotDefinitionEditor::startReport() {
    // Also callable directly, so it repeats the check that Start's enable state makes.
    if (document_.PartColumns.empty()) return;
    done(QDialog::Accepted);
}

void PivotDefinitionEditor::done(int result) {
    // Every close path reaches this: Start, Close, Escape and the window's close button.
    if (dirty_) {
        QMessageBox::StandardButton answer =
            Dialogs().MessageBox(this, DialogService::Icon::Question, QStringLiteral("Save Changes?"),
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        // Cancel leaves the window open with its edits, whatever result was asked for.
        if (answer == QMessageBox::Cancel) return;
        if (answer == QMessageBox::Yes) {
            // The window closes even when the Save As dialog is cancelled; a file that cannot be
            // written keeps it open, with its edits.
            try {
                if (fileName_.isEmpty())
                    SaveAs();
                else
                    SaveToCurrentFile();
            } catch (const std::exception& e) {
                Dialogs().ShowError(this, QString::fromUtf8(e.what()));
                return;
            }
        }
    }
    // The view mode is restored before the base class hides the window, whatever the result.
    RestoreViewMode();
    QDialog::done(result);
}

}  // namespace orrindale::gui
