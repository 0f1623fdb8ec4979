#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/export/grid_source.h"
#include "csv/csv_records.h"

namespace orrindale::test {

// A grid held in memory: data columns numbered from 1, shown in `order`, some hidden.
class FakeGrid : public GridSource {
  public:
    struct Column {
        std::string heading;
        double width = 64;
        bool visible = true;
    };

    FakeGrid(std::vector<std::string> headings, std::vector<std::vector<std::string>> rows);

    int RowCount() override { return static_cast<int>(rows_.size()); }
    std::vector<int> VisibleColumns() override;
    std::string Heading(int col) override { return columns_.at(static_cast<std::size_t>(col - 1)).heading; }
    double Width(int col) override { return columns_.at(static_cast<std::size_t>(col - 1)).width; }
    std::string CellText(int row, int col) override;
    bool RowIsRed(int row) override { return redRows.count(row) != 0; }
    bool CellIsYellow(int row, int col) override { return yellowCells.count({row, col}) != 0; }
    std::string Fingerprint(int row) override;

    std::vector<Column>& Columns() { return columns_; }
    std::vector<int> order;  // data columns in on-screen order
    std::set<int> redRows;
    std::set<std::pair<int, int>> yellowCells;  // (row, data column)
    int throwAtRow = -1;                        // CellText of this row throws
    int cellReads = 0;

  private:
    std::vector<Column> columns_;
    std::vector<std::vector<std::string>> rows_;
};

// A CSV field and whether it was enclosed in double quotes.
using CsvField = csv::Field;
using CsvRow = csv::Record;

// Reads comma-separated text as the exports write it: every record, the last one too, ends with
// CR LF. Throws on malformed input.
std::vector<CsvRow> ParseCsv(const std::string& text);
// The texts of the records.
std::vector<std::vector<std::string>> CsvTexts(const std::vector<CsvRow>& rows);
// Lines ended by CR LF, split at tabs.
std::vector<std::vector<std::string>> ParseTsv(const std::string& text);

// A workbook read back from its zipped XML parts.
struct XlsxCell {
    std::string type;  // the cell's t attribute: "s", "inlineStr", "str", or empty for a number
    std::string text;  // the text or the number as written
    int style = 0;
};

struct XlsxBook {
    std::vector<std::string> entries;
    std::vector<std::string> sheetNames;
    bool hasSharedStrings = false;
    std::map<std::pair<int, int>, XlsxCell> cells;  // (row, column), both 0-based
    std::map<int, double> columnWidths;             // 0-based column -> width in characters
    std::string paneState;
    double paneYSplit = 0;
    std::string paneTopLeft;
    std::map<std::string, std::string> core;  // dc:title, dc:subject, dc:creator ...
    std::string application;

    struct Xf {
        int numFmtId = 0;
        int fontId = 0;
        int fillId = 0;
        std::string horizontal;
        bool wrap = false;
    };
    struct Font {
        bool bold = false;
        std::string colour;  // rgb, e.g. "FFFF0000"
    };
    std::vector<Xf> xfs;
    std::vector<Font> fonts;
    std::vector<std::string> fills;  // solid fill colour (rgb) or empty

    int RowCount() const;  // 1 + the last row with a cell
    bool Has(int row, int col) const { return cells.count({row, col}) != 0; }
    const XlsxCell& Cell(int row, int col) const;
    std::string Text(int row, int col) const;  // empty for an absent cell
    // The texts of one row from column 0 to width - 1.
    std::vector<std::string> RowTexts(int row, int width) const;
    const Xf& Style(int row, int col) const;
    bool Bold(int row, int col) const;
    std::string FontColour(int row, int col) const;
    std::string FillColour(int row, int col) const;
    // The column width converted back to pixels as a spreadsheet program shows it.
    int ColumnPixels(int col) const;
};

XlsxBook ReadXlsx(const std::filesystem::path& file);

// The names in a folder (to show that no temporary file is left behind).
std::set<std::string> FolderEntries(const std::filesystem::path& folder);

}  // namespace orrindale::test
