/*
 * Reads an Access file into memory one table at a time and answers lookups on it. Open reads the
 * catalog and records the user tables; Table reads a table's definition and rows on first request
 * and keeps the result. An AccessTableBuilder, passed to the file reader as its row sink, fills an
 * AccessTable's shared text buffer, cell end offsets and null flags. A per-column hash index is
 * built lazily under std::call_once, so a loaded table can be queried from several threads.
 * AccessDatabase's mutex serialises every file read, because the underlying file reader keeps
 * shared scratch buffers.
 */
#include "core/refdb/access_database.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <unordered_map>

#include "core/refdb/access_file.h"

namespace orrindale {

namespace {

// Folds only the ASCII letters A to Z; any other byte, including each byte of a multi-byte UTF-8
// letter, is compared unchanged.
char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Catalog rows of user tables: object type 1 without the system (0x80000000) and hidden
// system (0x00000002) flags.
constexpr int64_t kTableType = 1;
constexpr int64_t kSystemFlags = 0x80000002;
constexpr uint32_t kCatalogPage = 2;

}  // namespace

// Names of different byte length never match, so "Ä" and "ä" differ even though both are two bytes
// long and only their bytes differ.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// AccessTable

struct AccessTable::KeyIndex {
    std::unordered_map<int64_t, std::pair<uint32_t, uint32_t>> ranges;  // key -> first, count in rows
    std::vector<uint32_t> rows;                                         // grouped by key, in row order
};

// One once_flag and one empty index slot per column, so IndexOf can build any column's index
// independently; the slots stay null until their first use.
AccessTable::AccessTable(std::string fileName, std::string name, std::vector<AccessColumn> columns)
    : fileName_(std::move(fileName)), name_(std::move(name)), columns_(std::move(columns)) {
    ends_.reserve(1024);
    indexOnce_ = std::make_unique<std::once_flag[]>(columns_.size());
    indexes_.resize(columns_.size());
}

AccessTable::~AccessTable() = default;

int AccessTable::ColumnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (EqualsIgnoreCase(columns_[i].name, name)) return static_cast<int>(i);
    return -1;
}

// Used where a missing column is an error; the message names the file, table and requested column.
size_t AccessTable::RequireColumn(std::string_view name) const {
    int index = ColumnIndex(name);
    if (index < 0)
        throw AccessError("\"" + fileName_ + "\": table \"" + name_ + "\" has no column \"" +
                          std::string(name) + "\"");
    return static_cast<size_t>(index);
}

// Example: with columns (Id, Name), ColumnNamed("Code", 1) returns 1, while ColumnNamed("Code", 5)
// throws through RequireColumn because position 5 does not exist.
size_t AccessTable::ColumnNamed(std::string_view name, size_t fallbackPosition) const {
    int index = ColumnIndex(name);
    if (index >= 0) return static_cast<size_t>(index);
    if (fallbackPosition < columns_.size()) return fallbackPosition;
    return RequireColumn(name);
}

// Cells are stored row-major: with 3 columns, row 2, column 1 is cell 2 * 3 + 1 = 7.
size_t AccessTable::CellIndex(size_t row, size_t column) const {
    if (row >= rowCount_ || column >= columns_.size())
        throw std::out_of_range("table \"" + name_ + "\": no cell at row " + std::to_string(row) +
                                ", column " + std::to_string(column));
    return row * columns_.size() + column;
}

bool AccessTable::IsNull(size_t row, size_t column) const {
    return nulls_[CellIndex(row, column)];
}

std::string_view AccessTable::Text(size_t row, size_t column) const {
    size_t cell = CellIndex(row, column);
    // ends_ holds cumulative end positions, so a cell starts where the previous one ends. Example:
    // cells "ab", "", "c" give text_ "abc" and ends_ {2, 2, 3}; cell 2 spans 2 to 3, which is "c".
    size_t begin = cell == 0 ? 0 : ends_[cell - 1];
    return std::string_view(text_).substr(begin, ends_[cell] - begin);
}

// std::from_chars accepts only an optional '-' and digits, so "+5", " 5" and "14.0000" give
// nullopt. A value that does not fit in int64_t is rejected with an error code, and anything left
// over after the number also gives nullopt.
std::optional<int64_t> AccessTable::Integer(size_t row, size_t column) const {
    std::string_view text = Text(row, column);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Relies on the fixed "YYYY-MM-DD HH:MM:SS" layout the reader writes: "2021-03-04 05:06:07" gives
// 2021, 3, 4, 5, 6, 7. A NULL cell has empty text, so its length check fails and it yields
// nullopt.
std::optional<AccessDateTime> AccessTable::DateTime(size_t row, size_t column) const {
    std::string_view t = Text(row, column);
    if (columns_[column].type != AccessColumnType::DateTime || t.size() != 19) return std::nullopt;
    auto number = [&](size_t pos, size_t count) {
        int value = 0;
        std::from_chars(t.data() + pos, t.data() + pos + count, value);
        return value;
    };
    return AccessDateTime{number(0, 4),  number(5, 2),  number(8, 2),
                          number(11, 2), number(14, 2), number(17, 2)};
}

const AccessTable::KeyIndex& AccessTable::IndexOf(size_t column) const {
    if (column >= columns_.size())
        throw std::out_of_range("table \"" + name_ + "\": no column " + std::to_string(column));
    // std::call_once builds each column's index exactly once, even under concurrent first calls.
    // The write to indexes_[column] happens inside it, so every caller sees the finished index.
    std::call_once(indexOnce_[column], [&] {
        auto index = std::make_unique<KeyIndex>();
        std::vector<std::pair<int64_t, uint32_t>> keyed;
        keyed.reserve(rowCount_);
        // Cells that are NULL or not whole numbers are left out, so they can never match a key.
        for (size_t r = 0; r < rowCount_; ++r)
            if (auto key = Integer(r, column)) keyed.emplace_back(*key, static_cast<uint32_t>(r));
        // A stable sort keeps rows that share a key in table order. Example: keys 5, 3, 5 on rows
        // 0, 1, 2 sort to (3,1), (5,0), (5,2), giving rows {1, 0, 2} and ranges {3: (0,1), 5:
        // (1,2)}.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        index->rows.reserve(keyed.size());
        index->ranges.reserve(keyed.size());
        for (size_t i = 0; i < keyed.size(); ++i) {
            // Only the first occurrence of a key adds a range with count 0; every occurrence,
            // including that first one, then increments the count.
            if (i == 0 || keyed[i].first != keyed[i - 1].first)
                index->ranges.emplace(keyed[i].first, std::make_pair(static_cast<uint32_t>(i), 0u));
            ++index->ranges[keyed[i].first].second;
            index->rows.push_back(keyed[i].second);
        }
        indexes_[column] = std::move(index);
    });
    return *indexes_[column];
}

// The span points into the column's index, so it stays valid as long as the table lives; an
// unknown key gives an empty span.
std::span<const uint32_t> AccessTable::RowsWithKey(size_t column, int64_t key) const {
    const KeyIndex& index = IndexOf(column);
    auto it = index.ranges.find(key);
    if (it == index.ranges.end()) return {};
    return std::span<const uint32_t>(index.rows).subspan(it->second.first, it->second.second);
}

// The lowest row number with that key, because the rows of each key stay in table order.
std::optional<size_t> AccessTable::FindRow(size_t column, int64_t key) const {
    auto rows = RowsWithKey(column, key);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// Collects a table's cells as the file reader delivers them.
class AccessTableBuilder : public detail::RowSink {
  public:
    explicit AccessTableBuilder(AccessTable& table) : table_(table) {}
    // Each cell's text is appended and its new end offset recorded. Because ends_ is uint32_t, the
    // buffer may hold at most the largest uint32_t value in bytes, and the read stops with an
    // error beyond that.
    void Cell(bool isNull, std::string_view text) override {
        table_.text_.append(text);
        if (table_.text_.size() > std::numeric_limits<uint32_t>::max())
            throw AccessError("\"" + table_.fileName_ + "\": table \"" + table_.name_ +
                              "\" is too large to read");
        table_.ends_.push_back(static_cast<uint32_t>(table_.text_.size()));
        table_.nulls_.push_back(isNull);
    }
    // Only counts rows; the file reader delivers exactly one cell per column before each EndRow,
    // which keeps CellIndex's row * columns arithmetic correct.
    void EndRow() override { ++table_.rowCount_; }

  private:
    AccessTable& table_;
};

// ---------------------------------------------------------------------------------------------
// AccessDatabase

struct AccessDatabase::Entry {
    std::string name;
    // Low 24 bits of the catalog object id; Open fills it in.
    uint32_t definitionPage = 0;
    std::optional<detail::TableDef> def;  // read on first use
    // Set by Table on first request and kept for the database's lifetime.
    std::unique_ptr<AccessTable> table;
};

namespace {

// Reads the catalog's rows: (name, definition page, type, flags).
class CatalogReader : public detail::RowSink {
  public:
    struct Object {
        std::string name;
        int64_t id = 0, type = 0, flags = 0;
    };
    // Takes the catalog positions of the four columns it keeps and matches each delivered cell to
    // them by counting cells within the row.
    CatalogReader(int id, int name, int type, int flags) : id_(id), name_(name), type_(type), flags_(flags) {}
    void Cell(bool, std::string_view text) override {
        int64_t number = 0;
        // NULL flags are ignored: if the text is empty or not a number, from_chars leaves number
        // at 0, so such an id, type or flags value reads as 0.
        std::from_chars(text.data(), text.data() + text.size(), number);
        if (column_ == id_) current_.id = number;
        if (column_ == type_) current_.type = number;
        if (column_ == flags_) current_.flags = number;
        if (column_ == name_) current_.name.assign(text);
        ++column_;
    }
    // Stores the finished object and resets the state for the next row; column_ goes back to 0 so
    // the positions line up again.
    void EndRow() override {
        objects.push_back(std::move(current_));
        current_ = Object{};
        column_ = 0;
    }
    std::vector<Object> objects;

  private:
    int id_, name_, type_, flags_;
    int column_ = 0;
    Object current_;
};

}  // namespace

AccessDatabase::AccessDatabase() = default;
AccessDatabase::~AccessDatabase() = default;

std::unique_ptr<AccessDatabase> AccessDatabase::Open(const std::string& path) {
    std::unique_ptr<AccessDatabase> db(new AccessDatabase());
    db->fileName_ = path;
    db->file_ = std::make_unique<detail::AccessFile>(path);
    db->format_ = db->file_->Format();

    detail::TableDef catalog = db->file_->ReadTableDef(kCatalogPage, "MSysObjects");
    // Fail always throws, so the lambda returns only a real position, never -1.
    auto column = [&](const char* name) {
        for (size_t i = 0; i < catalog.columns.size(); ++i)
            if (EqualsIgnoreCase(catalog.columns[i].name, name)) return static_cast<int>(i);
        db->file_->Fail("not an Access database (its catalog has no column " + std::string(name) + ")");
    };
    CatalogReader reader(column("Id"), column("Name"), column("Type"), column("Flags"));
    std::vector<bool> wanted(catalog.columns.size(), false);
    // Only these four columns are decoded while the catalog is read; all other catalog cells reach
    // the reader as NULL without being decoded.
    for (const char* name : {"Id", "Name", "Type", "Flags"}) wanted[static_cast<size_t>(column(name))] = true;
    db->file_->ReadRows(catalog, reader, &wanted);

    for (const auto& object : reader.objects) {
        // The low seven bits of the type must be a table, and neither system flag may be set;
        // other objects, such as queries and system tables, are not listed.
        if ((object.type & 0x7F) != kTableType || (object.flags & kSystemFlags) != 0) continue;
        // Definitions are read when a table is first used, so a damaged table that is never
        // used does not keep the others from being read.
        auto entry = std::make_unique<Entry>();
        entry->name = object.name;
        entry->definitionPage = static_cast<uint32_t>(object.id & 0xFFFFFF);
        db->tableNames_.push_back(object.name);
        db->entries_.push_back(std::move(entry));
    }
    return db;
}

// A linear search that ignores case; it needs no lock because only Open adds entries.
const AccessDatabase::Entry* AccessDatabase::Find(std::string_view name) const {
    for (const auto& entry : entries_)
        if (EqualsIgnoreCase(entry->name, name)) return entry.get();
    return nullptr;
}

bool AccessDatabase::HasTable(std::string_view name) const {
    return Find(name) != nullptr;
}

// Caches the definition in the Entry through const_cast; callers must hold mutex_ so that two
// threads never read it at the same time.
const detail::TableDef& AccessDatabase::Definition(const Entry& found) const {
    Entry& entry = const_cast<Entry&>(found);
    if (!entry.def) entry.def = file_->ReadTableDef(entry.definitionPage, entry.name);
    return *entry.def;
}

// An unknown name returns quietly; only a damaged definition throws.
void AccessDatabase::CheckTable(std::string_view name) const {
    const Entry* found = Find(name);
    if (!found) return;
    std::lock_guard<std::mutex> lock(mutex_);
    Definition(*found);
}

const AccessTable& AccessDatabase::Table(std::string_view name) const {
    const Entry* found = Find(name);
    if (!found) throw AccessError("\"" + fileName_ + "\": no table \"" + std::string(name) + "\"");
    // The lock is held for the whole read of the table, so two first requests for the same table
    // read it only once, and file reads never overlap.
    std::lock_guard<std::mutex> lock(mutex_);
    Entry& entry = const_cast<Entry&>(*found);
    if (!entry.table) {
        const detail::TableDef& def = Definition(entry);
        std::vector<AccessColumn> columns;
        // Column type codes are converted to AccessColumnType unchanged; codes that no enumerator
        // names pass through as they are.
        for (const auto& c : def.columns) columns.push_back({c.name, static_cast<AccessColumnType>(c.type)});
        std::unique_ptr<AccessTable> table(new AccessTable(fileName_, entry.name, std::move(columns)));
        AccessTableBuilder builder(*table);
        file_->ReadRows(def, builder);
        // The reserved spare capacity is released, because a finished table never grows.
        table->text_.shrink_to_fit();
        table->ends_.shrink_to_fit();
        entry.table = std::move(table);
    }
    return *entry.table;
}

}  // namespace orrindale
