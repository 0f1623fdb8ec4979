#pragma once

#include <array>
#include <string>
#include <string_view>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace orrindale {

class OutputFile;

// Document properties of a workbook; empty texts are left out.
struct WorkbookProperties {
    std::string title;
    std::string subject;
    std::string author;  // the creator
};

// A one-sheet XLSX workbook written through libxlsxwriter into an OutputFile's temporary file.
// Rows must be written in ascending order. Every library error becomes an ExportFileError
// naming the output file.
class Workbook {
  public:
    // Rows of a sheet, the heading row included.
    static constexpr int kMaxRows = 1048576;

    // Cell styles, combined with |.
    static constexpr unsigned kBold = 1;
    static constexpr unsigned kWrap = 2;
    static constexpr unsigned kRed = 4;          // font colour pure red
    static constexpr unsigned kYellow = 8;       // background pure yellow
    static constexpr unsigned kNumberLeft = 16;  // integer format, aligned left

    // sharedStrings: texts go through the workbook's shared-string table, and the library keeps
    // every cell in memory until Close. Otherwise each row goes to a temporary file as soon as
    // the next one starts and texts are stored in their cells, so memory stays flat for any
    // number of rows.
    Workbook(OutputFile& file, bool sharedStrings, const WorkbookProperties& properties,
             const std::string& sheetName);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    void SetColumnWidth(int col, double pixels);
    // Keeps the first row in view while scrolling.
    void FreezeTopRow();
    void WriteText(int row, int col, std::string_view text, unsigned style);
    void WriteNumber(int row, int col, double value, unsigned style);
    // Writes the whole workbook into the output file's temporary file (the caller commits it).
    void Close();

  private:
    lxw_format* Format(unsigned style);
    void Check(int error) const;

    OutputFile& file_;
    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    std::array<lxw_format*, 32> formats_{};
    std::string text_;  // the current text with a terminating NUL, as the library wants it
};

}  // namespace orrindale
