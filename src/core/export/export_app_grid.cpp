/*
 * Writes a grid's rows to a comma-separated, tab-delimited or workbook file. ExportAppGrid::Write
 * picks a TextWriter or a WorkbookWriter, adds the headings (the fingerprint column first), has
 * the writer write them, and then feeds each grid row through BeginRow, AddValue per heading,
 * SetRowColour and FlushRow. FlushRow expands a row into one output row per year and Ref piece,
 * and calls the format's WriteRow for each one. Finish then commits the file. Headings must all be
 * added before the first BeginRow, and values must come in heading order.
 */
#include "core/export/export_app_grid.h"

#include <charconv>

#include "core/export/grid_source.h"
#include "core/export/workbook.h"
#include "core/util/system_util.h"
#include "core/util/text_util.h"

namespace orrindale {

namespace {

// Caps a year at four digits, so one Years range expands to at most 10000 output rows.
constexpr int kMaxYear = 9999;
constexpr const char* kFingerprintHeading = "AppFingerprint";
constexpr double kFingerprintWidth = 250;
constexpr const char* kWorkbookSubject = "Decoded ACES applications";

// Accepts only text that is wholly a number of type Int. from_chars takes no leading blanks or
// '+', so "12a" fails the end check, and empty or out-of-range text fails with an error code.
template <typename Int>
std::optional<Int> ParseWhole(std::string_view text) {
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Blanks around the year are trimmed first. Negative years parse but are refused here.
std::optional<int> ParseYear(std::string_view text) {
    auto year = ParseWhole<int>(TrimBlanks(text));
    if (!year || *year < 0 || *year > kMaxYear) return std::nullopt;
    return year;
}

bool IsRefSeparator(char c) {
    return c == ' ' || c == ',' || c == ';';
}

std::string WorkbookCreator() {
    return "Orrindale " + GetVersionText();
}

// Workbook::kMaxRows counts the heading row, hence one less for data.
std::string TooManyRowsText() {
    return "a workbook sheet holds at most " + std::to_string(Workbook::kMaxRows - 1) +
           " rows below its heading; export as comma-separated or tab-delimited text instead";
}

}  // namespace

// The text before the dash is the end year: "2010-2005" gives From 2005 and To 2010, while
// "2005-2010" fails. A dash at position 0 is no separator, so "-5" goes whole to ParseYear, which
// refuses it.
std::optional<YearRange> ParseYearRange(std::string_view text) {
    std::size_t dash = text.find('-');
    YearRange range;
    if (dash != std::string_view::npos && dash > 0) {
        auto to = ParseYear(text.substr(0, dash));
        auto from = ParseYear(text.substr(dash + 1));
        if (!to || !from || *from > *to) return std::nullopt;
        range.From = *from;
        range.To = *to;
    } else {
        auto year = ParseYear(text);
        if (!year) return std::nullopt;
        range.From = range.To = *year;
    }
    return range;
}

// Each pass skips a run of separators, takes the text up to the next one and trims it. "A1,
// B2;;A1" gives A1, B2, A1, and trailing separators yield an empty piece that is dropped.
std::vector<std::string> SplitRefPieces(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsRefSeparator(text[i])) ++i;
        std::size_t start = i;
        while (i < text.size() && !IsRefSeparator(text[i])) ++i;
        std::string_view piece = TrimBlanks(text.substr(start, i - start));
        if (!piece.empty()) pieces.emplace_back(piece);
    }
    return pieces;
}

// Mirrors FlushRow: years "2010-2005" with ref "A B C" give 6 * 3 = 18 rows. A text that is no
// range, or has no pieces, leaves its factor at 1.
std::int64_t OutputRowCount(std::string_view years, std::string_view ref, bool separateYears,
                            bool separateRefs) {
    std::int64_t rows = 1;
    if (separateYears) {
        if (auto range = ParseYearRange(years)) rows = range->To - range->From + 1;
    }
    if (separateRefs) {
        std::size_t pieces = SplitRefPieces(ref).size();
        if (pieces > 0) rows *= static_cast<std::int64_t>(pieces);
    }
    return rows;
}

// ---------------------------------------------------------------------------------------------
// Headings and ExportWriter

int Headings::Add(std::string name, double width) {
    ExportHeading head;
    // Only the exact name "App" makes an integer column, which WorkbookWriter writes as numbers.
    head.DataKind = name == "App" ? ExportHeading::Kind::Integer : ExportHeading::Kind::Text;
    head.Name = std::move(name);
    head.Width = width;
    items_.push_back(std::move(head));
    return Count() - 1;
}

// Remembers where Years and Ref sit among the headings so that FlushRow can rewrite those values.
// If a name is added twice, the later index wins.
void ExportWriter::AddHeading(std::string name, double width) {
    bool isRef = name == "Ref";
    bool isYears = name == "Years";
    int index = headings_.Add(std::move(name), width);
    if (isRef) refCol_ = index;
    if (isYears) yearsCol_ = index;
}

// Clears one value per heading, so a row given fewer values than headings writes blanks for the
// rest.
void ExportWriter::BeginRow() {
    values_.assign(static_cast<std::size_t>(headings_.Count()), std::string());
    rowColour_ = 0;
    colIndex_ = 0;
}

void ExportWriter::AddValue(std::string text) {
    // Values fill the headings in the order they were added. at() throws std::out_of_range on a
    // value beyond the last heading.
    values_.at(static_cast<std::size_t>(colIndex_)) = std::move(text);
    ++colIndex_;
}

void ExportWriter::FlushRow() {
    // A Years text that is no range (a missing base vehicle, an inverted range) and a Ref with
    // no pieces leave the row as it is, written once.
    std::optional<YearRange> years;
    if (separateYears_ && yearsCol_ >= 0)
        years = ParseYearRange(values_[static_cast<std::size_t>(yearsCol_)]);
    std::vector<std::string> pieces;
    if (separateRefs_ && refCol_ >= 0) pieces = SplitRefPieces(values_[static_cast<std::size_t>(refCol_)]);

    // Without a range, the loop runs once with year 0 and leaves the Years value as it is.
    int from = years ? years->From : 0;
    int to = years ? years->To : 0;
    for (int year = from; year <= to; ++year) {
        if (years) values_[static_cast<std::size_t>(yearsCol_)] = std::to_string(year);
        if (pieces.empty()) {
            WriteRow();
            ++rowsWritten_;
            continue;
        }
        // Years "2011-2010" with Ref "A B" write 2010/A, 2010/B, 2011/A, 2011/B. The last piece
        // stays in values_ until BeginRow clears it.
        for (const auto& piece : pieces) {
            values_[static_cast<std::size_t>(refCol_)] = piece;
            WriteRow();
            ++rowsWritten_;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TextWriter

TextWriter::TextWriter(std::string fileName, OutputFormat delimiter, WriteFunction writeChunk)
    : ExportWriter(fileName), file_(fileName, std::move(writeChunk)), delimiter_(delimiter) {}

void TextWriter::WriteLine(const std::vector<std::string>& fields) {
    // line_ is reused across lines and keeps its capacity. Each line goes to the file in one
    // write.
    line_.clear();
    bool first = true;
    for (const auto& field : fields) {
        if (delimiter_ == OutputFormat::CommaSeparated) {
            if (!first) line_.push_back(',');
            AppendQuotedField(line_, field);
        } else {
            if (!first) line_.push_back('\t');
            // A tab or line break inside a value would shift the columns or split the row.
            for (char c : field) line_.push_back(c == '\t' || c == '\r' || c == '\n' ? ' ' : c);
        }
        first = false;
    }
    line_.append("\r\n");
    file_.Write(line_);
}

void TextWriter::WriteHeadings() {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(headings_.Count()));
    // Headings go out in the order they were added, so the fingerprint column, when present, comes
    // first.
    for (int i = 0; i < headings_.Count(); ++i) names.push_back(headings_.Get(i).Name);
    WriteLine(names);
}

void TextWriter::WriteRow() {
    WriteLine(values_);
}

void TextWriter::Finish() {
    // Nothing reaches the target before this commit, so a writer destroyed without Finish leaves
    // it as it was.
    file_.Commit();
}

// ---------------------------------------------------------------------------------------------
// WorkbookWriter

WorkbookWriter::WorkbookWriter(std::string fileName, const std::string& documentTitle, bool sharedStrings,
                               ExportProgressFunction onProgress)
    : ExportWriter(fileName), file_(fileName), onProgress_(std::move(onProgress)) {
    WorkbookProperties properties;
    properties.title = documentTitle;
    properties.subject = kWorkbookSubject;
    properties.author = WorkbookCreator();
    // One sheet named "Data". Whether cells go through the shared-string table is decided by the
    // caller from its cell count.
    workbook_ = std::make_unique<Workbook>(file_, sharedStrings, properties, "Data");
    workbook_->FreezeTopRow();
}

WorkbookWriter::~WorkbookWriter() = default;

void WorkbookWriter::Progress(const char* text) const {
    // Position 1 shows the text alone, without a percentage.
    if (onProgress_) onProgress_(text, 1, 100);
}

void WorkbookWriter::WriteHeadings() {
    for (int i = 0; i < headings_.Count(); ++i) {
        const ExportHeading& head = headings_.Get(i);
        workbook_->WriteText(0, i, head.Name, Workbook::kBold);
        workbook_->SetColumnWidth(i, head.Width);
    }
    // Data rows start below the heading row 0.
    row_ = 1;
}

void WorkbookWriter::WriteRow() {
    // row_ counts the heading row, so this lets through kMaxRows - 1 data rows, the figure
    // TooManyRowsText names.
    if (row_ >= Workbook::kMaxRows) file_.Fail(TooManyRowsText());
    // Any nonzero colour counts as red here; the exact value is not used.
    unsigned style = rowColour_ != 0 ? Workbook::kRed : 0;
    for (int i = 0; i < headings_.Count(); ++i) {
        const std::string& value = values_[static_cast<std::size_t>(i)];
        if (headings_.Get(i).DataKind == ExportHeading::Kind::Integer) {
            // A value that is not a whole number stays text rather than failing the export.
            if (auto number = ParseWhole<long long>(value)) {
                workbook_->WriteNumber(row_, i, static_cast<double>(*number), style | Workbook::kNumberLeft);
                continue;
            }
        }
        workbook_->WriteText(row_, i, value, style);
    }
    ++row_;
}

void WorkbookWriter::Finish() {
    // The library reports nothing while it assembles the file, so only the steps around it show.
    Progress("Initializing...");
    Progress("Saving...");
    workbook_->Close();
    Progress("Finishing...");
    file_.Commit();
}

// ---------------------------------------------------------------------------------------------
// ExportAppGrid

ExportAppGrid::ExportAppGrid(GridSource& grid) : grid_(grid), progressStep_(grid.RowCount() / 20) {}

// Counts cells to choose shared strings. A plain product already over the limit answers at once,
// since row multiplication only adds rows. Otherwise the grid rows are summed through
// OutputRowCount, stopping once the total passes the limit, so a partial count returned is always
// above the limit.
std::int64_t ExportAppGrid::CountWorkbookCells(const std::vector<int>& columns,
                                               const std::vector<std::string>& names, int rowCount) const {
    // The fingerprint column counts toward each output row's width.
    const std::int64_t width = static_cast<std::int64_t>(names.size()) + (includeFingerprint_ ? 1 : 0);
    std::int64_t cells = static_cast<std::int64_t>(rowCount) * width;
    if (cells > sharedStringCellLimit_ || (!separateYears_ && !separateRefs_)) return cells;

    // Row multiplication can make a small grid large: count the rows it really gives.
    int yearsCol = -1;
    int refCol = -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Maps the Years and Ref headings back to grid column numbers so their cell texts can be
        // read. A later column of the same name wins.
        if (names[i] == "Years") yearsCol = columns[i];
        if (names[i] == "Ref") refCol = columns[i];
    }
    bool years = separateYears_ && yearsCol >= 0;
    bool refs = separateRefs_ && refCol >= 0;
    if (!years && !refs) return cells;
    std::int64_t rows = 0;
    // Reads grid rows 0 to rowCount - 1, the same rows Write reads.
    for (int r = 0; r < rowCount && rows * width <= sharedStringCellLimit_; ++r)
        rows += OutputRowCount(years ? grid_.CellText(r, yearsCol) : std::string(),
                               refs ? grid_.CellText(r, refCol) : std::string(), years, refs);
    return rows * width;
}

bool ExportAppGrid::Write(const std::string& fileName) {
    // With a step of 0, the progress function is dropped, so nothing is reported, not even the
    // final clear.
    ExportProgressFunction progress = progressStep_ == 0 ? ExportProgressFunction() : progress_;
    const int rowCount = grid_.RowCount();
    const std::vector<int> columns = grid_.VisibleColumns();
    std::vector<std::string> names;
    names.reserve(columns.size());
    for (int col : columns) names.push_back(grid_.Heading(col));

    bool done = false;
    try {
        std::unique_ptr<ExportWriter> writer;
        std::string progressText;
        if (outputFormat_ == OutputFormat::Workbook) {
            // Every grid row gives at least one output row: a grid too long fails before any work.
            if (rowCount >= Workbook::kMaxRows) throw ExportFileError(fileName, TooManyRowsText());
            // A count at or below the limit uses the shared-string table.
            bool sharedStrings = CountWorkbookCells(columns, names, rowCount) <= sharedStringCellLimit_;
            writer = std::make_unique<WorkbookWriter>(fileName, documentTitle_, sharedStrings, progress);
            progressText = "Preparing...";
        } else {
            writer = std::make_unique<TextWriter>(fileName, outputFormat_, writeChunk_);
            progressText = "Exporting...";
        }
        writer->SetSeparateRefs(separateRefs_);
        writer->SetSeparateYears(separateYears_);

        // Added before the grid's columns, so it matches the fingerprint value added first in each
        // row.
        if (includeFingerprint_) writer->AddHeading(kFingerprintHeading, kFingerprintWidth);
        for (std::size_t i = 0; i < columns.size(); ++i)
            writer->AddHeading(names[i], grid_.Width(columns[i]));
        writer->WriteHeadings();

        bool cancelled = false;
        // r counts from 1 for the progress display, and the grid row read is r - 1. With 100 rows
        // and a step of 5, progress shows at rows 1, 5, 10, up to 100.
        for (int r = 1; r <= rowCount; ++r) {
            if (cancel_ && cancel_->load(std::memory_order_relaxed)) {
                // A cancel leaves the loop before Finish, so the writer is destroyed uncommitted
                // and Write returns false.
                cancelled = true;
                break;
            }
            if (progress && (r == 1 || r % progressStep_ == 0)) progress(progressText, r, rowCount);
            const int row = r - 1;
            writer->BeginRow();
            if (includeFingerprint_) writer->AddValue(grid_.Fingerprint(row));
            for (int col : columns) writer->AddValue(grid_.CellText(row, col));
            // 255 is pure red, as SetRowColour takes it.
            if (grid_.RowIsRed(row)) writer->SetRowColour(255);
            writer->FlushRow();
        }
        if (!cancelled) {
            writer->Finish();
            done = true;
        }
    } catch (...) {
        // The display is cleared on any failure before the exception goes on to the caller.
        if (progress) progress(std::string(), 0, 0);
        throw;
    }
    // Cleared after success and after a cancel alike.
    if (progress) progress(std::string(), 0, 0);
    return done;
}

}  // namespace orrindale
