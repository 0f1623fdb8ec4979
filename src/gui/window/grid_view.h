#pragma once

#include <QTableView>
#include <vector>

namespace orrindale::gui {

// The main grid's view: a table in list-box mode (whole rows, one at a time) whose leading
// columns can stay in place while the rest scrolls sideways, whose headings select columns for a
// search, and which can wrap text and fit each shown row's height to its wrapped cells.
//
// The frozen columns are a second view over the same model, placed between the line numbers and
// the scrolling part. The scrolling part starts where they end and never scrolls its own copy of
// them into sight, so a heading and its cells always line up and nothing hides under them.
//
// Rows and columns given to and returned by the Data* functions are numbered from 1, as the
// window numbers them; 0 means none.
class GridView : public QTableView {
    Q_OBJECT

  public:
    explicit GridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // Also keeps a cell from hiding under the frozen columns.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // The number of leading display positions that do not scroll sideways (at least 0).
    void SetFrozenColumns(int count);
    int FrozenColumns() const { return frozenCount_; }
    // The view that paints the frozen columns over the left edge.
    QTableView* FrozenView() const { return frozen_; }

    // Word wrap: cells wrap their text and every row shown gets the height of its tallest cell.
    void SetRowFitting(bool on);
    bool RowFitting() const { return fitRows_; }
    // Fits the rows now on screen (done by the view itself as rows come into sight).
    void FitVisibleRows();

    int CurrentDataRow() const;
    // Makes row (1-based) the current and selected row; the column stays.
    void SetCurrentDataRow(int row);
    int TopRow() const;
    void SetTopRow(int row);
    // The last row (1-based) whose top is on screen; 0 without rows.
    int BottomRow() const;
    // Scrolls until the cell of data row row and column column (both 1-based) is in sight.
    void BringIntoView(int row, int column);

    // Columns (model order, 0-based) whose headings the user selected; hidden ones never count.
    std::vector<bool> SelectedColumns() const;
    void SetSelectedColumns(const std::vector<bool>& selected);
    void ClearColumnSelection();

    // A line shown in the empty grid (what to do first, or why there are no rows).
    void SetPlaceholderText(const QString& text);
    QString PlaceholderText() const { return placeholder_; }

    // Every column back at its own position (display position = column number).
    void ResetColumnPositions();
    // Moves the column of model index logical to display position visual (0-based).
    void MoveColumn(int logical, int visual);

  signals:
    void selectedColumnsChanged();
    // The current row changed; row is 1-based, 0 when there is none.
    void currentDataRowChanged(int row);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateGeometries() override;
    void verticalScrollbarValueChanged(int value) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

  private:
    void SyncFrozen();
    void UpdateFrozenGeometry();
    int FrozenWidth() const;
    int RowHeightHint(int row) const;
    void ScheduleFit();
    void OnHeadingClicked(int logical);

    class LineNumbers;
    LineNumbers* lineNumbers_;
    QTableView* frozen_;
    int frozenCount_ = 1;
    bool fitRows_ = false;
    bool fitting_ = false;
    bool fitScheduled_ = false;
    std::vector<bool> selectedColumns_;
    int anchorColumn_ = -1;
    QString placeholder_;
};

}  // namespace orrindale::gui
