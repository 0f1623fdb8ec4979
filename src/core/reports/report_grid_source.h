#pragma once

#include <string>
#include <vector>

#include "core/export/grid_source.h"

namespace orrindale {

class PartUsageReport;
class PivotReport;

// The part usage report as a grid, for saving it without a window: the columns "Part Number" and
// "Applications" at the report window's widths.
class PartUsageGridSource : public GridSource {
  public:
    static constexpr double kPartNumberWidth = 100;
    // The window's starting width less the part number column and the margin.
    static constexpr double kApplicationsWidth = 460;

    explicit PartUsageGridSource(const PartUsageReport& report) : report_(report) {}

    int RowCount() override;
    std::vector<int> VisibleColumns() override { return {1, 2}; }
    std::string Heading(int col) override;
    double Width(int col) override { return col == 1 ? kPartNumberWidth : kApplicationsWidth; }
    std::string CellText(int row, int col) override;

  private:
    const PartUsageReport& report_;
    int cachedRow_ = -1;
    std::string cachedCells_[2];
};

// The pivot report as a grid (columns numbered from 1): rows holding an unassigned application
// red, cells with a collision yellow, widths by heading as the report viewer sets them.
class PivotReportGridSource : public GridSource {
  public:
    explicit PivotReportGridSource(const PivotReport& report) : report_(report) {}

    // The viewer's width of a column: "Engine" 100, "Notes" 200, "Model" 70, "Years" 50, any
    // other 65.
    static double WidthForHeading(const std::string& heading);

    int RowCount() override;
    std::vector<int> VisibleColumns() override;
    std::string Heading(int col) override;
    double Width(int col) override;
    std::string CellText(int row, int col) override;
    bool RowIsRed(int row) override;
    bool CellIsYellow(int row, int col) override;

  private:
    const PivotReport& report_;
};

}  // namespace orrindale
