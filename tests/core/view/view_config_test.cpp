/*
 * Tests ViewConfig's column layouts for mode 0 (23 columns), mode 1 (70) and mode 2 (17, the only
 * mode that splits parts). For each mode it checks heading names, the column each element kind
 * lands in, text placed before and after attribute values, the split kind, and the set of columns
 * a kind spans. It also checks that an unknown mode throws and that switching modes rebuilds the
 * layout without leftovers.
 */
#include "core/view/view_config.h"

#include <gtest/gtest.h>

namespace orrindale {
namespace {

// Column numbers start at 1. Column 0 and one past the end both give "<n undefined>". In mode 2,
// App has column 0, meaning it is not shown. Mode 1 gives EngineBase no single column, and its
// column 6 heading is "Liter".
TEST(ViewConfig, LayoutsOfTheThreeModes) {
    struct Case {
        int mode;
        int columns;
        const char* first;
        const char* last;
        int appColumn;
        int col6;
        const char* heading6;
    } cases[] = {
        {0, 23, "App", "Ref", 1, 6, "Engine"},
        {1, 70, "App", "Ref", 1, 0, "Liter"},
        {2, 17, "Make", "Action", 0, 4, "BodyType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        ViewConfig v(c.mode);
        EXPECT_EQ(v.ColumnCount(), c.columns);
        EXPECT_EQ(v.ColumnNames().size(), static_cast<std::size_t>(c.columns));
        EXPECT_EQ(v.GetColumnName(1), c.first);
        EXPECT_EQ(v.GetColumnName(c.columns), c.last);
        EXPECT_EQ(v.ColumnOfElement(ek::App), c.appColumn);
        EXPECT_EQ(v.ColumnOfElement(ek::EngineBase), c.col6);
        EXPECT_EQ(v.GetColumnName(6), c.heading6);
        EXPECT_EQ(v.GetColumnName(0), "<0 undefined>");
        EXPECT_EQ(v.GetColumnName(c.columns + 1), "<" + std::to_string(c.columns + 1) + " undefined>");
        EXPECT_EQ(v.SplitParts(), c.mode == 2);
    }
}

TEST(ViewConfig, FullHeadingLists) {
    std::vector<std::string> standard = {
        "App",         "Make",       "Years",        "Model",     "SubModel", "Engine",
        "Attributes",  "Qualifiers", "Notes",        "Part Type", "Position", "Per Car",
        "Brand",       "Sub Brand",  "Part Number",  "Mfr Label", "Order",    "Asset Name",
        "Asset Order", "Asset Ref",  "Other Assets", "Action",    "Ref"};
    EXPECT_EQ(ViewConfig(0).ColumnNames(), standard);
    std::vector<std::string> report = {"Make",      "Years",   "Model",      "Engine",      "SubModel",
                                       "BodyType",  "Region",  "Attributes", "Notes",       "Part Type",
                                       "Position",  "Per Car", "Brand",      "Part Number", "Mfr Label",
                                       "AssetName", "Action"};
    EXPECT_EQ(ViewConfig(2).ColumnNames(), report);
    // Codes are given both as plain numbers and as ek constants. Each named column must map back
    // to the same code, with no prefix or suffix words.
    ViewConfig separate(1);
    struct Col {
        int col;
        const char* name;
        ElementKind code;
    } cols[] = {{6, "Liter", 92},
                {10, "Cyl", 96},
                {11, "Aspiration", 4},
                {36, "Region", 64},
                {40, "TransControlType", 80},
                {43, "TransSpeeds", 83},
                {50, "WheelBase", 88},
                {51, "EngineBoreStroke", ek::EngineBoreStroke},
                {52, "Mfr", ek::Mfr},
                {53, "EquipmentModel", ek::EquipmentModel},
                {54, "ProductionYears", ek::ProductionYears},
                {55, "Qualifiers", 73},
                {60, "Brand", 16},
                {61, "Sub Brand", ek::SubBrandAAIAID},
                {62, "Part Number", 53},
                {68, "Other Assets", ek::NonDiagramAsset},
                {69, "Action", 90}};
    for (const auto& c : cols) {
        EXPECT_EQ(separate.GetColumnName(c.col), c.name);
        EXPECT_EQ(separate.ColumnOfElement(c.code), c.col) << c.name;
        EXPECT_EQ(separate.Item(c.code).Prefix + separate.Item(c.code).Suffix, "");
    }
}

// In mode 0 most attribute kinds go to column 7 with words around the value, e.g. kind 12 gets the
// suffix " Door". In mode 2, kinds 13 and 64 get their own columns with no words, while kind 12
// still gets " Door" in column 8. Column 0 marks a kind that is never shown. Equipment kinds reuse
// Make, Years and Model in modes 0 and 2, but Mfr gets its own column 52 in mode 1.
TEST(ViewConfig, AttributeWordsAndSplitKinds) {
    struct Case {
        int mode;
        ElementKind code;
        int column;
        int split;
        const char* prefix;
        const char* suffix;
    } cases[] = {
        {0, 12, 7, 2, "", " Door"},
        {0, 10, 7, 2, "", "\" Bed"},
        {0, 30, 7, 2, "VIN \"", "\""},
        {0, 57, 7, 2, "", "hp"},
        {0, 88, 7, 2, "", "\" Wheelbase"},
        {0, 62, 7, 2, "Rear ", " Spring"},
        {0, 13, 7, 2, "", ""},
        {0, 64, 7, 2, "", ""},
        {2, 13, 6, 0, "", ""},
        {2, 64, 7, 0, "", ""},
        {2, 12, 8, 2, "", " Door"},
        {2, 73, 9, 1, "", ""},
        {2, 51, 9, 1, "", ""},
        {0, 51, 9, 0, "", ""},
        {0, 18, 0, 0, "", ""},  // Country is never shown
        {1, 65, 0, 0, "", ""},  // nor RestraintType
        {0, 9, 0, 0, "", ""},
        // Equipment applications fill the vehicle columns, except in the separate layout.
        {0, ek::Mfr, 2, 0, "", ""},
        {0, ek::ProductionYears, 3, 0, "", ""},
        {0, ek::EquipmentModel, 4, 0, "", ""},
        {2, ek::Mfr, 1, 0, "", ""},
        {2, ek::EquipmentModel, 3, 0, "", ""},
        {1, ek::Mfr, 52, 0, "", ""},
        {0, ek::EngineBoreStroke, 7, 2, "Bore x Stroke ", ""},
        {2, ek::SubBrandAAIAID, 0, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.code));
        ElementPlacement item = ViewConfig(c.mode).GetItem(c.code);
        EXPECT_EQ(item.Column, c.column);
        EXPECT_EQ(item.SplitKind, c.split);
        EXPECT_EQ(item.Prefix, c.prefix);
        EXPECT_EQ(item.Suffix, c.suffix);
    }
}

// Sets the bit of each listed column. Set({0}) is the result for a kind with no column.
ColumnSet Set(std::initializer_list<int> columns) {
    ColumnSet s;
    for (int c : columns) s.set(static_cast<std::size_t>(c));
    return s;
}

// A vehicle or equipment kind can span several columns: BaseVehicle covers 2, 3, 4 in mode 0 but
// 1, 2, 3 in mode 2. EngineBlock fills only column 6 in mode 0 and five columns in mode 1.
TEST(ViewConfig, ColumnSets) {
    struct Case {
        int mode;
        ElementKind code;
        ColumnSet expected;
    } cases[] = {
        {0, ek::BaseVehicle, Set({2, 3, 4})},
        {1, ek::EngineBase, Set({6, 7, 8, 9, 10})},
        {0, ek::EngineBlock, Set({6})},
        {1, ek::EngineBlock, Set({6, 7, 8, 9, 10})},
        {1, ek::TransmissionBase, Set({40, 43, 44})},
        {0, ek::TransmissionBase, Set({7})},
        {2, ek::BaseVehicle, Set({1, 2, 3})},
        {0, ek::Country, Set({0})},
        {2, ek::App, Set({0})},
        {0, ek::Part, Set({15})},
        {0, ek::Asset, Set({1})},
        {1, ek::Asset, Set({1})},
        {2, ek::Asset, Set({0})},
        {0, ek::EquipmentBase, Set({2, 4, 7})},
        {1, ek::EquipmentBase, Set({49, 52, 53})},
        {2, ek::EquipmentBase, Set({1, 3, 8})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.code));
        EXPECT_EQ(ViewConfig(c.mode).GetColumnSet(c.code), c.expected);
    }
}

TEST(ViewConfig, UnknownModeKeepsTheLayoutAndRebuildsAreClean) {
    ViewConfig v(1);
    v.SetRemovePositionNA(true);
    // Modes 3 and -1 are both rejected.
    EXPECT_THROW(v.SetViewMode(3), UnknownViewModeError);
    try {
        v.SetViewMode(-1);
    } catch (const UnknownViewModeError& e) {
        EXPECT_STREQ(e.what(), "Unknown View Mode Selected");
    }
    // The failed calls left mode 1 and its 70 columns in place.
    EXPECT_EQ(v.ViewMode(), 1);
    EXPECT_EQ(v.ColumnCount(), 70);

    // Switching away and back must give the same names, columns and suffixes as a fresh mode 1.
    // Any entries left over from mode 0 would show up in that comparison.
    v.SetViewMode(0);
    v.SetViewMode(1);
    ViewConfig fresh(1);
    EXPECT_EQ(v.ColumnNames(), fresh.ColumnNames());
    for (int code = 0; code < kElementCount; ++code) {
        EXPECT_EQ(v.Item(code).Column, fresh.Item(code).Column) << code;
        EXPECT_EQ(v.Item(code).Suffix, fresh.Item(code).Suffix) << code;
    }
    // The RemovePositionNA flag survives both mode changes.
    EXPECT_TRUE(v.RemovePositionNA());
    EXPECT_THROW(ViewConfig bad(7), UnknownViewModeError);
}

}  // namespace
}  // namespace orrindale
