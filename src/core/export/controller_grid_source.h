#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/export/grid_source.h"

namespace orrindale {

class ViewController;

// The view controller's current rows and layout as a grid, for exports without a window (the
// command line): every column of the layout in order, delete rows red, widths looked up by
// heading in a width table (the saved grid widths) or a default.
class ControllerGridSource : public GridSource {
  public:
    // The width of a column the table does not name, as the main grid starts it.
    static constexpr double kDefaultWidth = 50;

    explicit ControllerGridSource(ViewController& controller, std::map<std::string, double> widths = {},
                                  double defaultWidth = kDefaultWidth);

    int RowCount() override;
    std::vector<int> VisibleColumns() override;
    std::string Heading(int col) override;
    double Width(int col) override;
    std::string CellText(int row, int col) override;
    bool RowIsRed(int row) override;
    std::string Fingerprint(int row) override;

  private:
    ViewController& controller_;
    std::map<std::string, double> widths_;
    double defaultWidth_;
};

}  // namespace orrindale
