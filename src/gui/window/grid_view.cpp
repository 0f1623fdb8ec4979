/*
 * Shows a model as a table that selects whole rows one at a time. Its leading display columns stay
 * fixed because a second QTableView (frozen_) shares the same model and selection model and is
 * laid over a strip kept free at the right of the line numbers. The main horizontal header drives
 * everything. SyncFrozen copies its visual order, hidden state and widths to the frozen view, and
 * UpdateFrozenGeometry widens the line-number header by the frozen width and places the frozen
 * view there. The vertical scroll bars follow each other, while the horizontal range starts at the
 * frozen width. Row fitting is put off to a zero-delay timer, and heading clicks keep a per-column
 * selection vector that model changes reset.
 */
#include "gui/window/grid_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>

#include "gui/window/grid_util.h"

namespace orrindale::gui {

namespace {

// Applied to both views so that they select, elide and resize alike. The frozen view shares the
// main selection model, so both must select whole single rows. The delegate is parented to the
// view and goes with it.
void SetListBoxMode(QTableView* view) {
    view->setItemDelegate(new WholeRowDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setWordWrap(false);
    view->setTextElideMode(Qt::ElideRight);
    view->setCornerButtonEnabled(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    view->horizontalHeader()->setHighlightSections(false);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    view->horizontalHeader()->setSectionsClickable(true);
    // Columns can be dragged down to 8 pixels and rows down to 4 before the headers stop shrinking
    // them.
    view->horizontalHeader()->setMinimumSectionSize(8);
    view->verticalHeader()->setMinimumSectionSize(4);
}

}  // namespace

// The line numbers at the left, with room kept at their right for the frozen columns, which the
// frozen view covers.
class GridView::LineNumbers : public QHeaderView {
  public:
    // A vertical header whose size hint and painting leave reserved_ pixels free at its right for
    // the frozen view to cover.
    explicit LineNumbers(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}

    // Returns without work when the width is unchanged. Otherwise updateGeometry makes the table
    // ask for sizeHint again. For example, a base hint of 40 with 120 reserved gives a header 160
    // wide.
    void SetReserved(int width) {
        if (reserved_ == width) return;
        reserved_ = width;
        updateGeometry();
    }
    int Reserved() const { return reserved_; }
    QSize sizeHint() const override {
        QSize hint = QHeaderView::sizeHint();
        hint.rwidth() += reserved_;
        return hint;
    }

  protected:
    // Numbers are painted in the rectangle minus the reserved strip. With a 160-pixel section and
    // 120 reserved, they occupy the left 40 pixels and the strip stays unpainted under the frozen
    // view.
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        QHeaderView::paintSection(painter, rect.adjusted(0, 0, -reserved_, 0), logical);
    }

  private:
    int reserved_ = 0;
};

// The line-number header is installed before SetListBoxMode so that its resize modes apply to it.
// frozen_ is a child of the grid rather than of the viewport, so it can sit over the header area.
// stackUnder keeps the viewport beneath it.
GridView::GridView(QWidget* parent)
    : QTableView(parent), lineNumbers_(new LineNumbers(this)), frozen_(new QTableView(this)) {
    setVerticalHeader(lineNumbers_);
    SetListBoxMode(this);
    // Line numbers at the left; a row's lower border there resizes that row.
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionsClickable(false);
    frozen_->setObjectName(QStringLiteral("grdViewFrozen"));
    SetListBoxMode(frozen_);
    // The frozen view gets no row numbers, focus, frame or scroll bars. Its rows and scrolling are
    // driven from this view, and the keyboard stays here.
    frozen_->verticalHeader()->hide();
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->stackUnder(frozen_);

    // Hiding and showing a column resize its section too.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        SyncFrozen();
        ScheduleFit();
    });
    // A width dragged in the frozen heading is copied back to the main column. That fires the main
    // sectionResized, whose SyncFrozen finds equal widths and stops. Sizes of 0, as reported for
    // hidden sections, are not copied.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                if (columnWidth(logical) != size && size > 0) setColumnWidth(logical, size);
            });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { SyncFrozen(); });
    // Row heights flow one way only, into the frozen view, whose own vertical header is hidden and
    // cannot be dragged.
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (frozen_->rowHeight(logical) != size) frozen_->setRowHeight(logical, size);
    });
    // The two vertical scroll bars are tied both ways. QScrollBar::setValue emits nothing when the
    // value is already equal, so the pair settles after one round.
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    // The frozen view shows its columns from their left edge, whatever cell it is asked to show.
    connect(frozen_->horizontalScrollBar(), &QScrollBar::valueChanged, frozen_->horizontalScrollBar(),
            [this](int value) {
                // Setting 0 fires this handler once more with value 0, which ends the recursion.
                if (value != 0) frozen_->horizontalScrollBar()->setValue(0);
            });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
            &QScrollBar::setValue);
    // A click on a heading in either view goes to the same column-selection handler, so frozen
    // headings select too.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::OnHeadingClicked);
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::OnHeadingClicked);
    // Double-clicks on frozen cells reach anyone connected to the grid's own doubleClicked.
    connect(frozen_, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
}

// QTableView::setModel creates a new selection model, so the frozen view must receive it
// afterwards to share current row and selection. columnsChanged resizes the selection vector to
// the new column count, all false, and forgets the shift anchor, because old logical indices may
// name other columns now. It runs once here for the model just set. A null model returns before
// any connection is made.
void GridView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    frozen_->setModel(model);
    frozen_->setSelectionModel(selectionModel());
    if (!model) return;
    auto columnsChanged = [this] {
        selectedColumns_.assign(static_cast<std::size_t>(this->model()->columnCount()), false);
        anchorColumn_ = -1;
        SyncFrozen();
        ScheduleFit();
    };
    connect(model, &QAbstractItemModel::modelReset, this, columnsChanged);
    connect(model, &QAbstractItemModel::columnsInserted, this, columnsChanged);
    connect(model, &QAbstractItemModel::columnsRemoved, this, columnsChanged);
    connect(model, &QAbstractItemModel::rowsInserted, this, &GridView::ScheduleFit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &GridView::ScheduleFit);
    connect(model, &QAbstractItemModel::dataChanged, this, &GridView::ScheduleFit);
    connect(model, &QAbstractItemModel::layoutChanged, this, &GridView::ScheduleFit);
    columnsChanged();
}

// ---- Frozen columns

void GridView::SetFrozenColumns(int count) {
    // A negative count becomes 0. That gives FrozenWidth 0, so UpdateFrozenGeometry hides the
    // frozen view.
    frozenCount_ = std::max(count, 0);
    SyncFrozen();
}

// Sums the widths of the first frozenCount_ display positions that are not hidden, never more than
// the column count. Example: two frozen positions holding a column of width 80 and a hidden one
// give 80.
int GridView::FrozenWidth() const {
    if (!model()) return 0;
    int width = 0;
    int columns = model()->columnCount();
    for (int v = 0; v < std::min(frozenCount_, columns); ++v) {
        int logical = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(logical)) width += columnWidth(logical);
    }
    return width;
}

// The first loop moves each logical column to the same display position as in the main header.
// When position v is handled, positions 0 to v-1 already match and a move to v leaves them alone.
// The second loop hides in the frozen view every column hidden here or placed at or past
// frozenCount_. Widths are copied only for columns shown here, because a hidden column reports
// width 0. Header height, row height and font are copied last so that rows and headings line up.
void GridView::SyncFrozen() {
    if (!model()) return;
    QHeaderView* mine = horizontalHeader();
    QHeaderView* theirs = frozen_->horizontalHeader();
    int columns = model()->columnCount();
    for (int v = 0; v < columns; ++v) {
        int logical = mine->logicalIndex(v);
        if (theirs->visualIndex(logical) != v) theirs->moveSection(theirs->visualIndex(logical), v);
    }
    for (int logical = 0; logical < columns; ++logical) {
        bool hide = isColumnHidden(logical) || mine->visualIndex(logical) >= frozenCount_;
        frozen_->setColumnHidden(logical, hide);
        if (!isColumnHidden(logical) && frozen_->columnWidth(logical) != columnWidth(logical))
            frozen_->setColumnWidth(logical, columnWidth(logical));
    }
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->setFont(font());
    UpdateFrozenGeometry();
}

// A changed width is stored and updateGeometries runs. That calls back into this method with an
// equal reserve and does the placing, so the early return avoids placing twice. The left edge is
// the end of the numbers: frame 1, header 160 and frozen width 120 give 41. The height covers
// heading plus viewport, so frozen headings sit beside the scrolling ones.
void GridView::UpdateFrozenGeometry() {
    int width = FrozenWidth();
    if (lineNumbers_->Reserved() != width) {
        // The line numbers grow by the frozen width; the table lays itself out again.
        lineNumbers_->SetReserved(width);
        updateGeometries();
        return;
    }
    if (width <= 0) {
        frozen_->hide();
        return;
    }
    int left = frameWidth() + (lineNumbers_->isHidden() ? 0 : lineNumbers_->width() - width);
    frozen_->setGeometry(left, frameWidth(), width, viewport()->height() + horizontalHeader()->height());
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen_->show();
}

// Only a changed text repaints the viewport.
void GridView::SetPlaceholderText(const QString& text) {
    if (placeholder_ == text) return;
    placeholder_ = text;
    viewport()->update();
}

// Drawn over the table's own painting, and only when there is a model with no rows and the text is
// not empty. The font is 1.15 times the painter's. The text box is inset 24 pixels at the sides
// and bottom and 48 at the top.
void GridView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (placeholder_.isEmpty() || !model() || model()->rowCount() > 0) return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    painter.setFont(font);
    QRect area = viewport()->rect().adjusted(24, 48, -24, -24);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
}

// The frozen view's height follows the viewport's, and a taller viewport can bring unfitted rows
// into sight.
void GridView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    UpdateFrozenGeometry();
    if (fitRows_) FitVisibleRows();
}

// atLeftEdge is read before the base recomputes the range, which puts its minimum back to 0. The
// minimum is then moved to the frozen width, and ScrollPerPixel makes the value a pixel offset, so
// this view's own copy of the frozen columns is always scrolled out. Example: frozen width 120 and
// base range 0..500 become 120..500, and a value of 0 becomes 120. The maximum is raised to at
// least the minimum so that the range never inverts.
void GridView::updateGeometries() {
    QScrollBar* bar = horizontalScrollBar();
    bool atLeftEdge = bar->value() <= bar->minimum();
    QTableView::updateGeometries();
    // The frozen columns lie left of the scrolling part's viewport: its scrolling starts where
    // they end, and a grid at its left edge stays there when they change width.
    int frozenWidth = lineNumbers_->Reserved();
    if (bar->minimum() != frozenWidth || bar->maximum() < frozenWidth)
        bar->setRange(frozenWidth, std::max(frozenWidth, bar->maximum()));
    if (atLeftEdge && bar->value() != frozenWidth) bar->setValue(frozenWidth);
    UpdateFrozenGeometry();
}

// The base handles moving the current cell first. The minimum is the frozen width, so the first
// scrolling column comes into view.
void GridView::keyPressEvent(QKeyEvent* event) {
    QTableView::keyPressEvent(event);
    // Home and Ctrl+Home go back to the left edge, wherever the current cell is.
    if (event->key() == Qt::Key_Home) horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

// The base scroll may move sideways to this view's hidden copy of a frozen column. For frozen
// columns the earlier horizontal value is put back and only the vertical scroll stays.
void GridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid()) return;
    int horizontal = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    if (horizontalHeader()->visualIndex(index.column()) < frozenCount_) {
        // A frozen cell is always in sight sideways.
        horizontalScrollBar()->setValue(horizontal);
        return;
    }
}

// ---- Rows

int GridView::CurrentDataRow() const {
    // 1-based, and 0 without a current cell.
    QModelIndex current = currentIndex();
    return current.isValid() ? current.row() + 1 : 0;
}

// Rows outside 1 to rowCount are ignored. The column comes from the current cell, or else from the
// first display position. logicalIndex gives -1 without columns, which becomes 0. Setting the
// current index this way also triggers currentChanged and currentDataRowChanged.
void GridView::SetCurrentDataRow(int row) {
    if (!model() || row < 1 || row > model()->rowCount()) return;
    int column = currentIndex().isValid() ? currentIndex().column() : horizontalHeader()->logicalIndex(0);
    if (column < 0) column = 0;
    selectionModel()->setCurrentIndex(model()->index(row - 1, column),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// rowAt gives -1 when no row is at the top pixel, for instance with no rows, and that maps to 0.
int GridView::TopRow() const {
    int row = rowAt(0);
    return row < 0 ? 0 : row + 1;
}

// ScrollPerItem makes the vertical value a row index, so row - 1 puts that row at the top.
// QScrollBar clamps values past its maximum.
void GridView::SetTopRow(int row) {
    if (row < 1) return;
    verticalScrollBar()->setValue(row - 1);
}

// The row under the last viewport pixel. When rows end above it, rowAt gives -1 and the last row
// is returned: ten rows that all fit give 10.
int GridView::BottomRow() const {
    if (!model() || model()->rowCount() == 0) return 0;
    int row = rowAt(viewport()->height() - 1);
    return row < 0 ? model()->rowCount() : row + 1;
}

// Both numbers are 1-based, and anything below 1 is ignored. The call goes through this class's
// scrollTo, so frozen columns do not scroll sideways.
void GridView::BringIntoView(int row, int column) {
    if (!model() || row < 1 || column < 1) return;
    scrollTo(model()->index(row - 1, column - 1), EnsureVisible);
}

// Moves within the same row, such as sideways, emit nothing. A change between having and not
// having a current cell does emit, with 0 meaning none.
void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.row() != previous.row() || current.isValid() != previous.isValid())
        emit currentDataRowChanged(current.isValid() ? current.row() + 1 : 0);
}

// ---- Word wrap

void GridView::SetRowFitting(bool on) {
    // Both views wrap alike, so frozen cells grow with their row.
    fitRows_ = on;
    setWordWrap(on);
    frozen_->setWordWrap(on);
    if (on) ScheduleFit();
}

// Many model signals in one event-loop turn give a single fit. The flag is cleared before fitting
// so that a fit can schedule the next one.
void GridView::ScheduleFit() {
    if (!fitRows_ || fitScheduled_) return;
    fitScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        fitScheduled_ = false;
        FitVisibleRows();
    });
}

// Scrolling by rows brings new rows into sight, which may need fitting.
void GridView::verticalScrollbarValueChanged(int value) {
    QTableView::verticalScrollbarValueChanged(value);
    if (fitRows_) FitVisibleRows();
}

// The option is filled from this view's style state before WrappedRowHeight measures the row.
int GridView::RowHeightHint(int row) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    return WrappedRowHeight(this, option, row);
}

// Setting row heights inside FitRowsInView sets off resize and scroll handlers that call back
// here. fitting_ makes those nested calls return at once.
void GridView::FitVisibleRows() {
    if (!fitRows_ || fitting_ || !model() || model()->rowCount() == 0) return;
    fitting_ = true;
    FitRowsInView(this, [this](int row) { return RowHeightHint(row); });
    fitting_ = false;
}

// ---- Column selection

std::vector<bool> GridView::SelectedColumns() const {
    // Hidden columns are cleared only in the copy returned. The stored choice remains, so showing
    // a column again brings its selection back.
    std::vector<bool> selected = selectedColumns_;
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (isColumnHidden(static_cast<int>(i))) selected[i] = false;
    return selected;
}

// The stored vector always has columnCount entries. Extra input entries are dropped and missing
// ones are false. The signal fires even when nothing changed.
void GridView::SetSelectedColumns(const std::vector<bool>& selected) {
    if (!model()) return;
    selectedColumns_.assign(static_cast<std::size_t>(model()->columnCount()), false);
    for (std::size_t i = 0; i < selected.size() && i < selectedColumns_.size(); ++i)
        selectedColumns_[i] = selected[i];
    emit selectedColumnsChanged();
}

// An empty vector leaves every column unselected.
void GridView::ClearColumnSelection() {
    SetSelectedColumns({});
}

// Ctrl toggles the clicked column. Shift with an anchor replaces the selection with the display
// range between anchor and click: anchor at position 5 and click at position 1 select positions 1
// to 5. Any other click selects only this column, or clears it when it was the sole selection.
// Every click without Shift becomes the new anchor, and Shift without an anchor acts as a plain
// click.
void GridView::OnHeadingClicked(int logical) {
    if (!model() || logical < 0 || logical >= model()->columnCount()) return;
    std::vector<bool> selected = selectedColumns_;
    selected.resize(static_cast<std::size_t>(model()->columnCount()), false);
    Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers();
    auto at = static_cast<std::size_t>(logical);
    if (modifiers & Qt::ControlModifier) {
        selected[at] = !selected[at];
    } else if ((modifiers & Qt::ShiftModifier) && anchorColumn_ >= 0) {
        int a = horizontalHeader()->visualIndex(anchorColumn_);
        int b = horizontalHeader()->visualIndex(logical);
        std::fill(selected.begin(), selected.end(), false);
        for (int v = std::min(a, b); v <= std::max(a, b); ++v)
            selected[static_cast<std::size_t>(horizontalHeader()->logicalIndex(v))] = true;
    } else {
        bool onlyThis = selected[at] && std::count(selected.begin(), selected.end(), true) == 1;
        std::fill(selected.begin(), selected.end(), false);
        selected[at] = !onlyThis;
    }
    if (!(modifiers & Qt::ShiftModifier)) anchorColumn_ = logical;
    SetSelectedColumns(selected);
}

// ---- Column positions

void GridView::ResetColumnPositions() {
    // Uses the same step-by-step moves as SyncFrozen, towards logical order, then brings the
    // frozen view along.
    if (!model()) return;
    QHeaderView* header = horizontalHeader();
    for (int logical = 0; logical < model()->columnCount(); ++logical)
        if (header->visualIndex(logical) != logical)
            header->moveSection(header->visualIndex(logical), logical);
    SyncFrozen();
}

// The target position is clamped into range: with 10 columns, 15 becomes 9.
void GridView::MoveColumn(int logical, int visual) {
    if (!model() || logical < 0 || logical >= model()->columnCount()) return;
    visual = std::clamp(visual, 0, model()->columnCount() - 1);
    QHeaderView* header = horizontalHeader();
    if (header->visualIndex(logical) != visual) header->moveSection(header->visualIndex(logical), visual);
    SyncFrozen();
}

}  // namespace orrindale::gui
