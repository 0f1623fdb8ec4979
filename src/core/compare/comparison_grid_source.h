#pragma once

#include <string>
#include <vector>

#include "core/compare/file_comparison.h"
#include "core/export/grid_source.h"

namespace orrindale {

class DataProvider;
class ViewController;

// The differences of a comparison as a grid, for the exports: a first column "Change" ("Added",
// "Removed", "Changed: …"), then every column of the layout, each row decoded through the view of
// the file it comes from. Rows in the order of FileComparison::Differences.
class ComparisonGridSource : public GridSource {
  public:
    static constexpr double kDefaultWidth = 50;
    static constexpr double kChangeWidth = 250;

    ComparisonGridSource(const FileComparison& comparison, const DataProvider& oldFile,
                         ViewController& oldView, const DataProvider& newFile, ViewController& newView);

    int RowCount() override;
    std::vector<int> VisibleColumns() override;
    std::string Heading(int col) override;
    double Width(int col) override;
    std::string CellText(int row, int col) override;
    bool RowIsRed(int row) override;
    std::string Fingerprint(int row) override;

  private:
    const AppObject& Record(int row) const;
    ViewController& ViewOf(int row) const;

    const FileComparison& comparison_;
    const DataProvider& oldFile_;
    ViewController& oldView_;
    const DataProvider& newFile_;
    ViewController& newView_;
    int changeRow_ = -1;  // the row whose change text is kept
    std::string changeText_;
};

}  // namespace orrindale
