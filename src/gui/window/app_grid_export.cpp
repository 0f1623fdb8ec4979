/*
 * Runs an export of the main grid on a worker thread while the GUI thread waits in a nested event
 * loop. MainGridSource gives the exporter the shown columns in on-screen order, with their widths.
 * For the length of the run, ExportState sets the wait cursor, disables and holds the grid, and
 * installs CancelOnlyInput. That filter drops user input except Escape or a press on the status
 * bar, both of which set the shared cancel flag. Progress reaches status panel 3 through queued
 * calls, and an exception from the worker is rethrown on the GUI thread once the window is
 * restored.
 */
#include "gui/window/app_grid_export.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <atomic>
#include <exception>
#include <map>
#include <thread>

#include "core/export/export_app_grid.h"
#include "core/view/view_controller.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/export_dialog.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/main_window.h"
#include "gui/window/status_bar.h"

namespace orrindale::gui {

namespace {

// Optional writer for the exporter, empty until SetAppGridExportWriteFunction sets one.
WriteFunction& TextWriteFunction() {
    static WriteFunction write;
    return write;
}

// Model columns (0-based) shown, in on-screen order.
std::vector<int> ShownColumns(QTableView* grid) {
    std::vector<int> columns;
    QHeaderView* header = grid->horizontalHeader();
    // Without a model no column passes, so the result is empty.
    const int count = grid->model() ? grid->model()->columnCount() : 0;
    for (int visual = 0; visual < header->count(); ++visual) {
        int logical = header->logicalIndex(visual);
        // Header sections beyond the model's columns, and hidden columns, are skipped.
        if (logical >= 0 && logical < count && !grid->isColumnHidden(logical)) columns.push_back(logical);
    }
    return columns;
}

std::map<std::string, double> ShownWidths(QTableView* grid, ViewController& controller) {
    std::map<std::string, double> widths;
    for (int logical : ShownColumns(grid))
        widths[controller.GetColumnHeading(logical + 1)] = grid->columnWidth(logical);
    return widths;
}

bool Within(QObject* object, QWidget* area) {
    // Walks up the parent chain; true when object is area or one of its descendants.
    for (QObject* o = object; o; o = o->parent())
        if (o == area) return true;
    return false;
}

// While an export runs, the user's input reaches nothing but the cancel: Escape, or a press on
// the status bar. Painting, timers and queued calls go on, so the window stays alive without
// letting another command run in the middle.
class CancelOnlyInput : public QObject {
  public:
    CancelOnlyInput(QWidget* window, QWidget* cancelArea, std::atomic<bool>& cancel)
        : window_(window), cancelArea_(cancelArea), cancel_(cancel) {
        // Installed on the application, so it sees events for every widget and window; the
        // destructor removes it.
        qApp->installEventFilter(this);
    }
    ~CancelOnlyInput() override { qApp->removeEventFilter(this); }
    CancelOnlyInput(const CancelOnlyInput&) = delete;
    CancelOnlyInput& operator=(const CancelOnlyInput&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
            case QEvent::KeyPress:
                // Every key is swallowed, and Escape also sets the flag. ShortcutOverride is
                // caught too, so no shortcut fires.
                if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) cancel_ = true;
                event->accept();
                return true;
            case QEvent::MouseButtonPress:
                // A press counts as cancel only inside cancelArea_; presses elsewhere are just
                // dropped.
                if (Within(watched, cancelArea_)) cancel_ = true;
                return true;
            case QEvent::Close:
                // The window stays until the export is over.
                if (watched == window_) {
                    event->ignore();
                    return true;
                }
                // Other windows close as usual.
                return false;
            case QEvent::KeyRelease:
            case QEvent::Shortcut:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletMove:
            case QEvent::TabletRelease:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::InputMethod:
            case QEvent::StatusTip:  // hints would overwrite the progress in panel 3
                return true;
            default:
                return false;
        }
    }

  private:
    QWidget* window_;
    QWidget* cancelArea_;
    std::atomic<bool>& cancel_;
};

// The window's state while the export runs: hourglass, grid disabled and held, cancel-only
// input. Restored in all cases.
class ExportState {
  public:
    ExportState(MainWindow& window, std::atomic<bool>& cancel)
        : window_(window), focus_(QApplication::focusWidget()), input_(&window, window.Status(), cancel) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        window_.Model()->SetHeld(true);
        window_.Grid()->setEnabled(false);
    }
    ~ExportState() {
        // Undoes the constructor. input_ is destroyed after this body, so the filter stays until
        // the window is restored.
        window_.Grid()->setEnabled(true);
        window_.Model()->SetHeld(false);
        // Clears the progress text left in panel 3.
        window_.Status()->SetPanelText(3, QString());
        QApplication::restoreOverrideCursor();
        if (focus_) focus_->setFocus();
    }
    ExportState(const ExportState&) = delete;
    ExportState& operator=(const ExportState&) = delete;

  private:
    MainWindow& window_;
    QPointer<QWidget> focus_;
    CancelOnlyInput input_;
};

}  // namespace

MainGridSource::MainGridSource(QTableView* grid, ViewController& controller)
    : ControllerGridSource(controller, ShownWidths(grid, controller)) {
    // 1-based column numbers in on-screen order, the same numbering used for the width headings.
    for (int logical : ShownColumns(grid)) columns_.push_back(logical + 1);
}

QString ExportProgressText(const QString& step, int position, int total) {
    // Position 0 clears the text, 1 shows the step without a percentage, and later positions add
    // one. For example, "Writing" at 50 of 200 gives " Writing (25%)"; a total of 0 shows 0%.
    if (position == 0) return {};
    if (position == 1) return QLatin1Char(' ') + step;
    double percent = total > 0 ? position * 100.0 / total : 0.0;
    return QString::asprintf(" %s (%.0f%%)", qUtf8Printable(step), percent);
}

void SetAppGridExportWriteFunction(WriteFunction write) {
    TextWriteFunction() = std::move(write);
}

bool RunAppGridExport(MainWindow& window, const ExportDialog& dialog) {
    MainGridSource source(window.Grid(), window.Controller());
    ExportAppGrid exporter(source);
    exporter.SetOutputFormat(dialog.OutputFormat());
    exporter.SetIncludeFingerprint(dialog.IncludeFingerprint());
    exporter.SetSeparateRefs(dialog.SeparateRefs());
    exporter.SetSeparateYears(dialog.SeparateYears());
    exporter.SetDocumentTitle(window.Provider().DocumentTitle());
    // Only a write function set beforehand replaces the exporter's own.
    if (TextWriteFunction()) exporter.SetWriteFunction(TextWriteFunction());
    std::atomic<bool> cancel{false};
    exporter.SetCancelFlag(&cancel);
    // Called on the worker: the text reaches panel 3 through the window's event queue, in order.
    StatusBar* status = window.Status();
    exporter.SetProgressFunction([status](const std::string& step, int position, int total) {
        QString text = ExportProgressText(ToQ(step), position, total);
        QMetaObject::invokeMethod(
            status, [status, text] { status->SetPanelText(3, text); }, Qt::QueuedConnection);
    });
    const std::string fileName = ToStd(dialog.FileName());

    bool done = false;
    std::exception_ptr error;
    {
        ExportState state(window, cancel);
        QEventLoop loop;
        // The lambda captures by reference, so the worker must be joined before this block ends.
        std::thread worker([&] {
            try {
                done = exporter.Write(fileName);
            } catch (...) {
                error = std::current_exception();
            }
            // The quit is queued, so it waits in the queue even if Write finishes before loop.exec
            // starts.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // With CancelOnlyInput installed, only painting, timers, queued calls and the cancel
        // gestures get through while this loop runs.
        loop.exec();
        // The progress texts were queued before the quit, so they have all landed.
        worker.join();
    }
    // Rethrown only after ExportState has restored the window.
    if (error) std::rethrow_exception(error);
    return done;
}

}  // namespace orrindale::gui
