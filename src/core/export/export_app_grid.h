#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/export/output_format.h"
#include "core/util/output_file.h"

namespace orrindale {

class GridSource;
class Workbook;

// Progress of an export: position 0 clears the display, position 1 shows text alone, any other
// position shows text with the percentage position * 100 / total.
using ExportProgressFunction = std::function<void(const std::string& text, int position, int total)>;

// The years of a Years cell: "2010-2005" (end year, dash, start year) or a single year.
struct YearRange {
    int From = 0;
    int To = 0;
};
// The range a Years text stands for; nothing when the text is not one or two whole numbers from
// 0 to 9999 around a dash, or when its start year comes after its end year.
std::optional<YearRange> ParseYearRange(std::string_view text);
// The pieces of a Ref text: cut at spaces, commas and semicolons (runs of them count as one),
// each trimmed; empty pieces are dropped, duplicates kept in order.
std::vector<std::string> SplitRefPieces(std::string_view text);
// How many output rows a grid row with these Years and Ref texts gives (see ExportWriter).
std::int64_t OutputRowCount(std::string_view years, std::string_view ref, bool separateYears,
                            bool separateRefs);

// One output column.
struct ExportHeading {
    enum class Kind : std::uint8_t { Text, Integer };
    std::string Name;
    double Width = 0;  // pixels; used by the workbook only
    Kind DataKind = Kind::Text;
};

class Headings {
  public:
    // Adds a heading and returns its 0-based index; a heading named exactly "App" holds integers.
    int Add(std::string name, double width);
    const ExportHeading& Get(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(items_.size()); }

  private:
    std::vector<ExportHeading> items_;
};

// Collects one grid row at a time and writes it, once or several times: with separate years on,
// one output row per year of the row's Years range (ascending); with separate refs on, one per
// piece of its Ref, year by year and within a year piece by piece. Both take effect only when a
// heading named exactly "Years", respectively "Ref", is exported.
class ExportWriter {
  public:
    explicit ExportWriter(std::string fileName) : fileName_(std::move(fileName)) {}
    virtual ~ExportWriter() = default;
    ExportWriter(const ExportWriter&) = delete;
    ExportWriter& operator=(const ExportWriter&) = delete;

    void SetSeparateRefs(bool value) { separateRefs_ = value; }
    void SetSeparateYears(bool value) { separateYears_ = value; }

    void AddHeading(std::string name, double width);
    virtual void WriteHeadings() = 0;
    void BeginRow();
    void AddValue(std::string text);
    // The colour of the current row: 0, or 255 for pure red.
    void SetRowColour(std::uint32_t colour) { rowColour_ = colour; }
    void FlushRow();
    // Completes the output; until then the target file is untouched.
    virtual void Finish() = 0;

    const std::string& FileName() const { return fileName_; }
    const Headings& GetHeadings() const { return headings_; }
    // Output rows written so far.
    std::int64_t RowsWritten() const { return rowsWritten_; }

  protected:
    virtual void WriteRow() {}

    std::string fileName_;
    Headings headings_;
    std::vector<std::string> values_;
    std::uint32_t rowColour_ = 0;

  private:
    int colIndex_ = 0;
    std::int64_t rowsWritten_ = 0;
    int refCol_ = -1;
    int yearsCol_ = -1;
    bool separateRefs_ = false;
    bool separateYears_ = false;
};

// Comma-separated text (every field quoted, inner quotes doubled) or tab-delimited text (fields
// as they are, joined by tabs). Lines end with CR LF; text is written as held, in UTF-8.
class TextWriter : public ExportWriter {
  public:
    TextWriter(std::string fileName, OutputFormat delimiter, WriteFunction writeChunk = {});
    void WriteHeadings() override;
    void Finish() override;

  protected:
    void WriteRow() override;

  private:
    void WriteLine(const std::vector<std::string>& fields);

    OutputFile file_;
    OutputFormat delimiter_;
    std::string line_;
};

// An XLSX workbook with one sheet "Data": bold frozen heading row, column widths from the
// headings, "App" values as integers aligned left, red rows in a red font.
class WorkbookWriter : public ExportWriter {
  public:
    // sharedStrings: see Workbook.
    WorkbookWriter(std::string fileName, const std::string& documentTitle, bool sharedStrings,
                   ExportProgressFunction onProgress);
    ~WorkbookWriter() override;
    void WriteHeadings() override;
    void Finish() override;

  protected:
    void WriteRow() override;

  private:
    void Progress(const char* text) const;

    OutputFile file_;
    std::unique_ptr<Workbook> workbook_;
    ExportProgressFunction onProgress_;
    int row_ = 0;
};

// Writes what the main grid shows (its rows in their current order, its visible columns in
// their on-screen order) as comma-separated text, tab-delimited text or a workbook.
class ExportAppGrid {
  public:
    // Grids of at most this many cells (rows times columns, after row multiplication) are
    // written as workbooks through the shared-string table; larger ones row by row.
    static constexpr std::int64_t kSharedStringCellLimit = 2'000'000;

    explicit ExportAppGrid(GridSource& grid);

    void SetOutputFormat(OutputFormat format) { outputFormat_ = format; }
    void SetSeparateRefs(bool value) { separateRefs_ = value; }
    void SetSeparateYears(bool value) { separateYears_ = value; }
    // Adds the first column "AppFingerprint" with each row's record fingerprint.
    void SetIncludeFingerprint(bool value) { includeFingerprint_ = value; }
    // The workbook's title (the ACES header's DocumentTitle).
    void SetDocumentTitle(std::string title) { documentTitle_ = std::move(title); }
    // Checked before every row; when set, the export stops and leaves no file.
    void SetCancelFlag(const std::atomic<bool>* cancel) { cancel_ = cancel; }
    // Fault injection for the text formats (see OutputFile).
    void SetWriteFunction(WriteFunction writeChunk) { writeChunk_ = std::move(writeChunk); }
    void SetSharedStringCellLimit(std::int64_t cells) { sharedStringCellLimit_ = cells; }

    // Grid rows between two progress reports: a twentieth of the rows at creation; 0 (fewer
    // than 20 rows) means the export reports no progress at all.
    int ProgressStep() const { return progressStep_; }

    void SetProgressFunction(ExportProgressFunction progress) { progress_ = std::move(progress); }

    // Writes the file; true when done, false when cancelled. Errors propagate as
    // ExportFileError naming the file; the target is then left as it was.
    bool Write(const std::string& fileName);

  private:
    std::int64_t CountWorkbookCells(const std::vector<int>& columns, const std::vector<std::string>& names,
                                    int rowCount) const;

    GridSource& grid_;
    int progressStep_ = 0;
    ExportProgressFunction progress_;
    OutputFormat outputFormat_ = OutputFormat::Workbook;
    bool separateRefs_ = false;
    bool separateYears_ = false;
    bool includeFingerprint_ = false;
    std::string documentTitle_;
    const std::atomic<bool>* cancel_ = nullptr;
    WriteFunction writeChunk_;
    std::int64_t sharedStringCellLimit_ = kSharedStringCellLimit;
};

}  // namespace orrindale
