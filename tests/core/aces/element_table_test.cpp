/*
 * Checks the fixed element table that maps each integer code to an element name and a table name,
 * the predicates that sort codes into the text, text-valued and item sets, and the alias list that
 * reads some element names as existing element kinds. Each test indexes ElementTable or calls a
 * predicate directly, so the table is held to exactly the values listed here.
 */
#include "core/aces/element_table.h"

#include <gtest/gtest.h>

#include <map>

namespace orrindale {
namespace {

// Codes with no element, such as 0, 92 and 96, give empty names; many elements have no table name,
// and the table name can differ from the element name, as code 28 gives EngineMfr with table Mfr.
TEST(ElementTable, NamesAndTablesOfSelectedCodes) {
    struct Case {
        int code;
        const char* name;
        const char* table;
    } cases[] = {
        {0, "", ""},
        {1, "ACES", ""},
        {2, "App", ""},
        {9, "BaseVehicle", "BaseVehicle"},
        {28, "EngineMfr", "Mfr"},
        {54, "PartType", "Parts"},
        {56, "Position", "Positions"},
        {74, "TransElecControlled", "ElecControlled"},
        {85, "ValvesPerEngine", "Valves"},
        {89, "Years", ""},
        {91, "ref", ""},
        {92, "", ""},
        {96, "", ""},
        {97, "EquipmentBase", "EquipmentBase"},
        {98, "EquipmentModel", "EquipmentModel"},
        {99, "Mfr", "Mfr"},
        {101, "EngineBoreStroke", "EngineBoreStroke"},
        {102, "SubBrandAAIAID", ""},
        {128, "Description", ""},
    };
    // SCOPED_TRACE tags each failure with the code, so a failing row in the case list can be
    // found.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ElementTable[c.code].elementName, c.name);
        EXPECT_EQ(ElementTable[c.code].tableName, c.table);
    }
}

TEST(ElementTable, ItemAndTextSets) {
    // The text set is exactly these codes; Years, ProductionYears, NonDiagramAsset and a
    // qualifier's param are text-valued but built from attributes, not in the text set.
    for (int code = 0; code < 256; ++code) {
        // Every code from 0 to 255 is checked, so a code wrongly added to either set fails as well
        // as one left out.
        bool text = code == 6 || code == 7 || code == 8 || code == 16 || code == 20 || code == 49 ||
                    code == 51 || code == 53 || code == 59 || code == 73 || code == 102;
        EXPECT_EQ(IsTextCode(code), text) << code;
        // The text-valued set is the text set plus four more codes: 52, 89, 100 and 103.
        EXPECT_EQ(IsTextValued(code), text || code == 52 || code == 89 || code == 100 || code == 103) << code;
    }
    // Unlike the text sets, item membership is checked only for the codes listed in these two
    // loops.
    for (int code : {2,  4,  16, 18, 20, 23, 25, 30, 49, 51, 52,  53,  54,  60,
                     65, 72, 77, 79, 85, 87, 89, 97, 98, 99, 100, 101, 102, 103})
        EXPECT_TRUE(IsItemCode(code)) << code;
    for (int code : {0,  1,  3,  17, 21, 22,  24,  31,  39,  48,  55,  63,  71, 78,
                     86, 90, 91, 95, 96, 104, 105, 106, 108, 109, 110, 128, 200})
        EXPECT_FALSE(IsItemCode(code)) << code;
}

TEST(ElementTable, NamesOfAces50AreReadAsTheElementsTheyReplace) {
    std::map<std::string_view, ElementKind> aliases;
    // A name listed twice keeps its last code, and operator[] on a name missing from the list
    // inserts and returns a default-constructed ElementKind.
    for (const ElementAlias& alias : ElementAliases) aliases[alias.name] = alias.code;
    EXPECT_EQ(aliases["PartTerminology"], ek::PartType);
    EXPECT_EQ(aliases["PartNumber"], ek::Part);
    EXPECT_EQ(aliases["BrandID"], ek::BrandAAIAID);
    EXPECT_EQ(aliases["VCdbPublicationDate"], ek::VcdbVersionDate);
}

}  // namespace
}  // namespace orrindale
