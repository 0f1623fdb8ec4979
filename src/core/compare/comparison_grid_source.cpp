/*
 * Presents the differences of a FileComparison as an export grid: row r is difference r, column 0
 * is the Change text and columns 1 to N are the new view's columns. Each row takes its record and
 * view by kind: removed rows come from the old file and its view, added and changed rows from the
 * new file and its view. The Change text of the last row asked is kept, so asking the same row
 * again does not rebuild a changed row's description.
 */
#include "core/compare/comparison_grid_source.h"

#include "core/aces/data_provider.h"
#include "core/view/view_controller.h"

namespace orrindale {

namespace {
// The grid's own column in front of the layout's columns (which start at 1).
constexpr int kChangeColumn = 0;
}  // namespace

ComparisonGridSource::ComparisonGridSource(const FileComparison& comparison, const DataProvider& oldFile,
                                           ViewController& oldView, const DataProvider& newFile,
                                           ViewController& newView)
    : comparison_(comparison), oldFile_(oldFile), oldView_(oldView), newFile_(newFile), newView_(newView) {}

int ComparisonGridSource::RowCount() {
    return static_cast<int>(comparison_.Differences().size());
}

std::vector<int> ComparisonGridSource::VisibleColumns() {
    std::vector<int> columns{kChangeColumn};
    // Column numbers follow the new view's layout; removed rows are decoded with the old view
    // under these same numbers.
    for (int col = 1; col <= newView_.ColumnCount(); ++col) columns.push_back(col);
    return columns;
}

std::string ComparisonGridSource::Heading(int col) {
    return col == kChangeColumn ? std::string(kChangeHeading) : newView_.GetColumnHeading(col);
}

double ComparisonGridSource::Width(int col) {
    return col == kChangeColumn ? kChangeWidth : kDefaultWidth;
}

const AppObject& ComparisonGridSource::Record(int row) const {
    // at() throws std::out_of_range for a row outside the differences.
    const Difference& d = comparison_.Differences().at(static_cast<std::size_t>(row));
    const DataProvider& file = d.What == Difference::Kind::Removed ? oldFile_ : newFile_;
    return file.LoadedRecord(static_cast<int>(d.Record));
}

ViewController& ComparisonGridSource::ViewOf(int row) const {
    return comparison_.Differences().at(static_cast<std::size_t>(row)).What == Difference::Kind::Removed
               ? oldView_
               : newView_;
}

std::string ComparisonGridSource::CellText(int row, int col) {
    if (col != kChangeColumn) return ViewOf(row).GetAppRow(Record(row)).GetCell(col);
    // changeRow_ starts at -1, so the first request always builds; CellText(3, 0) asked twice
    // builds the text once.
    if (row != changeRow_) {
        const Difference& d = comparison_.Differences().at(static_cast<std::size_t>(row));
        switch (d.What) {
            case Difference::Kind::Added:
                changeText_ = kAddedText;
                break;
            case Difference::Kind::Removed:
                changeText_ = kRemovedText;
                break;
            case Difference::Kind::Changed:
                // The old record is found through the partner's load index; Record(row) gives the
                // new one.
                changeText_ =
                    DescribeChange(newView_.Config(), newView_.Databases(), oldFile_,
                                   oldFile_.LoadedRecord(static_cast<int>(d.Partner)), newFile_, Record(row));
                break;
        }
        changeRow_ = row;
    }
    return changeText_;
}

bool ComparisonGridSource::RowIsRed(int row) {
    // A row is red when its record's action is 'D'.
    return Record(row).Action() == 'D';
}

std::string ComparisonGridSource::Fingerprint(int row) {
    const Difference& d = comparison_.Differences().at(static_cast<std::size_t>(row));
    const DataProvider& file = d.What == Difference::Kind::Removed ? oldFile_ : newFile_;
    // The fingerprint is read through the pool of the file the record comes from, since text
    // values are looked up in that file's pool.
    return Record(row).Fingerprint(file.Pool());
}

}  // namespace orrindale
