#include "core/export/workbook.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <system_error>

#include <xlsxwriter.h>

#include "core/export/package_check.h"
#include "core/util/output_file.h"

namespace orrindale {

namespace {

constexpr lxw_color_t kRedColour = 0xFF0000;
constexpr lxw_color_t kYellowColour = 0xFFFF00;
constexpr std::uint8_t kBuiltInIntegerFormat = 1;  // "0"

char* Text(const std::string& text) {
    return text.empty() ? nullptr : const_cast<char*>(text.c_str());
}

// The library prints "[ERROR]" lines of its own to stderr before it returns an error code (on a
// full disk, say); the error is reported once, by the exception that names the file, so while
// one of its calls runs its output goes nowhere. Exports run on one thread; a message another
// thread printed meanwhile would be lost too.
class QuietLibraryOutput {
  public:
    QuietLibraryOutput() : saved_(stderr), sink_(std::fopen("/dev/null", "w")) {
        if (sink_) stderr = sink_;
    }
    ~QuietLibraryOutput() {
        stderr = saved_;
        if (sink_) std::fclose(sink_);
    }
    QuietLibraryOutput(const QuietLibraryOutput&) = delete;
    QuietLibraryOutput& operator=(const QuietLibraryOutput&) = delete;

  private:
    FILE* saved_;
    FILE* sink_;
};

}  // namespace

Workbook::Workbook(OutputFile& file, bool sharedStrings, const WorkbookProperties& properties,
                   const std::string& sheetName)
    : file_(file) {
    file_.Release();
    lxw_workbook_options options{};
    options.constant_memory = sharedStrings ? LXW_FALSE : LXW_TRUE;
    options.tmpdir = nullptr;
    // Without ZIP64 extensions, which some spreadsheet programs reject in files that do not need
    // them: a sheet of more than 4 GB of XML fails with the library's zip error instead.
    options.use_zip64 = LXW_FALSE;
    {
        QuietLibraryOutput quiet;
        workbook_ = workbook_new_opt(file_.TempName().c_str(), &options);
    }
    if (!workbook_) file_.Fail("the workbook could not be created (out of memory or no temporary file)");

    lxw_doc_properties props{};
    props.title = Text(properties.title);
    props.subject = Text(properties.subject);
    props.author = Text(properties.author);
    Check(workbook_set_properties(workbook_, &props));

    sheet_ = workbook_add_worksheet(workbook_, sheetName.c_str());
    if (!sheet_) file_.Fail("the sheet \"" + sheetName + "\" could not be added");
}

Workbook::~Workbook() {
    if (workbook_) lxw_workbook_free(workbook_);
}

void Workbook::Check(int error) const {
    if (error != LXW_NO_ERROR) file_.Fail(lxw_strerror(static_cast<lxw_error>(error)));
}

lxw_format* Workbook::Format(unsigned style) {
    style &= 31;
    if (style == 0) return nullptr;
    lxw_format*& format = formats_[style];
    if (!format) {
        format = workbook_add_format(workbook_);
        if (!format) file_.Fail("out of memory");
        if (style & kBold) format_set_bold(format);
        if (style & kWrap) format_set_text_wrap(format);
        if (style & kRed) format_set_font_color(format, kRedColour);
        if (style & kYellow) format_set_bg_color(format, kYellowColour);
        if (style & kNumberLeft) {
            format_set_num_format_index(format, kBuiltInIntegerFormat);
            format_set_align(format, LXW_ALIGN_LEFT);
        }
    }
    return format;
}

void Workbook::SetColumnWidth(int col, double pixels) {
    if (!std::isfinite(pixels) || pixels < 0) pixels = 0;
    Check(worksheet_set_column_pixels(sheet_, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                                      static_cast<std::uint32_t>(std::lround(pixels)), nullptr));
}

void Workbook::FreezeTopRow() {
    worksheet_freeze_panes(sheet_, 1, 0);
}

void Workbook::WriteText(int row, int col, std::string_view text, unsigned style) {
    lxw_format* format = Format(style);
    if (text.empty() && !format) return;  // nothing to show: the cell stays absent
    text_.assign(text);
    Check(worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                 text_.c_str(), format));
}

void Workbook::WriteNumber(int row, int col, double value, unsigned style) {
    Check(worksheet_write_number(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), value,
                                 Format(style)));
}

void Workbook::Close() {
    // Rows written so far sit in the library's temporary file, whose writes it does not check.
    if (FILE* rows = sheet_->optimize_tmpfile) {
        if (std::fflush(rows) != 0 || std::ferror(rows))
            file_.Fail("the sheet's temporary file could not be written (is the temporary folder full?)");
    }
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;  // workbook_close frees it whatever happens
    int error = LXW_NO_ERROR;
    int systemError = 0;
    {
        QuietLibraryOutput quiet;
        errno = 0;
        error = workbook_close(workbook);
        systemError = errno;
    }
    // The library's text for a failed file operation does not say what failed ("File too
    // large", "No space left on device"); the system's error does.
    if ((error == LXW_ERROR_ZIP_FILE_OPERATION || error == LXW_ERROR_CREATING_XLSX_FILE) && systemError != 0)
        file_.Fail(std::generic_category().message(systemError));
    Check(error);
    std::string problem = CheckPackage(file_.TempName());
    if (!problem.empty()) file_.Fail(problem + " (is the temporary folder full?)");
}

}  // namespace orrindale
