#pragma once

#include <QDialog>
#include <QString>

#include "core/export/output_format.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orrindale::gui {

// "Export": the output file and the options of the application grid export. The format follows
// from the name's extension when OK is pressed: none gets ".xlsx" appended, ".csv" is
// comma-separated text, ".txt" tab-delimited text, ".xlsx" and anything else a workbook written
// under the name as typed.
class ExportDialog : public QDialog {
    Q_OBJECT

  public:
    // From this many rows on the save dialog offers only the text formats; above it a name the
    // user picks there ending in ".xlsx" becomes ".txt" (a sheet holds 1,048,576 rows).
    static constexpr int kTextOnlyRows = 1'048'500;
    static constexpr const char* kTitle = "File Export";
    static constexpr const char* kAllFormats =
        "Excel file (*.xlsx);;Comma Separated File (*.csv);;Tab Delimited File (*.txt)";
    static constexpr const char* kTextFormats = "Comma Separated File (*.csv);;Tab Delimited File (*.txt)";

    explicit ExportDialog(QWidget* parent = nullptr);

    // In: the loaded ACES file's name without folder; the save dialog proposes it without its
    // extension. Out, after OK: the output path, with ".xlsx" appended when it had no extension.
    QString FileName() const { return fileName_; }
    void SetFileName(const QString& name);
    // The rows of the view: decides what the save dialog offers.
    void SetRowCount(int rows) { rowCount_ = rows; }
    int RowCount() const { return rowCount_; }
    // Enables the Ref option (the first row of the view has a ref); a disabled one reads as off.
    void SetRefsEnabled(bool enabled);

    // Set by OK; a workbook until then.
    orrindale::OutputFormat OutputFormat() const { return outputFormat_; }
    bool IncludeFingerprint() const { return includeFingerprint_; }
    bool SeparateRefs() const { return separateRefs_; }
    bool SeparateYears() const { return separateYears_; }

    // The save-dialog button: puts the chosen path into the file name box.
    void chooseFileName();

  private:
    void updateOkEnabled();
    void acceptIfValid();

    QString fileName_;
    QString proposedName_;
    int rowCount_ = 0;
    orrindale::OutputFormat outputFormat_ = orrindale::OutputFormat::Workbook;
    bool includeFingerprint_ = false;
    bool separateRefs_ = false;
    bool separateYears_ = false;

    QLineEdit* fileNameEdit_;
    QToolButton* chooseFileButton_;
    QCheckBox* fingerprintCheckBox_;
    QCheckBox* separateRefsCheckBox_;
    QCheckBox* separateYearsCheckBox_;
    QAction* okAction_;
    QPushButton* okButton_;
};

}  // namespace orrindale::gui
