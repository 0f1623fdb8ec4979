/*
 * Tests ControllerGridSource, the adapter that hands a ViewController's decoded rows to
 * ExportAppGrid. It exports a two-application file as a workbook and reads the workbook back.
 * Saved widths passed to the source, delete rows marked by RowIsRed, and fingerprints must all
 * survive into the sheet.
 */
#include "core/export/controller_grid_source.h"

#include <gtest/gtest.h>

#include "core/export/export_app_grid.h"
#include "core/refdb/lookup_value.h"
#include "core/refdb/reference_databases.h"
#include "core/view/view_controller.h"
#include "export_test_support.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

// Fixtures are .mdb files in the fixtures directory under the binary directory.
std::string Fixture(const std::string& name) {
    return (test::BinaryDir() / "fixtures" / (name + ".mdb")).string();
}

// The main grid's export from the command line: the controller's rows through the adapter.
TEST(ControllerGridSourceTest, ExportsTheDecodedViewWithDeleteRowsRedAndFingerprints) {
    SetMissingValueFormat("<%d>");
    ReferenceDatabases db;
    db.OpenVCdb(Fixture("vcdb"));
    db.OpenPCdb(Fixture("pcdb"));
    test::TempDir dir;
    auto file =
        dir.Write("f.xml", R"(<ACES version="4.2"><Header><DocumentTitle>Brakes</DocumentTitle></Header>
<App action="A" id="1" ref="R1, R2"><BaseVehicle id="1001"/><Part>P-1</Part></App>
<App action="D" id="2"><BaseVehicle id="1002"/><Part>P-2</Part></App>
</ACES>)");
    DataProvider provider(&db);
    provider.Load(file.string());
    ViewController controller(provider, db);
    // Saved widths are keyed by heading text.
    ControllerGridSource grid(controller, {{"Make", 120}, {"Model", 0}});

    // Columns are numbered 1 to ColumnCount, and all of them are visible.
    std::vector<int> all;
    for (int col = 1; col <= controller.ColumnCount(); ++col) all.push_back(col);
    EXPECT_EQ(grid.VisibleColumns(), all);
    const int make = controller.ColumnOfElement(ek::Make);
    const int model = controller.ColumnOfElement(ek::Model);
    EXPECT_EQ(grid.Heading(make), "Make");
    EXPECT_EQ(grid.Width(make), 120);
    EXPECT_EQ(grid.Width(model), ControllerGridSource::kDefaultWidth);  // a saved width of 0 reads as unset
    EXPECT_FALSE(grid.RowIsRed(0));
    EXPECT_TRUE(grid.RowIsRed(1));
    EXPECT_EQ(grid.Fingerprint(1), controller.GetFingerprint(1));

    // With the fingerprint included, it takes sheet column 0, so controller column numbers match
    // sheet columns from 1. SetSeparateRefs splits "R1, R2" into one row per ref, giving the
    // heading, R1, R2 and the delete row.
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(OutputFormat::Workbook);
    exporter.SetIncludeFingerprint(true);
    exporter.SetSeparateRefs(true);
    exporter.SetDocumentTitle(provider.DocumentTitle());
    auto out = dir.path() / "out.xlsx";
    ASSERT_TRUE(exporter.Write(out.string()));

    auto book = test::ReadXlsx(out);
    ASSERT_EQ(book.RowCount(), 4);  // heading, R1, R2, the delete row
    EXPECT_EQ(book.Text(0, 0), "AppFingerprint");
    EXPECT_EQ(book.Text(1, 0), controller.GetFingerprint(0));
    EXPECT_EQ(book.Text(1, make), controller.GetCellText(0, make));
    EXPECT_EQ(book.Text(1, make), "Ford");
    EXPECT_EQ(book.ColumnPixels(make), 120);
    const int ref = controller.ColumnOfElement(ek::Ref);
    EXPECT_EQ(book.Text(1, ref), "R1");
    EXPECT_EQ(book.Text(2, ref), "R2");
    // Sheet row 3 is App 2, the delete action, and its font colour differs from the add row's.
    EXPECT_EQ(book.Text(3, 1), "2");
    EXPECT_EQ(book.FontColour(3, 1), "FFFF0000");
    EXPECT_NE(book.FontColour(1, 1), "FFFF0000");
    EXPECT_EQ(book.core["dc:title"], "Brakes");
}

}  // namespace
}  // namespace orrindale
