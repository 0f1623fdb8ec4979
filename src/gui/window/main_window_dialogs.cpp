// The main window's export and settings commands.

#include "core/refdb/lookup_value.h"
#include "core/settings/app_settings.h"
#include "core/view/view_controller.h"
#include "gui/common/qt_text.h"
#include "gui/dialogs/dialog_service.h"
#include "gui/dialogs/export_dialog.h"
#include "gui/dialogs/settings_dialog.h"
#include "gui/window/app_grid_export.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/main_window.h"

namespace orrindale::gui {

void MainWindow::exportGrid() {
    ExportDialog dialog(this);
    // The export is named after the XML file itself: a member's own name, a .gz without ".gz".
    QString xmlName = currentFileName_.section(QLatin1Char(':'), -1).section(QLatin1Char('/'), -1);
    if (xmlName.endsWith(QStringLiteral(".gz"), Qt::CaseInsensitive)) xmlName.chop(3);
    dialog.SetFileName(xmlName);
    dialog.SetRefsEnabled(controller_->HasRef());
    dialog.SetRowCount(controller_->RowCount());
    if (dialog.exec() != QDialog::Accepted) return;
    // Errors reach the message box of Guard, with the window already restored.
    if (RunAppGridExport(*this, dialog)) Dialogs().ShowMessage(this, QStringLiteral("Export Completed."));
}

void MainWindow::editSettings() {
    SettingsDialog dialog(this);
    dialog.SetDialogFont(grid_->font());
    dialog.Load(*settings_);
    if (dialog.exec() != QDialog::Accepted) return;
    dialog.Store(*settings_);
    SetMissingValueFormat(settings_->MissingValueFormat());
    // Undecoded identifiers show in the new format at once: forget every row built before.
    controller_->ResetColumnData();
    ApplyGridFont(ToQ(settings_->FontName()), settings_->FontSize());
    model_->Invalidate();
    // The reading options are stored only; they take effect at the next start.
    settings_->Save();
}

}  // namespace orrindale::gui
