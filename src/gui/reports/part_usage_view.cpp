/*
 * Shows the part usage report in its own top-level window, whose grid reads straight from the
 * window's PartUsageReport through PartUsageModel. Build clears the report, sets the model's
 * columns and fills the report from the controller's rows while a progress bar advances; only then
 * does the model get its row count. A show() from code and every close empty the grid, and closing
 * also clears the report. The model builds a row's two cells with one GetRow call and keeps them
 * until another row is asked for.
 */
#include "gui/reports/part_usage_view.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>
#include <QStyle>
#include <QVBoxLayout>

#include "core/view/view_controller.h"
#include "gui/common/qt_text.h"
#include "gui/common/window_stacking.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/reports/report_grid.h"

namespace orrindale::gui {

// ---- Model

PartUsageModel::PartUsageModel(const PartUsageReport& report, QObject* parent)
    : QAbstractTableModel(parent), report_(report) {}

int PartUsageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int PartUsageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant PartUsageModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_ || index.column() >= columns_)
        return {};
    // Views ask for each cell separately, so with the last row cached, both cells of row 5 cost
    // one GetRow call, not two.
    if (cachedRow_ != index.row()) {
        std::array<std::string, 2> cells = report_.GetRow(index.row());
        cachedCells_ = {ToQ(cells[0]), ToQ(cells[1])};
        cachedRow_ = index.row();
    }
    return cachedCells_[static_cast<std::size_t>(index.column())];
}

QVariant PartUsageModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Sections outside the shown columns fall back to the base class, so an empty grid never reads
    // Headings.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columns_)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ToQ(report_.Headings()[static_cast<std::size_t>(section)]);
}

void PartUsageModel::SetColumns(int columns) {
    beginResetModel();
    columns_ = columns;
    // A column change also drops the rows, and the cache is invalidated so that no cell of an
    // earlier report is shown.
    rows_ = 0;
    cachedRow_ = -1;
    endResetModel();
}

void PartUsageModel::SetRowCount(int rows) {
    beginResetModel();
    rows_ = rows;
    // The cached row may hold text from before the report was refilled, so it is dropped.
    cachedRow_ = -1;
    endResetModel();
}

// ---- Window

PartUsageView::PartUsageView(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      model_(new PartUsageModel(report_, this)),
      grid_(new ReportGridView(this)),
      pbProgress_(new QProgressBar(this)),
      saveButton_(new QPushButton(QStringLiteral("&Save"), this)),
      closeButton_(new QPushButton(QStringLiteral("&Close"), this)) {
    setObjectName(QStringLiteral("frmPartUsageView"));
    setWindowTitle(QStringLiteral("Part Usage Report Viewer"));
    // The main window ends the program; this window never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(ReportFont(8));
    resize(600, 473);
    setMinimumSize(200, 200);

    grid_->setObjectName(QStringLiteral("grdView"));
    grid_->setModel(model_);
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    pbProgress_->setTextVisible(false);
    pbProgress_->setFixedHeight(14);
    QSizePolicy keepPlace = pbProgress_->sizePolicy();
    // The bar keeps its space while hidden, so the buttons do not shift as it shows and hides.
    keepPlace.setRetainSizeWhenHidden(true);
    pbProgress_->setSizePolicy(keepPlace);
    pbProgress_->hide();
    saveButton_->setObjectName(QStringLiteral("btnSave"));
    saveButton_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Save becomes enabled only after a Build completes.
    saveButton_->setEnabled(false);
    closeButton_->setObjectName(QStringLiteral("btnClose"));
    closeButton_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 0, 0, 0);
    bottom->addWidget(pbProgress_, 1);
    bottom->addSpacing(12);
    bottom->addWidget(saveButton_);
    bottom->addWidget(closeButton_);
    bottom->addSpacing(4);
    // The size grip sits in the window's corner, beside the buttons.
    bottom->addWidget(new QSizeGrip(this), 0, Qt::AlignRight | Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    connect(saveButton_, &QPushButton::clicked, this, &PartUsageView::saveReport);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
}

PartUsageView::~PartUsageView() {
    // The grid lets go of the rows before the report frees them.
    grid_->setModel(nullptr);
}

void PartUsageView::ShowNear(QWidget* mainWindow) {
    // placed_ is passed along so that only the first showing is centred over the main window.
    ShowCentredOnce(this, mainWindow, placed_);
    activateWindow();
}

void PartUsageView::Empty() {
    model_->SetColumns(0);
    saveButton_->setEnabled(false);
}

void PartUsageView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only a show() from code clears the grid. Spontaneous show events from the window system,
    // such as a restore from minimized, keep the report.
    if (!event->spontaneous()) Empty();
}

void PartUsageView::FitApplicationsColumn() {
    if (model_->columnCount() != 2) return;
    // The Applications column takes the rest of the width: a 600-pixel grid with a 100-pixel first
    // column gives 600 - 100 - 40 = 460, and never less than 20.
    grid_->setColumnWidth(1, std::max(20, grid_->width() - grid_->columnWidth(0) - kRightMargin));
}

void PartUsageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitApplicationsColumn();
}

void PartUsageView::closeEvent(QCloseEvent* event) {
    Empty();
    // Closing only hides the window, so the report's rows are freed here rather than at
    // destruction.
    report_.Clear();
    event->accept();
}

void PartUsageView::Build() {
    // Each run reports the rows shown now, never what an earlier run left.
    Empty();
    report_.Clear();
    model_->SetColumns(report_.ColumnCount());
    grid_->setColumnWidth(0, kPartNumberWidth);
    FitApplicationsColumn();
    if (!controller_) return;

    const int rows = controller_->RowCount();
    // The range 0 to rows - 1 matches the row indices passed to the callback; with no rows it is 0
    // to 0.
    pbProgress_->setRange(0, std::max(0, rows - 1));
    pbProgress_->setValue(0);
    pbProgress_->show();
    ReportEventPump pump(false);
    try {
        // Each reported row moves the bar and pumps events so the window can repaint during the
        // run.
        report_.AddRows(*controller_, [&](int row, int) {
            pbProgress_->setValue(row);
            pump.Pump();
        });
    } catch (...) {
        pbProgress_->hide();
        model_->SetRowCount(report_.PartCount());
        throw;
    }
    pbProgress_->hide();
    // The row count is set only after AddRows returns, so the grid never reads a report that is
    // still being filled.
    model_->SetRowCount(report_.PartCount());
    saveButton_->setEnabled(true);
}

void PartUsageView::saveReport() {
    // The grid is disabled while the export reads it and re-enabled on success and on error alike.
    grid_->setEnabled(false);
    try {
        ReportGridSource source(*grid_);
        QString written = SaveReportGrid(this, source, QString());
        // An empty file name means nothing was written, and no message is shown.
        if (!written.isEmpty()) Dialogs().ShowMessage(this, QStringLiteral("Save Completed."));
    } catch (const std::exception& e) {
        grid_->setEnabled(true);
        Dialogs().ShowError(this, QString::fromUtf8(e.what()));
        return;
    }
    grid_->setEnabled(true);
}

}  // namespace orrindale::gui
