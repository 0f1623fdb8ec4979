#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <array>

#include "core/reports/pivot_definition.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace orrindale {
class AppSettings;
class ViewController;
}  // namespace orrindale

namespace orrindale::gui {

// The part columns of a definition as a grid: "Enabled" (a check mark), "Column Name" and
// "Parameters" (several lines).
class PartColumnsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit PartColumnsModel(PivotDefinition& document, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Refresh();

  private:
    PivotDefinition& document_;
};

// "Pivot Report Definition": opens, edits and saves a pivot definition (".pdef") and starts the
// report. While the window is shown the view is in the report layout (its value lists need it);
// the former layout comes back when the window closes. Closing with Start gives the result
// Accepted; the report then reads the definition from FileName(), never from this window.
class PivotDefinitionEditor : public QDialog {
    Q_OBJECT

  public:
    PivotDefinitionEditor(AppSettings& settings, ViewController* controller, QWidget* parent = nullptr);
    ~PivotDefinitionEditor() override;

    // The definition file: empty until the document is opened or saved.
    const QString& FileName() const { return fileName_; }
    bool Dirty() const { return dirty_; }
    const PivotDefinition& Document() const { return document_; }
    QAction* Action(const char* name) const;
    QTableView* Grid() const { return partColumnsGrid_; }
    // The selected part column row, or -1.
    int SelectedRow() const;
    void SelectRow(int row);

    // Commands.
    void openDefinition();
    void saveDefinition();
    void saveDefinitionAs();
    void addColumn();
    void editColumn();
    void copyColumn();
    void deleteColumn();
    void moveColumnUp();
    void moveColumnDown();
    void startReport();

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

    AppSettings& settings_;
    ViewController* controller_;
    PivotDefinition document_;
    QString fileName_;
    bool dirty_ = false;
    bool filling_ = false;
    bool viewModeSwitched_ = false;
    int savedViewMode_ = 0;

    PartColumnsModel* model_;
    QLineEdit* reportNameEdit_;
    QPlainTextEdit* descriptionEdit_;
    QCheckBox* combineYearsCheckBox_;
    QCheckBox* includeAllCheckBox_;
    QCheckBox* separateSubModelCheckBox_;
    QCheckBox* separateBodyTypeCheckBox_;
    QCheckBox* separateRegionCheckBox_;
    QCheckBox* engineBeforeYearCheckBox_;
    QCheckBox* upshiftMakeCheckBox_;
    QCheckBox* fourDigitYearRangeCheckBox_;
    QCheckBox* includeAssetNameCheckBox_;
    QComboBox* partSeparatorCombo_;
    QTableView* partColumnsGrid_;
    QPushButton* startButton_;
    QPushButton* closeButton_;
};

}  // namespace orrindale::gui
