#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace orrindale::gui {

// Keeps every modal window of the program in front: while one is open, the program's windows
// that stay on top (the row viewer) step back to the normal level, and the modal window is
// raised and takes the focus. A window that stays on top would otherwise cover a modal dialog
// that blocks everything else, and the program would look frozen. Once the last modal window
// closes, the windows that stepped back stay on top again.
class ModalWindowStacking : public QObject {
    Q_OBJECT

  public:
    // Installs one watcher on the application (again: nothing more happens).
    static void Install();

    // Whether the window stays on top now (stepping back aside), as the window system is told.
    static bool KeptOnTop(const QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    using QObject::QObject;
    void ModalShown(QWidget* modal);
    void RestoreWhenNoModal();

    std::vector<QPointer<QWidget>> steppedBack_;
};

// Shows window and raises it. The first time (placed false) it is first centred over mainWindow
// and placed set; afterwards it keeps wherever the user moved it.
void ShowCentredOnce(QWidget* window, QWidget* mainWindow, bool& placed);

}  // namespace orrindale::gui
