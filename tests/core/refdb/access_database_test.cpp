/*
 * These tests check an Access database reader in three ways: against the CSV sources that a writer
 * tool turned into fixture files, against mdbtools output, and against real Access files in a
 * shared data folder. ReadSource splits a source heading of "name:type" cells. TypeOf and
 * ExpectedText turn those types into the column type and the text the reader must give.
 * RenderLikeMdbExport prints a table the way mdb-export does, so a whole table can be compared
 * byte for byte. Tests that need mdbtools or a shared file skip when it is absent.
 */
#include "core/refdb/access_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "core/refdb/access_test_util.h"

namespace orrindale {
namespace {

using access_test::CsvRow;
using access_test::FixtureDatabase;

// A table source of the writer: column names and types from the heading, then the rows.
struct SourceTable {
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::vector<CsvRow> rows;
};

// Each heading cell is split at its last colon, so "Label:text(20)" gives the name "Label" and the
// type "text(20)". Without a colon, rfind gives npos, substr(0, npos) keeps the whole cell, and
// npos + 1 wraps to 0, so the type is the whole cell too.
SourceTable ReadSource(const std::string& folder, const std::string& table) {
    auto rows = access_test::ParseCsv(test::ReadFile(test::FixturesDir() / folder / (table + ".csv")));
    SourceTable source;
    for (const auto& cell : rows.front()) {
        size_t colon = cell->rfind(':');
        source.names.push_back(cell->substr(0, colon));
        source.types.push_back(cell->substr(colon + 1));
    }
    // The rows after the heading keep their optional cells, so nullopt (an empty unquoted field)
    // still marks NULL.
    source.rows.assign(rows.begin() + 1, rows.end());
    return source;
}

// Any type missing from the map falls to Text, so "text", "text(20)" and "text(255)" all give
// Text.
AccessColumnType TypeOf(const std::string& type) {
    static const std::map<std::string, AccessColumnType> types = {
        {"long", AccessColumnType::LongInteger},  {"int", AccessColumnType::Integer},
        {"byte", AccessColumnType::Byte},         {"double", AccessColumnType::Double},
        {"datetime", AccessColumnType::DateTime}, {"bool", AccessColumnType::Boolean},
        {"memo", AccessColumnType::Memo}};
    auto it = types.find(type);
    return it != types.end() ? it->second : AccessColumnType::Text;
}

// The text the reader gives for a source value: yes/no as 1/0, dates with a time of day.
std::string ExpectedText(const std::string& type, const std::string& value) {
    // Only the exact strings "1", "yes" and "true" give "1"; anything else, including "no" or
    // "Yes", gives "0".
    if (type == "bool") return value == "1" || value == "yes" || value == "true" ? "1" : "0";
    // A bare ten-character date such as "2026-02-28" becomes "2026-02-28 00:00:00"; a value that
    // already carries a time is returned unchanged.
    if (type == "datetime" && value.size() == 10) return value + " 00:00:00";
    return value;
}

// These are the types that RenderLikeMdbExport quotes; numbers and booleans are printed bare.
bool TextLike(AccessColumnType type) {
    return type == AccessColumnType::Text || type == AccessColumnType::Memo ||
           type == AccessColumnType::DateTime || type == AccessColumnType::Ole ||
           type == AccessColumnType::Binary;
}

// A table as mdb-export prints it: text-like values quoted, NULL and empty text both empty.
std::string RenderLikeMdbExport(const AccessTable& table) {
    std::string out;
    // The heading names are joined with commas and never quoted.
    for (size_t c = 0; c < table.Columns().size(); ++c) out += (c ? "," : "") + table.Columns()[c].name;
    out += '\n';
    for (size_t r = 0; r < table.RowCount(); ++r) {
        for (size_t c = 0; c < table.Columns().size(); ++c) {
            if (c) out += ',';
            std::string_view text = table.Text(r, c);
            // A NULL cell and an empty text cell both leave only the separating comma, because
            // mdb-export prints them alike.
            if (table.IsNull(r, c) || text.empty()) continue;
            if (!TextLike(table.Columns()[c].type)) {
                out += text;
                continue;
            }
            out += '"';
            // An embedded quote is doubled, so a"b is written as "a""b".
            for (char ch : text) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
            out += '"';
        }
        out += '\n';
    }
    return out;
}

class AccessRoundTrip : public testing::Test {
  protected:
    // Each test opens its own reader on the fixture built from the access_roundtrip sources.
    void SetUp() override { db_ = AccessDatabase::Open(FixtureDatabase("access_roundtrip").string()); }
    std::unique_ptr<AccessDatabase> db_;
};

TEST_F(AccessRoundTrip, ReaderGivesBackEveryValueOfTheSources) {
    EXPECT_EQ(db_->Format(), AccessFormat::Jet4);
    // The names come back sorted; the loop below visits them in another order and fetches each by
    // name.
    EXPECT_EQ(db_->TableNames(), (std::vector<std::string>{"EarlyDates", "Empty", "Types"}));
    for (const std::string name : {"Types", "EarlyDates", "Empty"}) {
        SCOPED_TRACE(name);
        SourceTable source = ReadSource("access_roundtrip", name);
        const AccessTable& table = db_->Table(name);
        ASSERT_EQ(table.Columns().size(), source.names.size());
        for (size_t c = 0; c < source.names.size(); ++c) {
            EXPECT_EQ(table.Columns()[c].name, source.names[c]);
            EXPECT_EQ(table.Columns()[c].type, TypeOf(source.types[c])) << source.names[c];
        }
        ASSERT_EQ(table.RowCount(), source.rows.size());
        for (size_t r = 0; r < source.rows.size(); ++r) {
            for (size_t c = 0; c < source.names.size(); ++c) {
                SCOPED_TRACE("row " + std::to_string(r) + " column " + source.names[c]);
                const auto& cell = source.rows[r][c];
                // An empty unquoted source cell must read as NULL with empty text. A quoted empty
                // cell takes the other branch: it must not be NULL and must read as "".
                if (!cell) {
                    EXPECT_TRUE(table.IsNull(r, c));
                    EXPECT_EQ(table.Text(r, c), "");
                } else {
                    EXPECT_FALSE(table.IsNull(r, c));
                    EXPECT_EQ(table.Text(r, c), ExpectedText(source.types[c], *cell));
                }
            }
        }
    }
}

// Columns deleted after rows were written keep their slots in the rows (so a table may have
// more variable-length slots than columns); rows written before columns were added end early.
// The reader shows the columns that exist, and NULL where a row predates its column.
TEST(AccessDeletedColumns, RowsShowTheColumnsThatExist) {
    auto db = AccessDatabase::Open(FixtureDatabase("access_deleted").string());
    // In these sources a type ending in "!deleted" marks a column that the table no longer has.
    for (const std::string name : {"Deleted", "Added", "Plain"}) {
        SCOPED_TRACE(name);
        SourceTable source = ReadSource("access_deleted", name);
        std::vector<size_t> kept;  // source columns still in the table
        for (size_t c = 0; c < source.names.size(); ++c)
            if (source.types[c].find("!deleted") == std::string::npos) kept.push_back(c);
        const AccessTable& table = db->Table(name);
        ASSERT_EQ(table.Columns().size(), kept.size());
        // k indexes the table's columns, and kept[k] gives the matching source column.
        for (size_t k = 0; k < kept.size(); ++k) EXPECT_EQ(table.Columns()[k].name, source.names[kept[k]]);
        ASSERT_EQ(table.RowCount(), source.rows.size());
        for (size_t r = 0; r < source.rows.size(); ++r) {
            for (size_t k = 0; k < kept.size(); ++k) {
                size_t c = kept[k];
                SCOPED_TRACE("row " + std::to_string(r) + " column " + source.names[c]);
                // A cell counts as given only when the source row reaches column c and the field
                // is not NULL. A shorter row stands for a row written before that column was
                // added.
                bool given = c < source.rows[r].size() && source.rows[r][c];
                EXPECT_EQ(table.IsNull(r, k), !given);
                // Only the part of the type before any '!' is used, so "long!deleted" gives
                // "long"; a type without '!' is kept whole.
                std::string type = source.types[c].substr(0, source.types[c].find('!'));
                EXPECT_EQ(table.Text(r, k), given ? ExpectedText(type, *source.rows[r][c]) : "");
            }
        }
    }
}

TEST_F(AccessRoundTrip, TypedValues) {
    const AccessTable& types = db_->Table("Types");
    size_t id = types.RequireColumn("ID"), small = types.RequireColumn("Small"),
           when = types.RequireColumn("When");
    // Rows 5 and 6 hold the two ends of the 32-bit Long Integer range.
    EXPECT_EQ(types.Integer(5, id), -2147483648LL);
    EXPECT_EQ(types.Integer(6, id), 2147483647LL);
    EXPECT_EQ(types.Integer(0, small), -32768);
    EXPECT_EQ(types.Integer(2, small), std::nullopt);                          // NULL
    EXPECT_EQ(types.Integer(0, types.RequireColumn("Label")), std::nullopt);   // "plain"
    EXPECT_EQ(types.Integer(0, types.RequireColumn("Amount")), std::nullopt);  // -1.5
    // Row 1 holds the last second of 28 February 2026.
    EXPECT_EQ(types.DateTime(1, when), (AccessDateTime{2026, 2, 28, 23, 59, 59}));
    EXPECT_EQ(types.DateTime(2, when), std::nullopt);
    EXPECT_EQ(types.DateTime(1, id), std::nullopt);  // not a date column

    const AccessTable& early = db_->Table("EarlyDates");
    // These dates must still decode even though they fall before the OLE date's day zero
    // (1899-12-30), down to year 100.
    EXPECT_EQ(early.DateTime(1, 1), (AccessDateTime{1899, 12, 29, 6, 0, 0}));
    EXPECT_EQ(early.DateTime(3, 1), (AccessDateTime{100, 1, 1, 0, 0, 0}));
}

TEST_F(AccessRoundTrip, MdbToolsReadTheWrittenFile) {
    if (!access_test::HaveMdbTools()) GTEST_SKIP() << "mdbtools not installed";
    const auto file = FixtureDatabase("access_roundtrip");
    auto tables =
        access_test::RunCommand("mdb-tables -1 " + access_test::ShellQuote(file.string()) + " 2>&1");
    EXPECT_EQ(tables.exitCode, 0);
    EXPECT_EQ(tables.output, "EarlyDates\nEmpty\nTypes\n");

    auto schema = access_test::RunCommand("mdb-schema " + access_test::ShellQuote(file.string()) + " 2>&1");
    EXPECT_EQ(schema.exitCode, 0);
    // Each type must appear as mdb-schema prints it, with the bracketed name, three tabs, and then
    // the type, including the Text sizes.
    for (const char* line : {"[ID]\t\t\tLong Integer", "[Label]\t\t\tText (20)", "[Note]\t\t\tText (255)",
                             "[Small]\t\t\tInteger", "[Tiny]\t\t\tByte", "[Amount]\t\t\tDouble",
                             "[When]\t\t\tDateTime", "[Flag]\t\t\tBoolean", "[Body]\t\t\tMemo/Hyperlink"})
        EXPECT_NE(schema.output.find(line), std::string::npos) << line << "\n" << schema.output;

    // mdb-export shows NULL and empty text alike, and cannot show dates before 1900, so only
    // the Types table (all dates from 1900) is compared, NULL and empty as one.
    SourceTable source = ReadSource("access_roundtrip", "Types");
    auto exported = access_test::MdbExport(file, "Types");
    ASSERT_EQ(exported.exitCode, 0) << exported.output;
    auto rows = access_test::ParseCsv(exported.output);
    ASSERT_EQ(rows.size(), source.rows.size() + 1);
    // Heading cells are compared through value_or(""), so a heading cell parsed as nullopt
    // compares as an empty name.
    for (size_t c = 0; c < source.names.size(); ++c) EXPECT_EQ(rows[0][c].value_or(""), source.names[c]);
    for (size_t r = 0; r < source.rows.size(); ++r) {
        ASSERT_EQ(rows[r + 1].size(), source.names.size());
        for (size_t c = 0; c < source.names.size(); ++c) {
            const auto& cell = source.rows[r][c];
            // A NULL source cell is expected as empty text, because the export cannot tell NULL
            // from "".
            std::string expected = cell ? ExpectedText(source.types[c], *cell) : "";
            EXPECT_EQ(rows[r + 1][c].value_or(""), expected) << "row " << r << " column " << source.names[c];
        }
    }
}

// A table too big for one usage map row (its pages are listed through map pages), written by
// the writer from a generated source.
TEST(AccessLargeTable, ReadsEveryRowAndFindsKeys) {
    // The source is generated in a temporary folder, and the writer tool turns it into big.mdb.
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "src");
    {
        std::ofstream csv(dir.path() / "src" / "BaseVehicle.csv");
        csv << "BaseVehicleID:long,YearID:long,MakeID:long,ModelID:long,Name:text(30)\n";
        for (int i = 1; i <= 60000; ++i)
            csv << i << ',' << 1950 + i % 70 << ',' << i % 400 << ',' << i % 3000 << ",Vehicle " << i << '\n';
    }
    auto file = dir.path() / "big.mdb";
    auto built = access_test::RunCommand(access_test::ShellQuote(access_test::WriterPath().string()) + " " +
                                         access_test::ShellQuote((dir.path() / "src").string()) + " " +
                                         access_test::ShellQuote(file.string()) + " 2>&1");
    ASSERT_EQ(built.exitCode, 0) << built.output;
    // The file must be larger than 480 × 4096 = 1,966,080 bytes.
    ASSERT_GT(std::filesystem::file_size(file), 480u * 4096u);

    auto db = AccessDatabase::Open(file.string());
    // The lower-case name still finds the table "BaseVehicle".
    const AccessTable& t = db->Table("basevehicle");
    ASSERT_EQ(t.RowCount(), 60000u);
    for (size_t r : {size_t{0}, size_t{31234}, size_t{59999}}) {
        // Row r holds BaseVehicleID r + 1, because the generator counts from 1.
        EXPECT_EQ(t.Integer(r, 0), static_cast<int64_t>(r + 1));
        EXPECT_EQ(t.Text(r, 4), "Vehicle " + std::to_string(r + 1));
    }
    // ID 60000 is the last row, 59999. ID 60001 does not occur, so FindRow gives nullopt.
    EXPECT_EQ(t.FindRow(0, 60000), 59999u);
    EXPECT_EQ(t.FindRow(0, 60001), std::nullopt);
    auto sameMake = t.RowsWithKey(2, 7);  // MakeID = i % 400
    // MakeID 7 comes from i = 7 + 400k for k = 0 to 149; the last is 59607, and 60007 is past
    // 60000, so there are 150 rows. They are the rows i − 1, in ascending order.
    ASSERT_EQ(sameMake.size(), 150u);
    EXPECT_TRUE(std::is_sorted(sameMake.begin(), sameMake.end()));
    for (uint32_t r : sameMake) EXPECT_EQ(t.Integer(r, 2), 7);

    if (access_test::HaveMdbTools()) {
        auto exported = access_test::MdbExport(file, "BaseVehicle");
        ASSERT_EQ(exported.exitCode, 0);
        // The whole 60000-row table must match the mdb-export output byte for byte.
        EXPECT_EQ(exported.output, RenderLikeMdbExport(t));
    }
}

TEST(AccessLookups, TableAndColumnNamesIgnoreLetterCase) {
    auto db = AccessDatabase::Open(FixtureDatabase("vcdb2026").string());
    EXPECT_TRUE(db->HasTable("Submodel"));
    EXPECT_TRUE(db->HasTable("SubModel"));
    EXPECT_TRUE(db->HasTable("SUBMODEL"));
    EXPECT_FALSE(db->HasTable("SubModels"));
    const AccessTable& sub = db->Table("SubModel");
    // The lookup ignores case, but Name gives the spelling stored in the file.
    EXPECT_EQ(sub.Name(), "Submodel");  // as the file spells it
    // ColumnIndex also ignores case, and it gives -1 when no column has the name.
    EXPECT_EQ(sub.ColumnIndex("submodelname"), 1);
    EXPECT_EQ(sub.ColumnIndex("SubModelID"), 0);
    EXPECT_EQ(sub.ColumnIndex("SubModel"), -1);
    // Looking the table up again under another case gives the same object, so the table is read
    // only once.
    EXPECT_EQ(&db->Table("submodel"), &sub);  // read once, then kept
    EXPECT_TRUE(EqualsIgnoreCase("BaseVehicleID", "basevehicleid"));
    EXPECT_FALSE(EqualsIgnoreCase("Model", "Models"));
}

TEST(AccessLookups, KeysSkipNullsAndKeepTableOrder) {
    auto db = AccessDatabase::Open(FixtureDatabase("vcdb").string());
    const AccessTable& region = db->Table("Region");
    size_t parent = region.RequireColumn("ParentID");
    // Row 0 has no parent, so the lookup below must not match it under key 0.
    EXPECT_TRUE(region.IsNull(0, parent));
    EXPECT_EQ(region.RowsWithKey(parent, 0).size(), 0u);  // NULL is no key
    ASSERT_EQ(region.RowsWithKey(parent, 1).size(), 1u);
    EXPECT_EQ(region.Text(region.RowsWithKey(parent, 1)[0], 3), "Washington");

    const AccessTable& model = db->Table("Model");
    auto cars = model.RowsWithKey(model.RequireColumn("VehicleTypeID"), 5);
    std::vector<std::string> names;
    for (uint32_t r : cars) names.emplace_back(model.Text(r, 1));
    // The names come in table order, and the trailing space of "Corolla " is kept.
    EXPECT_EQ(names, (std::vector<std::string>{"Mustang", "Camry", "Corolla "}));
    // An out-of-range column or row index throws std::out_of_range; it does not give an empty
    // result.
    EXPECT_THROW(model.RowsWithKey(9, 5), std::out_of_range);
    EXPECT_THROW(model.Text(7, 0), std::out_of_range);
}

// Files written by Access itself.
struct RealFile {
    const char* name;
    AccessFormat format;
    // tables must be sorted, because ListsItsUserTables sorts the names it reads before comparing.
    std::vector<std::string> tables;  // sorted
};

// Google Test calls this to show the parameter by its file name instead of its bytes.
void PrintTo(const RealFile& f, std::ostream* os) {
    *os << f.name;
}

class RealAccessFile : public testing::TestWithParam<RealFile> {
  protected:
    std::filesystem::path Path() const { return test::SharedDataDir() / "access" / GetParam().name; }
};

TEST_P(RealAccessFile, ListsItsUserTables) {
    if (!std::filesystem::exists(Path())) GTEST_SKIP() << Path() << " is absent";
    auto db = AccessDatabase::Open(Path().string());
    EXPECT_EQ(db->Format(), GetParam().format);
    auto names = db->TableNames();
    // Sorting makes the comparison independent of the order in which the file lists its tables.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, GetParam().tables);
}

TEST_P(RealAccessFile, EveryTableReadsAsMdbExportShowsIt) {
    if (!std::filesystem::exists(Path())) GTEST_SKIP() << Path() << " is absent";
    if (!access_test::HaveMdbTools()) GTEST_SKIP() << "mdbtools not installed";
    auto db = AccessDatabase::Open(Path().string());
    for (const auto& name : db->TableNames()) {
        SCOPED_TRACE(name);
        auto exported = access_test::MdbExport(Path(), name);
        ASSERT_EQ(exported.exitCode, 0);
        std::string mine = RenderLikeMdbExport(db->Table(name));
        // On a difference, std::mismatch over both ranges gives the offset of the first differing
        // byte; it stops at the end of the shorter text.
        EXPECT_TRUE(mine == exported.output)
            << "first difference at byte "
            << std::mismatch(mine.begin(), mine.end(), exported.output.begin(), exported.output.end()).first -
                   mine.begin();
    }
}

INSTANTIATE_TEST_SUITE_P(
    AccessFiles, RealAccessFile,
    testing::Values(RealFile{"nwind.mdb",
                             AccessFormat::Jet3,
                             {"Categories", "Customers", "Employees", "Order Details", "Orders", "Products",
                              "Shippers", "Suppliers"}},
                    RealFile{"ASampleDatabase.accdb", AccessFormat::Ace, {"Asset Items"}},
                    // More variable-length slots than columns; rows on overflow pages.
                    RealFile{"overflowTestV2000.mdb", AccessFormat::Jet4, {"Table1"}},
                    RealFile{"delColTestV2007.accdb", AccessFormat::Ace, {"MSysCompactError", "Table1"}},
                    RealFile{"testV2003.mdb", AccessFormat::Jet4, {"Table1", "Table2", "Table3", "Table4"}},
                    RealFile{"testEmoticonsV2010.accdb", AccessFormat::Ace, {"data"}},
                    RealFile{"unsupportedFieldsTestV2007.accdb", AccessFormat::Ace, {"Test"}}),
    [](const auto& info) {
        // The test name is the file name up to its first dot, so "nwind.mdb" becomes "nwind".
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

// Values this reader does not decode read as NULL, never as the bytes they are stored in:
// calculated columns (their stored form has a header of its own) and "Date/Time Extended".
TEST(RealAccessFiles, UndecodedValuesAreNull) {
    struct Case {
        const char* file;
        std::vector<std::string> nullColumns;
        std::vector<std::string> decodedColumns;
    } cases[] = {
        {"calcFieldTestV2010.accdb",
         {"LastFirst", "LastFirstLen", "MonthlySalary", "IsRich", "AllNames", "WeeklySalary", "SalaryTest",
          "BoolTest", "DecimalTest", "FloatTest", "BigNumTest"},
         {"FirstName", "LastName", "City", "Salary", "Popularity"}},
        {"extDateTestV2019.accdb", {"DateExt", "DateNormalCalc"}, {"Field1", "DateExtStr"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto path = test::SharedDataDir() / "access" / c.file;
        // GTEST_SKIP leaves the whole test, so an absent first file also skips the second case.
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
        auto db = AccessDatabase::Open(path.string());
        const AccessTable& table = db->Table("Table1");
        // More than three rows are required, so the NULL checks cover several rows.
        ASSERT_GT(table.RowCount(), 3u);
        for (size_t r = 0; r < table.RowCount(); ++r) {
            for (const auto& name : c.nullColumns) {
                EXPECT_TRUE(table.IsNull(r, table.RequireColumn(name))) << name << " row " << r;
                EXPECT_EQ(table.Text(r, table.RequireColumn(name)), "") << name << " row " << r;
            }
        }
        // The ordinary columns are checked only in row 0, to show that values in the same table
        // still decode.
        for (const auto& name : c.decodedColumns)
            EXPECT_FALSE(table.IsNull(0, table.RequireColumn(name))) << name;
    }
    auto db = AccessDatabase::Open((test::SharedDataDir() / "access" / "extDateTestV2019.accdb").string());
    const AccessTable& dates = db->Table("Table1");
    // Row ID 9 shows that a normal Date/Time column in the same file still decodes a date long
    // before 1900.
    auto row = dates.FindRow(dates.RequireColumn("ID"), 9);
    ASSERT_TRUE(row);
    EXPECT_EQ(dates.DateTime(*row, dates.RequireColumn("DateNormal")),
              (AccessDateTime{1265, 6, 14, 12, 45, 0}));
}

TEST(RealAccessFiles, TypedFieldsOfNorthwind) {
    auto path = test::SharedDataDir() / "access" / "nwind.mdb";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is absent";
    auto db = AccessDatabase::Open(path.string());

    const AccessTable& orders = db->Table("orders");
    // FindRow looks up the key value in the named column and gives the row index, or nullopt when
    // the value is missing.
    auto row = orders.FindRow(orders.RequireColumn("OrderID"), 10248);
    ASSERT_TRUE(row);
    EXPECT_EQ(orders.Text(*row, orders.RequireColumn("CustomerID")), "VINET");
    EXPECT_EQ(orders.DateTime(*row, orders.RequireColumn("OrderDate")),
              (AccessDateTime{1994, 8, 4, 0, 0, 0}));
    // Freight reads as text with four decimal places.
    EXPECT_EQ(orders.Text(*row, orders.RequireColumn("Freight")), "32.3800");
    EXPECT_TRUE(orders.IsNull(*row, orders.RequireColumn("ShipRegion")));

    const AccessTable& details = db->Table("Order Details");
    // Column 0 of "Order Details" holds the order ID, and order 10248 has three detail rows.
    EXPECT_EQ(details.RowsWithKey(0, 10248).size(), 3u);
    EXPECT_EQ(details.Columns()[4].type, AccessColumnType::Single);

    const AccessTable& products = db->Table("Products");
    size_t discontinued = products.RequireColumn("Discontinued");
    EXPECT_EQ(products.Columns()[discontinued].type, AccessColumnType::Boolean);
    // Boolean cells read as "0" or "1", here for product IDs 1 and 5.
    EXPECT_EQ(products.Text(*products.FindRow(0, 1), discontinued), "0");
    EXPECT_EQ(products.Text(*products.FindRow(0, 5), discontinued), "1");

    const AccessTable& employees = db->Table("Employees");
    size_t notes = employees.RequireColumn("Notes"), photo = employees.RequireColumn("Photo");
    EXPECT_EQ(employees.Text(0, notes).substr(0, 28), "Education includes a BA in p");
    EXPECT_EQ(employees.Columns()[photo].type, AccessColumnType::Ole);
    // The OLE photo reads as text holding its 21626 stored bytes.
    EXPECT_EQ(employees.Text(0, photo).size(), 21626u);
}

}  // namespace
}  // namespace orrindale
