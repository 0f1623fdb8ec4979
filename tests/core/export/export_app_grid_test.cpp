/*
 * Tests ExportAppGrid: the year-range and ref-splitting helpers, how the file extension picks the
 * output format, the comma- and tab-separated text, rows multiplied by the Years and Ref options,
 * hidden and moved columns, the fingerprint column, progress reports, failures and the workbook
 * contents. Each test builds a FakeGrid, sets options on an exporter and calls Write. It then
 * reads the file back through the test support parsers. The failure tests also check that the
 * target keeps its old bytes and that nothing else is left in the folder.
 */
#include "core/export/export_app_grid.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <regex>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "core/util/system_util.h"
#include "export_test_support.h"
#include "support/test_support.h"

namespace orrindale {

// Outside the unnamed namespace so that argument-dependent lookup finds it for the enum.
static void PrintTo(OutputFormat format, std::ostream* os) {
    // Gives the parameterised progress tests readable instance names, such as a suffix of
    // CommaSeparated, through PrintToString at the suite instantiation.
    switch (format) {
        case OutputFormat::Workbook:
            *os << "Workbook";
            break;
        case OutputFormat::CommaSeparated:
            *os << "CommaSeparated";
            break;
        case OutputFormat::TabDelimited:
            *os << "TabDelimited";
            break;
    }
}

namespace {

using test::FakeGrid;
using test::ReadFile;
using test::TempDir;
using Rows = std::vector<std::vector<std::string>>;

// A small main grid: App, Years, Ref, Notes.
FakeGrid AppGrid(Rows rows) {
    // The headings Years and Ref are the ones the split options act on; a grid whose headings
    // differ is left unsplit, as the test with Year and Refs shows.
    return FakeGrid({"App", "Years", "Ref", "Notes"}, std::move(rows));
}

// Runs a comma-separated export with the given options into out.csv and returns the parsed texts,
// heading row first. A failed Write is recorded, but the file is still read so the comparison that
// follows also reports.
Rows ExportCsv(GridSource& grid, const TempDir& dir, bool years, bool refs, bool fingerprint = false) {
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(OutputFormat::CommaSeparated);
    exporter.SetSeparateYears(years);
    exporter.SetSeparateRefs(refs);
    exporter.SetIncludeFingerprint(fingerprint);
    auto file = dir.path() / "out.csv";
    EXPECT_TRUE(exporter.Write(file.string()));
    return test::CsvTexts(test::ParseCsv(ReadFile(file)));
}

// The values of one column of the data rows.
std::vector<std::string> Column(const Rows& rows, std::size_t col) {
    std::vector<std::string> values;
    // Starts at 1 to skip the heading row; at() makes a short row fail the test instead of reading
    // past the end.
    for (std::size_t r = 1; r < rows.size(); ++r) values.push_back(rows[r].at(col));
    return values;
}

TEST(ParseYearRangeTest, ReadsEndDashStartAndSingleYears) {
    struct Case {
        std::string text;
        bool valid;
        int from, to;
    };
    // The two-year form is end-dash-start: "2010-2005" gives From 2005 and To 2010, while
    // "2005-2010" is rejected. A single year gives From equal to To, surrounding spaces are
    // allowed, and "0" is a valid year while "99999-0" is not.
    const Case cases[] = {
        {"2010-2005", true, 2005, 2010}, {"2007", true, 2007, 2007}, {" 2007 ", true, 2007, 2007},
        {"2005-2010", false, 0, 0},      {"", false, 0, 0},          {"<1234>", false, 0, 0},
        {"2010-", false, 0, 0},          {"-2010", false, 0, 0},     {"2010-abc", false, 0, 0},
        {"20x0", false, 0, 0},           {"99999-0", false, 0, 0},   {"0", true, 0, 0},
    };
    for (const auto& c : cases) {
        auto range = ParseYearRange(c.text);
        // ASSERT stops at the first wrong validity, so range is never dereferenced while empty.
        ASSERT_EQ(range.has_value(), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(range->From, c.from) << c.text;
            EXPECT_EQ(range->To, c.to) << c.text;
        }
    }
}

TEST(SplitRefPiecesTest, CutsAtSpacesCommasAndSemicolons) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    // Spaces, tabs, commas and semicolons all cut. Runs of them yield no empty pieces, duplicates
    // are kept, and an empty or separator-only text gives no pieces.
    const Case cases[] = {
        {"A1, A2;A3", {"A1", "A2", "A3"}},
        {"", {}},
        {" ,; ", {}},
        {",A1", {"A1"}},
        {"A1;;A1", {"A1", "A1"}},
        {"A1\t, B2", {"A1", "B2"}},
        {"single", {"single"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitRefPieces(c.text), c.pieces) << c.text;
}

TEST(OutputFormatTest, FollowsTheExtensionInAnyLetterCase) {
    struct Case {
        std::string name;
        OutputFormat format;
        std::string finalName;
    };
    // The extension is compared in any letter case: .csv gives CommaSeparated, .txt gives
    // TabDelimited and anything else a workbook. A name with no extension gets ".xlsx" appended,
    // and a dot in a folder name does not count as an extension.
    const Case cases[] = {
        {"out.csv", OutputFormat::CommaSeparated, "out.csv"},
        {"OUT.CSV", OutputFormat::CommaSeparated, "OUT.CSV"},
        {"out.txt", OutputFormat::TabDelimited, "out.txt"},
        {"out.xlsx", OutputFormat::Workbook, "out.xlsx"},
        {"out.dat", OutputFormat::Workbook, "out.dat"},
        {"out", OutputFormat::Workbook, "out.xlsx"},
        {"dir.v2/out", OutputFormat::Workbook, "dir.v2/out.xlsx"},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        // The name is passed by reference and may be rewritten, so the next check compares the
        // final name.
        EXPECT_EQ(OutputFormatForFileName(name), c.format) << c.name;
        EXPECT_EQ(name, c.finalName);
    }
}

TEST(ExportAppGridTextTest, CommaSeparatedQuotesEveryFieldAndDoublesInnerQuotes) {
    TempDir dir;
    FakeGrid grid({"App", "Part \"No\"", "Notes"},
                  {{"1", "say \"hi\"", ""}, {"2", "a,b", "line1\r\nline2"}, {"3", " lead", "x\"\"y"}});
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(OutputFormat::CommaSeparated);
    auto file = dir.path() / "out.csv";
    ASSERT_TRUE(exporter.Write(file.string()));

    auto rows = test::ParseCsv(ReadFile(file));
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows)
        for (const auto& field : row) EXPECT_TRUE(field.quoted) << field.text;
    EXPECT_EQ(test::CsvTexts(rows), (Rows{{"App", "Part \"No\"", "Notes"},
                                          {"1", "say \"hi\"", ""},
                                          {"2", "a,b", "line1\r\nline2"},
                                          {"3", " lead", "x\"\"y"}}));
}

TEST(ExportAppGridTextTest, TabDelimitedKeepsOneFieldPerColumnAndStartsWithATabForAnEmptyFirstValue) {
    TempDir dir;
    FakeGrid grid({"Make", "Model", "Notes"},
                  {{"", "Civic", ""}, {"Ford", "F-150", "a\tb\r\nc"}, {"", "", ""}});
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(OutputFormat::TabDelimited);
    auto file = dir.path() / "out.txt";
    ASSERT_TRUE(exporter.Write(file.string()));

    std::string text = ReadFile(file);
    // 16 is the length of the heading line, so the file starts directly with the unquoted heading.
    EXPECT_EQ(text.substr(0, 16), "Make\tModel\tNotes");
    auto rows = test::ParseTsv(text);
    // A tab or line break inside a value becomes a space, so every row keeps N - 1 tabs.
    EXPECT_EQ(
        rows,
        (Rows{{"Make", "Model", "Notes"}, {"", "Civic", ""}, {"Ford", "F-150", "a b  c"}, {"", "", ""}}));
    // The first data row has an empty Make, so right after the heading comes CRLF, a tab and
    // Civic. This shows rows end with CRLF and that an empty first value still leaves its tab.
    EXPECT_EQ(text.find("\r\n\tCivic\t\r\n"), std::string("Make\tModel\tNotes").size());
}

TEST(ExportAppGridTextTest, SeparateYearsGivesOneRowPerYearAscending) {
    TempDir dir;
    auto grid = AppGrid({{"1", "2010-2005", "R1", "n"}, {"2", "2007", "", ""}});
    auto rows = ExportCsv(grid, dir, true, false);
    // "2010-2005" becomes six rows, 2005 through 2010, each copying the other cells; the single
    // year 2007 stays one row.
    EXPECT_EQ(Column(rows, 1),
              (std::vector<std::string>{"2005", "2006", "2007", "2008", "2009", "2010", "2007"}));
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"1", "1", "1", "1", "1", "1", "2"}));
    // Index 5 is the last of the six copies, which still carries the original Ref.
    EXPECT_EQ(Column(rows, 2)[5], "R1");
}

TEST(ExportAppGridTextTest, YearsThatAreNoRangeLeaveTheRowUnchanged) {
    TempDir dir;
    // An undecoded base vehicle, an empty Years and a range whose start comes after its end.
    auto grid = AppGrid({{"1", "<4711>", "", ""}, {"2", "", "", ""}, {"3", "2005-2010", "", ""}});
    auto rows = ExportCsv(grid, dir, true, false);
    // Each unparsed Years value is written as it stands, in a single row.
    EXPECT_EQ(Column(rows, 1), (std::vector<std::string>{"<4711>", "", "2005-2010"}));
}

TEST(ExportAppGridTextTest, SeparateRefsGivesOneRowPerPiece) {
    TempDir dir;
    auto grid = AppGrid({{"1", "2007", "A1, A2;A3", ""}, {"2", "2007", "", ""}, {"3", "2007", ",B1", ""}});
    auto rows = ExportCsv(grid, dir, false, true);
    // "A1, A2;A3" gives three rows, an empty Ref keeps its one row with an empty value, and ",B1"
    // gives one row.
    EXPECT_EQ(Column(rows, 2), (std::vector<std::string>{"A1", "A2", "A3", "", "B1"}));
    EXPECT_EQ(Column(rows, 0), (std::vector<std::string>{"1", "1", "1", "2", "3"}));
}

TEST(ExportAppGridTextTest, BothOptionsGoYearByYearThenRefByRef) {
    TempDir dir;
    auto grid = AppGrid({{"1", "2011-2010", "A1;A2", "n"}});
    auto rows = ExportCsv(grid, dir, true, true);
    // Years form the outer loop and refs the inner one: 2 years times 2 refs gives four rows, in
    // the order 2010/A1, 2010/A2, 2011/A1, 2011/A2.
    EXPECT_EQ(rows, (Rows{{"App", "Years", "Ref", "Notes"},
                          {"1", "2010", "A1", "n"},
                          {"1", "2010", "A2", "n"},
                          {"1", "2011", "A1", "n"},
                          {"1", "2011", "A2", "n"}}));
}

TEST(ExportAppGridTextTest, OptionsChangeNothingWithoutTheirColumn) {
    TempDir dir;
    FakeGrid grid({"App", "Year", "Refs"}, {{"1", "2010-2005", "A1;A2"}});
    auto rows = ExportCsv(grid, dir, true, true);
    EXPECT_EQ(rows, (Rows{{"App", "Year", "Refs"}, {"1", "2010-2005", "A1;A2"}}));
}

TEST(ExportAppGridTextTest, HiddenColumnsAreLeftOutAndMovedOnesWrittenWhereShown) {
    TempDir dir;
    auto grid = AppGrid({{"1", "2007", "R", "note"}});
    // order lists one-based column numbers from left to right, while Columns() below is indexed
    // from zero.
    grid.order = {4, 1, 3, 2};          // Notes moved to the front
    grid.Columns()[1].visible = false;  // Years hidden
    auto rows = ExportCsv(grid, dir, true, false);
    EXPECT_EQ(rows, (Rows{{"Notes", "App", "Ref"}, {"note", "1", "R"}}));
}

TEST(ExportAppGridTextTest, FingerprintIsTheFirstColumn) {
    TempDir dir;
    auto grid = AppGrid({{"1", "2007", "", ""}, {"2", "2008", "", ""}});
    // The last argument turns on the fingerprint; years and refs stay off, so there is one row per
    // grid row.
    auto rows = ExportCsv(grid, dir, false, false, true);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][0], "AppFingerprint");
    EXPECT_EQ(rows[0][1], "App");
    // Each fingerprint must be exactly 32 lowercase hex digits and equal the grid's own value for
    // that source row.
    const std::regex hex("[0-9a-f]{32}");
    EXPECT_TRUE(std::regex_match(rows[1][0], hex)) << rows[1][0];
    EXPECT_EQ(rows[1][0], grid.Fingerprint(0));
    EXPECT_EQ(rows[2][0], grid.Fingerprint(1));
    EXPECT_EQ(rows[2][1], "2");
}

// ---------------------------------------------------------------------------------------------
// Progress

struct ProgressCall {
    // One call to the progress function: its text, position and total.
    std::string text;
    int position, total;
};

Rows ManyRows(int count) {
    Rows rows;
    // Each row gets its own App number and a single year, so no option multiplies rows and the
    // export total equals the row count.
    for (int i = 0; i < count; ++i) rows.push_back({std::to_string(i + 1), "2007", "", ""});
    return rows;
}

class ExportAppGridProgressTest : public ::testing::TestWithParam<OutputFormat> {};

// With 19 rows the function is never called, not even for the final clearing call.
TEST_P(ExportAppGridProgressTest, FewerThanTwentyRowsReportNothing) {
    TempDir dir;
    auto grid = AppGrid(ManyRows(19));
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(GetParam());
    std::vector<ProgressCall> calls;
    exporter.SetProgressFunction([&](const std::string& text, int p, int t) {
        calls.push_back({text, p, t});
    });
    ASSERT_TRUE(exporter.Write((dir.path() / "out").string()));
    EXPECT_TRUE(calls.empty());
}

TEST_P(ExportAppGridProgressTest, ReportsAboutTwentyTimesThenClears) {
    TempDir dir;
    auto grid = AppGrid(ManyRows(100));
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(GetParam());
    std::vector<ProgressCall> calls;
    exporter.SetProgressFunction([&](const std::string& text, int p, int t) {
        calls.push_back({text, p, t});
    });
    ASSERT_TRUE(exporter.Write((dir.path() / "out").string()));

    std::vector<int> rowPositions;
    std::vector<std::string> phases;
    // A call at position 1 with total 100 whose text is neither row-phase text counts as a phase
    // message; any other nonzero position is a row report. Calls at position 0 are the clearing
    // calls.
    for (const auto& call : calls) {
        if (call.total == 100 && call.position == 1 && call.text != "Preparing..." &&
            call.text != "Exporting...")
            phases.push_back(call.text);
        else if (call.position != 0)
            rowPositions.push_back(call.position);
    }
    // For 100 rows the row reports are expected at 1 and then at every fifth row up to 100, 21 in
    // all.
    std::vector<int> expected{1};
    for (int p = 5; p <= 100; p += 5) expected.push_back(p);
    EXPECT_EQ(rowPositions, expected);
    // A workbook reports rows under "Preparing..." and then the phases Initializing, Saving and
    // Finishing; a text export reports rows under "Exporting..." and has no phases.
    std::string rowText = GetParam() == OutputFormat::Workbook ? "Preparing..." : "Exporting...";
    EXPECT_EQ(calls.front().text, rowText);
    EXPECT_EQ(calls.front().total, 100);
    if (GetParam() == OutputFormat::Workbook)
        EXPECT_EQ(phases, (std::vector<std::string>{"Initializing...", "Saving...", "Finishing..."}));
    else
        EXPECT_TRUE(phases.empty());
    // The last call always clears, with position 0 and empty text.
    EXPECT_EQ(calls.back().position, 0);
    EXPECT_EQ(calls.back().text, "");
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportAppGridProgressTest,
                         ::testing::Values(OutputFormat::CommaSeparated, OutputFormat::Workbook),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

// ---------------------------------------------------------------------------------------------
// Failures

// A write call that fails with ENOSPC once `limit` bytes have gone through.
WriteFunction FailAfter(std::size_t limit) {
    // The count sits in a shared_ptr so every copy of the returned function adds to one total.
    auto written = std::make_shared<std::size_t>(0);
    return [written, limit](int fd, const void* data, std::size_t size) -> ssize_t {
        if (*written >= limit) {
            errno = ENOSPC;
            return -1;
        }
        // A write that would cross the limit is cut short. With limit 200000, 199990 bytes already
        // written and 100 requested, only 10 go through, and the next call fails with ENOSPC.
        std::size_t n = std::min(size, limit - *written);
        ssize_t done = ::write(fd, data, n);
        // Only a positive result is added; adding -1 would wrap the unsigned count.
        if (done > 0) *written += static_cast<std::size_t>(done);
        return done;
    };
}

TEST(ExportAppGridFailureTest, AWriteFailingMidwayNamesTheFileAndLeavesTheOldOneAlone) {
    TempDir dir;
    auto target = dir.Write("out.csv", "old contents");
    Rows rows;
    // Each row is about 60 bytes once quoted, so 20000 rows come to more than a megabyte and the
    // limit is reached partway through.
    for (int i = 0; i < 20000; ++i) rows.push_back({std::to_string(i), "2007", "R", std::string(40, 'n')});
    auto grid = AppGrid(rows);
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(OutputFormat::CommaSeparated);
    exporter.SetWriteFunction(FailAfter(200000));
    int clears = 0;
    // Counts the clearing calls at position 0; exactly one is expected even when Write throws.
    exporter.SetProgressFunction([&](const std::string&, int p, int) { clears += p == 0; });
    try {
        exporter.Write(target.string());
        FAIL() << "no error";
    } catch (const ExportFileError& e) {
        EXPECT_EQ(e.FileName(), target.string());
        EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos);
        // The message must carry both the path and the system text for ENOSPC.
        EXPECT_NE(std::string(e.what()).find("No space left"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(target), "old contents");
    // Besides out.csv nothing may remain, so any partial output has been removed.
    EXPECT_EQ(test::FolderEntries(dir.path()), (std::set<std::string>{"out.csv"}));
    EXPECT_EQ(clears, 1);
}

TEST(ExportAppGridFailureTest, AnErrorWhileReadingTheGridLeavesNoFile) {
    for (OutputFormat format : {OutputFormat::CommaSeparated, OutputFormat::Workbook}) {
        TempDir dir;
        auto grid = AppGrid(ManyRows(50));
        // Reading fails partway, after some rows are already done.
        grid.throwAtRow = 30;
        ExportAppGrid exporter(grid);
        exporter.SetOutputFormat(format);
        // Neither format may leave a file, whether partial or complete.
        EXPECT_THROW(exporter.Write((dir.path() / "out").string()), std::runtime_error);
        EXPECT_TRUE(test::FolderEntries(dir.path()).empty());
    }
}

TEST(ExportAppGridFailureTest, AnUnwritablePathNamesTheFile) {
    TempDir dir;
    dir.Write("plain", "x");
    auto grid = AppGrid(ManyRows(3));
    // Three paths that cannot be written: a missing parent folder, a parent that is a plain file,
    // and a path that is itself a folder.
    const std::string paths[] = {(dir.path() / "missing" / "out.csv").string(),
                                 (dir.path() / "plain" / "out.csv").string(), dir.path().string()};
    for (OutputFormat format : {OutputFormat::CommaSeparated, OutputFormat::Workbook}) {
        for (const auto& path : paths) {
            ExportAppGrid exporter(grid);
            exporter.SetOutputFormat(format);
            try {
                exporter.Write(path);
                FAIL() << "no error for " << path;
            } catch (const ExportFileError& e) {
                EXPECT_EQ(e.FileName(), path);
            }
            // The grid is shared by all six attempts, so any cell read in any attempt also fails
            // the later checks.
            EXPECT_EQ(grid.cellReads, 0) << "work started before the file was known to be writable";
        }
    }
    EXPECT_EQ(test::FolderEntries(dir.path()), (std::set<std::string>{"plain"}));
}

// The workbook library writes the file itself; a file size limit makes its writes fail midway.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of ending
        // the test process; the old handler is kept for the destructor.
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // Only the soft limit changes; the hard limit is copied from the saved values.
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the old limit first, so no further write can raise SIGXFSZ once the old handler is
    // back.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

  private:
    rlimit saved_{};
    void (*old_)(int);
};

TEST(ExportAppGridFailureTest, AWorkbookWhoseWriteFailsMidwayLeavesNoFile) {
    TempDir dir;
    auto target = dir.Write("out.xlsx", "old contents");
    Rows rows;
    // Values change from row to row so the workbook grows well past the 8 KiB limit whichever way
    // strings are stored.
    for (int i = 0; i < 30000; ++i)
        rows.push_back({std::to_string(i), std::to_string(1990 + i % 30), "R" + std::to_string(i * 7919),
                        "note " + std::to_string(i * 31 % 9973)});
    auto grid = AppGrid(rows);
    // Runs once with strings written row by row (limit 0) and once with the shared-string table.
    for (std::int64_t limit : {std::int64_t{0}, ExportAppGrid::kSharedStringCellLimit}) {
        ExportAppGrid exporter(grid);
        exporter.SetOutputFormat(OutputFormat::Workbook);
        exporter.SetSharedStringCellLimit(limit);
        {
            // The limit covers only Write; the scope ends before the checks and before the next
            // loop pass.
            FileSizeLimit small(8 * 1024);
            try {
                exporter.Write(target.string());
                // ADD_FAILURE lets the checks below and the second pass still run, whereas FAIL
                // would return from the test.
                ADD_FAILURE() << "no error";
            } catch (const ExportFileError& e) {
                EXPECT_EQ(e.FileName(), target.string());
            }
        }
        EXPECT_EQ(ReadFile(target), "old contents");
        EXPECT_EQ(test::FolderEntries(dir.path()), (std::set<std::string>{"out.xlsx"}));
    }
}

TEST(ExportAppGridFailureTest, CancelStopsAndLeavesNoFile) {
    TempDir dir;
    auto grid = AppGrid(ManyRows(100));
    std::atomic<bool> cancel{false};
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(OutputFormat::CommaSeparated);
    exporter.SetCancelFlag(&cancel);
    exporter.SetProgressFunction([&](const std::string&, int p, int) {
        // Progress arrives at row 50, so this sets the flag there; Write then returns false
        // instead of throwing.
        if (p == 50) cancel = true;
    });
    EXPECT_FALSE(exporter.Write((dir.path() / "out.csv").string()));
    EXPECT_TRUE(test::FolderEntries(dir.path()).empty());
    // 60 rows of 4 cells is 240 reads, so reading must stop within about ten rows of the cancel.
    EXPECT_LT(grid.cellReads, 60 * 4);
}

// ---------------------------------------------------------------------------------------------
// Workbook

// Run with the shared-string table and row by row.
class ExportAppGridWorkbookTest : public ::testing::TestWithParam<std::int64_t> {
  protected:
    // Writes the grid as a workbook with the parameter's shared-string limit and a title
    // containing & and < to exercise escaping. It checks that only out.xlsx is left and returns
    // the parsed book.
    test::XlsxBook Export(GridSource& grid, bool years = false, bool refs = false, bool fingerprint = false) {
        ExportAppGrid exporter(grid);
        exporter.SetOutputFormat(OutputFormat::Workbook);
        exporter.SetSharedStringCellLimit(GetParam());
        exporter.SetSeparateYears(years);
        exporter.SetSeparateRefs(refs);
        exporter.SetIncludeFingerprint(fingerprint);
        exporter.SetDocumentTitle("Brake & Rotor <2024>");
        auto file = dir_.path() / "out.xlsx";
        EXPECT_TRUE(exporter.Write(file.string()));
        EXPECT_EQ(test::FolderEntries(dir_.path()), (std::set<std::string>{"out.xlsx"}));
        return test::ReadXlsx(file);
    }
    // A limit of 0 means no shared-string table, and every string is written inline.
    bool SharedStrings() const { return GetParam() > 0; }
    TempDir dir_;
};

TEST_P(ExportAppGridWorkbookTest, WritesTheSheetCellsStylesAndProperties) {
    // Quotes, an ampersand, angle brackets, CRLF and a tab must all come back unchanged from the
    // XML.
    auto grid = AppGrid({{"101", "2010-2009", "A1", "say \"hi\" & <b>"},
                         {"102", "2007", "", "line1\r\nline2\ttab"},
                         {"103", "", "", ""}});
    // Grid row 1 is sheet row 2, because the heading takes row 0.
    grid.redRows = {1};
    auto book = Export(grid);

    EXPECT_EQ(book.sheetNames, (std::vector<std::string>{"Data"}));
    EXPECT_EQ(book.hasSharedStrings, SharedStrings());
    // Years are not split here, so "2010-2009" stays one row and the sheet has a heading plus
    // three rows.
    EXPECT_EQ(book.RowCount(), 4);
    EXPECT_EQ(book.RowTexts(0, 4), (std::vector<std::string>{"App", "Years", "Ref", "Notes"}));
    EXPECT_EQ(book.RowTexts(1, 4), (std::vector<std::string>{"101", "2010-2009", "A1", "say \"hi\" & <b>"}));
    EXPECT_EQ(book.Text(2, 3), "line1\r\nline2\ttab");
    for (int col = 0; col < 4; ++col) {
        EXPECT_TRUE(book.Bold(0, col));
        EXPECT_EQ(book.Cell(0, col).type, SharedStrings() ? "s" : "inlineStr");
    }
    EXPECT_FALSE(book.Bold(1, 1));

    // App: numbers with no decimals, aligned left; other columns text.
    for (int row = 1; row <= 3; ++row) {
        // An empty type means a numeric cell; number format 1 is the built-in whole-number format.
        EXPECT_EQ(book.Cell(row, 0).type, "") << row;
        EXPECT_EQ(book.Style(row, 0).numFmtId, 1);
        EXPECT_EQ(book.Style(row, 0).horizontal, "left");
    }
    EXPECT_EQ(book.Text(3, 0), "103");
    EXPECT_EQ(book.Cell(1, 1).type, SharedStrings() ? "s" : "inlineStr");
    EXPECT_FALSE(book.Style(1, 1).wrap);

    // The delete row is red, the others keep the default font.
    for (int col = 0; col < 3; ++col) EXPECT_EQ(book.FontColour(2, col), "FFFF0000") << col;
    EXPECT_NE(book.FontColour(1, 2), "FFFF0000");
    EXPECT_NE(book.FontColour(3, 0), "FFFF0000");

    // Widths in pixels, heading row frozen.
    for (int col = 0; col < 4; ++col) EXPECT_EQ(book.ColumnPixels(col), 64 + 10 * col) << col;
    EXPECT_EQ(book.paneState, "frozen");
    EXPECT_EQ(book.paneYSplit, 1);
    // The pane is frozen below the heading row, so scrolling starts at A2.
    EXPECT_EQ(book.paneTopLeft, "A2");

    EXPECT_EQ(book.core["dc:title"], "Brake & Rotor <2024>");
    EXPECT_EQ(book.core["dc:subject"], "Decoded ACES applications");
    EXPECT_EQ(book.core["dc:creator"], "Orrindale " + GetVersionText());
}

TEST_P(ExportAppGridWorkbookTest, MultipliesRowsAndAddsTheFingerprintColumn) {
    auto grid = AppGrid({{"7", "2011-2010", "A1;A2", "n"}, {"8", "2009", "", ""}});
    grid.redRows = {0};
    // Row 7 becomes 2 years times 2 refs, giving four rows, and row 8 gives one. With the heading
    // that is 6 rows, and the fingerprint column comes first at 250 pixels.
    auto book = Export(grid, true, true, true);
    ASSERT_EQ(book.RowCount(), 6);
    EXPECT_EQ(book.Text(0, 0), "AppFingerprint");
    EXPECT_EQ(book.ColumnPixels(0), 250);
    const std::vector<std::vector<std::string>> expected{{"7", "2010", "A1"},
                                                         {"7", "2010", "A2"},
                                                         {"7", "2011", "A1"},
                                                         {"7", "2011", "A2"},
                                                         {"8", "2009", ""}};
    for (int row = 1; row <= 5; ++row) {
        EXPECT_EQ(book.Text(row, 0), grid.Fingerprint(row <= 4 ? 0 : 1));
        EXPECT_EQ((std::vector<std::string>{book.Text(row, 1), book.Text(row, 2), book.Text(row, 3)}),
                  expected[static_cast<std::size_t>(row - 1)]);
        // Column 2 now holds Years because the fingerprint shifts every column right. All four
        // copies of the red grid row 0 are red, and row 8's row is not.
        EXPECT_EQ(book.FontColour(row, 2) == "FFFF0000", row <= 4) << row;
    }
}

TEST_P(ExportAppGridWorkbookTest, HiddenAndMovedColumns) {
    auto grid = AppGrid({{"1", "2007", "R", "note"}});
    grid.order = {4, 1, 3, 2};
    grid.Columns()[1].visible = false;
    auto book = Export(grid);
    // Only three columns are shown, so the fourth cell reads empty.
    EXPECT_EQ(book.RowTexts(0, 4), (std::vector<std::string>{"Notes", "App", "Ref", ""}));
    EXPECT_EQ(book.RowTexts(1, 4), (std::vector<std::string>{"note", "1", "R", ""}));
    // 94 pixels is the Notes width, which stays with Notes after the move to the front.
    EXPECT_EQ(book.ColumnPixels(0), 94);
    EXPECT_EQ(book.Cell(1, 1).type, "");  // App stays a number wherever it is shown
}

TEST_P(ExportAppGridWorkbookTest, AnAppValueThatIsNoNumberStaysText) {
    auto grid = AppGrid({{"12x", "2007", "", ""}});
    auto book = Export(grid);
    EXPECT_EQ(book.Text(1, 0), "12x");
    // A non-empty type means the cell was stored as text, not as a number.
    EXPECT_NE(book.Cell(1, 0).type, "");
}

INSTANTIATE_TEST_SUITE_P(StringStorage, ExportAppGridWorkbookTest,
                         ::testing::Values(ExportAppGrid::kSharedStringCellLimit, std::int64_t{0}),
                         [](const auto& info) { return info.param > 0 ? "SharedStrings" : "RowByRow"; });

TEST(ExportAppGridWorkbookLimitTest, MoreRowsThanASheetHoldsIsAnError) {
    TempDir dir;
    // 105 rows of 10,000 years each: more than the 1,048,575 rows below the heading.
    FakeGrid grid({"Years"}, Rows(105, std::vector<std::string>{"9999-0000"}));
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(OutputFormat::Workbook);
    exporter.SetSeparateYears(true);
    auto file = dir.path() / "out.xlsx";
    try {
        exporter.Write(file.string());
        FAIL() << "no error";
    } catch (const ExportFileError& e) {
        // The error must state the sheet's limit of 1048575 rows, and no file may remain.
        EXPECT_NE(std::string(e.what()).find("1048575 rows"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(test::FolderEntries(dir.path()).empty());

    // A grid longer than a sheet fails before a single cell is read.
    FakeGrid tall({"App"}, Rows(1048576, std::vector<std::string>{"1"}));
    ExportAppGrid tallExporter(tall);
    tallExporter.SetOutputFormat(OutputFormat::Workbook);
    EXPECT_THROW(tallExporter.Write(file.string()), ExportFileError);
    EXPECT_EQ(tall.cellReads, 0);
    EXPECT_TRUE(test::FolderEntries(dir.path()).empty());
}

}  // namespace
}  // namespace orrindale
