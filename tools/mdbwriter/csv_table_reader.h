#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "csv/csv_records.h"
#include "jet4_writer.h"

namespace orrindale::mdbwriter {

// Reads one table source: a UTF-8 CSV file whose first line gives "Name:type" per column (the
// type may end in "!deleted" for a column since deleted, or "!added" for a column added after
// the rows that leave it out; added columns come last) and
// whose further lines are RFC 4180 rows. An empty unquoted field is NULL, "" is empty text.
// Errors are std::runtime_error naming the file and line.
class CsvTableReader {
  public:
    explicit CsvTableReader(const std::filesystem::path& file);

    const std::vector<ColumnSpec>& Columns() const { return columns_; }
    // Converts the next row to the column types; false at the end of the file.
    bool NextRow(std::vector<Value>& row);

  private:
    bool NextRecord(csv::Record& fields);
    [[noreturn]] void Fail(size_t line, const std::string& message) const;
    Value Convert(const ColumnSpec& column, const csv::Field& field, size_t line) const;

    std::string file_;
    std::string data_;
    csv::RecordReader records_{std::string_view()};
    std::vector<ColumnSpec> columns_;
    csv::Record fields_;
};

}  // namespace orrindale::mdbwriter
