#pragma once

#include <QAbstractTableModel>
#include <QWidget>
#include <array>
#include <string>

#include "core/reports/part_usage_report.h"

class QProgressBar;
class QPushButton;

namespace orrindale {
class ViewController;
}

namespace orrindale::gui {

class ReportGridView;

// The part usage report as the grid's model: columns "Part Number" and "Applications", as many
// rows as the window sets. A report line is built once for all the cells of its row.
class PartUsageModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit PartUsageModel(const PartUsageReport& report, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Columns shown: 0 (an empty grid) or the report's 2.
    void SetColumns(int columns);
    void SetRowCount(int rows);

  private:
    const PartUsageReport& report_;
    int columns_ = 0;
    int rows_ = 0;
    mutable int cachedRow_ = -1;
    mutable std::array<QString, 2> cachedCells_;
};

// "Part Usage Report Viewer": for each part number of the main window's rows, the makes, models
// and years it fits. Created once with the main window and only hidden when closed; every run
// starts from an empty report.
class PartUsageView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kPartNumberWidth = 100;
    // Pixels between the Applications column's right edge and the grid's.
    static constexpr int kRightMargin = 40;

    explicit PartUsageView(QWidget* mainWindow = nullptr);
    ~PartUsageView() override;

    // The view whose rows are reported; set before each run.
    void SetController(ViewController* controller) { controller_ = controller; }
    // Fills the report from the controller's rows, in view order, and shows it.
    void Build();
    // Shows the window, over the centre of the main window the first time.
    void ShowNear(QWidget* mainWindow);

    const PartUsageReport& Report() const { return report_; }
    ReportGridView* Grid() const { return grid_; }
    PartUsageModel* Model() const { return model_; }

    // Save: the report through the plain grid export, then "Save Completed.".
    void saveReport();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FitApplicationsColumn();
    void Empty();

    ViewController* controller_ = nullptr;
    PartUsageReport report_;
    PartUsageModel* model_;
    ReportGridView* grid_;
    QProgressBar* pbProgress_;
    QPushButton* saveButton_;
    QPushButton* closeButton_;
    bool placed_ = false;
};

}  // namespace orrindale::gui
