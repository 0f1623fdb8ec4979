/*
 * Checks the lookup value types on their own, with no database: the program-wide missing-value
 * format that every unfound value's text comes from, the text each kind builds from its fields
 * once marked found, and the kind-checked LookupCast. Because the format is global, the fixture
 * resets it around each test.
 */
#include "core/refdb/lookup_value.h"

#include <string>

#include <gtest/gtest.h>

namespace orrindale {
namespace {

// Every test starts and ends with the default missing-value format.
class LookupValueTest : public ::testing::Test {
  protected:
    void SetUp() override { SetMissingValueFormat(std::string(kDefaultMissingValueFormat)); }
    // Restoring it afterwards too means a test that changes the format leaves nothing behind for
    // later tests that do not use this fixture.
    void TearDown() override { SetMissingValueFormat(std::string(kDefaultMissingValueFormat)); }
};

TEST(FormatMissingValue, SubstitutesTheIdentifierAndNothingElse) {
    struct Case {
        const char* format;
        int id;
        const char* text;
    };
    // Only a plain %d is replaced, at every place it occurs ("%d/%d" with 5 gives "5/5"). A %%
    // becomes a single percent sign, and any other sequence, such as a width in %5d or a trailing
    // %, is copied as written.
    const Case cases[] = {
        {"<%d>", 1234, "<1234>"},
        {"<%d>", 0, "<0>"},
        {"%s%s%n", 7, "%s%s%n"},  // user text: never handed to a printf-style formatter
        {"%s %d %x", 7, "%s 7 %x"},
        {"%d/%d", 5, "5/5"},
        {"100%%", 3, "100%"},
        {"%%d", 3, "%d"},
        {"%", 3, "%"},
        {"id %", 3, "id %"},
        {"%5d", 3, "%5d"},
        {"", 3, ""},
        {"?%d", -12, "?-12"},
        {"%d", 2147483647, "2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatMissingValue(c.format, c.id), c.text) << c.format;
}

TEST_F(LookupValueTest, ProgramWideFormatDrivesEveryMissingText) {
    EXPECT_EQ(MissingValueFormat(), "<%d>");
    LookupBaseVehicle vehicle(15);
    EXPECT_EQ(vehicle.GetYearText(), "<15>");
    EXPECT_EQ(vehicle.GetText(), "<15>");

    // The vehicle made under "<%d>" now answers with the new format, so the missing text is
    // formatted when it is read, not when the value is made.
    SetMissingValueFormat("%s%s%n");
    LookupGeneric generic(42);
    EXPECT_EQ(generic.GetText(), "%s%s%n");
    EXPECT_EQ(vehicle.GetYearText(), "%s%s%n");

    SetMissingValueFormat("[%d?]");
    EXPECT_EQ(LookupValue(9).GetText(), "[9?]");
    EXPECT_EQ(MissingValueText(10), "[10?]");
}

TEST_F(LookupValueTest, GenericNameLosesTrailingBlanksOnly) {
    LookupGeneric value(3);
    // Leading blanks stay, while tabs and line breaks at the end are dropped just as trailing
    // spaces are.
    value.SetName("  Ford \t\r\n");
    EXPECT_EQ(value.Name(), "  Ford");
    EXPECT_EQ(value.GetText(), "<3>");  // not found yet
    value.SetFound(true);
    EXPECT_EQ(value.GetText(), "  Ford");
}

TEST_F(LookupValueTest, BaseVehicleTexts) {
    LookupBaseVehicle value(5001);
    value.SetYearID(2005);
    value.SetMakeID(54);
    value.SetModelID(1234);
    value.SetFound(true);
    EXPECT_EQ(value.GetYearText(), "2005");
    EXPECT_EQ(value.GetText(), "<2005;54;1234>");
}

TEST_F(LookupValueTest, EngineText) {
    struct Case {
        const char* liter;
        const char* cc;
        const char* cid;
        const char* block;
        const char* cylinders;
        const char* text;
    };
    // The pieces are joined in this order: liter plus "L", cc plus "cc", cid plus "cid", then the
    // block letter and the cylinder count. After trimming, a field that is empty or just "-" is
    // left out along with its suffix.
    const Case cases[] = {
        {"5.7", "5733", "350", "V", "8", "5.7L 5733cc 350cid V8"},
        {"5.7", "", "", "V", "8", "5.7L V8"},
        {"2.0", "-", " - ", "I", "4", "2.0L I4"},                          // "-" means none
        {"2.0 ", " 1998 ", "122  ", "I ", "4 ", "2.0L 1998cc 122cid I4"},  // trimming
        {"", "", "", "V", "6", "L V6"},                                    // "L " even without a liter
        {"1.6", "--", "", "H", "4", "1.6L --cc H4"},                       // only a lone "-" is dropped
    };
    for (const auto& c : cases) {
        LookupEngine value(1);
        value.SetLiter(c.liter);
        value.SetCC(c.cc);
        value.SetCID(c.cid);
        value.SetBlockType(c.block);
        value.SetCylinders(c.cylinders);
        value.SetFound(true);
        EXPECT_EQ(value.GetText(), c.text) << c.text;
        // The block text is the first character of the block type as it was set, so in the
        // trimming case "I " gives "I".
        EXPECT_EQ(value.GetBlockText(), std::string(c.block).substr(0, 1));
    }
}

TEST_F(LookupValueTest, MissingEngineShowsTheMissingTextAndEmptyFields) {
    LookupEngine value(99);
    EXPECT_EQ(value.GetText(), "<99>");
    // When the engine is not found, the block text is also the missing text rather than an empty
    // letter.
    EXPECT_EQ(value.GetBlockText(), "<99>");
    EXPECT_EQ(value.Liter(), "");
    EXPECT_EQ(value.CC(), "");
    EXPECT_EQ(value.CID(), "");
    EXPECT_EQ(value.Cylinders(), "");
}

TEST_F(LookupValueTest, TransmissionText) {
    LookupTrans value(7);
    EXPECT_EQ(value.GetText(), "<7>");
    value.SetNumSpeeds("4  ");
    value.SetControlTypeName("Automatic ");
    value.SetTypeName("Overdrive ");
    value.SetFound(true);
    EXPECT_EQ(value.GetText(), "4 Speed Automatic Overdrive");
}

TEST(LookupCast, ChecksTheKind) {
    LookupEngine engine(1);
    LookupValue* value = &engine;
    EXPECT_EQ(LookupCast<LookupEngine>(value), &engine);
    EXPECT_EQ(LookupCast<LookupGeneric>(value), nullptr);
    // A null pointer gives null instead of failing the kind check.
    EXPECT_EQ(LookupCast<LookupEngine>(static_cast<LookupValue*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace orrindale
