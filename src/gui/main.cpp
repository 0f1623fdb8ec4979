/*
 * Starts the GUI. Help and version requests are answered before the Application exists. The parsed
 * options then configure the main window, and a failed parse exits with its code.
 */
#include "gui/window/application.h"
#include "gui/window/main_window.h"
#include "gui/window/startup_options.h"

int main(int argc, char** argv) {
    if (auto status = orrindale::gui::AnswerHelpOrVersion(argc, argv)) return *status;
    orrindale::gui::Application app(argc, argv);
    int exitCode = 0;
    std::optional<orrindale::gui::StartupOptions> options =
        orrindale::gui::ParseCommandLine(QCoreApplication::arguments(), exitCode);
    if (!options) return exitCode;
    orrindale::gui::MainWindow window(*options);
    window.show();
    return QApplication::exec();
}
