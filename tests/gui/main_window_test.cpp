/*
 * Exercises the main window through the WindowTest fixture: command captions, shortcuts and status
 * tips, which commands are enabled before and after a load, choosing and remembering the two
 * databases, status-bar panels, start-up from command-line options, error reporting, drag and
 * drop, saving column widths on close, and the digital assets dialog. Each test opens a window,
 * queues answers on the dialogs double (file names, list items) and triggers commands. It then
 * checks what the double recorded (open requests, item requests, messages), the grid model, and
 * settings reread from the test's folder. Open(false) starts without remembered databases, which
 * the enabling checks rely on.
 */
#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTableWidget>
#include <QToolBar>
#include <QUrl>
#include <fstream>

#include "core/refdb/reference_databases.h"
#include "core/settings/app_settings.h"
#include "core/view/view_controller.h"
#include "gui/dialogs/aux_dialogs.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/status_bar.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

// Commands that need loaded rows: the two enabling tests expect each to be disabled before a load
// and enabled after one, so a new row-dependent command belongs here; alShowHeaders and
// alAddFilter follow other rules and are checked separately.
const char* const kRowCommands[] = {"alExportGrid",
                                    "alToggleWrap",
                                    "alSeparateColumns",
                                    "alToggleEmptyColumns",
                                    "alShowDetails",
                                    "alGoToLine",
                                    "alFind",
                                    "alDefineSort",
                                    "alFilter",
                                    "alPartUsageReport",
                                    "alPivotReport"};

// Adds nothing; window, dialogs and dir all come from WindowTest.
class MainWindowTest : public WindowTest {};

TEST_F(MainWindowTest, CommandsCarryTheirCaptionsShortcutsAndHints) {
    Open();
    struct Expected {
        const char* name;
        const char* caption;
        const char* shortcut;
        const char* hint;
    };
    // An empty shortcut or hint means the action has none; shortcuts are compared as
    // QKeySequence::toString text, e.g. "Ctrl+L".
    const Expected expected[] = {
        {"alOpenVehicleDatabase", "Open &VCdb...", "", "Select AAIA Vehicle Database"},
        {"alOpenPartTypeDatabase", "Open &PCdb...", "", "Select AAIA Part Type Database"},
        {"alOpenFileToView", "Open &Source File...", "", "Select File to View"},
        {"alExportGrid", "Export &Grid...", "", "Export (filtered) Grid to a Text file"},
        {"alSettings", "Settings...", "", "Allow changing program settings"},
        {"alExitProgram", "E&xit", "", "Exit Program"},
        {"alToggleWrap", "&Word Wrap", "", "Toggle In-Cell Word Wrapping on/off"},
        {"alSeparateColumns", "Separate Columns", "", "Toggle separate columns on/off"},
        {"alToggleEmptyColumns", "&Hide Empty Columns", "", "Toggle viewing empty columns"},
        {"alShowDetails", "Row &Source...", "Enter", "Display Details of Selected Record"},
        {"alGoToLine", "Go To &Line...", "Ctrl+L", "Go To Line Number"},
        {"alFind", "&Find", "Ctrl+F", ""},
        {"alShowHeaders", "Headers...", "", "Show Header Information"},
        {"alShowDigitalAssets", "Digital Assets...", "", "Show the files of the digital asset section"},
        {"alDefineSort", "&Sort...", "Ctrl+S", "Sort rows by selected columns"},
        {"alAddFilter", "&Add a Filter...", "", "Add a filtered column"},
        {"alFilter", "Filter", "", "Filter Applications"},
        {"alPartUsageReport", "Part Usage...", "", "Summary of applications by part number"},
        {"alPivotReport", "&Pivot Report...", "", "Combine related part numbers on one row"},
        {"alOpenDemo", "Open &Demo", "", "Open the demo file with the demo databases"},
        {"alAboutBox", "About...", "", ""},
    };
    for (const Expected& e : expected) {
        QAction* action = window->Action(e.name);
        // ASSERT rather than EXPECT so a missing action stops before it is dereferenced; streaming
        // the name identifies which one failed.
        ASSERT_NE(action, nullptr) << e.name;
        EXPECT_EQ(action->text().toStdString(), e.caption);
        EXPECT_EQ(action->shortcut().toString().toStdString(), e.shortcut) << e.name;
        EXPECT_EQ(action->statusTip().toStdString(), e.hint) << e.name;
    }
    // The tool bar's buttons, in order, run their commands.
    auto* bar = window->findChild<QToolBar*>("ToolBar1");
    ASSERT_NE(bar, nullptr);
    // Separators become "-" so the joined string checks both the order of the buttons and where
    // the groups break.
    QStringList buttons;
    for (QAction* action : bar->actions())
        buttons << (action->isSeparator() ? QStringLiteral("-") : bar->widgetForAction(action)->objectName());
    EXPECT_EQ(buttons.join(' ').toStdString(),
              "btnFileOpen btnProperties - btnFilter btnAddFilter - btnSort - btnExport");
}

TEST_F(MainWindowTest, OpeningTheSourceFileNeedsBothDatabases) {
    // Without databases the vehicle panel shows the prefix with an empty date, " v: ".
    Open(false);
    EXPECT_FALSE(Enabled("alOpenFileToView"));
    EXPECT_EQ(window->Status()->PanelText(1).toStdString(), " v: ");

    // The queued name is the answer the next open dialog returns, so it must be pushed before the
    // trigger.
    dialogs.openFileNames.push_back(Q(DemoVcdb()));
    Trigger("alOpenVehicleDatabase");
    EXPECT_FALSE(Enabled("alOpenFileToView"));
    // Opening only the VCdb fills panel 1 with its date but still leaves the source-file command
    // disabled.
    EXPECT_EQ(window->Status()->PanelText(1).toStdString(), " v: 2024-09-27");

    dialogs.openFileNames.push_back(Q(DemoPcdb()));
    Trigger("alOpenPartTypeDatabase");
    EXPECT_TRUE(Enabled("alOpenFileToView"));
    EXPECT_EQ(window->Status()->PanelText(1).toStdString(), " v: 2024-09-27");
    EXPECT_EQ(window->Status()->PanelText(2).toStdString(), " p: 2024-09-27");

    // Exactly one open dialog per database command, recorded in order, so index 0 is the VCdb
    // request and index 1 the PCdb one.
    ASSERT_EQ(dialogs.openRequests.size(), 2u);
    EXPECT_EQ(dialogs.openRequests[0].title.toStdString(), "Select VCdb Access Database");
    EXPECT_EQ(dialogs.openRequests[1].title.toStdString(), "Select PCdb Access Database");
    EXPECT_EQ(dialogs.openRequests[1].text.toStdString(), "Access Databases (*.mdb *.accdb)");
    // Both choices are remembered at once.
    AppSettings saved(dir.path().string());
    EXPECT_EQ(saved.VehicleDatabase(), DemoVcdb().string());
    EXPECT_EQ(saved.PartTypeDatabase(), DemoPcdb().string());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, BeforeAnyLoadRowCommandsAndHeadersAreDisabled) {
    Open();
    // Streaming the name labels which of the row commands failed.
    for (const char* name : kRowCommands) EXPECT_FALSE(Enabled(name)) << name;
    EXPECT_FALSE(Enabled("alShowHeaders"));
    EXPECT_FALSE(Enabled("alAddFilter"));
    EXPECT_TRUE(Enabled("alOpenFileToView"));
    EXPECT_TRUE(Enabled("alAboutBox"));
    EXPECT_EQ(window->Status()->PanelText(0).toStdString(), " 0 Rows");
}

TEST_F(MainWindowTest, AfterALoadRowCommandsAndHeadersAreEnabled) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    for (const char* name : kRowCommands) EXPECT_TRUE(Enabled(name)) << name;
    EXPECT_TRUE(Enabled("alShowHeaders"));
    EXPECT_FALSE(Enabled("alAddFilter"));  // only while a filter is on
    EXPECT_EQ(window->Model()->rowCount(), 65);
    EXPECT_EQ(window->Status()->PanelText(0).toStdString(), " 65 Rows");
    EXPECT_EQ(window->windowTitle().toStdString(), "Orrindale - sample.xml");
    // After a load the grid's current data row is 1.
    EXPECT_EQ(window->Grid()->CurrentDataRow(), 1);
    // The folder of the file is remembered, with its separator.
    EXPECT_EQ(window->Settings().TextFilePath(), SampleXml().parent_path().string() + "/");
    EXPECT_TRUE(dialogs.messages.empty());
}

// The build folder's demo, found from the test program's folder as the installed demo is found
// from the installed program's. The user's databases stay the remembered ones.
TEST_F(MainWindowTest, OpenDemoInTheHelpMenuLoadsTheDemoWithItsDatabases) {
    // Starting without remembered databases shows that the demo brings its own and does not store
    // them (last two checks).
    Open(false);
    auto* help = window->findChild<QMenu*>("mnuHelp");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->actions().contains(window->Action("alOpenDemo")));
    // The spy exists before the trigger so an emission during Trigger is not missed; the next
    // check accepts a count already above zero before waiting up to 20 seconds.
    QSignalSpy finished(window.get(), &MainWindow::loadFinished);
    Trigger("alOpenDemo");
    ASSERT_TRUE(finished.count() > 0 || finished.wait(20000));
    EXPECT_EQ(window->Model()->rowCount(), 65);
    EXPECT_EQ(window->windowTitle().toStdString(), "Orrindale - sample.xml");
    // Joining all message texts makes any unexpected report appear in the failure output instead
    // of just a count.
    EXPECT_EQ(dialogs.MessageTexts().join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(window->Settings().VehicleDatabase(), "");
    EXPECT_EQ(window->Settings().PartTypeDatabase(), "");
}

TEST_F(MainWindowTest, RowCountTextGroupsDigitsAndSaysFiltered) {
    // Digits are grouped in threes with commas, e.g. 1234567 gives " 1,234,567 Rows"; a filtered
    // count adds " Filtered".
    EXPECT_EQ(RowCountText(1234567, false).toStdString(), " 1,234,567 Rows");
    EXPECT_EQ(RowCountText(12, true).toStdString(), " 12 Rows Filtered");
    EXPECT_EQ(RowCountText(0, false).toStdString(), " 0 Rows");
}

TEST_F(MainWindowTest, CommandLineFileLoadsOnceTheWindowIsShown) {
    StartupOptions options;
    options.settingsFolder = Q(dir.path());
    options.vcdb = Q(DemoVcdb());
    options.pcdb = Q(DemoPcdb());
    options.file = Q(SampleXml());
    // The window is built directly from StartupOptions instead of Open so the test controls when
    // it is shown.
    window = std::make_unique<MainWindow>(options);
    QSignalSpy started(window.get(), &MainWindow::loadStarted);
    QSignalSpy finished(window.get(), &MainWindow::loadFinished);
    // Letting the event loop run 50 ms would start any load queued at construction; none may start
    // while hidden.
    QTest::qWait(50);
    EXPECT_EQ(started.count(), 0) << "nothing loads before the window is shown";
    bool visibleAtStart = false;
    // Records visibility at the moment loadStarted fires, proving the load begins only after
    // show().
    QObject::connect(window.get(), &MainWindow::loadStarted, [&] { visibleAtStart = window->isVisible(); });
    window->show();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(visibleAtStart);
    EXPECT_EQ(window->Provider().Count(), 65);
    // Becoming visible again does not load it again.
    window->hide();
    window->show();
    QTest::qWait(50);
    EXPECT_EQ(started.count(), 1);
}

TEST_F(MainWindowTest, CommandLineFileThatDoesNotExistIsReportedOnceAfterTheWindowShows) {
    // A path in the temporary folder that is never written, used as the command-line file.
    QString missing = Q(dir.path() / "missing.xml");
    Open(true, missing);
    ASSERT_TRUE(WaitFor([&] { return !dialogs.messages.empty(); }));
    // The wait after the first message gives a duplicate report time to arrive, so the size check
    // proves it is reported once.
    QTest::qWait(50);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(missing)) << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].icon, DialogService::Icon::Critical);
    // The window stays usable.
    EXPECT_TRUE(Enabled("alOpenFileToView"));
    ASSERT_TRUE(Load(SampleXml()));
    EXPECT_EQ(window->Model()->rowCount(), 65);
}

TEST_F(MainWindowTest, ADatabaseThatFailsAtStartUpIsReportedAndTheRestOfStartUpRuns) {
    auto bogus = dir.Write("not-a-database.mdb", "this is not an Access file");
    {
        AppSettings settings(dir.path().string());
        settings.SetVehicleDatabase(bogus.string());
        settings.SetPartTypeDatabase(DemoPcdb().string());
        settings.Save();
    }
    Open(false);
    ASSERT_TRUE(WaitFor([&] { return !dialogs.messages.empty(); }));
    EXPECT_TRUE(dialogs.messages[0].text.contains("not-a-database.mdb"))
        << dialogs.messages[0].text.toStdString();
    EXPECT_FALSE(window->Databases().VCdbConnected());
    EXPECT_TRUE(window->Databases().PCdbConnected());
    EXPECT_EQ(window->Status()->PanelText(2).toStdString(), " p: 2024-09-27");
    // The grid's columns were built and files are accepted.
    EXPECT_GT(window->Model()->columnCount(), 10);
    EXPECT_TRUE(window->acceptDrops());
    EXPECT_FALSE(Enabled("alOpenFileToView"));
}

TEST_F(MainWindowTest, SchemaVersionsOfThe2026LayoutsShowBesideTheDates) {
    {
        AppSettings settings(dir.path().string());
        settings.SetVehicleDatabase(orrindale::test::FixtureDatabase("vcdb2026"));
        settings.SetPartTypeDatabase(orrindale::test::FixtureDatabase("pcdb2026"));
        settings.Save();
    }
    Open(false);
    EXPECT_EQ(window->Status()->PanelText(1).toStdString(), " v: 2026-01-30");
    EXPECT_EQ(window->Status()->Panel(1)->toolTip().toStdString(), "VCdb 2.0");
    EXPECT_EQ(window->Status()->Panel(2)->toolTip().toStdString(), "PCdb 2.0");
    // WithModal runs the trigger and passes each modal that appears to the next handler; the count
    // returned is expected to be one.
    int modals = WithModal([&] { Trigger("alAboutBox"); }, {[&](QWidget* modal) {
                               auto* label = modal->findChild<QLabel*>("lblDatabases");
                               ASSERT_NE(label, nullptr);
                               EXPECT_TRUE(label->isVisible());
                               EXPECT_EQ(label->text().toStdString(),
                                         "VCdb: 2026-01-30 (2.0)\nPCdb: 2026-01-30 (2.0)");
                               // Accepting closes the About box so the trigger can return.
                               qobject_cast<QDialog*>(modal)->accept();
                           }});
    EXPECT_EQ(modals, 1);
}

// No window is needed: an empty schema version gives no tooltip and no parentheses, an empty date
// leaves that database out, and all-empty input gives an empty string.
TEST(DatabaseVersionTexts, OlderLayoutsShowOnlyTheirDates) {
    EXPECT_EQ(SchemaToolTip("VCdb", ""), "");
    EXPECT_EQ(DatabaseVersionsText("2015-06-26", "", "", "").toStdString(), "VCdb: 2015-06-26");
    EXPECT_EQ(DatabaseVersionsText("", "", "2026-01-30", "2.0").toStdString(), "PCdb: 2026-01-30 (2.0)");
    EXPECT_EQ(DatabaseVersionsText("", "", "", ""), "");
}

TEST_F(MainWindowTest, AnInvalidDatabaseChosenIsReportedWithItsFileAndNotRemembered) {
    Open();
    // A two-byte file that cannot open as a database.
    auto bogus = dir.Write("bogus.mdb", "no");
    dialogs.openFileNames.push_back(Q(bogus));
    Trigger("alOpenVehicleDatabase");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, DialogService::Icon::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(Q(bogus))) << dialogs.messages[0].text.toStdString();
    // Not remembered, so the next start does not fail on it again.
    EXPECT_EQ(window->Settings().VehicleDatabase(), "");
    // Rereading from disk checks the bad choice was never saved either.
    EXPECT_EQ(AppSettings(dir.path().string()).VehicleDatabase(), "");
    EXPECT_FALSE(Enabled("alOpenFileToView"));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, LoadingWithoutDatabasesSaysBothAreNeeded) {
    Open(false);
    // Load returns false when the databases are missing, and the grid stays empty.
    EXPECT_FALSE(Load(SampleXml()));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              "A VCDB and PCDB database must be selected before loading an ACES file.\n"
              "The last ones selected are retained between uses.");
    EXPECT_EQ(window->Model()->rowCount(), 0);
}

TEST_F(MainWindowTest, DroppingTwoFilesLoadsOnlyTheFirst) {
    Open();
    // other.xml has 3 applications and the sample 65, so a row count of 3 proves the first URL was
    // loaded.
    auto other = dir.Write("other.xml", AcesDocument(NumberedApps(3)));
    QSignalSpy finished(window.get(), &MainWindow::loadFinished);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Q(other)), QUrl::fromLocalFile(Q(SampleXml()))});
    // Delivered straight to the window: the application passes drops only to the target of a
    // drag that its drag manager follows.
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The cast reaches the public QObject::event, since QWidget::event is protected; virtual
    // dispatch still runs the window's handler.
    static_cast<QObject*>(window.get())->event(&enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(window.get())->event(&drop);
    ASSERT_TRUE(finished.wait(20000));
    // The extra wait lets a second load from the second URL start if one were queued; the count of
    // one proves none was.
    QTest::qWait(100);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(window->Provider().FileName(), other.string());
    EXPECT_EQ(window->Model()->rowCount(), 3);
}

TEST_F(MainWindowTest, ClosingStoresEveryColumnWidthUnderItsHeadingAndSaves) {
    Open();
    // The Make column is found by its heading so the test does not depend on column order; the
    // next column is expected to be headed Years.
    int make = -1;
    for (int c = 0; c < window->Model()->columnCount(); ++c)
        if (window->Model()->headerData(c, Qt::Horizontal).toString() == "Make") make = c;
    ASSERT_GE(make, 0);
    window->Grid()->setColumnWidth(make, 137);
    window->Grid()->setColumnWidth(make + 1, 61);
    // Closing and destroying the window triggers the save; AppSettings then rereads the written
    // file.
    window->close();
    window.reset();
    AppSettings saved(dir.path().string());
    EXPECT_EQ(saved.GetSavedWidth("Make"), 137);
    EXPECT_EQ(saved.GetSavedWidth("Years"), 61);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(saved.FilePath())));
}

TEST_F(MainWindowTest, AnUnusableSettingsFileIsReportedOnceAtStartUp) {
    // Malformed JSON is written where the settings file is expected, so start-up must report it
    // naming the file, once.
    std::filesystem::create_directories(dir.path() / "com.kestringroup.Orrindale");
    std::ofstream(dir.path() / "com.kestringroup.Orrindale" / "Orrindale.json") << "{ not json";
    Open(false);
    ASSERT_TRUE(WaitFor([&] { return !dialogs.messages.empty(); }));
    QTest::qWait(50);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains("Orrindale.json"))
        << dialogs.messages[0].text.toStdString();
}

TEST_F(MainWindowTest, DigitalAssetsWindowListsTheFileInformations) {
    Open();
    // The equipment demo is a file that has digital assets, which enables the command.
    ASSERT_TRUE(Load(orrindale::test::SourceDir() / "demo" / "sample-equipment.xml"));
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_TRUE(Enabled("alShowDigitalAssets"));
    int modals = WithModal([&] { Trigger("alShowDigitalAssets"); }, {[&](QWidget* modal) {
                               auto* assets = qobject_cast<DigitalAssetsDialog*>(modal);
                               ASSERT_NE(assets, nullptr);
                               EXPECT_EQ(assets->windowTitle().toStdString(), "Digital Assets");
                               QTableWidget* list = assets->List();
                               ASSERT_EQ(list->rowCount(), 2);
                               ASSERT_EQ(list->columnCount(), 22);
                               // Looks up a cell by column heading; an unknown heading records a
                               // failure and returns an empty string so the remaining checks still
                               // run.
                               auto cell = [&](int row, const char* heading) {
                                   for (int c = 0; c < list->columnCount(); ++c)
                                       if (list->horizontalHeaderItem(c)->text() == heading)
                                           return list->item(row, c)->text().toStdString();
                                   ADD_FAILURE() << heading;
                                   return std::string();
                               };
                               EXPECT_EQ(cell(0, "AssetName"), "KUBOTA-OIL");
                               EXPECT_EQ(cell(0, "FileName"), "kubota-oil.jpg");
                               EXPECT_EQ(cell(0, "UOM"), "PX");
                               // A multi-valued field is shown joined with "; ", and an absent one
                               // as an empty cell.
                               EXPECT_EQ(cell(0, "Country"), "US; CA");
                               EXPECT_EQ(cell(1, "FileType"), "PDF");
                               EXPECT_EQ(cell(1, "Country"), "");
                               assets->accept();
                           }});
    EXPECT_EQ(modals, 1);
    // Equipment applications show their maker, model and years; the asset row its id.
    EXPECT_EQ(window->Controller().GetCellText(0, 2), "Kubota");
    EXPECT_EQ(window->Controller().GetCellText(0, 4), "L3901");
    EXPECT_EQ(window->Controller().GetCellText(5, 1), "1");

    // A file without digital assets leaves the command disabled.
    ASSERT_TRUE(Load(SampleXml()));
    EXPECT_FALSE(Enabled("alShowDigitalAssets"));
}

}  // namespace
}  // namespace orrindale::gui::test
