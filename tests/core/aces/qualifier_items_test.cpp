/*
 * Checks that loading an App keeps, for each Qual, its id and its param items in document order,
 * each param's fields packed into one string, and then its text. It also checks that a record's
 * fingerprint ignores qualifier ids and params but not the text. Records are loaded through
 * DataProvider and shown as item lines by the test helpers LoadXml and DescribeItems.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/aces/aces_test_util.h"
#include "core/aces/data_provider.h"
#include "core/aces/qualifier_text.h"

namespace orrindale {
namespace {

using ::testing::ElementsAre;

// A qualifier is kept with its id and its parameters in order, then its text.
TEST(QualifierItemsTest, TheReaderKeepsEachQualifiersIdAndOrderedParameters) {
    test::TempDir dir;
    DataProvider p;
    test::LoadXml(
        p, dir,
        test::Aces(
            "<App id=\"1\"><BaseVehicle id=\"5\"/>"
            "<Qual id=\"3\"><param value=\"6000\" uom=\"lbs\"/><param value=\"8500\" uom=\"lbs\" "
            "altvalue=\"3855\" altuom=\"kg\"/><text>6000 to 8500 lbs GVW</text></Qual>"
            "<Qual id=\"1\"><text>w/ AC</text></Qual><Qual id=\"2\"><param value=\"305\"/><text/></Qual>"
            "<Qty>1</Qty><Part>P</Part></App>"));
    ASSERT_EQ(p.Count(), 1);
    // Packed param fields are joined by 0x1F, and empty trailing fields are dropped, so 305 shows
    // alone. An empty text element still gives a text item. The literal is split after the second
    // \x1F because a hex escape takes every following hex digit, and \x1F3855 would be read as one
    // escape.
    EXPECT_THAT(test::DescribeItems(p, p.GetRecord(0)),
                ElementsAre("App 1", "BaseVehicle 5", "Qual 3", "param (6000\x1Flbs)",
                            "param (8500\x1Flbs\x1F"
                            "3855\x1Fkg)",
                            "text (6000 to 8500 lbs GVW)", "Qual 1", "text (w/ AC)", "Qual 2", "param (305)",
                            "text ()", "Qty (1)", "Part (P)"));
}

// The fingerprint of a record stays what it was before qualifier ids and parameters were kept.
TEST(QualifierItemsTest, TheFingerprintLeavesQualifierIdsAndParametersOut) {
    test::TempDir dir;
    DataProvider p;
    test::LoadXml(
        p, dir,
        test::Aces(
            "<App id=\"1\"><Qual id=\"3\"><param value=\"1\"/><text>t</text></Qual><Part>P</Part></App>"
            "<App id=\"2\"><Qual id=\"4\"><param value=\"2\"/><text>t</text></Qual><Part>P</Part></App>"
            "<App id=\"3\"><Qual id=\"4\"><param value=\"2\"/><text>u</text></Qual><Part>P</Part></App>"));
    // Records 0 and 1 differ only in qualifier id and param value and give the same fingerprint;
    // records 1 and 2 differ only in text, and theirs differ.
    EXPECT_EQ(p.GetRecord(0).Fingerprint(p.Pool()), p.GetRecord(1).Fingerprint(p.Pool()));
    EXPECT_NE(p.GetRecord(1).Fingerprint(p.Pool()), p.GetRecord(2).Fingerprint(p.Pool()));
}

}  // namespace
}  // namespace orrindale
