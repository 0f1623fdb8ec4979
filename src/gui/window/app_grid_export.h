#pragma once

#include <QString>
#include <vector>

#include "core/export/controller_grid_source.h"
#include "core/util/output_file.h"

class QTableView;

namespace orrindale::gui {

class ExportDialog;
class MainWindow;

// The main grid as the application grid export reads it: the columns shown, in their on-screen
// order, with their headings and widths as they are when it is created; cells, red rows and
// fingerprints from the view controller. It touches no widget after its creation, so another
// thread may read it while the grid's model is held.
class MainGridSource : public ControllerGridSource {
  public:
    MainGridSource(QTableView* grid, ViewController& controller);

    std::vector<int> VisibleColumns() override { return columns_; }

  private:
    std::vector<int> columns_;
};

// Panel 3's text for an export's progress: position 0 empties it, position 1 shows the step
// alone, any other position the step and position * 100 / total in percent.
QString ExportProgressText(const QString& step, int position, int total);

// Exports the window's grid with the dialog's choices to the file chosen there. The export runs
// on a worker thread; until it ends the window shows the hourglass, its grid is disabled (and
// shows only the rows it already painted), panel 3 shows the progress, and the only input taken
// is the cancel: Escape, or a click on the status bar. Everything is restored before it returns.
// True when the file was written, false when the user cancelled (no file is left); an error of
// the export is raised again here, naming the file.
bool RunAppGridExport(MainWindow& window, const ExportDialog& dialog);

// Fault injection for tests: the write function text exports are given (see OutputFile); empty
// restores the system's.
void SetAppGridExportWriteFunction(WriteFunction write);

}  // namespace orrindale::gui
