/*
 * Tests ExportGrid, which writes a grid to comma-separated text or to a workbook. Headings are
 * quoted only when needed, while values are always quoted. Only a lowercase .csv name gives text,
 * and a progress answer of false stops the text export after the current step. Hidden and moved
 * columns are handled, along with red rows, yellow cells, bold headings and wrapping in the
 * workbook. The tests also cover progress every hundred rows and failures that leave no file.
 */
#include "core/export/export_grid.h"

#include <cerrno>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/util/system_util.h"
#include "export_test_support.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

using test::FakeGrid;
using test::ReadFile;
using test::TempDir;
using Rows = std::vector<std::vector<std::string>>;

Rows NumberedRows(int count) {
    Rows rows;
    // Row i holds "P" followed by i and "Make " followed by i, so the last row written shows where
    // the export stopped.
    for (int i = 1; i <= count; ++i) rows.push_back({"P" + std::to_string(i), "Make " + std::to_string(i)});
    return rows;
}

TEST(ExportGridTest, TextQuotesAHeadingOnlyWhenItNeedsItAndEveryValue) {
    TempDir dir;
    FakeGrid grid({"Part Number", "Applications", "Say \"x\"", "a,b", "Tab\there"},
                  {{"P1", "", "q\"", "c,d", "x"}});
    ExportGrid exporter(grid);
    auto file = dir.path() / "usage.csv";
    exporter.Save(file.string());
    EXPECT_EQ(exporter.FileName(), file.string());
    EXPECT_EQ(exporter.RowCount(), 1);

    auto rows = test::ParseCsv(ReadFile(file));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(test::CsvTexts(rows), (Rows{{"Part Number", "Applications", "Say \"x\"", "a,b", "Tab\there"},
                                          {"P1", "", "q\"", "c,d", "x"}}));
    std::vector<bool> headingQuoted;
    for (const auto& field : rows[0]) headingQuoted.push_back(field.quoted);
    // A heading is quoted when it holds a space, quote, comma or tab; "Applications" holds none,
    // so it stays bare.
    EXPECT_EQ(headingQuoted, (std::vector<bool>{true, false, true, true, true}));
    for (const auto& field : rows[1]) EXPECT_TRUE(field.quoted);
}

TEST(ExportGridTest, OnlyALowerCaseCsvExtensionGivesText) {
    TempDir dir;
    FakeGrid grid({"Part Number"}, {{"P1"}});
    ExportGrid exporter(grid);
    // "a.CSV" is written as a workbook, unlike ExportAppGrid, which accepts the extension in any
    // letter case.
    exporter.Save((dir.path() / "a.CSV").string());
    exporter.Save((dir.path() / "b.csv").string());
    EXPECT_EQ(test::ReadXlsx(dir.path() / "a.CSV").Text(1, 0), "P1");
    EXPECT_EQ(test::CsvTexts(test::ParseCsv(ReadFile(dir.path() / "b.csv"))),
              (Rows{{"Part Number"}, {"P1"}}));
}

TEST(ExportGridTest, AProgressAnswerOfStopEndsTheTextAfterThatRow) {
    TempDir dir;
    FakeGrid grid({"Part", "Make"}, NumberedRows(1000));
    ExportGrid exporter(grid);
    // With 1000 rows, progress is reported every 100 rows, so the first report is 10 percent.
    EXPECT_EQ(exporter.ProgressStep(), 100);
    std::vector<int> percents;
    exporter.SetProgressFunction([&](int percent) {
        percents.push_back(percent);
        // Returning false at 10 percent stops the export after row 100, leaving the heading plus
        // 100 rows in the file, and the clearing 0 is still sent.
        return percent < 10;
    });
    auto file = dir.path() / "out.csv";
    exporter.SaveCSV(file.string());
    EXPECT_TRUE(exporter.Stopped());
    auto rows = test::CsvTexts(test::ParseCsv(ReadFile(file)));
    ASSERT_EQ(rows.size(), 101u);
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"P100", "Make 100"}));
    EXPECT_EQ(percents, (std::vector<int>{10, 0}));
}

TEST(ExportGridTest, ProgressPercentRoundsHalvesToEven) {
    // Halves go to the even neighbour: 12.5 becomes 12 and 37.5 becomes 38.
    EXPECT_EQ(ProgressPercent(1, 8), 12);  // 12.5
    EXPECT_EQ(ProgressPercent(3, 8), 38);  // 37.5
    EXPECT_EQ(ProgressPercent(1, 3), 33);
    EXPECT_EQ(ProgressPercent(5, 5), 100);
}

TEST(ExportGridTest, HiddenAndMovedColumns) {
    TempDir dir;
    FakeGrid grid({"A", "B", "C"}, {{"a", "b", "c"}});
    // Column A is hidden; with order 3, 1, 2 the visible headings are C then B.
    grid.order = {3, 1, 2};
    grid.Columns()[0].visible = false;
    ExportGrid exporter(grid);
    EXPECT_EQ(exporter.Headings(), (std::vector<std::string>{"C", "B"}));
    exporter.Save((dir.path() / "out.csv").string());
    exporter.Save((dir.path() / "out.xlsx").string());
    EXPECT_EQ(test::CsvTexts(test::ParseCsv(ReadFile(dir.path() / "out.csv"))),
              (Rows{{"C", "B"}, {"c", "b"}}));
    auto book = test::ReadXlsx(dir.path() / "out.xlsx");
    EXPECT_EQ(book.RowTexts(0, 3), (std::vector<std::string>{"C", "B", ""}));
    EXPECT_EQ(book.RowTexts(1, 3), (std::vector<std::string>{"c", "b", ""}));
    // 84 and 74 pixels are the widths of C and B, so the widths follow the moved columns.
    EXPECT_EQ(book.ColumnPixels(0), 84);
    EXPECT_EQ(book.ColumnPixels(1), 74);
}

class ExportGridWorkbookTest : public ::testing::TestWithParam<std::int64_t> {};

TEST_P(ExportGridWorkbookTest, RedRowsYellowCellsBoldFrozenWrappedHeadings) {
    TempDir dir;
    FakeGrid grid({"Part Number", "Applications"},
                  {{"P1", "Ford Focus 2001-2004; Ford Escape 2005"}, {"P2", ""}, {"P3", "Civic"}});
    grid.redRows = {1};
    // Each pair is a zero-based grid row and a one-based column: {0, 2} becomes sheet row 1,
    // column index 1.
    grid.yellowCells = {{0, 2}, {1, 2}};
    ExportGrid exporter(grid);
    exporter.SetSharedStringCellLimit(GetParam());
    std::vector<int> percents;
    exporter.SetProgressFunction([&](int p) {
        percents.push_back(p);
        return true;
    });
    auto file = dir.path() / "report.xlsx";
    exporter.Save(file.string());
    // Three rows never reach a progress step, so only the closing 0 arrives.
    EXPECT_EQ(percents, (std::vector<int>{0}));

    auto book = test::ReadXlsx(file);
    EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"Data"}));
    EXPECT_EQ(book.hasSharedStrings, GetParam() > 0);
    EXPECT_EQ(book.RowCount(), 4);
    EXPECT_TRUE(book.Bold(0, 0));
    EXPECT_TRUE(book.Bold(0, 1));
    EXPECT_EQ(book.RowTexts(1, 2),
              (std::vector<std::string>{"P1", "Ford Focus 2001-2004; Ford Escape 2005"}));
    for (int row = 1; row <= 3; ++row) {
        EXPECT_TRUE(book.Style(row, 0).wrap) << row;
        // Every data cell wraps and is stored as text, even values that look like part numbers.
        EXPECT_NE(book.Cell(row, 0).type, "") << "text cells only";
    }
    EXPECT_EQ(book.FontColour(2, 0), "FFFF0000");
    EXPECT_NE(book.FontColour(1, 0), "FFFF0000");
    EXPECT_EQ(book.FillColour(1, 1), "FFFFFF00");
    EXPECT_EQ(book.FillColour(2, 1), "FFFFFF00");  // an empty yellow cell is still yellow
    EXPECT_EQ(book.FontColour(2, 1), "FFFF0000");
    EXPECT_EQ(book.FillColour(1, 0), "");
    EXPECT_EQ(book.FillColour(3, 1), "");
    EXPECT_EQ(book.paneState, "frozen");
    EXPECT_EQ(book.paneYSplit, 1);
    EXPECT_EQ(book.core["dc:creator"], "Orrindale " + GetVersionText());
    // Unlike ExportAppGrid, this writer sets no title or subject.
    EXPECT_EQ(book.core.count("dc:title"), 0u);
    EXPECT_EQ(book.core.count("dc:subject"), 0u);
}

INSTANTIATE_TEST_SUITE_P(StringStorage, ExportGridWorkbookTest,
                         ::testing::Values(GridWorkbookWriter::kSharedStringCellLimit, std::int64_t{0}),
                         [](const auto& info) { return info.param > 0 ? "SharedStrings" : "RowByRow"; });

TEST(ExportGridTest, WorkbookProgressEveryHundredRows) {
    TempDir dir;
    FakeGrid grid({"Part", "Make"}, NumberedRows(250));
    ExportGrid exporter(grid);
    std::vector<int> percents;
    exporter.SetProgressFunction([&](int p) {
        percents.push_back(p);
        return false;  // ignored by the workbook
    });
    exporter.SaveWorkbook((dir.path() / "out.xlsx").string());
    // Reports come at 100 of 250 rows (40 percent) and 200 of 250 (80 percent), then a 0; the
    // false answers are ignored and all 250 rows are written.
    EXPECT_EQ(percents, (std::vector<int>{40, 80, 0}));
    EXPECT_EQ(test::ReadXlsx(dir.path() / "out.xlsx").RowCount(), 251);
}

TEST(ExportGridTest, FailuresMidwayLeaveNoFile) {
    TempDir dir;
    FakeGrid grid({"Part", "Make"}, NumberedRows(5000));
    ExportGrid exporter(grid);
    int limit = 10000;
    // limit is shared by reference and counts down the bytes written, so after 10000 bytes each
    // call fails with EIO.
    exporter.SetWriteFunction([&limit](int fd, const void* data, std::size_t size) -> ssize_t {
        if (limit <= 0) {
            errno = EIO;
            return -1;
        }
        ssize_t n = ::write(fd, data, std::min(size, static_cast<std::size_t>(limit)));
        limit -= static_cast<int>(n);
        return n;
    });
    auto csv = dir.path() / "out.csv";
    EXPECT_THROW(exporter.SaveCSV(csv.string()), ExportFileError);

    grid.throwAtRow = 4000;
    // A read failure at row 4000 escapes as runtime_error, and the empty folder shows that neither
    // failed export left a file.
    EXPECT_THROW(exporter.SaveWorkbook((dir.path() / "out.xlsx").string()), std::runtime_error);
    EXPECT_TRUE(test::FolderEntries(dir.path()).empty());
}

}  // namespace
}  // namespace orrindale
