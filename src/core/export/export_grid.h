#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/util/output_file.h"

namespace orrindale {

class GridSource;

// Progress of a plain grid save in percent (0..100), and 0 once more when done. For the text
// format the answer says whether to go on; the workbook ignores it.
using GridProgressFunction = std::function<bool(int percent)>;

// Writes the workbook of a plain grid: one sheet "Data", bold frozen heading row, the grid's
// column widths, text cells wrapped, red rows in a red font, yellow cells on a yellow background.
class GridWorkbookWriter {
  public:
    static constexpr std::int64_t kSharedStringCellLimit = 2'000'000;

    GridWorkbookWriter(GridSource& grid, std::string fileName);

    void SetRowCount(int rows) { rowCount_ = rows; }
    void SetSharedStringCellLimit(std::int64_t cells) { sharedStringCellLimit_ = cells; }
    void SetProgressFunction(GridProgressFunction progress) { progress_ = std::move(progress); }

    // Writes the heading row and the rows, then saves; on an error nothing is left behind.
    void Write();

  private:
    GridSource& grid_;
    std::string fileName_;
    int rowCount_ = 0;
    std::int64_t sharedStringCellLimit_ = kSharedStringCellLimit;
    GridProgressFunction progress_;
};

// Saves whatever a report grid shows (its visible columns in on-screen order) as comma-separated
// text or as a workbook. It knows nothing of applications.
class ExportGrid {
  public:
    // Collects the headings of the visible columns and sets the progress step to a tenth of the
    // rows.
    explicit ExportGrid(GridSource& grid);

    int ProgressStep() const { return progressStep_; }
    void SetProgressStep(int rows) { progressStep_ = rows; }
    void SetProgressFunction(GridProgressFunction progress) { progress_ = std::move(progress); }
    // Fault injection for the text format (see OutputFile).
    void SetWriteFunction(WriteFunction writeChunk) { writeChunk_ = std::move(writeChunk); }
    void SetSharedStringCellLimit(std::int64_t cells) { sharedStringCellLimit_ = cells; }

    // Comma-separated text when the name's extension is exactly ".csv" (letter case counts),
    // otherwise a workbook. Sets FileName and RowCount.
    void Save(const std::string& fileName);
    void SaveCSV(const std::string& fileName);
    void SaveWorkbook(const std::string& fileName);
    // One line of comma-separated text for row (0-based): every value quoted, inner quotes
    // doubled, ended by CR LF.
    std::string BuildLine(int row);

    const std::string& FileName() const { return fileName_; }
    int RowCount() const { return rowCount_; }
    const std::vector<std::string>& Headings() const { return headings_; }
    // Whether the last text save stopped early because the progress callback answered false;
    // the rows up to that report were written and the file kept.
    bool Stopped() const { return stopped_; }

  private:
    GridSource& grid_;
    std::vector<int> columns_;
    std::vector<std::string> headings_;
    int progressStep_ = 0;
    GridProgressFunction progress_;
    std::string fileName_;
    int rowCount_ = 0;
    bool stopped_ = false;
    WriteFunction writeChunk_;
    std::int64_t sharedStringCellLimit_ = GridWorkbookWriter::kSharedStringCellLimit;
};

// The percentage row / rows * 100, rounded to the nearest integer with halves to even.
int ProgressPercent(int row, int rows);

}  // namespace orrindale
