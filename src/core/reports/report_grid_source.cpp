/*
 * Adapts the part usage report and the pivot report to the GridSource interface, turning the
 * grid's 1-based column numbers into the reports' 0-based heading and cell indices. The part usage
 * source keeps the two cells of the last row it read, so the cell calls for one row share one
 * GetRow. The pivot source asks the report for a fresh ReportRow view on every cell, colour and
 * width query.
 */
#include "core/reports/report_grid_source.h"

#include "core/reports/part_usage_report.h"
#include "core/reports/pivot_report.h"

namespace orrindale {

int PartUsageGridSource::RowCount() {
    return report_.PartCount();
}

std::string PartUsageGridSource::Heading(int col) {
    // Column 1 maps to heading 0; at() throws std::out_of_range for column 0 or past the last
    // heading.
    return report_.Headings().at(static_cast<std::size_t>(col - 1));
}

std::string PartUsageGridSource::CellText(int row, int col) {
    // A report line is built once per row, not once per cell.
    if (row != cachedRow_) {
        auto cells = report_.GetRow(row);
        cachedCells_[0] = std::move(cells[0]);
        cachedCells_[1] = std::move(cells[1]);
        cachedRow_ = row;
    }
    // Column 1 shows the part number cell; every other column shows the applications cell.
    return cachedCells_[col == 1 ? 0 : 1];
}

// Headings are matched exactly, letter case included, so "engine" gets the default 65.
double PivotReportGridSource::WidthForHeading(const std::string& heading) {
    if (heading == "Engine") return 100;
    if (heading == "Notes") return 200;
    if (heading == "Model") return 70;
    if (heading == "Years") return 50;
    return 65;
}

int PivotReportGridSource::RowCount() {
    return report_.RowCount();
}

std::vector<int> PivotReportGridSource::VisibleColumns() {
    std::vector<int> columns;
    // Every heading becomes a visible column, numbered 1 to HeadingCount; an empty list when there
    // are no headings.
    for (int col = 1; col <= report_.HeadingCount(); ++col) columns.push_back(col);
    return columns;
}

std::string PivotReportGridSource::Heading(int col) {
    return report_.Headings(col - 1);
}

double PivotReportGridSource::Width(int col) {
    return WidthForHeading(report_.Headings(col - 1));
}

std::string PivotReportGridSource::CellText(int row, int col) {
    return report_.GetRow(row).GetCell(col - 1);
}

bool PivotReportGridSource::RowIsRed(int row) {
    return report_.GetRow(row).HasUnassigned();
}

bool PivotReportGridSource::CellIsYellow(int row, int col) {
    // The grid's column minus one is the report's cell index that IsCollision checks.
    return report_.GetRow(row).IsCollision(col - 1);
}

}  // namespace orrindale
