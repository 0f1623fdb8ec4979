// The main window's comparison with another file: File > Compare With… and Close Comparison.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <thread>

#include "core/compare/comparison_display.h"
#include "core/compare/file_comparison.h"
#include "core/settings/app_settings.h"
#include "core/view/view_controller.h"
#include "gui/common/progress_worker.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/compare_dialog.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/main_window.h"
#include "gui/window/status_bar.h"

namespace orrindale::gui {

// File > Compare With… does nothing while a load runs or no file is open. The other file is
// loaded, checked for errors and compared. The grid then shows the comparison's rows.
// CompareDialog's Swapped() decides which of the two files counts as the old one.
void MainWindow::compareWith() {
    if (loading_ || provider_->FileName().empty()) return;
    QString file =
        Dialogs().GetOpenFileName(this, QStringLiteral("Select ACES file to compare with"),
                                  ToQ(settings_->TextFilePath()), QString::fromLatin1(kAcesFileFilter));
    if (!file.isEmpty()) file = ChooseArchiveMember(file);
    if (file.isEmpty()) return;
    CompareDialog dialog(ToQ(provider_->FileName()), file, this);
    if (dialog.exec() != QDialog::Accepted) return;

    auto other = std::make_unique<DataProvider>();
    // The other file reads with the same include-only-apps setting as the open one, so both sides
    // hold the same kind of records.
    other->SetIncludeOnlyApps(provider_->IncludeOnlyApps());
    // A cancelled load returns here, and `other` is discarded with whatever it read.
    if (!LoadComparedFile(*other, file)) return;
    if (!other->Errors().empty()) {
        QStringList lines;
        for (const std::string& line : other->Errors()) {
            // At most the first 10 errors are listed in the warning.
            if (lines.size() == 10) break;
            lines << ToQ(line);
        }
        Dialogs().MessageBox(this, DialogService::Icon::Warning,
                             QStringLiteral("\"%1\" has errors; it is compared as far as it was read:\n\n")
                                     .arg(QDir::toNativeSeparators(file)) +
                                 lines.join(QLatin1Char('\n')),
                             QMessageBox::Ok, QMessageBox::Ok);
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor at every exit from the function, including an exception
    // from the comparison.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restoreCursor;
    // Any earlier comparison is dropped first, with its compared file, so the new comparison is
    // built against the plain grid.
    ReturnToPlainGrid();
    // Not swapped: the open file is the old side and the chosen file the new side. Swapped: the
    // reverse.
    const bool openIsOld = !dialog.Swapped();
    const DataProvider& oldFile = openIsOld ? *provider_ : *other;
    const DataProvider& newFile = openIsOld ? *other : *provider_;
    FileComparison comparison(oldFile, newFile);

    if (filterOn_) CancelFilter();
    model_->SetRowCount(0);
    // comparedFile_ takes ownership of the other file. The moved pointer keeps the same object, so
    // oldFile and newFile stay valid. comparison_ is declared after comparedFile_, so the display
    // is destroyed before the file it references.
    comparedFile_ = std::move(other);
    comparison_ = std::make_unique<ComparisonDisplay>(*provider_, *controller_, oldFile, newFile, comparison);
    model_->SetStruckTest(
        [this](const AppObject& record) { return comparison_ && comparison_->IsRemoved(record); });
    SetupGridColumns();
    model_->SetRowCount(provider_->Count());
    if (model_->rowCount() > 0) grid_->SetCurrentDataRow(1);
    if (hideEmptyColumns_) ApplyHideEmptyColumns();
    // The leading space separates the summary from the panel's edge, as in the row count text.
    comparisonPanel_->setText(QLatin1Char(' ') + ToQ(comparison_->Summary()));
    comparisonPanel_->setToolTip(
        QStringLiteral("Compared with %1: %2 added, %3 removed, %4 changed, %5 unchanged")
            .arg(QFileInfo(file).fileName())
            .arg(comparison.Counts().Added)
            .arg(comparison.Counts().Removed)
            .arg(comparison.Counts().Changed)
            .arg(comparison.Counts().Unchanged));
    comparisonPanel_->show();
    setWindowTitle(QString::fromLatin1(kProductName) + QStringLiteral(" - ") +
                   QFileInfo(ToQ(oldFile.FileName())).fileName() + QStringLiteral(" \u2192 ") +
                   QFileInfo(ToQ(newFile.FileName())).fileName());
    UpdateRowCountPanel();
}

void MainWindow::closeComparison() {
    ReturnToPlainGrid();
}

// Does nothing when no comparison is shown. The row count is zeroed and the struck test cleared
// before the comparison is destroyed, so the model never calls into a destroyed ComparisonDisplay.
void MainWindow::ReturnToPlainGrid() {
    if (!comparison_) return;
    if (filterOn_) CancelFilter();
    model_->SetRowCount(0);
    model_->SetStruckTest(nullptr);
    comparison_.reset();  // the grid's own rows, order and columns come back
    // The compared file goes only after the display that referenced it.
    comparedFile_.reset();
    SetupGridColumns();
    model_->SetRowCount(provider_->Count());
    if (model_->rowCount() > 0) grid_->SetCurrentDataRow(1);
    if (hideEmptyColumns_) ApplyHideEmptyColumns();
    comparisonPanel_->hide();
    comparisonPanel_->clear();
    setWindowTitle(QString::fromLatin1(kProductName) + QStringLiteral(" - ") + currentFileName_);
    UpdateRowCountPanel();
}

bool MainWindow::LoadComparedFile(DataProvider& file, const QString& fileName) {
    // The other file loads on a thread of its own while a modal progress dialog, which accepts
    // only its cancel button, keeps the window painting.
    QProgressDialog progress(QStringLiteral("Loading %1...").arg(QFileInfo(fileName).fileName()),
                             QStringLiteral("Cancel"), 0, 100, this);
    progress.setObjectName(QStringLiteral("dlgCompareLoad"));
    progress.setWindowTitle(QStringLiteral("Compare"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    std::atomic<int> percent{0};
    // Runs on the loading thread, hence the atomic. For example, position 512 of total 2048 gives
    // 25. A total of 0 leaves the last percentage.
    file.SetProgressFunction([&percent](std::int64_t position, std::int64_t total) {
        if (total > 0) percent.store(static_cast<int>(position * 100 / total), std::memory_order_relaxed);
    });
    const std::string name = ToStd(fileName);
    bool finished = false;
    try {
        // RunWithProgress yields false when the user cancelled. The cancel callback asks the load
        // to stop.
        finished = RunWithProgress(
            progress, percent, [&] { file.Load(name); }, [&] { file.Cancel(); });
    } catch (...) {
        // The callback captures the local `percent` by reference, so it is removed before the
        // exception leaves this frame.
        file.SetProgressFunction(nullptr);
        throw;
    }
    file.SetProgressFunction(nullptr);
    return finished;
}

}  // namespace orrindale::gui
