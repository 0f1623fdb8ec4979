/*
 * Tests SortDefinition, which keeps two lists of headings. Available stays in alphabetical order,
 * while Selected holds the sort columns in the user's order. Include and Exclude move entries
 * between the lists by position and return the position to select next. MoveUp, MoveDown and
 * ToggleDirection edit Selected. GetSortColumns turns Selected into (1-based column, descending)
 * pairs. StoreSort and RestoreSort convert to and from JSON, and the last test sends that JSON
 * through an AppSettings file and back.
 */
#include "core/view/sort_definition.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/settings/app_settings.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Column numbers come from this order, starting at 1: Make is 1 and Part Number is 6.
const std::vector<std::string> kHeadings = {"Make", "Model", "Year", "Part Type", "App", "Part Number"};

// The display text carries " (-)" for a descending entry.
std::vector<std::string> Texts(const std::vector<NamedSortColumn>& list) {
    std::vector<std::string> out;
    for (const auto& obj : list) out.push_back(obj.GetDisplayText());
    return out;
}

// Returns -1 for a name that is already selected or not a heading.
int IndexOfAvailable(const SortDefinition& def, const std::string& name) {
    const auto& list = def.Available();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].Name() == name) return static_cast<int>(i);
    }
    return -1;
}

// Includes the named columns one by one, in the order given.
SortDefinition WithSelected(const std::vector<std::string>& names) {
    // Names are included one at a time, since including several in one call reverses their order.
    SortDefinition def(kHeadings);
    for (const auto& name : names) def.Include({IndexOfAvailable(def, name)});
    return def;
}

// (column, descending) of each sort column.
std::vector<std::pair<int, bool>> Pairs(const SortColumns& columns) {
    std::vector<std::pair<int, bool>> out;
    for (const auto& c : columns) out.emplace_back(c.Column, c.Descending);
    return out;
}
using P = std::pair<int, bool>;

TEST(NamedSortColumnTest, DisplayTextShowsADescendingColumn) {
    NamedSortColumn make("Make", 3);
    EXPECT_EQ(make.GetDisplayText(), "Make");
    make.ToggleDirection();
    EXPECT_EQ(make.GetDisplayText(), "Make (-)");
    EXPECT_EQ(make.Name(), "Make");
    make.SetDescending(false);
    EXPECT_EQ(make.GetDisplayText(), "Make");
}

// "Part Number" precedes "Part Type" because 'N' < 'T'. Each entry keeps its heading's 1-based
// column.
TEST(SortDefinitionTest, CreateNumbersTheHeadingsFromOneAndListsThemAlphabetically) {
    SortDefinition def(kHeadings);
    std::vector<std::pair<std::string, int>> available;
    for (const auto& obj : def.Available()) {
        EXPECT_FALSE(obj.Descending());
        available.emplace_back(obj.Name(), obj.Column());
    }
    EXPECT_THAT(
        available,
        ElementsAre(std::pair<std::string, int>{"App", 5}, std::pair<std::string, int>{"Make", 1},
                    std::pair<std::string, int>{"Model", 2}, std::pair<std::string, int>{"Part Number", 6},
                    std::pair<std::string, int>{"Part Type", 4}, std::pair<std::string, int>{"Year", 3}));
    EXPECT_TRUE(def.Selected().empty());
    EXPECT_FALSE(def.FreezeColumns());
    EXPECT_TRUE(def.GetSortColumns().empty());
}

// Make sits at index 1 and Model at index 2 in Available, yet Selected gets Model first. Make also
// leaves Available.
TEST(SortDefinitionTest, EntriesIncludedTogetherArriveInReverseListOrder) {
    SortDefinition def(kHeadings);
    const int make = IndexOfAvailable(def, "Make");
    const int model = IndexOfAvailable(def, "Model");
    ASSERT_LT(make, model);
    def.Include({make, model});
    EXPECT_THAT(Texts(def.Selected()), ElementsAre("Model", "Make"));
    EXPECT_THAT(Pairs(def.GetSortColumns()), ElementsAre(P{2, false}, P{1, false}));
    EXPECT_EQ(IndexOfAvailable(def, "Make"), -1);
}

TEST(SortDefinitionTest, GetSortColumnsFollowsTheSelectedOrderAndDirections) {
    SortDefinition def = WithSelected({"Year", "Make", "App"});
    // Year at position 0 becomes descending, then swaps with Make.
    EXPECT_TRUE(def.ToggleDirection(0));
    EXPECT_TRUE(def.MoveDown(0));  // Make, Year (-), App
    EXPECT_THAT(Texts(def.Selected()), ElementsAre("Make", "Year (-)", "App"));
    // The pairs use column numbers, not positions: Make 1, Year 3, App 5.
    EXPECT_THAT(Pairs(def.GetSortColumns()), ElementsAre(P{1, false}, P{3, true}, P{5, false}));

    EXPECT_TRUE(def.MoveUp(2));
    EXPECT_THAT(Texts(def.Selected()), ElementsAre("Make", "App", "Year (-)"));

    // Moves past either end, a negative index and a position past the end all return false. None
    // of them alter Selected.
    EXPECT_FALSE(def.MoveUp(0));
    EXPECT_FALSE(def.MoveDown(2));
    EXPECT_FALSE(def.MoveDown(-1));
    EXPECT_FALSE(def.ToggleDirection(3));
    EXPECT_THAT(Texts(def.Selected()), ElementsAre("Make", "App", "Year (-)"));
}

// Excluded entries return to their alphabetical places in Available. Year keeps its descending
// flag there, and again when it is included once more.
TEST(SortDefinitionTest, ExcludedColumnsReturnInOrderAndKeepTheirDirection) {
    SortDefinition def = WithSelected({"Year", "Make"});
    def.ToggleDirection(0);
    def.Exclude({0, 1});
    EXPECT_TRUE(def.Selected().empty());
    EXPECT_THAT(Texts(def.Available()),
                ElementsAre("App", "Make", "Model", "Part Number", "Part Type", "Year (-)"));
    def.Include({IndexOfAvailable(def, "Year")});
    EXPECT_THAT(Texts(def.Selected()), ElementsAre("Year (-)"));
}

// Which entry the dialog selects in the list the entries left.
struct NextSelectionCase {
    // Names included one by one to build Selected.
    std::vector<std::string> selected;  // before
    std::vector<int> excluded;          // positions in Selected
    int expected;
};

// Selection rules: take the smallest chosen position in what remains, or the last entry if that
// position is past the end, or -1 if the list is empty. With only out-of-range positions nothing
// moves and 0 is returned. For example, excluding {1} from Make, Model, Year leaves Make, Year and
// selects 1, Year.
TEST(SortDefinitionTest, ExcludeAnswersTheEntryToSelectNext) {
    const NextSelectionCase cases[] = {
        {{"Make", "Model", "Year"}, {1}, 1},         // the entry that took the first one's place
        {{"Make", "Model", "Year"}, {2}, 1},         // past the end: the last entry
        {{"Make", "Model", "Year"}, {2, 0}, 0},      // the first chosen position, whatever the order given
        {{"Make", "Model", "Year"}, {}, 0},          // nothing chosen: the first entry
        {{"Make", "Model", "Year"}, {0, 1, 2}, -1},  // list empty
        {{"Make", "Model", "Year"}, {7, -1}, 0},     // out of range: nothing moves
    };
    for (const auto& c : cases) {
        SortDefinition def = WithSelected(c.selected);
        EXPECT_EQ(def.Exclude(c.excluded), c.expected) << ::testing::PrintToString(c.excluded);
        // Whatever was moved, the two lists together always hold all six headings.
        EXPECT_EQ(def.Available().size() + def.Selected().size(), kHeadings.size());
    }
    SortDefinition def(kHeadings);
    // Year is the last of six available entries. Taking it leaves five, so position 5 is past the
    // end and 4 is returned.
    EXPECT_EQ(def.Include({5}), 4);  // the last available entry went: select the new last one
    // The repeated position is taken once, and App is appended after Year.
    EXPECT_EQ(def.Include({0, 0, 0}), 0);
    EXPECT_THAT(Texts(def.Selected()), ElementsAre("Year", "App"));
}

// Columns are written in Selected order. An ascending column stores "Asc": true and a descending
// one false. An empty definition stores an empty array and freeze false.
TEST(SortDefinitionTest, StoreWritesNameColumnAndDirectionInSortOrder) {
    SortDefinition def = WithSelected({"Part Type", "Make"});
    def.ToggleDirection(1);
    def.SetFreezeColumns(true);
    EXPECT_EQ(def.StoreSort(), json::parse(R"({"Cols": [{"Name": "Part Type", "Col": 4, "Asc": true},
                                                       {"Name": "Make", "Col": 1, "Asc": false}],
                                              "freeze": true})"));
    EXPECT_EQ(SortDefinition(kHeadings).StoreSort(), json::parse(R"({"Cols": [], "freeze": false})"));
}

// Restoring a saved sort into a definition that may already have sort columns.
struct RestoreCase {
    const char* name;
    std::vector<std::string> selectedBefore;
    const char* saved;
    std::vector<std::string> expectedSelected;  // display texts
    bool expectedFreeze;
};

// Headings match by name ignoring case, and Col is ignored. An Asc that is missing or not a
// boolean restores descending. Non-objects, non-string names and repeated names are skipped.
// "Part_Type" does not match "Part Type", because the underscore differs from the space.
TEST(SortDefinitionTest, RestoreFollowsTheSavedSortAsFarAsTheLayoutAllows) {
    const RestoreCase cases[] = {
        {"in saved order with directions and freeze",
         {},
         R"({"Cols": [{"Name": "Year", "Col": 3, "Asc": false}, {"Name": "Make", "Col": 1, "Asc": true}],
             "freeze": true})",
         {"Year (-)", "Make"},
         true},
        {"headings match ignoring case",
         {},
         R"({"Cols": [{"Name": "PART TYPE", "Asc": true}, {"Name": "model", "Asc": true}]})",
         {"Part Type", "Model"},
         false},
        {"columns the layout lacks are skipped",
         {},
         R"({"Cols": [{"Name": "Engine Base", "Asc": true}, {"Name": "App", "Asc": true},
                      {"Name": "Part_Type", "Asc": true}], "freeze": true})",
         {"App"},
         true},
        {"column numbers are not used",
         {},
         R"({"Cols": [{"Name": "Make", "Col": 99, "Asc": true}]})",
         {"Make"},
         false},
        {"a missing Asc restores descending, a missing freeze unfrozen",
         {},
         R"({"Cols": [{"Name": "Make"}, {"Name": "Year", "Asc": "yes"}]})",
         {"Make (-)", "Year (-)"},
         false},
        {"the current sort columns are dropped first",
         {"App", "Model", "Year"},
         R"({"Cols": [{"Name": "Year", "Asc": true}]})",
         {"Year"},
         false},
        {"a column named twice is taken once",
         {},
         R"({"Cols": [{"Name": "Make", "Asc": true}, {"Name": "make", "Asc": false}]})",
         {"Make"},
         false},
        {"unusable elements are skipped",
         {},
         R"({"Cols": [7, {"Name": 5, "Asc": true}, {"Asc": true}, {"Name": "Model", "Asc": true}],
             "freeze": 1})",
         {"Model"},
         false},
        {"Cols that is not an array restores no columns",
         {"Make"},
         R"({"Cols": {"Name": "Make"}, "freeze": true})",
         {},
         true},
        {"an object without Cols restores no columns", {"Make"}, R"({})", {}, false},
        {"anything but an object restores no columns", {"Make"}, R"([{"Name": "Make"}])", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SortDefinition def = WithSelected(c.selectedBefore);
        // Freeze is set before each restore, so an expected false shows that RestoreSort reset it
        // from a missing or non-boolean value. A non-array Cols still lets freeze be read.
        def.SetFreezeColumns(true);
        def.RestoreSort(json::parse(c.saved));
        EXPECT_THAT(Texts(def.Selected()), ElementsAreArray(c.expectedSelected));
        EXPECT_EQ(def.FreezeColumns(), c.expectedFreeze);
        EXPECT_EQ(def.Available().size() + def.Selected().size(), kHeadings.size());
        // The check uses plain std::string order, which these headings follow.
        for (std::size_t i = 1; i < def.Available().size(); ++i) {
            EXPECT_LE(def.Available()[i - 1].Name(), def.Available()[i].Name()) << "Available stays in order";
        }
    }
}

// Store, keep in the settings, start again, restore: the same sort comes back.
TEST(SortDefinitionTest, AStoredSortComesBackThroughTheSettingsFile) {
    test::TempDir dir;
    SortDefinition def = WithSelected({"Part Number", "Year", "Make"});
    def.ToggleDirection(1);
    def.SetFreezeColumns(true);
    {
        // The inner scope ends this AppSettings after Save, so the second one must read the sort
        // back from the file.
        AppSettings settings(dir.path().string());
        settings.SetSavedSort(false, def.StoreSort());
        settings.Save();
    }
    AppSettings settings(dir.path().string());
    auto saved = settings.GetSavedSort(false);
    ASSERT_TRUE(saved.has_value());
    // Only the slot chosen by false was written, so the true slot stays empty.
    EXPECT_EQ(settings.GetSavedSort(true), std::nullopt);

    SortDefinition restored(kHeadings);
    restored.RestoreSort(*saved);
    EXPECT_EQ(restored.Selected(), def.Selected());
    EXPECT_EQ(restored.Available(), def.Available());
    EXPECT_TRUE(restored.FreezeColumns());
    // The saved order and Year's direction both return: Part Number 6, Year 3 descending, Make 1.
    EXPECT_THAT(Pairs(restored.GetSortColumns()), ElementsAre(P{6, false}, P{3, true}, P{1, false}));
}

}  // namespace
}  // namespace orrindale
