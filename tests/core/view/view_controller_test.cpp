/*
 * Checks how the view controller turns loaded application records into cell text, decoded through
 * fixture reference databases, in view modes 0, 1 and 2. The ViewTest fixture writes each test's
 * XML into a temporary file, loads it into the data provider, and builds a fresh controller over
 * that provider and the databases. Helpers then read cells by heading. Later tests drive the
 * provider's filter and sort, and check that the controller's column data, distinct values, search
 * and key sort agree with the per-row cell texts.
 */
#include "core/view/view_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "core/refdb/lookup_value.h"
#include "core/refdb/reference_databases.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

using ::testing::ElementsAre;

// Resolves a fixture database by name through the shared test support; used for the two databases
// opened in SetUp.
std::string Fixture(const std::string& name) {
    return test::FixtureDatabase(name);
}

// A loaded file decoded through the fixture databases.
class ViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The missing-value format is a process-wide setting that a test may change, so it is set
        // to "<%d>" before every test; expected texts such as "<0>" and "<777>" depend on it.
        SetMissingValueFormat("<%d>");
        db.OpenVCdb(Fixture("vcdb"));
        db.OpenPCdb(Fixture("pcdb"));
    }

    // Wraps apps and header in a document whose root has version 4.2, writes it to the temporary
    // directory and loads it. It then replaces the controller, so every call starts from a fresh
    // view. mode picks the layout: 0 joins engine and attribute values into combined cells, 1
    // gives each value its own column, and 2 is the layout whose rows keep split parts.
    ViewController& Load(const std::string& apps, const std::string& header = "", int mode = 0) {
        auto file = dir.Write(
            "f.xml", "<ACES version=\"4.2\">\n<Header>" + header + "</Header>\n" + apps + "\n</ACES>\n");
        provider.Load(file.string());
        // The new controller is built only after the provider has loaded the file, and the
        // previous controller is released when the unique_ptr is reassigned.
        controller = std::make_unique<ViewController>(provider, db, mode);
        return *controller;
    }

    // Reads through the controller's full-row path; GetAppCellText, used elsewhere, builds a
    // single column for a single record, and several tests check that both agree.
    std::string Cell(int row, const std::string& heading) {
        return controller->GetCellText(row, Col(heading));
    }
    int Col(const std::string& heading) {
        const auto& h = controller->ColumnHeadings();
        auto it = std::find(h.begin(), h.end(), heading);
        EXPECT_NE(it, h.end()) << heading;
        // Column numbers passed to the controller are the heading's index plus one, matching the
        // loops over 1..ColumnCount() and the ColumnCount()+1 sized selection below. A missing
        // heading fails the test and yields one past the last column.
        return static_cast<int>(it - h.begin()) + 1;
    }
    std::vector<int> Ids() {
        // Lists record ids in the provider's current order, so the result reflects any active
        // filter and the last sort.
        std::vector<int> ids;
        for (int i = 0; i < provider.Count(); ++i) ids.push_back(provider.GetRecord(i).Id());
        return ids;
    }

    test::TempDir dir;
    // db is declared before provider because the provider is constructed with its address. Members
    // are destroyed in reverse order, so controller goes before both.
    ReferenceDatabases db;
    DataProvider provider{&db};
    std::unique_ptr<ViewController> controller;
};

TEST_F(ViewTest, StandardRowDecodesEveryKindOfItem) {
    // One app carries one item of each kind and the header supplies the brand. The doors,
    // transmission, power and region items all land in the single Attributes cell, joined by "; ".
    Load(R"(<App action="A" id="7" ref="R-1">
  <BaseVehicle id="1001"/><SubModel id="2"/><EngineBase id="1"/><BodyNumDoors id="2"/>
  <TransmissionBase id="1"/><TransElecControlled id="2"/><PowerOutput id="1"/><Region id="4"/>
  <Qual id="1"><text>w/ AC</text></Qual><Note>first</Note><Note>second</Note>
  <Qty>2</Qty><PartType id="1896"/><Position id="22"/><MfrLabel>Pads</MfrLabel><Part>HCP1</Part>
</App>)",
         "<BrandAAIAID>BRND</BrandAAIAID>");
    std::vector<std::pair<const char*, const char*>> expected = {
        {"App", "7"},
        {"Make", "Ford"},
        {"Years", "2004"},
        {"Model", "F-150"},
        {"SubModel", "XLT"},
        {"Engine", "5.4L 5409cc 330cid V8"},
        {"Attributes", "4 Door; 4 Speed Electronic Automatic; w/Electronic Trans.; 300hp; Washington"},
        {"Qualifiers", "w/ AC"},
        {"Notes", "first; second"},
        {"Part Type", "Disc Brake Pad Set"},
        {"Position", "Front"},
        {"Per Car", "2"},
        {"Brand", "BRND"},
        {"Part Number", "HCP1"},
        {"Mfr Label", "Pads"},
        {"Action", "A"},
        {"Ref", "R-1"},
        {"Order", ""},
    };
    // Each mismatch is reported with its heading, so several failures in one run can be told
    // apart.
    for (auto [heading, text] : expected) EXPECT_EQ(Cell(0, heading), text) << heading;
    EXPECT_EQ(controller->GetRowAction(0), 'A');
    // HasRef is true here because the record has a ref attribute; the test without one expects
    // false.
    EXPECT_TRUE(controller->HasRef());
}

TEST_F(ViewTest, SeparateColumnsShowValuesWithoutWords) {
    // In mode 1 each engine, transmission, body and power value gets its own column holding only
    // the value, with no unit words. CC is an empty cell for this engine rather than the
    // missing-value text.
    Load(R"(<App id="1"><BaseVehicle id="1001"/><EngineBase id="2"/><TransmissionBase id="1"/>
<TransElecControlled id="2"/><BodyNumDoors id="2"/><PowerOutput id="1"/></App>
<App id="2"><EngineBlock id="3"/><TransElecControlled id="1"/><TransElecControlled id="3"/></App>)",
         "", 1);
    std::vector<std::pair<const char*, const char*>> expected = {
        {"Liter", "2.4"},
        {"CC", ""},
        {"CID", "146"},
        {"Block", "L"},
        {"Cyl", "4"},
        {"TransSpeeds", "4"},
        {"TransControlType", "Electronic"},
        {"TransType", "Automatic"},
        {"TransElecControlled", "Y"},
        {"BodyNumDoors", "4"},
        {"PowerOutput", "300"},
    };
    for (auto [heading, text] : expected) EXPECT_EQ(Cell(0, heading), text) << heading;
    EXPECT_EQ(Cell(1, "Liter"), "1.8");
    // Two TransElecControlled items in one record are joined with "; " in file order.
    EXPECT_EQ(Cell(1, "TransElecControlled"), "N; U/K");

    // Switching mode on the same controller changes the cells without a reload. The same record
    // now shows its engine parts in one cell and its transmission flag among the attributes.
    controller->SetViewMode(0);
    EXPECT_EQ(Cell(1, "Engine"), "1.8L 1794cc L4");
    EXPECT_EQ(Cell(1, "Attributes"), "w/o Electronic Trans.; U/K");
    // A single column built alone reads the same as the complete row.
    EXPECT_EQ(controller->GetAppCellText(provider.GetRecord(1), Col("Engine")), "1.8L 1794cc L4");
}

TEST_F(ViewTest, AnAssetRowShowsItsIdInTheAppColumn) {
    // Both modes are checked, and SCOPED_TRACE names the mode of any failure.
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // The Asset element follows App id 3, so it becomes row 1, and its own id appears where an
        // application's id would.
        Load(R"(<App id="3"/><Asset id="12"><AssetName>A</AssetName></Asset>)", "", mode);
        EXPECT_EQ(Cell(1, "App"), "12");
        EXPECT_EQ(controller->GetAppCellText(provider.GetRecord(1), Col("App")), "12");
        EXPECT_TRUE(controller->ColumnHasData(Col("App")));
    }
}

TEST_F(ViewTest, EquipmentApplicationsFillTheVehicleColumns) {
    const std::string apps =
        R"(<App id="1"><EquipmentBase id="5001"/><ProductionYears ProductionStart="2004" ProductionEnd="2009"/>
<Part>P-1</Part></App>
<App id="2"><Mfr id="21"/><EquipmentModel id="301"/><VehicleType id="2195"/>
<ProductionYears ProductionStart="2012" ProductionEnd="2012"/><Part>P-2</Part></App>
<App id="3"><EquipmentBase id="777"/></App>)";
    Load(apps);
    // The year range is shown end first, so start 2004 and end 2009 read "2009-2004". The unknown
    // equipment base 777 gives the missing-value text in Make and Model, while Years and
    // Attributes stay empty.
    std::vector<std::vector<std::string>> standard = {{"Kubota", "2009-2004", "L3901", "Tractor"},
                                                      {"John Deere", "2012", "X350", "Lawn Mower"},
                                                      {"<777>", "", "<777>", ""}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ((std::vector<std::string>{Cell(row, "Make"), Cell(row, "Years"), Cell(row, "Model"),
                                            Cell(row, "Attributes")}),
                  standard[row]);
        // Each column built alone reads the same.
        for (const char* heading : {"Make", "Years", "Model", "Attributes"})
            EXPECT_EQ(controller->GetAppCellText(provider.GetRecord(row), Col(heading)), Cell(row, heading));
    }
    // Mode 1 moves the equipment maker, model and type into their own columns and leaves Make
    // empty; mode 2 shows them under Make and Years again.
    controller->SetViewMode(1);
    EXPECT_EQ(Cell(0, "Make"), "");
    EXPECT_EQ(Cell(0, "Mfr"), "Kubota");
    EXPECT_EQ(Cell(0, "EquipmentModel"), "L3901");
    EXPECT_EQ(Cell(0, "VehicleType"), "Tractor");
    EXPECT_EQ(Cell(0, "ProductionYears"), "2009-2004");
    EXPECT_EQ(Cell(1, "Mfr"), "John Deere");
    EXPECT_EQ(controller->GetAppCellText(provider.GetRecord(0), Col("EquipmentModel")), "L3901");
    controller->SetViewMode(2);
    EXPECT_EQ(Cell(0, "Make"), "Kubota");
    EXPECT_EQ(Cell(0, "Years"), "2009-2004");
}

TEST_F(ViewTest, BoreStrokeSubBrandAndOtherAssets) {
    // Row 1 has a bore and stroke with one side unknown, shown as "?" in both units. Its second
    // id, 404, is absent from the database and falls back to the label followed by the
    // missing-value text.
    Load(R"(<App id="1"><EngineBoreStroke id="1"/><PartNumber BrandID="BOWN" SubBrandID="SB1">P</PartNumber>
<MfrLabel lang="EN">Pads</MfrLabel><MfrLabel lang="FR">Plaquettes</MfrLabel>
<NonDiagramAssets><NonDiagramAsset AssetName="PHOTO-2" AssetSequence="2"/>
<NonDiagramAsset AssetName="PHOTO-1" AssetSequence="1"/></NonDiagramAssets></App>
<App id="2"><EngineBoreStroke id="2"/><EngineBoreStroke id="404"/><Part BrandAAIAID="BOWN" SubBrandAAIAID="SB2">Q</Part></App>)",
         "<BrandAAIAID>BHDR</BrandAAIAID>");
    EXPECT_EQ(Cell(0, "Attributes"), "Bore x Stroke 3.55 x 4.17 in (90.2 x 105.8 mm)");
    EXPECT_EQ(Cell(1, "Attributes"), "Bore x Stroke 3.50 x ? in (88.9 x ? mm); Bore x Stroke <404>");
    // A brand attribute on the part overrides the header brand, and the sub brand is read from
    // either attribute spelling.
    EXPECT_EQ(Cell(0, "Brand"), "BOWN");
    EXPECT_EQ(Cell(0, "Sub Brand"), "SB1");
    EXPECT_EQ(Cell(1, "Sub Brand"), "SB2");
    EXPECT_EQ(Cell(0, "Part Number"), "P");
    EXPECT_EQ(Cell(0, "Mfr Label"), "Pads; Plaquettes");
    // The assets appear in the file as PHOTO-2 then PHOTO-1, but are listed with PHOTO-1 first in
    // both modes.
    EXPECT_EQ(Cell(0, "Other Assets"), "PHOTO-1; PHOTO-2");
    controller->SetViewMode(1);
    EXPECT_EQ(Cell(0, "EngineBoreStroke"), "3.55 x 4.17 in (90.2 x 105.8 mm)");
    EXPECT_EQ(Cell(0, "Other Assets"), "PHOTO-1; PHOTO-2");
}

TEST_F(ViewTest, HeaderBrandUnlessThePartHasOne) {
    Load(R"(<App id="1"><Part>A</Part></App><App id="2"><Part BrandAAIAID="BOWN">B</Part></App>)",
         "<BrandAAIAID>BHDR</BrandAAIAID>");
    EXPECT_EQ(Cell(0, "Brand"), "BHDR");
    EXPECT_EQ(Cell(1, "Brand"), "BOWN");
    // GetAppCellText also falls back to the header brand when the part names none.
    EXPECT_EQ(controller->GetAppCellText(provider.GetRecord(0), Col("Brand")), "BHDR");
}

TEST_F(ViewTest, RemovePositionNA) {
    Load(R"(<App id="1"><Position id="1"/></App><App id="2"><Position id="2"/></App>)");
    EXPECT_EQ(Cell(0, "Position"), "N/A");
    // The setting takes effect on the next read without a ResetColumnData call, and it blanks only
    // the N/A position; "Left" is kept.
    controller->SetRemovePositionNA(true);
    EXPECT_EQ(Cell(0, "Position"), "");
    EXPECT_EQ(Cell(1, "Position"), "Left");
}

TEST_F(ViewTest, MissingIdentifiersShowTheMissingValueText) {
    Load(
        R"(<App id="1"><BaseVehicle id="424242"/><EngineBase id="99"/><PartType id="77"/><Country id="5"/></App>)");
    // Base vehicle 424242 is unknown, so Years shows its id; Make has no id to show and is
    // formatted from 0.
    EXPECT_EQ(Cell(0, "Years"), "<424242>");
    EXPECT_EQ(Cell(0, "Make"), "<0>");
    EXPECT_EQ(Cell(0, "Engine"), "<99>");
    SetMissingValueFormat("[%d]");
    // After the format changes, the cached column data is reset. The next assertion shows that
    // even texts decoded earlier are produced in the new format.
    controller->ResetColumnData();
    EXPECT_EQ(Cell(0, "Make"), "[0]");
    EXPECT_EQ(Cell(0, "Part Type"), "[77]") << "values decoded before show the new format too";
    // The format is process-wide, so it is restored before the scan below, which looks for "<5>"
    // in the default format.
    SetMissingValueFormat("<%d>");
    // Country is never shown: nothing in any column mentions it.
    for (int col = 1; col <= controller->ColumnCount(); ++col)
        EXPECT_EQ(controller->GetCellText(0, col).find("<5>"), std::string::npos);
}

TEST_F(ViewTest, ActionCellOfARecordWithoutAction) {
    Load(R"(<App id="1"/><App action="D" id="2"/>)");
    // A record without an action attribute gives an empty Action cell, not a placeholder.
    EXPECT_EQ(Cell(0, "Action"), "");
    EXPECT_EQ(Cell(1, "Action"), "D");
    EXPECT_FALSE(controller->HasRef());
}

TEST_F(ViewTest, ReportLayoutRecordsNoteAndAttributeParts) {
    Load(R"(<App id="1"><BaseVehicle id="1004"/><BodyNumDoors id="2"/><BodyType id="1"/><Region id="1"/>
<Qual id="2"><text>w/ AC;  w/o Sunroof </text></Qual><Note>Front only</Note></App>
<App id="2"><Note>Front only</Note><Note>Heavy;  ; Light</Note></App>)",
         "", 2);
    // In mode 2 each row keeps its attribute, qualifier and note texts as separate parts with a
    // split kind: the doors attribute is kind 2, each qualifier piece and note is kind 1. The
    // qualifier text is split on ';' and each piece trimmed, so "w/ AC;  w/o Sunroof " gives two
    // parts.
    const ViewRow& row = controller->GetRow(0);
    std::vector<std::pair<std::string, int>> parts;
    for (const auto& p : row.Items()) parts.emplace_back(p.text, p.splitKind);
    EXPECT_THAT(parts,
                ElementsAre(std::pair<std::string, int>{"4 Door", 2}, std::pair<std::string, int>{"w/ AC", 1},
                            std::pair<std::string, int>{"w/o Sunroof", 1},
                            std::pair<std::string, int>{"Front only", 1}));
    EXPECT_EQ(Cell(0, "Region"), "United States");
    EXPECT_EQ(controller->ColumnOfElement(ek::App), 0);
    // GetNotes gathers note and qualifier pieces from every row into one sorted list without
    // duplicates. "Heavy;  ; Light" yields Heavy and Light, "Front only" appears once, and the
    // list begins with an empty entry.
    EXPECT_THAT(controller->GetNotes(),
                ElementsAre("", "Front only", "Heavy", "Light", "w/ AC", "w/o Sunroof"));
}

TEST_F(ViewTest, DistinctValuesIgnoreCaseAndNameEmptyCells) {
    Load(R"(<App id="1"><Part>abc-1</Part></App><App id="2"><Part>ABC-1</Part></App><App id="3"/>
<App id="4"><Part>Zed</Part></App>)");
    int calls = 0;
    // Counts how often the controller calls the hook while gathering values; for these four rows
    // it is called once.
    controller->SetProcessMessages([&] { ++calls; });
    // Values are de-duplicated without regard to case, keeping the first spelling seen ("abc-1"),
    // and sorted the same way, so "Zed" follows it. An empty cell is named "-- Empty --" and comes
    // first.
    EXPECT_THAT(controller->GetDistinctValues(Col("Part Number")),
                ElementsAre("-- Empty --", "abc-1", "Zed"));
    EXPECT_EQ(calls, 1);
    EXPECT_THAT(controller->GetDistinctElementValues(ek::Part), ElementsAre("-- Empty --", "abc-1", "Zed"));
}

TEST_F(ViewTest, FindNextStartsAfterTheCurrentRow) {
    Load(
        R"(<App id="1"><Note>Heavy Duty</Note></App><App id="2"><Part>X</Part></App><App id="3"><Note>heavy</Note></App>)");
    // The selection is indexed by column number, so it needs ColumnCount()+1 entries.
    SelectedCols cols(static_cast<std::size_t>(controller->ColumnCount() + 1), true);
    int foundCol = 0, row = 0;
    // Row numbers here count from 1, and the search starts after the given row. From 0 it finds
    // the first record, row 1, matching "Heavy Duty" without regard to case, then row 3 on the
    // next call.
    ASSERT_TRUE(controller->FindNext("HEAVY", cols, foundCol, row));
    EXPECT_EQ(foundCol, Col("Notes"));
    EXPECT_EQ(row, 1);
    ASSERT_TRUE(controller->FindNext("heavy", cols, foundCol, row));
    EXPECT_EQ(row, 3);
    int col = -1;
    // When nothing is found, neither out argument is written, so row stays 3 and col keeps -1.
    EXPECT_FALSE(controller->FindNext("heavy", cols, col, row));
    EXPECT_EQ(row, 3);
    EXPECT_EQ(col, -1);
    cols.assign(cols.size(), false);
    cols[static_cast<std::size_t>(Col("Part Number"))] = true;
    row = 0;
    EXPECT_FALSE(controller->FindNext("heavy", cols, col, row)) << "only the selected columns are searched";
}

TEST_F(ViewTest, FiltersCombineAndColumnDataFollowsTheRowsOfItsFirstUse) {
    Load(R"(<App id="1"><BaseVehicle id="1001"/><Note>n</Note></App>
<App id="2"><BaseVehicle id="1002"/><BodyNumDoors id="2"/></App>
<App id="3"><BaseVehicle id="1004"/></App><App id="4"/>)");
    Filter& filter = provider.GetFilter();
    // Conditions match part of a cell's text without regard to case, so "ford" matches Make and
    // "door" matches "4 Door"; the second condition narrows the rows further.
    filter.AddCondition(Col("Make"), "ford");
    filter.SetActive(true);
    EXPECT_THAT(Ids(), ElementsAre(1, 2));
    filter.AddCondition(Col("Attributes"), "door");
    filter.SetActive(true);
    EXPECT_THAT(Ids(), ElementsAre(2));
    // Whether a column has data is worked out over the rows visible when first asked, here only
    // record 2. The answer is kept even after the filter is lifted, until ResetColumnData.
    EXPECT_FALSE(controller->ColumnHasData(Col("Notes")));
    EXPECT_TRUE(controller->ColumnHasData(Col("Attributes")));
    filter.SetActive(false);
    EXPECT_THAT(Ids(), ElementsAre(1, 2, 3, 4));
    EXPECT_FALSE(controller->ColumnHasData(Col("Notes"))) << "kept until the next reset";
    controller->ResetColumnData();
    EXPECT_TRUE(controller->ColumnHasData(Col("Notes")));
    EXPECT_FALSE(controller->ColumnHasData(Col("Asset Ref")));

    // "-- Empty --" selects rows whose Make cell is empty, here only record 4, while an empty
    // string selects no rows.
    filter.AddCondition(Col("Make"), "-- Empty --");
    filter.SetActive(true);
    EXPECT_THAT(Ids(), ElementsAre(4));
    filter.SetActive(false);
    filter.AddCondition(Col("Make"), "");
    filter.SetActive(true);
    EXPECT_TRUE(Ids().empty()) << "an empty value matches nothing";
}

TEST_F(ViewTest, SortOrderRules) {
    Load(R"(<App id="10"><Part>A10</Part><Years from="2003" to="2006"/></App>
<App id="9"><Part>abc 123</Part><Years from="2005" to="2005"/></App>
<App id="100"><Part>A2</Part><Years from="2010" to="2010"/></App>
<App id="11"><Part>ABC-124</Part></App>
<App id="12"><Part>ABC-123</Part><Years from="1999" to="1999"/></App>)");
    // Sets the sort columns, sorts the provider and returns the ids in the new order. Each pair is
    // a column number and a descending flag.
    auto sortBy = [&](SortColumns cols) {
        provider.SetSortColumns(cols);
        provider.Sort();
        return Ids();
    };
    // Part numbers compare without case and with digit runs as numbers: A2 comes before A10, and
    // "abc 123" before "ABC-123".
    EXPECT_THAT(sortBy({{Col("Part Number"), false}}), ElementsAre(100, 10, 9, 12, 11));
    // App ids compare as numbers, so 9 comes before 100.
    EXPECT_THAT(sortBy({{Col("App"), false}}), ElementsAre(9, 10, 11, 12, 100));
    EXPECT_THAT(sortBy({{Col("App"), true}}), ElementsAre(100, 12, 11, 10, 9));
    // Years compare as text: empty first, "2006-2003" after "2005".
    EXPECT_THAT(sortBy({{Col("Years"), false}, {Col("App"), true}}), ElementsAre(11, 12, 9, 10, 100));
    // With no sort columns the provider returns to file order.
    EXPECT_THAT(sortBy({}), ElementsAre(10, 9, 100, 11, 12));
}

// The key sort and the row comparison (CompareApps) give the same order on varied data.
TEST_F(ViewTest, KeySortAgreesWithCompareApps) {
    // A fixed seed keeps the 300 generated records the same on every run. Ids are drawn from 0 to
    // 49, so ties on App are frequent, and one part choice is empty.
    std::mt19937 rng(7);
    const char* parts[] = {"A2", "a10", "ABC-123", "abc 123", "X", "", "b-2", "B2"};
    const char* makes[] = {"1001", "1002", "1003", "1004", "1005", "999"};
    std::string apps;
    for (int i = 1; i <= 300; ++i) {
        apps += "<App id=\"" + std::to_string(rng() % 50) + "\"><BaseVehicle id=\"" + makes[rng() % 6] +
                "\"/><Part>" + parts[rng() % 8] + "</Part></App>\n";
    }
    Load(apps);
    for (SortColumns cols : {SortColumns{{Col("Part Number"), false}, {Col("App"), true}},
                             SortColumns{{Col("Make"), false}, {Col("Model"), true}, {Col("App"), false}}}) {
        provider.SetSortColumns(cols);
        std::vector<const AppObject*> bySlowCompare;
        for (int i = 0; i < provider.Count(); ++i) bySlowCompare.push_back(&provider.GetRecord(i));
        // stable_sort with CompareApps gives the reference order. The key sort runs on a shuffled
        // copy, so it cannot lean on the input order.
        std::stable_sort(
            bySlowCompare.begin(), bySlowCompare.end(),
            [&](const AppObject* a, const AppObject* b) { return controller->CompareApps(*a, *b) < 0; });
        std::vector<const AppObject*> byKeys = bySlowCompare;
        std::shuffle(byKeys.begin(), byKeys.end(), rng);
        controller->SortRows(byKeys);
        // Each position is checked with CompareApps rather than by pointer, because records that
        // compare equal may sit in either order.
        for (std::size_t i = 0; i < byKeys.size(); ++i)
            ASSERT_EQ(controller->CompareApps(*byKeys[i], *bySlowCompare[i]), 0) << i;
    }
}

}  // namespace
}  // namespace orrindale
