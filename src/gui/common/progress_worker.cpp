#include "gui/common/progress_worker.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <thread>

namespace orrindale::gui {

bool RunWithProgress(QProgressDialog& progress, const std::atomic<int>& percent,
                     const std::function<void()>& work, const std::function<void()>& cancel) {
    std::atomic<bool> done{false};
    bool cancelled = false;
    std::exception_ptr error;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done.load())
            loop.quit();
        else if (!cancelled)  // a value set after a cancel would show the dialog again
            progress.setValue(percent.load(std::memory_order_relaxed));
    });
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        cancel();
    });
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done.store(true);
    });
    progress.show();
    poll.start(30);
    loop.exec();
    worker.join();
    // Closing the dialog reports a cancel of its own: it no longer counts.
    progress.disconnect(&loop);
    progress.close();
    if (error) std::rethrow_exception(error);
    return !cancelled;
}

}  // namespace orrindale::gui
