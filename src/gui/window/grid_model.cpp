/*
 * Builds each row on demand from the view controller and keeps it as QStrings in a map keyed by
 * row. While loading, a row is built from the provider's loaded record through GetAppRow. The map
 * is emptied whole once it reaches kCacheRows. data, CellText, IsDeleteRow and IsStruckRow all
 * read through Row, so one build serves every role and check of a row. The setters change the
 * stored state, then emit the reset, insert, remove or changed signals that make the view repaint.
 * While held, Row gives back only rows already cached, or an empty placeholder, and never calls
 * the controller.
 */
#include "gui/window/grid_model.h"

#include <QBrush>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "core/view/view_controller.h"
#include "gui/common/qt_text.h"

namespace orrindale::gui {

namespace {

// Rows kept decoded; a screen holds a few dozen, and the frozen column paints them a second time.
constexpr std::size_t kCacheRows = 512;

// Tints for selected columns: the lighter one for their cells (data), the darker one for their
// headings (headerData).
const QColor kSelectedColumnTint{222, 236, 250};
const QColor kSelectedHeading{166, 202, 240};

// A 10x10 filled triangle: for descending the base is at y=3 and the tip at y=8 (pointing down);
// otherwise the base is at y=7 and the tip at y=2 (pointing up).
QIcon SortArrow(bool descending) {
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (descending) {
        path.moveTo(1, 3);
        path.lineTo(9, 3);
        path.lineTo(5, 8);
    } else {
        path.moveTo(1, 7);
        path.lineTo(9, 7);
        path.lineTo(5, 2);
    }
    path.closeSubpath();
    p.fillPath(path, QColor(60, 60, 60));
    return QIcon(pixmap);
}

}  // namespace

// Both per-column vectors are sized to the controller's column count so data and headerData can
// index them by any model column; the view sees no rows until SetRowCount.
GridModel::GridModel(ViewController& controller, DataProvider& provider, QObject* parent)
    : QAbstractTableModel(parent), controller_(controller), provider_(provider) {
    columns_ = controller_.ColumnCount();
    sortArrows_.assign(static_cast<std::size_t>(columns_), 0);
    selectedColumns_.assign(static_cast<std::size_t>(columns_), false);
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// Looks in the cache first, then falls back to the held placeholder, and only then builds the row;
// callers must use the reference at once, because a later call may clear the map it points into.
const GridModel::CachedRow& GridModel::Row(int row) const {
    auto found = cache_.find(row);
    if (found != cache_.end()) return found->second;
    // The placeholder is not cached, so once the model is released the row is built for real.
    if (held_) return heldRow_;
    if (cache_.size() >= kCacheRows) cache_.clear();
    CachedRow cached;
    // Sized before building, so a failed build or a row with fewer cells still has columns_
    // entries, empty ones where nothing was set.
    cached.cells.resize(static_cast<std::size_t>(columns_));
    try {
        const ViewRow& built =
            loading_ ? controller_.GetAppRow(provider_.LoadedRecord(row)) : controller_.GetRow(row);
        // Cell 0 of the built row is skipped and model column c shows cell c+1; with CellCount 5
        // and 8 columns, columns 0..3 are filled and 4..7 stay empty.
        int cells = std::min(columns_, built.CellCount() - 1);
        for (int c = 0; c < cells; ++c) cached.cells[static_cast<std::size_t>(c)] = ToQ(built.GetCell(c + 1));
        cached.deleted = built.App() && built.App()->Action() == 'D';
        cached.struck = built.App() && struckTest_ && struckTest_(*built.App());
    } catch (const std::exception& e) {
        QString message = QString::fromUtf8(e.what());
        if (message != lastError_) {
            lastError_ = message;
            emit cellError(message);
        }
    }
    return cache_.emplace(row, std::move(cached)).first->second;
}

QString GridModel::CellText(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return {};
    return Row(row).cells[static_cast<std::size_t>(column)];
}

bool GridModel::IsStruckRow(int row) const {
    if (row < 0 || row >= rows_) return false;
    return Row(row).struck;
}

void GridModel::SetStruckTest(std::function<bool(const AppObject&)> test) {
    struckTest_ = std::move(test);
    Invalidate();
}

bool GridModel::IsDeleteRow(int row) const {
    if (row < 0 || row >= rows_) return false;
    return Row(row).deleted;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    int row = index.row();
    int column = index.column();
    if (row >= rows_ || column >= columns_) return {};
    switch (role) {
        case Qt::DisplayRole:
            return Row(row).cells[static_cast<std::size_t>(column)];
        case Qt::ToolTipRole: {
            const QString& text = Row(row).cells[static_cast<std::size_t>(column)];
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        // A struck row is grey even when it is also a delete row: the struck test is checked
        // first.
        case Qt::ForegroundRole:
            if (Row(row).struck) return QBrush(kRemovedColor);
            return Row(row).deleted ? QVariant(QBrush(kDeleteColor)) : QVariant();
        case Qt::FontRole: {
            if (!Row(row).struck) return {};
            QFont font = cellFont_;
            font.setStrikeOut(true);
            return font;
        }
        case Qt::BackgroundRole:
            // Column 0 always takes its own colour, so the selection tint never shows in it.
            if (column == 0) return QBrush(kFirstColumnColor);
            if (selectedColumns_[static_cast<std::size_t>(column)]) return QBrush(kSelectedColumnTint);
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) {
        // Row headings are 1-based row numbers.
        if (role == Qt::DisplayRole) return section + 1;
        return {};
    }
    if (section < 0 || section >= columns_) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // Model column section is controller column section + 1, the same offset Row uses for
            // cells.
            return ToQ(controller_.GetColumnHeading(section + 1));
        case Qt::DecorationRole: {
            // Built once, on first use, and shared by every heading; arrow 1 shows up, 2 shows
            // down.
            static const QIcon up = SortArrow(false);
            static const QIcon down = SortArrow(true);
            int arrow = sortArrows_[static_cast<std::size_t>(section)];
            if (arrow == 0) return {};
            return arrow == 1 ? up : down;
        }
        case Qt::FontRole:
            // Until SetHeadingFont is called, the header keeps its own font; after that, sorted
            // columns are bold.
            if (!headingFontSet_) return {};
            if (sortArrows_[static_cast<std::size_t>(section)] != 0) {
                QFont font = headingFont_;
                font.setBold(true);
                return font;
            }
            return headingFont_;
        case Qt::BackgroundRole:
            if (selectedColumns_[static_cast<std::size_t>(section)]) return QBrush(kSelectedHeading);
            return {};
        default:
            return {};
    }
}

// Going to 0 resets the model, so the view drops everything and asks for each row again when rows
// return. Growing inserts rows at the end and keeps the cache. Shrinking from 10 to 4 removes rows
// 4..9 and their cached rows.
void GridModel::SetRowCount(int rows) {
    rows = std::max(rows, 0);
    if (rows == rows_) return;
    if (rows == 0) {
        beginResetModel();
        rows_ = 0;
        cache_.clear();
        endResetModel();
    } else if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else {
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        for (auto it = cache_.begin(); it != cache_.end();)
            it = it->first >= rows ? cache_.erase(it) : std::next(it);
        endRemoveRows();
    }
}

// A reset, because the column count may change; the arrows, the selection and the cached rows all
// depend on the columns, so each of them starts over.
void GridModel::ResetColumns() {
    beginResetModel();
    columns_ = controller_.ColumnCount();
    sortArrows_.assign(static_cast<std::size_t>(columns_), 0);
    selectedColumns_.assign(static_cast<std::size_t>(columns_), false);
    cache_.clear();
    lastError_.clear();
    endResetModel();
}

void GridModel::Invalidate() {
    cache_.clear();
    // Clearing the last error lets the same error be reported again after the change.
    lastError_.clear();
    if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
    if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

// Emits nothing; the caller sets the row count. The cache is cleared because the same row number
// names a different record in each mode.
void GridModel::SetLoading(bool loading) {
    loading_ = loading;
    cache_.clear();
    lastError_.clear();
}

void GridModel::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    // The placeholder is refilled with empty cells to the current column count. Holding keeps the
    // cached rows and emits nothing; releasing rebuilds everything from the controller.
    heldRow_.cells.assign(static_cast<std::size_t>(columns_), QString());
    if (!held_) Invalidate();
}

void GridModel::SetSortIndicators(const SortColumns& columns) {
    sortArrows_.assign(static_cast<std::size_t>(columns_), 0);
    // SortColumn::Column is 1-based and out-of-range entries are ignored: Column 3 descending sets
    // sortArrows_[2] to 2.
    for (const SortColumn& c : columns)
        if (c.Column >= 1 && c.Column <= columns_)
            sortArrows_[static_cast<std::size_t>(c.Column - 1)] = c.Descending ? 2 : 1;
    if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

void GridModel::SetSelectedColumns(const std::vector<bool>& selected) {
    selectedColumns_.assign(static_cast<std::size_t>(columns_), false);
    // Copies only as many entries as both vectors have; columns beyond the given vector stay
    // unselected.
    for (std::size_t i = 0; i < selected.size() && i < selectedColumns_.size(); ++i)
        selectedColumns_[i] = selected[i];
    if (columns_ > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
        // Only the background of cells changes, so only that role is named.
        if (rows_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1), {Qt::BackgroundRole});
    }
}

void GridModel::SetHeadingFont(const QFont& font) {
    headingFont_ = font;
    headingFontSet_ = true;
    if (columns_ > 0) emit headerDataChanged(Qt::Horizontal, 0, columns_ - 1);
}

}  // namespace orrindale::gui
