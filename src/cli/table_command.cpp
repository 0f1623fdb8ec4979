/*
 * Runs the table command, which lists the table names of an Access database or writes one table as
 * CSV to out. WriteTableCsv emits a header line of column names, then one line per row. Null cells
 * get nullText, date-time values are reformatted, and the text-like column types are quoted
 * through AppendQuotedField while every other type goes out bare.
 */
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "cli.h"
#include "core/refdb/access_database.h"
#include "core/util/text_util.h"

namespace orrindale::cli {

namespace {

// Column types whose values are written as quoted CSV fields; every other type is written
// unquoted.
bool Quoted(AccessColumnType type) {
    switch (type) {
        case AccessColumnType::Text:
        case AccessColumnType::Memo:
        case AccessColumnType::DateTime:
        case AccessColumnType::Binary:
        case AccessColumnType::Ole:
        case AccessColumnType::Guid:
            return true;
        default:
            return false;
    }
}

}  // namespace

void WriteTableCsv(const AccessTable& table, std::ostream& out, std::string_view nullText) {
    const auto& columns = table.Columns();
    for (std::size_t c = 0; c < columns.size(); ++c) out << (c ? "," : "") << columns[c].name;
    out << '\n';
    // Reused for every cell; cell holds the reformatted date, which text then views for the rest
    // of that cell.
    std::string cell;
    std::string quoted;
    for (std::size_t r = 0; r < table.RowCount(); ++r) {
        for (std::size_t c = 0; c < columns.size(); ++c) {
            if (c) out << ',';
            if (table.IsNull(r, c)) {
                out << nullText;
                continue;
            }
            std::string_view text = table.Text(r, c);
            if (columns[c].type == AccessColumnType::DateTime) {
                // "YYYY-MM-DD HH:MM:SS" becomes "MM/DD/YY HH:MM:SS".
                if (auto dt = table.DateTime(r, c)) {
                    char buf[32];
                    // year % 100 keeps two digits, so 2004-03-05 09:07:00 becomes 03/05/04
                    // 09:07:00; when DateTime yields nothing the stored text is written instead.
                    std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d", dt->month, dt->day,
                                  dt->year % 100, dt->hour, dt->minute, dt->second);
                    cell = buf;
                    text = cell;
                }
            }
            if (!Quoted(columns[c].type)) {
                out << text;
                continue;
            }
            quoted.clear();
            AppendQuotedField(quoted, text);
            out << quoted;
        }
        out << '\n';
    }
}

int RunTable(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("table"));
    if (args.Positional().empty() || args.Positional().size() > 2)
        throw UsageError("table needs FILE and at most one TABLE");
    // Errors from opening or reading the database are reported on err with exit code 1 instead of
    // propagating like the usage check above.
    try {
        auto db = AccessDatabase::Open(args.Positional()[0]);
        if (args.Positional().size() == 1) {
            for (const std::string& name : db->TableNames()) out << name << '\n';
            return 0;
        }
        WriteTableCsv(db->Table(args.Positional()[1]), out, args.Value("null"));
        out.flush();
    } catch (const std::exception& e) {
        err << "orrindale-cli: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace orrindale::cli
