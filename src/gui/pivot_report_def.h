#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <array>

#include "core/reports/document_class.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orrindale {
class AppSettingsClass;
class ViewController;
}  // namespace orrindale

namespace orrindale::gui {

// The part columns of a definition as a grid: "Enabled" (a check mark), "Column Name" and
// "Parameters" (several lines).
class PartColumnsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit PartColumnsModel(DocumentClass& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Refresh();

  private:
    DocumentClass& document_;
};

// "Pivot Report Definition": opens, edits and saves a pivot definition (".pdef") and starts the
// report. While the window is shown the view is in the report layout (its value lists need it);
// the former layout comes back when the window closes. Closing with Start gives the result
// Accepted; the report then reads the definition from FileName(), never from this window.
class PivotReportDef : public QDialog {
    Q_OBJECT

  public:
    PivotReportDef(AppSettingsClass& settings, ViewController* controller, QWidget* parent = nullptr);
    ~PivotReportDef() override;

    // The definition file: empty until the document is opened or saved.
    const QString& FileName() const { return fileName_; }
    bool Dirty() const { return dirty_; }
    const DocumentClass& Document() const { return document_; }
    QAction* Action(const char* name) const;
    QTableView* Grid() const { return grdPartCols_; }
    // The selected part column row, or -1.
    int SelectedRow() const;
    void SelectRow(int row);

    // Commands.
    void acOpenExecute();
    void acSaveExecute();
    void acSaveAsExecute();
    void acAddExecute();
    void acEditExecute();
    void acCopyExecute();
    void acDeleteExecute();
    void acMoveColumnUpExecute();
    void acMoveColumnDownExecute();
    void acStartExecute();

    // Every way of closing passes here: with unsaved changes, "Save Changes?" first.
    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void CreateActions();
    void FillControls();
    void SetDirty();
    void ClearDirty();
    void UpdateActions();
    void RefreshGrid();
    void FitParametersColumn();
    // Save to the current file (false when there is none); Save As asks for one first.
    bool SaveToCurrentFile();
    bool SaveAs();
    void RestoreViewMode();

    AppSettingsClass& settings_;
    ViewController* controller_;
    DocumentClass document_;
    QString fileName_;
    bool dirty_ = false;
    bool filling_ = false;
    bool viewModeSwitched_ = false;
    int savedViewMode_ = 0;

    PartColumnsModel* model_;
    QLineEdit* edtDocName_;
    QPlainTextEdit* edtDescription_;
    QCheckBox* chkCombineYears_;
    QCheckBox* chkIncludeAll_;
    QCheckBox* chkSeparateSubModel_;
    QCheckBox* chkSeparateBodyType_;
    QCheckBox* chkSeparateRegion_;
    QCheckBox* chkEngineBeforeYear_;
    QCheckBox* chkUpshiftMake_;
    QCheckBox* chkFourDigitYearRange_;
    QCheckBox* chkIncludeAssetName_;
    QComboBox* cboPartSep_;
    QTableView* grdPartCols_;
    QPushButton* btnStart_;
    QPushButton* btnClose_;
};

}  // namespace orrindale::gui
