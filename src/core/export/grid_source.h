#pragma once

#include <string>
#include <vector>

namespace orrindale {

// What an export reads from a grid: the window's grid and the command line each implement it, so
// the exporters never see a widget. Rows are numbered from 0 in the grid's current order (after
// filter and sort); columns by the grid's own data column numbers.
class GridSource {
  public:
    virtual ~GridSource() = default;

    virtual int RowCount() = 0;
    // The data columns that are visible, in their on-screen order.
    virtual std::vector<int> VisibleColumns() = 0;
    virtual std::string Heading(int col) = 0;
    // Width of the column on screen, in pixels.
    virtual double Width(int col) = 0;
    virtual std::string CellText(int row, int col) = 0;

    // A row drawn in red (the main grid's delete rows, a report's marked rows).
    virtual bool RowIsRed(int /*row*/) { return false; }
    // A cell drawn on a yellow background.
    virtual bool CellIsYellow(int /*row*/, int /*col*/) { return false; }
    // The fingerprint of the record shown in a row: 32 lower-case hexadecimal digits. Only the
    // application grid has records; other grids answer an empty text.
    virtual std::string Fingerprint(int /*row*/) { return {}; }
};

}  // namespace orrindale
