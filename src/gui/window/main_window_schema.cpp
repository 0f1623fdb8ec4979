// The main window's validation of the open file against the XML schema of its ACES version.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <thread>

#include "core/aces/schema_validator.h"
#include "core/settings/app_settings.h"
#include "gui/common/progress_worker.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/dialogs/schema_problems_window.h"
#include "gui/window/main_window.h"

namespace orrindale::gui {

void MainWindow::validateAgainstSchema() {
    if (loading_ || provider_->FileName().empty()) return;
    const std::string folder = settings_->SchemaFolder();
    if (folder.empty()) {
        Dialogs().ShowMessage(this,
                              QStringLiteral("No schema folder is set. Choose the folder that holds your "
                                             "ACES schema files (.xsd) as \"Schema Folder\" in Settings."));
        return;
    }
    // Errors (no schema for the file's version, a schema that cannot be read) reach Guard's
    // message box; they name the folder or file.
    const std::string file = provider_->FileName();
    SchemaValidator validator(ChooseSchema(folder, file));
    std::optional<SchemaValidationResult> result = RunSchemaValidation(validator, file);
    if (!result) return;  // cancelled
    if (!schemaProblems_) schemaProblems_ = new SchemaProblemsWindow(this);
    schemaProblems_->SetResult(ToQ(file), *result);
    schemaProblems_->show();
    schemaProblems_->raise();
    schemaProblems_->activateWindow();
}

std::optional<SchemaValidationResult> MainWindow::RunSchemaValidation(SchemaValidator& validator,
                                                                      const std::string& file) {
    // The validation reads the file again on a thread of its own while a modal progress dialog,
    // which accepts only its cancel button, keeps the window painting.
    QProgressDialog progress(
        QStringLiteral("Validating %1 against %2...")
            .arg(QFileInfo(ToQ(file)).fileName(), QFileInfo(ToQ(validator.SchemaPath())).fileName()),
        QStringLiteral("Cancel"), 0, 100, this);
    progress.setObjectName(QStringLiteral("dlgSchemaValidation"));
    progress.setWindowTitle(QStringLiteral("Validate Against Schema"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    std::atomic<int> percent{0};
    SchemaValidationResult result;
    validator.SetProgressFunction([&percent](std::int64_t position, std::int64_t total) {
        if (total > 0) percent.store(static_cast<int>(position * 100 / total), std::memory_order_relaxed);
    });
    bool finished = false;
    try {
        finished = RunWithProgress(
            progress, percent, [&] { result = validator.Validate(file); }, [&] { validator.Cancel(); });
    } catch (...) {
        validator.SetProgressFunction(nullptr);
        throw;
    }
    validator.SetProgressFunction(nullptr);
    if (!finished || result.cancelled) return std::nullopt;
    return result;
}

}  // namespace orrindale::gui
