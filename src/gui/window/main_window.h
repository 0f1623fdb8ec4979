#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QStringList>
#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/aces/data_provider.h"
#include "core/view/sort_definition.h"
#include "gui/window/startup_options.h"

class QLabel;
class QShortcut;

namespace orrindale {
class AppSettings;
class SchemaValidator;
struct SchemaValidationResult;
class ComparisonDisplay;
class ReferenceDatabases;
class ViewController;
}  // namespace orrindale

namespace orrindale::gui {

class GridModel;
class GridView;
class PartUsageView;
class RowViewer;
class SchemaProblemsWindow;
class StatusBar;

// The provider asks for the base-vehicle preload at the end of a load, on the loading thread.
// The window runs it on its own thread once the load has ended, because the grid reads the
// lookup caches while the file loads.
class DeferredPreload : public BaseVehiclePreloader {
  public:
    void PreloadBaseVehicles() override { requested = true; }
    std::atomic<bool> requested{false};
};

// The message of a database that could not be opened: which kind and file, why, what to do.
QString DatabaseErrorText(const QString& kind, const QString& fileName, const std::exception& error);

// The row count panel's text: " 1,234,567 Rows" (the user's digit grouping), then " Filtered".
QString RowCountText(qlonglong count, bool filtered);
// The tooltip of a database's version panel: "VCdb 2.0" for the 2026 layouts, empty before them.
QString SchemaToolTip(const QString& database, const QString& schemaVersion);
// The About box's lines of the open databases: "VCdb: 2026-01-30 (2.0)", "PCdb: 2015-06-26".
QString DatabaseVersionsText(const QString& vcdbDate, const QString& vcdbSchema, const QString& pcdbDate,
                             const QString& pcdbSchema);

// The main window: owns the settings, the reference databases, the loaded file and its view,
// shows the file in the grid and runs every command of the menu and tool bar.
class MainWindow : public QMainWindow {
    Q_OBJECT

  public:
    static constexpr const char* kProductName = "Orrindale";
    // The open dialogs' filter: plain ACES files and packed ones.
    static constexpr const char* kAcesFileFilter = "ACES files (*.xml *.zip *.gz)";

    explicit MainWindow(const StartupOptions& options = StartupOptions(), QWidget* parent = nullptr);
    ~MainWindow() override;

    // Loads an ACES file (menu, dropped file, command line): a file, a .gz, a .zip (asking which
    // ACES file to open when it holds several) or ARCHIVE.zip:MEMBER. The parse runs on a worker thread;
    // loadFinished tells when it is over.
    void LoadFile(const QString& fileName);
    bool IsLoading() const { return loading_; }
    // Asks a running load to stop after the element being read; the records read so far stay.
    void CancelLoad();
    // Wall-clock seconds of the last load, from the command to the filled grid.
    double LastLoadSeconds() const { return lastLoadSeconds_; }

    // Export progress in the status bar: position 0 empties it, 1 shows the step, others the
    // step and the percentage.
    void ShowExportProgress(const QString& step, qint64 position, qint64 total);

    QAction* Action(const char* name) const;
    GridView* Grid() const { return grid_; }
    GridModel* Model() const { return model_; }
    StatusBar* Status() const { return status_; }
    RowViewer* Viewer() const { return rowViewer_.get(); }
    DataProvider& Provider() const { return *provider_; }
    ViewController& Controller() const { return *controller_; }
    ReferenceDatabases& Databases() const { return *databases_; }
    AppSettings& Settings() const { return *settings_; }
    const SortDefinition& CurrentSortDefinition() const { return sortDefinition_; }
    bool VersionMismatch() const { return versionMismatch_; }
    // While a comparison is shown: the grid's rows and "Change" column come from it.
    const ComparisonDisplay* Comparison() const { return comparison_.get(); }
    QLabel* ComparisonPanel() const { return comparisonPanel_; }

  signals:
    void loadStarted();
    // The percentage of the file read, at the steps the grid is refreshed.
    void loadProgress(int percent);
    // The load is over (ok false when it failed); the grid, panels and error window are done.
    void loadFinished(bool ok);

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Start-up and shutdown.
    void CreateActions();
    void CreateMenus();
    void CreateToolBar();
    void activateOnce();
    void SaveOnExit(bool reportErrors);
    // Opens the remembered databases.
    void RefreshDatabases();
    // Opens these databases (an empty name leaves that one as it is); failures are reported, and
    // a remembered database that fails is forgotten.
    void OpenDatabases(const std::string& vcdb, const std::string& pcdb, bool remembered);
    void UpdateVersionPanel();
    void UpdateVersionMismatch();
    void UpdateRowCountPanel();
    void UpdateActions();

    // Commands.
    void openVehicleDatabase();
    void openPartTypeDatabase();
    void openAcesFile();
    void toggleWordWrap();
    void toggleSeparateColumns();
    void toggleEmptyColumns();
    void showRowDetails();
    void goToLine();
    void findText();
    void findNext();
    void findPrevious();
    void FindAgain(bool forward);
    void showHeaders();
    void showDigitalAssets();
    void defineSort();
    void toggleFilter();
    void addFilter();
    // The reports (main_window_reports.cpp).
    void showPartUsageReport();
    void editPivotReport();
    void openDemo();
    void showAbout();
    // The export and settings dialogs (main_window_dialogs.cpp).
    void exportGrid();
    void editSettings();
    // The comparison with another file (main_window_compare.cpp).
    void compareWith();
    void closeComparison();
    // The validation against the schema of the file's version (main_window_schema.cpp).
    void validateAgainstSchema();
    // Validates on a worker thread under a modal progress dialog; no value when cancelled.
    std::optional<SchemaValidationResult> RunSchemaValidation(SchemaValidator& validator,
                                                              const std::string& file);
    // The name to load for fileName: a .zip without a member gets the ACES file to open in it,
    // the user choosing when it holds several; empty when the user cancelled.
    QString ChooseArchiveMember(const QString& fileName);
    void ReturnToPlainGrid();
    // Loads the other file under a modal progress dialog; false when the user cancelled.
    bool LoadComparedFile(DataProvider& file, const QString& fileName);
    void RequestElsewhere(void (MainWindow::*signal)(), const QString& caption);

    // Grid.
    void SetupGridColumns();
    void StoreColumnWidths();
    void ApplyGridFont(const QString& name, int size);
    bool HasSavedWidth(const std::string& heading) const;
    int HeadingWidth(int column) const;
    void FitAutoWidths();
    void ApplyHideEmptyColumns();
    void ShowSortIndicators(const SortColumns& columns, bool moveColumns);
    int GetSelectedColumns(std::vector<bool>& cols) const;
    bool AskFilter(int& column, QString& value);
    void ApplyFilter(int column, const QString& value);
    void CancelFilter();
    void SetFilterChecked(bool on);
    void SetFilterHint(const QString& hint);
    void currentRowChanged(int row);

    // Loading.
    void OnLoadProgress(int percent, int count, bool first);
    void OnLoadFinished(std::exception_ptr error);
    void ShowErrors();
    void EndLoadCursor();

    // Runs a command; an error it raises is shown in a message box and the window stays usable.
    template <class Command>
    void Guard(Command&& command);
    void ReportError(const std::exception& error);

    // Owned objects, in the order of creation (destroyed in reverse).
    std::unique_ptr<AppSettings> settings_;
    std::unique_ptr<ReferenceDatabases> databases_;
    DeferredPreload preload_;
    std::unique_ptr<DataProvider> provider_;
    std::unique_ptr<ViewController> controller_;
    std::unique_ptr<RowViewer> rowViewer_;
    PartUsageView* partUsageView_ = nullptr;
    std::unique_ptr<DataProvider> comparedFile_;     // the other file of a comparison
    std::unique_ptr<ComparisonDisplay> comparison_;  // after comparedFile_: destroyed first
    SchemaProblemsWindow* schemaProblems_ =
        nullptr;  // created at the first validation, a child of the window
    QLabel* comparisonPanel_ =
        nullptr;  // "+N −N ~N" in the status bar  // created at its first run, a child of the window
    SortDefinition sortDefinition_;

    GridModel* model_ = nullptr;
    GridView* grid_ = nullptr;
    StatusBar* status_ = nullptr;
    QShortcut* cancelShortcut_ = nullptr;

    QString currentFileName_;
    QString vcdbVersionText_;
    QString pcdbVersionText_;
    // Schema versions of the 2026 layouts ("2.0"); empty for older files.
    QString vcdbSchemaText_;
    QString pcdbSchemaText_;
    bool versionMismatch_ = false;
    bool hideEmptyColumns_ = false;
    bool wordWrap_ = false;
    bool filterOn_ = false;
    QString lastFindText_;
    QString commandLineFile_;
    QStringList startupErrors_;
    QString startupNotice_;
    bool databaseFailedAtStart_ = false;
    bool activated_ = false;
    bool savedOnExit_ = false;
    std::vector<int> columnWidths_;            // last width of each column while shown
    std::vector<std::string> columnHeadings_;  // headings of the grid's columns
    std::vector<bool> autoWidth_;              // columns never given a width: fitted to the first rows
    bool settingWidths_ = false;

    // Load state. The loader thread touches only the provider and the loader* fields.
    std::thread loadThread_;
    bool loading_ = false;
    bool loadCursor_ = false;
    std::atomic<bool> cancelRequested_{false};
    int loaderLastProgress_ = -1;
    bool loaderFirstRowsSent_ = false;
    int publishedRows_ = 0;
    QElapsedTimer loadClock_;
    double lastLoadSeconds_ = 0;
};

}  // namespace orrindale::gui
