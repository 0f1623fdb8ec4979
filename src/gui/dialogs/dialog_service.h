#pragma once

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QWidget;

namespace orrindale::gui {

// What a font dialog offers: only scalable fonts when scalableOnly, and sizes from minSize to
// maxSize points (0: no bound).
struct FontOptions {
    bool scalableOnly = false;
    int minSize = 0;
    int maxSize = 0;
};

// Every dialog of the operating system the program shows (open and save file, folder, message
// box, input box, list choice, font) goes through this interface, so tests can answer them
// without a person.
class DialogService {
  public:
    enum class Icon { Information, Warning, Critical, Question };

    virtual ~DialogService() = default;

    // The chosen file's full name, or an empty text when the user cancelled. filter is in Qt's
    // form ("Access Databases (*.mdb *.accdb)").
    virtual QString GetOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                                    const QString& filter) = 0;
    // fileName is the proposed name (a bare name starts in the current folder). A name typed
    // without an extension gets the one of the file type chosen, defaultSuffix ("xlsx", no dot)
    // until the user chooses another type. Replacing an existing file asks the user first.
    virtual QString GetSaveFileName(QWidget* parent, const QString& title, const QString& fileName,
                                    const QString& filter, const QString& defaultSuffix = QString()) = 0;
    // The button the user pressed (defaultButton when the box was closed another way).
    virtual QMessageBox::StandardButton MessageBox(QWidget* parent, Icon icon, const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton) = 0;
    // The text typed, or no value when the user cancelled.
    virtual std::optional<QString> InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                            const QString& text) = 0;
    // The chosen font, or no value when the user cancelled; its size is within the options' range.
    virtual std::optional<QFont> GetFont(QWidget* parent, const QFont& initial, const QString& title,
                                         const FontOptions& options = FontOptions()) = 0;
    // The item chosen from a list (the first is selected to start with), or no value when the
    // user cancelled.
    virtual std::optional<QString> ChooseItem(QWidget* parent, const QString& title, const QString& prompt,
                                              const QStringList& items) = 0;
    // The chosen folder's full name, or an empty text when the user cancelled.
    virtual QString GetExistingFolder(QWidget* parent, const QString& title, const QString& folder) = 0;

    // A plain message with an OK button.
    void ShowMessage(QWidget* parent, const QString& text);
    // An error's message, with the error icon.
    void ShowError(QWidget* parent, const QString& text);
};

// The service in use: the real dialogs unless a test installed its own.
DialogService& Dialogs();
// Installs service (not owned) and returns the previous one; nullptr restores the real dialogs.
DialogService* SetDialogService(DialogService* service);

// The real dialogs of Qt.
class QtDialogService : public DialogService {
  public:
    QString GetOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* parent, const QString& title, const QString& fileName,
                            const QString& filter, const QString& defaultSuffix = QString()) override;
    QMessageBox::StandardButton MessageBox(QWidget* parent, Icon icon, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) override;
    std::optional<QString> InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                    const QString& text) override;
    std::optional<QFont> GetFont(QWidget* parent, const QFont& initial, const QString& title,
                                 const FontOptions& options = FontOptions()) override;
    std::optional<QString> ChooseItem(QWidget* parent, const QString& title, const QString& prompt,
                                      const QStringList& items) override;
    QString GetExistingFolder(QWidget* parent, const QString& title, const QString& folder) override;
};

// Answers from queues filled in advance and records every request. An empty queue answers as a
// user who cancels: no file, no text, no font, and the default button.
class ScriptedDialogService : public DialogService {
  public:
    struct Message {
        Icon icon;
        QString text;
    };
    struct Request {
        QString title;
        QString prompt;  // input boxes: the prompt; file dialogs: the folder or file name
        QString text;    // input boxes: the starting text; file dialogs: the filter
        QString suffix;  // save dialogs: the default extension
    };
    struct FontRequest {
        QFont initial;
        QString title;
        FontOptions options;
    };
    struct ItemRequest {
        QString title;
        QString prompt;
        QStringList items;
    };

    std::deque<QString> openFileNames;
    std::deque<QString> saveFileNames;
    std::deque<QMessageBox::StandardButton> buttons;
    std::deque<std::optional<QString>> inputs;
    std::deque<std::optional<QFont>> fonts;
    // Answers to list choices: an item's text, or no value for a cancel.
    std::deque<std::optional<QString>> items;
    std::deque<QString> folders;

    std::vector<Message> messages;
    std::vector<Request> openRequests;
    std::vector<Request> saveRequests;
    std::vector<Request> inputRequests;
    std::vector<FontRequest> fontRequests;
    std::vector<ItemRequest> itemRequests;
    std::vector<Request> folderRequests;  // title, and the starting folder as prompt

    QString GetOpenFileName(QWidget* parent, const QString& title, const QString& folder,
                            const QString& filter) override;
    QString GetSaveFileName(QWidget* parent, const QString& title, const QString& fileName,
                            const QString& filter, const QString& defaultSuffix = QString()) override;
    QMessageBox::StandardButton MessageBox(QWidget* parent, Icon icon, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) override;
    std::optional<QString> InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                    const QString& text) override;
    std::optional<QFont> GetFont(QWidget* parent, const QFont& initial, const QString& title,
                                 const FontOptions& options = FontOptions()) override;
    std::optional<QString> ChooseItem(QWidget* parent, const QString& title, const QString& prompt,
                                      const QStringList& items) override;
    QString GetExistingFolder(QWidget* parent, const QString& title, const QString& folder) override;

    // The texts of the messages shown so far.
    QStringList MessageTexts() const;
};

// Installs a service for the lifetime of the object.
class ScopedDialogService {
  public:
    explicit ScopedDialogService(DialogService& service) : previous_(SetDialogService(&service)) {}
    ~ScopedDialogService() { SetDialogService(previous_); }
    ScopedDialogService(const ScopedDialogService&) = delete;
    ScopedDialogService& operator=(const ScopedDialogService&) = delete;

  private:
    DialogService* previous_;
};

}  // namespace orrindale::gui
