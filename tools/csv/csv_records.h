#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orrindale::csv {

// One field of a record, and whether it was enclosed in double quotes (an empty unquoted field
// and "" are different things to some readers: NULL and empty text).
struct Field {
    std::string text;
    bool quoted = false;
};
using Record = std::vector<Field>;

// Text that is not comma-separated records; Line() is the 1-based line of the problem.
class SyntaxError : public std::runtime_error {
  public:
    SyntaxError(std::size_t line, const std::string& message) : std::runtime_error(message), line_(line) {}
    std::size_t Line() const { return line_; }

  private:
    std::size_t line_;
};

// How records end: by LF or CR LF, the last one also by the end of the text (files written by
// hand or by other programs); or by CR LF only, the last one too (what the exports write).
enum class LineEnds { LfOrCrLf, CrLfOnly };

// Cuts comma-separated text into records by the usual rules: a field enclosed in double quotes
// may hold commas, line breaks and doubled double quotes; an unquoted field holds no double
// quote; nothing but a comma or the end of the record follows a closing quote. Throws
// SyntaxError on text that breaks them.
class RecordReader {
  public:
    explicit RecordReader(std::string_view text, LineEnds lineEnds = LineEnds::LfOrCrLf)
        : text_(text), lineEnds_(lineEnds) {}

    // The next record into fields; false at the end of the text.
    bool Next(Record& fields);
    // The line on which the record last read begins.
    std::size_t RecordLine() const { return recordLine_; }

  private:
    // The length of the record end at pos_ (CR LF or, when allowed, LF), 0 when there is none.
    std::size_t RecordEndAt(std::size_t pos) const;

    std::string_view text_;
    LineEnds lineEnds_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::size_t recordLine_ = 1;
};

// Every record of text.
std::vector<Record> ReadRecords(std::string_view text, LineEnds lineEnds = LineEnds::LfOrCrLf);

}  // namespace orrindale::csv
