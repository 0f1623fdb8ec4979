// orrindale-cli table: any Access file's tables in the form mdb-export prints by default,
// compared with mdb-export itself on every table of every Access file the tests have.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "cli.h"
#include "command_outcome.h"
#include "core/refdb/access_database.h"
#include "core/refdb/access_test_util.h"
#include "support/test_support.h"

namespace orrindale::cli {
namespace {

namespace fs = std::filesystem;
using access_test::CsvCell;
using ::testing::HasSubstr;

using Result = test::CommandOutcome;

// Runs RunTable in process and returns the status and the captured output together.
Result Table(const std::vector<std::string>& args) {
    return test::RunInProcess(RunTable, args);
}

// The fixture databases and the Access files written by Access itself.
std::vector<fs::path> AccessFiles() {
    // Collects the .mdb and .accdb files from both folders. A folder that does not exist is
    // skipped, so the shared Access files are optional.
    std::vector<fs::path> files;
    for (const fs::path& folder : {test::BinaryDir() / "fixtures", test::SharedDataDir() / "access"}) {
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::string ext = entry.path().extension().string();
            if (ext == ".mdb" || ext == ".accdb") files.push_back(entry.path());
        }
    }
    // Sorts the paths so the tests visit files in the same order on every run, whatever order the
    // directory listing gives.
    std::sort(files.begin(), files.end());
    return files;
}

// Calculated columns: mdb-export reads the header Access stores in front of a calculated value
// as if it were the value (0, 12/30/99, stray characters); this program shows them as NULL.
const std::set<std::pair<std::string, std::string>> kCalculated = {
    {"calcFieldTestV2010.accdb", "LastFirst"},     {"calcFieldTestV2010.accdb", "LastFirstLen"},
    {"calcFieldTestV2010.accdb", "MonthlySalary"}, {"calcFieldTestV2010.accdb", "IsRich"},
    {"calcFieldTestV2010.accdb", "AllNames"},      {"calcFieldTestV2010.accdb", "WeeklySalary"},
    {"calcFieldTestV2010.accdb", "SalaryTest"},    {"calcFieldTestV2010.accdb", "BoolTest"},
    {"calcFieldTestV2010.accdb", "DecimalTest"},   {"calcFieldTestV2010.accdb", "FloatTest"},
    {"calcFieldTestV2010.accdb", "BigNumTest"},    {"extDateTestV2019.accdb", "DateNormalCalc"},
};

TEST(TableCommand, ListsTheUserTablesAsMdbTablesDoes) {
    // Skips rather than fails on machines without mdbtools, since these comparisons need its
    // commands.
    if (!access_test::HaveMdbTools()) GTEST_SKIP() << "mdbtools not installed";
    for (const fs::path& file : AccessFiles()) {
        SCOPED_TRACE(file.string());
        Result r = Table({file.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        // "mdb-tables -1" prints one table name per line, and the output must match it byte for
        // byte.
        auto theirs = access_test::RunCommand("mdb-tables -1 " + access_test::ShellQuote(file.string()));
        ASSERT_EQ(theirs.exitCode, 0);
        EXPECT_EQ(r.out, theirs.output);
    }
}

// Every cell is as mdb-export prints it, but where mdb-export is wrong:
//  - it prints a zero-length text as NULL (an empty field); this program prints "";
//  - it prints every date before 1900, and dates of the last years Access allows (9998, 9999),
//    as 01/00/00 00:00:00; this program prints the date;
//  - it leaves out the dash between the fourth and fifth group of a GUID;
//  - calculated columns (above).
TEST(TableCommand, EveryTableOfEveryFilePrintsAsMdbExportDoes) {
    if (!access_test::HaveMdbTools()) GTEST_SKIP() << "mdbtools not installed";
    // Counts each known kind of difference from mdb-export, so the checks after the loop can show
    // that each kind really occurred.
    size_t tables = 0, emptyTexts = 0, earlyDates = 0, calculated = 0, guids = 0;
    for (const fs::path& file : AccessFiles()) {
        // Opens each file with this program's own reader to get the table names, the column types
        // and the raw dates that explain a difference.
        auto db = AccessDatabase::Open(file.string());
        for (const std::string& name : db->TableNames()) {
            SCOPED_TRACE(file.filename().string() + " / " + name);
            ++tables;
            Result mine = Table({file.string(), name});
            ASSERT_EQ(mine.status, 0) << mine.err;
            // mdb-export's stderr is thrown away. Only its exit code and CSV output are compared.
            auto theirs = access_test::RunCommand("mdb-export " + access_test::ShellQuote(file.string()) +
                                                  " " + access_test::ShellQuote(name) + " 2>/dev/null");
            ASSERT_EQ(theirs.exitCode, 0);
            // Identical output needs no further check. Otherwise both outputs are parsed into
            // cells and compared one by one.
            if (mine.out == theirs.output) continue;

            // After parsing, a multi-line quoted text counts as one cell, so rows line up even
            // when a cell holds a newline.
            auto mineRows = access_test::ParseCsv(mine.out);
            auto theirRows = access_test::ParseCsv(theirs.output);
            ASSERT_EQ(mineRows.size(), theirRows.size());
            const AccessTable& table = db->Table(name);
            for (size_t r = 0; r < mineRows.size(); ++r) {
                ASSERT_EQ(mineRows[r].size(), theirRows[r].size()) << "line " << r + 1;
                for (size_t c = 0; c < mineRows[r].size(); ++c) {
                    const CsvCell& a = mineRows[r][c];
                    const CsvCell& b = theirRows[r][c];
                    if (a == b) continue;
                    // Row 0 holds the column names. A difference there is never one of the
                    // accepted cases.
                    ASSERT_GT(r, 0u) << "the headings differ";
                    const AccessColumn& column = table.Columns()[c];
                    SCOPED_TRACE("line " + std::to_string(r + 1) + ", column " + column.name);
                    // An empty text or memo printed by this program as "" against mdb-export's
                    // NULL is one of the accepted cases.
                    if (a && a->empty() && !b &&
                        (column.type == AccessColumnType::Text || column.type == AccessColumnType::Memo)) {
                        ++emptyTexts;
                    } else if (b == CsvCell("01/00/00 00:00:00") &&
                               column.type == AccessColumnType::DateTime) {
                        // The data index is r - 1 because parsed row 0 is the heading.
                        auto date = table.DateTime(r - 1, c);
                        ASSERT_TRUE(date);
                        // mdb-export's placeholder is accepted only for dates before 1900 or from
                        // 9998 on. For any other date, the difference is a real mismatch.
                        EXPECT_TRUE(date->year < 1900 || date->year >= 9998) << date->year;
                        char expected[32];
                        // Rebuilds the date as month/day/two-digit year with a 24-hour time. For
                        // example, 15 March 1899 at 08:05:00 becomes "03/15/99 08:05:00".
                        std::snprintf(expected, sizeof expected, "%02d/%02d/%02d %02d:%02d:%02d", date->month,
                                      date->day, date->year % 100, date->hour, date->minute, date->second);
                        EXPECT_EQ(a, CsvCell(expected));
                        ++earlyDates;
                    } else if (!a && kCalculated.count({file.filename().string(), column.name})) {
                        ++calculated;
                    } else if (column.type == AccessColumnType::Guid && a && b) {
                        // A braced GUID is 38 characters: two braces, 32 hex digits and four
                        // dashes. The fourth dash falls at index 24, after the braces' "{",
                        // 8+4+4+4 digits and three earlier dashes.
                        ASSERT_EQ(a->size(), 38u);
                        EXPECT_EQ((*a)[24], '-');
                        // Removing that one dash must give exactly mdb-export's text.
                        EXPECT_EQ(a->substr(0, 24) + a->substr(25), *b);
                        ++guids;
                    } else {
                        // Any other difference fails, and NULL is shown for a missing cell so it
                        // can be told apart from an empty text.
                        ADD_FAILURE() << "this program: " << a.value_or("NULL")
                                      << ", mdb-export: " << b.value_or("NULL");
                    }
                }
            }
        }
    }
    // More than ten tables guards against the search finding too few files and the test passing on
    // almost nothing.
    EXPECT_GT(tables, 10u);
    // Each known fault of mdb-export shows in the files at hand (the fixtures always have the
    // first three).
    EXPECT_GT(emptyTexts, 0u);
    EXPECT_GT(earlyDates, 0u);
    // Exactly two GUID cells differ across all the files, so a change in GUID output shows up as a
    // wrong count.
    EXPECT_EQ(guids, 2u);
    // The calculated-column file is in the optional shared folder, so its count is checked only
    // when that file is present.
    if (fs::exists(test::SharedDataDir() / "access" / "calcFieldTestV2010.accdb")) {
        EXPECT_GT(calculated, 0u);
    }
}

TEST(TableCommand, PrintsTextsQuotedNumbersBareAndDatesAsMonthDayYear) {
    // Reads the heading and the first record separately. The Body text holds a line break, so the
    // first line stops inside its quoted value.
    Result r = Table({test::FixtureDatabase("access_roundtrip"), "Types"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string heading, first;
    std::getline(lines, heading);
    std::getline(lines, first);
    EXPECT_EQ(heading, "ID,Label,Note,Small,Tiny,Amount,When,Flag,Body");
    // Quotes inside a text are doubled, and numbers are printed bare, including the negative
    // -32768. Dates are quoted as two-digit month/day/year with the time.
    EXPECT_EQ(first, "1,\"plain\",\"comma, and \"\"quotes\"\"\",-32768,0,-1.5,\"01/01/00 00:00:00\",1,\"two");
    // Row 3 shows empty texts as "" while its empty number and date fields print nothing.
    // Non-ASCII letters pass through unchanged.
    EXPECT_THAT(r.out, HasSubstr("\n3,\"\",\"é ü ñ\",,,,,0,\"\"\n"));
}

TEST(TableCommand, GuidsInBracesWithFiveGroups) {
    Result r = Table({test::FixtureDatabase("access_guid"), "Keys"});
    // A null GUID prints as an empty field with no quotes. A non-null GUID prints in braces with
    // all five groups.
    EXPECT_EQ(r.out,
              "ID,Key,Name\n"
              "1,\"{00112233-4455-6677-8899-AABBCCDDEEFF}\",\"first\"\n"
              "2,,\"no key\"\n"
              "3,\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\",\"third\"\n");
}

TEST(TableCommand, NullTextStandsForNullOnly) {
    // --null replaces only null fields. Quoted texts and numbers in the same rows are unchanged.
    Result r = Table({test::FixtureDatabase("access_deleted"), "Added", "--null", "NULL"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "ID,Name,Extra,Comment,Stamp\n"
              "1,\"before both\",NULL,NULL,NULL\n"
              "2,\"before, too\",NULL,NULL,NULL\n"
              "3,\"after the first\",30,NULL,NULL\n"
              "4,\"after all\",40,\"said \"\"hi\"\"\",\"03/26/26 10:30:00\"\n"
              "5,NULL,NULL,NULL,NULL\n");
    // The null text can be any string. Empty texts still print as "", so NULL and empty stay
    // distinct.
    r = Table({test::FixtureDatabase("access_roundtrip"), "Types", "--null", "\\N"});
    EXPECT_THAT(r.out, HasSubstr("\n3,\"\",\"é ü ñ\",\\N,\\N,\\N,\\N,0,\"\"\n"));
}

TEST(TableCommand, TableNamesIgnoreLetterCaseAndBadCallsAreRefused) {
    // Asking for "SUBMODEL" finds the table, and the headings keep their stored letter case.
    Result r = Table({test::FixtureDatabase("vcdb2026"), "SUBMODEL"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "SubModelID,SubModelName");
    // No arguments, a third positional argument, or an unknown option must each throw UsageError.
    EXPECT_THROW(Table({}), UsageError);
    EXPECT_THROW(Table({"a.mdb", "T", "extra"}), UsageError);
    EXPECT_THROW(Table({"a.mdb", "--bogus"}), UsageError);
}

}  // namespace
}  // namespace orrindale::cli
