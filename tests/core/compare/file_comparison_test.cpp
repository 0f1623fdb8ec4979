/*
 * Tests FileComparison, which matches the applications of an old and a new ACES file by content
 * and sorts them into added, removed, changed and unchanged. It also tests the views built on it.
 * A table of Case values drives a parameterised suite on one thread and on two. Further tests
 * check the count identities, independence from a grid's sort and filter, the content hash, and
 * how ComparisonGridSource and ComparisonDisplay render change texts and rows drawn from both
 * files.
 */
#include "core/compare/file_comparison.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "core/aces/data_provider.h"
#include "core/compare/comparison_display.h"
#include "core/compare/comparison_grid_source.h"
#include "core/refdb/lookup_value.h"
#include "core/refdb/reference_databases.h"
#include "core/view/view_controller.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// An App element with the given children; ids, actions and refs differ from file to file.
std::string App(int id, const std::string& children, const std::string& action = "A") {
    // The ref is R plus seven times the id, so App(2, ...) gives id 2 and ref R14. Refs therefore
    // vary with ids, which SameFilesOtherIdsActionsAndRefs needs so that neither is seen as
    // content.
    return "<App action=\"" + action + "\" id=\"" + std::to_string(id) + "\" ref=\"R" +
           std::to_string(id * 7) + "\">" + children + "</App>\n";
}

const std::string kCamryPads =
    "<BaseVehicle id=\"1001\"/><PartType id=\"1896\"/><Position id=\"22\"/><Qty>1</Qty><Part>ABC123</Part>";
const std::string kCamryRotor =
    "<BaseVehicle id=\"1001\"/><PartType id=\"1684\"/><Position id=\"22\"/><Qty>2</Qty><Part>R-55</Part>";
const std::string kCivicPads =
    "<BaseVehicle id=\"1002\"/><PartType id=\"1896\"/><Position id=\"22\"/><Qty>1</Qty><Part>ABC200</Part>";

// The qualifier always has id 1, so only its text differs between files. The part defaults to
// ABC123, as in kCamryPads.
std::string WithQual(const std::string& qual, const std::string& part = "ABC123") {
    return "<BaseVehicle id=\"1001\"/><Qual id=\"1\"><text>" + qual +
           "</text></Qual><PartType id=\"1896\"/><Position id=\"22\"/><Qty>1</Qty><Part>" + part + "</Part>";
}
std::string WithNote(const std::string& note, const std::string& part) {
    return "<BaseVehicle id=\"1001\"/><Note>" + note +
           "</Note><PartType id=\"1896\"/><Position id=\"22\"/><Qty>1</Qty><Part>" + part + "</Part>";
}
std::string Part(const std::string& number, const std::string& qty = "1") {
    return "<BaseVehicle id=\"1001\"/><PartType id=\"1896\"/><Position id=\"22\"/><Qty>" + qty +
           "</Qty><Part>" + number + "</Part>";
}

std::string Aces(const std::string& apps) {
    return "<ACES version=\"4.2\">\n" + apps + "</ACES>\n";
}

// One case: two files' applications and what the comparison should find. Differences are written
// "A1" (added, new file's record 1), "R0" (removed, old record 0), "C2<0" (new 2 changes old 0).
struct Case {
    const char* name;
    std::string oldApps;
    std::string newApps;
    // Read as Added, Removed, Changed, Unchanged: the Added case, for example, is {1, 0, 0, 1}
    // with one A1 and one unchanged pair.
    ComparisonCounts counts;
    std::vector<std::string> differences;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Codes are built in the order Differences returns them, so ElementsAreArray checks that order as
// well as the set.
std::vector<std::string> Describe(const FileComparison& comparison) {
    std::vector<std::string> out;
    for (const Difference& d : comparison.Differences()) {
        switch (d.What) {
            case Difference::Kind::Added:
                out.push_back("A" + std::to_string(d.Record));
                break;
            case Difference::Kind::Removed:
                out.push_back("R" + std::to_string(d.Record));
                break;
            case Difference::Kind::Changed:
                out.push_back("C" + std::to_string(d.Record) + "<" + std::to_string(d.Partner));
                break;
        }
    }
    return out;
}

// In SeveralChangesOfOneFitmentPairInFileOrder, old P1, P2 and new P3, P4, P5 differ only in the
// part. Changes pair in file order (new 0 with old 0, new 1 with old 1) and new 2 is left over as
// added, giving {1, 0, 2, 0}. When part number and qualifier both differ, the pair is an add plus
// a remove instead of a change. Each duplicate is matched at most once.
const Case kCases[] = {
    {"SameFilesOtherIdsActionsAndRefs",
     App(1, kCamryPads) + App(2, kCivicPads),
     App(9, kCamryPads, "D") + App(8, kCivicPads),
     {0, 0, 0, 2},
     {}},
    {"Added", App(1, kCamryPads), App(1, kCamryPads) + App(2, kCamryRotor), {1, 0, 0, 1}, {"A1"}},
    {"Removed", App(1, kCamryPads) + App(2, kCamryRotor), App(2, kCamryRotor), {0, 1, 0, 1}, {"R0"}},
    {"ChangedPartNumber",
     App(1, kCamryPads) + App(2, kCivicPads),
     App(1, kCivicPads) + App(2, Part("ABC124")),
     {0, 0, 1, 1},
     {"C1<0"}},
    {"ChangedQuantityIsAChangeOfThePart",
     App(1, Part("ABC123", "1")),
     App(1, Part("ABC123", "2")),
     {0, 0, 1, 0},
     {"C0<0"}},
    {"ChangedQualifier", App(1, WithQual("w/ AC")), App(1, WithQual("w/o AC")), {0, 0, 1, 0}, {"C0<0"}},
    {"ChangedNote",
     App(1, WithNote("Ceramic", "P1")),
     App(1, WithNote("Semi-metallic", "P1")),
     {0, 0, 1, 0},
     {"C0<0"}},
    {"PartNumberAndQualifierBothChangedAreAddedAndRemoved",
     App(1, WithQual("w/ AC", "ABC123")),
     App(1, WithQual("w/o AC", "ABC999")),
     {1, 1, 0, 0},
     {"A0", "R0"}},
    {"OtherVehicleIsAddedAndRemoved",
     App(1, kCamryPads),
     App(1,
         "<BaseVehicle id=\"1002\"/><PartType id=\"1896\"/><Position "
         "id=\"22\"/><Qty>1</Qty><Part>ABC123</Part>"),
     {1, 1, 0, 0},
     {"A0", "R0"}},
    {"DuplicatesInTheOldFileCountEach",
     App(1, kCamryPads) + App(2, kCamryPads) + App(3, kCamryPads),
     App(1, kCamryPads),
     {0, 2, 0, 1},
     {"R1", "R2"}},
    {"DuplicatesInTheNewFileCountEach",
     App(1, kCamryPads),
     App(1, kCamryRotor) + App(2, kCamryPads) + App(3, kCamryPads),
     {2, 0, 0, 1},
     {"A0", "A2"}},
    {"SeveralChangesOfOneFitmentPairInFileOrder",
     App(1, Part("P1")) + App(2, Part("P2")),
     App(1, Part("P3")) + App(2, Part("P4")) + App(3, Part("P5")),
     {1, 0, 2, 0},
     {"C0<0", "C1<1", "A2"}},
    {"TextsCompareByContentNotPoolOrder",
     App(1, Part("P1")) + App(2, WithNote("n", "P2")),
     App(2, WithNote("n", "P2")) + App(1, Part("P1")),
     {0, 0, 0, 2},
     {}},
    {"ReorderedChildrenAreAnotherApplication",
     App(1, "<BaseVehicle id=\"1001\"/><BodyNumDoors id=\"2\"/><DriveType id=\"1\"/><Part>X</Part>"),
     App(1, "<BaseVehicle id=\"1001\"/><DriveType id=\"1\"/><BodyNumDoors id=\"2\"/><Part>X</Part>"),
     {1, 1, 0, 0},
     {"A0", "R0"}},
    {"EmptyOldFile", "", App(1, kCamryPads) + App(2, kCamryPads), {2, 0, 0, 0}, {"A0", "A1"}},
};

class ComparisonCases : public ::testing::TestWithParam<Case> {
  protected:
    // Both files must load without errors, so no case can pass merely because its XML was
    // rejected.
    void Load(const Case& c) {
        oldFile.Load(dir.Write("old.xml", Aces(c.oldApps)).string());
        newFile.Load(dir.Write("new.xml", Aces(c.newApps)).string());
        ASSERT_TRUE(oldFile.Errors().empty());
        ASSERT_TRUE(newFile.Errors().empty());
    }
    test::TempDir dir;
    DataProvider oldFile, newFile;
};

TEST_P(ComparisonCases, FindsTheDifferences) {
    const Case& c = GetParam();
    Load(c);
    // The third argument picks the thread count; the single-thread answer is the reference the
    // next test compares the two-thread one against.
    FileComparison comparison(oldFile, newFile, 1);
    EXPECT_EQ(comparison.Counts().Added, c.counts.Added);
    EXPECT_EQ(comparison.Counts().Removed, c.counts.Removed);
    EXPECT_EQ(comparison.Counts().Changed, c.counts.Changed);
    EXPECT_EQ(comparison.Counts().Unchanged, c.counts.Unchanged);
    EXPECT_THAT(Describe(comparison), ElementsAreArray(c.differences));
}

// The two-thread path gives exactly the single-thread answer.
TEST_P(ComparisonCases, BothCoresGiveTheSameAnswer) {
    Load(GetParam());
    FileComparison single(oldFile, newFile, 1), both(oldFile, newFile, 2);
    EXPECT_EQ(Describe(both), Describe(single));
    EXPECT_EQ(both.Counts().Unchanged, single.Counts().Unchanged);
}

// Each instance is named after its Case, e.g. Kinds/ComparisonCases.FindsTheDifferences/Added.
INSTANTIATE_TEST_SUITE_P(Kinds, ComparisonCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every new record is added, changed or unchanged, and every old one is removed, changed or
// unchanged. Reversing the files swaps added and removed but keeps the changes.
TEST(FileComparisonTest, CountsAddUpToBothFilesAndSwappingSwapsThem) {
    test::TempDir dir;
    DataProvider a, b;
    a.Load(dir.Write("a.xml",
                     Aces(App(1, kCamryPads) + App(2, kCamryRotor) + App(3, kCivicPads) + App(4, kCivicPads)))
               .string());
    b.Load(dir.Write("b.xml", Aces(App(1, kCamryRotor) + App(2, Part("ABC999")) + App(3, WithQual("x"))))
               .string());
    FileComparison ab(a, b), ba(b, a);
    const ComparisonCounts& c = ab.Counts();
    EXPECT_EQ(c.Added + c.Changed + c.Unchanged, b.Count());
    EXPECT_EQ(c.Removed + c.Changed + c.Unchanged, a.Count());
    EXPECT_EQ(ba.Counts().Added, c.Removed);
    EXPECT_EQ(ba.Counts().Removed, c.Added);
    EXPECT_EQ(ba.Counts().Changed, c.Changed);
}

// Sorting or filtering a file's grid does not change what it is compared as.
TEST(FileComparisonTest, ComparesWholeFilesWhateverTheirRowOrder) {
    test::TempDir dir;
    DataProvider a, b;
    a.Load(dir.Write("a.xml", Aces(App(1, kCamryPads) + App(2, kCamryRotor))).string());
    b.Load(dir.Write("b.xml", Aces(App(1, kCamryPads) + App(2, kCamryRotor) + App(3, kCivicPads))).string());
    // The match function and active filter leave only App 3 in b's grid. The comparison still
    // reads all three records: Apps 1 and 2 are unchanged and App 3, record 2, is added.
    b.SetMatchFunction([](const AppObject& r, int, const std::string&) { return r.Id() == 3; });
    b.GetFilter().AddCondition(1, "x");
    b.GetFilter().SetActive(true);
    ASSERT_EQ(b.Count(), 1);
    FileComparison comparison(a, b);
    EXPECT_THAT(Describe(comparison), ElementsAre("A2"));
    EXPECT_EQ(comparison.Counts().Unchanged, 2);
}

// Records 0 and 1 differ only in id and action, so their hashes and fingerprints agree. Record 2
// has another vehicle and part and hashes differently.
TEST(FileComparisonTest, ContentHashIgnoresIdActionAndRefAndFollowsTheFingerprint) {
    test::TempDir dir;
    DataProvider p;
    p.Load(
        dir.Write("p.xml", Aces(App(1, kCamryPads) + App(2, kCamryPads, "D") + App(3, kCivicPads))).string());
    const auto& pool = p.Pool();
    EXPECT_EQ(RecordContentHash(p.GetRecord(0), pool), RecordContentHash(p.GetRecord(1), pool));
    EXPECT_NE(RecordContentHash(p.GetRecord(0), pool), RecordContentHash(p.GetRecord(2), pool));
    EXPECT_EQ(p.GetRecord(0).Fingerprint(pool), p.GetRecord(1).Fingerprint(pool));
}

// The change texts and the exported rows, decoded through the fixture databases.
class ComparisonViewTest : public ::testing::Test {
  protected:
    // Both DataProviders are built with &db, so their cells decode through the same opened VCdb
    // and PCdb.
    void SetUp() override {
        SetMissingValueFormat("<%d>");
        db.OpenVCdb(test::FixtureDatabase("vcdb"));
        db.OpenPCdb(test::FixtureDatabase("pcdb"));
    }
    void Load(const std::string& oldApps, const std::string& newApps) {
        oldFile.Load(dir.Write("old.xml", Aces(oldApps)).string());
        newFile.Load(dir.Write("new.xml", Aces(newApps)).string());
        comparison = std::make_unique<FileComparison>(oldFile, newFile);
    }
    // The last visible column with a matching heading wins; a missing heading fails the
    // expectation, naming the heading.
    std::vector<std::string> Column(GridSource& grid, const std::string& heading) {
        std::vector<std::string> cells;
        int col = -1;
        for (int c : grid.VisibleColumns())
            if (grid.Heading(c) == heading) col = c;
        EXPECT_NE(col, -1) << heading;
        for (int r = 0; r < grid.RowCount(); ++r) cells.push_back(grid.CellText(r, col));
        return cells;
    }

    test::TempDir dir;
    ReferenceDatabases db;
    DataProvider oldFile{&db}, newFile{&db};
    std::unique_ptr<FileComparison> comparison;
};

// Old 1 pairs with new 5 on part number, old 2 with new 6 on qualifier, and old 4 with new 8 on
// quantity. New 7 has no partner and is added, and old 3, the rotor, is removed. New records come
// first in file order, then removed ones.
TEST_F(ComparisonViewTest, ChangeTextsNameTheDifferingColumnsAsShown) {
    Load(App(1, Part("ABC123")) + App(2, WithQual("w/ AC")) + App(3, kCamryRotor) + App(4, Part("Q1", "1")),
         App(5, Part("ABC124")) + App(6, WithQual("w/o AC")) + App(7, kCivicPads) + App(8, Part("Q1", "4")));
    ViewController oldView(oldFile, db), newView(newFile, db);
    ComparisonGridSource grid(*comparison, oldFile, oldView, newFile, newView);
    EXPECT_EQ(grid.Heading(grid.VisibleColumns().front()), "Change");
    EXPECT_THAT(Column(grid, "Change"), ElementsAre("Changed: Part Number ABC123 \xE2\x86\x92 ABC124",
                                                    "Changed: Qualifiers w/ AC \xE2\x86\x92 w/o AC", "Added",
                                                    "Changed: Per Car 1 \xE2\x86\x92 4", "Removed"));
    // Each row is decoded through its own file: the removed rotor comes from the old one.
    EXPECT_THAT(Column(grid, "Part Number"), ElementsAre("ABC124", "ABC123", "ABC200", "Q1", "R-55"));
    EXPECT_THAT(Column(grid, "App"), ElementsAre("5", "6", "7", "8", "3"));
    EXPECT_THAT(Column(grid, "Part Type"),
                ElementsAre("Disc Brake Pad Set", "Disc Brake Pad Set", "Disc Brake Pad Set",
                            "Disc Brake Pad Set", "Disc Brake Rotor"));
}

// The note and the quantity both differ, so their texts are joined with a semicolon, and the note
// that is now absent reads (none).
TEST_F(ComparisonViewTest, AnEmptySideReadsNoneAndSeveralColumnsAreJoined) {
    Load(App(1, WithNote("n1", "P1")),
         App(1,
             "<BaseVehicle id=\"1001\"/><PartType id=\"1896\"/><Position id=\"22\"/>"
             "<Qty>3</Qty><Part>P1</Part>"));
    ViewController oldView(oldFile, db), newView(newFile, db);
    ComparisonGridSource grid(*comparison, oldFile, oldView, newFile, newView);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.CellText(0, 0), "Changed: Notes n1 \xE2\x86\x92 (none); Per Car 1 \xE2\x86\x92 3");
}

}  // namespace
}  // namespace orrindale

namespace orrindale {
namespace {

// The comparison shown in the old file's grid: the new file's rows, then the removed ones.
TEST_F(ComparisonViewTest, DisplayShowsTheNewRowsAndTheRemovedOnesInTheOpenFilesGrid) {
    // The display is opened over a sorted grid. After it closes, the file is found sorted again
    // with App 3 first.
    Load(App(1, Part("ABC123")) + App(2, kCamryRotor) + App(3, kCivicPads),
         App(5, kCivicPads) + App(6, Part("ABC124")) + App(7, "<BaseVehicle id=\"1004\"/><Part>P9</Part>"));
    ViewController view(oldFile, db);
    oldFile.SetSortColumns({SortColumn{1, true}});
    oldFile.Sort();
    const auto before = view.ColumnCount();
    {
        // While display exists, the old file's grid shows a Change column appended last, with new
        // rows first and then removed ones. Here one of each kind occurs: App 7 added, App 2's
        // rotor removed, and App 6 changed from App 1.
        ComparisonDisplay display(oldFile, view, oldFile, newFile, *comparison);
        // The literal is split after the escape because a hex escape would otherwise swallow the
        // digit 1 that follows.
        EXPECT_EQ(display.Summary(),
                  "+1 \xE2\x88\x92"
                  "1 ~1");
        ASSERT_EQ(view.ColumnCount(), before + 1);
        const int change = view.ColumnCount();
        EXPECT_EQ(view.GetColumnHeading(change), "Change");
        std::vector<std::string> rows;
        for (int r = 0; r < view.RowCount(); ++r)
            rows.push_back(view.GetCellText(r, 1) + " " +
                           view.GetCellText(r, view.ColumnOfElement(ek::Part)) + " " +
                           view.GetCellText(r, change));
        EXPECT_THAT(rows, ElementsAre("5 ABC200 ", "6 ABC124 Changed: Part Number ABC123 \xE2\x86\x92 ABC124",
                                      "7 P9 Added", "2 R-55 Removed"));
        // Grid record 3 is the removed rotor appended after the new rows, while record 2 is a
        // new-file row.
        EXPECT_TRUE(display.IsRemoved(oldFile.GetRecord(3)));
        EXPECT_FALSE(display.IsRemoved(oldFile.GetRecord(2)));

        // Filter and sort by the Change column like by any other.
        oldFile.GetFilter().AddCondition(change, "ed");
        oldFile.GetFilter().SetActive(true);
        ASSERT_EQ(oldFile.Count(), 3);
        oldFile.SetSortColumns({SortColumn{change, false}});
        oldFile.Sort();
        EXPECT_EQ(view.GetCellText(0, change), "Added");
        EXPECT_EQ(view.GetCellText(2, change), "Removed");
        EXPECT_TRUE(view.ColumnHasData(change));
    }
    // Closed: the file's own rows in the order they had, without the Change column.
    EXPECT_EQ(view.ColumnCount(), before);
    EXPECT_FALSE(oldFile.GetFilter().Active());
    ASSERT_EQ(oldFile.Count(), 3);
    EXPECT_EQ(view.GetCellText(0, 1), "3");
    EXPECT_TRUE(oldFile.Sorted());
}

// Each file has its own header brand, so a row showing BOLD proves it was read through the old
// file and not through the grid's file.
TEST_F(ComparisonViewTest, RecordsOfTheOtherFileAreReadThroughIt) {
    oldFile.Load(
        dir.Write("old.xml", "<ACES version=\"4.2\"><Header><BrandAAIAID>BOLD</BrandAAIAID></Header>" +
                                 App(1, Part("ONLY-OLD")) + "</ACES>")
            .string());
    newFile.Load(
        dir.Write("new.xml", "<ACES version=\"4.2\"><Header><BrandAAIAID>BNEW</BrandAAIAID></Header>" +
                                 App(2, WithNote("only new", "X-1")) + "</ACES>")
            .string());
    FileComparison comparison(oldFile, newFile);
    // Shown in the new file's grid this time (the compared file swapped).
    ViewController view(newFile, db);
    ComparisonDisplay display(newFile, view, oldFile, newFile, comparison);
    ASSERT_EQ(view.RowCount(), 2);
    const int brand = view.ColumnOfElement(ek::BrandAAIAID), part = view.ColumnOfElement(ek::Part);
    EXPECT_EQ(view.GetCellText(0, part) + " " + view.GetCellText(0, brand), "X-1 BNEW");
    EXPECT_EQ(view.GetCellText(1, part) + " " + view.GetCellText(1, brand), "ONLY-OLD BOLD");
    // The removed row's fingerprint is the old record's, computed against the old file's pool.
    EXPECT_EQ(view.GetFingerprint(1), oldFile.GetRecord(0).Fingerprint(oldFile.Pool()));
}

}  // namespace
}  // namespace orrindale
