/*
 * Helpers for QTableView grids. They measure text and row heights as the view's delegate would,
 * fit row heights to the rows in view, and select the last row. TableGridSource reads a view's
 * header and model when the exporters call it. TableExport pairs a TableGridSource with an
 * ExportGrid: Run asks for a file name through the dialog service, then passes the chosen path to
 * the exporter's Save.
 */
#include "gui/window/grid_util.h"

#include <QAbstractItemDelegate>
#include <QBrush>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextLayout>
#include <algorithm>

#include "gui/common/qt_text.h"
#include "gui/dialogs/dialog_service.h"

namespace orrindale::gui {

namespace {

// A brush with a style gives its colour; otherwise a colour value is tried. An empty variant gives
// an invalid colour, which RowIsRed and CellIsYellow count as no match.
QColor ColorOf(const QVariant& value) {
    if (value.canConvert<QBrush>()) {
        QBrush brush = value.value<QBrush>();
        if (brush.style() != Qt::NoBrush) return brush.color();
    }
    if (value.canConvert<QColor>()) return value.value<QColor>();
    return {};
}

// Lines a paragraph (no line breaks) takes when wrapped into width, at least one.
int WrappedLines(const QString& paragraph, int width, const QFont& font, const QPaintDevice* device) {
    // An empty paragraph, as between two line breaks, still takes one line of height.
    if (paragraph.isEmpty()) return 1;
    QTextLayout layout(paragraph, font, device);
    QTextOption option;
    // What the grid's delegate does with wrapped text: words first, a word too long for the
    // width is broken where it must.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    // Each new line takes as much of the text as fits in width, so the loop counts the lines at
    // that width.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return std::max(lines, 1);
}

}  // namespace

int TextHeight(const QString& text, int width, const QFont& font, const QPaintDevice* device) {
    QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    const int wrapWidth = std::max(width - 4, 1);
    QString plain = text;
    // "\r\n" and a lone "\r" become "\n", so each breaks the text once; "a\n\nb" is three one-line
    // paragraphs, 3 line heights + 1.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    int lines = 0;
    for (const QString& paragraph : plain.split(QLatin1Char('\n')))
        lines += WrappedLines(paragraph, wrapWidth, font, device);
    return lines * metrics.height() + 1;
}

int WrappedRowHeight(const QTableView* grid, QStyleOptionViewItem viewOption, int row) {
    // Wrapping is forced here whatever the grid's wordWrap is. The start at the default row height
    // makes it the least result. Hidden columns and cells without text are skipped.
    viewOption.features |= QStyleOptionViewItem::WrapText;
    const QAbstractItemModel* model = grid->model();
    int hint = grid->verticalHeader()->defaultSectionSize();
    const int columns = model->columnCount();
    QAbstractItemDelegate* delegate = grid->itemDelegate();
    for (int column = 0; column < columns; ++column) {
        if (grid->isColumnHidden(column)) continue;
        QModelIndex index = model->index(row, column);
        if (model->data(index, Qt::DisplayRole).toString().isEmpty()) continue;
        viewOption.rect = QRect(0, 0, grid->columnWidth(column) - (grid->showGrid() ? 1 : 0), hint);
        hint = std::max(hint, delegate->sizeHint(viewOption, index).height() + 2);
    }
    return hint;
}

bool AutoRowHeight(QTableView* grid, int row) {
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model || row < 0 || row >= model->rowCount(grid->rootIndex())) return false;
    // Polishing first makes the grid's font and style final before they are copied into the
    // option.
    grid->ensurePolished();

    // The option the view itself gives its delegate, with the cell's own width, so wrapped text
    // is measured at the width it is painted in.
    QStyleOptionViewItem option;
    option.initFrom(grid);
    // Without this, hovering the row while it is measured could change the result.
    option.state &= ~QStyle::State_MouseOver;
    option.font = grid->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.widget = grid;
    option.textElideMode = grid->textElideMode();
    option.showDecorationSelected = true;
    const int icon = grid->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grid);
    option.decorationSize = grid->iconSize().isValid() ? grid->iconSize() : QSize(icon, icon);
    if (grid->wordWrap()) option.features |= QStyleOptionViewItem::WrapText;
    const int gridLine = grid->showGrid() ? 1 : 0;

    int height = 0;
    const int columns = model->columnCount(grid->rootIndex());
    // Unlike WrappedRowHeight, empty cells are measured too, and there is no minimum, so a row can
    // shrink.
    for (int col = 0; col < columns; ++col) {
        if (grid->isColumnHidden(col)) continue;
        QModelIndex index = model->index(row, col, grid->rootIndex());
        option.rect =
            QRect(0, 0, std::max(grid->columnWidth(col) - gridLine, 1), std::max(grid->rowHeight(row), 1));
        QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(index);
        if (!delegate) continue;
        height = std::max(height, delegate->sizeHint(option, index).height());
    }
    if (height <= 0) return false;
    height += gridLine;
    // An unchanged height is not set again, so the caller learns that nothing moved.
    if (grid->rowHeight(row) == height) return false;
    grid->setRowHeight(row, height);
    return true;
}

void FitRowsInView(QTableView* grid, const std::function<int(int)>& heightOf) {
    const int rows = grid->model() ? grid->model()->rowCount() : 0;
    if (rows == 0) return;
    for (int pass = 0; pass < 4; ++pass) {
        // No row at the top of the viewport means nothing is in view to size.
        int first = grid->rowAt(0);
        if (first < 0) break;
        int last = grid->rowAt(grid->viewport()->height() - 1);
        // The rows end above the viewport's bottom, so every row from first on is in view.
        if (last < 0) last = rows - 1;
        bool changed = false;
        for (int row = first; row <= last; ++row) {
            int height = heightOf(row);
            if (height != grid->rowHeight(row)) {
                grid->setRowHeight(row, height);
                changed = true;
            }
        }
        // Each pass can bring more rows into view (shrinking rows uncovers new ones); the loop
        // stops after a pass that changes nothing, or after 4 passes.
        if (!changed) break;
    }
}

void SelectLastRow(QTableView* grid) {
    QAbstractItemModel* model = grid ? grid->model() : nullptr;
    if (!model) return;
    const int last = model->rowCount(grid->rootIndex()) - 1;
    if (last < 0) return;
    int column = 0;
    QHeaderView* header = grid->horizontalHeader();
    // Takes the first shown column in on-screen order; when every column is hidden it stays at 0.
    for (int visual = 0; visual < header->count(); ++visual) {
        int logical = header->logicalIndex(visual);
        if (!grid->isColumnHidden(logical)) {
            column = logical;
            break;
        }
    }
    QModelIndex index = model->index(last, column, grid->rootIndex());
    if (grid->selectionModel())
        grid->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollToBottom();
}

// ---- TableGridSource

int TableGridSource::RowCount() {
    return grid_->model() ? grid_->model()->rowCount(grid_->rootIndex()) : 0;
}

std::vector<int> TableGridSource::VisibleColumns() {
    std::vector<int> columns;
    if (!grid_->model()) return columns;
    QHeaderView* header = grid_->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        int logical = header->logicalIndex(visual);
        // Header order is visual; each entry is the logical model column shown there.
        if (logical >= 0 && !grid_->isColumnHidden(logical)) columns.push_back(logical);
    }
    return columns;
}

std::string TableGridSource::Heading(int col) {
    // Unlike RowCount and VisibleColumns, the methods from here on assume the view has a model.
    return ToStd(grid_->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString());
}

double TableGridSource::Width(int col) {
    return grid_->columnWidth(col);
}

std::string TableGridSource::CellText(int row, int col) {
    QAbstractItemModel* model = grid_->model();
    return ToStd(model->data(model->index(row, col, grid_->rootIndex()), Qt::DisplayRole).toString());
}

bool TableGridSource::RowIsRed(int row) {
    // Only the first shown column decides. rgb() drops alpha and the colour must be exactly (255,
    // 0, 0), which GridModel's delete rows use.
    std::vector<int> columns = VisibleColumns();
    if (columns.empty()) return false;
    QAbstractItemModel* model = grid_->model();
    QColor color =
        ColorOf(model->data(model->index(row, columns.front(), grid_->rootIndex()), Qt::ForegroundRole));
    return color.isValid() && color.rgb() == qRgb(255, 0, 0);
}

bool TableGridSource::CellIsYellow(int row, int col) {
    QAbstractItemModel* model = grid_->model();
    QColor color = ColorOf(model->data(model->index(row, col, grid_->rootIndex()), Qt::BackgroundRole));
    return color.isValid() && color.rgb() == qRgb(255, 255, 0);
}

// ---- TableExport

QString WithoutExtension(const QString& name) {
    // A dot before the last slash belongs to a directory name: "dir.v/file" comes back unchanged.
    qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot < slash) return name;
    return name.left(dot);
}

// source_ is declared before exporter_, so it is already constructed when exporter_ is given it.
TableExport::TableExport(QTableView* grid) : source_(grid), exporter_(source_) {}

bool TableExport::Run(QWidget* parent) {
    QString chosen =
        Dialogs().GetSaveFileName(parent, QString::fromLatin1(kTitle), WithoutExtension(FileName),
                                  QString::fromLatin1(kFilter), QStringLiteral("xlsx"));
    // A name of 3 characters or fewer, an empty one included, counts as cancelled, and FileName
    // keeps its old value.
    if (chosen.size() <= 3) return false;
    FileName = chosen;
    // Lets the dialog leave the screen before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Errors from Save propagate to the caller; by then FileName already holds the new path.
    exporter_.Save(ToStd(chosen));
    return true;
}

}  // namespace orrindale::gui
