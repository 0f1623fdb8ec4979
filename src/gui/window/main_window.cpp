/*
 * Main window of the viewer. It owns the settings, reference databases, a DataProvider and a
 * ViewController, shows them through a GridModel and GridView, and turns menu and toolbar commands
 * into calls on them. Commands are QActions built from one table and run through Guard, which
 * reports std::exception errors in a dialog and then recomputes which actions are enabled. A load
 * runs DataProvider::Load on a std::thread. The loader's progress callback posts queued calls to
 * OnLoadProgress, which grows the grid to the records published so far, and a last queued
 * OnLoadFinished joins the thread and completes the load. While loading_ is set most commands are
 * disabled and only published rows are shown.
 */
#include "gui/window/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMetaMethod>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cstdio>
#include <utility>

#include "core/aces/input_source.h"
#include "core/compare/comparison_display.h"
#include "core/refdb/lookup_value.h"
#include "core/refdb/reference_databases.h"
#include "core/settings/app_settings.h"
#include "core/util/demo_files.h"
#include "core/view/view_controller.h"
#include "gui/common/icons.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/aux_dialogs.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/dialogs/filter_dialog.h"
#include "gui/dialogs/schema_problems_window.h"
#include "gui/dialogs/sort_dialog.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/row_viewer.h"
#include "gui/window/status_bar.h"

namespace orrindale::gui {

namespace {

// Shown by LoadFile whenever either database is not connected.
constexpr const char* kNeedDatabases =
    "A VCDB and PCDB database must be selected before loading an ACES file.\n"
    "The last ones selected are retained between uses.";
// Above this size the grid follows the load at every percent, below it at every fifth.
constexpr std::int64_t kLargeFile = 104857600;
// Pixels added to the text height of a grid row, so rows do not look cramped.
constexpr int kRowPadding = 4;

// The Filter action's hint is swapped between these two so that it says what the next click does.
const QString kFilterHint = QStringLiteral("Filter Applications");
const QString kCancelFilterHint = QStringLiteral("Cancel Filter");

// The wait cursor until the end of the scope, also when an error leaves it.
class WaitCursor {
  public:
    // Override cursors form a stack: each set is undone by one restore, so nested WaitCursors and
    // the load's BusyCursor unwind in order.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Suspends a widget's painting until the end of the scope.
class SuspendPainting {
  public:
    // The earlier state is restored rather than forced on, so nested suspensions do not turn
    // painting back on early. The repaint is asked for only when painting was on.
    explicit SuspendPainting(QWidget* widget) : widget_(widget), was_(widget->updatesEnabled()) {
        widget_->setUpdatesEnabled(false);
    }
    ~SuspendPainting() {
        widget_->setUpdatesEnabled(was_);
        if (was_) widget_->update();
    }
    SuspendPainting(const SuspendPainting&) = delete;
    SuspendPainting& operator=(const SuspendPainting&) = delete;

  private:
    QWidget* widget_;
    bool was_;
};

// The status bar's clicked signal calls CancelLoad while loading, which is what the bracketed hint
// refers to.
QString LoadingText(int percent) {
    return QStringLiteral(" Loading... (%1%)     [Click to Cancel]").arg(percent);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------------------------

MainWindow::MainWindow(const StartupOptions& options, QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(kProductName));
    setWindowIcon(AppIcon());
    setMinimumSize(200, 200);

    // The settings; a command line that names databases makes them the remembered ones.
    settings_ = options.settingsFolder.isEmpty()
                    ? std::make_unique<AppSettings>()
                    : std::make_unique<AppSettings>(ToStd(options.settingsFolder));
    // The notice is kept and shown by activateOnce once the window is on screen.
    if (!settings_->LoadMessage().empty()) startupNotice_ = ToQ(settings_->LoadMessage());
    if (!options.vcdb.isEmpty()) settings_->SetVehicleDatabase(ToStd(options.vcdb));
    if (!options.pcdb.isEmpty()) settings_->SetPartTypeDatabase(ToStd(options.pcdb));
    // Settings are saved only when the command line changed them. A failure is queued with the
    // start-up errors instead of opening a dialog before the window exists.
    if (!options.vcdb.isEmpty() || !options.pcdb.isEmpty()) {
        try {
            settings_->Save();
        } catch (const std::exception& e) {
            startupErrors_ << QString::fromUtf8(e.what());
        }
    }

    databases_ = std::make_unique<ReferenceDatabases>();
    databases_->SetDisableModelLogic(settings_->DisableModelLogicFlag());
    // The provider receives preload_, whose requested flag OnLoadFinished checks after a
    // successful load.
    provider_ = std::make_unique<DataProvider>(&preload_);
    SetMissingValueFormat(settings_->MissingValueFormat());
    provider_->SetIncludeOnlyApps(settings_->AppsOnly());
    // Runs on the loading thread after every end tag: arithmetic only, and a queued call to the
    // window when the grid should follow.
    provider_->SetProgressFunction([this](std::int64_t position, std::int64_t total) {
        // A cancel asked for on the window thread is passed on to the provider at each progress
        // call.
        if (cancelRequested_.load(std::memory_order_relaxed)) provider_->Cancel();
        int count = provider_->Count();
        bool first = false;
        // When exactly 100 records are counted, one early update is sent whatever the percent, so
        // the grid shows rows before the first progress step.
        if (count == 100 && !loaderFirstRowsSent_) {
            loaderFirstRowsSent_ = true;
            first = true;
        }
        // Rounded percent: position 333 of total 1000 gives (33300 + 500) / 1000 = 33. A total of
        // 0 gives 0.
        int percent = total > 0 ? static_cast<int>((position * 100 + total / 2) / total) : 0;
        // A step needs a new percent. Small files also need a multiple of 5. There, 14 to 15
        // sends, while 16 does not, and loaderLastProgress_ stays at 15 until 20.
        bool step = percent != loaderLastProgress_ && (total > kLargeFile || percent % 5 == 0);
        if (step) loaderLastProgress_ = percent;
        // The lambda captures plain values and runs later on the window's thread. A first-rows
        // update reports 0 percent.
        if (first || step)
            QMetaObject::invokeMethod(
                this, [this, percent, count, first] { OnLoadProgress(first ? 0 : percent, count, first); },
                Qt::QueuedConnection);
    });
    controller_ = std::make_unique<ViewController>(*provider_, *databases_, 0);
    controller_->SetRemovePositionNA(settings_->RemovePositionNA());
    // Whole-column scans let the window repaint now and then, without taking user input.
    auto scanClock = std::make_shared<QElapsedTimer>();
    scanClock->start();
    // Scans let the event loop run at most once every 40 ms. ExcludeUserInputEvents keeps clicks
    // and keys from starting another command mid-scan. The clock sits behind a shared_ptr because
    // the lambda is copied into the controller and outlives this constructor.
    controller_->SetProcessMessages([scanClock] {
        if (scanClock->elapsed() < 40) return;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        scanClock->restart();
    });
    rowViewer_ = std::make_unique<RowViewer>(this);

    model_ = new GridModel(*controller_, *provider_, this);
    grid_ = new GridView(this);
    grid_->setObjectName(QStringLiteral("grdView"));
    grid_->setModel(model_);
    QPalette palette = grid_->palette();
    // The highlight is the same with the window active or inactive. Both views get the palette, so
    // frozen and scrolling cells match.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor(166, 202, 240));
        palette.setColor(group, QPalette::HighlightedText, Qt::black);
    }
    // A grid disabled during a long command stays readable, also on the silver first column.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(64, 64, 64));
    grid_->setPalette(palette);
    grid_->FrozenView()->setPalette(palette);
    setCentralWidget(grid_);
    status_ = new StatusBar(this);
    setStatusBar(status_);
    // A permanent status-bar label, hidden at start.
    comparisonPanel_ = new QLabel(status_);
    comparisonPanel_->setObjectName(QStringLiteral("pnlComparison"));
    status_->addPermanentWidget(comparisonPanel_);
    comparisonPanel_->hide();

    // Menus and toolbar look actions up by object name, so the actions must exist first.
    CreateActions();
    CreateMenus();
    CreateToolBar();

    // A double-click runs the Row Source command, with its Guard and enabled check.
    connect(grid_, &QTableView::doubleClicked, Action("alShowDetails"), &QAction::trigger);
    connect(grid_, &GridView::currentDataRowChanged, this, &MainWindow::currentRowChanged);
    connect(grid_, &GridView::selectedColumnsChanged, this,
            [this] { model_->SetSelectedColumns(grid_->SelectedColumns()); });
    // columnWidths_ follows every positive width, so a hidden column, which reports 0, keeps its
    // last width. settingWidths_ is set around widths the window assigns itself, so only user
    // drags clear autoWidth_.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                if (size > 0 && logical < static_cast<int>(columnWidths_.size()))
                    columnWidths_[static_cast<std::size_t>(logical)] = size;
                // A width the user gives is never fitted again.
                if (!settingWidths_ && size > 0 && logical < static_cast<int>(autoWidth_.size()))
                    autoWidth_[static_cast<std::size_t>(logical)] = false;
            });
    // Queued, so the dialog opens from the event loop and not inside the model call that raised
    // the signal.
    connect(
        model_, &GridModel::cellError, this,
        [this](const QString& message) { Dialogs().ShowError(this, message); }, Qt::QueuedConnection);
    // A click on the status bar cancels only while a load runs.
    connect(status_, &StatusBar::clicked, this, [this] {
        if (loading_) CancelLoad();
    });
    // Escape cancels a load. UpdateActions enables the shortcut only while loading_ is set.
    cancelShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancelShortcut_->setEnabled(false);
    connect(cancelShortcut_, &QShortcut::activated, this, &MainWindow::CancelLoad);

    // A database that does not open stays unconnected; the rest of start-up runs.
    RefreshDatabases();
    // Columns are laid out after the databases are opened. The command-line file is only stored
    // here, and activateOnce opens it after the window is shown.
    SetupGridColumns();
    setAcceptDrops(true);
    commandLineFile_ = options.file;
    UpdateRowCountPanel();
    UpdateActions();

    // Placed and sized as a desktop program is on first start: most of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Three quarters of the available area, at least 696 by 484. For example, 1920 by 1040
        // available gives 1440 by 780.
        QSize available = screen->availableSize();
        resize(std::max(696, available.width() * 3 / 4), std::max(484, available.height() * 3 / 4));
    } else {
        resize(696, 484);
    }
}

// A running load is cancelled and joined before any member goes, since the thread uses this window
// and the provider. SaveOnExit does nothing if closeEvent already saved, and otherwise writes
// errors to stderr because no dialog can open here.
MainWindow::~MainWindow() {
    if (loadThread_.joinable()) {
        cancelRequested_ = true;
        provider_->Cancel();
        loadThread_.join();
    }
    loading_ = false;
    SaveOnExit(false);
    if (rowViewer_) rowViewer_->close();
    // The grid reads the controller; let it go before the objects it reads.
    grid_->setModel(nullptr);
    delete grid_;
    grid_ = nullptr;
    delete model_;
    model_ = nullptr;
}

// Finds an action by its object name among the window's children. An unknown name gives nullptr,
// and callers use the result directly.
QAction* MainWindow::Action(const char* name) const {
    return findChild<QAction*>(QString::fromLatin1(name));
}

// UpdateActions runs after success and after failure, so the enabled state always reflects the
// command's effects. Only std::exception is caught; anything else propagates.
template <class Command>
void MainWindow::Guard(Command&& command) {
    try {
        command();
    } catch (const std::exception& e) {
        ReportError(e);
    }
    UpdateActions();
}

void MainWindow::ReportError(const std::exception& error) {
    Dialogs().ShowError(this, QString::fromUtf8(error.what()));
}

// Each table entry becomes an action named after its first field. Entries with a member function
// run it through Guard. Exit has none and is tied to close() below, so closing goes through
// closeEvent.
void MainWindow::CreateActions() {
    struct CommandInfo {
        const char* name;
        const char* caption;
        const char* hint;
        void (MainWindow::*execute)();
    };
    const CommandInfo commands[] = {
        {"alOpenVehicleDatabase", "Open &VCdb...", "Select AAIA Vehicle Database",
         &MainWindow::openVehicleDatabase},
        {"alOpenPartTypeDatabase", "Open &PCdb...", "Select AAIA Part Type Database",
         &MainWindow::openPartTypeDatabase},
        {"alOpenFileToView", "Open &Source File...", "Select File to View", &MainWindow::openAcesFile},
        {"alCompareWith", "Compare With…", "Compare the open file with another ACES file",
         &MainWindow::compareWith},
        {"alCloseComparison", "Close Comparison", "Return to the open file's own grid",
         &MainWindow::closeComparison},
        {"alExportGrid", "Export &Grid...", "Export (filtered) Grid to a Text file", &MainWindow::exportGrid},
        {"alSettings", "Settings...", "Allow changing program settings", &MainWindow::editSettings},
        {"alExitProgram", "E&xit", "Exit Program", nullptr},
        {"alToggleWrap", "&Word Wrap", "Toggle In-Cell Word Wrapping on/off", &MainWindow::toggleWordWrap},
        {"alSeparateColumns", "Separate Columns", "Toggle separate columns on/off",
         &MainWindow::toggleSeparateColumns},
        {"alToggleEmptyColumns", "&Hide Empty Columns", "Toggle viewing empty columns",
         &MainWindow::toggleEmptyColumns},
        {"alShowDetails", "Row &Source...", "Display Details of Selected Record",
         &MainWindow::showRowDetails},
        {"alGoToLine", "Go To &Line...", "Go To Line Number", &MainWindow::goToLine},
        {"alFind", "&Find", "", &MainWindow::findText},
        {"alFindNext", "Find &Next", "Find the next row with the last text searched for",
         &MainWindow::findNext},
        {"alFindPrevious", "Find Pre&vious", "Find the previous row with the last text searched for",
         &MainWindow::findPrevious},
        {"alShowHeaders", "Headers...", "Show Header Information", &MainWindow::showHeaders},
        {"alShowDigitalAssets", "Digital Assets...", "Show the files of the digital asset section",
         &MainWindow::showDigitalAssets},
        {"alDefineSort", "&Sort...", "Sort rows by selected columns", &MainWindow::defineSort},
        {"alValidateSchema", "Vali&date Against Schema",
         "Check the open file against the XML schema of its ACES version",
         &MainWindow::validateAgainstSchema},
        {"alAddFilter", "&Add a Filter...", "Add a filtered column", &MainWindow::addFilter},
        {"alFilter", "Filter", "Filter Applications", &MainWindow::toggleFilter},
        {"alPartUsageReport", "Part Usage...", "Summary of applications by part number",
         &MainWindow::showPartUsageReport},
        {"alPivotReport", "&Pivot Report...", "Combine related part numbers on one row",
         &MainWindow::editPivotReport},
        {"alOpenDemo", "Open &Demo", "Open the demo file with the demo databases", &MainWindow::openDemo},
        {"alAboutBox", "About...", "", &MainWindow::showAbout},
    };
    for (const CommandInfo& command : commands) {
        auto* action = new QAction(QString::fromUtf8(command.caption), this);
        action->setObjectName(QString::fromLatin1(command.name));
        QString hint = QString::fromUtf8(command.hint);
        action->setStatusTip(hint);
        // An empty hint leaves Qt's default tool tip, the action's text.
        if (!hint.isEmpty()) action->setToolTip(hint);
        if (command.execute) {
            auto execute = command.execute;
            connect(action, &QAction::triggered, this,
                    [this, execute] { Guard([this, execute] { (this->*execute)(); }); });
        }
    }
    // QuitRole lets platforms with an application menu place Exit there.
    Action("alExitProgram")->setMenuRole(QAction::QuitRole);
    connect(Action("alExitProgram"), &QAction::triggered, this, &QWidget::close);

    // These commands read or set their check mark; the Filter check mark is managed by
    // toggleFilter and SetFilterChecked.
    Action("alToggleWrap")->setCheckable(true);
    Action("alSeparateColumns")->setCheckable(true);
    Action("alToggleEmptyColumns")->setCheckable(true);
    Action("alFilter")->setCheckable(true);

    // Both the keypad Enter and the main Return key open the row source.
    Action("alShowDetails")->setShortcuts({QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
    Action("alGoToLine")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    Action("alFind")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    Action("alFindNext")->setShortcut(QKeySequence(Qt::Key_F3));
    Action("alFindPrevious")->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    Action("alDefineSort")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));

    Action("alOpenVehicleDatabase")->setIcon(Icon(CommandIcon::Database));
    Action("alOpenPartTypeDatabase")->setIcon(Icon(CommandIcon::Database));
    Action("alOpenFileToView")->setIcon(Icon(CommandIcon::Open));
    Action("alExportGrid")->setIcon(Icon(CommandIcon::Export));
    Action("alExitProgram")->setIcon(Icon(CommandIcon::Exit));
    Action("alShowDetails")->setIcon(Icon(CommandIcon::Details));
    Action("alShowHeaders")->setIcon(Icon(CommandIcon::Headers));
    Action("alFind")->setIcon(Icon(CommandIcon::Find));
    Action("alGoToLine")->setIcon(Icon(CommandIcon::GoTo));
    Action("alFilter")->setIcon(Icon(CommandIcon::Filter));
    Action("alAddFilter")->setIcon(Icon(CommandIcon::AddFilter));
    Action("alDefineSort")->setIcon(Icon(CommandIcon::Sort));
    Action("alAboutBox")->setIcon(Icon(CommandIcon::About));
    // Every command is reached through the window, wherever the focus is in it.
    for (QAction* action : findChildren<QAction*>()) addAction(action);
}

void MainWindow::CreateMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mnuMain"));
    // "-" in a name list stands for a separator.
    auto add = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (std::string_view(name) == "-")
                menu->addSeparator();
            else
                menu->addAction(Action(name));
        }
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    add(file, {"alOpenVehicleDatabase", "alOpenPartTypeDatabase", "-", "alOpenFileToView", "alCompareWith",
               "alCloseComparison", "-", "alExportGrid", "alSettings", "-", "alExitProgram"});
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    add(view, {"alToggleWrap", "alSeparateColumns", "alToggleEmptyColumns", "-", "alShowDetails",
               "alShowHeaders", "alShowDigitalAssets", "-", "alFind", "alFindNext", "alFindPrevious",
               "alGoToLine", "-", "alFilter", "alAddFilter", "-", "alDefineSort", "-", "alValidateSchema"});
    QMenu* reports = bar->addMenu(QStringLiteral("&Reports"));
    reports->setObjectName(QStringLiteral("mnuReports"));
    add(reports, {"alPartUsageReport", "alPivotReport"});
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    add(help, {"alOpenDemo", "-", "alAboutBox"});
    // Hints go to the status bar through StatusTip events, so menus show no tool tips.
    for (QMenu* menu : {file, view, reports, help}) menu->setToolTipsVisible(false);
}

void MainWindow::CreateToolBar() {
    QToolBar* bar = addToolBar(QStringLiteral("Tools"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(22, 22));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // widgetForAction returns the button that addAction just made, which receives the given object
    // name.
    auto add = [this, bar](const char* button, const char* action) {
        bar->addAction(Action(action));
        bar->widgetForAction(Action(action))->setObjectName(QString::fromLatin1(button));
    };
    add("btnFileOpen", "alOpenFileToView");
    add("btnProperties", "alShowHeaders");
    bar->addSeparator();
    add("btnFilter", "alFilter");
    add("btnAddFilter", "alAddFilter");
    bar->addSeparator();
    add("btnSort", "alDefineSort");
    bar->addSeparator();
    add("btnExport", "alExportGrid");
}

// activated_ limits this to the first show. The zero-delay timer runs activateOnce after showing
// is complete, so its dialogs open over a visible window.
void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!activated_) {
        activated_ = true;
        // After the window is on screen: the start-up messages, then the command-line file.
        QTimer::singleShot(0, this, &MainWindow::activateOnce);
    }
}

// The notice is shown first, then the errors. std::exchange empties each list so nothing shows
// twice. When a database failed at start and one is still missing, the file is not opened and a
// note is added to the last error. In every other case LoadFile runs, and it still refuses without
// both databases.
void MainWindow::activateOnce() {
    if (!startupNotice_.isEmpty())
        Dialogs().MessageBox(this, DialogService::Icon::Warning, startupNotice_, QMessageBox::Ok,
                             QMessageBox::Ok);
    startupNotice_.clear();
    QStringList errors = std::exchange(startupErrors_, {});
    QString file = std::exchange(commandLineFile_, QString());
    bool databasesMissing = !databases_->VCdbConnected() || !databases_->PCdbConnected();
    if (!file.isEmpty() && databasesMissing && databaseFailedAtStart_ && !errors.isEmpty()) {
        // The database's own message says what to do; the file waits for the user to open it.
        errors.back() +=
            QStringLiteral("\n\n\"") + QFileInfo(file).fileName() + QStringLiteral("\" was not loaded.");
        file.clear();
    }
    for (const QString& error : errors) Dialogs().ShowError(this, error);
    if (!file.isEmpty()) Guard([&] { LoadFile(file); });
}

// savedOnExit_ makes this run once across closeEvent and the destructor. From closeEvent errors
// open a dialog; from the destructor they go to stderr.
void MainWindow::SaveOnExit(bool reportErrors) {
    if (savedOnExit_) return;
    savedOnExit_ = true;
    try {
        StoreColumnWidths();
        settings_->Save();
    } catch (const std::exception& e) {
        if (reportErrors)
            ReportError(e);
        else
            std::fprintf(stderr, "orrindale: %s\n", e.what());
    }
}

// The thread is stopped before saving. The OnLoadFinished it has already posted later finds the
// thread joined and loading_ false, and returns. EndLoadCursor pops the busy cursor the load
// pushed.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (loadThread_.joinable()) {
        // The parse stops after the element being read; nothing of it is shown any more.
        cancelRequested_ = true;
        provider_->Cancel();
        loadThread_.join();
        loading_ = false;
        EndLoadCursor();
    }
    SaveOnExit(true);
    rowViewer_->close();
    event->accept();
}

// Returning true keeps QMainWindow from showing the tip as a status message over the panels.
bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Hints go to the last panel, except while it shows the progress of a load.
        if (!loading_) status_->SetPanelText(3, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// The drag is accepted only when no load runs and the first URL is a local file.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!loading_ && event->mimeData()->hasUrls()) {
        const QList<QUrl> urls = event->mimeData()->urls();
        if (!urls.isEmpty() && urls.front().isLocalFile()) event->acceptProposedAction();
    }
}

// The load is put off to a zero-delay timer so the drop returns before the archive chooser or
// error dialogs open.
void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    if (loading_ || urls.isEmpty() || !urls.front().isLocalFile()) return;
    // Only the first dropped file is loaded.
    QString file = urls.front().toLocalFile();
    QTimer::singleShot(0, this, [this, file] { Guard([&] { LoadFile(file); }); });
}

// ---------------------------------------------------------------------------------------------
// Databases and panels
// ---------------------------------------------------------------------------------------------

QString DatabaseErrorText(const QString& kind, const QString& fileName, const std::exception& error) {
    // The reader's messages start with the file's name in quotes; it is said once, up front.
    QString reason = QString::fromUtf8(error.what()).trimmed();
    // Example: "\"/data/v.mdb\": file not found" for /data/v.mdb becomes "File not found." in the
    // message.
    QString quoted = QLatin1Char('"') + fileName + QStringLiteral("\": ");
    if (reason.startsWith(quoted)) reason = reason.mid(quoted.size());
    if (!reason.isEmpty()) reason[0] = reason[0].toUpper();
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    return QStringLiteral("The %1 \"%2\" could not be opened.\n%3\n\nChoose a %1 with File > Open %1...")
        .arg(kind, QDir::toNativeSeparators(fileName), reason);
}

// Passing true means a database that fails is forgotten from the settings.
void MainWindow::RefreshDatabases() {
    OpenDatabases(settings_->VehicleDatabase(), settings_->PartTypeDatabase(), true);
}

void MainWindow::OpenDatabases(const std::string& vcdb, const std::string& pcdb, bool remembered) {
    // Each database opens on its own. One that fails is reported once, naming its file, and a
    // remembered one is no longer remembered: it stays unconnected, and the next start does not
    // fail on it again.
    QStringList errors;
    bool forgot = false;
    auto open = [&](const std::string& file, const QString& kind,
                    void (AppSettings::*set)(const std::string&),
                    void (ReferenceDatabases::*openDb)(const std::string&), QString& versionText,
                    VersionDate (ReferenceDatabases::*version)(), QString& schemaText,
                    std::string (ReferenceDatabases::*schema)()) {
        // An empty path is skipped, and neither the connection nor its texts are touched.
        if (file.empty()) return;
        try {
            ((*databases_).*openDb)(file);
            versionText = ToQ(FormatVersionDate(((*databases_).*version)()));
            schemaText = ToQ(((*databases_).*schema)());
        } catch (const std::exception& e) {
            // A failure clears that database's texts and records one message naming the file.
            versionText.clear();
            schemaText.clear();
            errors << DatabaseErrorText(kind, ToQ(file), e);
            if (remembered) {
                ((*settings_).*set)(std::string());
                forgot = true;
            }
        }
    };
    open(vcdb, QStringLiteral("VCdb"), &AppSettings::SetVehicleDatabase, &ReferenceDatabases::OpenVCdb,
         vcdbVersionText_, &ReferenceDatabases::GetVCdbVersionDate, vcdbSchemaText_,
         &ReferenceDatabases::GetVCdbSchemaVersion);
    open(pcdb, QStringLiteral("PCdb"), &AppSettings::SetPartTypeDatabase, &ReferenceDatabases::OpenPCdb,
         pcdbVersionText_, &ReferenceDatabases::GetPCdbVersionDate, pcdbSchemaText_,
         &ReferenceDatabases::GetPCdbSchemaVersion);
    // Forgotten paths are saved once, after both databases have been tried, and a failing save
    // joins the errors.
    if (forgot) {
        try {
            settings_->Save();
        } catch (const std::exception& e) {
            errors << QString::fromUtf8(e.what());
        }
    }
    if (!databases_->VCdbConnected()) {
        vcdbVersionText_.clear();
        vcdbSchemaText_.clear();
    }
    if (!databases_->PCdbConnected()) {
        pcdbVersionText_.clear();
        pcdbSchemaText_.clear();
    }
    // Decoded texts came from the databases just replaced.
    if (model_) model_->Invalidate();
    // Mismatch is recomputed only with a file open and no load running, because the loader is
    // filling the provider.
    if (!provider_->FileName().empty() && !loading_) UpdateVersionMismatch();
    UpdateVersionPanel();
    // Panels: 0 row count, 1 VCdb, 2 PCdb, 3 hints and progress.
    status_->SetPanelText(2, QStringLiteral(" p: ") + pcdbVersionText_);
    status_->Panel(2)->setToolTip(SchemaToolTip(QStringLiteral("PCdb"), pcdbSchemaText_));
    UpdateActions();
    // Before the window has been activated, errors wait for activateOnce, and
    // databaseFailedAtStart_ lets it hold back the command-line file.
    if (!errors.isEmpty()) {
        if (!activated_) {
            startupErrors_ << errors;
            databaseFailedAtStart_ = true;
        } else {
            for (const QString& error : errors) Dialogs().ShowError(this, error);
        }
    }
}

// Any difference between the formatted VCdb date and the file's own text counts as a mismatch.
void MainWindow::UpdateVersionMismatch() {
    // Without a VCdb there is no version to differ from.
    versionMismatch_ = databases_->VCdbConnected() && vcdbVersionText_ != ToQ(provider_->VcdbVersionDate());
}

// A mismatch adds " !" to panel 1. The schema tool tip is set only when the versions agree.
void MainWindow::UpdateVersionPanel() {
    status_->SetPanelText(
        1, QStringLiteral(" v: ") + vcdbVersionText_ + (versionMismatch_ ? QStringLiteral(" !") : QString()));
    status_->SetVersionWarning(
        versionMismatch_, QStringLiteral("File VCDB Version Date is ") + ToQ(provider_->VcdbVersionDate()));
    if (!versionMismatch_)
        status_->Panel(1)->setToolTip(SchemaToolTip(QStringLiteral("VCdb"), vcdbSchemaText_));
}

// An empty schema gives an empty tool tip, which shows nothing.
QString SchemaToolTip(const QString& database, const QString& schemaVersion) {
    return schemaVersion.isEmpty() ? QString() : database + QLatin1Char(' ') + schemaVersion;
}

// A database whose date and schema are both empty gets no line, and the schema is added in
// parentheses only when present. With only a VCdb known, the text is a single VCdb line.
QString DatabaseVersionsText(const QString& vcdbDate, const QString& vcdbSchema, const QString& pcdbDate,
                             const QString& pcdbSchema) {
    auto line = [](const QString& database, const QString& date, const QString& schema) {
        if (date.isEmpty() && schema.isEmpty()) return QString();
        QString text = database + QStringLiteral(": ") + date;
        if (!schema.isEmpty()) text += QStringLiteral(" (") + schema + QLatin1Char(')');
        return text;
    };
    QStringList lines;
    for (const QString& text : {line(QStringLiteral("VCdb"), vcdbDate, vcdbSchema),
                                line(QStringLiteral("PCdb"), pcdbDate, pcdbSchema)})
        if (!text.isEmpty()) lines << text;
    return lines.join(QLatin1Char('\n'));
}

// QLocale adds group separators, so 12345 filtered gives " 12,345 Rows Filtered" in an English
// locale.
QString RowCountText(qlonglong count, bool filtered) {
    QString text = QLatin1Char(' ') + QLocale().toString(count) + QStringLiteral(" Rows");
    if (filtered) text += QStringLiteral(" Filtered");
    return text;
}

// During a load the published count is shown, never marked filtered.
void MainWindow::UpdateRowCountPanel() {
    qlonglong count = loading_ ? publishedRows_ : provider_->Count();
    status_->SetPanelText(0, RowCountText(count, !loading_ && provider_->GetFilter().Active()));
}

// rows is false during a load, which disables every row command. In a comparison the row source
// and both reports are disabled. Filter stays enabled with no rows while a filter is on, so a
// filter matching nothing can still be cancelled. The placeholder asks for databases first, then
// reports an empty filter, then invites opening a file. During a load it is empty and nothing is
// drawn.
void MainWindow::UpdateActions() {
    if (!model_) return;
    bool rows = model_->rowCount() > 0 && !loading_;
    auto enable = [this](const char* name, bool on) { Action(name)->setEnabled(on); };
    enable("alOpenVehicleDatabase", !loading_);
    enable("alOpenPartTypeDatabase", !loading_);
    enable("alOpenFileToView", !loading_ && databases_->VCdbConnected() && databases_->PCdbConnected());
    for (const char* name : {"alExportGrid", "alToggleWrap", "alSeparateColumns", "alToggleEmptyColumns",
                             "alShowDetails", "alGoToLine", "alFind", "alFindNext", "alFindPrevious",
                             "alDefineSort", "alPartUsageReport", "alPivotReport"})
        enable(name, rows);
    enable("alShowHeaders", !loading_ && !provider_->HeaderValues().empty());
    enable("alShowDigitalAssets", !loading_ && !provider_->DigitalAssets().empty());
    enable("alCompareWith", !loading_ && !provider_->FileName().empty() && databases_->VCdbConnected() &&
                                databases_->PCdbConnected());
    enable("alCloseComparison", comparison_ != nullptr);
    enable("alValidateSchema", !loading_ && !provider_->FileName().empty());
    // The reports and the row source read the open file alone.
    if (comparison_)
        for (const char* name : {"alShowDetails", "alPartUsageReport", "alPivotReport"}) enable(name, false);
    enable("alAddFilter", rows && filterOn_);
    enable("alFilter", !loading_ && (rows || filterOn_));
    cancelShortcut_->setEnabled(loading_);

    QString placeholder;
    if (!databases_->VCdbConnected() || !databases_->PCdbConnected())
        placeholder = QStringLiteral("Choose a VCdb and a PCdb in the File menu, then open an ACES file.");
    else if (filterOn_)
        placeholder = QStringLiteral("No row matches the filter.");
    else if (!loading_)
        placeholder = QStringLiteral("Open an ACES file from the File menu, or drop one here.");
    grid_->SetPlaceholderText(placeholder);
}

// Position 0 clears the panel and 1 shows the step without a percent. Otherwise the percent is
// added: 250 of 1000 gives " Step (25%)". Events are processed so the status bar repaints during
// the export.
void MainWindow::ShowExportProgress(const QString& step, qint64 position, qint64 total) {
    if (position == 0)
        status_->SetPanelText(3, QString());
    else if (position == 1)
        status_->SetPanelText(3, QLatin1Char(' ') + step);
    else
        status_->SetPanelText(3, QString::asprintf(" %s (%.0f%%)", qUtf8Printable(step),
                                                   total > 0 ? position * 100.0 / total : 0.0));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// ---------------------------------------------------------------------------------------------
// Commands
// ---------------------------------------------------------------------------------------------

void MainWindow::openVehicleDatabase() {
    // The dialog starts in the folder of the current database. A failing Save throws to Guard, and
    // the databases are then not reopened.
    QString current = ToQ(settings_->VehicleDatabase());
    QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    QString file = Dialogs().GetOpenFileName(this, QStringLiteral("Select VCdb Access Database"), folder,
                                             QStringLiteral("Access Databases (*.mdb *.accdb)"));
    // A cancelled dialog leaves the databases as they are.
    if (file.isEmpty()) return;
    settings_->SetVehicleDatabase(ToStd(QFileInfo(file).absoluteFilePath()));
    settings_->Save();
    RefreshDatabases();
}

void MainWindow::openPartTypeDatabase() {
    QString current = ToQ(settings_->PartTypeDatabase());
    QString folder = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    QString file = Dialogs().GetOpenFileName(this, QStringLiteral("Select PCdb Access Database"), folder,
                                             QStringLiteral("Access Databases (*.mdb *.accdb)"));
    // A cancelled dialog leaves the databases as they are.
    if (file.isEmpty()) return;
    settings_->SetPartTypeDatabase(ToStd(QFileInfo(file).absoluteFilePath()));
    settings_->Save();
    RefreshDatabases();
}

// The start folder is the one OnLoadFinished stores after each successful load.
void MainWindow::openAcesFile() {
    QString file =
        Dialogs().GetOpenFileName(this, QStringLiteral("Select ACES delivery file to view"),
                                  ToQ(settings_->TextFilePath()), QString::fromLatin1(kAcesFileFilter));
    if (!file.isEmpty()) LoadFile(file);
}

// Names that already name a member, files that are not zip, and unreadable files are returned
// unchanged for the load to handle. Archives with fewer than two ACES members are also unchanged.
// Otherwise the user picks one, and "path:member" is returned. A cancelled choice gives an empty
// string, which LoadFile takes as a cancel.
QString MainWindow::ChooseArchiveMember(const QString& fileName) {
    const SourceName split = SplitSourceName(ToStd(fileName));
    if (!split.member.empty()) return fileName;
    std::vector<ArchiveMember> members;
    try {
        if (DetectInputKind(split.path) != InputKind::Zip) return fileName;
        members = ListXmlMembers(split.path);
    } catch (const std::exception&) {
        return fileName;  // the load reports what is wrong with the file
    }
    QStringList aces;
    for (const ArchiveMember& member : members)
        if (member.aces) aces << ToQ(member.name);
    // One ACES file opens without a question; with none, the load says which XML files there are.
    if (aces.size() < 2) return fileName;
    std::optional<QString> chosen =
        Dialogs().ChooseItem(this, QStringLiteral("Open ACES File"),
                             QStringLiteral("\"%1\" holds %2 ACES files. Which one do you want to open?")
                                 .arg(QFileInfo(ToQ(split.path)).fileName())
                                 .arg(aces.size()),
                             aces);
    if (!chosen) return QString();
    return fileName + QLatin1Char(':') + *chosen;
}

// The signal is emitted, under Guard, only when something is connected to it; otherwise the user
// is told the command is unavailable.
void MainWindow::RequestElsewhere(void (MainWindow::*signal)(), const QString& caption) {
    if (isSignalConnected(QMetaMethod::fromSignal(signal))) {
        Guard([&] { emit(this->*signal)(); });
        return;
    }
    Dialogs().ShowMessage(this, caption + QStringLiteral(" is not available in this version."));
}

// The demo opens with its own databases for this session only: the databases the user chose stay
// the remembered ones.
void MainWindow::openDemo() {
    // remembered is false, so the demo databases are never written into the settings. The file
    // loads only when both open.
    if (loading_) return;
    std::optional<DemoFiles> demo = FindDemoFiles(ToStd(QCoreApplication::applicationDirPath()));
    if (!demo) {
        QString folders;
        for (const std::string& folder : DemoFolderCandidates(ToStd(QCoreApplication::applicationDirPath())))
            folders += QStringLiteral("\n") + ToQ(folder);
        Dialogs().ShowMessage(this, QStringLiteral("The demo files (sample.xml, vcdb.mdb, pcdb.mdb) were not "
                                                   "found in any of these folders:") +
                                        folders);
        return;
    }
    OpenDatabases(demo->vcdb, demo->pcdb, false);
    if (databases_->VCdbConnected() && databases_->PCdbConnected()) LoadFile(ToQ(demo->aces));
}

// The pool and load time are read only when no load is writing the provider.
void MainWindow::showAbout() {
    AboutDialog about(this);
    about.SetPool(loading_ ? nullptr : &provider_->Pool());
    about.SetCacheStats(databases_->GetCacheStats());
    about.SetLoadTime(loading_ ? 0.0 : provider_->LoadTime());
    about.SetDatabases(
        DatabaseVersionsText(vcdbVersionText_, vcdbSchemaText_, pcdbVersionText_, pcdbSchemaText_));
    about.exec();
}

void MainWindow::showHeaders() {
    if (loading_) return;
    HeadersDialog headers(this);
    headers.SetHeaders(provider_->HeaderValues());
    headers.AddFooters(provider_->FooterValues());
    headers.exec();
}

void MainWindow::showDigitalAssets() {
    if (loading_ || provider_->DigitalAssets().empty()) return;
    DigitalAssetsDialog assets(this);
    assets.SetAssets(provider_->DigitalAssets());
    assets.exec();
}

// Called by OnLoadFinished when the provider recorded errors.
void MainWindow::ShowErrors() {
    ErrorsDialog errors(this);
    errors.SetErrors(provider_->Errors());
    errors.exec();
}

// ---------------------------------------------------------------------------------------------
// Grid
// ---------------------------------------------------------------------------------------------

void MainWindow::StoreColumnWidths() {
    // The headings of the columns shown, not of the controller's layout: a change of view mode
    // switches the layout before the grid's columns follow.
    for (std::size_t i = 0; i < columnWidths_.size() && i < columnHeadings_.size(); ++i)
        if (columnWidths_[i] > 0) settings_->SetSavedWidth(columnHeadings_[i], columnWidths_[i]);
}

// Top and current rows are noted before the model's columns are reset and restored at the end. The
// font is applied before widths so HeadingWidth measures with the new heading font. Widths are
// assigned with settingWidths_ set so they do not count as user widths. Headings never given a
// width start at heading width and are marked for fitting.
void MainWindow::SetupGridColumns() {
    // The widths of the columns going away are kept under their headings, so a column of the
    // same heading in the next layout (and the next start) gets the width the user gave it.
    StoreColumnWidths();
    int top = grid_->TopRow();
    int current = grid_->CurrentDataRow();
    model_->ResetColumns();
    ApplyGridFont(ToQ(settings_->FontName()), settings_->FontSize());
    int columns = controller_->ColumnCount();
    columnWidths_.assign(static_cast<std::size_t>(columns), 0);
    columnHeadings_ = controller_->ColumnHeadings();
    autoWidth_.assign(static_cast<std::size_t>(columns), false);
    settingWidths_ = true;
    for (int i = 1; i <= columns; ++i) {
        std::string heading = controller_->GetColumnHeading(i);
        int width = settings_->GetSavedWidth(heading);
        // Whatever GetSavedWidth returns for a heading never saved is replaced, since
        // HasSavedWidth tells the cases apart.
        if (!HasSavedWidth(heading)) {
            // Never sized by the user: wide enough for the heading now, fitted to the first rows
            // once there are rows.
            width = HeadingWidth(i);
            autoWidth_[static_cast<std::size_t>(i - 1)] = true;
        }
        columnWidths_[static_cast<std::size_t>(i - 1)] = width;
        grid_->setColumnWidth(i - 1, width);
    }
    settingWidths_ = false;
    grid_->ResetColumnPositions();
    // A comparison's "Change" column, the controller's last, is shown first and stays in view.
    if (int change = controller_->Config().ExtraColumn()) grid_->MoveColumn(change - 1, 0);
    grid_->SetFrozenColumns(1);
    FitAutoWidths();
    // The rows keep their order, but the sort of the old columns no longer names these columns.
    sortDefinition_ = SortDefinition(controller_->ColumnHeadings());
    provider_->SetSortColumns({});
    if (current > 0) grid_->SetCurrentDataRow(current);
    if (top > 0) grid_->SetTopRow(top);
}

// A width counts only when SavedWidths is an object holding a positive integer under
// SavedWidthName's key.
bool MainWindow::HasSavedWidth(const std::string& heading) const {
    const nlohmann::json& doc = settings_->File().Json();
    auto widths = doc.find("SavedWidths");
    if (widths == doc.end() || !widths->is_object()) return false;
    auto width = widths->find(AppSettings::SavedWidthName(heading));
    return width != widths->end() && width->is_number_integer() && width->get<long long>() > 0;
}

// Heading text plus 28 pixels, never below kDefaultColumnWidth: text of 100 pixels gives 128 when
// the default is smaller.
int MainWindow::HeadingWidth(int column) const {
    QFontMetrics metrics(grid_->horizontalHeader()->font());
    int text = metrics.horizontalAdvance(ToQ(controller_->GetColumnHeading(column)));
    return std::max(AppSettings::kDefaultColumnWidth, text + 28);
}

// Without rows the marks stay set, so a later call fits. Each marked column takes the widest of
// its heading and its first 200 cells plus 14, capped at 320: heading 90 and a 400-pixel cell give
// 320. The mark is then cleared, so repeated calls during a load fit each column once. Hidden
// columns only get their stored width.
void MainWindow::FitAutoWidths() {
    int rows = std::min(model_->rowCount(), 200);
    if (rows == 0) return;
    QFontMetrics metrics(grid_->font());
    settingWidths_ = true;
    for (int c = 0; c < static_cast<int>(autoWidth_.size()); ++c) {
        if (!autoWidth_[static_cast<std::size_t>(c)]) continue;
        int width = HeadingWidth(c + 1);
        for (int r = 0; r < rows; ++r)
            width = std::max(width, metrics.horizontalAdvance(model_->CellText(r, c)) + 14);
        width = std::min(width, 320);
        if (!grid_->isColumnHidden(c)) grid_->setColumnWidth(c, width);
        columnWidths_[static_cast<std::size_t>(c)] = width;
        autoWidth_[static_cast<std::size_t>(c)] = false;
    }
    settingWidths_ = false;
}

// A size of 0 or below uses the default. Row height is line height + 1 + kRowPadding, so 16 gives
// 21. Calling SetFrozenColumns again copies the new heading height and font to the frozen view.
void MainWindow::ApplyGridFont(const QString& name, int size) {
    QFont font(name);
    font.setPointSize(size > 0 ? size : AppSettings::kDefaultFontSize);
    grid_->setFont(font);
    grid_->FrozenView()->setFont(font);
    model_->SetCellFont(font);
    int rowHeight = QFontMetrics(font).height() + 1 + kRowPadding;
    grid_->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid_->FrozenView()->verticalHeader()->setDefaultSectionSize(rowHeight);
    QFont heading = font;
    heading.setBold(settings_->BoldHeadFlag());
    grid_->horizontalHeader()->setFont(heading);
    grid_->FrozenView()->horizontalHeader()->setFont(heading);
    model_->SetHeadingFont(heading);
    grid_->SetFrozenColumns(grid_->FrozenColumns());
}

// With hiding on, each column is shown or hidden by ColumnHasData under a wait cursor; with it
// off, every column is shown.
void MainWindow::ApplyHideEmptyColumns() {
    int columns = controller_->ColumnCount();
    if (hideEmptyColumns_) {
        WaitCursor wait;
        for (int i = 1; i <= columns; ++i) grid_->setColumnHidden(i - 1, !controller_->ColumnHasData(i));
    } else {
        for (int i = 1; i <= columns; ++i) grid_->setColumnHidden(i - 1, false);
    }
}

// Positions are reset, then sort columns fill display positions 1, 2, … after the first. Sort
// columns 5 and 3 give position 1 = column 5 and position 2 = column 3 with 3 frozen columns. j
// advances even for out-of-range columns, so each keeps its slot. Without moveColumns only one
// column is frozen.
void MainWindow::ShowSortIndicators(const SortColumns& columns, bool moveColumns) {
    model_->SetSortIndicators(columns);
    grid_->ResetColumnPositions();
    int count = model_->columnCount();
    int j = 0;
    for (const SortColumn& column : columns) {
        if (column.Column >= 1 && column.Column <= count && moveColumns)
            grid_->MoveColumn(column.Column - 1, j + 1);
        ++j;
    }
    grid_->SetFrozenColumns(moveColumns ? static_cast<int>(columns.size()) + 1 : 1);
}

// cols is 1-based with index 0 unused, sized columns + 1. The count returned is 0 when nothing is
// selected.
int MainWindow::GetSelectedColumns(std::vector<bool>& cols) const {
    int columns = controller_->ColumnCount();
    cols.assign(static_cast<std::size_t>(columns + 1), false);
    std::vector<bool> selected = grid_->SelectedColumns();
    int count = 0;
    for (int i = 1; i <= columns && i <= static_cast<int>(selected.size()); ++i) {
        if (selected[static_cast<std::size_t>(i - 1)]) {
            cols[static_cast<std::size_t>(i)] = true;
            ++count;
        }
    }
    return count;
}

// The row viewer follows the grid only while it is visible and no load runs.
void MainWindow::currentRowChanged(int row) {
    if (loading_ || row < 1 || !rowViewer_->isVisible()) return;
    rowViewer_->SetRow(row - 1);
    Guard([this] { rowViewer_->ShowRecord(); });
}

// Row count 0 makes the grid drop its row heights before fitting changes. Setting the current row
// may scroll to it, so the top row is set again after it. The final BringIntoView returns sideways
// to the first display column.
void MainWindow::toggleWordWrap() {
    wordWrap_ = Action("alToggleWrap")->isChecked();
    int top = grid_->TopRow();
    int current = grid_->CurrentDataRow();
    {
        SuspendPainting suspend(grid_);
        // Every row is loaded again and gets its height anew.
        model_->SetRowCount(0);
        grid_->SetRowFitting(wordWrap_);
        model_->SetRowCount(provider_->Count());
        grid_->SetTopRow(top);
        grid_->SetCurrentDataRow(current);
        grid_->SetTopRow(top);
        grid_->FitVisibleRows();
    }
    int column = grid_->horizontalHeader()->logicalIndex(0) + 1;
    if (current > 0) grid_->BringIntoView(current, column);
}

// Switching between modes 0 and 1 rebuilds the columns, which shows every column, so empty ones
// are hidden again.
void MainWindow::toggleSeparateColumns() {
    controller_->SetViewMode(controller_->ViewMode() == 0 ? 1 : 0);
    Action("alSeparateColumns")->setChecked(controller_->ViewMode() == 1);
    SetupGridColumns();
    ApplyHideEmptyColumns();
}

void MainWindow::toggleEmptyColumns() {
    hideEmptyColumns_ = !hideEmptyColumns_;
    Action("alToggleEmptyColumns")->setChecked(hideEmptyColumns_);
    ApplyHideEmptyColumns();
}

void MainWindow::showRowDetails() {
    if (loading_ || model_->rowCount() == 0) return;
    int row = grid_->CurrentDataRow();
    if (row < 1) return;
    rowViewer_->SetProvider(provider_.get());
    rowViewer_->SetRow(row - 1);
    rowViewer_->ShowRecord();
    rowViewer_->ShowNear(this);
}

// A cancelled or non-numeric answer keeps the current row. The result is clamped to 1..rowCount,
// so 99999 with 500 rows gives 500.
void MainWindow::goToLine() {
    int current = grid_->CurrentDataRow();
    std::optional<QString> answer = Dialogs().InputBox(this, QStringLiteral("Go To Line Number"),
                                                       QStringLiteral("Line:"), QString::number(current));
    bool ok = false;
    int line = answer ? answer->trimmed().toInt(&ok) : current;
    if (!ok) line = current;
    line = std::clamp(line, 1, std::max(1, model_->rowCount()));
    grid_->SetCurrentDataRow(line);
    grid_->viewport()->update();
    grid_->BringIntoView(line, grid_->horizontalHeader()->logicalIndex(0) + 1);
}

void MainWindow::findText() {
    // A cancelled box keeps the text, so the search runs again with it.
    std::optional<QString> answer =
        Dialogs().InputBox(this, QStringLiteral("Find"), QStringLiteral("Search for:"), lastFindText_);
    if (answer) lastFindText_ = *answer;
    FindAgain(true);
}

void MainWindow::findNext() {
    // Nothing searched for yet: ask for the text first.
    if (lastFindText_.trimmed().isEmpty())
        findText();
    else
        FindAgain(true);
}

void MainWindow::findPrevious() {
    if (lastFindText_.trimmed().isEmpty())
        findText();
    else
        FindAgain(false);
}

// No selected column means every column is searched. Backwards, row - 2 turns the 1-based current
// row into the 0-based index of the row before it, so 10 gives 8. Row 1 gives -1, which searches
// nothing. A match below the screen becomes the top row, and foundCol is passed on as a 1-based
// column.
void MainWindow::FindAgain(bool forward) {
    if (lastFindText_.trimmed().isEmpty()) return;

    bool found = false;
    int foundCol = 0;
    int row = grid_->CurrentDataRow();
    std::vector<bool> cols;
    int selected = GetSelectedColumns(cols);
    {
        WaitCursor wait;
        if (selected == 0) std::fill(cols.begin(), cols.end(), true);
        if (forward) {
            found = controller_->FindNext(ToStd(lastFindText_), cols, foundCol, row);
        } else {
            row -= 2;  // the record before the current row's
            found = row >= 0 && controller_->FindPrevious(ToStd(lastFindText_), cols, foundCol, row);
        }
    }
    if (!found) {
        Dialogs().ShowMessage(
            this, QStringLiteral("Text \"") + lastFindText_ +
                      (forward ? QStringLiteral("\" not found after current row")
                               : QStringLiteral("\" not found before current row")) +
                      (selected == 0 ? QStringLiteral(".") : QStringLiteral(" in selected columns.")));
        return;
    }
    bool below = row > grid_->BottomRow();
    grid_->SetCurrentDataRow(row);
    if (below) grid_->SetTopRow(row);
    grid_->BringIntoView(row, foundCol);
}

// Saved sorts are kept per layout, mode 0 or any other. A failing sort clears the status text and
// rethrows to Guard. FreezeColumns decides whether sort columns move forward and stay frozen.
void MainWindow::defineSort() {
    bool secondLayout = controller_->ViewMode() != 0;
    SortDialog dialog(this);
    dialog.SetDefinition(sortDefinition_);
    dialog.SetSavedSort(settings_->GetSavedSort(secondLayout));
    bool accepted = dialog.exec() == QDialog::Accepted;
    // A definition stored in the dialog is kept, whether or not the sort was applied.
    if (dialog.Stored() && dialog.SavedSort()) settings_->SetSavedSort(secondLayout, *dialog.SavedSort());
    if (!accepted) return;

    sortDefinition_ = dialog.Definition();
    provider_->SetSortColumns(sortDefinition_.GetSortColumns());
    WaitCursor wait;
    SuspendPainting suspend(grid_);
    status_->SetPanelText(3, QStringLiteral(" Sorting..."));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        provider_->Sort();
    } catch (...) {
        status_->SetPanelText(3, QString());
        throw;
    }
    model_->Invalidate();
    ShowSortIndicators(provider_->GetSortColumns(), sortDefinition_.FreezeColumns());
    status_->SetPanelText(3, QString());
}

// The new hint replaces the panel text only if the panel was showing the old one.
void MainWindow::SetFilterHint(const QString& hint) {
    QAction* filter = Action("alFilter");
    // The hint panel showing the old hint (the mouse is still on the button) shows the new one.
    if (status_->PanelText(3) == filter->statusTip()) status_->SetPanelText(3, hint);
    filter->setStatusTip(hint);
    filter->setToolTip(hint);
}

void MainWindow::SetFilterChecked(bool on) {
    filterOn_ = on;
    Action("alFilter")->setChecked(on);
}

// Clicking a checkable action flips its mark first, so the mark is put back to the filter's state.
// A filter that is on is cancelled. Otherwise one is asked for, and the hint changes only if it
// was applied.
void MainWindow::toggleFilter() {
    // The action's own check mark follows the filter, not the click.
    Action("alFilter")->setChecked(filterOn_);
    if (filterOn_) {
        CancelFilter();
        return;
    }
    addFilter();
    if (filterOn_) SetFilterHint(kCancelFilterHint);
}

void MainWindow::addFilter() {
    int column = 0;
    QString value;
    if (AskFilter(column, value)) ApplyFilter(column, value);
}

// A column of 0 or below counts as no choice.
bool MainWindow::AskFilter(int& column, QString& value) {
    FilterDialog dialog(*controller_, this);
    if (dialog.exec() != QDialog::Accepted || dialog.Column() <= 0) return false;
    column = dialog.Column();
    value = dialog.Value();
    return true;
}

// The grid drops its rows before the condition changes what the provider counts, then takes the
// new count and makes row 1 current. Each call adds a condition to those already there.
void MainWindow::ApplyFilter(int column, const QString& value) {
    WaitCursor wait;
    SuspendPainting suspend(grid_);
    model_->SetRowCount(0);
    provider_->GetFilter().AddCondition(column, ToStd(value));
    provider_->GetFilter().SetActive(true);
    SetFilterChecked(true);
    model_->SetRowCount(provider_->Count());
    if (model_->rowCount() > 0) grid_->SetCurrentDataRow(1);
    UpdateRowCountPanel();
}

// During a load no rows are shown from here; progress publishes them.
void MainWindow::CancelFilter() {
    provider_->GetFilter().SetActive(false);
    model_->SetRowCount(0);
    model_->SetRowCount(loading_ ? 0 : provider_->Count());
    if (model_->rowCount() > 0) grid_->SetCurrentDataRow(1);
    UpdateRowCountPanel();
    SetFilterHint(kFilterHint);
    SetFilterChecked(false);
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

void MainWindow::LoadFile(const QString& givenName) {
    // Refused during a load or without both databases. The plain grid returns and the old rows,
    // filter and hidden columns are cleared before the provider is emptied. The progress counters
    // are reset before the thread starts, because the callback reads them there. The thread turns
    // any exception into an exception_ptr and always posts OnLoadFinished, after success, error or
    // cancel.
    if (loading_) return;
    if (!databases_->VCdbConnected() || !databases_->PCdbConnected()) {
        Dialogs().ShowMessage(this, QString::fromLatin1(kNeedDatabases));
        return;
    }
    // A .zip holding several ACES files asks which one; a cancel keeps the open file.
    const QString fileName = ChooseArchiveMember(givenName);
    if (fileName.isEmpty()) return;
    // Positions are 64-bit, so files of any size load; there is no size limit to check.
    loadClock_.start();
    // loadCursor_ records the pushed cursor so that EndLoadCursor pops it exactly once.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    loadCursor_ = true;
    // The file's name, or ARCHIVE.zip:MEMBER for a member of an archive.
    const SourceName split = SplitSourceName(ToStd(fileName));
    currentFileName_ = QFileInfo(ToQ(split.path)).fileName() +
                       (split.member.empty() ? QString() : QLatin1Char(':') + ToQ(split.member));

    ReturnToPlainGrid();
    // The grid lets go of the old rows before the provider frees them.
    model_->SetRowCount(0);
    provider_->Clear();
    controller_->ResetColumnData();
    CancelFilter();
    if (hideEmptyColumns_) {
        hideEmptyColumns_ = false;
        Action("alToggleEmptyColumns")->setChecked(false);
        ApplyHideEmptyColumns();
    }
    setWindowTitle(QString::fromLatin1(kProductName) + QStringLiteral(" - ") + currentFileName_);

    // From here until the load ends the window reads nothing of the provider but the records
    // the loading thread has published.
    loading_ = true;
    publishedRows_ = 0;
    model_->SetLoading(true);
    cancelRequested_ = false;
    loaderLastProgress_ = -1;
    loaderFirstRowsSent_ = false;
    preload_.requested = false;
    status_->SetPanelText(3, LoadingText(0));
    UpdateRowCountPanel();
    UpdateActions();
    emit loadStarted();
    std::string file = ToStd(fileName);
    loadThread_ = std::thread([this, file] {
        std::exception_ptr error;
        try {
            if (!cancelRequested_) provider_->Load(file);
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, error] { OnLoadFinished(error); }, Qt::QueuedConnection);
    });
}

// Does nothing outside a load. The flag also stops Load from starting and is passed on again by
// the progress callback.
void MainWindow::CancelLoad() {
    if (!loading_) return;
    cancelRequested_ = true;
    provider_->Cancel();
}

// Calls arriving after the load ended are ignored. Rows only grow, and the first batch makes row 1
// current. FitAutoWidths works only on columns still marked, so repeated calls after 100 rows cost
// little.
void MainWindow::OnLoadProgress(int percent, int count, bool first) {
    if (!loading_) return;
    if (count > publishedRows_) {
        publishedRows_ = count;
        bool noRows = model_->rowCount() == 0;
        model_->SetRowCount(publishedRows_);
        if (noRows) grid_->SetCurrentDataRow(1);
        // Columns never sized are fitted once the first hundred rows are there.
        if (publishedRows_ >= 100) FitAutoWidths();
    }
    status_->SetPanelText(3, LoadingText(first ? 0 : percent));
    UpdateRowCountPanel();
    emit loadProgress(percent);
}

void MainWindow::EndLoadCursor() {
    if (!loadCursor_) return;
    loadCursor_ = false;
    QApplication::restoreOverrideCursor();
}

// The thread is joined first. loading_ already false means closeEvent ended the load. After an
// error only rows both published and still counted stay. After success, a requested preload runs,
// the file's folder is stored with a trailing slash, the full count is shown, widths and versions
// are updated, and problems and provider errors are shown last.
void MainWindow::OnLoadFinished(std::exception_ptr error) {
    if (loadThread_.joinable()) loadThread_.join();
    if (!loading_) return;
    loading_ = false;
    model_->SetLoading(false);

    if (error) {
        // The rows the last progress step showed stay; the error is reported.
        model_->SetRowCount(std::min(publishedRows_, provider_->Count()));
        EndLoadCursor();
        status_->SetPanelText(3, QString());
        UpdateRowCountPanel();
        UpdateActions();
        lastLoadSeconds_ = static_cast<double>(loadClock_.elapsed()) / 1000.0;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            ReportError(e);
        }
        emit loadFinished(false);
        return;
    }

    QStringList problems;
    try {
        if (preload_.requested.exchange(false)) databases_->PreloadBaseVehicles();
    } catch (const std::exception& e) {
        problems << QString::fromUtf8(e.what());
    }
    UpdateRowCountPanel();
    // The folder of the file on disk: the archive's, for a packed file.
    QString folder = QFileInfo(ToQ(provider_->SourcePath())).absolutePath();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    settings_->SetTextFilePath(ToStd(folder));
    controller_->ResetColumnData();
    model_->SetRowCount(provider_->Count());
    if (grid_->CurrentDataRow() == 0 && model_->rowCount() > 0) grid_->SetCurrentDataRow(1);
    FitAutoWidths();
    UpdateVersionMismatch();
    UpdateVersionPanel();
    EndLoadCursor();
    status_->SetPanelText(3, QString());
    UpdateActions();
    lastLoadSeconds_ = static_cast<double>(loadClock_.elapsed()) / 1000.0;
    for (const QString& problem : problems) Dialogs().ShowError(this, problem);
    if (!provider_->Errors().empty()) ShowErrors();
    emit loadFinished(true);
}

}  // namespace orrindale::gui
