#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QString>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/dialogs/dialog_service.h"
#include "gui/window/main_window.h"
#include "support/test_support.h"

namespace orrindale::gui::test {

using orrindale::test::TempDir;

std::filesystem::path DemoVcdb();
std::filesystem::path DemoPcdb();
std::filesystem::path SampleXml();
QString Q(const std::filesystem::path& path);

// A minimal ACES document around body; header goes inside a Header element when not empty.
std::string AcesDocument(const std::string& body, const std::string& headerItems = "");
// n applications with ids 1..n and part numbers P1..Pn on base vehicle baseVehicle.
std::string NumberedApps(int n, int baseVehicle = 0);

// What one test needs: a settings folder of its own, scripted dialogs and a main window.
class WindowTest : public ::testing::Test {
  protected:
    void TearDown() override;

    // Creates and shows the window; the databases are the demo ones unless told otherwise.
    MainWindow& Open(bool withDatabases = true, const QString& file = QString());
    // Creates and shows the window with options of the test's own.
    MainWindow& Open(const StartupOptions& options);
    // Loads a file and waits until the load is over; true when it succeeded.
    bool Load(const QString& file);
    bool Load(const std::filesystem::path& file) { return Load(Q(file)); }
    // Triggers an action as the menu would.
    void Trigger(const char* name);
    bool Enabled(const char* name) const;
    // The model column (0-based) of a heading.
    int Column(const char* heading) const;
    // Every cell text of a model column, row by row.
    QStringList ColumnTexts(int column) const;

    TempDir dir;
    ScriptedDialogService dialogs;
    // Checks the grid's model through every change a test makes.
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<ScopedDialogService> scope = std::make_unique<ScopedDialogService>(dialogs);
    std::unique_ptr<MainWindow> window;
};

// Runs action; each modal window that opens meanwhile is given to the next handler, which must
// close it. A handler that leaves its window open, or a modal window without a handler, fails
// the test and is closed after a few seconds. Returns the number of modal windows handled.
int WithModal(const std::function<void()>& action, std::vector<std::function<void(QWidget*)>> handlers);

// Spins the event loop until done() or the timeout; returns done().
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace orrindale::gui::test
