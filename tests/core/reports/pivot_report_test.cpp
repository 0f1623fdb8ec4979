/*
 * Checks PivotReport, which loads a saved PivotDefinition and lays out the applications in the
 * fixture's view. It gives one row per vehicle fitment and one cell per enabled or disabled
 * PartColumn, into which each application's part number is filed. PivotTest saves `doc` to a file,
 * builds a report over the controller and reads rows or columns back by heading. The report
 * switches the view to report mode while it exists, so it is destroyed before each reload and at
 * teardown. The tests cover headings, years, cell text and order, collisions, unassigned
 * applications, cancelling, notes, row order, selectors, brands and the footnote file.
 */
#include "core/reports/pivot_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/view/view_config.h"
#include "report_fixture.h"

namespace orrindale {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Cells = std::vector<std::string>;

// Appends the selectors without AddSelector's checks; the new column keeps the default Enabled.
PartColumn Column(const std::string& name, std::vector<PartSelector> partTypes,
                  std::vector<PartSelector> positions = {}) {
    PartColumn column;
    column.Name = name;
    for (auto& s : partTypes) column.PartTypes.Append(s);
    for (auto& s : positions) column.Positions.Append(s);
    return column;
}

// Its empty stub blanks the PartType value of what it takes, which is why the first test's rows
// show an empty PartType.
const PartSelector kPads{"Disc Brake Pad Set", "", ""};
const PartSelector kAnyType{"*", "", ""};

// One application: attributes of <App>, then its elements.
std::string App(const std::string& part, const std::string& vehicle, const std::string& more = "") {
    // The counter is shared by every test, so application ids keep growing across the whole run.
    static int id = 0;
    return "<App id=\"" + std::to_string(++id) + "\">" + vehicle + more + "<Part>" + part + "</Part></App>\n";
}
const std::string kF150 = "<BaseVehicle id=\"1001\"/>";   // Ford F-150 2004
const std::string kCamry = "<BaseVehicle id=\"1004\"/>";  // Toyota Camry 2005
const std::string kPadsFrontLeft = "<PartType id=\"1896\"/><Position id=\"104\"/>";
const std::string kPadsFrontRight = "<PartType id=\"1896\"/><Position id=\"105\"/>";
const std::string kPadsFront = "<PartType id=\"1896\"/><Position id=\"22\"/>";
std::string F150Years(int from, int to) {
    return "<Make id=\"1\"/><Model id=\"1\"/><Years from=\"" + std::to_string(from) + "\" to=\"" +
           std::to_string(to) + "\"/>";
}

class PivotTest : public test::ReportFixture {
  protected:
    // A report refers to the controller it was built over: it goes before the view does.
    ViewController& Load(const std::string& apps, const std::string& header = "", int mode = 0) {
        report.reset();
        return ReportFixture::Load(apps, header, mode);
    }
    void TearDown() override {
        // The same order as in Load: the report goes before the fixture tears down the view.
        report.reset();
        ReportFixture::TearDown();
    }
    std::string SaveDefinition() {
        // Overwrites the same file each time, so each Run uses the current `doc`.
        auto file = (dir.path() / "r.pdef").string();
        doc.SaveToFile(file);
        return file;
    }
    PivotReport& Run() {
        report = std::make_unique<PivotReport>(*controller, SaveDefinition());
        report->Build();
        return *report;
    }
    std::vector<Cells> Rows() const {
        std::vector<Cells> rows;
        for (int i = 0; i < report->RowCount(); ++i) rows.push_back(report->GetRow(i).Cells());
        return rows;
    }
    // The cells of one heading, row by row.
    Cells ColumnOf(const std::string& heading) const {
        const auto& h = report->Headings();
        auto it = std::find(h.begin(), h.end(), heading);
        // A missing heading is recorded as a failure.
        EXPECT_NE(it, h.end()) << heading;
        Cells cells;
        for (int i = 0; i < report->RowCount(); ++i)
            cells.push_back(report->GetRow(i).GetCell(int(it - h.begin())));
        return cells;
    }

    PivotDefinition doc;
    std::unique_ptr<PivotReport> report;
};

TEST_F(PivotTest, WorkedExampleFrontLeftAndRightShareOneRow) {
    // Both columns take only pad sets and rename their positions to "Front". The two applications
    // then share one fitment and fill one row side by side.
    doc.PartColumns = {Column("Left", {kPads}, {{"Front Left", "Front", ""}}),
                       Column("Right", {kPads}, {{"Front Right", "Front", ""}})};
    Load(App("A", kF150, kPadsFrontLeft) + App("B", kF150, kPadsFrontRight));
    Run();
    EXPECT_THAT(report->Headings(), ElementsAre("Make", "Model", "Years", "Engine", "Notes", "Position",
                                                "PartType", "MfrLabel", "Left", "Right"));
    // There are 8 leading cells, indexes 0 to 7, so the first part column is cell 8.
    EXPECT_EQ(report->FirstPartCell(), 8);
    EXPECT_THAT(Rows(), ElementsAre(Cells{"Ford", "F-150", "2004", "", "", "Front", "", "", "A", "B"}));
    EXPECT_EQ(report->UnassignedCount(), 0);
    EXPECT_EQ(report->CollisionCount(), 0);

    // A third application like the first: the later part collides in the Left cell.
    Load(App("A", kF150, kPadsFrontLeft) + App("B", kF150, kPadsFrontRight) +
         App("C", kF150, kPadsFrontLeft));
    Run();
    ASSERT_EQ(report->RowCount(), 1);
    const ReportRow row = report->GetRow(0);
    // Two parts with the same quantity and footnote in one cell collide. They are joined by the
    // new document's line-feed separator, and the cell is listed once in CollisionCells.
    EXPECT_EQ(row.GetCell(8), "A\nC");
    EXPECT_EQ(row.GetCell(9), "B");
    EXPECT_THAT(row.CollisionCells(), ElementsAre(8));
    EXPECT_TRUE(row.IsCollision(8));
    EXPECT_FALSE(row.IsCollision(9));
    EXPECT_EQ(report->CollisionCount(), 1);

    // Three years with nothing different between them: one row with the year range.
    doc.CombineYears = true;
    Load(App("A", F150Years(2003, 2005), kPadsFrontLeft) + App("B", F150Years(2003, 2005), kPadsFrontRight));
    Run();
    // Years merge only for rows whose other cells are all equal.
    EXPECT_THAT(Rows(), ElementsAre(Cells{"Ford", "F-150", "2005-03", "", "", "Front", "", "", "A", "B"}));
}

TEST_F(PivotTest, ViewModeIsTheReportLayoutWhileTheReportExistsAndAfterwardsAsBefore) {
    Load(App("A", kF150, kPadsFront), "", ViewConfig::kSeparate);
    doc.PartColumns = {Column("All", {kAnyType})};
    const std::string file = SaveDefinition();
    {
        PivotReport r(*controller, file);
        // The mode is switched by the constructor, not by Build.
        EXPECT_EQ(controller->ViewMode(), ViewConfig::kReport);
        r.Build();
        EXPECT_EQ(controller->ViewMode(), ViewConfig::kReport);
    }
    EXPECT_EQ(controller->ViewMode(), ViewConfig::kSeparate);

    const auto wrongClass = dir.Write("wrong.pdef", R"({"classid": "something else"})").string();
    // A constructor that throws leaves the view mode as it was.
    EXPECT_THROW(PivotReport(*controller, wrongClass), InvalidPivotDefinitionError);
    EXPECT_EQ(controller->ViewMode(), ViewConfig::kSeparate);
    EXPECT_THROW(PivotReport(*controller, (dir.path() / "none.pdef").string()), PivotDefinitionReadError);
    EXPECT_EQ(controller->ViewMode(), ViewConfig::kSeparate);
}

TEST_F(PivotTest, AtMostOneHundredHeadings) {
    Load(App("A", kF150));
    // 8 + 92 = 100 headings, the largest count accepted.
    doc.PartColumns.assign(92, Column("c", {kAnyType}));  // 8 leading cells + 92 = 100
    EXPECT_NO_THROW(PivotReport(*controller, SaveDefinition()));
    // A column with no selectors still takes a heading, which makes 101.
    doc.PartColumns.emplace_back(Column("one more", {}));
    const std::string file = SaveDefinition();
    try {
        PivotReport r(*controller, file);
        FAIL() << "no error";
    } catch (const PivotReportError& e) {
        EXPECT_THAT(e.what(), HasSubstr(file));
        EXPECT_THAT(e.what(), HasSubstr("needs 101 report columns"));
        EXPECT_THAT(e.what(), HasSubstr("at most 100"));
    }
    // The mode is checked before the view is switched, so a rejected definition leaves the view in
    // standard mode.
    EXPECT_EQ(controller->ViewMode(), ViewConfig::kStandard);
}

TEST_F(PivotTest, HeadingsFollowTheSwitches) {
    Load(App("A", kF150));
    doc.SeparateSubModel = doc.SeparateBodyType = doc.SeparateRegion = doc.IncludeAssetName =
        doc.CatchallCol = true;
    PartColumn off = Column("Off", {kAnyType});
    off.Enabled = false;
    doc.PartColumns = {Column("On", {kAnyType}), off};
    Run();
    // SubModel, BodyType and Region follow Engine, and AssetName follows MfrLabel. A disabled
    // column keeps its heading, and Unassigned comes after all part columns.
    EXPECT_THAT(report->Headings(),
                ElementsAre("Make", "Model", "Years", "Engine", "SubModel", "BodyType", "Region", "Notes",
                            "Position", "PartType", "MfrLabel", "AssetName", "On", "Off", "Unassigned"));
    // 8 leading cells + 3 separated attributes + AssetName = 12.
    EXPECT_EQ(report->FirstPartCell(), 12);
}

TEST(PivotYears, YearRange) {
    struct Case {
        const char* text;
        int min, max;
    };
    const Case cases[] = {
        {"2005", 2005, 2005},
        {" 2005 ", 2005, 2005},
        {"2010-2005", 2005, 2010},
        {"2005-2010", 2005, 2010},
        {"", 0, 0},
        {"<1234>", 0, 0},
        {"2010-x", 0, 0},
        {"40000", 0, 0},
        {"-5", -5, -5},
        {"2010 - 2005", 2005, 2010},
    };
    for (const Case& c : cases) {
        // Both values start at 1, so the cases show that an unreadable text writes 0 rather than
        // leaving them unchanged.
        int lo = 1, hi = 1;
        pivot::YearRange(c.text, lo, hi);
        EXPECT_EQ(std::pair(lo, hi), std::pair(c.min, c.max)) << c.text;
    }
}

TEST_F(PivotTest, YearsRangesAndTheirText) {
    doc.PartColumns = {Column("P", {kAnyType})};
    struct Case {
        int from, to;
        bool combine, fourDigits;
        Cells years;
    };
    // Without CombineYears each year gets its own row, newest first. Combined ranges use two
    // digits for the earlier year unless FourDigitYearRange is set, so 2001-1999 becomes
    // "2001-99".
    const Case cases[] = {
        {2003, 2005, false, false, {"2005", "2004", "2003"}},
        {2003, 2005, true, false, {"2005-03"}},
        {2003, 2005, true, true, {"2005-2003"}},
        {1999, 2001, true, false, {"2001-99"}},
        {2004, 2004, true, false, {"2004"}},
    };
    for (const Case& c : cases) {
        doc.CombineYears = c.combine;
        doc.FourDigitYearRange = c.fourDigits;
        Load(App("A", F150Years(c.from, c.to)));
        Run();
        EXPECT_EQ(ColumnOf("Years"), c.years) << c.from << "-" << c.to;
    }
    // An empty Years text: year 0.
    Load(App("A", "<Make id=\"1\"/><Model id=\"1\"/>"));
    Run();
    EXPECT_THAT(ColumnOf("Years"), ElementsAre("0"));
}

TEST_F(PivotTest, AGapOrAnyDifferenceSplitsARange) {
    doc.PartColumns = {Column("P", {kAnyType})};
    doc.CombineYears = true;
    // 2004 is missing between the two ranges, so they stay apart.
    Load(App("A", F150Years(2001, 2003)) + App("A", F150Years(2005, 2007)));
    Run();
    EXPECT_THAT(ColumnOf("Years"), ElementsAre("2007-05", "2003-01"));

    // 2004 has a second part: 2005-2003 split into three rows.
    Load(App("A", F150Years(2003, 2005)) + App("X", F150Years(2004, 2004)));
    Run();
    EXPECT_THAT(ColumnOf("Years"), ElementsAre("2005", "2004", "2003"));
    EXPECT_THAT(ColumnOf("P"), ElementsAre("A", "A\nX", "A"));

    // 2004 has a second fitment (another position): split as well.
    Load(App("A", F150Years(2003, 2005)) + App("A", F150Years(2004, 2004), "<Position id=\"30\"/>"));
    Run();
    // The second fitment (another position) gives 2004 a row of its own next to the "A" row.
    EXPECT_THAT(ColumnOf("Years"), ElementsAre("2005", "2004", "2004", "2003"));
}

TEST_F(PivotTest, PartsInOneCell) {
    PartColumn column =
        Column("P", {kAnyType},
               {{"Front Left", "Front", "1"}, {"Front Right", "Front", "2"}, {"Front", "Front", ""}});
    column.DefaultQty = "1";
    column.QtyFormat = "(%s)";
    doc.PartColumns = {column};
    // 44 selects ", " as the separator within a cell.
    doc.PartSepChar = 44;
    struct Case {
        std::string apps;
        std::string cell;
        std::vector<int> collisionCells;
    };
    const std::string q1 = "<Qty>1</Qty>", q2 = "<Qty>2</Qty>";
    // A quantity equal to DefaultQty shows nothing, and a missing quantity shows "()". Parts
    // differing in quantity or footnote do not collide. Each further part matching an earlier one
    // adds one entry for its cell, so three equal parts give {8, 8}, and a repeated part number
    // appears once.
    const Case cases[] = {
        {App("A", kF150, kPadsFront + q1) + App("B", kF150, kPadsFront + q1), "A, B", {8}},
        {App("A", kF150, kPadsFront + q1) + App("B", kF150, kPadsFront + q2), "A, B(2)", {}},
        {App("A", kF150, kPadsFrontLeft + q1) + App("B", kF150, kPadsFrontRight + q1), "A1, B2", {}},
        {App("C", kF150, kPadsFront + q1) + App("B", kF150, kPadsFront + q1) +
             App("A", kF150, kPadsFront + q1),
         "A, B, C",
         {8, 8}},
        {App("A", kF150, kPadsFront + q1) + App("A", kF150, kPadsFront + q1), "A", {}},
        {App("A", kF150, kPadsFront) + App("B", kF150, kPadsFront + q1), "A(), B", {}},
    };
    for (const Case& c : cases) {
        Load(c.apps);
        Run();
        ASSERT_EQ(report->RowCount(), 1) << c.cell;
        EXPECT_EQ(report->GetRow(0).GetCell(8), c.cell);
        EXPECT_EQ(report->GetRow(0).CollisionCells(), c.collisionCells) << c.cell;
        EXPECT_EQ(report->CollisionCount(), static_cast<int>(c.collisionCells.size())) << c.cell;
    }
}

TEST_F(PivotTest, CellOrderPutsFootnotedPartsLastAndPartNumbersInNaturalOrder) {
    // "a2" at Front Left is rewritten to "Front" with footnote "z", so it joins the same cell, and
    // its footnote follows the part number directly.
    doc.PartColumns = {Column("P", {kAnyType}, {{"Front Left", "Front", "z"}, {"Front", "Front", ""}})};
    Load(App("A10", kF150, kPadsFront) + App("a2", kF150, kPadsFrontLeft) + App("A2", kF150, kPadsFront) +
         App("B1", kF150, kPadsFront));
    Run();
    // The footnoted part comes last. The rest sort naturally, A2 before A10 before B1.
    EXPECT_THAT(ColumnOf("P"), ElementsAre("A2\nA10\nB1\na2z"));
}

TEST_F(PivotTest, QuantityText) {
    struct Case {
        const char* defaultQty;
        const char* format;
        const char* qty;
        const char* cell;
    };
    // The quantity is shown only when its text differs from DefaultQty, so "01" differs from "1".
    // Each "%s" in QtyFormat is replaced by it, and an empty format shows nothing.
    const Case cases[] = {
        {"1", "(%s)", "1", "A"},
        {"1", "(%s)", "2", "A(2)"},
        {"1", "(%s)", "01", "A(01)"},
        {"1", " x%s", "2", "A x2"},
        {"1", "", "2", "A"},
        // The format is the user's text: only "%s" is replaced, nothing else is a conversion.
        {"1", "%d %n%s%% %s", "2", "A%d %n2%% 2"},
        {"", "(%s)", "", "A"},
        {"", "(%s)", "3", "A(3)"},
    };
    for (const Case& c : cases) {
        PartColumn column = Column("P", {kAnyType});
        column.DefaultQty = c.defaultQty;
        column.QtyFormat = c.format;
        doc.PartColumns = {column};
        Load(App("A", kF150, std::string("<Qty>") + c.qty + "</Qty>"));
        Run();
        EXPECT_THAT(ColumnOf("P"), ElementsAre(c.cell)) << c.format;
    }
}

TEST_F(PivotTest, UnassignedApplications) {
    doc.PartColumns = {Column("Pads", {kPads})};
    // R's part type is not pad sets, so the only column does not take it.
    const std::string apps =
        App("A", kF150, kPadsFront) + App("R", kF150, "<PartType id=\"1684\"/><Position id=\"30\"/>");
    Load(apps);
    Run();
    EXPECT_EQ(report->UnassignedCount(), 1);
    EXPECT_THAT(ColumnOf("Pads"), ElementsAre("A")) << "shown nowhere without the catch-all column";

    doc.CatchallCol = true;
    Load(apps);
    Run();
    EXPECT_EQ(report->UnassignedCount(), 1);
    ASSERT_EQ(report->RowCount(), 2);
    EXPECT_THAT(Rows()[1],
                ElementsAre("Ford", "F-150", "2004", "", "", "Rear", "Disc Brake Rotor", "", "", "R"));
    EXPECT_FALSE(report->GetRow(0).HasUnassigned());
    EXPECT_TRUE(report->GetRow(1).HasUnassigned());

    // A disabled column keeps its heading, takes nothing, and what only it would take is unassigned.
    doc.CatchallCol = false;
    doc.PartColumns[0].Enabled = false;
    Load(apps);
    Run();
    EXPECT_EQ(report->Headings().back(), "Pads");
    EXPECT_EQ(report->RowCount(), 0);
    EXPECT_EQ(report->UnassignedCount(), 2);
}

TEST_F(PivotTest, AMakeOfZeroIsSkippedAndNotCounted) {
    SetMissingValueFormat("%d");  // an undecoded vehicle then shows the make "0"
    doc.PartColumns = {Column("Pads", {kPads})};
    // X's undecoded make reads "0" and is dropped without counting. Y has no part type, so the
    // Pads column does not take it and it counts as unassigned.
    Load(App("X", "<BaseVehicle id=\"424242\"/>") + App("Y", kF150));
    Run();
    EXPECT_EQ(report->RowCount(), 0);
    EXPECT_EQ(report->UnassignedCount(), 1);
}

TEST_F(PivotTest, CancelKeepsWhatWasGathered) {
    std::string apps;
    for (int i = 0; i < 120; ++i) apps += App("P" + std::to_string(i), kF150);
    Load(apps);
    doc.PartColumns = {Column("Pads", {kPads})};
    doc.CatchallCol = true;
    report = std::make_unique<PivotReport>(*controller, SaveDefinition());
    std::vector<int> progress;
    report->SetProgressFunction([&](int percent) {
        progress.push_back(percent);
        // Returning false stops the gathering after the current row.
        return progress.size() < 2;  // stop at the second report (row 50)
    });
    report->Build();
    EXPECT_THAT(progress, ElementsAre(0, 42, 0)) << "gathering: rows 0 and 50 of 120; building: the one make";
    // Applications 0 to 50 were gathered, 51 of them, none of them pads. Building still runs over
    // them: one catch-all row with 51 parts, the 50 after the first colliding.
    EXPECT_EQ(report->UnassignedCount(), 51);
    ASSERT_EQ(report->RowCount(), 1);
    EXPECT_EQ(report->GetRow(0).CollisionCount(), 50);
}

TEST_F(PivotTest, MakesDifferingInCaseShareOneMake) {
    doc.PartColumns = {Column("P", {kAnyType})};
    const std::string apps = App("A", "<Make id=\"6\"/><Model id=\"1\"/><Years from=\"2004\" to=\"2004\"/>") +
                             App("B", F150Years(2004, 2004)) + App("C", kCamry);
    Load(apps);
    Run();
    // The makes merge ignoring case, keeping the spelling of the first application. UpshiftMake
    // writes them in capitals.
    EXPECT_THAT(ColumnOf("Make"), ElementsAre("ford", "Toyota"));
    EXPECT_THAT(ColumnOf("P"), ElementsAre("A\nB", "C"));
    doc.UpshiftMake = true;
    Load(apps);
    Run();
    EXPECT_THAT(ColumnOf("Make"), ElementsAre("FORD", "TOYOTA"));
}

TEST_F(PivotTest, NotesFoldQualifiersUnlessTheyHaveColumnsOfTheirOwn) {
    const std::string vehicle =
        kF150 + R"(<SubModel id="2"/><BodyType id="1"/><Region id="1"/><BodyNumDoors id="2"/>)"
                R"(<Qual id="1"><text>w/ AC</text></Qual><Note>Front only</Note><Note> </Note>)";
    doc.PartColumns = {Column("P", {kAnyType})};
    Load(App("A", vehicle));
    Run();
    // SubModel, BodyType, Region, door count, qualifier text and each non-blank note are joined by
    // "; ".
    EXPECT_THAT(ColumnOf("Notes"), ElementsAre("XLT; Sedan; United States; 4 Door; w/ AC; Front only"));

    doc.SeparateSubModel = doc.SeparateBodyType = doc.SeparateRegion = true;
    Load(App("A", vehicle));
    Run();
    EXPECT_THAT(Rows(), ElementsAre(Cells{"Ford", "F-150", "2004", "", "XLT", "Sedan", "United States",
                                          "4 Door; w/ AC; Front only", "", "", "", "A"}));

    // Note selectors rewrite or remove notes (never attributes) and may add a footnote.
    doc.PartColumns[0].ApplNotes.Append({"Front*", "Frt", "9"});
    doc.PartColumns[0].ApplNotes.Append({"w/ ac", "", ""});
    doc.PartColumns[0].ApplNotes.Append({"4 Door", "", ""});
    Load(App("A", vehicle));
    Run();
    // "w/ ac" has an empty stub and removes the qualifier text. "Front*" rewrites the note to
    // "Frt", and its footnote 9 goes onto the part. "4 Door" is an attribute, so its selector
    // leaves it.
    EXPECT_THAT(ColumnOf("Notes"), ElementsAre("4 Door; Frt"));
    EXPECT_THAT(ColumnOf("P"), ElementsAre("A9"));
}

TEST_F(PivotTest, RowsComeByMakeModelEngineYearThenPosition) {
    doc.PartColumns = {Column("P", {kAnyType})};
    const std::string apps = App("T", kCamry) +
                             App("R", kF150, "<EngineBase id=\"2\"/><Position id=\"30\"/>") +
                             App("F", kF150, "<EngineBase id=\"2\"/><Position id=\"22\"/>") +
                             App("E", kF150, "<EngineBase id=\"1\"/><Position id=\"30\"/>") +
                             App("M", "<BaseVehicle id=\"1002\"/>") + App("Y", F150Years(2005, 2005));
    Load(apps);
    Run();
    // Without EngineBeforeYear the order is make, model, newest year, engine, then position. Y's
    // 2005 row therefore comes before the 2004 rows whatever the engine.
    EXPECT_THAT(ColumnOf("P"), ElementsAre("Y", "F", "R", "E", "M", "T"));
    const Cells engines = ColumnOf("Engine");
    EXPECT_EQ(engines[1], engines[2]);
    // The engine cells are compared as text.
    EXPECT_LT(engines[1], engines[3]) << "2.4L before 5.4L";

    doc.EngineBeforeYear = true;
    Load(apps + App("Z", F150Years(2004, 2005), "<EngineBase id=\"2\"/><Position id=\"22\"/>"));
    Run();
    // F-150: engine "" (2005: Y), then 2.4L (2005: Z; 2004: F, Z; R), then 5.4L (2004: E).
    EXPECT_THAT(ColumnOf("P"), ElementsAre("Y", "Z", "F\nZ", "R", "E", "M", "T"));
    EXPECT_THAT(ColumnOf("Years"), ElementsAre("2005", "2005", "2004", "2004", "2004", "2005", "2005"));
}

TEST_F(PivotTest, SelectorsRewriteValuesPerColumn) {
    // "*" keeps the part type and adds no footnote; a "*" position selector takes its stub (here
    // empty) and its footnote.
    PartColumn any = Column("Any", {{"*", "ignored", "no"}}, {{"*", "", "p"}});
    PartColumn pads = Column("Pads", {{"Disc Brake Pad Set", " Pads ", ""}});
    // Stubs are trimmed, so " Ceramic " shows as "Ceramic". With a MfrLabels list, Pads takes only
    // applications whose label matches one of its selectors, which leaves B out of it.
    pads.MfrLabels.Append({"Cer*", " Ceramic ", "m"});
    doc.PartColumns = {any, pads};
    Load(App("A", kF150, kPadsFront + "<MfrLabel>Ceramic Pads</MfrLabel>") +
         App("B", kF150, kPadsFront + "<MfrLabel>Organic</MfrLabel>"));
    Run();
    EXPECT_THAT(
        Rows(),
        ElementsAre(
            Cells{"Ford", "F-150", "2004", "", "", "", "Disc Brake Pad Set", "Ceramic Pads", "Ap", ""},
            Cells{"Ford", "F-150", "2004", "", "", "", "Disc Brake Pad Set", "Organic", "Bp", ""},
            Cells{"Ford", "F-150", "2004", "", "", "Front", "Pads", "Ceramic", "", "Am"}));
}

TEST_F(PivotTest, AnApplicationTakenByTwoColumnsIsFiledUnderBoth) {
    // Both columns leave the values as they are: one fitment, one row.
    doc.PartColumns = {Column("X", {kAnyType}),
                       Column("Y", {{"Disc Brake Pad Set", "Disc Brake Pad Set", ""}})};
    Load(App("A", kF150, kPadsFront));
    Run();
    // Y's stub equals the value it matches, so both copies have the same fitment and fill one row.
    EXPECT_THAT(Rows(), ElementsAre(Cells{"Ford", "F-150", "2004", "", "", "Front", "Disc Brake Pad Set", "",
                                          "A", "A"}));
    // Y blanks the part type: its copy is another fitment.
    doc.PartColumns[1] = Column("Y", {kPads});
    Load(App("A", kF150, kPadsFront));
    Run();
    // Rows with a blank PartType sort before the named one.
    EXPECT_THAT(Rows(), ElementsAre(Cells{"Ford", "F-150", "2004", "", "", "Front", "", "", "", "A"},
                                    Cells{"Ford", "F-150", "2004", "", "", "Front", "Disc Brake Pad Set", "",
                                          "A", ""}));
}

TEST_F(PivotTest, BrandOfTheApplicationOrOfTheHeader) {
    PartColumn own = Column("Own", {kAnyType});
    own.Brand = "bown";
    PartColumn header = Column("Header", {kAnyType});
    header.Brand = "BHDR";
    PartColumn none = Column("None", {kAnyType});
    none.Brand = "-- Empty --";
    doc.PartColumns = {own, header, none};
    // B's own part brand "BOWN" matches "bown" ignoring case. A has no part brand, so the header
    // brand "BHDR" applies. "-- Empty --" takes only applications with no brand at all.
    Load(App("A", kF150) + "<App id=\"9\">" + kF150 + "<Part BrandAAIAID=\"BOWN\">B</Part></App>",
         "<BrandAAIAID>BHDR</BrandAAIAID>");
    Run();
    EXPECT_THAT(Rows(), ElementsAre(Cells{"Ford", "F-150", "2004", "", "", "", "", "", "B", "A", ""}));
    Load(App("A", kF150));
    // With no header brand, A has no brand and goes to the "-- Empty --" column.
    Run();
    EXPECT_THAT(ColumnOf("None"), ElementsAre("A"));
}

TEST_F(PivotTest, FootnoteFile) {
    doc.PartColumns = {Column("P", {{"Disc Brake Pad Set", "", "1"}}, {{"Front", "", "2"}})};
    doc.Document = "Brakes";
    Load(App("A", kF150, kPadsFront));
    Run();
    EXPECT_EQ(report->DocumentName(), "Brakes");
    EXPECT_THAT(report->GetFootnoteTable(),
                ElementsAre("Ref\tFootnote Text", "1\tDisc Brake Pad Set", "2\tFront"));
    const auto file = (dir.path() / "r_FN.txt").string();
    report->SaveFootnotes(file);
    // Lines end with CRLF, including the last.
    EXPECT_EQ(test::ReadFile(file), "Ref\tFootnote Text\r\n1\tDisc Brake Pad Set\r\n2\tFront\r\n");
    // A part with several footnotes gets them in selector order, part type then position,
    // separated by a space.
    EXPECT_THAT(ColumnOf("P"), ElementsAre("A1 2"));
    // A folder that does not exist makes the save throw.
    EXPECT_THROW(report->SaveFootnotes((dir.path() / "no" / "f.txt").string()), std::runtime_error);
    EXPECT_GT(report->GetStringPool().Count(), 0u);
}

}  // namespace
}  // namespace orrindale
