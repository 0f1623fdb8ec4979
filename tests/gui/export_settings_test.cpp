/*
 * Tests the export dialog, the main-window grid export, the settings dialog and the report-grid
 * helpers, all without real modal dialogs. Each dialog fixture installs a ScriptedDialogService
 * through a ScopedDialogService before it builds its widget. The service records save, font, input
 * and message requests and answers them from values the test queued. Window tests trigger named
 * actions inside WithModal, whose callbacks receive each modal window, fill it in and close it.
 * Grid-export writes go through a replaceable write function, which tests swap to inject a full
 * disk or to hold the worker mid-export.
 */
#include <unistd.h>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/refdb/lookup_value.h"
#include "core/settings/app_settings.h"
#include "gui/dialogs/export_dialog.h"
#include "gui/dialogs/settings_dialog.h"
#include "gui/window/app_grid_export.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_util.h"
#include "gui/window/grid_view.h"
#include "gui/window/status_bar.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

using orrindale::test::ReadFile;

// Finds a descendant by object name. It uses EXPECT rather than ASSERT, so a missing child records
// a failure naming it and the null pointer is still returned to the caller.
template <class T>
T* Child(QWidget* parent, const char* name) {
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Splits on CRLF, the line ending the exports are expected to write. The final terminator leaves
// an empty last element, which is dropped so the count equals the record count: "a\r\nb\r\n" gives
// ["a","b"], and empty text gives an empty list.
QStringList Lines(const std::string& text) {
    QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

// ---- The export dialog on its own

class ExportDialogTest : public ::testing::Test {
  protected:
    // The save-dialog test expects the stem "delivery.2024" as its proposed name, so only the last
    // extension is stripped.
    ExportDialogTest() { dialog.SetFileName(QStringLiteral("delivery.2024.xml")); }

    // Types name and presses OK; true when the dialog closed with OK.
    bool TypeAndOk(const QString& name) {
        Child<QLineEdit>(&dialog, "edtFileName")->setText(name);
        QPushButton* ok = Child<QPushButton>(&dialog, "btnOK");
        // OK is disabled while the name is empty, so return without clicking; result() only reads
        // Accepted after OK closed the dialog.
        if (!ok->isEnabled()) return false;
        ok->click();
        return dialog.result() == QDialog::Accepted;
    }

    // Declared before scope and dialog so the service exists when the scope installs it, and the
    // scope is active while the dialog is built; destruction runs in reverse, dialog first.
    ScriptedDialogService dialogs;
    ScopedDialogService scope{dialogs};
    ExportDialog dialog;
};

TEST_F(ExportDialogTest, TheFormatFollowsTheExtensionAndABareNameBecomesAWorkbook) {
    struct Case {
        const char* typed;
        const char* fileName;
        OutputFormat format;
    };
    // A bare name gets ".xlsx" appended, and a dot in a directory such as "out.d" is not an
    // extension. .csv and .txt are matched case-insensitively. Other extensions like ".dat" keep
    // the name but still give a workbook. A lone space counts as a name and becomes " .xlsx".
    const Case cases[] = {
        {"apps", "apps.xlsx", OutputFormat::Workbook},
        {"/tmp/out.d/apps", "/tmp/out.d/apps.xlsx", OutputFormat::Workbook},
        {"Apps.CSV", "Apps.CSV", OutputFormat::CommaSeparated},
        {"apps.txt", "apps.txt", OutputFormat::TabDelimited},
        {"apps.dat", "apps.dat", OutputFormat::Workbook},
        {"apps.XLSX", "apps.XLSX", OutputFormat::Workbook},
        {" ", " .xlsx", OutputFormat::Workbook},
    };
    for (const Case& c : cases) {
        // A fresh dialog per case, so no earlier case's text or result carries over; it never
        // receives the fixture's file name.
        ExportDialog d;
        Child<QLineEdit>(&d, "edtFileName")->setText(QString::fromUtf8(c.typed));
        Child<QPushButton>(&d, "btnOK")->click();
        ASSERT_EQ(d.result(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(d.FileName().toStdString(), c.fileName);
        EXPECT_EQ(d.OutputFormat(), c.format) << c.typed;
    }
}

TEST_F(ExportDialogTest, OkNeedsAFileNameAndTheOptionsStartOffWithHints) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Export");
    // The button and the alOK action are both expected disabled while the name is empty.
    EXPECT_FALSE(Child<QPushButton>(&dialog, "btnOK")->isEnabled());
    EXPECT_FALSE(Child<QAction>(&dialog, "alOK")->isEnabled());
    EXPECT_FALSE(TypeAndOk(QString()));
    struct Option {
        const char* name;
        const char* caption;
        const char* hint;
    };
    const Option options[] = {
        {"chkFingerprint", "Include App Fingerprint (GUID)", "Add column for unique application identifier"},
        {"chkSeparateRefs", "Generate Separate Apps for each Ref", "Create an output row for each ref found"},
        {"chkSeparateYears", "Generate Separate Apps for each Year",
         "Create an output row for each year in year range"},
    };
    for (const Option& o : options) {
        auto* box = Child<QCheckBox>(&dialog, o.name);
        EXPECT_EQ(box->text().toStdString(), o.caption);
        EXPECT_EQ(box->toolTip().toStdString(), o.hint);
        EXPECT_FALSE(box->isChecked()) << o.name;
    }
    // The per-ref option starts disabled and only becomes clickable after SetRefsEnabled(true).
    EXPECT_FALSE(Child<QCheckBox>(&dialog, "chkSeparateRefs")->isEnabled());
    EXPECT_EQ(Child<QToolButton>(&dialog, "btnSaveDialog")->toolTip().toStdString(), "Save File Dialog");

    // After OK the getters must report the checked boxes, while the untouched, disabled ref option
    // stays false.
    Child<QCheckBox>(&dialog, "chkFingerprint")->click();
    Child<QCheckBox>(&dialog, "chkSeparateYears")->click();
    ASSERT_TRUE(TypeAndOk(QStringLiteral("x.csv")));
    EXPECT_TRUE(dialog.IncludeFingerprint());
    EXPECT_TRUE(dialog.SeparateYears());
    EXPECT_FALSE(dialog.SeparateRefs());
}

TEST_F(ExportDialogTest, ADisabledRefOptionReadsAsOff) {
    dialog.SetRefsEnabled(true);
    auto* refs = Child<QCheckBox>(&dialog, "chkSeparateRefs");
    refs->click();
    ASSERT_TRUE(refs->isChecked());
    // The box is still checked but disabled here, and SeparateRefs must then read false, so the
    // getter has to consider the enabled state and not just the check mark.
    dialog.SetRefsEnabled(false);
    ASSERT_TRUE(TypeAndOk(QStringLiteral("x")));
    EXPECT_FALSE(dialog.SeparateRefs());
}

// rows goes to SetRowCount; filter and suffix are what the save request must carry; chosen is the
// queued answer from the user; shown is the expected edit text afterwards.
struct BoundaryCase {
    int rows;
    const char* filter;
    const char* suffix;
    const char* chosen;
    const char* shown;
};

// gtest calls this to describe a parameter in failure messages instead of dumping its bytes.
void PrintTo(const BoundaryCase& c, std::ostream* os) {
    *os << c.rows << " rows, " << c.chosen;
}

class SaveDialogBoundaryTest : public ExportDialogTest, public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(SaveDialogBoundaryTest, OffersTheFormatsASheetCanHold) {
    const BoundaryCase& c = GetParam();
    dialog.SetRowCount(c.rows);
    // Whatever is typed, the dialog proposes the ACES file's name without its extension.
    Child<QLineEdit>(&dialog, "edtFileName")->setText(QStringLiteral("typed.csv"));
    // The single queued answer is consumed by the one save request the button makes.
    dialogs.saveFileNames.push_back(QString::fromUtf8(c.chosen));
    Child<QToolButton>(&dialog, "btnSaveDialog")->click();
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    const auto& request = dialogs.saveRequests.front();
    EXPECT_EQ(request.title.toStdString(), "File Export");
    EXPECT_EQ(request.prompt.toStdString(), "delivery.2024");
    EXPECT_EQ(request.text.toStdString(), c.filter);
    EXPECT_EQ(request.suffix.toStdString(), c.suffix);
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edtFileName")->text().toStdString(), c.shown);
}

// At 1048499 rows all formats are offered with an xlsx default; from 1048500 rows only text
// formats with a csv default. A chosen ".xlsx" is still kept at 1048500 and is rewritten to ".txt"
// only from 1048501, one row later than the filter change.
INSTANTIATE_TEST_SUITE_P(
    Rows, SaveDialogBoundaryTest,
    ::testing::Values(BoundaryCase{1048499, ExportDialog::kAllFormats, "xlsx", "/d/out.xlsx", "/d/out.xlsx"},
                      BoundaryCase{1048500, ExportDialog::kTextFormats, "csv", "/d/out.xlsx", "/d/out.xlsx"},
                      BoundaryCase{1048501, ExportDialog::kTextFormats, "csv", "/d/out.xlsx", "/d/out.txt"},
                      // Only the exact lower-case extension is changed.
                      BoundaryCase{1048501, ExportDialog::kTextFormats, "csv", "/d/out.XLSX", "/d/out.XLSX"},
                      BoundaryCase{2000000, ExportDialog::kTextFormats, "csv", "/d/out.csv", "/d/out.csv"}),
    [](const ::testing::TestParamInfo<BoundaryCase>& info) {
        // The index is appended because two cases share 1048501 rows, and the row count alone
        // would give duplicate test names, which gtest rejects.
        return "Rows" + std::to_string(info.param.rows) + "_" + std::to_string(info.index);
    });

TEST_F(ExportDialogTest, ACancelledSaveDialogChangesNothing) {
    Child<QLineEdit>(&dialog, "edtFileName")->setText(QStringLiteral("mine.csv"));
    // No answer is queued in saveFileNames, so the save request ends without a name and the typed
    // text must survive.
    Child<QToolButton>(&dialog, "btnSaveDialog")->click();
    EXPECT_EQ(Child<QLineEdit>(&dialog, "edtFileName")->text().toStdString(), "mine.csv");
}

TEST(ExportProgressTextTest, PositionZeroEmptiesOneShowsTheStepOthersThePercentage) {
    // Position 0 gives empty text and position 1 gives the step label with a leading space and no
    // percent. Other positions show a rounded percentage: 50 of 200 gives 25%, and 2 of 3 (66.7)
    // gives 67%, so it rounds to nearest rather than truncating.
    EXPECT_EQ(ExportProgressText(QStringLiteral("Exporting..."), 0, 0).toStdString(), "");
    EXPECT_EQ(ExportProgressText(QStringLiteral("Saving..."), 1, 100).toStdString(), " Saving...");
    EXPECT_EQ(ExportProgressText(QStringLiteral("Exporting..."), 50, 200).toStdString(),
              " Exporting... (25%)");
    EXPECT_EQ(ExportProgressText(QStringLiteral("Exporting..."), 2, 3).toStdString(), " Exporting... (67%)");
}

// ---- Exporting the main grid

// A write function that fails with "no space" once more than limit bytes were written.
WriteFunction FailAfter(std::size_t limit) {
    // Held by shared_ptr so every copy of the returned function updates one counter across all
    // writes of an export.
    auto written = std::make_shared<std::size_t>(0);
    return [written, limit](int fd, const void* data, std::size_t size) -> ssize_t {
        // The check runs before writing, so a chunk that would cross the limit is refused whole.
        // With 70000 and 65536-byte chunks, the first chunk passes and the second (131072 total)
        // fails.
        if (*written + size > limit) {
            // Returning -1 with errno set mimics an ordinary failed write(2), so the export sees a
            // real disk-full error.
            errno = ENOSPC;
            return -1;
        }
        *written += size;
        return ::write(fd, data, size);
    };
}

class ExportTest : public WindowTest {
  protected:
    void TearDown() override {
        // Reset before the base teardown so an injected function, which may capture a test's
        // locals, is never called after that test ends.
        SetAppGridExportWriteFunction({});
        WindowTest::TearDown();
    }

    // Runs the export command; the dialog gets name typed (and its options set by options).
    void Export(const QString& name, const std::function<void(ExportDialog*)>& options = {}) {
        // WithModal counts the modal windows it handled. Message boxes go through the scripted
        // service rather than a modal window, so only the export dialog should count.
        int modals = WithModal([&] { Trigger("alExportGrid"); }, {[&](QWidget* modal) {
                                   auto* dialog = qobject_cast<ExportDialog*>(modal);
                                   ASSERT_NE(dialog, nullptr);
                                   // Options are applied before the name is typed and before OK,
                                   // while the dialog is still open.
                                   if (options) options(dialog);
                                   Child<QLineEdit>(dialog, "edtFileName")->setText(name);
                                   Child<QPushButton>(dialog, "btnOK")->click();
                               }});
        EXPECT_EQ(modals, 1);
    }

    void ExpectWindowRestored() {
        // Checks every piece of window state the running export changes is put back: grid enabled,
        // model released, no override cursor, status panel 3 empty, and the export action enabled
        // again.
        EXPECT_TRUE(window->Grid()->isEnabled());
        EXPECT_FALSE(window->Model()->Held());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(window->Status()->PanelText(3).toStdString(), "");
        EXPECT_TRUE(Enabled("alExportGrid"));
    }
};

TEST_F(ExportTest, WritesTheShownColumnsOfTheFilteredGridUnderTheTypedName) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    // Empty columns hidden: they are left out of the file.
    Trigger("alToggleEmptyColumns");
    // The expected header is built from the visible columns in model order, each caption in double
    // quotes.
    QStringList shown;
    for (int c = 0; c < window->Model()->columnCount(); ++c)
        if (!window->Grid()->isColumnHidden(c))
            shown << QLatin1Char('"') + window->Model()->headerData(c, Qt::Horizontal).toString() +
                         QLatin1Char('"');
    // At least one column must be hidden, otherwise the test could not show hidden columns are
    // left out.
    ASSERT_LT(shown.size(), window->Model()->columnCount());

    // Upper-case ".CSV" still selects comma-separated output.
    QString file = Q(dir.path() / "Apps.CSV");
    Export(file);
    EXPECT_EQ(dialogs.MessageTexts().join('|').toStdString(), "Export Completed.");
    QStringList lines = Lines(ReadFile(dir.path() / "Apps.CSV"));
    // One header line plus one line per row of the model as filtered.
    ASSERT_EQ(lines.size(), window->Model()->rowCount() + 1);
    EXPECT_EQ(lines.front().toStdString(), shown.join(',').toStdString());
    // The first shown column is the line number.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"1\",")));
    ExpectWindowRestored();
}

TEST_F(ExportTest, FingerprintsAndSeparateYearsReachTheFile) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    // ".txt" selects tab-delimited, which is why the assertions below split on tabs.
    Export(Q(dir.path() / "apps.txt"), [](ExportDialog* d) {
        Child<QCheckBox>(d, "chkFingerprint")->click();
        Child<QCheckBox>(d, "chkSeparateYears")->click();
    });
    EXPECT_EQ(dialogs.MessageTexts().join('|').toStdString(), "Export Completed.");
    QStringList lines = Lines(ReadFile(dir.path() / "apps.txt"));
    ASSERT_GT(lines.size(), 1);
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("AppFingerprint\t")));
    // Separate years expand year ranges in the sample, so there are more data lines than model
    // rows.
    EXPECT_GT(lines.size(), window->Model()->rowCount() + 1) << "year ranges give a row per year";
    // The fingerprint column on the first data line must be 32 characters long.
    EXPECT_EQ(lines[1].section(QLatin1Char('\t'), 0, 0).size(), 32);
}

TEST_F(ExportTest, TheRefOptionFollowsTheFirstRowOfTheView) {
    struct Case {
        const char* first;
        bool enabled;
    };
    // The second App always has a ref, and only the first App varies, so the outcome shows the
    // option depends on the first row alone.
    for (Case c : {Case{"", false}, Case{" ref=\"R-1\"", true}}) {
        std::string body = std::string("<App action=\"A\" id=\"1\"") + c.first +
                           "><Qty>1</Qty><PartType id=\"1684\"/><Part>P1</Part></App>\n"
                           "<App action=\"A\" id=\"2\" ref=\"R-2\"><Qty>1</Qty><PartType id=\"1684\"/>"
                           "<Part>P2</Part></App>\n";
        // The previous iteration's window is closed and destroyed so Open builds a new one for the
        // new file.
        if (window) {
            window->close();
            window.reset();
        }
        Open();
        ASSERT_TRUE(Load(dir.Write("refs.xml", AcesDocument(body))));
        WithModal([&] { Trigger("alExportGrid"); }, {[&](QWidget* modal) {
                      auto* refs = Child<QCheckBox>(modal, "chkSeparateRefs");
                      EXPECT_EQ(refs->isEnabled(), c.enabled) << c.first;
                      EXPECT_FALSE(refs->isChecked());
                      Child<QPushButton>(modal, "btnCancel")->click();
                  }});
        EXPECT_TRUE(dialogs.messages.empty()) << "a cancelled dialog exports nothing";
    }
}

TEST_F(ExportTest, AnExportThatFailsMidwayShowsItsErrorLeavesNoFileAndTheWindowUsable) {
    Open();
    // 3000 apps make the CSV larger than 70000 bytes, so the second write fails.
    ASSERT_TRUE(Load(dir.Write("many.xml", AcesDocument(NumberedApps(3000)))));
    // The first 64 KiB reach the disk, the next write fails.
    SetAppGridExportWriteFunction(FailAfter(70000));
    std::filesystem::path file = dir.path() / "many.csv";
    Export(Q(file));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The single message must be critical and must name the file path.
    EXPECT_EQ(dialogs.messages.front().icon, DialogService::Icon::Critical);
    std::string message = dialogs.messages.front().text.toStdString();
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    // The partly written file must be removed.
    EXPECT_FALSE(std::filesystem::exists(file));
    ExpectWindowRestored();

    // The next export works.
    SetAppGridExportWriteFunction({});
    // Cleared so the next check sees only the message from the second export.
    dialogs.messages.clear();
    Export(Q(file));
    EXPECT_EQ(dialogs.MessageTexts().join('|').toStdString(), "Export Completed.");
    // One header plus 3000 rows.
    EXPECT_EQ(Lines(ReadFile(file)).size(), 3001);
}

// How the user cancels: Escape, or a click on the status bar.
class CancelExportTest : public ExportTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CancelExportTest, WhileExportingOnlyTheCancelGetsThrough) {
    // true cancels with Escape, false with a click on status panel 3.
    const bool byEscape = GetParam();
    Open();
    ASSERT_TRUE(Load(dir.Write("many.xml", AcesDocument(NumberedApps(3000)))));
    // The worker waits in its first write until the test has looked at the window.
    std::atomic<bool> writing{false};
    std::atomic<bool> release{false};
    // Every write sets writing, then sleeps in 5 ms steps until release or 2000 steps (about 10
    // s), so a probe that never fires cannot hang the run. Once release is set, later writes pass
    // straight through.
    SetAppGridExportWriteFunction([&](int fd, const void* data, std::size_t size) -> ssize_t {
        writing = true;
        for (int i = 0; i < 2000 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return ::write(fd, data, size);
    });
    // Remembered so the Down key sent during the export can be shown to have moved nothing.
    int selectedRow = window->Grid()->CurrentDataRow();
    bool looked = false;
    // The window is inspected from this timer, which fires from the event loop that keeps running
    // while the export works.
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The progress texts the worker queued before its first write have landed.
        if (!writing || looked || window->Status()->PanelText(3).isEmpty()) return;
        looked = true;
        EXPECT_FALSE(window->Grid()->isEnabled());
        EXPECT_TRUE(window->Model()->Held());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        EXPECT_TRUE(window->Status()->PanelText(3).startsWith(QStringLiteral(" Exporting...")))
            << window->Status()->PanelText(3).toStdString();
        // Keys and clicks of other commands are swallowed, the window does not close.
        QTest::keyClick(window.get(), Qt::Key_Down);
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
        auto* bar = window->findChild<QToolBar*>("ToolBar1");
        QTest::mouseClick(bar->widgetForAction(window->Action("alExportGrid")), Qt::LeftButton);
        window->close();
        EXPECT_TRUE(window->isVisible());
        // The cancel is sent before release, so the worker is still blocked when the cancel
        // arrives.
        if (byEscape)
            QTest::keyClick(window.get(), Qt::Key_Escape);
        else
            QTest::mouseClick(window->Status()->Panel(3), Qt::LeftButton);
        // Lets the worker leave its blocked write so the cancel can take effect and the export can
        // finish unwinding.
        release = true;
    });
    probe.start();
    std::filesystem::path file = dir.path() / "many.csv";
    Export(Q(file));
    probe.stop();
    EXPECT_TRUE(looked);
    // A cancelled export shows no message at all.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.MessageTexts().join('|').toStdString();
    EXPECT_TRUE(dialogs.inputRequests.empty()) << "Find did not run";
    EXPECT_FALSE(std::filesystem::exists(file)) << "a cancelled export leaves no file";
    EXPECT_EQ(window->Grid()->CurrentDataRow(), selectedRow);
    ExpectWindowRestored();
}

INSTANTIATE_TEST_SUITE_P(How, CancelExportTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Escape" : "StatusBarClick");
                         });

// ---- The settings dialog on its own

class SettingsDialogTest : public ::testing::Test {
  protected:
    // Same member order as the export fixture, for the same reason.
    ScriptedDialogService dialogs;
    ScopedDialogService scope{dialogs};
    SettingsDialog dialog;
};

TEST_F(SettingsDialogTest, OkNeedsAFormatWithPercentD) {
    struct Case {
        const char* format;
        bool ok;
    };
    // Only a lower-case "%d" enables OK; empty, "%D", "%s" and "% d" do not. Text around the "%d"
    // is allowed.
    const Case cases[] = {{"", false},    {"%D", false},  {"%s", false},           {"% d", false},
                          {"<%d>", true}, {"[%d]", true}, {"ID %d missing", true}, {"%d", true}};
    auto* edit = Child<QLineEdit>(&dialog, "edtMissingFormat");
    EXPECT_EQ(edit->toolTip().toStdString(), "Must include a \"%d\" representing the ID value.");
    for (const Case& c : cases) {
        edit->setText(QString::fromUtf8(c.format));
        EXPECT_EQ(Child<QPushButton>(&dialog, "btnOK")->isEnabled(), c.ok) << c.format;
        // The OK button and the acOK action must agree in every case.
        EXPECT_EQ(Child<QAction>(&dialog, "acOK")->isEnabled(), c.ok) << c.format;
    }
}

TEST_F(SettingsDialogTest, TheFontDialogOffersScalableFontsFrom8To24AndOnlyNameAndSizeAreKept) {
    QFont grid(QStringLiteral("Arial"), 8);
    dialog.SetDialogFont(grid);
    dialog.SetFontName(QStringLiteral("Arial"));
    dialog.SetFontSize(8);
    auto* shown = Child<QLineEdit>(&dialog, "edtFont");
    EXPECT_TRUE(shown->isReadOnly());
    // The read-only edit shows the name followed by the size and "pt".
    EXPECT_EQ(shown->text().toStdString(), "Arial 8pt");

    QFont chosen(QStringLiteral("Verdana"), 12);
    chosen.setItalic(true);
    // Two queued answers: a Verdana 12 italic choice for the first click, then nullopt for the
    // second, acting as a cancel.
    dialogs.fonts.push_back(chosen);
    dialogs.fonts.push_back(std::nullopt);  // then the user cancels
    Child<QPushButton>(&dialog, "btnFont")->click();
    ASSERT_EQ(dialogs.fontRequests.size(), 1u);
    const auto& request = dialogs.fontRequests.front();
    // The request starts from the current font and limits the choice to scalable fonts between 8
    // and 24 points.
    EXPECT_EQ(request.initial.family().toStdString(), "Arial");
    EXPECT_EQ(request.initial.pointSize(), 8);
    EXPECT_TRUE(request.options.scalableOnly);
    EXPECT_EQ(request.options.minSize, 8);
    EXPECT_EQ(request.options.maxSize, 24);
    EXPECT_EQ(shown->text().toStdString(), "Verdana 12pt");
    EXPECT_EQ(dialog.FontName().toStdString(), "Verdana");
    EXPECT_EQ(dialog.FontSize(), 12);

    // This click consumes the nullopt, so the shown text and the stored values keep the previous
    // choice.
    Child<QPushButton>(&dialog, "btnFont")->click();
    ASSERT_EQ(dialogs.fontRequests.size(), 2u);
    EXPECT_EQ(dialogs.fontRequests.back().initial.family().toStdString(), "Verdana")
        << "starts from the last choice";
    EXPECT_EQ(shown->text().toStdString(), "Verdana 12pt");
}

// ---- Settings through the main window

class SettingsTest : public WindowTest {
  protected:
    void TearDown() override {
        // The base teardown runs first, then the free-standing missing-value format is reset to
        // the default so later tests again see "<%d>".
        WindowTest::TearDown();
        SetMissingValueFormat(std::string(kDefaultMissingValueFormat));
    }
};

TEST_F(SettingsTest, OkAppliesFontAndFormatAtOnceStoresEverythingAndSaves) {
    Open();
    // This flag has no visible checkbox (checked below), but OK must still save it as true.
    window->Settings().SetDisableModelLogicFlag(true);  // the hidden option passes through
    // Part type 99999 is in no PCdb: its cell shows the missing-value format.
    std::string body =
        "<App action=\"A\" id=\"1\"><Qty>1</Qty><PartType id=\"99999\"/><Part>P1</Part></App>\n";
    ASSERT_TRUE(Load(dir.Write("unknown.xml", AcesDocument(body))));
    int partType = Column("Part Type");
    // The default format "<%d>" with ID 99999 renders as "<99999>".
    EXPECT_EQ(window->Model()->CellText(0, partType).toStdString(), "<99999>");

    dialogs.fonts.push_back(QFont(QStringLiteral("Verdana"), 12));
    int modals =
        WithModal([&] { Trigger("alSettings"); }, {[&](QWidget* modal) {
                      auto* d = qobject_cast<SettingsDialog*>(modal);
                      ASSERT_NE(d, nullptr);
                      EXPECT_EQ(d->windowTitle().toStdString(), "Program Settings");
                      EXPECT_EQ(Child<QLineEdit>(d, "edtMissingFormat")->text().toStdString(), "<%d>");
                      EXPECT_FALSE(Child<QCheckBox>(d, "chkDisableModelLogic")->isVisible());
                      Child<QPushButton>(d, "btnFont")->click();
                      Child<QCheckBox>(d, "chkBoldHeads")->click();
                      Child<QCheckBox>(d, "chkRemovePositionNA")->click();
                      Child<QLineEdit>(d, "edtMissingFormat")->setText(QStringLiteral("ID %d missing"));
                      Child<QPushButton>(d, "btnOK")->click();
                  }});
    ASSERT_EQ(modals, 1);
    // CellText and data() must both show the new format straight after OK, without a reload.
    EXPECT_EQ(window->Model()->CellText(0, partType).toStdString(), "ID 99999 missing");
    EXPECT_EQ(window->Model()->data(window->Model()->index(0, partType)).toString().toStdString(),
              "ID 99999 missing");
    EXPECT_EQ(window->Grid()->font().family().toStdString(), "Verdana");
    EXPECT_EQ(window->Grid()->font().pointSize(), 12);
    EXPECT_TRUE(window->Grid()->horizontalHeader()->font().bold());
    EXPECT_TRUE(dialogs.messages.empty());

    // Saved at once: a fresh store reads the new values.
    AppSettings saved(dir.path().string());
    EXPECT_EQ(saved.FontName(), "Verdana");
    EXPECT_EQ(saved.FontSize(), 12);
    EXPECT_TRUE(saved.BoldHeadFlag());
    EXPECT_EQ(saved.MissingValueFormat(), "ID %d missing");
    EXPECT_TRUE(saved.RemovePositionNA());
    // Apps-only was not clicked, so it stays false.
    EXPECT_FALSE(saved.AppsOnly());
    EXPECT_TRUE(saved.DisableModelLogicFlag());
}

TEST_F(SettingsTest, CancelChangesNothing) {
    Open();
    // The settings file that Open wrote is read before and after; identical bytes show Cancel
    // saved nothing.
    std::filesystem::path file = dir.path() / "com.kestringroup.Orrindale" / "Orrindale.json";
    std::string before = ReadFile(file);
    WithModal([&] { Trigger("alSettings"); }, {[&](QWidget* modal) {
                  Child<QLineEdit>(modal, "edtMissingFormat")->setText(QStringLiteral("%D"));
                  EXPECT_FALSE(Child<QPushButton>(modal, "btnOK")->isEnabled());
                  Child<QCheckBox>(modal, "chkAppsOnly")->click();
                  Child<QPushButton>(modal, "btnCancel")->click();
              }});
    // The invalid "%D" was typed but discarded, so the format is still "<%d>".
    EXPECT_EQ(MissingValueFormat(), "<%d>");
    EXPECT_FALSE(window->Settings().AppsOnly());
    EXPECT_EQ(ReadFile(file), before);
}

TEST_F(SettingsTest, OnlyAppElementsTakesEffectAtTheNextStart) {
    // Two apps plus one asset give 3 rows while apps-only is off.
    std::string body = NumberedApps(2) + "<Asset action=\"A\" id=\"9\"><AssetName>A1</AssetName></Asset>\n";
    std::filesystem::path file = dir.Write("assets.xml", AcesDocument(body));
    Open();
    ASSERT_TRUE(Load(file));
    ASSERT_EQ(window->Model()->rowCount(), 3);
    WithModal([&] { Trigger("alSettings"); }, {[&](QWidget* modal) {
                  Child<QCheckBox>(modal, "chkAppsOnly")->click();
                  Child<QPushButton>(modal, "btnOK")->click();
              }});
    EXPECT_EQ(window->Model()->rowCount(), 3) << "the file shown stays as it is";
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(window->Model()->rowCount(), 3) << "and so does the next load of this run";

    // A new window reads the saved flag at startup, so the asset is now dropped and 2 rows remain.
    window->close();
    window.reset();
    Open();
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(window->Model()->rowCount(), 2);
}

// ---- Grid utilities for the report windows

class GridUtilTest : public ::testing::Test {
  protected:
    // Each cell holds "r{row}c{column}" counted from 1, so row 0, column 1 reads "r1c2".
    GridUtilTest() : model(3, 3) {
        model.setHorizontalHeaderLabels(
            {QStringLiteral("Part Number"), QStringLiteral("Applications"), QStringLiteral("Hidden")});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("r%1c%2").arg(r + 1).arg(c + 1)));
        view.setModel(&model);
        view.resize(400, 300);
    }

    ScriptedDialogService dialogs;
    ScopedDialogService scope{dialogs};
    QStandardItemModel model;
    QTableView view;
};

TEST_F(GridUtilTest, TextHeightCountsWrappedAndBrokenLines) {
    QFont font(QStringLiteral("Arial"), 10);
    QFontMetrics metrics(font);
    const int line = metrics.height();
    // One line of text plus 1 pixel; empty text still counts as one line.
    EXPECT_EQ(TextHeight(QStringLiteral("A"), 15, font), line + 1);
    EXPECT_EQ(TextHeight(QString(), 15, font), line + 1);
    // Both CRLF and LF break lines, and width 500 is wide enough that nothing wraps, giving 3
    // lines.
    EXPECT_EQ(TextHeight(QStringLiteral("one\r\ntwo\nthree"), 500, font), 3 * line + 1);
    // Each word alone fits the width less 4 pixels, two words together do not.
    int word = metrics.horizontalAdvance(QStringLiteral("wwwww"));
    // The usable width is word + word/2, which holds one word but not two words with a space, so
    // each word takes its own line.
    EXPECT_EQ(TextHeight(QStringLiteral("wwwww wwwww wwwww"), word + 4 + word / 2, font), 3 * line + 1);
    EXPECT_EQ(TextHeight(QStringLiteral("wwwww wwwww wwwww"), 3 * word + 200, font), line + 1);
}

TEST_F(GridUtilTest, AutoRowHeightFitsTheTallestShownCellOnce) {
    view.setWordWrap(true);
    view.setColumnWidth(1, 60);
    int before = view.rowHeight(1);
    model.item(1, 1)->setText(QStringLiteral("several words that cannot fit in sixty pixels at all"));
    // The 60-pixel column forces wrapping; true means the height was changed.
    EXPECT_TRUE(AutoRowHeight(&view, 1));
    int fitted = view.rowHeight(1);
    EXPECT_GT(fitted, 2 * before);
    // A second call on an already fitted row returns false and keeps the height.
    EXPECT_FALSE(AutoRowHeight(&view, 1)) << "a row that has its height is left alone";
    EXPECT_EQ(view.rowHeight(1), fitted);

    // A hidden column does not count.
    model.item(1, 1)->setText(QStringLiteral("short"));
    model.item(1, 2)->setText(QStringLiteral("several words that cannot fit in sixty pixels at all"));
    view.setColumnWidth(2, 60);
    view.setColumnHidden(2, true);
    // With column 2 hidden, only "short" counts, so the row shrinks and the call returns true. Row
    // 7 does not exist, and the call must return false.
    EXPECT_TRUE(AutoRowHeight(&view, 1));
    EXPECT_LT(view.rowHeight(1), fitted);
    EXPECT_FALSE(AutoRowHeight(&view, 7));
}

TEST_F(GridUtilTest, SelectLastRowSelectsItAndBringsItIntoView) {
    model.setRowCount(200);
    // The view is shown and exposed because scrolling a row into view needs real viewport
    // geometry.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    SelectLastRow(&view);
    EXPECT_EQ(view.currentIndex().row(), 199);
    EXPECT_TRUE(view.selectionModel()->isRowSelected(199, QModelIndex()));
    QRect last = view.visualRect(model.index(199, 0));
    EXPECT_TRUE(view.viewport()->rect().contains(last.center()));
}

TEST_F(GridUtilTest, SavingAskedForAFileWritesTheShownColumnsInTheirOrder) {
    view.setColumnHidden(2, true);
    // moveSection changes only the visual order, and the export is expected to follow it.
    view.horizontalHeader()->moveSection(1, 0);  // Applications first
    model.item(0, 0)->setText(QStringLiteral("say \"hi\""));

    TableExport save(&view);
    // The proposed name drops the last extension: "report.pdef" becomes "report".
    save.FileName = QStringLiteral("report.pdef");
    TempDir out;
    dialogs.saveFileNames.push_back(Q(out.path() / "r.csv"));
    ASSERT_TRUE(save.Run(nullptr));
    ASSERT_EQ(dialogs.saveRequests.size(), 1u);
    EXPECT_EQ(dialogs.saveRequests[0].title.toStdString(), "File Export");
    EXPECT_EQ(dialogs.saveRequests[0].prompt.toStdString(), "report");
    EXPECT_EQ(dialogs.saveRequests[0].text.toStdString(), "Excel File (*.xlsx);;CSV File (*.csv)");
    EXPECT_EQ(dialogs.saveRequests[0].suffix.toStdString(), "xlsx");
    // FileName is replaced by the chosen path.
    EXPECT_EQ(save.FileName, Q(out.path() / "r.csv"));
    EXPECT_EQ(save.RowCount(), 3);
    // Each data cell is quoted with inner quotes doubled ("say ""hi"""), and the hidden column is
    // left out.
    EXPECT_EQ(ReadFile(out.path() / "r.csv"),
              "Applications,\"Part Number\"\r\n\"r1c2\",\"say \"\"hi\"\"\"\r\n\"r2c2\",\"r2c1\"\r\n"
              "\"r3c2\",\"r3c1\"\r\n");

    // Capitals are not ".csv": a workbook under that name. A cancelled dialog writes nothing.
    TableExport again(&view);
    dialogs.saveFileNames.push_back(Q(out.path() / "r.CSV"));
    ASSERT_TRUE(again.Run(nullptr));
    // Upper-case ".CSV" is not matched, so a workbook is written; an xlsx file is a zip archive
    // and starts with "PK".
    EXPECT_EQ(ReadFile(out.path() / "r.CSV").substr(0, 2), "PK");
    // No answer is left in the queue, so Run returns false and writes nothing.
    EXPECT_FALSE(again.Run(nullptr));
    // Only the two files from the successful runs exist.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out.path()), {}), 2);
}

TEST_F(GridUtilTest, RedRowsAndYellowCellsComeFromTheModelsColours) {
    // Only the exact Qt::red foreground and Qt::yellow background count. The near colours
    // (254,0,0) and (255,255,1) must not, and row 2 is red only where column 0 is.
    model.item(0, 0)->setForeground(QBrush(Qt::red));
    model.item(1, 0)->setForeground(QBrush(QColor(254, 0, 0)));
    model.item(2, 1)->setBackground(QBrush(Qt::yellow));
    model.item(1, 1)->setBackground(QBrush(QColor(255, 255, 1)));
    TableGridSource source(&view);
    EXPECT_TRUE(source.RowIsRed(0));
    EXPECT_FALSE(source.RowIsRed(1));
    EXPECT_FALSE(source.RowIsRed(2));
    EXPECT_TRUE(source.CellIsYellow(2, 1));
    EXPECT_FALSE(source.CellIsYellow(1, 1));
    EXPECT_FALSE(source.CellIsYellow(2, 0));
}

}  // namespace
}  // namespace orrindale::gui::test
