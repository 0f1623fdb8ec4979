#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orrindale {

namespace detail {
class AccessFile;
struct TableDef;
}  // namespace detail

// Any failure to read an Access file. The message names the file first, in double quotes:
// "/x/y.mdb": not an Access database.
class AccessError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Compares names the way Access does for table and column names: ASCII letters ignore case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Column types, with the codes the file format uses.
enum class AccessColumnType : uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,      // 16 bits
    LongInteger = 0x04,  // 32 bits
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10,
    Complex = 0x12,
};

struct AccessColumn {
    std::string name;
    AccessColumnType type;
};

struct AccessDateTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    friend auto operator<=>(const AccessDateTime&, const AccessDateTime&) = default;
};

// One table read whole into memory. Cells are kept as text in one buffer:
//  - NULL is IsNull() true and Text() empty; an empty text is IsNull() false and Text() empty;
//  - Boolean "1" or "0" (never NULL); Byte, Integer, LongInteger and Complex in decimal;
//  - Single and Double as printf "%.8g" and "%.16g" (always with '.');
//  - Currency with four decimals ("14.0000"); Numeric with its scale;
//  - DateTime "YYYY-MM-DD HH:MM:SS"; Guid "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
//  - Text and Memo as UTF-8, trailing blanks kept; Binary and Ole as their raw bytes.
// Row and column numbers are 0-based; a number out of range throws std::out_of_range.
// The table is immutable once read, and safe to read from several threads.
class AccessTable {
  public:
    AccessTable(const AccessTable&) = delete;
    AccessTable& operator=(const AccessTable&) = delete;
    ~AccessTable();

    const std::string& Name() const { return name_; }
    // In the table's column order.
    const std::vector<AccessColumn>& Columns() const { return columns_; }
    // The position of a column, letter case ignored; -1 when the table has none of that name.
    int ColumnIndex(std::string_view name) const;
    // The same, but a missing column raises AccessError naming the file, table and column.
    size_t RequireColumn(std::string_view name) const;
    // The column of that name; when no column has the name, the column at `fallbackPosition`
    // (0-based) if the table has one. Otherwise AccessError naming the file, table and column.
    // Published layouts gain and lose columns between releases, so a lookup first trusts the
    // name and uses the position only for files whose names differ.
    size_t ColumnNamed(std::string_view name, size_t fallbackPosition) const;

    size_t RowCount() const { return rowCount_; }
    bool IsNull(size_t row, size_t column) const;
    // Valid as long as the table (and so its database) lives.
    std::string_view Text(size_t row, size_t column) const;
    // The cell as a whole number, when its text is one ("-12"); nullopt for NULL and anything else.
    std::optional<int64_t> Integer(size_t row, size_t column) const;
    // The cell of a DateTime column; nullopt for NULL or another column type.
    std::optional<AccessDateTime> DateTime(size_t row, size_t column) const;

    // The rows whose cell in `column` is the whole number `key`, in table order. The first call
    // for a column builds a hash index over it (once); later calls are a hash probe.
    std::span<const uint32_t> RowsWithKey(size_t column, int64_t key) const;
    // The first of those rows, if any.
    std::optional<size_t> FindRow(size_t column, int64_t key) const;

  private:
    friend class AccessDatabase;
    friend class AccessTableBuilder;
    struct KeyIndex;

    AccessTable(std::string fileName, std::string name, std::vector<AccessColumn> columns);
    size_t CellIndex(size_t row, size_t column) const;
    const KeyIndex& IndexOf(size_t column) const;

    std::string fileName_;
    std::string name_;
    std::vector<AccessColumn> columns_;
    size_t rowCount_ = 0;
    std::string text_;            // every cell's text, one after the other
    std::vector<uint32_t> ends_;  // end of each cell's text in text_, row by row
    std::vector<bool> nulls_;     // per cell
    mutable std::unique_ptr<std::once_flag[]> indexOnce_;
    mutable std::vector<std::unique_ptr<KeyIndex>> indexes_;
};

enum class AccessFormat { Jet3, Jet4, Ace };

// A read-only Access database: .mdb (Jet 3 and Jet 4) and .accdb (ACE). The file is never
// written. Opening checks the file's header and reads the catalog; a table's definition and
// rows are read when the table is first asked for, so a damaged table that is never used does
// not stop the others from being read. Every error is an AccessError
// that names the file. Damaged files are refused with an error rather than read in part.
// The database may be used from several threads; reads of the file are serialised.
class AccessDatabase {
  public:
    static std::unique_ptr<AccessDatabase> Open(const std::string& path);
    ~AccessDatabase();
    AccessDatabase(const AccessDatabase&) = delete;
    AccessDatabase& operator=(const AccessDatabase&) = delete;

    const std::string& FileName() const { return fileName_; }
    AccessFormat Format() const { return format_; }
    // User tables (not system tables) in catalog order, spelled as the file spells them.
    const std::vector<std::string>& TableNames() const { return tableNames_; }
    // Letter case ignored.
    bool HasTable(std::string_view name) const;
    // The table of that name (letter case ignored), read whole on first use and kept. A missing
    // table raises AccessError naming the file and the table.
    const AccessTable& Table(std::string_view name) const;
    // Reads and checks the definition of the table of that name, if there is one, without
    // its rows; a damaged definition raises AccessError naming the file and the table.
    void CheckTable(std::string_view name) const;

  private:
    struct Entry;
    AccessDatabase();
    const Entry* Find(std::string_view name) const;
    const detail::TableDef& Definition(const Entry& entry) const;  // with mutex_ held

    std::string fileName_;
    AccessFormat format_ = AccessFormat::Jet4;
    std::vector<std::string> tableNames_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::unique_ptr<detail::AccessFile> file_;
    mutable std::mutex mutex_;
};

}  // namespace orrindale
