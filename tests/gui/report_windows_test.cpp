/*
 * Exercises the pivot report, part usage and definition editing windows through their widgets,
 * finding each control by object name and checking captions, enabled states, grid contents and the
 * files written. Small ACES documents built from `App` and `Base` strings feed a fixture VCdb and
 * PCdb. Handlers passed to `WithModal` each receive the next modal window, and a handler that must
 * open another modal defers the click with a zero-length timer so it can return first.
 * `ScriptedDialogService` supplies the queued file names and message box answers and records every
 * request for the checks. `ReportCommandsTest` goes through the main window, `PivotViewerTest`
 * builds a report over its own controller, and the last two fixtures drive the definition and
 * column editors alone.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/aces/data_provider.h"
#include "core/refdb/reference_databases.h"
#include "core/reports/pivot_report.h"
#include "core/settings/app_settings.h"
#include "core/view/view_config.h"
#include "core/view/view_controller.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/aux_dialogs.h"
#include "gui/reports/part_column_editor.h"
#include "gui/reports/part_usage_view.h"
#include "gui/reports/pivot_definition_editor.h"
#include "gui/reports/pivot_report_view.h"
#include "gui/reports/report_grid.h"
#include "gui/reports/selector_editor.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/row_viewer.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

using orrindale::test::FixtureDatabase;
using orrindale::test::ReadFile;

// Looks up a descendant by object name. When it is missing, this records a nonfatal failure that
// names it and returns nullptr, so the test goes on and the report says which control was absent.
template <class T>
T* Child(QObject* parent, const char* name) {
    // `findChild` searches all descendants by default, so a control nested inside tab pages or
    // layouts is still found.
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// The button of one tab of the part column editor ("tsPartTypes", "btnAdd").
QPushButton* TabButton(QWidget* editor, const char* tab, const char* button) {
    // A missing tab page yields nullptr without a second lookup. The failure for the page has
    // already been recorded by `Child`.
    QWidget* page = Child<QWidget>(editor, tab);
    return page ? Child<QPushButton>(page, button) : nullptr;
}

// Clicks a button once the current handler has returned, so a modal window it opens is handed
// to the next handler.
void ClickLater(QAbstractButton* button) {
    // A zero-interval single shot runs from the event loop after the caller returns. Because the
    // button is the context object, the click is dropped if the button is destroyed first.
    QTimer::singleShot(0, button, &QAbstractButton::click);
}
// Does for an action what `ClickLater` does for a button, deferring `trigger` so a modal it opens
// reaches the next `WithModal` handler.
void TriggerLater(QAction* action) {
    QTimer::singleShot(0, action, &QAction::trigger);
}
// Runs `then` from the event loop once `ready` holds. A modal window's handler can be called from
// inside that window's own work (its progress loop), where waiting would never see the work end.
void WhenReady(QObject* context, std::function<bool()> ready, std::function<void()> then) {
    // The timer is parented to `context`, so it is destroyed with that object if `ready` never
    // holds.
    auto* timer = new QTimer(context);
    // Polls every 5 ms. Each tick runs `ready` from the event loop, which keeps turning while the
    // modal window works.
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, context, [timer, ready, then] {
        if (!ready()) return;
        // The timer is stopped before `then` runs. A `then` that spins the event loop, for example
        // by closing a window, cannot then be entered a second time.
        timer->stop();
        // `deleteLater` is used because the timer is still emitting the signal that is running
        // this lambda.
        timer->deleteLater();
        then();
    });
    timer->start();
}

// Every cell of a model, row by row, cells joined by "|".
QStringList Rows(const QAbstractItemModel* model) {
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        // `data()` reads the display role, so a cell with no text adds an empty field. Two cells
        // "a" and "" join to "a|".
        for (int c = 0; c < model->columnCount(); ++c) cells << model->index(r, c).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// Horizontal header captions in column order, display role only.
QStringList Headings(const QAbstractItemModel* model) {
    QStringList headings;
    for (int c = 0; c < model->columnCount(); ++c)
        headings << model->headerData(c, Qt::Horizontal).toString();
    return headings;
}

// One application on a base vehicle (fixture VCdb: 1001 Ford F-150 2004, 1002 Ford Mustang
// 2005, 1003 Chevrolet Silverado 1500 2003, 1004 Toyota Camry 2005) or on make, model and years.
std::string App(const std::string& part, const std::string& vehicle, const std::string& more) {
    // The counter is shared by every call in the test binary and is never reset, so each App gets
    // an id unique within the run. The value depends on call order.
    static int id = 0;
    // Element order in the App: the vehicle part, then Qty, then `more` (part type and position),
    // then the Part element holding the part number.
    return "<App action=\"A\" id=\"" + std::to_string(++id) + "\">" + vehicle + "<Qty>1</Qty>" + more +
           "<Part>" + part + "</Part></App>\n";
}
std::string Base(int id) {
    return "<BaseVehicle id=\"" + std::to_string(id) + "\"/>";
}
// PartType and Position elements reused by the files below. The fixture PCdb turns them into the
// names the report expectations show.
const std::string kPadsFrontLeft = "<PartType id=\"1896\"/><Position id=\"104\"/>";
const std::string kPadsFrontRight = "<PartType id=\"1896\"/><Position id=\"105\"/>";
const std::string kRotorRear = "<PartType id=\"1684\"/><Position id=\"30\"/>";

// Front left and right pads of one F-150 (C collides with A) and a rear rotor on a Camry.
std::string PadsFile() {
    // A and C share vehicle 1001, part type and position, so they collide in one cell. R is a
    // rotor at the rear of vehicle 1004, which no pad column takes, so it is unassigned.
    return AcesDocument(App("A", Base(1001), kPadsFrontLeft) + App("B", Base(1001), kPadsFrontRight) +
                        App("C", Base(1001), kPadsFrontLeft) + App("R", Base(1004), kRotorRear));
}

// A column of pads at one position, moved to "Front".
PartColumn PadsColumn(const std::string& name, const std::string& position,
                      const std::string& footnote = "") {
    PartColumn column;
    column.Name = name;
    // The quantity defaults used by the column editor for a new column, shown in the parameters
    // text as "Default Qty: 1 (%s)".
    column.DefaultQty = "1";
    column.QtyFormat = "(%s)";
    // Selects applications by the part type's name, with no Change To and no footnote.
    column.PartTypes.AddSelector("Disc Brake Pad Set", "", "");
    // The stub argument is the Change To value, so the report shows "Front" in the Position
    // column. A non-empty footnote gets a reference after the part number, as in "B1".
    column.Positions.AddSelector(position, "Front", footnote);
    return column;
}

PivotDefinition LeftRightDefinition() {
    PivotDefinition doc;
    doc.Document = "R";
    // `CatchallCol` adds an "Unassigned" column that collects the applications no part column
    // takes.
    doc.CatchallCol = true;
    // Only the Right column carries a footnote ("1"), so the footnote listing has a single entry.
    doc.PartColumns = {PadsColumn("Left", "Front Left"), PadsColumn("Right", "Front Right", "1")};
    return doc;
}

// ---- The main window's report commands, over the fixture databases

class ReportCommandsTest : public WindowTest {
  protected:
    MainWindow& OpenWithFixtures() {
        StartupOptions options;
        // Settings live under the test's temp folder, so no settings from outside the test are
        // read or written.
        options.settingsFolder = Q(dir.path() / "settings");
        options.vcdb = QString::fromStdString(FixtureDatabase("vcdb"));
        options.pcdb = QString::fromStdString(FixtureDatabase("pcdb"));
        return Open(options);
    }
    // Writes the XML into the temp folder and loads it through the main window. The result is
    // whether the load succeeded.
    bool LoadText(const std::string& name, const std::string& xml) { return Load(dir.Write(name, xml)); }
};

TEST_F(ReportCommandsTest, PivotDefinitionBuiltInTheEditorIsSavedStartedAndShown) {
    OpenWithFixtures();
    ASSERT_TRUE(LoadText("pads.xml", PadsFile()));
    const QString definition = Q(dir.path() / "R");
    // Queued for the Save As that saving a new definition opens. The editor appends ".pdef", as
    // checked further down.
    dialogs.saveFileNames.push_back(definition);

    PivotDefinitionEditor* def = nullptr;
    // Each handler receives the next modal in turn. When a nested modal closes, the modal beneath
    // it is handed to the next handler again. The count returned is the number of handler calls.
    int modals = WithModal(
        [&] { Trigger("alPivotReport"); },
        {
            [&](QWidget* w) {  // the definition editor
                def = qobject_cast<PivotDefinitionEditor*>(w);
                ASSERT_NE(def, nullptr);
                EXPECT_EQ(def->windowTitle().toStdString(), "Pivot Report Definition");
                // While the definition editor is open, the controller is in report mode and the
                // main grid's painting is suspended. The end of the test checks that both are
                // restored.
                EXPECT_EQ(window->Controller().ViewMode(), ViewConfig::kReport);
                EXPECT_FALSE(window->Grid()->updatesEnabled());
                // Start stays disabled until the definition has at least one column.
                EXPECT_FALSE(def->Action("acStart")->isEnabled());
                Child<QLineEdit>(def, "edtDocName")->setText("R");
                Child<QCheckBox>(def, "chkIncludeAll")->setChecked(true);
                // `acAdd` opens a modal column editor, so the trigger is deferred to let this
                // handler return first.
                TriggerLater(def->Action("acAdd"));
            },
            [&](QWidget* w) {  // a new column
                auto* editor = qobject_cast<PartColumnEditor*>(w);
                ASSERT_NE(editor, nullptr);
                // OK needs both a column name and at least one part type, and a new column has
                // neither.
                EXPECT_FALSE(Child<QPushButton>(editor, "btnOK")->isEnabled());
                Child<QLineEdit>(editor, "edtColumnName")->setText("Left");
                ClickLater(TabButton(editor, "tsPartTypes", "btnAdd"));
            },
            [&](QWidget* w) {  // its part type, picked from the file's values
                auto* row = qobject_cast<SelectorEditor*>(w);
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(row->windowTitle().toStdString(), "Add/Edit Part Type");
                // Fills the name list from the values in the loaded file, so the pad set and the
                // rotor of `PadsFile` are both offered.
                row->FillNames();
                auto* names = Child<QComboBox>(row, "cboName");
                EXPECT_GE(names->findText("Disc Brake Pad Set"), 0);
                EXPECT_GE(names->findText("Disc Brake Rotor"), 0);
                names->setCurrentIndex(names->findText("Disc Brake Pad Set"));
                // A direct click is enough here because OK only closes this modal. The column
                // editor underneath then goes to the next handler.
                Child<QPushButton>(row, "btnOK")->click();
            },
            [&](QWidget* w) {
                auto* editor = qobject_cast<PartColumnEditor*>(w);
                EXPECT_TRUE(Child<QPushButton>(editor, "btnOK")->isEnabled());
                // Switches to the Positions tab so its grid and buttons act on the position list.
                editor->SetCurrentKind(PartSelectorList::kPositions);
                ClickLater(TabButton(editor, "tsPositions", "btnAdd"));
            },
            [&](QWidget* w) {  // its position, changed to Front
                auto* row = qobject_cast<SelectorEditor*>(w);
                EXPECT_EQ(row->windowTitle().toStdString(), "Add/Edit Position");
                row->SetName("Front Left");
                // The stub becomes the "Change To" cell of the position grid, which is the second
                // field of the row checked below.
                row->SetStub("Front");
                Child<QPushButton>(row, "btnOK")->click();
            },
            [&](QWidget* w) {
                auto* editor = qobject_cast<PartColumnEditor*>(w);
                // Fields are name, Change To and footnote; the footnote is empty, hence the
                // trailing "|".
                EXPECT_EQ(Rows(editor->Grid(PartSelectorList::kPositions)->model()).join(';').toStdString(),
                          "Front Left|Front|");
                Child<QPushButton>(editor, "btnOK")->click();
            },
            [&](QWidget*) {  // a copy of Left becomes Right
                // The handler parameter is the definition editor again, but `def` is kept from the
                // first handler.
                EXPECT_EQ(Rows(def->Grid()->model()).size(), 1);
                def->SelectRow(0);
                // Copy appends the selected column with " (Copy)" added to its name and selects
                // the new row (row 1). Column 1 of the grid is "Column Name".
                def->Action("acCopy")->trigger();
                EXPECT_EQ(def->Grid()->model()->index(1, 1).data().toString().toStdString(), "Left (Copy)");
                EXPECT_EQ(def->SelectedRow(), 1);
                // Deferred because Edit opens the modal column editor for the selected copy.
                TriggerLater(def->Action("acEdit"));
            },
            [&](QWidget* w) {
                auto* editor = qobject_cast<PartColumnEditor*>(w);
                auto* name = Child<QLineEdit>(editor, "edtColumnName");
                EXPECT_EQ(name->text().toStdString(), "Left (Copy)");
                name->setText("Right");
                editor->SetCurrentKind(PartSelectorList::kPositions);
                editor->SelectRow(0);
                ClickLater(TabButton(editor, "tsPositions", "btnEdit"));
            },
            [&](QWidget* w) {
                auto* row = qobject_cast<SelectorEditor*>(w);
                // The copy keeps the original's position selector: name and stub come back
                // unchanged.
                EXPECT_EQ(row->Name().toStdString(), "Front Left");
                EXPECT_EQ(row->Stub().toStdString(), "Front");
                row->SetName("Front Right");
                // The padded footnote is stored trimmed, "1", as the parameters text and the saved
                // file show.
                row->SetFootnote(" 1 ");
                Child<QPushButton>(row, "btnOK")->click();
            },
            [&](QWidget* w) { Child<QPushButton>(w, "btnOK")->click(); },
            [&](QWidget*) {  // save (a new file: Save As) and start
                // The first field is empty because the Enabled column holds only a check state.
                // Inside the Parameters cell the brand/qty, part type and position parts are
                // separated by newlines.
                EXPECT_EQ(Rows(def->Grid()->model()).join('\n').toStdString(),
                          "|Left|Brand: \"\"  Default Qty: 1 (%s)\nPartTypes: (\"Disc Brake Pad Set\")\n"
                          "Positions: (\"Front Left\" Keep: \"Front\")\n"
                          "|Right|Brand: \"\"  Default Qty: 1 (%s)\nPartTypes: (\"Disc Brake Pad Set\")\n"
                          "Positions: (\"Front Right\" Keep: \"Front\" FN: \"1\")");
                EXPECT_EQ(def->Grid()->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
                EXPECT_TRUE(def->Dirty());
                // The definition has no file yet, so Save goes through Save As with the queued
                // name and clears the dirty flag.
                def->Action("acSave")->trigger();
                EXPECT_FALSE(def->Dirty());
                EXPECT_EQ(def->FileName(), definition + ".pdef");
                // Deferred because Start closes the editor and opens the modal report viewer.
                ClickLater(Child<QPushButton>(def, "btnStart"));
            },
            [&](QWidget* w) {  // the report
                auto* viewer = qobject_cast<PivotReportView*>(w);
                ASSERT_NE(viewer, nullptr);
                // The handler can be entered from inside the viewer's own build loop, so it polls
                // from the event loop until the build has finished rather than waiting here.
                WhenReady(
                    viewer, [viewer] { return viewer->Built() && !viewer->Busy(); },
                    [viewer] {
                        EXPECT_EQ(viewer->windowTitle().toStdString(), "Pivot Report Viewer - R");
                        const QAbstractItemModel* model = viewer->Model();
                        EXPECT_EQ(
                            Headings(model).join(',').toStdString(),
                            "Make,Model,Years,Engine,Notes,Position,PartType,MfrLabel,Left,Right,Unassigned");
                        // Model columns 8 to 10 are Left, Right and Unassigned. The F-150 row
                        // holds "A\nC" (the colliding pair) under Left and "B1" (part plus
                        // footnote reference) under Right. The Camry rotor falls to Unassigned and
                        // its position is shown as "Rear".
                        EXPECT_EQ(Rows(model).join('/').toStdString(),
                                  "Ford|F-150|2004|||Front|||A\nC|B1|/"
                                  "Toyota|Camry|2005|||Rear|Disc Brake Rotor||||R");
                        // The unassigned rotor's row is red; the colliding C makes the Left cell yellow.
                        ReportGridSource source(*viewer->Grid());
                        EXPECT_FALSE(source.RowIsRed(0));
                        EXPECT_TRUE(source.RowIsRed(1));
                        // Read next to the comment above, the grid source's column indexes run one
                        // past the model's: its column 9 is the model's Left cell at 8, 10 is
                        // Right and 11 is Unassigned.
                        EXPECT_TRUE(source.CellIsYellow(0, 9));
                        EXPECT_FALSE(source.CellIsYellow(0, 10));
                        EXPECT_FALSE(source.CellIsYellow(1, 11));
                        // Two parts on two lines make the first row taller.
                        viewer->Grid()->FitVisibleRows();
                        EXPECT_GE(viewer->Grid()->rowHeight(0),
                                  2 * viewer->Grid()->fontMetrics().lineSpacing());
                        auto* label = Child<QLabel>(viewer, "lblRowCount");
                        EXPECT_TRUE(label->isVisible());
                        // The row count, then the unassigned applications (R) and the collisions
                        // (A with C).
                        EXPECT_EQ(label->text().toStdString(), "2 Rows (Unassigned: 1; Collisions: 1)");
                        EXPECT_FALSE(Child<QProgressBar>(viewer, "pbProgress")->isVisible());
                        EXPECT_FALSE(Child<QPushButton>(viewer, "btnCancel")->isVisible());
                        EXPECT_TRUE(Child<QPushButton>(viewer, "btnShowFootnotes")->isVisible());
                        EXPECT_TRUE(Child<QPushButton>(viewer, "btnSave")->isEnabled());
                        // Closing the viewer ends its modal. Twelve handler calls in all are
                        // counted below.
                        Child<QPushButton>(viewer, "btnClose")->click();
                    });
            },
        });
    EXPECT_EQ(modals, 12);
    // The saved definition is the one the report used.
    PivotDefinition saved;
    // Reads the definition back from disk to confirm that the report ran from the saved columns,
    // including the trimmed footnote and the catch-all flag.
    saved.LoadFromFile(ToStd(definition + ".pdef"));
    ASSERT_EQ(saved.PartColumns.size(), 2u);
    EXPECT_EQ(saved.PartColumns[1].Name, "Right");
    EXPECT_EQ(saved.PartColumns[1].Positions[0].PartFN, "1");
    EXPECT_TRUE(saved.CatchallCol);
    EXPECT_EQ(dialogs.saveRequests.at(0).title.toStdString(), "Save Pivot Definition File");
    // Afterwards the main grid shows its own layout again.
    EXPECT_EQ(window->Controller().ViewMode(), ViewConfig::kStandard);
    EXPECT_TRUE(window->Grid()->updatesEnabled());
    // On failure, the streamed text lists every message that was shown.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('\n').toStdString();
}

TEST_F(ReportCommandsTest, PivotCommandClosedWithoutStartBuildsNothingAndBadDefinitionIsReported) {
    OpenWithFixtures();
    ASSERT_TRUE(LoadText("pads.xml", PadsFile()));
    int modals = WithModal([&] { Trigger("alPivotReport"); },
                           {[&](QWidget* w) { Child<QPushButton>(w, "btnClose")->click(); }});
    EXPECT_EQ(modals, 1);
    EXPECT_EQ(window->Controller().ViewMode(), ViewConfig::kStandard);

    // A definition changed after its last save: answering No runs the report from the file as
    // saved, and a file that is no definition ends the command with its message.
    std::string wrong = dir.Write("wrong.pdef", R"({"classid": "another"})").string();
    PivotDefinition doc = LeftRightDefinition();
    std::string good = (dir.path() / "good.pdef").string();
    doc.SaveToFile(good);
    // The file name is consumed by `acOpen`, and the No answers the "Save Changes?" prompt that
    // Start raises.
    dialogs.openFileNames = {Q(good)};
    dialogs.buttons = {QMessageBox::No};
    modals = WithModal([&] { Trigger("alPivotReport"); }, {[&](QWidget* w) {
                           auto* def = qobject_cast<PivotDefinitionEditor*>(w);
                           // The editor is still clean here, so opening asks nothing. The only
                           // messages are the two checked below.
                           def->Action("acOpen")->trigger();
                           // The file in the editor is replaced on disk before Start.
                           std::filesystem::copy_file(wrong, good,
                                                      std::filesystem::copy_options::overwrite_existing);
                           // Makes the editor dirty, so Start asks whether to save. Answering No
                           // makes the report read the file as it is on disk.
                           Child<QCheckBox>(def, "chkCombineYears")->click();
                           // The replaced file is not a definition, so the command ends with its
                           // message and no viewer opens. That is why only one modal is counted.
                           Child<QPushButton>(def, "btnStart")->click();
                       }});
    EXPECT_EQ(modals, 1);
    EXPECT_EQ(dialogs.MessageTexts().join('\n').toStdString(),
              "Save Changes?\nNot an Orrindale Pivot Definition File");
    EXPECT_EQ(window->Controller().ViewMode(), ViewConfig::kStandard);
    EXPECT_TRUE(window->Grid()->updatesEnabled());
}

TEST_F(ReportCommandsTest, PartUsageViewerListsEachPartWithItsVehiclesAndStartsAfreshEachRun) {
    OpenWithFixtures();
    // An application given by make, model and year range instead of a base vehicle.
    const std::string f150Years = "<Make id=\"1\"/><Model id=\"1\"/><Years from=\"2001\" to=\"2002\"/>";
    ASSERT_TRUE(LoadText("usage.xml",
                         AcesDocument(App("P1", Base(1001), kRotorRear) + App("P2", Base(1003), kRotorRear) +
                                      App("p-1", Base(1002), kRotorRear) + App("P1", Base(1004), kRotorRear) +
                                      App("P2", f150Years, kRotorRear) + App("P2", Base(1001), kRotorRear))));
    Trigger("alPartUsageReport");
    // The usage view is a named child of the main window, shown without being modal. The test
    // reaches it directly instead of through `WithModal`.
    auto* view = window->findChild<PartUsageView*>("frmPartUsageView");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_FALSE(view->isModal());
    EXPECT_EQ(view->windowTitle().toStdString(), "Part Usage Report Viewer");
    // One row per part number, with every vehicle of that part in the Applications column.
    EXPECT_EQ(Headings(view->Model()).join(',').toStdString(), "Part Number,Applications");
    // P1 and p-1 are one part, written as first met.
    EXPECT_EQ(Rows(view->Model()).join('/').toStdString(),
              "P1|Ford F-150 2004, Mustang 2005; Toyota Camry 2005/"
              "P2|Chevrolet Silverado 1500 2003; Ford F-150 2004 2002-01");
    EXPECT_EQ(Child<QProgressBar>(view, "pbProgress")->maximum(), 5);
    EXPECT_FALSE(Child<QProgressBar>(view, "pbProgress")->isVisible());
    EXPECT_EQ(view->Grid()->columnWidth(0), PartUsageView::kPartNumberWidth);
    // Column 1 takes the grid's width less 100 and 40. The same check after widening the window by
    // 120 shows the width is recomputed on resize.
    EXPECT_EQ(view->Grid()->columnWidth(1), view->Grid()->width() - 100 - 40);
    view->resize(view->width() + 120, view->height());
    EXPECT_EQ(view->Grid()->columnWidth(1), view->Grid()->width() - 100 - 40);

    // Save writes what the grid shows.
    auto* save = Child<QPushButton>(view, "btnSave");
    EXPECT_TRUE(save->isEnabled());
    // A ".csv" name is queued even though the offered default suffix is "xlsx", so the text export
    // path is what gets checked.
    dialogs.saveFileNames.push_back(Q(dir.path() / "usage.csv"));
    save->click();
    EXPECT_EQ(dialogs.MessageTexts().join('\n').toStdString(), "Save Completed.");
    EXPECT_EQ(dialogs.saveRequests.at(0).title.toStdString(), "File Export");
    EXPECT_EQ(dialogs.saveRequests.at(0).text.toStdString(), "Excel File (*.xlsx);;CSV File (*.csv)");
    EXPECT_EQ(dialogs.saveRequests.at(0).suffix.toStdString(), "xlsx");
    // Lines end in CRLF. The "Applications" heading is written unquoted and every data cell is
    // quoted.
    EXPECT_EQ(ReadFile(dir.path() / "usage.csv"),
              "\"Part Number\",Applications\r\n"
              "\"P1\",\"Ford F-150 2004, Mustang 2005; Toyota Camry 2005\"\r\n"
              "\"P2\",\"Chevrolet Silverado 1500 2003; Ford F-150 2004 2002-01\"\r\n");
    // The grid is disabled during the save and must be enabled again afterwards.
    EXPECT_TRUE(view->Grid()->isEnabled());

    // Another file, the window still open: the report holds its rows only.
    ASSERT_TRUE(LoadText("one.xml", AcesDocument(App("Q9", Base(1004), kRotorRear))));
    // Running the command again while the window is open replaces the rows with the new file's
    // instead of adding to them.
    Trigger("alPartUsageReport");
    EXPECT_EQ(Rows(view->Model()).join('/').toStdString(), "Q9|Toyota Camry 2005");
    EXPECT_EQ(Child<QProgressBar>(view, "pbProgress")->maximum(), 0);

    // Closing only hides the window and empties the report.
    view->close();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->Report().PartCount(), 0);
    EXPECT_EQ(view->Model()->rowCount(), 0);
    EXPECT_EQ(window->findChild<PartUsageView*>("frmPartUsageView"), view);
    Trigger("alPartUsageReport");
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->Model()->rowCount(), 1);
}

// ---- The viewer over a report of its own

class PivotViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Both reference databases are opened before any test loads a file, since `DataProvider`
        // is built over `db`.
        db.OpenVCdb(FixtureDatabase("vcdb"));
        db.OpenPCdb(FixtureDatabase("pcdb"));
    }
    void TearDown() override {
        // Releases the viewer, then the report it was built on, then the controller the report
        // reads, while the other members still exist.
        viewer.reset();
        report.reset();
        controller.reset();
    }
    void LoadFile(const std::string& xml) {
        provider.Load(dir.Write("f.xml", xml).string());
        // A new controller per load. The report created in `Show` keeps a reference to this one.
        controller = std::make_unique<ViewController>(provider, db, 0);
    }
    // Builds the report of doc in a shown viewer, clicking Cancel as soon as it shows when asked.
    PivotReportView& Show(const PivotDefinition& doc, bool cancel = false) {
        std::string file = (dir.path() / "def.pdef").string();
        // The report is built from a file, so the definition is saved first; every call overwrites
        // the same def.pdef.
        doc.SaveToFile(file);
        report = std::make_unique<PivotReport>(*controller, file);
        viewer = std::make_unique<PivotReportView>(*report);
        // Started before `show` so that Cancel is clicked at the first moment it becomes visible,
        // which is during the first progress report.
        if (cancel) StartCanceller();
        viewer->show();
        // Waits until the build has finished, cancelled or not, before the canceller is stopped.
        EXPECT_TRUE(WaitFor([&] { return viewer->Built() && !viewer->Busy(); }));
        canceller.stop();
        return *viewer;
    }
    // Clicks Cancel whenever it is shown, as a user waiting for it would.
    void StartCanceller() {
        // An interval of 0 fires on every pass of the event loop.
        canceller.setInterval(0);
        // Drops the connections of any earlier call, so repeated calls do not stack several click
        // handlers.
        canceller.disconnect();
        QObject::connect(&canceller, &QTimer::timeout, [this] {
            auto* button = viewer->findChild<QPushButton*>("btnCancel");
            // Clicks only while Cancel is visible, which holds only while a build or save is
            // running.
            if (button->isVisible()) button->click();
        });
        canceller.start();
    }
    // One column taking every part type.
    static PivotDefinition AnyPartDefinition() {
        PivotDefinition doc;
        doc.Document = "All";
        PartColumn column;
        column.Name = "Any";
        column.DefaultQty = "1";
        column.QtyFormat = "(%s)";
        // "*" takes every part type. There are no position selectors and no catch-all, so every
        // application lands in the "Any" column.
        column.PartTypes.AddSelector("*", "", "");
        doc.PartColumns = {column};
        return doc;
    }
    QString Label() { return Child<QLabel>(viewer.get(), "lblRowCount")->text(); }

    TempDir dir;
    ScriptedDialogService dialogs;
    // Declared after `dialogs`, so the scripted service is installed for the whole test and
    // removed before it is destroyed.
    ScopedDialogService scope{dialogs};
    ReferenceDatabases db;
    // The provider holds a pointer to `db`, which is declared above it and so outlives it.
    DataProvider provider{&db};
    std::unique_ptr<ViewController> controller;
    std::unique_ptr<PivotReport> report;
    std::unique_ptr<PivotReportView> viewer;
    // Declared last, so it is destroyed first and cannot fire into a destroyed viewer.
    QTimer canceller;
};

TEST_F(PivotViewerTest, FootnotesWindowAndSaveWithTheFootnoteFileBesideTheWorkbook) {
    LoadFile(PadsFile());
    Show(LeftRightDefinition());
    ASSERT_EQ(viewer->Model()->rowCount(), 2);
    const QString label = Label();

    auto* footnotes = Child<QPushButton>(viewer.get(), "btnShowFootnotes");
    ASSERT_TRUE(footnotes->isVisible());
    int modals = WithModal([&] { footnotes->click(); }, {[&](QWidget* w) {
                               auto* rows = qobject_cast<RowViewer*>(w);
                               ASSERT_NE(rows, nullptr);
                               EXPECT_EQ(rows->windowTitle().toStdString(), "Foot Notes");
                               EXPECT_FALSE(rows->findChild<QCheckBox*>("chkStayOnTop")->isVisible());
                               // Tab-separated listing with a heading line. The one footnote, "1",
                               // is shown with the position it belongs to.
                               EXPECT_EQ(rows->Text().toStdString(), "Ref\tFootnote Text\n1\tFront Right");
                               rows->close();
                           }});
    EXPECT_EQ(modals, 1);
    // Back from the footnotes the report is not built again.
    QTest::qWait(20);
    EXPECT_EQ(Label(), label);
    EXPECT_EQ(viewer->Model()->rowCount(), 2);

    dialogs.saveFileNames.push_back(Q(dir.path() / "R.xlsx"));
    Child<QPushButton>(viewer.get(), "btnSave")->click();
    EXPECT_EQ(dialogs.MessageTexts().join('\n').toStdString(), "Save Completed.");
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].title.toStdString(), "File Export");
    // The proposed file name is the definition's document name, "R".
    EXPECT_EQ(dialogs.saveRequests[0].prompt.toStdString(), "R");
    EXPECT_EQ(dialogs.saveRequests[0].suffix.toStdString(), "xlsx");
    // An .xlsx workbook is a zip archive, which starts with the bytes "PK".
    EXPECT_EQ(ReadFile(dir.path() / "R.xlsx").substr(0, 2), "PK");
    // The footnotes are written beside the workbook, named after it with "_FN.txt", with CRLF line
    // ends.
    EXPECT_EQ(ReadFile(dir.path() / "R_FN.txt"), "Ref\tFootnote Text\r\n1\tFront Right\r\n");
    EXPECT_TRUE(viewer->Grid()->isEnabled());
    EXPECT_FALSE(Child<QProgressBar>(viewer.get(), "pbProgress")->isVisible());
    // Only the last extension is replaced. Dots in the folder and in the rest of the name are
    // kept.
    EXPECT_EQ(PivotReportView::FootnoteFileName("/a/b.c/R.v1.csv").toStdString(), "/a/b.c/R.v1_FN.txt");
}

TEST_F(PivotViewerTest, DoubleClickOnTheBackgroundShowsAboutWithTheReportsPool) {
    LoadFile(PadsFile());
    Show(LeftRightDefinition());
    // The free space of the bottom strip, between the row count and the buttons.
    QWidget* label = Child<QLabel>(viewer.get(), "lblRowCount");
    QWidget* footnotes = Child<QPushButton>(viewer.get(), "btnShowFootnotes");
    // Between the row count label's right edge and the footnotes button's left edge lies free
    // space of the bottom strip.
    const int left = label->geometry().right();
    const int right = footnotes->geometry().left();
    ASSERT_GT(right - left, 10);
    const QPoint background((left + right) / 2, footnotes->geometry().center().y());
    // No child may lie under the point, so the double click reaches the viewer's own background.
    ASSERT_EQ(viewer->childAt(background), nullptr);
    int modals = WithModal([&] { QTest::mouseDClick(viewer.get(), Qt::LeftButton, {}, background); },
                           {[&](QWidget* w) {
                               auto* about = qobject_cast<AboutDialog*>(w);
                               ASSERT_NE(about, nullptr);
                               // Fills the pool lines shown in the About dialog. "Front" comes
                               // from the Change To values of the definition's positions.
                               about->ShowDiagnostics();
                               // Texts the report made (a "Change To" value) are in its pool.
                               EXPECT_TRUE(about->PoolLines().join('\n').contains("Front"))
                                   << about->PoolLines().join('\n').toStdString();
                               about->accept();
                           }});
    EXPECT_EQ(modals, 1);
    // A double click in the grid is the grid's own.
    modals = WithModal([&] { QTest::mouseDClick(viewer->Grid()->viewport(), Qt::LeftButton); }, {});
    EXPECT_EQ(modals, 0);
}

TEST_F(PivotViewerTest, DefinitionThatTakesNothingShowsNoRowsAndCountsTheApplicationsRead) {
    LoadFile(PadsFile());
    PivotDefinition doc;
    doc.Document = "Nothing";
    // Pads selected only at "Rear": the file has pads only at the front, and its rear rotor is not
    // a pad set.
    PartColumn column = PadsColumn("Rear", "Rear");
    doc.PartColumns = {column};
    Show(doc);
    EXPECT_EQ(viewer->Model()->rowCount(), 0);
    // No row is built, and all four applications of `PadsFile` are counted as unassigned because
    // there is no catch-all column.
    EXPECT_EQ(Label().toStdString(), "0 Rows (Unassigned: 4; Collisions: 0)");
    // With no rows there is nothing to save, and with no footnotes the footnotes button stays
    // hidden.
    EXPECT_FALSE(Child<QPushButton>(viewer.get(), "btnSave")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(viewer.get(), "btnShowFootnotes")->isVisible());
    EXPECT_EQ(Headings(viewer->Model()).join(',').toStdString(),
              "Make,Model,Years,Engine,Notes,Position,PartType,MfrLabel,Rear");
    // Fixed starting widths: 70 for Model and 200 for Notes.
    EXPECT_EQ(viewer->Grid()->columnWidth(1), 70);
    EXPECT_EQ(viewer->Grid()->columnWidth(4), 200);
}

TEST_F(PivotViewerTest, CancelDuringTheBuildShowsTheRowsReadSoFarAndASaveWritesThemAll) {
    LoadFile(AcesDocument(NumberedApps(400, 1001)));
    // Cancel is clicked as soon as it shows, which stops the build of 400 applications at its
    // first progress report.
    Show(AnyPartDefinition(), /*cancel=*/true);
    // The first progress report, after the first application, saw the Cancel.
    EXPECT_EQ(Label().toStdString(), "1 Rows (Unassigned: 0; Collisions: 0)");
    // The one row built, with the rotor's part type and the part number in the "Any" column.
    EXPECT_EQ(Rows(viewer->Model()).join('/').toStdString(), "Ford|F-150|2004||||Disc Brake Rotor||P1");

    dialogs.saveFileNames.push_back(Q(dir.path() / "all.csv"));
    Child<QPushButton>(viewer.get(), "btnSave")->click();
    // The save writes every row the model holds after the cancel: an unquoted heading line and
    // quoted cells.
    EXPECT_EQ(ReadFile(dir.path() / "all.csv"),
              "Make,Model,Years,Engine,Notes,Position,PartType,MfrLabel,Any\r\n"
              "\"Ford\",\"F-150\",\"2004\",\"\",\"\",\"\",\"Disc Brake Rotor\",\"\",\"P1\"\r\n");
    EXPECT_EQ(dialogs.MessageTexts().join('\n').toStdString(), "Save Completed.");
}

TEST_F(PivotViewerTest, CountsAreGroupedLikeTheMainWindowRowCount) {
    // One application over 1,101 years: a row per year.
    LoadFile(AcesDocument(App("P1", "<Make id=\"1\"/><Model id=\"1\"/><Years from=\"1000\" to=\"2100\"/>",
                              "<PartType id=\"1684\"/>")));
    Show(AnyPartDefinition());
    ASSERT_EQ(viewer->Model()->rowCount(), 1101);
    // The count uses a thousands separator.
    EXPECT_EQ(Label().toStdString(), "1,101 Rows (Unassigned: 0; Collisions: 0)");
}

TEST_F(PivotViewerTest, CancelDuringATextSaveKeepsTheRowsWrittenAndStillWritesTheFootnotes) {
    // One application over 401 years: a row per year.
    LoadFile(AcesDocument(App("P1", "<Make id=\"1\"/><Model id=\"1\"/><Years from=\"1700\" to=\"2100\"/>",
                              "<PartType id=\"1684\"/>")));
    Show(AnyPartDefinition());
    ASSERT_EQ(viewer->Model()->rowCount(), 401);
    EXPECT_EQ(Label().toStdString(), "401 Rows (Unassigned: 0; Collisions: 0)");

    // The canceller runs during the save this time, and Cancel is shown by the save's progress.
    StartCanceller();
    dialogs.saveFileNames.push_back(Q(dir.path() / "years.csv"));
    Child<QPushButton>(viewer.get(), "btnSave")->click();
    canceller.stop();
    // Progress comes every 100 rows: the row that saw the Cancel is the last one written.
    std::string text = ReadFile(dir.path() / "years.csv");
    // With progress after every 100 rows, Cancel is seen after row 100. The file holds the heading
    // plus 100 rows: 101 line ends.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 101);
    // The first hundred rows are years 2100 down to 2001, so "2100" is written and "2000" is not.
    EXPECT_NE(text.find("\"2100\""), std::string::npos);
    EXPECT_EQ(text.find("\"2000\""), std::string::npos);
    // The footnote file is still written after the cancel. It has only its heading because this
    // definition has no footnotes.
    EXPECT_EQ(ReadFile(dir.path() / "years_FN.txt"), "Ref\tFootnote Text\r\n");
    EXPECT_EQ(dialogs.MessageTexts().join('\n').toStdString(), "Save Completed.");
    EXPECT_TRUE(viewer->Grid()->isEnabled());

    // A workbook ignores the Cancel and writes every row.
    StartCanceller();
    dialogs.saveFileNames.push_back(Q(dir.path() / "years.xlsx"));
    Child<QPushButton>(viewer.get(), "btnSave")->click();
    canceller.stop();
    EXPECT_EQ(ReadFile(dir.path() / "years.xlsx").substr(0, 2), "PK");
}

// ---- The definition editor on its own

class DefinitionEditorTest : public ::testing::Test {
  protected:
    bool Enabled(const char* action) { return editor->Action(action)->isEnabled(); }
    QLineEdit* DocName() { return Child<QLineEdit>(editor.get(), "edtDocName"); }
    QPlainTextEdit* Description() { return Child<QPlainTextEdit>(editor.get(), "edtDescription"); }
    QComboBox* Separator() { return Child<QComboBox>(editor.get(), "cboPartSep"); }
    QStringList ColumnNames() {
        QStringList names;
        for (int r = 0; r < editor->Grid()->model()->rowCount(); ++r)
            names << editor->Grid()->model()->index(r, 1).data().toString();
        return names;
    }
    // A definition file with columns A, B (disabled) and C.
    std::string AbcFile(int separator = 59) {
        PivotDefinition doc;
        doc.Document = "Brakes";
        doc.Description = "Pads\nand rotors";
        doc.UpshiftMake = true;
        doc.PartSepChar = separator;
        doc.PartColumns = {PadsColumn("A", "Front Left"), PadsColumn("B", "Front Right", "2"),
                           PadsColumn("C", "Rear")};
        // Column B is saved disabled, so its Enabled cell is unchecked after opening.
        doc.PartColumns[1].Enabled = false;
        std::string file = (dir.path() / "abc.pdef").string();
        doc.SaveToFile(file);
        return file;
    }
    void Open(const std::string& file) {
        // Queued first, since `acOpen` takes the next file name from the scripted dialogs.
        dialogs.openFileNames.push_back(Q(file));
        editor->Action("acOpen")->trigger();
    }

    TempDir dir;
    ScriptedDialogService dialogs;
    ScopedDialogService scope{dialogs};
    // Settings are kept in the test's temp folder.
    AppSettings settings{(dir.path() / "settings").string()};
    std::unique_ptr<PivotDefinitionEditor> editor =
        std::make_unique<PivotDefinitionEditor>(settings, nullptr);
};

TEST_F(DefinitionEditorTest, ControlsCarryTheirCaptionsHintsAndSeparatorCodes) {
    EXPECT_EQ(editor->windowTitle().toStdString(), "Pivot Report Definition");
    const std::pair<const char*, const char*> checks[] = {
        {"chkCombineYears", "Combine Years"},
        {"chkIncludeAll", "Include Unassigned Applications"},
        {"chkSeparateSubModel", "Separate SubModel"},
        {"chkSeparateBodyType", "Separate BodyType"},
        {"chkSeparateRegion", "Separate Region"},
        {"chkEngineBeforeYear", "Engine Before Year Ordering"},
        {"chkUpshiftMake", "Upshift Make"},
        {"chkFourDigitYearRange", "Full Year Ranges (YYYY-YYYY)"},
        {"chkIncludeAssetName", "Include AssetName"},
    };
    for (const auto& [name, caption] : checks)
        EXPECT_EQ(Child<QCheckBox>(editor.get(), name)->text().toStdString(), caption);
    EXPECT_EQ(Child<QCheckBox>(editor.get(), "chkIncludeAll")->toolTip().toStdString(),
              "Create an extra \"Catchall\" part column for applications that would otherwise be skipped");
    QStringList separators;
    for (int i = 0; i < Separator()->count(); ++i)
        separators << Separator()->itemText(i) + "=" + Separator()->itemData(i).toString();
    // Each item's data holds a character code. CRLF's code, 31, is not the character it names.
    EXPECT_EQ(separators.join(' ').toStdString(),
              "LF=10 CR=13 CRLF=31 Space=32 Comma*=44 Semicolon*=59 Vert. Bar=124");
    // A new definition starts with the first item, LF.
    EXPECT_EQ(Separator()->currentText().toStdString(), "LF");
    EXPECT_EQ(Headings(editor->Grid()->model()).join(',').toStdString(), "Enabled,Column Name,Parameters");
    EXPECT_EQ(editor->Action("acOpen")->shortcut().toString().toStdString(), "Ctrl+O");
    EXPECT_EQ(editor->Action("acSaveAs")->statusTip().toStdString(),
              "Save current document with another name.");
}

TEST_F(DefinitionEditorTest, SaveNeedsChangesAndAReportNameAndStartNeedsAColumn) {
    EXPECT_FALSE(editor->Dirty());
    // A clean new definition without columns allows only Open and Add.
    for (const char* action : {"acSave", "acSaveAs", "acDelete", "acEdit", "acCopy", "acMoveColumnUp",
                               "acMoveColumnDown", "acStart"})
        EXPECT_FALSE(Enabled(action)) << action;
    EXPECT_TRUE(Enabled("acOpen"));
    EXPECT_TRUE(Enabled("acAdd"));
    EXPECT_FALSE(Child<QPushButton>(editor.get(), "btnStart")->isEnabled());

    Description()->setPlainText("notes");
    EXPECT_TRUE(editor->Dirty());
    EXPECT_TRUE(Enabled("acSaveAs"));
    // Save As needs only a change, while Save also needs a non-blank report name. A name of blanks
    // does not count.
    EXPECT_FALSE(Enabled("acSave"));
    DocName()->setText("   ");
    EXPECT_FALSE(Enabled("acSave"));
    DocName()->setText(" R ");
    EXPECT_TRUE(Enabled("acSave"));

    // Save without a file asks for one, proposing the trimmed name in the text file folder.
    settings.SetTextFilePath((dir.path() / "files").string() + "/");
    dialogs.saveFileNames.push_back(Q(dir.path() / "r.pdef"));
    editor->Action("acSave")->trigger();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].title.toStdString(), "Save Pivot Definition File");
    // The proposed name is the text file folder plus the trimmed report name, "R".
    EXPECT_EQ(dialogs.saveRequests[0].prompt, Q(dir.path() / "files" / "R"));
    EXPECT_EQ(dialogs.saveRequests[0].text.toStdString(), "Pivot Definition (*.pdef)");
    EXPECT_EQ(dialogs.saveRequests[0].suffix.toStdString(), "pdef");
    EXPECT_FALSE(editor->Dirty());
    EXPECT_FALSE(Enabled("acSave"));
    EXPECT_FALSE(Enabled("acSaveAs"));
    PivotDefinition saved;
    saved.LoadFromFile((dir.path() / "r.pdef").string());
    EXPECT_EQ(saved.Document, "R");
    EXPECT_EQ(saved.Description, "notes");
    // The default LF separator is saved as code 10.
    EXPECT_EQ(saved.PartSepChar, 10);

    // Every control marks the document changed.
    Child<QCheckBox>(editor.get(), "chkSeparateRegion")->click();
    EXPECT_TRUE(editor->Dirty());
    editor->Action("acSave")->trigger();
    // The editor now has a file, so Save writes it without asking: the request count stays at 1.
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);  // the current file
    // Index 6 is "Vert. Bar" (124). Changing the separator also marks the document changed.
    Separator()->setCurrentIndex(6);
    EXPECT_TRUE(editor->Dirty());
}

TEST_F(DefinitionEditorTest, OpenFillsTheEditorAndColumnCommandsFollowTheSelection) {
    settings.SetTextFilePath(dir.path().string() + "/");
    Open(AbcFile());
    EXPECT_EQ(dialogs.openRequests.at(0).title.toStdString(), "Select Pivot Definition File");
    // The open dialog starts in the text file folder from the settings.
    EXPECT_EQ(dialogs.openRequests.at(0).prompt.toStdString(), dir.path().string() + "/");
    EXPECT_EQ(editor->FileName(), Q(dir.path() / "abc.pdef"));
    EXPECT_FALSE(editor->Dirty());
    EXPECT_EQ(DocName()->text().toStdString(), "Brakes");
    EXPECT_EQ(Description()->toPlainText().toStdString(), "Pads\nand rotors");
    EXPECT_TRUE(Child<QCheckBox>(editor.get(), "chkUpshiftMake")->isChecked());
    EXPECT_EQ(Separator()->currentText().toStdString(), "Semicolon*");
    EXPECT_EQ(ColumnNames().join(',').toStdString(), "A,B,C");
    EXPECT_EQ(editor->Grid()->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Start needs only columns, while Edit also needs a selected row.
    EXPECT_TRUE(Enabled("acStart"));
    EXPECT_FALSE(Enabled("acEdit"));

    editor->SelectRow(0);
    // Up is disabled on the first row and Down on the last.
    EXPECT_FALSE(Enabled("acMoveColumnUp"));
    EXPECT_TRUE(Enabled("acMoveColumnDown"));
    editor->SelectRow(2);
    EXPECT_TRUE(Enabled("acMoveColumnUp"));
    EXPECT_FALSE(Enabled("acMoveColumnDown"));

    editor->SelectRow(0);
    editor->Action("acCopy")->trigger();
    // Copy appends "A (Copy)" at the end, selects it and copies the selectors, so the positions
    // compare equal to A's.
    EXPECT_EQ(ColumnNames().join(',').toStdString(), "A,B,C,A (Copy)");
    EXPECT_EQ(editor->SelectedRow(), 3);
    EXPECT_EQ(editor->Document().PartColumns[3].Positions, editor->Document().PartColumns[0].Positions);
    EXPECT_TRUE(editor->Dirty());
    // Moving keeps the moved column selected, so its row index follows it (3 becomes 2, and 0
    // becomes 1 below).
    editor->Action("acMoveColumnUp")->trigger();
    EXPECT_EQ(ColumnNames().join(',').toStdString(), "A,B,A (Copy),C");
    EXPECT_EQ(editor->SelectedRow(), 2);
    editor->SelectRow(0);
    editor->Action("acMoveColumnDown")->trigger();
    EXPECT_EQ(ColumnNames().join(',').toStdString(), "B,A,A (Copy),C");
    EXPECT_EQ(editor->SelectedRow(), 1);
    // Delete asks nothing.
    editor->Action("acDelete")->trigger();
    EXPECT_EQ(ColumnNames().join(',').toStdString(), "B,A (Copy),C");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(DefinitionEditorTest, UnsavedChangesAreConfirmedBeforeOpeningAndAFailedOpenChangesNothing) {
    Open(AbcFile());
    DocName()->setText("Edited");
    ASSERT_TRUE(editor->Dirty());

    dialogs.buttons = {QMessageBox::No};
    // Answering No to the confirmation stops the command before the open dialog, so only the first
    // open request is recorded.
    Open((dir.path() / "other.pdef").string());
    EXPECT_EQ(dialogs.MessageTexts().join('\n').toStdString(), "Continue without Saving Changes?");
    EXPECT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(DocName()->text().toStdString(), "Edited");
    EXPECT_TRUE(editor->Dirty());
    // The queued name was never taken, so it is cleared to keep it from feeding the next open.
    dialogs.openFileNames.clear();

    // A file that is no definition: the message, and the editor as it was.
    std::string wrong = dir.Write("wrong.pdef", "[1, 2]").string();
    dialogs.buttons = {QMessageBox::Yes};
    // The open goes ahead after Yes, but the file is not a definition. File name, fields, columns
    // and dirty flag all stay as they were.
    Open(wrong);
    EXPECT_EQ(dialogs.messages.back().text.toStdString(), "Not an Orrindale Pivot Definition File");
    EXPECT_EQ(editor->FileName(), Q(dir.path() / "abc.pdef"));
    EXPECT_EQ(DocName()->text().toStdString(), "Edited");
    EXPECT_EQ(ColumnNames().join(',').toStdString(), "A,B,C");
    EXPECT_TRUE(editor->Dirty());
}

TEST_F(DefinitionEditorTest, SeparatorOutsideTheListShowsNoneAndIsSavedAsZero) {
    // 7 is not in the separator list, so no item is selected and opening still leaves the editor
    // clean.
    Open(AbcFile(7));
    EXPECT_EQ(Separator()->currentIndex(), -1);
    EXPECT_FALSE(editor->Dirty());
    Child<QCheckBox>(editor.get(), "chkCombineYears")->click();
    editor->Action("acSave")->trigger();
    PivotDefinition saved;
    saved.LoadFromFile((dir.path() / "abc.pdef").string());
    // With no item selected, the separator is saved as 0 while the other fields are saved as
    // edited.
    EXPECT_EQ(saved.PartSepChar, 0);
    EXPECT_TRUE(saved.CombineYears);
    EXPECT_EQ(saved.PartColumns.size(), 3u);
}

TEST_F(DefinitionEditorTest, ClosingWithChangesAsksToSaveThem) {
    editor->show();
    DocName()->setText("R");
    // Cancel keeps the window, with its changes.
    dialogs.buttons = {QMessageBox::Cancel};
    // Cancel on "Save Changes?" keeps the window open with its changes.
    Child<QPushButton>(editor.get(), "btnClose")->click();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(dialogs.MessageTexts().join('\n').toStdString(), "Save Changes?");
    // Yes without a file asks for one; a cancelled Save As closes the window all the same.
    dialogs.buttons = {QMessageBox::Yes};
    // Yes with no file opens Save As. No file name is queued, so the save does not happen, and the
    // window closes as rejected all the same.
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(editor->result(), QDialog::Rejected);

    // Yes with a file saves it; No closes without saving.
    dialogs.buttons = {QMessageBox::Yes};
    Open(AbcFile());
    editor->show();
    DocName()->setText("Saved");
    dialogs.buttons = {QMessageBox::Yes};
    // `reject` asks too. Yes saves to the opened file, as the reload shows.
    editor->reject();
    EXPECT_FALSE(editor->isVisible());
    PivotDefinition saved;
    saved.LoadFromFile((dir.path() / "abc.pdef").string());
    EXPECT_EQ(saved.Document, "Saved");
    editor->show();
    DocName()->setText("Not saved");
    dialogs.buttons = {QMessageBox::No};
    // Start also asks. No closes the window as accepted without saving, so the file keeps "Saved".
    editor->Action("acStart")->trigger();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    saved.LoadFromFile((dir.path() / "abc.pdef").string());
    EXPECT_EQ(saved.Document, "Saved");
}

TEST_F(DefinitionEditorTest, CancelledColumnEditorLeavesTheDefinitionAsItWas) {
    Open(AbcFile());
    const PivotDefinition before = editor->Document();
    editor->SelectRow(1);
    int modals = WithModal([&] { editor->Action("acEdit")->trigger(); }, {[&](QWidget* w) {
                               auto* column = qobject_cast<PartColumnEditor*>(w);
                               ASSERT_NE(column, nullptr);
                               // The column editor shows B's disabled state from the file.
                               EXPECT_FALSE(Child<QCheckBox>(column, "chkEnabled")->isChecked());
                               Child<QLineEdit>(column, "edtColumnName")->setText("Changed");
                               column->SetCurrentKind(PartSelectorList::kPositions);
                               column->SelectRow(0);
                               TabButton(column, "tsPositions", "btnDelete")->click();
                               EXPECT_EQ(column->Grid(PartSelectorList::kPositions)->model()->rowCount(), 0);
                               // Cancel discards the name change and the deleted position. The
                               // definition equals its copy from before and stays clean.
                               Child<QPushButton>(column, "btnCancel")->click();
                           }});
    EXPECT_EQ(modals, 1);
    EXPECT_EQ(editor->Document(), before);
    EXPECT_FALSE(editor->Dirty());
}

// ---- The part column and selector editors

class ColumnEditorTest : public ::testing::Test {
  protected:
    // Shown at once, so widgets and geometry exist before the tests query them.
    ColumnEditorTest() { editor.show(); }
    // Adds a selector on a tab through the selector editor.
    void Add(const char* tab, const QString& name, const QString& stub = QString(),
             const QString& footnote = QString()) {
        // The selector editor opens modally from the tab's Add button. The handler fills it and
        // confirms.
        int modals = WithModal([&] { TabButton(&editor, tab, "btnAdd")->click(); }, {[&](QWidget* w) {
                                   auto* row = qobject_cast<SelectorEditor*>(w);
                                   ASSERT_NE(row, nullptr);
                                   // Add always starts with an empty name.
                                   EXPECT_TRUE(row->Name().isEmpty());
                                   row->SetName(name);
                                   row->SetStub(stub);
                                   row->SetFootnote(footnote);
                                   Child<QPushButton>(row, "btnOK")->click();
                               }});
        EXPECT_EQ(modals, 1);
    }
    void Rename(const char* tab, int row, const QString& name) {
        editor.SelectRow(row);
        // The count of modals is not checked here, only the grid or message that follows.
        WithModal([&] { TabButton(&editor, tab, "btnEdit")->click(); }, {[&](QWidget* w) {
                      qobject_cast<SelectorEditor*>(w)->SetName(name);
                      Child<QPushButton>(w, "btnOK")->click();
                  }});
    }
    // Kind indexes follow the tab order shown in the first test: 0 part types, 1 positions, 2 Mfr
    // labels, 3 notes.
    QString Grid(int kind) { return Rows(editor.Grid(kind)->model()).join(';'); }
    bool OkEnabled() { return Child<QPushButton>(&editor, "btnOK")->isEnabled(); }

    ScriptedDialogService dialogs;
    ScopedDialogService scope{dialogs};
    // Declared after `scope`, so the scripted dialogs are installed before the editor is built.
    PartColumnEditor editor;
};

TEST_F(ColumnEditorTest, NewColumnDefaultsAndOkNeedsANameAndAPartType) {
    EXPECT_EQ(editor.windowTitle().toStdString(), "Part Column Editor");
    EXPECT_TRUE(Child<QCheckBox>(&editor, "chkEnabled")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(&editor, "edtDefaultQty")->text().toStdString(), "1");
    EXPECT_EQ(Child<QLineEdit>(&editor, "edtQtyFormat")->text().toStdString(), "(%s)");
    auto* tabs = Child<QTabWidget>(&editor, "pgSettings");
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
    EXPECT_EQ(captions.join(',').toStdString(), "Part Types,Positions,Mfr Labels,Notes");
    EXPECT_EQ(Headings(editor.Grid(3)->model()).join(',').toStdString(), "Note,Change To,Footnote");
    EXPECT_EQ(Headings(editor.Grid(2)->model()).join(',').toStdString(), "Mfr Label,Change To,Footnote");
    // The part types tab has no Up button, while the notes tab has Up and Down.
    EXPECT_EQ(Child<QWidget>(&editor, "tsPartTypes")->findChild<QPushButton*>("btnUp"), nullptr);
    EXPECT_EQ(TabButton(&editor, "tsApplNotes", "btnDown")->toolTip().toStdString(),
              "Move Note Down in Priority");

    EXPECT_FALSE(OkEnabled());
    Child<QLineEdit>(&editor, "edtColumnName")->setText("Pads");
    EXPECT_FALSE(OkEnabled());
    Add("tsPartTypes", "Disc Brake Pad Set");
    EXPECT_TRUE(OkEnabled());
    Child<QLineEdit>(&editor, "edtColumnName")->setText("  ");
    EXPECT_FALSE(OkEnabled());
    // Name and brand are stored trimmed, as "Pads" and "BRND".
    Child<QLineEdit>(&editor, "edtColumnName")->setText(" Pads ");
    Child<QComboBox>(&editor, "cboBrand")->setEditText(" BRND ");
    Child<QCheckBox>(&editor, "chkEnabled")->setChecked(false);
    Child<QPushButton>(&editor, "btnOK")->click();
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    EXPECT_EQ(editor.Column().Name, "Pads");
    EXPECT_EQ(editor.Column().Brand, "BRND");
    EXPECT_FALSE(editor.Column().Enabled);
    // `GetParamsText` joins its parts with "\r", and the definition grid shows them on separate
    // lines. The empty position list adds no line.
    EXPECT_EQ(editor.Column().GetParamsText(),
              "Brand: \"BRND\"  Default Qty: 1 (%s)\rPartTypes: (\"Disc Brake Pad Set\")");
}

TEST_F(ColumnEditorTest, DuplicateSelectorsAreRefused) {
    editor.SetCurrentKind(PartSelectorList::kPositions);
    Add("tsPositions", "Front", "F", "");
    // Names compare without regard to letter case, so "front" is refused as a duplicate of
    // "Front".
    Add("tsPositions", "front");
    EXPECT_EQ(dialogs.MessageTexts().join('\n').toStdString(), "Unable to add a duplicate selector value.");
    Add("tsPositions", "*");
    // "*" is placed before "Front" and is the selected row.
    EXPECT_EQ(Grid(1).toStdString(), "*||;Front|F|");
    EXPECT_EQ(editor.SelectedRow(), 0);
    // A list holding "*" refuses every other name.
    Add("tsPositions", "Rear");
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(Grid(1).toStdString(), "*||;Front|F|");

    dialogs.messages.clear();
    editor.SetCurrentKind(PartSelectorList::kMfrLabels);
    Add("tsMfrLabels", "Ceramic");
    Add("tsMfrLabels", "Semi-Metallic");
    // A change of letter case alone is refused, like a name already there.
    Rename("tsMfrLabels", 0, "CERAMIC");
    Rename("tsMfrLabels", 1, "ceramic");
    EXPECT_EQ(
        dialogs.MessageTexts().join('\n').toStdString(),
        "Change would create a duplicate selector value.\nChange would create a duplicate selector value.");
    Rename("tsMfrLabels", 1, "Organic");
    EXPECT_EQ(Grid(2).toStdString(), "Ceramic||;Organic||");
}

TEST_F(ColumnEditorTest, NotesAreResortedOnAddAndMovedByUpAndDown) {
    editor.SetCurrentKind(PartSelectorList::kApplNotes);
    Add("tsApplNotes", "b note", "B");
    Add("tsApplNotes", "A note", "", "9");
    // Notes are sorted on add without regard to case: "A note" comes before "b note".
    EXPECT_EQ(Grid(3).toStdString(), "A note||9;b note|B|");
    editor.SelectRow(1);
    EXPECT_FALSE(TabButton(&editor, "tsApplNotes", "btnDown")->isEnabled());
    TabButton(&editor, "tsApplNotes", "btnUp")->click();
    // Up swaps the selected note with the one above and keeps it selected, so Up is then disabled
    // on row 0.
    EXPECT_EQ(Grid(3).toStdString(), "b note|B|;A note||9");
    EXPECT_EQ(editor.SelectedRow(), 0);
    EXPECT_FALSE(TabButton(&editor, "tsApplNotes", "btnUp")->isEnabled());
    // Without "Change To" and footnote the note would be removed: a warning, then it is added.
    Add("tsApplNotes", "c note");
    EXPECT_EQ(
        dialogs.MessageTexts().join('\n').toStdString(),
        "Warning: Having no \"Change To\" or \"Footnote\" effectively deletes these notes from applications");
    EXPECT_EQ(Grid(3).toStdString(), "A note||9;b note|B|;c note||");
    TabButton(&editor, "tsApplNotes", "btnDelete")->click();
    EXPECT_EQ(Grid(3).toStdString(), "A note||9;b note|B|");
}

TEST_F(ColumnEditorTest, SelectorColumnsShareTheGridWidthOnEveryTab) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    // Each of the three columns: a third of the grid's width less 45 pixels, on every tab.
    auto expectThirds = [&](const char* when) {
        // The width is (current grid width − 45) / 3, rounded. A 600-pixel grid gives 555 / 3 =
        // 185 for each column.
        const int width =
            static_cast<int>(std::lround((editor.Grid(editor.CurrentKind())->width() - 45) / 3.0));
        for (int kind = 0; kind < 4; ++kind)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(editor.Grid(kind)->columnWidth(c), width) << when << kind << c;
    };
    expectThirds("shown ");
    // Resized while another tab is shown: the grid of that tab gives the width.
    editor.SetCurrentKind(PartSelectorList::kMfrLabels);
    QCoreApplication::processEvents();
    // The resize happens on the Mfr Labels tab. Its grid's width sets the columns of all four
    // grids, hidden ones included.
    editor.resize(editor.width() + 150, editor.height());
    QCoreApplication::processEvents();
    expectThirds("resized ");
    editor.SetCurrentKind(PartSelectorList::kPartTypes);
    QCoreApplication::processEvents();
    expectThirds("back ");
}

TEST_F(ColumnEditorTest, EmptyValueIsStoredEmptyAndShownAsEmpty) {
    editor.SetCurrentKind(PartSelectorList::kMfrLabels);
    // The "-- Empty --" entry selects applications with no value: the name is stored as "" and
    // displayed as the entry.
    Add("tsMfrLabels", "-- Empty --", "None");
    EXPECT_EQ(editor.Column().MfrLabels[0].Name, "");
    EXPECT_EQ(Grid(2).toStdString(), "-- Empty --|None|");
    EXPECT_EQ(editor.SelectedRow(), 0);
}

TEST_F(PivotViewerTest, ValueListsOfTheColumnEditorComeFromTheReportView) {
    LoadFile(PadsFile());
    // Value lists are read from the controller in report view mode.
    controller->SetViewMode(ViewConfig::kReport);
    PartColumnEditor editor;
    editor.SetController(controller.get());
    editor.FillBrands();
    auto* brands = Child<QComboBox>(&editor, "cboBrand");
    // `PadsFile` names no brand, so only the "-- Empty --" entry is offered.
    ASSERT_EQ(brands->count(), 1);
    EXPECT_EQ(brands->itemText(0).toStdString(), "-- Empty --");
    editor.SetCurrentKind(PartSelectorList::kPositions);
    WithModal([&] { TabButton(&editor, "tsPositions", "btnAdd")->click(); }, {[&](QWidget* w) {
                  auto* row = qobject_cast<SelectorEditor*>(w);
                  row->FillNames();
                  auto* names = Child<QComboBox>(row, "cboName");
                  QStringList items;
                  for (int i = 0; i < names->count(); ++i) items << names->itemText(i);
                  // The position names come from the loaded file's applications.
                  EXPECT_EQ(items.join(',').toStdString(), "Front Left,Front Right,Rear");
                  Child<QPushButton>(row, "btnCancel")->click();
              }});
    // Cancel in the selector editor adds nothing to the column.
    EXPECT_EQ(editor.Column().Positions.Count(), 0);
}

}  // namespace
}  // namespace orrindale::gui::test
