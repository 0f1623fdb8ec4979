/*
 * Builds a Jet 4 database image in memory, page by page, and saves it to disk. The constructor
 * reserves the header page, a page for usage map rows and the catalog's definition page, and
 * registers MSysObjects as the first table. AddTable then opens each user table, and AddRow
 * encodes rows for the newest one and places them on that table's data pages. Write comes after
 * them: it adds the catalog rows, places every table's page maps, fills in the definitions and the
 * header, and saves image_ through a temporary file. A pointer from Page holds only until the next
 * AllocatePage, since growing image_ can move it.
 */
#include "jet4_writer.h"

#include "utf8.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace orrindale::mdbwriter {
namespace {

// Data and long-value pages: type, 1, free space (2), owner (4), unused (4), row count (2), offsets.
constexpr size_t kRowCountOffset = 12;
// Row offsets follow at byte 14, two bytes per row, right after the row count at byte 12; row
// bytes are packed from the page end downward.
constexpr size_t kDataHeaderSize = 14;
// A row pointer (page << 8 | row) has one byte for the row number.
constexpr size_t kMaxRowsPerPage = 255;
// The longest row that still leaves room for its offset on an otherwise empty page.
constexpr size_t kMaxRowSize = 4060;
// Bytes of a long value chunk on a page of its own, after the 4-byte pointer to the next chunk.
constexpr size_t kLongValueChunk = Jet4Writer::kPageSize - kDataHeaderSize - 2 - 4;
// A usage map row of type 0: type, first page, then one bit per page.
constexpr size_t kInlineMapBytes = 59;
// Pages one usage map page (type 0x05) covers: everything after its 4-byte header is bitmap.
constexpr uint32_t kPagesPerMapPage = (Jet4Writer::kPageSize - 4) * 8;
// Table definition header up to the first column entry (no indexes are written).
constexpr size_t kColumnsStart = 63;
// WriteDefinition fills the type at byte 0, the position at 5, the variable index at 7, the
// present-column index at 9, the sort order at 11, the flags at 15 and 16, the fixed offset at 21
// and the stored length at 23.
constexpr size_t kColumnEntrySize = 25;

constexpr uint8_t kPageData = 0x01;
constexpr uint8_t kPageDefinition = 0x02;
constexpr uint8_t kPageUsageMap = 0x05;

// Column type codes and flags of the table definition.
constexpr uint8_t kTypeBool = 0x01, kTypeByte = 0x02, kTypeInt = 0x03, kTypeLong = 0x04, kTypeDouble = 0x07,
                  kTypeDateTime = 0x08, kTypeText = 0x0A, kTypeOle = 0x0B, kTypeMemo = 0x0C, kTypeGuid = 0x0F;
// Every column is written nullable and updatable; the fixed flag is added for fixed-size types.
constexpr uint8_t kFlagFixed = 0x01, kFlagNullable = 0x02, kFlagUpdatable = 0x10;
// Set on every text and memo column; EncodeJetText still chooses per value whether the compressed
// form is used.
constexpr uint8_t kFlagCompressedUnicode = 0x01;
constexpr uint16_t kGeneralSortOrder = 0x0409;

// Only the sign bit; Write gives it to the catalog's own row, while user tables get 0.
constexpr int32_t kSystemObjectFlag = static_cast<int32_t>(0x80000000u);
constexpr int32_t kTablesContainerId = 0x0F000001;

// Little-endian writes and reads, the byte order of every field written here; Put16 keeps only the
// low 16 bits of v.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}
uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// The same little-endian layout, appended to a growing buffer.
void Append16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Append32(std::vector<uint8_t>& out, uint32_t v) {
    Append16(out, v & 0xFFFF);
    Append16(out, v >> 16);
}

// RC4, with which Jet scrambles part of the header page.
void Rc4(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length) {
    // Standard RC4 key schedule, then the keystream XORed over data in place, so running it again
    // with the same key gives the clear bytes back; keyLength must not be 0.
    std::array<uint8_t, 256> s{};
    for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + s[i] + key[i % keyLength]);
        std::swap(s[i], s[j]);
    }
    uint8_t x = 0, y = 0;
    for (size_t n = 0; n < length; ++n) {
        x = static_cast<uint8_t>(x + 1);
        y = static_cast<uint8_t>(y + s[x]);
        std::swap(s[x], s[y]);
        data[n] ^= s[static_cast<uint8_t>(s[x] + s[y])];
    }
}

// Only ASCII letters are folded, so names differing only in ASCII case clash, and other characters
// must match byte for byte.
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string TableContext(const std::string& table) {
    return "table \"" + table + "\": ";
}

}  // namespace

// Gives the stored bytes of a text value: plain UTF-16LE, or the compressed form when that is
// strictly shorter.
std::vector<uint8_t> EncodeJetText(const std::u16string& text) {
    std::vector<uint8_t> plain;
    plain.reserve(text.size() * 2);
    for (char16_t u : text) Append16(plain, u);

    // The compressed form starts with FF FE; a 00 byte switches between one byte per
    // character (high byte 0) and two. A character whose low byte is 0 cannot be written in
    // it, since its first byte would read as a switch.
    bool compressible = std::all_of(text.begin(), text.end(), [](char16_t u) { return (u & 0xFF) != 0; });
    // Example: "Abc" packs to FF FE 41 62 63 (5 bytes against 6 plain) and is kept packed; "Aé"
    // packs to 4 bytes against 4 plain, so plain is kept.
    if (compressible && !text.empty()) {
        std::vector<uint8_t> packed{0xFF, 0xFE};
        bool oneByte = true;
        for (char16_t u : text) {
            bool small = u <= 0xFF;
            if (small != oneByte) {
                packed.push_back(0);
                oneByte = small;
            }
            if (small) {
                packed.push_back(static_cast<uint8_t>(u));
            } else {
                Append16(packed, u);
            }
        }
        if (packed.size() < plain.size()) return packed;
    }
    // Plain UTF-16LE of U+FEFF begins with the bytes FF FE, the compressed form's opening, so it
    // is refused. It only gets here when packing did not apply or was not shorter.
    if (text.size() >= 1 && text[0] == 0xFEFF)
        throw std::runtime_error("text starting with U+FEFF cannot be stored uncompressed");
    return plain;
}

// Gives the value stored for a date and time: whole days from the base day subtracted below, plus
// the time as a fraction of a day. Noon on the base day gives 0.5, and six in the morning of the
// day before gives -1 - 0.25 = -1.25.
double DateSerial(int year, int month, int day, int hour, int minute, int second) {
    // Days from 1970-01-01 of a proleptic Gregorian date (the civil-days algorithm).
    auto daysFromCivil = [](long long y, unsigned m, unsigned d) {
        // Counts years from March, so January and February belong to the year before and the leap
        // day falls at the end of a year.
        y -= m <= 2;
        const long long era = (y >= 0 ? y : y - 399) / 400;
        const unsigned yoe = static_cast<unsigned>(y - era * 400);
        // (153 * k + 2) / 5 is the number of days before the k-th month counted from March: k = 0
        // gives 0 and k = 1 (April) gives 31.
        const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
        // Day of the 400-year era: 365 per year, plus one leap day every 4 years, less one every
        // 100.
        const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + static_cast<long long>(doe) - 719468;
    };
    long long days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                     daysFromCivil(1899, 12, 30);
    double fraction = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before the epoch the whole part counts days back and the fraction still counts forward.
    return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

Jet4Writer::Jet4Writer() {
    AllocatePage(0x00);                                    // 0: database header
    currentMapPage_ = AllocatePage(kPageData);             // 1: usage map rows
    uint32_t catalogPage = AllocatePage(kPageDefinition);  // 2: the catalog's definition
    // LvProp is Ole, which EncodeRow takes only as NULL; Write leaves it, and both dates, NULL in
    // every catalog row.
    std::vector<ColumnSpec> catalog = {
        {"Id", ColumnType::Long, 0},
        {"ParentId", ColumnType::Long, 0},
        {"Name", ColumnType::Text, 255},
        {"Type", ColumnType::Int, 0},
        {"DateCreate", ColumnType::DateTime, 0},
        {"DateUpdate", ColumnType::DateTime, 0},
        {"Flags", ColumnType::Long, 0},
        {"LvProp", ColumnType::Ole, 0},
    };
    // MakeTable only checks and lays out. The catalog's definition page, 2, was allocated above,
    // and Write tells the catalog's own row apart by that Id.
    TableState state = MakeTable("MSysObjects", catalog, true);
    state.definitionPage = catalogPage;
    tables_.push_back(std::move(state));
}

// Appends one zeroed page to image_ and returns its number. Numbers stay below 0xFFFFFF because a
// row pointer keeps the page in the bits above its one-byte row number.
uint32_t Jet4Writer::AllocatePage(uint8_t type) {
    size_t count = image_.size() / kPageSize;
    if (count >= 0xFFFFFF) throw std::runtime_error("the database would exceed the largest page number");
    image_.resize(image_.size() + kPageSize, 0);
    uint8_t* p = Page(static_cast<uint32_t>(count));
    p[0] = type;
    p[1] = 0x01;
    // A data page starts with everything after its header free; PlaceRow, PlaceMapRow and
    // StoreLongValue lower this as rows arrive.
    if (type == kPageData) Put16(p + 2, kPageSize - kDataHeaderSize);
    return static_cast<uint32_t>(count);
}

// Checks a table's name and columns and lays the columns out without touching image_; the caller
// sets the definition page.
Jet4Writer::TableState Jet4Writer::MakeTable(const std::string& name, const std::vector<ColumnSpec>& columns,
                                             bool system) {
    if (name.empty()) throw std::runtime_error("a table needs a name");
    if (Utf8ToUtf16(name).size() > 64)
        throw std::runtime_error(TableContext(name) + "the name is longer than 64 characters");
    for (const auto& t : tables_)
        if (EqualsIgnoringCase(t.name, name))
            throw std::runtime_error(TableContext(name) + "a table of that name exists");
    if (columns.empty()) throw std::runtime_error(TableContext(name) + "a table needs at least one column");
    if (columns.size() > 255) throw std::runtime_error(TableContext(name) + "more than 255 columns");

    TableState t;
    t.name = name;
    t.system = system;
    // Totals the header, the closing 0xFFFF, and per column its entry plus a length-prefixed
    // UTF-16 name. A table whose definition could not fit one page is refused before any row; for
    // one column "Id" this is 63 + 2 + 25 + 2 + 4 = 96 bytes.
    size_t definitionSize = kColumnsStart + 2;
    if (std::all_of(columns.begin(), columns.end(), [](const ColumnSpec& c) { return c.deleted; }))
        throw std::runtime_error(TableContext(name) + "every column is deleted");
    for (size_t i = 0; i < columns.size(); ++i) {
        const ColumnSpec& c = columns[i];
        if (c.deleted && c.added)
            throw std::runtime_error(TableContext(name) + "column \"" + c.name +
                                     "\" is both added and deleted");
        // Once an added column appears every later one must be added too, because a short row is
        // cut off at its first missing column and that column must be an added one.
        if (i > 0 && columns[i - 1].added && !c.added)
            throw std::runtime_error(TableContext(name) + "added columns must come last");
        if (c.name.empty())
            throw std::runtime_error(TableContext(name) + "column " + std::to_string(i + 1) + " has no name");
        // Compares each name with all earlier ones, ignoring ASCII case.
        for (size_t j = 0; j < i; ++j)
            if (EqualsIgnoringCase(columns[j].name, c.name))
                throw std::runtime_error(TableContext(name) + "column \"" + c.name + "\" appears twice");
        size_t nameUnits = Utf8ToUtf16(c.name).size();
        if (nameUnits > 64)
            throw std::runtime_error(TableContext(name) + "column name \"" + c.name +
                                     "\" is longer than 64 characters");
        definitionSize += kColumnEntrySize + 2 + nameUnits * 2;

        ColumnLayout l;
        l.def = c;
        switch (c.type) {
            case ColumnType::Long:
                l.fixed = true;
                l.fixedSize = 4;
                break;
            case ColumnType::Int:
                l.fixed = true;
                l.fixedSize = 2;
                break;
            case ColumnType::Byte:
                l.fixed = true;
                l.fixedSize = 1;
                break;
            case ColumnType::Double:
            case ColumnType::DateTime:
                l.fixed = true;
                l.fixedSize = 8;
                break;
            case ColumnType::Guid:
                l.fixed = true;
                l.fixedSize = 16;
                break;
            case ColumnType::Bool:
                l.fixed = true;
                // A yes/no value takes no bytes in the row: EncodeRow keeps it in the null mask
                // bit.
                l.fixedSize = 0;
                break;
            case ColumnType::Text:
                if (c.maxLength < 1 || c.maxLength > 255)
                    throw std::runtime_error(TableContext(name) + "column \"" + c.name +
                                             "\": text length must be 1 to 255");
                // Stored in bytes at two per UTF-16 unit: 255 characters give 510.
                l.storedLength = static_cast<uint16_t>(c.maxLength * 2);
                break;
            case ColumnType::Memo:
            case ColumnType::Ole:
                break;
        }
        if (l.fixed) {
            // Fixed parts follow one another in column order. For example Long, Byte and Double
            // get offsets 0, 4 and 5 and a fixed area of 13 bytes. Bool gets offset 0 and length 1
            // but adds nothing.
            l.fixedOffset = c.type == ColumnType::Bool ? 0 : t.fixedSize;
            l.storedLength = c.type == ColumnType::Bool ? 1 : l.fixedSize;
            t.fixedSize = static_cast<uint16_t>(t.fixedSize + l.fixedSize);
        } else {
            // Variable-length columns, deleted ones included, get consecutive slot numbers from 0.
            l.varIndex = t.varCount++;
        }
        t.columns.push_back(l);
    }
    if (definitionSize > kPageSize)
        throw std::runtime_error(TableContext(name) + "the column definitions do not fit on one page");
    return t;
}

// Makes the new table the one AddRow writes into; rows cannot be added to an earlier table
// afterwards.
void Jet4Writer::AddTable(const std::string& name, const std::vector<ColumnSpec>& columns) {
    TableState t = MakeTable(name, columns, false);
    // MakeTable has not touched image_, so this refusal allocates nothing.
    if (name.size() >= 4 && EqualsIgnoringCase(name.substr(0, 4), "MSys"))
        throw std::runtime_error(TableContext(name) + "names starting with MSys are kept for the system");
    t.definitionPage = AllocatePage(kPageDefinition);
    tables_.push_back(std::move(t));
}

void Jet4Writer::AddRow(const std::vector<Value>& row) {
    // tables_[0] is the catalog, so at least one AddTable must have run.
    if (tables_.size() < 2) throw std::runtime_error("a row needs a table");
    TableState& t = tables_.back();
    // Same rule as the CSV reader: a short row must stop just before an added column.
    bool olderRow = row.size() < t.columns.size() && t.columns[row.size()].def.added;
    if (row.size() != t.columns.size() && !olderRow)
        throw std::runtime_error(TableContext(t.name) + "a row has " + std::to_string(row.size()) +
                                 " values for " + std::to_string(t.columns.size()) + " columns");
    // The first try keeps memos inside the row. When that is longer than kMaxRowSize, memos move
    // to long-value pages and only their 12-byte references stay in the row.
    std::vector<uint8_t> bytes = EncodeRow(t, row, true);
    if (bytes.size() > kMaxRowSize) bytes = EncodeRow(t, row, false);
    if (bytes.size() > kMaxRowSize)
        throw std::runtime_error(TableContext(t.name) + "a row needs " + std::to_string(bytes.size()) +
                                 " bytes, more than the " + std::to_string(kMaxRowSize) + " a page holds");
    PlaceRow(t, bytes);
}

// Lays out a row: the column count (2 bytes) and the fixed area, then the variable data. When the
// table has variable columns, the end offset, the variable offsets last-first and their count
// follow. The null mask, one bit per column, comes last.
std::vector<uint8_t> Jet4Writer::EncodeRow(TableState& t, const std::vector<Value>& row, bool memosInline) {
    // A row written before columns were added holds only the columns that existed then.
    const size_t n = row.size();
    size_t fixedSize = 0;
    // Offsets are assigned in column order, so the fixed parts of the first n columns all lie
    // inside this smaller area.
    for (size_t i = 0; i < n; ++i) fixedSize += t.columns[i].fixed ? t.columns[i].fixedSize : 0;
    std::vector<uint8_t> out(2 + fixedSize, 0);
    // The count of columns in this row, which is less than the table's count for an older row.
    Put16(out.data(), static_cast<uint32_t>(n));
    std::vector<uint8_t> nullMask((n + 7) / 8, 0);
    std::vector<uint16_t> varOffsets;

    for (size_t i = 0; i < n; ++i) {
        const ColumnLayout& c = t.columns[i];
        const Value& v = row[i];
        bool present = !v.isNull;
        // For yes/no the bit is the value itself: true sets it, while false and NULL both leave it
        // clear.
        if (c.def.type == ColumnType::Bool) present = !v.isNull && v.integer != 0;
        if (present) nullMask[i / 8] |= static_cast<uint8_t>(1u << (i % 8));

        if (c.fixed) {
            // A NULL fixed value keeps its zero bytes; yes/no has no bytes at all.
            if (v.isNull || c.fixedSize == 0) continue;
            uint8_t* p = out.data() + 2 + c.fixedOffset;
            switch (c.def.type) {
                case ColumnType::Long:
                    // Values are cut to the column width with no range check here, in two's
                    // complement: -1 in an Int column gives FF FF.
                    Put32(p, static_cast<uint32_t>(v.integer));
                    break;
                case ColumnType::Int:
                    Put16(p, static_cast<uint32_t>(v.integer));
                    break;
                case ColumnType::Byte:
                    p[0] = static_cast<uint8_t>(v.integer);
                    break;
                case ColumnType::Double:
                case ColumnType::DateTime: {
                    uint64_t bits;
                    // The double's 8 bytes are written low word first.
                    std::memcpy(&bits, &v.number, sizeof bits);
                    Put32(p, static_cast<uint32_t>(bits));
                    Put32(p + 4, static_cast<uint32_t>(bits >> 32));
                    break;
                }
                case ColumnType::Guid:
                    std::memcpy(p, v.guid.data(), v.guid.size());
                    break;
                default:
                    break;
            }
            continue;
        }

        // Offsets are 16 bits, so each variable value must start below 65536.
        if (out.size() > 0xFFFF) throw std::runtime_error(TableContext(t.name) + "a row is too long");
        // Every variable column gets an offset, NULL or not; a NULL one has zero length, with its
        // offset equal to the next one.
        varOffsets.push_back(static_cast<uint16_t>(out.size()));
        if (v.isNull) continue;
        std::vector<uint8_t> bytes;
        switch (c.def.type) {
            case ColumnType::Text:
                if (v.text.size() > static_cast<size_t>(c.def.maxLength))
                    throw std::runtime_error(TableContext(t.name) + "column \"" + c.def.name +
                                             "\": a text of " + std::to_string(v.text.size()) +
                                             " characters is longer than " + std::to_string(c.def.maxLength));
                bytes = EncodeJetText(v.text);
                break;
            case ColumnType::Memo:
                bytes = EncodeMemo(v.text, true, memosInline);
                break;
            default:
                // Ole columns, and any other type that reaches this switch, can only be NULL.
                throw std::runtime_error(TableContext(t.name) + "column \"" + c.def.name +
                                         "\" can only hold NULL");
        }
        out.insert(out.end(), bytes.begin(), bytes.end());
    }

    if (t.varCount > 0) {
        if (out.size() > 0xFFFF) throw std::runtime_error(TableContext(t.name) + "a row is too long");
        // Example: a Long and a Text column with row {5, "ab"}. The fixed area holds 05 00 00 00.
        // "ab" starts at 6 as 61 00 62 00. Then come end 10, offset 6, count 1 and null mask 03,
        // for 17 bytes.
        Append16(out, static_cast<uint32_t>(out.size()));  // end of the variable-length data
        for (size_t k = varOffsets.size(); k-- > 0;) Append16(out, varOffsets[k]);
        Append16(out, static_cast<uint32_t>(varOffsets.size()));
    }
    out.insert(out.end(), nullMask.begin(), nullMask.end());
    return out;
}

// Gives the 12-byte memo field: the length (top bit set when the data follows inline), a row
// pointer to the long-value chain or 0, and 4 zero bytes. Inline data comes right after.
std::vector<uint8_t> Jet4Writer::EncodeMemo(const std::u16string& text, bool isText, bool memoInline) {
    std::vector<uint8_t> data;
    if (isText) data = EncodeJetText(text);
    // The length must fit in the low 24 bits, leaving the top byte for the inline bit.
    if (data.size() >= (1u << 24)) throw std::runtime_error("a memo is longer than 16 MB");
    std::vector<uint8_t> out;
    if (memoInline) {
        Append32(out, static_cast<uint32_t>(data.size()) | 0x80000000u);
        Append32(out, 0);
        Append32(out, 0);
        out.insert(out.end(), data.begin(), data.end());
        return out;
    }
    Append32(out, static_cast<uint32_t>(data.size()));
    Append32(out, StoreLongValue(data));
    Append32(out, 0);
    return out;
}

// Stores bytes as a chain of long-value rows, one page each, and returns the first row pointer.
uint32_t Jet4Writer::StoreLongValue(const std::vector<uint8_t>& bytes) {
    uint32_t next = 0;
    // Chunks are written last first so that each page can hold the pointer to the following one.
    // With C = kLongValueChunk, C + 10 bytes give two pages: first a page with 10 bytes and next
    // 0, then one with C bytes pointing to it. An empty value still gets one page.
    size_t chunks = bytes.empty() ? 1 : (bytes.size() + kLongValueChunk - 1) / kLongValueChunk;
    for (size_t k = chunks; k-- > 0;) {
        size_t begin = k * kLongValueChunk;
        size_t length = std::min(kLongValueChunk, bytes.size() - begin);
        uint32_t page = AllocatePage(kPageData);
        uint8_t* p = Page(page);
        std::memcpy(p + 4, "LVAL", 4);
        // The single row sits at the page end, its 4-byte next pointer before the chunk; a full
        // chunk starts right after the one offset slot, leaving no free space.
        size_t start = kPageSize - 4 - length;
        Put32(p + start, next);
        if (length) std::memcpy(p + start + 4, bytes.data() + begin, length);
        Put16(p + kRowCountOffset, 1);
        Put16(p + kDataHeaderSize, static_cast<uint32_t>(start));
        Put16(p + 2, static_cast<uint32_t>(start - kDataHeaderSize - 2));
        // Row 0 of this page.
        next = page << 8;
    }
    return next;
}

// Appends a row to the table's last data page, or to a new page when it is full. Rows grow down
// from the page end while the offset table grows up after the header.
void Jet4Writer::PlaceRow(TableState& t, const std::vector<uint8_t>& row) {
    auto fits = [&](uint32_t page) {
        const uint8_t* p = Page(page);
        size_t rows = Get16(p + kRowCountOffset);
        // Rows are placed in order, so the last offset is the lowest start; only its low 13 bits
        // are read as the position.
        size_t lowest = rows == 0 ? kPageSize : (Get16(p + kDataHeaderSize + 2 * (rows - 1)) & 0x1FFF);
        // Also capped at 255 rows because a row pointer has one byte for the row number.
        return rows < kMaxRowsPerPage && lowest >= row.size() + kDataHeaderSize + 2 * (rows + 1);
    };
    if (t.dataPages.empty() || !fits(t.dataPages.back())) {
        uint32_t page = AllocatePage(kPageData);
        // The page's owner field takes the table's definition page.
        Put32(Page(page) + 4, t.definitionPage);
        t.dataPages.push_back(page);
    }
    uint8_t* p = Page(t.dataPages.back());
    size_t rows = Get16(p + kRowCountOffset);
    size_t lowest = rows == 0 ? kPageSize : (Get16(p + kDataHeaderSize + 2 * (rows - 1)) & 0x1FFF);
    size_t start = lowest - row.size();
    std::memcpy(p + start, row.data(), row.size());
    Put16(p + kDataHeaderSize + 2 * rows, static_cast<uint32_t>(start));
    ++rows;
    Put16(p + kRowCountOffset, static_cast<uint32_t>(rows));
    // Free space is the gap between the end of the offset table and the lowest row.
    Put16(p + 2, static_cast<uint32_t>(start - kDataHeaderSize - 2 * rows));
    ++t.rowCount;
}

// Gives a usage map row for ascending page numbers. Pages spanning fewer than 472 from the first
// are a bitmap in the row itself (type 0). For example pages 5, 9 and 12 give first 5 and byte 5
// of the row set to 0x91. An empty list gives first 0 and no bits.
std::vector<uint8_t> Jet4Writer::BuildUsageMap(const std::vector<uint32_t>& pages) {
    std::vector<uint8_t> row;
    if (pages.empty() || pages.back() - pages.front() < kInlineMapBytes * 8) {
        uint32_t first = pages.empty() ? 0 : pages.front();
        row.assign(5 + kInlineMapBytes, 0);
        row[0] = 0x00;
        Put32(row.data() + 1, first);
        for (uint32_t p : pages) row[5 + (p - first) / 8] |= static_cast<uint8_t>(1u << ((p - first) % 8));
        return row;
    }
    // Too spread for one row: the row lists map pages, each a bitmap of a range of pages.
    uint32_t mapCount = pages.back() / kPagesPerMapPage + 1;
    row.assign(1 + 4 * static_cast<size_t>(mapCount), 0);
    row[0] = 0x01;
    for (uint32_t k = 0; k < mapCount; ++k) {
        uint32_t mapPage = 0;
        for (uint32_t p : pages) {
            if (p / kPagesPerMapPage != k) continue;
            // A map page is allocated only for a range that holds at least one of the pages.
            if (!mapPage) mapPage = AllocatePage(kPageUsageMap);
            uint32_t bit = p % kPagesPerMapPage;
            Page(mapPage)[4 + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
        }
        if (mapPage) Put16(Page(mapPage) + 2, 0);
        Put32(row.data() + 1 + 4 * k, mapPage);
    }
    if (row.size() > kMaxRowSize) throw std::runtime_error("a table's page map is too long");
    return row;
}

// Places a map row on the shared map page, or on a fresh one when it is full, by the same rules as
// PlaceRow but with no owner set.
uint32_t Jet4Writer::PlaceMapRow(const std::vector<uint8_t>& row) {
    uint8_t* p = Page(currentMapPage_);
    size_t rows = Get16(p + kRowCountOffset);
    size_t lowest = rows == 0 ? kPageSize : (Get16(p + kDataHeaderSize + 2 * (rows - 1)) & 0x1FFF);
    if (rows >= kMaxRowsPerPage || lowest < row.size() + kDataHeaderSize + 2 * (rows + 1)) {
        currentMapPage_ = AllocatePage(kPageData);
        p = Page(currentMapPage_);
        rows = 0;
        lowest = kPageSize;
    }
    size_t start = lowest - row.size();
    std::memcpy(p + start, row.data(), row.size());
    Put16(p + kDataHeaderSize + 2 * rows, static_cast<uint32_t>(start));
    Put16(p + kRowCountOffset, static_cast<uint32_t>(rows + 1));
    Put16(p + 2, static_cast<uint32_t>(start - kDataHeaderSize - 2 * (rows + 1)));
    // Returns page << 8 | row: row 3 on page 1 gives 0x103.
    return currentMapPage_ << 8 | static_cast<uint32_t>(rows);
}

// Builds the definition in a buffer and copies it over the page. It records rowCount and both map
// rows, so it runs only after all rows and map rows are placed.
void Jet4Writer::WriteDefinition(const TableState& t) {
    std::vector<uint8_t> d(kColumnsStart, 0);
    d[0] = kPageDefinition;
    d[1] = 0x01;
    Put32(d.data() + 16, t.rowCount);
    d[40] = t.system ? 0x53 : 0x4E;
    // Deleted columns leave the column list but still count among the columns a row may have,
    // and their variable-length slots stay handed out.
    std::vector<const ColumnLayout*> present;
    for (const ColumnLayout& c : t.columns)
        if (!c.def.deleted) present.push_back(&c);
    Put16(d.data() + 41, static_cast<uint32_t>(t.columns.size()));  // most columns a row has
    Put16(d.data() + 43, t.varCount);
    Put16(d.data() + 45, static_cast<uint32_t>(present.size()));
    Put32(d.data() + 47, 0);  // logical indexes
    Put32(d.data() + 51, 0);  // physical indexes
    Put32(d.data() + 55, t.usedMapRow);
    Put32(d.data() + 59, t.freeMapRow);

    for (size_t i = 0; i < t.columns.size(); ++i) {
        const ColumnLayout& c = t.columns[i];
        if (c.def.deleted) continue;
        uint8_t e[kColumnEntrySize] = {};
        bool isText = c.def.type == ColumnType::Text || c.def.type == ColumnType::Memo;
        switch (c.def.type) {
            case ColumnType::Long:
                e[0] = kTypeLong;
                break;
            case ColumnType::Int:
                e[0] = kTypeInt;
                break;
            case ColumnType::Byte:
                e[0] = kTypeByte;
                break;
            case ColumnType::Double:
                e[0] = kTypeDouble;
                break;
            case ColumnType::DateTime:
                e[0] = kTypeDateTime;
                break;
            case ColumnType::Bool:
                e[0] = kTypeBool;
                break;
            case ColumnType::Text:
                e[0] = kTypeText;
                break;
            case ColumnType::Memo:
                e[0] = kTypeMemo;
                break;
            case ColumnType::Ole:
                e[0] = kTypeOle;
                break;
            case ColumnType::Guid:
                e[0] = kTypeGuid;
                break;
        }
        Put16(e + 5, static_cast<uint32_t>(i));  // position, counting deleted columns
        Put16(e + 7, c.varIndex);
        // Index among present columns only: with column 1 of 3 deleted, column 2 gets 1 here while
        // its position stays 2.
        Put16(e + 9, static_cast<uint32_t>(std::find(present.begin(), present.end(), &c) - present.begin()));
        Put16(e + 11, kGeneralSortOrder);
        e[15] = static_cast<uint8_t>((c.fixed ? kFlagFixed : 0) | kFlagNullable | kFlagUpdatable);
        e[16] = isText ? kFlagCompressedUnicode : 0;
        Put16(e + 21, c.fixedOffset);
        Put16(e + 23, c.storedLength);
        d.insert(d.end(), e, e + kColumnEntrySize);
    }
    for (const ColumnLayout* c : present) {
        std::u16string name = Utf8ToUtf16(c->def.name);
        Append16(d, static_cast<uint32_t>(name.size() * 2));
        for (char16_t u : name) Append16(d, u);
    }
    Append16(d, 0xFFFF);  // no long-value columns with maps of their own
    if (d.size() > kPageSize)
        throw std::runtime_error(TableContext(t.name) + "the definition does not fit on one page");

    Put16(d.data() + 2, static_cast<uint32_t>(kPageSize - d.size() - 8));
    // The definition's length goes at byte 8.
    Put32(d.data() + 8, static_cast<uint32_t>(d.size()));
    std::memcpy(Page(t.definitionPage), d.data(), d.size());
}

void Jet4Writer::WriteHeaderPage() {
    uint8_t* p = Page(0);
    p[0] = 0x00;
    p[1] = 0x01;
    // 16 bytes: the 15 letters and the terminating zero.
    std::memcpy(p + 4, "Standard Jet DB", 16);
    Put32(p + 0x14, 0x01);  // Jet 4
    // The next 128 bytes are scrambled with a fixed key. In clear: code page, a database key of
    // 0 (pages are not encrypted), no password, the General sort order.
    uint8_t clear[128] = {};
    // Offsets are taken from 0x18, where the scrambled block starts: 0x3C becomes byte 36 and 0x6E
    // byte 86.
    Put16(clear + (0x3C - 0x18), 1252);
    Put32(clear + (0x6E - 0x18), kGeneralSortOrder);
    const uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
    // The clear block is scrambled in place with the fixed key before it is copied to the page.
    Rc4(key, sizeof key, clear, sizeof clear);
    std::memcpy(p + 0x18, clear, sizeof clear);
}

// Places catalog rows and map rows into image_ as it runs, so every AddTable and AddRow must come
// before it.
void Jet4Writer::Write(const std::string& path) {
    TableState& catalog = tables_.front();
    {
        auto row = [](int32_t id, const std::string& name, int32_t flags) {
            std::vector<Value> r(8);
            r[0].isNull = false;
            r[0].integer = id;
            r[1].isNull = false;
            // Only the catalog's own row has Id 2, its definition page, and it gets ParentId 0;
            // every user table gets kTablesContainerId.
            r[1].integer = id == 2 ? 0 : kTablesContainerId;
            r[2].isNull = false;
            r[2].text = Utf8ToUtf16(name);
            r[3].isNull = false;
            r[3].integer = 1;  // a table
            r[6].isNull = false;
            r[6].integer = flags;
            return r;
        };
        std::vector<std::vector<Value>> rows;
        // Each Id is the table's definition page number.
        rows.push_back(row(static_cast<int32_t>(catalog.definitionPage), catalog.name, kSystemObjectFlag));
        for (size_t i = 1; i < tables_.size(); ++i)
            rows.push_back(row(static_cast<int32_t>(tables_[i].definitionPage), tables_[i].name, 0));
        // Catalog rows are placed after all user rows, so the catalog's data pages come after
        // theirs in image_.
        for (const auto& r : rows) PlaceRow(catalog, EncodeRow(catalog, r, true));
    }
    // Map rows are built after the catalog rows so the catalog's map lists its data pages; each
    // free-page map is empty.
    for (TableState& t : tables_) {
        t.usedMapRow = PlaceMapRow(BuildUsageMap(t.dataPages));
        t.freeMapRow = PlaceMapRow(BuildUsageMap({}));
    }
    // Definitions come after the map rows, whose pointers they record.
    for (const TableState& t : tables_) WriteDefinition(t);
    WriteHeaderPage();

    std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path());
    std::filesystem::path temp = target;
    // Written to <target>.tmp and renamed over the target, so a failed write leaves an existing
    // target as it was.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot create " + temp.string());
        out.write(reinterpret_cast<const char*>(image_.data()), static_cast<std::streamsize>(image_.size()));
        // Closing before the check flushes buffered bytes, so a failure there is seen too.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            throw std::runtime_error("cannot write " + temp.string());
        }
    }
    std::error_code ec;
    // The error_code form reports a failed rename in ec instead of throwing, so the temporary file
    // can be removed first.
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw std::runtime_error("cannot replace " + target.string());
    }
}

}  // namespace orrindale::mdbwriter
