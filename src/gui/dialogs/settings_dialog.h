#pragma once

#include <QDialog>
#include <QFont>
#include <QString>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orrindale {
class AppSettings;
}

namespace orrindale::gui {

// "Program Settings": the grid font, bold headings, the missing-value display format, the schema
// folder and the reading options. It only edits values; the main window loads it from the
// settings and, on OK, writes them back and applies them.
class SettingsDialog : public QDialog {
    Q_OBJECT

  public:
    // Sizes the font dialog offers, in points.
    static constexpr int kMinFontSize = 8;
    static constexpr int kMaxFontSize = 24;

    explicit SettingsDialog(QWidget* parent = nullptr);

    // The starting font of the font dialog (the grid's current font).
    void SetDialogFont(const QFont& font) { dialogFont_ = font; }

    // The font being chosen, shown as "Name 10pt".
    QString FontName() const { return fontName_; }
    void SetFontName(const QString& name);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);

    QString MissingFormat() const;
    void SetMissingFormat(const QString& format);
    bool BoldHeadings() const;
    void SetBoldHeadings(bool on);
    bool ModelLogicOff() const;
    void SetModelLogicOff(bool on);
    bool HideNAPositions() const;
    void SetHideNAPositions(bool on);
    bool AppElementsOnly() const;
    void SetAppElementsOnly(bool on);
    // The folder of the user's ACES schema files; empty for none.
    QString SchemaFolder() const;
    void SetSchemaFolder(const QString& folder);

    // Fills the dialog from the settings, and writes its values back to them (the store only;
    // the caller applies them and saves).
    void Load(const AppSettings& settings);
    void Store(AppSettings& settings) const;

    // The font button: a chosen font that differs in name or size becomes the dialog's font.
    void chooseFont();
    // The folder button: a folder chosen in the folder dialog becomes the schema folder.
    void chooseSchemaFolder();

  protected:
    bool event(QEvent* event) override;

  private:
    void ShowFont();
    void updateOkEnabled();

    QString fontName_;
    int fontSize_ = 0;
    QFont dialogFont_;

    QLineEdit* fontEdit_;
    QPushButton* fontButton_;
    QCheckBox* boldHeadsCheckBox_;
    QLineEdit* missingFormatEdit_;
    QLineEdit* schemaFolderEdit_;
    QPushButton* schemaFolderButton_;
    QCheckBox* removePositionNaCheckBox_;
    QCheckBox* appsOnlyCheckBox_;
    QCheckBox* disableModelLogicCheckBox_;
    QAction* okAction_;
    QPushButton* okButton_;
};

}  // namespace orrindale::gui
