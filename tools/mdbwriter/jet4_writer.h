#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orrindale::mdbwriter {

enum class ColumnType { Long, Int, Byte, Double, Text, Memo, DateTime, Bool, Ole, Guid };

struct ColumnSpec {
    std::string name;
    ColumnType type = ColumnType::Text;
    int maxLength = 255;  // text only: the longest value in UTF-16 units
    // A column deleted after rows were written: rows keep its value and slot, the definition
    // keeps only its place in the numbering.
    bool deleted = false;
    // A column added after some rows were written: those rows end before it (rows given fewer
    // values than columns). Added columns come last.
    bool added = false;
};

// One value of a row, already converted to its column's type.
struct Value {
    bool isNull = true;
    int64_t integer = 0;             // long, int, byte, bool
    double number = 0;               // double; datetime as days since 1899-12-30 with the time as fraction
    std::u16string text;             // text, memo
    std::array<uint8_t, 16> guid{};  // as stored: the first three groups little-endian
};

// Builds a Jet 4 (.mdb) database in memory: the system catalog, one table definition page per
// table, data pages, long-value pages for memos that do not fit in their row, and the page
// usage maps readers follow to find a table's data. No indexes are written.
class Jet4Writer {
  public:
    Jet4Writer();

    // Starts a table; rows added next belong to it. Throws std::runtime_error on a bad layout.
    void AddTable(const std::string& name, const std::vector<ColumnSpec>& columns);
    // Adds a row to the current table. Throws std::runtime_error when a value does not fit.
    // A row may leave out trailing columns that are marked added: it was written before them.
    void AddRow(const std::vector<Value>& row);
    // Finishes the catalog and writes the file (through a temporary file, then renamed).
    void Write(const std::string& path);

    static constexpr size_t kPageSize = 4096;

  private:
    struct ColumnLayout {
        ColumnSpec def;
        bool fixed = false;
        uint16_t fixedOffset = 0;
        uint16_t fixedSize = 0;
        uint16_t varIndex = 0;
        uint16_t storedLength = 0;  // column length as the definition stores it
    };
    struct TableState {
        std::string name;
        std::vector<ColumnLayout> columns;
        uint16_t varCount = 0;
        uint16_t fixedSize = 0;
        bool system = false;
        uint32_t definitionPage = 0;
        std::vector<uint32_t> dataPages;
        uint32_t rowCount = 0;
        uint32_t usedMapRow = 0;  // page << 8 | row of the usage map rows
        uint32_t freeMapRow = 0;
    };

    uint32_t AllocatePage(uint8_t type);
    uint8_t* Page(uint32_t page) { return image_.data() + static_cast<size_t>(page) * kPageSize; }
    TableState MakeTable(const std::string& name, const std::vector<ColumnSpec>& columns, bool system);
    std::vector<uint8_t> EncodeRow(TableState& table, const std::vector<Value>& row, bool memosInline);
    std::vector<uint8_t> EncodeMemo(const std::u16string& text, bool isText, bool memoInline);
    uint32_t StoreLongValue(const std::vector<uint8_t>& bytes);
    void PlaceRow(TableState& table, const std::vector<uint8_t>& row);
    std::vector<uint8_t> BuildUsageMap(const std::vector<uint32_t>& pages);
    uint32_t PlaceMapRow(const std::vector<uint8_t>& row);
    void WriteDefinition(const TableState& table);
    void WriteHeaderPage();

    std::vector<uint8_t> image_;
    std::vector<TableState> tables_;
    uint32_t currentMapPage_ = 0;
};

// UTF-16 text as Jet 4 stores it: the compressed form when every character allows it,
// otherwise little-endian UCS-2.
std::vector<uint8_t> EncodeJetText(const std::u16string& text);

// Days since 1899-12-30 (the date serial of Access) for a calendar date and time of day.
double DateSerial(int year, int month, int day, int hour, int minute, int second);

}  // namespace orrindale::mdbwriter
