/*
 * Tests file loading in the main window. Rows can be browsed while the background load runs, and
 * the user can cancel it with a status bar click or Escape. The tests also cover progress steps,
 * error windows and failure messages, the VCDB date warning, and what a second load resets. They
 * write small generated ACES files into the test's folder and follow each load through the
 * loadFinished and loadProgress signals. ModelTesterFailures counts warnings from a warning-mode
 * model tester and reports each one as a test failure.
 */
#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QPalette>
#include <QTest>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "core/view/view_controller.h"
#include "gui/dialogs/aux_dialogs.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/status_bar.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

class LoadTest : public WindowTest {};

// Counts the failures QAbstractItemModelTester reports as warnings.
class ModelTesterFailures {
  public:
    // The handler is a plain function, so the count is static and shared by all instances. The
    // constructor resets it and the destructor restores the previous handler, so only one instance
    // should be alive at a time.
    ModelTesterFailures() {
        previous_ = qInstallMessageHandler(&Handler);
        count_ = 0;
    }
    ~ModelTesterFailures() { qInstallMessageHandler(previous_); }
    int Count() const { return count_; }

  private:
    static void Handler(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Only warnings and worse that contain "FAIL" are counted; other messages are not passed
        // on to the previous handler.
        if (type >= QtWarningMsg && message.contains(QLatin1String("FAIL"))) {
            ++count_;
            ADD_FAILURE() << message.toStdString();
        }
    }
    static inline int count_ = 0;
    QtMessageHandler previous_;
};

// How the user stops a load.
enum class CancelBy { StatusBarClick, EscapeKey };

void PrintTo(CancelBy by, std::ostream* os) {
    *os << (by == CancelBy::StatusBarClick ? "StatusBarClick" : "EscapeKey");
}

class CancelTest : public LoadTest, public ::testing::WithParamInterface<CancelBy> {};

// The loading thread is held at the 150th application until the user has cancelled, so the
// test knows how much of the file exists when the cancel arrives.
TEST_P(CancelTest, CancellingShowsTheRowsReadSoFarWhileTheFirstRowsCouldBeBrowsed) {
    Open();
    ModelTesterFailures failures;
    QAbstractItemModelTester tester(window->Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    auto file = dir.Write("apps.xml", AcesDocument(NumberedApps(200)));
    DataProvider& provider = window->Provider();
    // The GUI thread fulfils the promise after cancelling. The loading thread waits on the shared
    // future for at most 20 s, so a cancel that never arrives cannot hang the test.
    std::promise<void> cancelled;
    std::shared_future<void> released = cancelled.get_future().share();
    bool held = false;  // loading thread only
    auto original = provider.GetProgressFunction();
    // The wrapper still calls the original function so the window keeps getting progress. held
    // makes it wait only once, at the 150th application.
    provider.SetProgressFunction([&, original, released](std::int64_t position, std::int64_t total) {
        original(position, total);
        if (!held && provider.Count() == 150) {
            held = true;
            released.wait_for(std::chrono::seconds(20));
        }
    });
    QSignalSpy finished(window.get(), &MainWindow::loadFinished);
    // With no handlers, any modal window during the load, such as an error box, fails the test and
    // leaves the count above 0.
    int modals = WithModal(
        [&] {
            window->LoadFile(Q(file));
            // The first hundred rows are shown, and can be read, while the file still loads.
            ASSERT_TRUE(WaitFor([&] { return window->Model()->rowCount() >= 100; }));
            EXPECT_TRUE(window->IsLoading());
            EXPECT_EQ(window->Model()->CellText(99, Column("App")).toStdString(), "100");
            EXPECT_EQ(window->Model()->CellText(0, Column("Part Number")).toStdString(), "P1");
            EXPECT_TRUE(window->Status()->PanelText(3).startsWith(" Loading... ("));
            EXPECT_TRUE(window->Status()->PanelText(3).endsWith("%)     [Click to Cancel]"));
            EXPECT_FALSE(window->Action("alOpenFileToView")->isEnabled());
            EXPECT_FALSE(window->Action("alFind")->isEnabled());
            if (GetParam() == CancelBy::StatusBarClick) {
                QTest::mouseClick(window->Status()->Panel(3), Qt::LeftButton);
            } else {
                window->activateWindow();
                QTest::keyClick(window.get(), Qt::Key_Escape);
            }
            // The loader is released only after the cancel has been sent, so the cancel arrives
            // while it is held at the 150th application.
            cancelled.set_value();
            ASSERT_TRUE(finished.wait(20000));
        },
        {});
    // The wrapper captures locals of this test, so the original function is put back before
    // anything else can call it.
    provider.SetProgressFunction(original);
    EXPECT_EQ(modals, 0) << "no error window after a cancelled load";
    // A cancelled load still reports success and keeps the rows read so far: at least the 150 of
    // the hold, and fewer than all 200.
    EXPECT_TRUE(finished.first().at(0).toBool());
    int rows = provider.Count();
    EXPECT_GE(rows, 150);
    EXPECT_LT(rows, 200);
    EXPECT_EQ(window->Model()->rowCount(), rows);
    // The row count panel matches RowCountText, the loading panel is empty, no message was shown
    // and Find is enabled again.
    EXPECT_EQ(window->Status()->PanelText(0), RowCountText(rows, false));
    EXPECT_EQ(window->Status()->PanelText(3).toStdString(), "");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(window->Action("alFind")->isEnabled());
    EXPECT_EQ(failures.Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Both, CancelTest, ::testing::Values(CancelBy::StatusBarClick, CancelBy::EscapeKey),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

TEST_F(LoadTest, ProgressIsReportedInStepsAndTheModelStaysConsistent) {
    Open();
    ModelTesterFailures failures;
    QAbstractItemModelTester tester(window->Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // With 20000 applications, every progress value reported must be a multiple of 5. The last row
    // must read P20000.
    auto file = dir.Write("many.xml", AcesDocument(NumberedApps(20000)));
    QSignalSpy progress(window.get(), &MainWindow::loadProgress);
    ASSERT_TRUE(Load(file));
    ASSERT_GE(progress.count(), 1);
    // Each recorded emission's first argument is the progress value.
    for (const QList<QVariant>& step : progress) EXPECT_EQ(step.at(0).toInt() % 5, 0);
    EXPECT_EQ(window->Model()->rowCount(), 20000);
    EXPECT_EQ(window->Model()->CellText(19999, Column("Part Number")).toStdString(), "P20000");
    // A second load replaces the first.
    ASSERT_TRUE(Load(SampleXml()));
    EXPECT_EQ(window->Model()->rowCount(), 65);
    EXPECT_EQ(failures.Count(), 0);
}

// One file the load must fail on, with the text its error message must contain.
struct BadFile {
    const char* name;
    std::string content;  // empty: the file does not exist
    const char* expected;
};

void PrintTo(const BadFile& f, std::ostream* os) {
    *os << f.name;
}

class LoadFailureTest : public LoadTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(LoadFailureTest, IsReportedAndTheWindowStaysUsable) {
    Open();
    // The sample is loaded first so the test can see the failed load drop it. Afterwards the
    // caption names the failed file, nothing is still loading, the model is not ahead of the
    // provider, Open is enabled and a further load succeeds.
    ASSERT_TRUE(Load(SampleXml()));
    std::filesystem::path file = dir.path() / GetParam().name;
    if (!GetParam().content.empty()) dir.Write(GetParam().name, GetParam().content);
    EXPECT_FALSE(Load(file));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, DialogService::Icon::Critical);
    EXPECT_TRUE(dialogs.messages[0].text.contains(GetParam().name)) << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.messages[0].text.contains(GetParam().expected))
        << dialogs.messages[0].text.toStdString();
    // The previous file is gone and the caption names the new one; nothing is left half-done.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orrindale - ") + GetParam().name);
    EXPECT_FALSE(window->IsLoading());
    EXPECT_EQ(window->Status()->PanelText(3).toStdString(), "");
    EXPECT_LE(window->Model()->rowCount(), window->Provider().Count());
    EXPECT_TRUE(window->Action("alOpenFileToView")->isEnabled());
    ASSERT_TRUE(Load(SampleXml()));
    EXPECT_EQ(window->Model()->rowCount(), 65);
}

// Applications 1 to 3 are ordinary; application 4 carries 140 Note items. The load must refuse the
// file with a message containing "more than".
std::string TooManyItems() {
    std::string items;
    for (int i = 0; i < 140; ++i) items += "<Note>n" + std::to_string(i) + "</Note>";
    return AcesDocument(NumberedApps(3) + "<App action=\"A\" id=\"4\">" + items + "</App>\n");
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailureTest,
                         ::testing::Values(BadFile{"missing.xml", "", "Cannot open"},
                                           BadFile{"huge-record.xml", TooManyItems(), "more than"}),
                         [](const auto& info) {
                             return std::string(info.param.content.empty() ? "Missing" : "TooManyItems");
                         });

TEST_F(LoadTest, ErrorLinesOfTheFileAreShownAfterTheLoad) {
    Open();
    // The unknown Gizmo element gives one line in the XML Errors window after the load, and both
    // applications are still loaded.
    auto file = dir.Write("unknown.xml",
                          AcesDocument("<App action=\"A\" id=\"1\"><Part>X1</Part><Gizmo>1</Gizmo></App>\n"
                                       "<App action=\"A\" id=\"2\"><Part>X2</Part></App>\n"));
    QString shown;
    int modals = WithModal([&] { EXPECT_TRUE(Load(file)); }, {[&](QWidget* modal) {
                               auto* errors = qobject_cast<ErrorsDialog*>(modal);
                               ASSERT_NE(errors, nullptr);
                               EXPECT_EQ(errors->windowTitle().toStdString(), "XML Errors");
                               shown = errors->Text();
                               errors->accept();
                           }});
    EXPECT_EQ(modals, 1);
    EXPECT_EQ(shown.split('\n').size(), 1) << shown.toStdString();
    EXPECT_TRUE(shown.contains("Gizmo")) << shown.toStdString();
    EXPECT_EQ(window->Model()->rowCount(), 2);

    // A file without errors shows no error window.
    EXPECT_EQ(WithModal([&] { EXPECT_TRUE(Load(SampleXml())); }, {}), 0);
}

struct VersionCase {
    const char* fileDate;
    bool mismatch;
    const char* element;  // the header element that carries the date
    const char* name;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << c.element << " " << c.fileDate;
}

class VersionTest : public LoadTest, public ::testing::WithParamInterface<VersionCase> {};

// The file's date goes in the header element named by the case. The panel shows 2024-09-27 in
// every case. Only when the file's date differs does it add " !", red text and a tooltip naming
// the file's date. The cases use three spellings of the element name.
TEST_P(VersionTest, VcdbPanelWarnsWhenTheFileWasMadeForAnotherVcdb) {
    Open();
    std::string element = GetParam().element;
    std::string header = "<" + element + ">" + GetParam().fileDate + "</" + element + ">";
    auto file = dir.Write("dated.xml", AcesDocument(NumberedApps(2), header));
    ASSERT_TRUE(Load(file));
    StatusBar* status = window->Status();
    EXPECT_EQ(window->VersionMismatch(), GetParam().mismatch);
    EXPECT_EQ(status->VersionWarning(), GetParam().mismatch);
    QColor text = status->Panel(1)->palette().color(QPalette::WindowText);
    if (GetParam().mismatch) {
        EXPECT_EQ(status->PanelText(1).toStdString(), " v: 2024-09-27 !");
        EXPECT_EQ(text, QColor(Qt::red));
        EXPECT_EQ(status->Panel(1)->toolTip().toStdString(),
                  std::string("File VCDB Version Date is ") + GetParam().fileDate);
    } else {
        EXPECT_EQ(status->PanelText(1).toStdString(), " v: 2024-09-27");
        EXPECT_NE(text, QColor(Qt::red));
        EXPECT_TRUE(status->Panel(1)->toolTip().isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Dates, VersionTest,
                         ::testing::Values(VersionCase{"2024-09-27", false, "VcdbVersionDate", "Same"},
                                           VersionCase{"2023-01-01", true, "VcdbVersionDate", "Different"},
                                           VersionCase{"2024-09-27", false, "VCdbPublicationDate", "Same50"},
                                           VersionCase{"2023-01-01", true, "VcdbPublicationDate",
                                                       "Different50"}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a dated file, an undated one must clear the provider's date, and the tooltip must not
// mention the old one.
TEST_F(LoadTest, ASecondFileNeverShowsTheFirstFilesVersionDate) {
    Open();
    ASSERT_TRUE(Load(dir.Write(
        "old.xml", AcesDocument(NumberedApps(2), "<VcdbVersionDate>2023-01-01</VcdbVersionDate>"))));
    EXPECT_TRUE(window->VersionMismatch());
    ASSERT_TRUE(Load(dir.Write("undated.xml", AcesDocument(NumberedApps(2), ""))));
    EXPECT_EQ(window->Provider().VcdbVersionDate(), "");
    EXPECT_FALSE(window->Status()->Panel(1)->toolTip().contains("2023-01-01"));
}

// A new load, even of the same file, turns hiding of empty columns off and shows every column
// again.
TEST_F(LoadTest, ASecondLoadSwitchesHideEmptyColumnsOffAndShowsEveryColumn) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    Trigger("alToggleEmptyColumns");
    int hidden = 0;
    for (int c = 0; c < window->Model()->columnCount(); ++c) hidden += window->Grid()->isColumnHidden(c);
    ASSERT_GT(hidden, 0);
    ASSERT_TRUE(Load(SampleXml()));
    EXPECT_FALSE(window->Action("alToggleEmptyColumns")->isChecked());
    for (int c = 0; c < window->Model()->columnCount(); ++c)
        EXPECT_FALSE(window->Grid()->isColumnHidden(c)) << c;
}

}  // namespace
}  // namespace orrindale::gui::test
