// The window as a user meets it: stacking of dialogs, start-up messages, the frozen column,
// status panels, remembered state, titles, keyboard.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>

#include "core/refdb/reference_databases.h"
#include "gui/common/window_stacking.h"
#include "gui/dialogs/export_dialog.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/row_viewer.h"
#include "gui/window/status_bar.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

// Start builds the window from StartupOptions the way the command line would, instead of through
// Open. The settings folder is the test folder, so what one start remembers is seen by the next
// start in the same test.
class WindowPolishTest : public WindowTest {
  protected:
    // Starts the window as the command line would, with these databases and file.
    void Start(const QString& vcdb, const QString& pcdb, const QString& file = QString()) {
        StartupOptions options;
        options.settingsFolder = Q(dir.path());
        options.vcdb = vcdb;
        options.pcdb = pcdb;
        options.file = file;
        window = std::make_unique<MainWindow>(options);
        window->resize(1000, 600);
        window->show();
        // The short wait after exposure gives events posted during start-up time to run before the
        // test checks messages.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(20);
    }
};

// Start of the general message for missing databases; a failed start-up must show its specific
// reason instead.
const char* const kNeedDatabasesStart = "A VCDB and PCDB database must be selected";

// Opens the row viewer, which stays on top, then a modal dialog. While the dialog is up the viewer
// must lose its kept-on-top state and the dialog must become the active window. It must be
// restored afterwards, but only when the viewer's own check box asks for it.
TEST_F(WindowPolishTest, AModalDialogComesAboveTheStayOnTopRowViewerAndTakesTheFocus) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    Trigger("alShowDetails");
    RowViewer* viewer = window->Viewer();
    ASSERT_TRUE(viewer->isVisible());
    ASSERT_TRUE(ModalWindowStacking::KeptOnTop(viewer));

    bool viewerOnTop = true;
    bool dialogActive = false;
    // handled counts the modal dialogs the handlers dealt with; exactly one is expected.
    int handled = WithModal([&] { Trigger("alShowHeaders"); }, {[&](QWidget* dialog) {
                                viewerOnTop = ModalWindowStacking::KeptOnTop(viewer);
                                dialogActive =
                                    WaitFor([&] { return QApplication::activeWindow() == dialog; }, 2000);
                                static_cast<QDialog*>(dialog)->accept();
                            }});
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(viewerOnTop) << "the row viewer covers the modal dialog";
    EXPECT_TRUE(dialogActive) << "the modal dialog did not take the focus";
    // Once the dialog is closed, the viewer stays on top again, as its check box says.
    EXPECT_TRUE(WaitFor([&] { return ModalWindowStacking::KeptOnTop(viewer); }, 2000));
    EXPECT_TRUE(viewer->StayOnTop());

    // A viewer the user took off the top is left so.
    viewer->findChild<QCheckBox*>("chkStayOnTop")->setChecked(false);
    WithModal([&] { Trigger("alShowHeaders"); },
              {[&](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }});
    // A short wait so a wrongly delayed restacking would have happened before the check.
    QTest::qWait(20);
    EXPECT_FALSE(ModalWindowStacking::KeptOnTop(viewer));
}

// A PCdb given as the VCdb must give exactly one message, covering the file, the reason, the menu
// to use and the file that was not loaded. The grid stays empty and the version panel shows no
// date. The second start gets no paths, so the databases come from the shared settings folder. It
// raises no new message, with only the PCdb connected.
TEST_F(WindowPolishTest, ADatabaseThatFailsAtStartUpIsReportedOnceWithItsFileAndWhatToDo) {
    // A PCdb given as the VCdb, and a file to load.
    Start(Q(DemoPcdb()), Q(DemoPcdb()), Q(SampleXml()));
    QStringList messages = dialogs.MessageTexts();
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    const QString& message = messages.front();
    EXPECT_TRUE(message.contains(Q(DemoPcdb()))) << message.toStdString();
    EXPECT_TRUE(message.contains("This is not a valid VCdb Access Database.")) << message.toStdString();
    EXPECT_TRUE(message.contains("File > Open VCdb...")) << message.toStdString();
    EXPECT_TRUE(message.contains("\"sample.xml\" was not loaded.")) << message.toStdString();
    EXPECT_FALSE(message.contains(kNeedDatabasesStart));
    EXPECT_EQ(window->Model()->rowCount(), 0);
    EXPECT_EQ(window->Status()->PanelText(1).toStdString(), " v: ");

    // Cancelling another database dialog brings nothing back.
    Trigger("alOpenPartTypeDatabase");
    // The count stays at 1, so the earlier failure is not reported again.
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // The next start does not fail on the same file again.
    window->close();
    window.reset();
    Start(QString(), QString());
    EXPECT_TRUE(dialogs.messages.size() == 1u) << dialogs.MessageTexts().join(" | ").toStdString();
    EXPECT_TRUE(window->Databases().PCdbConnected());
    EXPECT_FALSE(window->Databases().VCdbConnected());
}

// Choosing a bad VCdb must drop the names the old VCdb gave, so the Make cell no longer reads
// Toyota. Choosing a good VCdb afterwards restores them without another message.
TEST_F(WindowPolishTest, AFailedDatabaseChoiceLeavesNoValuesOfThePreviousDatabaseInTheGrid) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    int make = Column("Make");
    ASSERT_EQ(window->Model()->CellText(0, make).toStdString(), "Toyota");

    // Queued answer for the next open-file dialog: a PCdb where a VCdb is asked for.
    dialogs.openFileNames.push_back(Q(DemoPcdb()));
    Trigger("alOpenVehicleDatabase");
    QTest::qWait(20);
    QStringList messages = dialogs.MessageTexts();
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages.front().contains(Q(DemoPcdb()))) << messages.front().toStdString();
    EXPECT_TRUE(messages.front().contains("Choose a VCdb with File > Open VCdb..."))
        << messages.front().toStdString();
    // The grid shows identifiers, not the names the previous VCdb gave them.
    EXPECT_NE(window->Model()->CellText(0, make).toStdString(), "Toyota");
    EXPECT_EQ(window->Status()->PanelText(1).toStdString(), " v: ");
    // With no VCdb at all there is no version date to compare, so no mismatch is flagged.
    EXPECT_FALSE(window->VersionMismatch());

    // A good VCdb decodes the rows again.
    dialogs.openFileNames.push_back(Q(DemoVcdb()));
    Trigger("alOpenVehicleDatabase");
    EXPECT_EQ(window->Model()->CellText(0, make).toStdString(), "Toyota");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// Whether a status panel shows all of its text in its own font.
bool ShowsWholeText(const QLabel* panel) {
    // Uses the label's own font, because a bold panel needs more room than the same text in the
    // normal font.
    return panel->contentsRect().width() >= QFontMetrics(panel->font()).horizontalAdvance(panel->text());
}

// The file's VcdbVersionDate differs from the loaded VCdb's date. This turns on the mismatch, and
// the panel shows the database date with " !" in bold. Panels must grow to fit long texts and fall
// back to their own width for short ones.
TEST_F(WindowPolishTest, StatusPanelsAreAsWideAsTheirTextInItsFont) {
    Open();
    std::string header = "<VcdbVersionDate>2023-10-20</VcdbVersionDate>";
    auto file = dir.Write("other-version.xml", AcesDocument(NumberedApps(3, 118815), header));
    ASSERT_TRUE(Load(file));
    ASSERT_TRUE(window->VersionMismatch());
    QLabel* version = window->Status()->Panel(1);
    EXPECT_EQ(version->text().toStdString(), " v: 2024-09-27 !");
    EXPECT_TRUE(version->font().bold());
    // Lets the layout apply the new text before its width is measured.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShowsWholeText(version))
        << version->contentsRect().width() << " px for \"" << version->text().toStdString() << "\" in bold";

    window->Status()->SetPanelText(0, RowCountText(1234567, true));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShowsWholeText(window->Status()->Panel(0)));
    // Short texts keep the panels' own widths.
    window->Status()->SetPanelText(0, RowCountText(3, false));
    QCoreApplication::processEvents();
    // 150 px is the row count panel's own width; shrinking back may take a layout pass, so this is
    // polled.
    EXPECT_TRUE(WaitFor([&] { return window->Status()->Panel(0)->width() == 150; }, 1000));
}

// Window x of a widget's left edge.
int LeftInWindow(QWidget* widget) {
    // Comparing x in window coordinates lets widgets with different parents be set side by side.
    return widget->mapTo(widget->window(), QPoint(0, 0)).x();
}

// The scrolling part of the grid starts where the frozen columns end: no heading or cell of a
// scrolling column lies under them, and every frozen heading sits over its own cells.
void ExpectFrozenColumnsBesideTheScrollingOnes(GridView* grid) {
    // The viewport and the headings of the scrolling part must both start exactly at the frozen
    // view's right edge. The frozen view itself never scrolls sideways. Each visible frozen
    // column's heading must sit over its cells and match the main grid's width for that column.
    QTableView* frozen = grid->FrozenView();
    ASSERT_TRUE(frozen->isVisible());
    int frozenRight = LeftInWindow(frozen) + frozen->width();
    EXPECT_EQ(LeftInWindow(grid->viewport()), frozenRight);
    EXPECT_EQ(LeftInWindow(grid->horizontalHeader()), frozenRight);
    EXPECT_EQ(frozen->horizontalScrollBar()->value(), 0);
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (frozen->isColumnHidden(c)) continue;
        EXPECT_EQ(frozen->horizontalHeader()->sectionViewportPosition(c), frozen->columnViewportPosition(c))
            << c;
        EXPECT_EQ(frozen->columnWidth(c), grid->columnWidth(c)) << c;
    }
}

TEST_F(WindowPolishTest, TheFrozenColumnNeverCoversAPartlyScrolledColumn) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    GridView* grid = window->Grid();
    QScrollBar* bar = grid->horizontalScrollBar();
    // Scrolled so that a column is partly out of sight.
    bar->setValue(bar->minimum() + grid->columnWidth(1) + grid->columnWidth(2) / 2);
    QCoreApplication::processEvents();
    ExpectFrozenColumnsBesideTheScrollingOnes(grid);
    // What shows at the left edge of the scrolling part is the same column in the headings and
    // in the cells.
    EXPECT_EQ(grid->horizontalHeader()->logicalIndexAt(0), grid->columnAt(0));
    // Column 0 is the frozen App column; the scrolling part showing it at its left edge would mean
    // it scrolls under the frozen copy.
    EXPECT_NE(grid->columnAt(0), 0) << "the App column scrolls under itself";

    // These two change which columns exist and their widths, so the layout is checked again at a
    // new position.
    Trigger("alSeparateColumns");
    Trigger("alToggleEmptyColumns");
    bar->setValue(bar->maximum() / 2);
    QCoreApplication::processEvents();
    ExpectFrozenColumnsBesideTheScrollingOnes(grid);

    // Home goes back to the left edge.
    bar->setValue(bar->maximum());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Home);
    EXPECT_EQ(bar->value(), bar->minimum());
    bar->setValue(bar->maximum());
    // Ctrl+Home also goes back to the left edge and, in addition, moves to data row 1.
    QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(bar->value(), bar->minimum());
    EXPECT_EQ(grid->CurrentDataRow(), 1);
}

// Takes a picture of the frozen view while the grid is disabled and finds the darkest grey level
// in the App id cell of model row 1. The id must be dark enough to read on the silver column.
TEST_F(WindowPolishTest, TheAppIdsStayReadableWhileTheGridIsDisabled) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    GridView* grid = window->Grid();
    grid->setEnabled(false);
    QCoreApplication::processEvents();
    QTableView* frozen = grid->FrozenView();
    QImage image = frozen->viewport()->grab().toImage();
    // Clipped to the picture so the pixel loop never reads outside it.
    QRect cell = frozen->visualRect(window->Model()->index(1, 0)).intersected(image.rect());
    int darkest = 255;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    grid->setEnabled(true);
    // Text on the silver (192) column needs a clear difference to be read.
    EXPECT_LT(darkest, 110) << "the darkest pixel of the App id is " << darkest;
}

// QGuiApplication::applicationDisplayName falls back to the application name when none is set.
// Reading back "probe" therefore shows no display name is set, so the window system adds nothing.
// The title must be exactly the program's own text.
TEST_F(WindowPolishTest, TitlesAreOursAloneWithoutTheProgramNameAddedAgain) {
    // With a display name set, the window system adds it to every title ("Find - Orrindale").
    QString name = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    QString shown = QGuiApplication::applicationDisplayName();
    // Restores the name right away so the rest of the test runs under the usual one.
    QCoreApplication::setApplicationName(name);
    EXPECT_EQ(shown.toStdString(), "probe") << "a display name is set";
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    EXPECT_EQ(window->windowTitle().toStdString(), "Orrindale - sample.xml");
}

// The first four menus carry & access keys. F3 and Shift+F3 are the find-again shortcuts. The
// first F3 asks for the text once, and later presses search both ways without asking. A Shift+F3
// with no earlier match shows a message and leaves the current row where it was.
TEST_F(WindowPolishTest, MenusHaveAccessKeysAndF3FindsAgainBothWays) {
    Open();
    QStringList menus;
    for (QAction* menu : window->menuBar()->actions()) menus << menu->text();
    EXPECT_EQ(menus.mid(0, 4).join(' ').toStdString(), "&File &View &Reports &Help");

    ASSERT_TRUE(Load(SampleXml()));
    int make = Column("Make");
    QStringList makes = ColumnTexts(make);
    // indexOf counts from 0, and adding 1 gives the data row that CurrentDataRow reports: a Honda
    // at index 2 is row 3. A second Honda missing would give -1 + 1 = 0.
    int firstHonda = static_cast<int>(makes.indexOf("Honda")) + 1;
    int secondHonda = static_cast<int>(makes.indexOf("Honda", firstHonda)) + 1;
    // The first Honda must not be row 1, so it is a real match found by moving down.
    ASSERT_GT(firstHonda, 1);
    EXPECT_EQ(window->Action("alFindNext")->shortcut().toString().toStdString(), "F3");
    EXPECT_EQ(window->Action("alFindPrevious")->shortcut().toString().toStdString(), "Shift+F3");

    // F3 before any search asks for the text.
    dialogs.inputs.push_back(QStringLiteral("honda"));
    Trigger("alFindNext");
    ASSERT_EQ(dialogs.inputRequests.size(), 1u);
    EXPECT_EQ(window->Grid()->CurrentDataRow(), firstHonda);
    // Then F3 and Shift+F3 search again without asking.
    QTest::keyClick(window->Grid(), Qt::Key_F3);
    EXPECT_EQ(window->Grid()->CurrentDataRow(), secondHonda);
    QTest::keyClick(window->Grid(), Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(window->Grid()->CurrentDataRow(), firstHonda);
    EXPECT_EQ(dialogs.inputRequests.size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
    // Nothing before the first match.
    QTest::keyClick(window->Grid(), Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "Text \"honda\" not found before current row.");
    EXPECT_EQ(window->Grid()->CurrentDataRow(), firstHonda);
}

// The row viewer shows the App element with its opening tag flush left, children indented two
// spaces, and "</App>" flush left on the last line. Esc closes the viewer.
TEST_F(WindowPolishTest, EscClosesTheRowViewerWhichShowsTheRecordFlushLeft) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    Trigger("alShowDetails");
    RowViewer* viewer = window->Viewer();
    ASSERT_TRUE(viewer->isVisible());
    QStringList lines = viewer->Text().split('\n');
    int start = static_cast<int>(lines.indexOf(QRegularExpression("^<App .*")));
    ASSERT_GE(start, 0) << viewer->Text().toStdString();
    EXPECT_TRUE(lines[start + 1].startsWith("  <BaseVehicle")) << lines[start + 1].toStdString();
    // A trailing empty line is skipped, so the closing tag is looked for on the last line that has
    // text.
    EXPECT_EQ(lines.last().trimmed().isEmpty() ? lines[lines.size() - 2] : lines.last(),
              QStringLiteral("</App>"));
    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    // Sends the key where keyboard focus is, falling back to the viewer if no widget has focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
}

// In each case the indent taken off the later lines is the closing line's indent. "  </App>" has
// two spaces, so the four-space Part line keeps two. One tab is taken in the tab case, and nothing
// where the closing line is already flush. A single line is returned unchanged.
TEST(RowViewerText, TheFileIndentOfTheLinesAfterTheFirstIsTakenOff) {
    struct Case {
        const char* what;
        const char* text;
        const char* expected;
    } cases[] = {
        {"spaces", "note\n\n<App>\n    <Part>1</Part>\n  </App>", "note\n\n<App>\n  <Part>1</Part>\n</App>"},
        {"tabs", "<App>\n\t\t<Part>1</Part>\n\t</App>", "<App>\n\t<Part>1</Part>\n</App>"},
        {"flush already", "<App>\n<Part>1</Part>\n</App>", "<App>\n<Part>1</Part>\n</App>"},
        {"one line", "<App/>", "<App/>"},
    };
    for (const Case& c : cases) EXPECT_EQ(WithoutFileIndent(c.text).toStdString(), c.expected) << c.what;
}

// The status hint for the filter button reads "Cancel Filter" while a filter is on and goes back
// once it is off. In the export dialog, the refs check box, when greyed out, carries a tooltip
// giving the reason, and loses it when enabled.
TEST_F(WindowPolishTest, TheFilterHintFollowsTheFilterAndAGreyedRefChoiceSaysWhy) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    // Sets the text the hover hint would show, since no real mouse is over the button in the test.
    window->Status()->SetPanelText(3, QStringLiteral("Filter Applications"));  // the mouse on the button
    WithModal([&] { Trigger("alFilter"); }, {[&](QWidget* dialog) {
                  auto* columns = dialog->findChild<QComboBox*>("cboColumn");
                  auto* values = dialog->findChild<QComboBox*>("cboValue");
                  ASSERT_TRUE(columns && values);
                  columns->setCurrentIndex(columns->findText("Make"));
                  values->setEditText("Honda");
                  dialog->findChild<QPushButton*>("btnOK")->click();
              }});
    ASSERT_TRUE(window->Action("alFilter")->isChecked());
    EXPECT_EQ(window->Status()->PanelText(3).toStdString(), "Cancel Filter");
    Trigger("alFilter");
    EXPECT_EQ(window->Status()->PanelText(3).toStdString(), "Filter Applications");

    ExportDialog dialog(window.get());
    dialog.SetRefsEnabled(false);
    // Starts from any check box, then switches to the one with the refs label, if present.
    auto* refs = dialog.findChild<QCheckBox*>();
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (box->text() == "Generate Separate Apps for each Ref") refs = box;
    ASSERT_NE(refs, nullptr);
    EXPECT_FALSE(refs->isEnabled());
    EXPECT_FALSE(refs->toolTip().isEmpty());
    dialog.SetRefsEnabled(true);
    EXPECT_TRUE(refs->toolTip().isEmpty());
}

}  // namespace
}  // namespace orrindale::gui::test
