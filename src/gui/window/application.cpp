#include "gui/window/application.h"

#include <QStyle>
#include <QStyleFactory>
#include <cstdio>

#include "core/settings/settings_file.h"
#include "core/util/output_file.h"
#include "gui/common/icons.h"
#include "gui/common/window_stacking.h"
#include "gui/dialogs/dialog_service.h"

namespace orrindale::gui {

void SetupApplication() {
    // Also when the desktop logs out (SIGTERM): an export or a save in progress leaves nothing.
    RemoveTemporaryFilesOnTermination();
    QApplication::setApplicationName(QStringLiteral("Orrindale"));
    // No display name: the window system would add it to every title, after our own.
    QApplication::setOrganizationName(QStringLiteral("Kestrin Group LLC"));
    // Wayland and desktops match the window to its desktop entry (and icon) by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(SettingsFile::kApplicationId));
    QApplication::setWindowIcon(AppIcon());
    // Qt's old Windows look is what a desktop without a platform theme gets; Fusion is better.
    QString style = QApplication::style() ? QApplication::style()->name() : QString();
    if (style.isEmpty() || style.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ModalWindowStacking::Install();
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    SetupApplication();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        Dialogs().ShowError(activeWindow(), QString::fromUtf8(e.what()));
    } catch (...) {
        std::fputs("orrindale: unknown error in an event handler\n", stderr);
    }
    return false;
}

}  // namespace orrindale::gui
