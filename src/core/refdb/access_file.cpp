/*
 * Reads an Access file using libmdb for page input and text conversion, while this file parses the
 * header, the table definitions, the usage maps and the row layout itself. The constructor checks
 * the header and size, then opens the libmdb handle. ReadTableDef joins a table's definition pages
 * into column definitions and a list of data pages. ReadRows walks those pages and sends one
 * decoded cell per column, followed by EndRow, to a RowSink. Every problem becomes an AccessError
 * through Fail or Damaged. longValuePage_ and textBuffer_ are shared scratch buffers, so calls
 * must not overlap.
 */
#include "core/refdb/access_file.h"

// libmdb's header needs glib's first when included from C++.
#include <glib.h>
#include <mdbtools.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unordered_set>

#include "core/util/little_endian.h"

namespace orrindale::detail {
namespace {

// Column type codes.
constexpr uint8_t kBool = 0x01, kByte = 0x02, kInt = 0x03, kLong = 0x04, kMoney = 0x05, kFloat = 0x06,
                  kDouble = 0x07, kDateTime = 0x08, kBinary = 0x09, kText = 0x0A, kOle = 0x0B, kMemo = 0x0C,
                  kGuid = 0x0F, kNumeric = 0x10, kComplex = 0x12;

// The first byte of every page gives its kind; ReadRows treats any kind up to kPageUsageMap as a
// known one.
constexpr uint8_t kPageData = 0x01;
constexpr uint8_t kPageDefinition = 0x02;
constexpr uint8_t kPageUsageMap = 0x05;

// The low 13 bits of a row offset are the position; 0x4000 marks a row that is only a pointer
// to the row's real place (or a deleted row), which is read where it lies, as libmdb does.
constexpr uint16_t kOffsetMask = 0x1FFF;
constexpr uint16_t kRowIsPointer = 0x4000;

// Bounds that no genuine file exceeds; larger counts mean a damaged definition.
constexpr size_t kMaxColumns = 256;
constexpr size_t kMaxIndexes = 1000;
constexpr size_t kMaxDefinitionPages = 64;

// Layout constants of Jet 3 and of Jet 4 / ACE.
struct Layout {
    // Byte offsets within the joined definition or within a data page; the column fields are
    // offsets within one column entry.
    size_t rowCountOffset;
    size_t rowCountOffsetInDefinition;
    size_t maxColumnCountOffset;  // columns a row may have, deleted ones included
    size_t varColumnCountOffset;
    size_t columnCountOffset;
    size_t realIndexCountOffset;
    size_t usageMapOffset;
    size_t columnsStart;
    size_t realIndexEntrySize;
    size_t columnEntrySize;
    size_t columnNumber, columnVarIndex, columnPrecision, columnScale, columnFlags, columnExtFlags,
        columnFixedOffset, columnSize;
    size_t nameLengthSize;
    size_t columnCountSize;  // bytes of the column count at the start of a row
};
// Jet 3 has no extended column flags; its entry's byte 13 stands in and is never tested.
constexpr Layout kJet3 = {8, 12, 21, 23, 25, 31, 35, 43, 8, 18, 1, 3, 9, 10, 13, 13, 14, 16, 1, 1};
// Also used for ACE files; the values follow the field order of Layout.
constexpr Layout kJet4 = {12, 16, 41, 43, 45, 51, 55, 63, 12, 25, 5, 7, 11, 12, 15, 16, 21, 23, 2, 2};

// Extended column flags of ACE: a calculated column keeps its value behind a header of its
// own, which this reader does not decode.
constexpr uint8_t kExtFlagCalculated = 0xC0;

// Views the text's bytes as unsigned so that bytes of 0x80 and above compare and shift as values 0
// to 255.
const uint8_t* Bytes(std::string_view s) {
    return reinterpret_cast<const uint8_t*>(s.data());
}

template <typename T>
void AppendNumber(std::string& out, T value) {
    // 32 characters hold any 64-bit integer with its sign, and to_chars writes no locale-specific
    // characters.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, end);
}

// printf("%.*g") without the locale's decimal separator.
void AppendGeneral(std::string& out, double value, int precision) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    out.append(buf, end);
}

void AppendDigits(std::string& out, unsigned value, int width) {
    char buf[16];
    // Zero-pads to the given width without cutting wider values: 7 with width 2 gives "07", and
    // 2021 with width 4 gives "2021".
    std::snprintf(buf, sizeof buf, "%0*u", width, value);
    out += buf;
}

// Access stores a date as days since 1899-12-30; the fraction is the time of day, counted
// forward even when the whole part is negative.
bool SerialToDateTime(double serial, AccessDateTime& dt) {
    // Rejects NaN, infinities and serials far outside years 1 to 9999 before any conversion to an
    // integer.
    if (!std::isfinite(serial) || serial <= -700000.0 || serial >= 3000000.0) return false;
    double whole = std::trunc(serial);
    long long days = static_cast<long long>(whole);
    // The time comes from the absolute fraction. Example: serial -1.25 has whole part -1
    // (1899-12-29) and fraction 0.25, which is 21600 seconds, or 06:00:00.
    long long seconds = std::llround(std::fabs(serial - whole) * 86400.0);
    // Rounding can reach a full day: a fraction of 0.9999999 rounds to 86400 seconds and becomes
    // 00:00:00 of the next day.
    if (seconds >= 86400) {
        seconds -= 86400;
        ++days;
    }
    // Civil date of a day count from 1970-01-01 (1899-12-30 is day -25569).
    long long z = days - 25569 + 719468;
    // Splits the count into 400-year eras of 146097 days; the subtraction makes the division round
    // down for negative counts.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = static_cast<unsigned>(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = static_cast<long long>(yoe) + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // Months are counted from March so that a leap day falls at the end of a computed year;
    // January and February then belong to the next year. Serial 0 traces to 1899-12-30.
    unsigned m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
    // Keeps the year at four digits for the "YYYY-MM-DD" text.
    if (y < 1 || y > 9999) return false;
    dt.year = static_cast<int>(y);
    dt.month = static_cast<int>(m);
    dt.day = static_cast<int>(d);
    dt.hour = static_cast<int>(seconds / 3600);
    dt.minute = static_cast<int>(seconds / 60 % 60);
    dt.second = static_cast<int>(seconds % 60);
    return true;
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

// Keeps libmdb's types out of the header; the handle is closed when the AccessFile is destroyed.
struct AccessFile::Impl {
    MdbHandle* mdb = nullptr;
    const Layout* layout = &kJet4;
    ~Impl() {
        if (mdb) mdb_close(mdb);
    }
};

AccessFile::AccessFile(const std::string& path) : path_(path), impl_(std::make_unique<Impl>()) {
    struct stat st;
    // Inspecting the file before libmdb opens it gives specific messages for a missing file, a
    // folder or an empty file.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) Fail("file not found");
        Fail(std::string("cannot be read: ") + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) Fail("a folder, not an Access database");
    if (!S_ISREG(st.st_mode)) Fail("not a regular file");
    if (st.st_size == 0) Fail("empty file, not an Access database");

    unsigned char header[0x20] = {};
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) Fail(std::string("cannot be opened: ") + std::strerror(errno));
        in.read(reinterpret_cast<char*>(header), sizeof header);
        if (in.gcount() != static_cast<std::streamsize>(sizeof header))
            Fail("not an Access database (too short)");
    }
    // Comparing 16 bytes includes the terminating zero of each 15-character signature.
    bool jetSignature = std::memcmp(header + 4, "Standard Jet DB", 16) == 0;
    bool aceSignature = std::memcmp(header + 4, "Standard ACE DB", 16) == 0;
    if (header[0] != 0 || (!jetSignature && !aceSignature)) Fail("not an Access database");
    unsigned version = header[0x14];
    if (version == MDB_VER_JET3) {
        format_ = AccessFormat::Jet3;
    } else if (version == MDB_VER_JET4) {
        format_ = AccessFormat::Jet4;
    } else if (version >= MDB_VER_ACCDB_2007 && version <= MDB_VER_ACCDB_2019) {
        format_ = AccessFormat::Ace;
    } else {
        Fail("an Access database of an unknown version (" + std::to_string(version) + ")");
    }
    // Jet 3 pages are 2048 bytes; Jet 4 and ACE pages are 4096.
    pageSize_ = format_ == AccessFormat::Jet3 ? 2048 : 4096;
    impl_->layout = format_ == AccessFormat::Jet3 ? &kJet3 : &kJet4;
    // Bytes after the last whole page (a transfer that added a line end, say) belong to no
    // page and are never read.
    auto size = static_cast<unsigned long long>(st.st_size);
    // At least three whole pages are needed, because the catalog definition is page 2. Example: a
    // 10000-byte Jet 4 file holds only 2 pages and is refused.
    if (size / pageSize_ < 3)
        Fail("damaged or cut short: only " + std::to_string(size / pageSize_) + " pages");
    // Page numbers must fit in 24 bits, because a row pointer keeps the page above an 8-bit row
    // number.
    if (size / pageSize_ > 0xFFFFFF) Fail("larger than an Access database can be");
    pageCount_ = static_cast<uint32_t>(size / pageSize_);

    impl_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    if (!impl_->mdb) Fail("cannot be opened as an Access database");
    // libmdb must agree on the page size, otherwise its page buffer would not match the offsets
    // computed here.
    if (impl_->mdb->fmt->pg_size != static_cast<ssize_t>(pageSize_))
        Fail("not an Access database this program can read");
    longValuePage_.resize(pageSize_);
}

AccessFile::~AccessFile() = default;

// Always throws; callers rely on it never returning.
void AccessFile::Fail(const std::string& problem) const {
    throw AccessError(Quoted(path_) + ": " + problem);
}

// The catalog gets its own wording because its name is not one the user asked for.
void AccessFile::Damaged(const std::string& table, const std::string& detail) const {
    if (table == "MSysObjects") Fail("damaged: the catalog cannot be read (" + detail + ")");
    Fail("damaged: table " + Quoted(table) + " cannot be read (" + detail + ")");
}

void AccessFile::ReadPage(uint32_t page, std::vector<uint8_t>& out, const std::string& table,
                          const char* what) {
    // Page 0 is the file header and never holds table data.
    if (page == 0 || page >= pageCount_)
        Damaged(table, std::string(what) + " page " + std::to_string(page) + " lies outside the file");
    if (mdb_read_alt_pg(impl_->mdb, page) != static_cast<ssize_t>(pageSize_))
        Fail("cannot read page " + std::to_string(page));
    // Copies out of libmdb's single alternate buffer, because the next read overwrites that
    // buffer.
    out.assign(impl_->mdb->alt_pg_buf, impl_->mdb->alt_pg_buf + pageSize_);
}

// Returns a view into `page`, valid while that vector is unchanged; any failed check throws.
std::string_view AccessFile::RowBytes(const std::vector<uint8_t>& page, uint32_t pageNumber, unsigned row,
                                      const std::string& table, const char* what) {
    const Layout& l = *impl_->layout;
    auto bad = [&](const std::string& why) {
        Damaged(table, std::string(what) + " row " + std::to_string(row) + " of page " +
                           std::to_string(pageNumber) + " " + why);
    };
    if (page[0] != kPageData) bad("is not on a data page");
    size_t rows = ReadLe16(page.data() + l.rowCountOffset);
    size_t tableEnd = l.rowCountOffset + 2 + 2 * rows;
    if (row >= rows || tableEnd > pageSize_) bad("does not exist");
    // Row starts are listed after the row count. Rows fill the page from its end backwards, so row
    // n ends where row n - 1 begins, and row 0 ends at the page end. The mask drops the flag bits.
    size_t start = ReadLe16(page.data() + l.rowCountOffset + 2 + 2 * row) & kOffsetMask;
    size_t end = row == 0 ? pageSize_ : ReadLe16(page.data() + l.rowCountOffset + 2 * row) & kOffsetMask;
    // A row may not start inside the offset table, end before it starts, or run past the page.
    if (start < tableEnd || start > end || end > pageSize_) bad("lies outside the page");
    return {reinterpret_cast<const char*>(page.data()) + start, end - start};
}

std::vector<uint32_t> AccessFile::ReadUsageMap(uint32_t rowPointer, const std::string& table) {
    std::vector<uint8_t> page;
    // A row pointer keeps the page in its upper 24 bits and the row number in its low 8 bits.
    ReadPage(rowPointer >> 8, page, table, "usage map");
    std::string_view map = RowBytes(page, rowPointer >> 8, rowPointer & 0xFF, table, "usage map");
    std::vector<uint32_t> pages;
    auto add = [&](uint64_t p) {
        if (p == 0) return;  // the header page is never data
        if (p >= pageCount_)
            Damaged(table, "its usage map lists page " + std::to_string(p) + " beyond the end of the file");
        pages.push_back(static_cast<uint32_t>(p));
    };
    if (map.empty()) Damaged(table, "its usage map is empty");
    const uint8_t* m = Bytes(map);
    if (m[0] == 0x00) {
        // A first page, then one bit per page from it.
        if (map.size() < 5) Damaged(table, "its usage map is too short");
        // Example: first page 100 and a first bitmap byte of 0x05 list pages 100 and 102.
        uint32_t first = ReadLe32(m + 1);
        for (size_t i = 0; i < (map.size() - 5) * 8; ++i)
            if (m[5 + i / 8] & (1u << (i % 8))) add(static_cast<uint64_t>(first) + i);
    } else if (m[0] == 0x01) {
        // Pointers to map pages, each a bitmap of the next range of pages.
        const uint64_t perPage = (pageSize_ - 4) * 8;
        std::vector<uint8_t> bitmap;
        for (size_t k = 0; k < (map.size() - 1) / 4; ++k) {
            uint32_t mapPage = ReadLe32(m + 1 + 4 * k);
            // A zero pointer stands for a range with no pages, but k still advances, so later
            // ranges keep their start pages.
            if (mapPage == 0) continue;
            ReadPage(mapPage, bitmap, table, "usage map");
            if (bitmap[0] != kPageUsageMap)
                Damaged(table, "usage map page " + std::to_string(mapPage) + " is not a map");
            for (uint64_t i = 0; i < perPage; ++i)
                if (bitmap[4 + i / 8] & (1u << (i % 8))) add(k * perPage + i);
        }
    } else {
        Damaged(table, "its usage map is of unknown type " + std::to_string(m[0]));
    }
    return pages;
}

TableDef AccessFile::ReadTableDef(uint32_t page, const std::string& name) {
    const Layout& l = *impl_->layout;
    TableDef def;
    def.name = name;
    def.page = page;

    // The definition may continue on further pages, each after an 8-byte header.
    std::vector<uint8_t> d, more;
    // Continuation pages are appended without their 8-byte header, so the layout's offsets still
    // apply to the joined bytes.
    ReadPage(page, d, name, "definition");
    if (d[0] != kPageDefinition) Damaged(name, "page " + std::to_string(page) + " is not a table definition");
    std::vector<uint32_t> seen{page};
    // Bytes 4 to 7 of each definition page hold the next page, and 0 ends the chain.
    for (uint32_t next = ReadLe32(d.data() + 4); next != 0; next = ReadLe32(more.data() + 4)) {
        // A page that appears twice, or a chain longer than kMaxDefinitionPages, ends the read
        // instead of looping forever.
        if (std::find(seen.begin(), seen.end(), next) != seen.end() || seen.size() >= kMaxDefinitionPages)
            Damaged(name, "its definition pages form a loop");
        seen.push_back(next);
        ReadPage(next, more, name, "definition");
        if (more[0] != kPageDefinition)
            Damaged(name, "page " + std::to_string(next) + " is not a table definition");
        d.insert(d.end(), more.begin() + 8, more.end());
    }

    def.declaredRows = ReadLe32(d.data() + l.rowCountOffsetInDefinition);
    size_t maxColumns = ReadLe16(d.data() + l.maxColumnCountOffset);
    size_t varCount = ReadLe16(d.data() + l.varColumnCountOffset);
    size_t columnCount = ReadLe16(d.data() + l.columnCountOffset);
    size_t realIndexCount = ReadLe32(d.data() + l.realIndexCountOffset);
    uint32_t usageMap = ReadLe32(d.data() + l.usageMapOffset);
    if (columnCount == 0 || columnCount > kMaxColumns)
        Damaged(name, std::to_string(columnCount) + " columns");
    if (realIndexCount > kMaxIndexes) Damaged(name, std::to_string(realIndexCount) + " indexes");
    // Deleted columns keep their variable-length slots (rows still hold them), so the slot count
    // may exceed the column count, but never the most columns a row of the table may have.
    if (varCount > std::max(columnCount, std::min(maxColumns, kMaxColumns)))
        Damaged(name, "more variable-length columns than columns");
    def.varColumnCount = static_cast<uint16_t>(varCount);

    // Column entries follow the real-index entries, and the column names follow the column
    // entries.
    size_t pos = l.columnsStart + realIndexCount * l.realIndexEntrySize;
    if (pos + columnCount * l.columnEntrySize > d.size())
        Damaged(name, "its column definitions are cut short");
    for (size_t i = 0; i < columnCount; ++i, pos += l.columnEntrySize) {
        const uint8_t* e = d.data() + pos;
        ColumnDef c;
        c.type = e[0];
        c.number = ReadLe16(e + l.columnNumber);
        c.varIndex = ReadLe16(e + l.columnVarIndex);
        c.fixed = (e[l.columnFlags] & 0x01) != 0;
        c.fixedOffset = ReadLe16(e + l.columnFixedOffset);
        // A yes/no column keeps its value in the null mask, so it takes no room in the row.
        c.size = c.type == kBool ? 0 : ReadLe16(e + l.columnSize);
        c.precision = e[l.columnPrecision];
        c.scale = e[l.columnScale];
        c.calculated = format_ != AccessFormat::Jet3 && (e[l.columnExtFlags] & kExtFlagCalculated) != 0;
        // A fixed column must end inside a page; the exact row bounds are checked per row in
        // ReadRows.
        if (c.fixed && c.fixedOffset + c.size > pageSize_) Damaged(name, "a column lies outside the row");
        if (!c.fixed && c.type != kBool && c.varIndex >= varCount)
            Damaged(name, "a column's variable-length slot lies beyond the slot count");
        def.columns.push_back(c);
    }
    for (ColumnDef& c : def.columns) {
        if (pos + l.nameLengthSize > d.size()) Damaged(name, "its column names are cut short");
        // Jet 3 names have a one-byte length and Jet 4 and ACE names a two-byte length. An empty
        // name is treated as damage.
        size_t length = l.nameLengthSize == 1 ? d[pos] : ReadLe16(d.data() + pos);
        pos += l.nameLengthSize;
        if (length == 0 || pos + length > d.size()) Damaged(name, "its column names are cut short");
        DecodeText({reinterpret_cast<const char*>(d.data()) + pos, length}, c.name);
        pos += length;
    }
    // Rows store values in column-number order, and the cells go to the sink in this order; equal
    // numbers keep their order in the file.
    std::stable_sort(def.columns.begin(), def.columns.end(),
                     [](const ColumnDef& a, const ColumnDef& b) { return a.number < b.number; });
    def.mapPages = ReadUsageMap(usageMap, name);
    return def;
}

// The 12-byte value header holds a length whose top bits give the kind of storage, followed by a
// row pointer; the caller ensures the 12 bytes are present.
void AccessFile::ReadLongValue(std::string_view header, const std::string& table, std::string& out) {
    const uint8_t* h = Bytes(header);
    uint32_t length = ReadLe32(h);
    uint32_t pointer = ReadLe32(h + 4);
    out.clear();
    if (length & 0x80000000u) {  // stored in the row after the 12-byte header
        // Example: a length field of 0x80000005 means the data is the rest of the row after the
        // header.
        out.assign(header.substr(12));
    } else if (length & 0x40000000u) {  // one row of a long-value page
        ReadPage(pointer >> 8, longValuePage_, table, "long value");
        out.assign(RowBytes(longValuePage_, pointer >> 8, pointer & 0xFF, table, "long value"));
    } else if ((length & 0xFF000000u) == 0) {  // a chain of rows, each starting with the next pointer
        // Every link adds at least one byte and no row comes twice, so the walk ends within the
        // stated length and within the file.
        std::unordered_set<uint32_t> links;
        // Each link row begins with the pointer to the next link, and the rest of the row is data;
        // the walk ends once the stated length has been collected.
        while (out.size() < length) {
            if (pointer == 0) Damaged(table, "a long value is cut short");
            if (!links.insert(pointer).second) Damaged(table, "a long value's links go round in a loop");
            ReadPage(pointer >> 8, longValuePage_, table, "long value");
            std::string_view row =
                RowBytes(longValuePage_, pointer >> 8, pointer & 0xFF, table, "long value");
            if (row.size() <= 4) Damaged(table, "a long value has a link that carries no data");
            if (out.size() + row.size() - 4 > length)
                Damaged(table, "a long value is longer than its stated length");
            pointer = ReadLe32(Bytes(row));
            out.append(row.substr(4));
        }
    } else {
        Damaged(table, "a long value of unknown kind");
    }
}

void AccessFile::DecodeText(std::string_view bytes, std::string& out) {
    out.clear();
    const uint8_t* b = Bytes(bytes);
    const size_t n = bytes.size();
    // Plain ASCII needs no conversion; that is most text of reference databases.
    if (format_ == AccessFormat::Jet3) {
        // For Jet 3, text made only of bytes below 0x80 is copied unchanged.
        if (std::all_of(b, b + n, [](uint8_t c) { return c < 0x80; })) {
            out.assign(bytes);
            return;
        }
    } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        // After a 0xFF 0xFE prefix, nonzero ASCII bytes are copied without the prefix.
        if (std::all_of(b + 2, b + n, [](uint8_t c) { return c != 0 && c < 0x80; })) {
            out.assign(bytes.substr(2));
            return;
        }
    } else if (n % 2 == 0) {
        bool ascii = true;
        // UTF-16LE text whose units are all ASCII is narrowed: "A\0B\0" becomes "AB".
        for (size_t i = 0; i < n && ascii; i += 2) ascii = b[i] < 0x80 && b[i + 1] == 0;
        if (ascii) {
            out.resize(n / 2);
            for (size_t i = 0; i < n; i += 2) out[i / 2] = static_cast<char>(b[i]);
            return;
        }
    }
    // Every source byte or unit becomes at most three bytes of UTF-8.
    textBuffer_.resize(3 * n + 8);
    int length = mdb_unicode2ascii(impl_->mdb, bytes.data(), n, textBuffer_.data(), textBuffer_.size());
    // If the conversion gives zero or a negative length, `out` stays empty.
    if (length > 0) out.assign(textBuffer_.data(), static_cast<size_t>(length));
}

// Returns false when the cell should read as NULL, meaning a calculated column or a type not
// decoded here; it throws when the value is too short or invalid.
bool AccessFile::DecodeCell(const TableDef& table, const ColumnDef& column, std::string_view value,
                            std::string& out) {
    out.clear();
    if (column.calculated) return false;
    const uint8_t* v = Bytes(value);
    auto need = [&](size_t bytes) {
        if (value.size() < bytes)
            Damaged(table.name, "a value of column " + Quoted(column.name) + " is too short");
    };
    switch (column.type) {
        case kByte:
            need(1);
            AppendNumber(out, static_cast<unsigned>(v[0]));
            break;
        case kInt:
            need(2);
            AppendNumber(out, static_cast<int16_t>(ReadLe16(v)));
            break;
        case kLong:
        case kComplex:
            need(4);
            AppendNumber(out, static_cast<int32_t>(ReadLe32(v)));
            break;
        case kMoney: {
            need(8);
            auto amount = static_cast<int64_t>(ReadLe64(v));
            // Negating through uint64_t also works for the most negative int64_t. Example: -123456
            // becomes "-12.3456".
            uint64_t magnitude =
                amount < 0 ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
            if (amount < 0) out += '-';
            AppendNumber(out, magnitude / 10000);
            out += '.';
            AppendDigits(out, static_cast<unsigned>(magnitude % 10000), 4);
            break;
        }
        case kFloat: {
            need(4);
            uint32_t bits = ReadLe32(v);
            float f;
            std::memcpy(&f, &bits, sizeof f);
            AppendGeneral(out, static_cast<double>(f), 8);
            break;
        }
        case kDouble: {
            need(8);
            uint64_t bits = ReadLe64(v);
            double d;
            std::memcpy(&d, &bits, sizeof d);
            AppendGeneral(out, d, 16);
            break;
        }
        case kDateTime: {
            need(8);
            uint64_t bits = ReadLe64(v);
            double serial;
            std::memcpy(&serial, &bits, sizeof serial);
            AccessDateTime dt;
            if (!SerialToDateTime(serial, dt))
                Damaged(table.name, "column " + Quoted(column.name) + " holds an impossible date");
            AppendDigits(out, static_cast<unsigned>(dt.year), 4);
            out += '-';
            AppendDigits(out, static_cast<unsigned>(dt.month), 2);
            out += '-';
            AppendDigits(out, static_cast<unsigned>(dt.day), 2);
            out += ' ';
            AppendDigits(out, static_cast<unsigned>(dt.hour), 2);
            out += ':';
            AppendDigits(out, static_cast<unsigned>(dt.minute), 2);
            out += ':';
            AppendDigits(out, static_cast<unsigned>(dt.second), 2);
            break;
        }
        case kGuid: {
            need(16);
            char buf[40];
            // The first three groups are written with their bytes reversed, and the last two in
            // stored order.
            std::snprintf(buf, sizeof buf,
                          "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", v[3],
                          v[2], v[1], v[0], v[5], v[4], v[7], v[6], v[8], v[9], v[10], v[11], v[12], v[13],
                          v[14], v[15]);
            out += buf;
            break;
        }
        case kNumeric: {
            need(17);
            // A sign byte, then a 128-bit magnitude as four little-endian words, high word first.
            unsigned __int128 magnitude = 0;
            for (int w = 0; w < 4; ++w) magnitude = (magnitude << 32) | ReadLe32(v + 1 + 4 * w);
            std::string digits;
            do {
                digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
                magnitude /= 10;
            } while (magnitude != 0);
            size_t scale = std::min<size_t>(column.scale, 38);
            // Pads so that at least one digit comes before the point: magnitude 5 with scale 2
            // gives "005", which prints as "0.05".
            if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
            // Bit 0x80 of the sign byte marks a negative value.
            if (v[0] & 0x80) out += '-';
            out.append(digits, 0, digits.size() - scale);
            if (scale) out.append(".").append(digits, digits.size() - scale, scale);
            break;
        }
        case kText:
            DecodeText(value, out);
            break;
        case kBinary:
            out.assign(value);
            break;
        case kMemo:
        case kOle: {
            // An empty memo or OLE value reads as empty text, not as NULL.
            if (value.empty()) break;
            need(12);
            std::string raw;
            ReadLongValue(value, table.name, raw);
            if (column.type == kMemo) {
                DecodeText(raw, out);
            } else {
                out = std::move(raw);
            }
            break;
        }
        default:
            return false;  // types this reader does not decode read as NULL
    }
    return true;
}

// `wanted`, when given, holds one flag per column; unwanted cells are sent as NULL without being
// decoded. Each row sends exactly one cell per column in definition order, then EndRow.
void AccessFile::ReadRows(const TableDef& table, RowSink& sink, const std::vector<bool>* wanted) {
    const Layout& l = *impl_->layout;
    const bool jet3 = format_ == AccessFormat::Jet3;
    std::vector<uint8_t> page;
    std::vector<uint32_t> offsets;
    std::string text;
    size_t passedOver = 0, rowsRead = 0;
    for (uint32_t pageNumber : table.mapPages) {
        ReadPage(pageNumber, page, table.name, "data");
        if (page[0] != kPageData || ReadLe32(page.data() + 4) != table.page) {
            // Large files written by Access can keep pages in a table's map that have since
            // gone to other uses; those are passed over, as Access and libmdb do. A page of no
            // known kind is damage, not reuse.
            if (page[0] <= kPageUsageMap) {
                ++passedOver;
                continue;
            }
            Damaged(table.name, "page " + std::to_string(pageNumber) + " is not one of its data pages");
        }
        size_t rows = ReadLe16(page.data() + l.rowCountOffset);
        if (l.rowCountOffset + 2 + 2 * rows > pageSize_)
            Damaged(table.name, "page " + std::to_string(pageNumber) + " has too many rows");
        for (unsigned r = 0; r < rows; ++r) {
            // Rows flagged as pointers, or as deleted, are not read at this place.
            if (ReadLe16(page.data() + l.rowCountOffset + 2 + 2 * r) & kRowIsPointer) continue;
            std::string_view rowView = RowBytes(page, pageNumber, r, table.name, "data");
            if (rowView.empty()) continue;
            const uint8_t* row = Bytes(rowView);
            const size_t size = rowView.size();
            auto bad = [&](const char* why) {
                Damaged(table.name,
                        "row " + std::to_string(r) + " of page " + std::to_string(pageNumber) + " " + why);
            };

            // Row: column count, fixed-length values, variable-length values, then from the end
            // backwards: null mask, count of variable-length columns, their offsets and the end
            // of their data. Jet 3 keeps one-byte offsets plus a table of 256-byte jumps.
            size_t columnCount = jet3 ? row[0] : ReadLe16(row);
            // One null-mask bit per column in the row, rounded up: 10 columns need 2 bytes.
            size_t maskSize = (columnCount + 7) / 8;
            if (l.columnCountSize + maskSize > size) bad("has a broken null mask");
            const uint8_t* nullMask = row + size - maskSize;
            size_t varCount = 0;
            offsets.clear();
            if (table.varColumnCount > 0) {
                if (!jet3) {
                    if (size < 2 + maskSize + 2) bad("is too short");
                    // The variable-length count sits just before the mask, and varCount + 1
                    // offsets are read backwards before it; the extra offset marks where the last
                    // value ends.
                    varCount = ReadLe16(row + size - maskSize - 2);
                    if (2 + maskSize + 2 + 2 * (varCount + 1) > size) bad("has a broken offset table");
                    for (size_t i = 0; i <= varCount; ++i)
                        offsets.push_back(ReadLe16(row + size - maskSize - 4 - 2 * i));
                } else {
                    if (size < 1 + maskSize + 1) bad("is too short");
                    varCount = row[size - maskSize - 1];
                    // Each jump byte gives the index of the first value whose offset lies another
                    // 256 bytes on; the loop adds 256 for each jump already passed.
                    size_t jumps = (size - 1) / 256;
                    if (size < maskSize + jumps + 2 + varCount + 1) bad("has a broken offset table");
                    size_t first = size - maskSize - jumps - 2;     // the first column's offset
                    if ((first - varCount) / 256 < jumps) --jumps;  // the last jump is a filler
                    size_t used = 0;
                    for (size_t i = 0; i <= varCount; ++i) {
                        while (used < jumps && i == row[size - maskSize - 2 - used]) ++used;
                        offsets.push_back(row[first - i] + 256 * static_cast<uint32_t>(used));
                    }
                }
            }
            if (varCount > columnCount) bad("has more variable-length values than values");
            // A row holds fixed values only for the fixed columns it was written with; fixed
            // columns beyond that count read as absent.
            size_t fixedCount = columnCount - varCount, fixedSeen = 0;

            for (size_t ci = 0; ci < table.columns.size(); ++ci) {
                const ColumnDef& c = table.columns[ci];
                // A set bit means the value is present; columns beyond the mask read as unset.
                bool bit = c.number / 8 < maskSize && (nullMask[c.number / 8] >> (c.number % 8) & 1);
                size_t start = 0, end = 0;
                bool present = false;
                if (c.number >= columnCount) {
                    // A column added after the row was written: the row holds nothing of it.
                } else if (c.fixed) {
                    if (fixedSeen < fixedCount) {
                        ++fixedSeen;
                        present = true;
                        start = l.columnCountSize + c.fixedOffset;
                        end = start + c.size;
                    }
                } else if (c.varIndex < varCount) {
                    present = true;
                    start = offsets[c.varIndex];
                    end = offsets[c.varIndex + 1];
                }
                if (c.calculated) {
                    sink.Cell(true, {});
                    continue;
                }
                if (c.type == kBool) {
                    sink.Cell(false, bit ? "1" : "0");  // a yes/no value lives in the null mask
                    continue;
                }
                // Sending NULL for absent or unwanted cells keeps every row at the full column
                // count the sink expects.
                if (!bit || !present || (wanted && !(*wanted)[ci])) {
                    sink.Cell(true, {});
                    continue;
                }
                // Offsets are checked against the row only when a value is actually decoded.
                if (start > end || end > size) bad("has a value outside the row");
                if (DecodeCell(table, c, rowView.substr(start, end - start), text)) {
                    sink.Cell(false, text);
                } else {
                    sink.Cell(true, {});
                }
            }
            sink.EndRow();
            ++rowsRead;
        }
    }
    // A page passed over that held rows of this table would show as rows the definition
    // counts but the pages do not hold.
    if (passedOver > 0 && table.declaredRows != 0 && rowsRead < table.declaredRows)
        Damaged(table.name, std::to_string(table.declaredRows - rowsRead) + " of its " +
                                std::to_string(table.declaredRows) + " rows are missing");
}

}  // namespace orrindale::detail
