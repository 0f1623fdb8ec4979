#pragma once

// The page-level reader behind AccessDatabase. libmdb opens the file, decrypts pages and
// converts text; the walk over the file's structures (table definitions, page usage maps, data
// pages, rows, long values) is done here, with every offset, length, page number and chain
// checked against the file before it is followed, because libmdb trusts them and can read out
// of bounds, loop or silently skip rows on a damaged file.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/refdb/access_database.h"

namespace orrindale::detail {

struct ColumnDef {
    std::string name;
    uint8_t type = 0;
    uint16_t number = 0;       // bit in the row's null mask
    uint16_t varIndex = 0;     // entry in the row's table of variable-length offsets
    uint16_t fixedOffset = 0;  // position in the row's fixed-length area
    uint16_t size = 0;         // bytes of a fixed-length value
    bool fixed = false;
    bool calculated = false;  // its value is computed by Access; read as NULL
    uint8_t precision = 0;
    uint8_t scale = 0;
};

struct TableDef {
    std::string name;
    uint32_t page = 0;  // the table definition page
    uint16_t varColumnCount = 0;
    uint32_t declaredRows = 0;       // as the definition counts them (0 after an unclean close)
    std::vector<ColumnDef> columns;  // in column order
    std::vector<uint32_t> mapPages;  // pages the usage map lists, in ascending order
};

// Receives a table's cells row by row, in column order.
class RowSink {
  public:
    virtual ~RowSink() = default;
    virtual void Cell(bool isNull, std::string_view text) = 0;
    virtual void EndRow() = 0;
};

class AccessFile {
  public:
    // Checks the file and its header, then opens it read-only. Throws AccessError.
    explicit AccessFile(const std::string& path);
    ~AccessFile();
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    const std::string& Path() const { return path_; }
    AccessFormat Format() const { return format_; }

    // Reads and checks the definition of the table whose definition page is `page`.
    TableDef ReadTableDef(uint32_t page, const std::string& name);
    // Reads every row of the table into the sink; columns not `wanted` (when given) are passed
    // as NULL without being read.
    void ReadRows(const TableDef& table, RowSink& sink, const std::vector<bool>* wanted = nullptr);

    [[noreturn]] void Fail(const std::string& problem) const;

  private:
    struct Impl;
    struct RowLayout;
    [[noreturn]] void Damaged(const std::string& table, const std::string& detail) const;
    void ReadPage(uint32_t page, std::vector<uint8_t>& out, const std::string& table, const char* what);
    std::string_view RowBytes(const std::vector<uint8_t>& page, uint32_t pageNumber, unsigned row,
                              const std::string& table, const char* what);
    std::vector<uint32_t> ReadUsageMap(uint32_t rowPointer, const std::string& table);
    void ReadLongValue(std::string_view header, const std::string& table, std::string& out);
    void DecodeText(std::string_view bytes, std::string& out);
    // False when the column's values are not decoded (rare types, calculated columns): NULL.
    bool DecodeCell(const TableDef& table, const ColumnDef& column, std::string_view value, std::string& out);

    std::string path_;
    AccessFormat format_ = AccessFormat::Jet4;
    size_t pageSize_ = 4096;
    uint32_t pageCount_ = 0;
    std::unique_ptr<Impl> impl_;
    std::vector<uint8_t> longValuePage_;
    std::vector<char> textBuffer_;
};

}  // namespace orrindale::detail
