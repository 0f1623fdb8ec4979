#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace orrindale::gui {

class DropDownComboBox;

// "Add/Edit ...": one selector of a part column: the value it selects (typed, or picked from the
// values of the rows shown), its "Change To" value and its footnote.
class SelectorEditor : public QDialog {
    Q_OBJECT

  public:
    // Fills the value list; called each time the list drops down.
    using ValueProvider = std::function<std::vector<std::string>()>;

    explicit SelectorEditor(QWidget* parent = nullptr);

    // The selector kind (0 part types, 1 positions, 2 mfr labels, 3 notes): caption and label.
    void SetKind(int kind);
    int Kind() const { return kind_; }
    void SetValueProvider(ValueProvider provider) { provider_ = std::move(provider); }
    // Empty name and "Change To".
    void Clear();

    void SetName(const QString& name);
    void SetStub(const QString& stub);
    void SetFootnote(const QString& footnote);
    // The texts, trimmed.
    QString Name() const;
    QString Stub() const;
    QString Footnote() const;
    // The name as it is stored: "-- Empty --" gives back an empty name.
    QString StoredName() const;

    // Fills the name list from the provider (what a drop-down does).
    void FillNames();
    // OK: for notes without "Change To" and footnote, a warning first; closes with OK.
    void acceptIfValid();

  private:
    void UpdateOk();

    int kind_ = 0;
    ValueProvider provider_;
    QLabel* nameLabel_;
    DropDownComboBox* nameCombo_;
    QLineEdit* stubEdit_;
    QLineEdit* footnoteEdit_;
    QProgressBar* imgWaiting_;
    QPushButton* okButton_;
    QPushButton* cancelButton_;
};

}  // namespace orrindale::gui
