/*
 * Adapts a ViewController to the GridSource interface that the export reads. It passes row counts,
 * headings, cell texts, row actions and fingerprints straight through to the controller. Only
 * column widths are decided here, from the heading-keyed table given at construction.
 */
#include "core/export/controller_grid_source.h"

#include "core/view/view_controller.h"

namespace orrindale {

ControllerGridSource::ControllerGridSource(ViewController& controller, std::map<std::string, double> widths,
                                           double defaultWidth)
    : controller_(controller), widths_(std::move(widths)), defaultWidth_(defaultWidth) {}

int ControllerGridSource::RowCount() {
    return controller_.RowCount();
}

std::vector<int> ControllerGridSource::VisibleColumns() {
    std::vector<int> columns;
    // Columns are numbered from 1 to ColumnCount. All of them count as visible, in the layout's
    // order.
    for (int col = 1; col <= controller_.ColumnCount(); ++col) columns.push_back(col);
    return columns;
}

std::string ControllerGridSource::Heading(int col) {
    return controller_.GetColumnHeading(col);
}

double ControllerGridSource::Width(int col) {
    auto it = widths_.find(controller_.GetColumnHeading(col));
    // A heading the table lacks, or one it maps to zero or a negative width, gets the default.
    // With {"Part": 0}, "Part" is 50 wide under the default width.
    return it != widths_.end() && it->second > 0 ? it->second : defaultWidth_;
}

std::string ControllerGridSource::CellText(int row, int col) {
    return controller_.GetCellText(row, col);
}

// The main grid draws the rows of delete applications in red.
bool ControllerGridSource::RowIsRed(int row) {
    return controller_.GetRowAction(row) == 'D';
}

std::string ControllerGridSource::Fingerprint(int row) {
    return controller_.GetFingerprint(row);
}

}  // namespace orrindale
