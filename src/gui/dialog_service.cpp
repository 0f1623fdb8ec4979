/*
 * Dialogs() hands out the service set by SetDialogService, or else a function-static
 * QtDialogService that opens real Qt dialogs. ScriptedDialogService answers the same calls without
 * any window. It logs each request in a list and answers from queues filled beforehand, taking the
 * front entry first, and returns an empty or default answer once a queue is empty. ShowMessage and
 * ShowError go through the virtual MessageBox, so they take the same path in both services.
 */
#include "dialog_service.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace orrindale::gui {

namespace {

// Null means the real service is used; SetDialogService returns the previous pointer so a caller
// can put it back afterwards.
DialogService* current = nullptr;

QString Title() {
    QString name = QGuiApplication::applicationDisplayName();
    // A program without a display name still gets a non-empty title on its message boxes.
    return name.isEmpty() ? QStringLiteral("Orrindale") : name;
}

}  // namespace

DialogService& Dialogs() {
    static QtDialogService real;
    // The static real service is constructed on the first call, even when a replacement is
    // installed at that moment.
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
                                         const QString& filter) {
    return QFileDialog::getSaveFileName(parent, title, fileName, filter);
}

QMessageBox::StandardButton QtDialogService::MessageBox(QWidget* parent, Icon icon, const QString& text,
                                                        QMessageBox::StandardButtons buttons,
                                                        QMessageBox::StandardButton defaultButton) {
    QMessageBox::Icon qicon = QMessageBox::Information;
    // The initial value stands for any Icon value the switch does not list.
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
    // exec returns the clicked StandardButton; a result of 0, QMessageBox::NoButton, is reported
    // as the default button, so the caller gets a button it passed in rather than NoButton.
    return result == 0 ? defaultButton : static_cast<QMessageBox::StandardButton>(result);
}

std::optional<QString> QtDialogService::InputBox(QWidget* parent, const QString& caption,
                                                 const QString& prompt, const QString& text) {
    bool ok = false;
    QString answer = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, text, &ok);
    // A cancel yields nullopt, so an accepted empty text stays distinct from a cancelled dialog.
    if (!ok) return std::nullopt;
    return answer;
}

std::optional<QFont> QtDialogService::GetFont(QWidget* parent, const QFont& initial, const QString& title) {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, initial, parent, title);
    if (!ok) return std::nullopt;
    return font;
}

// ---- Scripted answers

QString ScriptedDialogService::GetOpenFileName(QWidget*, const QString& title, const QString& folder,
                                               const QString& filter) {
    // The request is logged before the queue is checked, so calls are recorded even with no answer
    // queued. An empty queue returns an empty QString, the same as a cancelled real file dialog.
    openRequests.push_back({title, folder, filter});
    if (openFileNames.empty()) return {};
    QString name = openFileNames.front();
    openFileNames.pop_front();
    return name;
}

QString ScriptedDialogService::GetSaveFileName(QWidget*, const QString& title, const QString& fileName,
                                               const QString& filter) {
    saveRequests.push_back({title, fileName, filter});
    if (saveFileNames.empty()) return {};
    QString name = saveFileNames.front();
    saveFileNames.pop_front();
    return name;
}

QMessageBox::StandardButton ScriptedDialogService::MessageBox(QWidget*, Icon icon, const QString& text,
                                                              QMessageBox::StandardButtons,
                                                              QMessageBox::StandardButton defaultButton) {
    messages.push_back({icon, text});
    // With no scripted button left, the default button comes back, the same as a real box closed
    // without a choice.
    if (buttons.empty()) return defaultButton;
    QMessageBox::StandardButton button = buttons.front();
    buttons.pop_front();
    return button;
}

std::optional<QString> ScriptedDialogService::InputBox(QWidget*, const QString& caption,
                                                       const QString& prompt, const QString& text) {
    inputRequests.push_back({caption, prompt, text});
    if (inputs.empty()) return std::nullopt;
    // Queue entries are optional: an empty entry scripts a cancel, and an empty queue answers with
    // a cancel as well.
    bool answered = inputs.front().has_value();
    QString answer = answered ? *inputs.front() : QString();
    inputs.pop_front();
    if (!answered) return std::nullopt;
    return answer;
}

std::optional<QFont> ScriptedDialogService::GetFont(QWidget*, const QFont&, const QString&) {
    // Unlike the other scripted calls, GetFont logs no request; it only pops an answer.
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
