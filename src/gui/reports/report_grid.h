#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTableView>
#include <string>
#include <vector>

#include "core/export/export_grid.h"
#include "core/export/grid_source.h"

class QWidget;

namespace orrindale::gui {

// The grid of the report windows: whole rows selected one at a time, text wrapped in its cells,
// and every row that comes into sight given the height of its tallest cell (cells can hold
// several lines). Rows are fitted as they are shown, so a report of any length opens at once.
class ReportGridView : public QTableView {
    Q_OBJECT

  public:
    explicit ReportGridView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // Fits the rows now on screen to their cells (done by the view itself as rows come into sight).
    void FitVisibleRows();
    // The height row (0-based) needs to show every cell's whole text; at least one line.
    int RowHeightHint(int row) const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void verticalScrollbarValueChanged(int value) override;

  private:
    void ScheduleFit();

    bool fitting_ = false;
    bool fitScheduled_ = false;
};

// A report window's grid as the exporters see it: the columns shown, in their on-screen order
// and widths; rows drawn in red and yellow cells as the model paints them (numbered from 1, as the
// export reads columns).
class ReportGridSource : public GridSource {
  public:
    explicit ReportGridSource(const QTableView& view) : view_(view) {}

    int RowCount() override;
    std::vector<int> VisibleColumns() override;
    std::string Heading(int col) override;
    double Width(int col) override;
    std::string CellText(int row, int col) override;
    bool RowIsRed(int row) override;
    bool CellIsYellow(int row, int col) override;

  private:
    const QTableView& view_;
};

// Asks for the file and saves a report grid: the save dialog "File Export" (workbook or
// comma-separated text), proposing proposedName without its extension; a name typed without an
// extension becomes a workbook ".xlsx". progressStep < 0 keeps the exporter's own step (a tenth
// of the rows). The wait cursor shows while the file is written. Returns the file written, or an
// empty text when the dialog was cancelled; errors while writing propagate.
QString SaveReportGrid(QWidget* parent, GridSource& grid, const QString& proposedName,
                       const GridProgressFunction& progress = {}, int progressStep = -1);

// The wait cursor until the end of the scope, also when an error leaves it.
class ReportWaitCursor {
  public:
    ReportWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ReportWaitCursor() { QApplication::restoreOverrideCursor(); }
    ReportWaitCursor(const ReportWaitCursor&) = delete;
    ReportWaitCursor& operator=(const ReportWaitCursor&) = delete;
};

// Lets a window repaint (and, with userInput, take clicks) during long work on the user-interface
// thread, at most every few hundredths of a second so the work is not slowed by it. The first
// call always processes.
class ReportEventPump {
  public:
    explicit ReportEventPump(bool userInput) : userInput_(userInput) {}
    void Pump();

  private:
    bool userInput_;
    bool started_ = false;
    QElapsedTimer clock_;
};

// The font of the report windows: Arial at pointSize (the desktop's sans-serif where Arial is
// missing).
QFont ReportFont(int pointSize);

}  // namespace orrindale::gui
