#pragma once

#include <QString>
#include <QStyledItemDelegate>
#include <functional>
#include <string>
#include <vector>

#include "core/export/export_grid.h"
#include "core/export/grid_source.h"

class QFont;
class QPaintDevice;
class QStyleOptionViewItem;
class QTableView;
class QWidget;

namespace orrindale::gui {

// The delegate of grids whose rows are selected whole: a focus frame around one cell would only
// distract, so cells are drawn without it.
class WholeRowDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

// The height in pixels that text needs when word-wrapped into width - 4 pixels with font: the
// number of lines times the font's line height, plus 1. Line breaks in the text start new
// lines. device gives the resolution (the grid's); none means the screen's. The height of "A"
// in a width of 15 is one line plus 1, a grid's default row height.
int TextHeight(const QString& text, int width, const QFont& font, const QPaintDevice* device = nullptr);

// Sets the height of row (0-based model row) to the largest height any of its shown cells needs
// to show its whole text in its column's width, as the grid's own delegate measures it (wrapped
// when the grid wraps words). Leaves the row alone when it already has that height; returns
// whether it changed. Report grids call it for each row they load.
bool AutoRowHeight(QTableView* grid, int row);

// The height row (0-based) needs so that each shown cell with text shows all of it word-wrapped
// in its column's width, as the grid's delegate measures it with viewOption (the item option the
// grid makes for its cells); at least the grid's default row height.
int WrappedRowHeight(const QTableView* grid, QStyleOptionViewItem viewOption, int row);

// Sets each row in view to heightOf(row); heights change which rows are in view, so it repeats
// (a few times at most) until the rows shown keep their heights.
void FitRowsInView(QTableView* grid, const std::function<int(int)>& heightOf);

// Makes the grid's last row the current and selected one and scrolls so that the last rows are
// in view (after a row was added at the end).
void SelectLastRow(QTableView* grid);

// What a table view shows, as the exports see it: its shown columns in their on-screen order
// (numbered by their 0-based model column), the headings and widths of those columns and the
// text of each cell. A row whose first shown cell has a pure red text colour is a red row; a
// cell whose background is exactly yellow (255, 255, 0) is a yellow cell. Read on the thread of
// the view.
class TableGridSource : public GridSource {
  public:
    explicit TableGridSource(QTableView* grid) : grid_(grid) {}

    int RowCount() override;
    std::vector<int> VisibleColumns() override;
    std::string Heading(int col) override;
    double Width(int col) override;
    std::string CellText(int row, int col) override;
    bool RowIsRed(int row) override;
    bool CellIsYellow(int row, int col) override;

  private:
    QTableView* grid_;
};

// Saves what a report grid shows: asks for the file, then writes it as comma-separated text or
// as a workbook. The headings and the progress step are taken when it is created (see
// ExportGrid); the caller may set the progress callback and step through Exporter() first.
class TableExport {
  public:
    static constexpr const char* kTitle = "File Export";
    static constexpr const char* kFilter = "Excel File (*.xlsx);;CSV File (*.csv)";

    explicit TableExport(QTableView* grid);

    ExportGrid& Exporter() { return exporter_; }

    // In: a proposed name (may be empty; its extension is dropped when proposed). Out: the path
    // written.
    QString FileName;
    // Rows written by the last Run.
    int RowCount() const { return exporter_.RowCount(); }

    // Shows the save dialog; when the user picks a name of more than 3 characters, writes it:
    // comma-separated text when its extension is exactly ".csv", otherwise a workbook under
    // that name. True when a file was written, false when the user cancelled. Write errors
    // propagate and name the file.
    bool Run(QWidget* parent);

  private:
    TableGridSource source_;
    ExportGrid exporter_;
};

// name without the extension of its last path component ("a/b.c.xml" -> "a/b.c").
QString WithoutExtension(const QString& name);

}  // namespace orrindale::gui
