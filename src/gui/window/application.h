#pragma once

#include <QApplication>

namespace orrindale::gui {

// The program's application object: its names, style and icons, and the last resort for an
// error that escapes an event handler, shown in a message box so the window stays usable.
class Application : public QApplication {
    Q_OBJECT

  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Names, style and icon theme; also used by the tests' application.
void SetupApplication();

}  // namespace orrindale::gui
