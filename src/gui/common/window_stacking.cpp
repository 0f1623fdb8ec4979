/*
 * An application-wide event filter watches modal top-level windows as they show and hide. When one
 * shows, ModalShown clears the stays-on-top flag of every other visible window that had it,
 * records those windows in steppedBack_ as guarded pointers, and queues a raise and activate of
 * the modal window. When a modal window hides, RestoreWhenNoModal runs on a later event loop turn.
 * If no visible modal window is left by then, it gives the recorded windows their flag back and
 * empties the list. ShowCentredOnce is a separate helper that places a window on its first show
 * only.
 */
#include "gui/common/window_stacking.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace orrindale::gui {

namespace {

bool IsModalWindow(const QWidget* widget) {
    return widget->isWindow() && widget->windowModality() != Qt::NonModal;
}

void SetOnTop(QWidget* widget, bool on) {
    QWindow* window = widget->windowHandle();
    if (!window) return;
    Qt::WindowFlags flags = window->flags();
    // Returning early when the flag already matches avoids a setFlags call on a window that is
    // already at the wanted level.
    if (flags.testFlag(Qt::WindowStaysOnTopHint) == on) return;
    window->setFlags(on ? flags | Qt::WindowStaysOnTopHint : flags & ~Qt::WindowStaysOnTopHint);
}

}  // namespace

void ModalWindowStacking::Install() {
    // Looking for an existing direct child makes a second Install do nothing; the filter is
    // parented to qApp, so the application owns and deletes it.
    if (!qApp || qApp->findChild<ModalWindowStacking*>(QString(), Qt::FindDirectChildrenOnly)) return;
    qApp->installEventFilter(new ModalWindowStacking(qApp));
}

bool ModalWindowStacking::KeptOnTop(const QWidget* window) {
    QWindow* handle = window->windowHandle();
    return handle ? handle->flags().testFlag(Qt::WindowStaysOnTopHint)
                  : window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool ModalWindowStacking::eventFilter(QObject* watched, QEvent* event) {
    QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (IsModalWindow(widget)) {
            if (type == QEvent::Show)
                ModalShown(widget);
            else
                // The window is still counted as the modal one while it hides.
                QTimer::singleShot(0, this, &ModalWindowStacking::RestoreWhenNoModal);
        }
    }
    // Events are only observed, never consumed, so every widget still receives its own Show and
    // Hide.
    return QObject::eventFilter(watched, event);
}

void ModalWindowStacking::ModalShown(QWidget* modal) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == modal || !window->isVisible() || !KeptOnTop(window)) continue;
        SetOnTop(window, false);
        steppedBack_.emplace_back(window);
    }
    // In front and with the focus, also where the window manager would place it behind.
    QPointer<QWidget> shown(modal);
    QTimer::singleShot(0, this, [shown] {
        if (!shown || !shown->isVisible()) return;
        shown->raise();
        shown->activateWindow();
    });
}

void ModalWindowStacking::RestoreWhenNoModal() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && IsModalWindow(window)) return;
    // std::exchange empties steppedBack_ before the loop, so the next modal window starts a fresh
    // list. Windows deleted meanwhile are null QPointers and are skipped. SetOnTop changed only
    // the QWindow flags, so the widget's own windowFlags still show whether the window is meant to
    // stay on top.
    for (const QPointer<QWidget>& window : std::exchange(steppedBack_, {}))
        if (window && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) SetOnTop(window, true);
}

void ShowCentredOnce(QWidget* window, QWidget* mainWindow, bool& placed) {
    if (!placed && mainWindow) {
        QRect frame = mainWindow->frameGeometry();
        // Example: a main frame centred at (500,400) and a 200×100 window put the window's corner
        // at (400,350).
        window->move(frame.center() - QPoint(window->width() / 2, window->height() / 2));
        placed = true;
    }
    window->show();
    window->raise();
}

}  // namespace orrindale::gui
