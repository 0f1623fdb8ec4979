/*
 * Turns one typed CSV table source into column specs and rows of Value for the writer. The
 * constructor reads the whole file into data_, skips a UTF-8 byte order mark and points a
 * RecordReader at the rest. It then parses the heading into columns_. Each NextRow call reads one
 * record and converts every field by its column's type through Convert. The reader only views
 * data_, so data_ must not change for the object's life. Every error goes through Fail, which adds
 * the file name and line.
 */
#include "csv_table_reader.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "csv/whole_file.h"
#include "utf8.h"

namespace orrindale::mdbwriter {
namespace {

// Lowers ASCII letters only; bytes of multi-byte UTF-8 characters are left as they are.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool ParseInteger(const std::string& s, int64_t& value) {
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // Allows a leading plus, which from_chars refuses by itself. "+" alone fails through first !=
    // last, "12a" fails through ptr != last, and out-of-range values fail through ec.
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && first != last;
}

bool ParseDigits(const std::string& s, size_t pos, size_t count, int& value) {
    // Checks that count characters exist before reading them; any non-digit fails, so signs and
    // spaces are refused.
    if (pos + count > s.size()) return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool ParseDateTime(const std::string& s, double& serial) {
    int y, mo, d, h = 0, mi = 0, se = 0;
    // Only two exact shapes pass: a 10-character date, or a 19-character date with a time after a
    // single space.
    if (s.size() != 10 && s.size() != 19) return false;
    if (!ParseDigits(s, 0, 4, y) || s[4] != '-' || !ParseDigits(s, 5, 2, mo) || s[7] != '-' ||
        !ParseDigits(s, 8, 2, d))
        return false;
    if (s.size() == 19 && (s[10] != ' ' || !ParseDigits(s, 11, 2, h) || s[13] != ':' ||
                           !ParseDigits(s, 14, 2, mi) || s[16] != ':' || !ParseDigits(s, 17, 2, se)))
        return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // February gets 29 days in years divisible by 4 but not by 100, or by 400, so year 1900 allows
    // 28 and year 2000 allows 29; years below 100 are refused.
    if (y < 100 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] + (mo == 2 && leap ? 1 : 0) || h > 23 ||
        mi > 59 || se > 59)
        return false;
    serial = DateSerial(y, mo, d, h, mi, se);
    return true;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in hexadecimal digits, stored with its first three
// groups little-endian as Access keeps them.
bool ParseGuid(const std::string& s, std::array<uint8_t, 16>& out) {
    // 38 characters: two braces, 32 hex digits and hyphens at positions 9, 14, 19 and 24.
    if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
    std::string hex;
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        if (i == 9 || i == 14 || i == 19 || i == 24) {
            if (s[i] != '-') return false;
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        hex += s[i];
    }
    uint8_t bytes[16];
    for (size_t k = 0; k < 16; ++k)
        bytes[k] = static_cast<uint8_t>(std::stoi(hex.substr(2 * k, 2), nullptr, 16));
    static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    // The first group of four bytes and each of the two groups of two come out reversed, and the
    // last eight keep their order; out[0] takes the fourth byte of the text.
    for (size_t k = 0; k < 16; ++k) out[k] = bytes[kOrder[k]];
    return true;
}

}  // namespace

CsvTableReader::CsvTableReader(const std::filesystem::path& file) : file_(file.string()) {
    if (!ReadWholeFile(file, data_)) throw std::runtime_error(file_ + ": cannot be read");
    std::string_view text = data_;
    // Skips a leading UTF-8 byte order mark so it does not become part of the first column name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    // Uses the default LfOrCrLf, so files with plain LF endings, or with no line end after the
    // last row, are accepted.
    records_ = csv::RecordReader(text);

    csv::Record heading;
    if (!NextRecord(heading)) Fail(1, "the heading line is missing");
    for (const csv::Field& f : heading) {
        // rfind takes the last colon, so a name may hold colons: "a:b:long" is column "a:b" of
        // type long. A colon at the start leaves the name empty and fails.
        size_t colon = f.text.rfind(':');
        if (colon == std::string::npos || colon == 0) Fail(1, "heading \"" + f.text + "\" is not Name:type");
        ColumnSpec c;
        c.name = f.text.substr(0, colon);
        try {
            // Converts only to refuse a name that is not valid UTF-8 while the error can still
            // point at the heading; the result is not kept.
            Utf8ToUtf16(c.name);
        } catch (const std::exception& e) {
            Fail(1, std::string("column name: ") + e.what());
        }
        // Type names match without regard to case, so "Text(50)" works; the unknown-type message
        // quotes the type as it was written.
        std::string type = Lower(f.text.substr(colon + 1));
        // "!deleted": a column since deleted; "!added": a column added after the rows that
        // leave it out.
        if (size_t bang = type.find('!'); bang != std::string::npos) {
            std::string life = type.substr(bang + 1);
            type.resize(bang);
            if (life == "deleted") {
                c.deleted = true;
            } else if (life == "added") {
                c.added = true;
            } else {
                Fail(1, "column \"" + c.name + "\": unknown mark \"!" + life + "\" (deleted or added)");
            }
        }
        if (type == "long") {
            c.type = ColumnType::Long;
        } else if (type == "int") {
            c.type = ColumnType::Int;
        } else if (type == "byte") {
            c.type = ColumnType::Byte;
        } else if (type == "double") {
            c.type = ColumnType::Double;
        } else if (type == "memo") {
            c.type = ColumnType::Memo;
        } else if (type == "datetime") {
            c.type = ColumnType::DateTime;
        } else if (type == "bool") {
            c.type = ColumnType::Bool;
        } else if (type == "guid") {
            c.type = ColumnType::Guid;
        } else if (type == "text") {
            c.type = ColumnType::Text;
            c.maxLength = 255;
        } else if (type.size() > 6 && type.compare(0, 5, "text(") == 0 && type.back() == ')') {
            int64_t length = 0;
            if (!ParseInteger(type.substr(5, type.size() - 6), length) || length < 1 || length > 255)
                Fail(1, "column \"" + c.name + "\": text length must be 1 to 255");
            c.type = ColumnType::Text;
            c.maxLength = static_cast<int>(length);
        } else {
            Fail(1, "column \"" + c.name + "\": unknown type \"" + f.text.substr(colon + 1) + "\"");
        }
        columns_.push_back(c);
    }
}

void CsvTableReader::Fail(size_t line, const std::string& message) const {
    throw std::runtime_error(file_ + ":" + std::to_string(line) + ": " + message);
}

// Turns the reader's SyntaxError into this class's runtime_error with file and line; Fail never
// returns, so no value is needed after the catch.
bool CsvTableReader::NextRecord(csv::Record& fields) {
    try {
        return records_.Next(fields);
    } catch (const csv::SyntaxError& e) {
        Fail(e.Line(), e.what());
    }
}

Value CsvTableReader::Convert(const ColumnSpec& column, const csv::Field& field, size_t line) const {
    Value v;
    // An empty unquoted field is NULL for every column type. A quoted "" is not NULL and is
    // converted, so "" in a number column fails as not a whole number.
    if (!field.quoted && field.text.empty()) return v;  // NULL
    v.isNull = false;
    auto fail = [&](const std::string& what) { Fail(line, "column \"" + column.name + "\": " + what); };
    const std::string& s = field.text;
    switch (column.type) {
        case ColumnType::Long:
        case ColumnType::Int:
        case ColumnType::Byte: {
            // Limits are -2147483648 to 2147483647 for Long, -32768 to 32767 for Int and 0 to 255
            // for Byte; "300" in a Byte column fails with "300 is outside 0 to 255".
            int64_t lo = column.type == ColumnType::Long  ? INT32_MIN
                         : column.type == ColumnType::Int ? INT16_MIN
                                                          : 0;
            int64_t hi = column.type == ColumnType::Long  ? INT32_MAX
                         : column.type == ColumnType::Int ? INT16_MAX
                                                          : 255;
            if (!ParseInteger(s, v.integer)) fail("\"" + s + "\" is not a whole number");
            if (v.integer < lo || v.integer > hi)
                fail(s + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
            break;
        }
        case ColumnType::Double: {
            // The whole text must be consumed and the result finite. "inf" and "nan" parse but are
            // then refused, an overflowing exponent fails through ec, and unlike integers a
            // leading plus is refused.
            auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v.number);
            if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v.number))
                fail("\"" + s + "\" is not a number");
            break;
        }
        case ColumnType::DateTime:
            if (!ParseDateTime(s, v.number))
                fail("\"" + s + "\" is not a date (YYYY-MM-DD or YYYY-MM-DD HH:MM:SS)");
            break;
        case ColumnType::Bool: {
            // Lowered first, so "TRUE" and "Yes" count; other spellings such as "y" fail.
            std::string b = Lower(s);
            if (b == "1" || b == "true" || b == "yes") {
                v.integer = 1;
            } else if (b == "0" || b == "false" || b == "no") {
                v.integer = 0;
            } else {
                fail("\"" + s + "\" is not a yes/no value");
            }
            break;
        }
        case ColumnType::Text:
        case ColumnType::Memo:
            try {
                // Converted before the length check, so maxLength counts UTF-16 units, and a
                // character outside the Basic Multilingual Plane takes two.
                v.text = Utf8ToUtf16(s);
            } catch (const std::exception& e) {
                fail(e.what());
            }
            if (column.type == ColumnType::Text && v.text.size() > static_cast<size_t>(column.maxLength))
                fail("a text of " + std::to_string(v.text.size()) + " characters is longer than " +
                     std::to_string(column.maxLength));
            break;
        case ColumnType::Ole:
            fail("binary values are not supported");
            break;
        case ColumnType::Guid:
            if (!ParseGuid(s, v.guid))
                fail("\"" + s + "\" is not a GUID ({XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX})");
            break;
    }
    return v;
}

bool CsvTableReader::NextRow(std::vector<Value>& row) {
    // fields_ is reused across calls, so record vectors keep their capacity.
    if (!NextRecord(fields_)) return false;
    // A row may end before columns marked added: it was written before they were.
    bool olderRow = fields_.size() < columns_.size() && columns_[fields_.size()].added;
    if (fields_.size() != columns_.size() && !olderRow)
        Fail(records_.RecordLine(), "the row has " + std::to_string(fields_.size()) +
                                        " fields, the heading " + std::to_string(columns_.size()));
    // Only the fields present are converted, so an older row is shorter than Columns(); the writer
    // reads a short row the same way.
    row.resize(fields_.size());
    for (size_t i = 0; i < fields_.size(); ++i) {
        row[i] = Convert(columns_[i], fields_[i], records_.RecordLine());
        // Yes/no columns refuse NULL here because Convert lets every empty unquoted field through
        // as NULL.
        if (columns_[i].type == ColumnType::Bool && row[i].isNull)
            Fail(records_.RecordLine(),
                 "column \"" + columns_[i].name + "\": a yes/no value cannot be empty");
    }
    return true;
}

}  // namespace orrindale::mdbwriter
