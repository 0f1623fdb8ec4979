/*
 * Dialogs() returns the service installed by SetDialogService, or else a function-static
 * QtDialogService that opens real Qt dialogs. The real service builds its save dialog and font
 * dialog by hand. The save dialog can follow the chosen file type's extension, and
 * LimitedFontDialog refuses an out-of-range point size at OK; GetFont then clamps the result once
 * more. ScriptedDialogService logs each call's arguments and answers from queues taken front
 * first, giving empty or absent answers once a queue is empty, so code that goes through Dialogs()
 * can run without any window.
 */
#include "gui/dialogs/dialog_service.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QRegularExpression>

namespace orrindale::gui {

namespace {

// Null selects the real service; SetDialogService returns the previous pointer so a caller can
// restore it.
DialogService* current = nullptr;

QString Title() {
    QString name = QGuiApplication::applicationDisplayName();
    // A program without a display name still gets a non-empty box title.
    return name.isEmpty() ? QStringLiteral("Orrindale") : name;
}

}  // namespace

DialogService& Dialogs() {
    static QtDialogService real;
    return current ? *current : real;
}

DialogService* SetDialogService(DialogService* service) {
    DialogService* previous = current;
    current = service;
    return previous;
}

void DialogService::ShowMessage(QWidget* parent, const QString& text) {
    MessageBox(parent, Icon::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

void DialogService::ShowError(QWidget* parent, const QString& text) {
    MessageBox(parent, Icon::Critical, text, QMessageBox::Ok, QMessageBox::Ok);
}

// ---- Real dialogs

QString QtDialogService::GetOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                         const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString QtDialogService::GetSaveFileName(QWidget* parent, const QString& title, const QString& fileName,
                                         const QString& filter, const QString& defaultSuffix) {
    QFileDialog dialog(parent, title, fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The suffix is added only to a name typed without an extension; an empty suffix adds none.
    dialog.setDefaultSuffix(defaultSuffix);
    if (!defaultSuffix.isEmpty()) {
        // The extension added to a bare name follows the file type chosen.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& chosen) {
            // The static pattern is compiled once. Example: choosing "CSV files (*.csv)" captures
            // "csv", while "All files (*)" has no match and keeps the previous suffix.
            static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
            QRegularExpressionMatch match = pattern.match(chosen);
            if (match.hasMatch()) dialog.setDefaultSuffix(match.captured(1));
        });
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    // value(0) yields an empty QString when no file is selected, the same answer as a cancel.
    return dialog.selectedFiles().value(0);
}

QMessageBox::StandardButton QtDialogService::MessageBox(QWidget* parent, Icon icon, const QString& text,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton) {
    QMessageBox::Icon qicon = QMessageBox::Information;
    switch (icon) {
        case Icon::Information:
            qicon = QMessageBox::Information;
            break;
        case Icon::Warning:
            qicon = QMessageBox::Warning;
            break;
        case Icon::Critical:
            qicon = QMessageBox::Critical;
            break;
        case Icon::Question:
            qicon = QMessageBox::Question;
            break;
    }
    QMessageBox box(qicon, Title(), text, buttons, parent);
    box.setDefaultButton(defaultButton);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    int result = box.exec();
    // exec returns the clicked StandardButton; 0, QMessageBox::NoButton, is mapped to the default
    // button so the caller never receives NoButton.
    return result == 0 ? defaultButton : static_cast<QMessageBox::StandardButton>(result);
}

std::optional<QString> QtDialogService::InputBox(QWidget* parent, const QString& caption,
                                                 const QString& prompt, const QString& text) {
    bool ok = false;
    QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
    // A cancel yields nullopt, keeping an accepted empty text distinct from a cancel.
    if (!ok) return std::nullopt;
    return answer;
}

namespace {

// Qt's font dialog with a size range: a size outside it is refused with a message, as the
// desktop's own font dialogs do.
class LimitedFontDialog : public QFontDialog {
  public:
    LimitedFontDialog(const QFont& initial, QWidget* parent, const FontOptions& options)
        : QFontDialog(initial, parent), options_(options) {}

    void done(int result) override {
        // Both OK and Cancel end in done; returning without calling the base keeps the dialog open
        // after a refused size, while Cancel always closes it.
        if (result == QDialog::Accepted && !InRange(currentFont())) {
            // A bound of zero or less means no limit on that side, and the message then shows 1 or
            // 999 in its place. Example: minSize 6 and maxSize 0 give "between 6 and 999".
            QMessageBox::warning(this, windowTitle(),
                                 QStringLiteral("Size must be between %1 and %2 points.")
                                     .arg(options_.minSize > 0 ? options_.minSize : 1)
                                     .arg(options_.maxSize > 0 ? options_.maxSize : 999));
            return;
        }
        QFontDialog::done(result);
    }

    bool InRange(const QFont& font) const {
        // A font sized in pixels reports pointSize -1, so it passes only when minSize is not set.
        int size = font.pointSize();
        return (options_.minSize <= 0 || size >= options_.minSize) &&
               (options_.maxSize <= 0 || size <= options_.maxSize);
    }

  private:
    FontOptions options_;
};

}  // namespace

std::optional<QFont> QtDialogService::GetFont(QWidget* parent, const QFont& initial, const QString& title,
                                              const FontOptions& options) {
    LimitedFontDialog dialog(initial, parent, options);
    // An empty title keeps the dialog's own default title.
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    dialog.setOption(QFontDialog::ScalableFonts, options.scalableOnly);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QFont font = dialog.selectedFont();
    // A desktop dialog that does not take the range back still never yields a size outside it.
    if (options.minSize > 0 && font.pointSize() < options.minSize) font.setPointSize(options.minSize);
    if (options.maxSize > 0 && font.pointSize() > options.maxSize) font.setPointSize(options.maxSize);
    return font;
}

// ---- Scripted answers

QString ScriptedDialogService::GetOpenFileName(QWidget*, const QString& title, const QString& folder,
                                               const QString& filter) {
    // Open requests use the same four-field record as save requests; the suffix field stays empty
    // because the open dialog takes none.
    openRequests.push_back({title, folder, filter, QString()});
    if (openFileNames.empty()) return {};
    QString name = openFileNames.front();
    openFileNames.pop_front();
    return name;
}

QString ScriptedDialogService::GetSaveFileName(QWidget*, const QString& title, const QString& fileName,
                                               const QString& filter, const QString& defaultSuffix) {
    // The suffix is logged, so a test can check which extension the save was asked to add.
    saveRequests.push_back({title, fileName, filter, defaultSuffix});
    if (saveFileNames.empty()) return {};
    QString name = saveFileNames.front();
    saveFileNames.pop_front();
    return name;
}

QMessageBox::StandardButton ScriptedDialogService::MessageBox(QWidget*, Icon icon, const QString& text,
                                                              QMessageBox::StandardButtons,
                                                              QMessageBox::StandardButton defaultButton) {
    messages.push_back({icon, text});
    if (buttons.empty()) return defaultButton;
    QMessageBox::StandardButton button = buttons.front();
    buttons.pop_front();
    return button;
}

std::optional<QString> ScriptedDialogService::InputBox(QWidget*, const QString& caption,
                                                       const QString& prompt, const QString& text) {
    inputRequests.push_back({caption, prompt, text, QString()});
    if (inputs.empty()) return std::nullopt;
    // Queue entries are optional: an empty entry scripts a cancel, and an empty queue also answers
    // with a cancel.
    bool answered = inputs.front().has_value();
    QString answer = answered ? *inputs.front() : QString();
    inputs.pop_front();
    if (!answered) return std::nullopt;
    return answer;
}

std::optional<QString> QtDialogService::ChooseItem(QWidget* parent, const QString& title,
                                                   const QString& prompt, const QStringList& items) {
    bool ok = false;
    // Index 0 preselects the first item, and the list is not editable, so an accepted answer is
    // one of the given items.
    QString answer = QInputDialog::getItem(parent, title, prompt, items, 0, false, &ok);
    if (!ok) return std::nullopt;
    return answer;
}

QString QtDialogService::GetExistingFolder(QWidget* parent, const QString& title, const QString& folder) {
    // A cancelled folder dialog returns an empty string.
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

std::optional<QString> ScriptedDialogService::ChooseItem(QWidget*, const QString& title,
                                                         const QString& prompt, const QStringList& choices) {
    // The request is logged before the queue is checked, so calls are recorded even when no answer
    // is queued.
    itemRequests.push_back({title, prompt, choices});
    if (items.empty()) return std::nullopt;
    // Copied out as a plain QString, as InputBox does: copying the optional itself makes GCC 12
    // at -O3 warn that its text may be used uninitialised.
    bool answered = items.front().has_value();
    QString answer = answered ? *items.front() : QString();
    items.pop_front();
    if (!answered) return std::nullopt;
    return answer;
}

QString ScriptedDialogService::GetExistingFolder(QWidget*, const QString& title, const QString& folder) {
    // Folder requests share the four-field record, with the last two fields left empty.
    folderRequests.push_back({title, folder, QString(), QString()});
    if (folders.empty()) return QString();
    QString answer = folders.front();
    folders.pop_front();
    return answer;
}

std::optional<QFont> ScriptedDialogService::GetFont(QWidget*, const QFont& initial, const QString& title,
                                                    const FontOptions& options) {
    // The options are logged with the request, so a test can check the size range that was asked
    // for.
    fontRequests.push_back({initial, title, options});
    if (fonts.empty()) return std::nullopt;
    std::optional<QFont> font = fonts.front();
    fonts.pop_front();
    return font;
}

QStringList ScriptedDialogService::MessageTexts() const {
    QStringList texts;
    // Only the texts are returned, in the order the messages were asked for; the icons are
    // dropped.
    for (const Message& m : messages) texts << m.text;
    return texts;
}

}  // namespace orrindale::gui
