/*
 * Shared fixture and helpers for the GUI tests: demo data paths, builders for small ACES
 * documents, and WindowTest. WindowTest creates and shows a MainWindow with its own settings
 * folder and keeps a fatal model tester on its grid model. It also loads files and waits for them,
 * triggers actions by name and reads model columns. WithModal and WaitFor keep the event loop
 * running while a test waits for modal windows or for a condition.
 */
#include "gui_test_support.h"

#include "gui/window/grid_model.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace orrindale::gui::test {

std::filesystem::path DemoVcdb() {
    return orrindale::test::BinaryDir() / "demo" / "vcdb.mdb";
}
std::filesystem::path DemoPcdb() {
    return orrindale::test::BinaryDir() / "demo" / "pcdb.mdb";
}
std::filesystem::path SampleXml() {
    return orrindale::test::SourceDir() / "demo" / "sample.xml";
}
QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// With an empty headerItems no Header element is written; the root always carries version 4.2.
std::string AcesDocument(const std::string& body, const std::string& headerItems) {
    std::string header = headerItems.empty() ? "" : "<Header>" + headerItems + "</Header>\n";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ACES version=\"4.2\">\n" + header + body +
           "</ACES>\n";
}

// NumberedApps(2) gives two App lines with ids 1 and 2 and parts P1 and P2. A baseVehicle of 0
// leaves out the BaseVehicle element.
std::string NumberedApps(int n, int baseVehicle) {
    std::string body;
    for (int i = 1; i <= n; ++i) {
        body += "<App action=\"A\" id=\"" + std::to_string(i) + "\">";
        if (baseVehicle) body += "<BaseVehicle id=\"" + std::to_string(baseVehicle) + "\"/>";
        body += "<Qty>1</Qty><PartType id=\"1684\"/><Part>P" + std::to_string(i) + "</Part></App>\n";
    }
    return body;
}

// Members are destroyed in reverse order, so the window and its model would go before the tester.
// Resetting the tester first stops it from watching a model that is being destroyed.
void WindowTest::TearDown() {
    tester.reset();
    if (window) {
        window->close();
        window.reset();
    }
}

MainWindow& WindowTest::Open(bool withDatabases, const QString& file) {
    StartupOptions options;
    options.settingsFolder = Q(dir.path());
    if (withDatabases) {
        options.vcdb = Q(DemoVcdb());
        options.pcdb = Q(DemoPcdb());
    }
    options.file = file;
    return Open(options);
}

MainWindow& WindowTest::Open(const StartupOptions& options) {
    // For the same reason, when a test opens another window, the old tester is dropped before the
    // old window is replaced.
    tester.reset();
    window = std::make_unique<MainWindow>(options);
    tester = std::make_unique<QAbstractItemModelTester>(
        window->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    window->resize(1000, 600);
    window->show();
    // Waiting until the window is exposed lets the tests paint and grab pixels from it.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    return *window;
}

bool WindowTest::Load(const QString& file) {
    // The spy is made before LoadFile so a load that finishes during the call is still caught. If
    // the window is not loading and nothing was signalled, the load never started.
    QSignalSpy finished(window.get(), &MainWindow::loadFinished);
    window->LoadFile(file);
    if (!window->IsLoading() && finished.isEmpty()) return false;  // refused before it started
    if (finished.isEmpty() && !finished.wait(30000)) {
        ADD_FAILURE() << "the load did not end";
        return false;
    }
    // The first argument of the first loadFinished signal is the success flag.
    return finished.first().at(0).toBool();
}

void WindowTest::Trigger(const char* name) {
    QAction* action = window->Action(name);
    ASSERT_NE(action, nullptr) << name;
    ASSERT_TRUE(action->isEnabled()) << name << " is disabled";
    action->trigger();
}

bool WindowTest::Enabled(const char* name) const {
    QAction* action = window->Action(name);
    EXPECT_NE(action, nullptr) << name;
    return action && action->isEnabled();
}

// On a missing heading the test is marked failed but 0 is returned, so the caller carries on with
// column 0.
int WindowTest::Column(const char* heading) const {
    for (int c = 0; c < window->Model()->columnCount(); ++c)
        if (window->Model()->headerData(c, Qt::Horizontal).toString() == QLatin1String(heading)) return c;
    ADD_FAILURE() << "no column " << heading;
    return 0;
}

QStringList WindowTest::ColumnTexts(int column) const {
    QStringList texts;
    for (int r = 0; r < window->Model()->rowCount(); ++r) texts << window->Model()->CellText(r, column);
    return texts;
}

// The timer polls every 5 ms, but it only fires while the action runs an event loop, as a modal
// dialog's exec does. A modal widget different from the last one seen goes to the next handler,
// and any extra one is rejected. One left open over 5 s is rejected and forgotten, so a later
// window counts afresh.
int WithModal(const std::function<void()>& action, std::vector<std::function<void(QWidget*)>> handlers) {
    int handled = 0;
    // Guarded: a window shown after the previous one was destroyed may reuse its address (two
    // dialogs on the stack of one function), and must still count as a new window.
    QPointer<QWidget> current;
    QElapsedTimer shown;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            current = nullptr;
            return;
        }
        if (modal != current.data()) {
            current = modal;
            shown.start();
            if (handled < static_cast<int>(handlers.size())) {
                auto handler = handlers[static_cast<std::size_t>(handled++)];
                handler(modal);
            } else {
                ADD_FAILURE() << "unexpected modal window " << modal->objectName().toStdString();
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            }
        } else if (shown.elapsed() > 5000) {
            ADD_FAILURE() << "modal window " << modal->objectName().toStdString() << " was left open";
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            current = nullptr;
        }
    });
    timer.start();
    action();
    timer.stop();
    return handled;
}

// Each qWait processes events for 5 ms. done() is checked once more at the end, so a condition met
// right at the timeout still counts.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) QTest::qWait(5);
    return done();
}

}  // namespace orrindale::gui::test
