// The main window's report commands: part usage and pivot report.

#include <QCoreApplication>
#include <memory>
#include <string>

#include "core/reports/pivot_report.h"
#include "gui/common/qt_text.h"
#include "gui/reports/part_usage_view.h"
#include "gui/reports/pivot_definition_editor.h"
#include "gui/reports/pivot_report_view.h"
#include "gui/reports/report_grid.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/main_window.h"

namespace orrindale::gui {

namespace {

// While the pivot command runs, the view is switched to the report layout, which the main grid
// does not show: the grid paints nothing until the end of the scope, and then forgets whatever
// rows it may have kept.
class GridSuspended {
  public:
    GridSuspended(GridView* grid, GridModel* model)
        : grid_(grid), model_(model), was_(grid->updatesEnabled()) {
        grid_->setUpdatesEnabled(false);
    }
    ~GridSuspended() {
        model_->Invalidate();
        grid_->setUpdatesEnabled(was_);
        if (was_) grid_->update();
    }
    GridSuspended(const GridSuspended&) = delete;
    GridSuspended& operator=(const GridSuspended&) = delete;

  private:
    GridView* grid_;
    GridModel* model_;
    bool was_;
};

}  // namespace

void MainWindow::showPartUsageReport() {
    if (loading_ || model_->rowCount() == 0) return;
    if (!partUsageView_) partUsageView_ = new PartUsageView(this);
    partUsageView_->SetController(controller_.get());
    partUsageView_->ShowNear(this);
    // The window is on screen before the work starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ReportWaitCursor wait;
    partUsageView_->Build();
}

void MainWindow::editPivotReport() {
    if (loading_ || model_->rowCount() == 0) return;
    GridSuspended suspended(grid_, model_);
    std::string definitionFile;
    {
        PivotDefinitionEditor editor(*settings_, controller_.get(), this);
        if (editor.exec() != QDialog::Accepted) return;
        definitionFile = ToStd(editor.FileName());
    }
    // The report always reads the definition from its file; one never saved fails to load here
    // and the error is shown.
    auto report = std::make_unique<PivotReport>(*controller_, definitionFile);
    PivotReportView viewer(*report, this);
    viewer.exec();
}

}  // namespace orrindale::gui
