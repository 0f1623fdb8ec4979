#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <optional>

#include "core/reports/pivot_report.h"
#include "gui/reports/report_grid.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace orrindale::gui {

class ReportGridView;

// A built pivot report as the grid's model: the report's headings, as many rows as the window
// sets; rows holding an unassigned application in red, cells with a collision on yellow.
class PivotReportModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit PivotReportModel(const PivotReport& report, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetRowCount(int rows);

  private:
    const ReportRow& Row(int row) const;

    const PivotReport& report_;
    int rows_ = 0;
    mutable int cachedIndex_ = -1;
    mutable std::optional<ReportRow> cachedRow_;
};

// "Pivot Report Viewer": runs a pivot report the first time it is shown, with progress and
// Cancel, then shows its rows; shows the footnote table and saves the rows with a footnote file.
// The report belongs to the caller and must outlive the window.
class PivotReportView : public QDialog {
    Q_OBJECT

  public:
    explicit PivotReportView(PivotReport& report, QWidget* parent = nullptr);
    ~PivotReportView() override;

    ReportGridView* Grid() const { return grid_; }
    PivotReportModel* Model() const { return model_; }
    bool Built() const { return built_; }
    bool Busy() const { return busy_; }

    // Commands of the window's buttons.
    void cancelReport() { cancelRequested_ = true; }
    void showFootnotes();
    void saveToFile();
    // The About window, listing the report's own string pool (a double click on the background).
    void ShowAbout();

    // The footnote file saved beside a report file: its extension replaced by "_FN.txt".
    static QString FootnoteFileName(const QString& reportFile);

    // While a build or a save runs, closing the window (Escape, the close box) asks it to stop
    // instead: the window accepts nothing but Cancel then.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void FormShow();
    void activateOnce();
    // The report's progress: shows the percentage, lets clicks through and answers whether to
    // go on.
    bool Progress(int percent);
    void SetBusy(bool busy);
    void UpdateActions();

    PivotReport& report_;
    PivotReportModel* model_;
    ReportGridView* grid_;
    QProgressBar* pbProgress_;
    QPushButton* cancelButton_;
    QLabel* rowCountLabel_;
    QPushButton* showFootnotesButton_;
    QPushButton* saveButton_;
    QPushButton* closeButton_;
    bool cancelRequested_ = false;
    bool built_ = false;
    bool shown_ = false;
    bool busy_ = false;
    ReportEventPump pump_{true};
};

}  // namespace orrindale::gui
