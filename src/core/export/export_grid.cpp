/*
 * Saves a grid's visible columns either as comma-separated text, written line by line through an
 * OutputFile, or as a one-sheet workbook through GridWorkbookWriter. ExportGrid fixes the columns,
 * headings and progress step when built. Save picks the format from the name, and each save
 * records the file name and row count before writing. Both paths report progress in percent, send
 * 0 at the end whether they succeed or fail, and rethrow any error.
 */
#include "core/export/export_grid.h"

#include <cmath>
#include <memory>

#include "core/export/grid_source.h"
#include "core/export/workbook.h"
#include "core/util/system_util.h"
#include "core/util/text_util.h"

namespace orrindale {

namespace {

bool HeadingNeedsQuotes(const std::string& heading) {
    // Bytes up to a space (control characters and blanks), DEL, quotes and commas force quoting;
    // other headings are written bare.
    for (char c : heading)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == ',' || c == 0x7f) return true;
    return false;
}

std::string Extension(const std::string& fileName) {
    std::size_t slash = fileName.find_last_of('/');
    std::size_t dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a folder, so "out.d/list" has no extension and is
    // saved as a workbook.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return fileName.substr(dot);
}

}  // namespace

int ProgressPercent(int row, int rows) {
    if (rows <= 0) return 0;
    // Example: row 1 of 8 gives 12.5, rounded to 12; row 3 of 8 gives 37.5, rounded to 38.
    return static_cast<int>(std::nearbyint(static_cast<double>(row) / rows * 100.0));
}

// ---------------------------------------------------------------------------------------------
// Excel

GridWorkbookWriter::GridWorkbookWriter(GridSource& grid, std::string fileName)
    : grid_(grid), fileName_(std::move(fileName)) {}

void GridWorkbookWriter::Write() {
    try {
        const std::vector<int> columns = grid_.VisibleColumns();
        const int width = static_cast<int>(columns.size());
        // This check runs before the output file is opened; since the heading takes one of
        // kMaxRows sheet rows, rowCount_ must stay below kMaxRows.
        if (rowCount_ >= Workbook::kMaxRows)
            throw ExportFileError(fileName_,
                                  "a workbook sheet holds at most " + std::to_string(Workbook::kMaxRows - 1) +
                                      " rows below its heading; save as comma-separated text instead");
        OutputFile file(fileName_);
        WorkbookProperties properties;
        properties.author = "Orrindale " + GetVersionText();
        // The product is taken in 64 bits so that large grids cannot overflow; above the limit the
        // rows are streamed instead of held in memory.
        bool sharedStrings = static_cast<std::int64_t>(rowCount_) * width <= sharedStringCellLimit_;
        Workbook workbook(file, sharedStrings, properties, "Data");
        workbook.FreezeTopRow();
        for (int i = 0; i < width; ++i) {
            workbook.WriteText(0, i, grid_.Heading(columns[static_cast<std::size_t>(i)]),
                               Workbook::kBold | Workbook::kWrap);
            workbook.SetColumnWidth(i, grid_.Width(columns[static_cast<std::size_t>(i)]));
        }
        for (int p = 1; p <= rowCount_; ++p) {
            // Sheet row p holds grid row p - 1 because sheet row 0 is the heading.
            const int row = p - 1;
            unsigned rowStyle = Workbook::kWrap | (grid_.RowIsRed(row) ? Workbook::kRed : 0);
            for (int i = 0; i < width; ++i) {
                int col = columns[static_cast<std::size_t>(i)];
                unsigned style = rowStyle | (grid_.CellIsYellow(row, col) ? Workbook::kYellow : 0);
                workbook.WriteText(p, i, grid_.CellText(row, col), style);
            }
            // Reports come every 100 rows, and the callback's answer is ignored here.
            if (progress_ && p % 100 == 0) progress_(ProgressPercent(p, rowCount_));
        }
        workbook.Close();
        file.Commit();
    } catch (...) {
        // Progress is reset before the error leaves, so a progress display ends at 0 either way.
        if (progress_) progress_(0);
        throw;
    }
    if (progress_) progress_(0);
}

// ---------------------------------------------------------------------------------------------
// ExportGrid

ExportGrid::ExportGrid(GridSource& grid) : grid_(grid), columns_(grid.VisibleColumns()) {
    // Fewer than ten rows give a step of 0, which turns progress off for text saves.
    progressStep_ = grid_.RowCount() / 10;
    headings_.reserve(columns_.size());
    for (int col : columns_) headings_.push_back(grid_.Heading(col));
}

void ExportGrid::Save(const std::string& fileName) {
    if (Extension(fileName) == ".csv")
        SaveCSV(fileName);
    else
        SaveWorkbook(fileName);
}

std::string ExportGrid::BuildLine(int row) {
    std::string line;
    bool first = true;
    for (int col : columns_) {
        if (!first) line.push_back(',');
        AppendQuotedField(line, grid_.CellText(row, col));
        first = false;
    }
    line.append("\r\n");
    return line;
}

void ExportGrid::SaveCSV(const std::string& fileName) {
    fileName_ = fileName;
    rowCount_ = grid_.RowCount();
    stopped_ = false;
    // A step of 0 drops the callback, which also keeps r % progressStep_ from dividing by zero.
    GridProgressFunction progress = progressStep_ > 0 ? progress_ : GridProgressFunction();
    try {
        OutputFile file(fileName, writeChunk_);
        std::string line;
        for (std::size_t i = 0; i < headings_.size(); ++i) {
            if (i > 0) line.push_back(',');
            if (HeadingNeedsQuotes(headings_[i]))
                AppendQuotedField(line, headings_[i]);
            else
                line.append(headings_[i]);
        }
        line.append("\r\n");
        file.Write(line);

        bool goOn = true;
        for (int r = 1; r <= rowCount_ && goOn; ++r) {
            // The callback is asked before row r is written, so when it says stop, row r is still
            // written and then the loop ends.
            if (progress && r % progressStep_ == 0) goOn = progress(ProgressPercent(r, rowCount_));
            file.Write(BuildLine(r - 1));
        }
        // Commit also runs for a stopped save, so the rows already written are kept.
        stopped_ = !goOn;
        file.Commit();
    } catch (...) {
        if (progress) progress(0);
        throw;
    }
    if (progress) progress(0);
}

void ExportGrid::SaveWorkbook(const std::string& fileName) {
    fileName_ = fileName;
    rowCount_ = grid_.RowCount();
    stopped_ = false;
    GridWorkbookWriter writer(grid_, fileName);
    writer.SetRowCount(rowCount_);
    writer.SetSharedStringCellLimit(sharedStringCellLimit_);
    writer.SetProgressFunction(progress_);
    writer.Write();
}

}  // namespace orrindale
