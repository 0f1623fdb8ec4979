#pragma once

#include <atomic>
#include <functional>

class QProgressDialog;

namespace orrindale::gui {

// Runs work on a thread of its own while progress, a modal dialog that accepts only its cancel
// button, keeps the window painting and shows the percentage work stores in percent. The cancel
// button calls cancel (on this thread); the work is still waited for. Returns false when the user
// cancelled; rethrows what work threw.
bool RunWithProgress(QProgressDialog& progress, const std::atomic<int>& percent,
                     const std::function<void()>& work, const std::function<void()>& cancel);

}  // namespace orrindale::gui
