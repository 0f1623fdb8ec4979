/*
 * Provides the grid view, export adapter, save helper and small utilities of the report windows.
 * ReportGridView fits row heights lazily: header resizes and model signals call ScheduleFit, which
 * merges them into one zero-delay FitVisibleRows, while resizes and vertical scrolling fit at
 * once; fitting_ stops a fit from re-entering itself through the resizes it makes.
 * ReportGridSource reads the view's model and header for the exporter with columns numbered from
 * 1, SaveReportGrid asks for a file and drives ExportGrid, and ReportEventPump throttles event
 * processing during long work.
 */
#include "gui/reports/report_grid.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "gui/common/qt_text.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/window/grid_util.h"

namespace orrindale::gui {

namespace {

// Minimum gap between two event passes in Pump; e.g. calls at 0, 10, 25 and 40 ms process events
// at 0 and 40 ms only.
constexpr int kPumpIntervalMs = 30;

}  // namespace

// ---- Grid view

ReportGridView::ReportGridView(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new WholeRowDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(4);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(8);
    horizontalHeader()->setStretchLastSection(false);
    // Set for both Active and Inactive, so the selected row looks the same when the window loses
    // focus.
    QPalette colours = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Highlight, QColor(166, 202, 240));
        colours.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    setPalette(colours);
    // A column width change rewraps text, so the heights of the rows in sight may change.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &ReportGridView::ScheduleFit);
}

void ReportGridView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    // A null model, as the report window sets when it is destroyed, gets no connections.
    if (!model) return;
    connect(model, &QAbstractItemModel::modelReset, this, &ReportGridView::ScheduleFit);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ReportGridView::ScheduleFit);
    connect(model, &QAbstractItemModel::dataChanged, this, &ReportGridView::ScheduleFit);
    connect(model, &QAbstractItemModel::layoutChanged, this, &ReportGridView::ScheduleFit);
}

void ReportGridView::ScheduleFit() {
    // Many signals in one pass give one fit; the flag is cleared before fitting so a signal during
    // the fit schedules another.
    if (fitScheduled_) return;
    fitScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        fitScheduled_ = false;
        FitVisibleRows();
    });
}

void ReportGridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Resizing or scrolling brings new rows into sight, so they are fitted at once.
    FitVisibleRows();
}

void ReportGridView::verticalScrollbarValueChanged(int value) {
    QTableView::verticalScrollbarValueChanged(value);
    FitVisibleRows();
}

int ReportGridView::RowHeightHint(int row) const {
    QStyleOptionViewItem option;
    // The option carries the view's font and settings, so the measured height matches what is
    // painted.
    initViewItemOption(&option);
    return WrappedRowHeight(this, option, row);
}

void ReportGridView::FitVisibleRows() {
    // fitting_ stops re-entry from resizes made by the fit; an empty model has nothing to fit.
    if (fitting_ || !model() || model()->rowCount() == 0 || model()->columnCount() == 0) return;
    fitting_ = true;
    FitRowsInView(this, [this](int row) { return RowHeightHint(row); });
    fitting_ = false;
}

// ---- Grid source

int ReportGridSource::RowCount() {
    return view_.model() ? view_.model()->rowCount() : 0;
}

// Columns come in visual order, skipping hidden ones, shifted to 1-based; e.g. if logical 2 shows
// first, then logical 0, with logical 1 hidden, the result is {3, 1}.
std::vector<int> ReportGridSource::VisibleColumns() {
    std::vector<int> columns;
    if (!view_.model()) return columns;
    const QHeaderView* header = view_.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        int logical = header->logicalIndex(visual);
        if (!view_.isColumnHidden(logical)) columns.push_back(logical + 1);
    }
    return columns;
}

std::string ReportGridSource::Heading(int col) {
    return ToStd(view_.model()->headerData(col - 1, Qt::Horizontal, Qt::DisplayRole).toString());
}

double ReportGridSource::Width(int col) {
    return view_.columnWidth(col - 1);
}

std::string ReportGridSource::CellText(int row, int col) {
    return ToStd(view_.model()->data(view_.model()->index(row, col - 1), Qt::DisplayRole).toString());
}

bool ReportGridSource::RowIsRed(int row) {
    // Column 0 stands for the row, since the model gives the same foreground to every cell of a
    // row.
    QVariant colour = view_.model()->data(view_.model()->index(row, 0), Qt::ForegroundRole);
    return colour.isValid() && colour.value<QColor>() == QColor(Qt::red);
}

bool ReportGridSource::CellIsYellow(int row, int col) {
    QVariant colour = view_.model()->data(view_.model()->index(row, col - 1), Qt::BackgroundRole);
    return colour.isValid() && colour.value<QColor>() == QColor(Qt::yellow);
}

// ---- Saving

QString SaveReportGrid(QWidget* parent, GridSource& grid, const QString& proposedName,
                       const GridProgressFunction& progress, int progressStep) {
    ExportGrid exporter(grid);
    // A negative step keeps the exporter's own.
    if (progressStep >= 0) exporter.SetProgressStep(progressStep);
    exporter.SetProgressFunction(progress);

    // The proposed name loses its extension: the dialog's file type gives the new one.
    QString proposed = proposedName;
    // Only a dot after the last '/' is an extension: "a.b/report" keeps its name, "report.v2.xlsx"
    // becomes "report.v2", and a name starting with '.' is kept.
    int dot = proposed.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && proposed.indexOf(QLatin1Char('/'), dot) < 0) proposed.truncate(dot);
    // A name typed without an extension gets the one of the file type chosen in the dialog.
    QString file = Dialogs().GetSaveFileName(parent, QStringLiteral("File Export"), proposed,
                                             QStringLiteral("Excel File (*.xlsx);;CSV File (*.csv)"),
                                             QStringLiteral("xlsx"));
    // Names of three characters or fewer, including the empty one of a cancelled dialog, count as
    // no file.
    if (file.length() <= 3) return {};
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".xlsx");
    // The dialog leaves the screen before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The cursor is restored when this scope ends, also when Save throws; the error goes on to the
    // caller.
    ReportWaitCursor wait;
    exporter.Save(ToStd(file));
    return file;
}

// ---- Small helpers

void ReportEventPump::Pump() {
    // The first call always processes; after that, at most once per kPumpIntervalMs.
    if (started_ && clock_.elapsed() < kPumpIntervalMs) return;
    started_ = true;
    // Without userInput, clicks and keys wait until the work is done; only painting and other
    // events go through.
    QCoreApplication::processEvents(userInput_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    clock_.restart();
}

QFont ReportFont(int pointSize) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(pointSize);
    return font;
}

}  // namespace orrindale::gui
