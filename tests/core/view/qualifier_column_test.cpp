/*
 * Tests how the Text column shows qualifiers in each of the three layouts, before and after a Qdb
 * reference database is opened. It also checks that opening a database of another kind as a Qdb
 * throws InvalidDatabaseError and leaves no Qdb connected.
 */
#include <gtest/gtest.h>

#include "core/aces/aces_test_util.h"
#include "core/aces/data_provider.h"
#include "core/refdb/reference_databases.h"
#include "core/view/view_controller.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

// The Qdb fixture has 1 "w/ AC" and 3 "<p1 type="num"/> to <p2 type="num"/> lbs GVW".
TEST(QualifierColumnTest, AQualifierWithoutTextShowsTheQdbTextWithItsParameters) {
    test::TempDir dir;
    ReferenceDatabases databases;
    DataProvider file(&databases);
    test::LoadXml(
        file, dir,
        test::Aces("<App id=\"1\"><Qual id=\"3\"><param value=\"6000\" uom=\"lbs\"/><param value=\"8500\"/>"
                   "<text></text></Qual><Qual id=\"1\"><text>w/ A/C</text></Qual><Part>P</Part></App>"
                   "<App id=\"2\"><Qual id=\"77\"/><Qual id=\"1\"/><Part>P</Part></App>"));
    for (int layout : {ViewConfig::kStandard, ViewConfig::kSeparate, ViewConfig::kReport}) {
        SCOPED_TRACE(layout);
        ViewController view(file, databases, layout);
        const int col = view.ColumnOfElement(ek::Text);
        ASSERT_GT(col, 0);
        // Without a Qdb only the file's own texts show.
        EXPECT_EQ(view.GetCellText(0, col), "w/ A/C");
        EXPECT_EQ(view.GetCellText(1, col), "");
        // The view is built before the Qdb opens, yet the same cells now show Qdb texts. Qualifier
        // 3 has empty text, so the Qdb template is filled: p1 becomes "6000 lbs" (value plus uom),
        // and p2 becomes "8500" followed by the template's own " lbs GVW". Then "; " joins
        // qualifier 1's own file text.
        databases.OpenQdb(test::FixtureDatabase("qdb"));
        EXPECT_EQ(view.GetCellText(0, col), "6000 lbs to 8500 lbs GVW; w/ A/C");
        // A qualifier the Qdb does not have shows nothing of its own.
        EXPECT_EQ(view.GetCellText(1, col), "w/ AC");
        // Closing the Qdb makes the next layout start from the no-Qdb state again.
        databases.CloseQdb();
    }
}

TEST(QualifierColumnTest, OpeningSomethingElseAsQdbIsRefused) {
    ReferenceDatabases databases;
    try {
        databases.OpenQdb(test::FixtureDatabase("pcdb"));
        FAIL() << "a PCdb was taken for a Qdb";
    } catch (const InvalidDatabaseError& e) {
        EXPECT_STREQ(e.what(), "This is not a valid Qdb Access Database.");
    }
    EXPECT_FALSE(databases.QdbConnected());
    // Opening a second Qdb replaces the first, as each version date read afterwards shows.
    databases.OpenQdb(test::FixtureDatabase("qdb2026"));
    EXPECT_EQ(FormatVersionDate(databases.GetQdbVersionDate()), "2026-01-30");
    databases.OpenQdb(test::FixtureDatabase("qdb"));
    EXPECT_EQ(FormatVersionDate(databases.GetQdbVersionDate()), "2015-06-25");
}

}  // namespace
}  // namespace orrindale
