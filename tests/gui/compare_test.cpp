// File > Compare With…: the comparison shown in the main grid, and back.

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include "core/compare/comparison_display.h"
#include "core/view/view_controller.h"
#include "gui/dialogs/compare_dialog.h"
#include "gui/dialogs/filter_dialog.h"
#include "gui/window/app_grid_export.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/status_bar.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

// Builds one added application with quantity 1, part type 1684 and the given base vehicle and
// part. A Note element is written only when a note is given.
std::string App(int id, int baseVehicle, const std::string& part, const std::string& note = "") {
    return "<App action=\"A\" id=\"" + std::to_string(id) + "\"><BaseVehicle id=\"" +
           std::to_string(baseVehicle) + "\"/>" + (note.empty() ? "" : "<Note>" + note + "</Note>") +
           "<Qty>1</Qty><PartType id=\"1684\"/><Part>" + part + "</Part></App>\n";
}

class CompareTest : public WindowTest {
  protected:
    void SetUp() override {
        // The old file holds apps 1 to 3 with parts P1 to P3. The new file keeps the first two
        // base vehicles under new ids 11 and 12, changes the second part to P2X, and replaces the
        // third with another base vehicle and P4. That gives one unchanged, one changed, one added
        // and one removed row, paired although their ids differ.
        oldFile = dir.Write("old.xml",
                            AcesDocument(App(1, 118815, "P1") + App(2, 119902, "P2") + App(3, 116991, "P3")));
        newFile = dir.Write(
            "new.xml", AcesDocument(App(11, 118815, "P1") + App(12, 119902, "P2X") + App(14, 139837, "P4")));
    }

    // Runs File > Compare With… on file; the compare dialog is swapped first when asked.
    void Compare(const std::filesystem::path& file, bool swap = false) {
        // The queued name answers the file chooser that the compare command asks.
        dialogs.openFileNames.push_back(Q(file));
        // The first handler drives the compare dialog. A second modal, the other file's load, may
        // not appear, so only at least one modal is required.
        int modals = WithModal([&] { Trigger("alCompareWith"); },
                               {[&](QWidget* modal) {
                                    auto* dialog = qobject_cast<CompareDialog*>(modal);
                                    ASSERT_NE(dialog, nullptr);
                                    if (swap) dialog->findChild<QPushButton*>("btnSwap")->click();
                                    dialog->findChild<QPushButton*>("btnOK")->click();
                                },
                                // The other file's load, which closes by itself when it is quick
                                // enough to be seen at all.
                                [](QWidget*) {}});
        EXPECT_GE(modals, 1);
    }

    // Returns the grid's texts for one column, top to bottom, as std::string for direct
    // comparison.
    std::vector<std::string> Rows(const char* heading) {
        std::vector<std::string> texts;
        for (const QString& t : ColumnTexts(Column(heading))) texts.push_back(t.toStdString());
        return texts;
    }

    std::filesystem::path oldFile, newFile;
};

TEST_F(CompareTest, ShowsTheNewFilesRowsWithTheirChangeAndTheRemovedOnesStruckThrough) {
    Open();
    ASSERT_TRUE(Load(oldFile));
    EXPECT_FALSE(Enabled("alCloseComparison"));
    Compare(newFile);
    ASSERT_NE(window->Comparison(), nullptr);

    const std::string arrow = " \xE2\x86\x92 ";
    // Matched rows come first in new-file order, then added rows, then the old file's removed rows
    // at the end. A changed row names the column and its old and new text joined by arrow.
    EXPECT_EQ(Rows("Change"),
              (std::vector<std::string>{"", "Changed: Part Number P2" + arrow + "P2X", "Added", "Removed"}));
    EXPECT_EQ(Rows("Part Number"), (std::vector<std::string>{"P1", "P2X", "P4", "P3"}));
    EXPECT_EQ(Rows("App"), (std::vector<std::string>{"11", "12", "14", "3"}));
    // The Change column is shown first, and so exported first.
    EXPECT_EQ(window->Grid()->horizontalHeader()->logicalIndex(0), Column("Change"));
    MainGridSource exported(window->Grid(), window->Controller());
    EXPECT_EQ(exported.Heading(exported.VisibleColumns().front()), "Change");

    GridModel* model = window->Model();
    // Only the removed row, at index 3, is struck: its font has strike-out and its text uses the
    // removed colour, while the added row has no font role at all.
    EXPECT_TRUE(model->IsStruckRow(3));
    EXPECT_FALSE(model->IsStruckRow(2));
    QModelIndex removed = model->index(3, Column("Part Number"));
    EXPECT_TRUE(model->data(removed, Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_EQ(model->data(removed, Qt::ForegroundRole).value<QBrush>().color(), GridModel::kRemovedColor);
    EXPECT_FALSE(model->data(model->index(2, 0), Qt::FontRole).isValid());

    QLabel* panel = window->ComparisonPanel();
    EXPECT_FALSE(panel->isHidden());
    // The panel counts added, removed and changed rows, one of each here.
    EXPECT_EQ(panel->text().toStdString(),
              " +1 \xE2\x88\x92"
              "1 ~1");
    EXPECT_EQ(window->Status()->PanelText(0).toStdString(), " 4 Rows");
    EXPECT_TRUE(Enabled("alCloseComparison"));
    // The detail and pivot commands are disabled while a comparison is shown.
    EXPECT_FALSE(Enabled("alShowDetails"));
    EXPECT_FALSE(Enabled("alPivotReport"));
    EXPECT_EQ(window->windowTitle().toStdString(), "Orrindale - old.xml" + arrow + "new.xml");

    // Closing the comparison returns to the loaded file's own rows and removes the extra Change
    // column, so the model again has exactly the controller's column count.
    Trigger("alCloseComparison");
    EXPECT_EQ(window->Comparison(), nullptr);
    EXPECT_EQ(Rows("Part Number"), (std::vector<std::string>{"P1", "P2", "P3"}));
    EXPECT_EQ(window->Controller().Config().ExtraColumn(), 0);
    EXPECT_EQ(window->Model()->columnCount(), window->Controller().ColumnCount());
    EXPECT_FALSE(model->IsStruckRow(2));
    EXPECT_TRUE(panel->isHidden());
    EXPECT_TRUE(Enabled("alShowDetails"));
    EXPECT_EQ(window->windowTitle().toStdString(), "Orrindale - old.xml");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CompareTest, SwappedTheOpenFileIsTheNewOneAndFiltersWorkOnTheChangeColumn) {
    Open();
    ASSERT_TRUE(Load(newFile));
    // Swapping in the dialog makes the open file the new side, so the result matches comparing the
    // old file with the new one.
    Compare(oldFile, true);
    ASSERT_NE(window->Comparison(), nullptr);
    EXPECT_EQ(Rows("Part Number"), (std::vector<std::string>{"P1", "P2X", "P4", "P3"}));
    EXPECT_EQ(Rows("Change")[2], "Added");

    // The filter command works on the Change column as on any other.
    int modals = WithModal([&] { Trigger("alFilter"); }, {[&](QWidget* modal) {
                               auto* dialog = qobject_cast<FilterDialog*>(modal);
                               ASSERT_NE(dialog, nullptr);
                               auto* columns = dialog->findChild<QComboBox*>("cboColumn");
                               columns->setCurrentIndex(columns->findText("Change"));
                               dialog->findChild<QComboBox*>("cboValue")->setEditText("Removed");
                               dialog->findChild<QPushButton*>("btnOK")->click();
                           }});
    EXPECT_EQ(modals, 1);
    // Only the removed row is left, and it stays struck at its new index 0.
    EXPECT_EQ(Rows("Part Number"), (std::vector<std::string>{"P3"}));
    EXPECT_TRUE(window->Model()->IsStruckRow(0));
    EXPECT_EQ(window->Status()->PanelText(0).toStdString(), " 1 Rows Filtered");
    // Closing the comparison ends its filter too.
    Trigger("alCloseComparison");
    EXPECT_EQ(Rows("Part Number"), (std::vector<std::string>{"P1", "P2X", "P4"}));
    EXPECT_FALSE(window->Action("alFilter")->isChecked());
}

TEST_F(CompareTest, CancellingTheDialogComparesNothingAndANewLoadEndsTheComparison) {
    Open();
    ASSERT_TRUE(Load(oldFile));
    dialogs.openFileNames.push_back(Q(newFile));
    WithModal([&] { Trigger("alCompareWith"); },
              {[](QWidget* modal) { modal->findChild<QPushButton*>("btnCancel")->click(); }});
    EXPECT_EQ(window->Comparison(), nullptr);
    EXPECT_EQ(window->Model()->rowCount(), 3);

    Compare(newFile);
    ASSERT_NE(window->Comparison(), nullptr);
    // Loading another file ends the comparison and removes its column and panel.
    ASSERT_TRUE(Load(SampleXml()));
    EXPECT_EQ(window->Comparison(), nullptr);
    EXPECT_EQ(window->Model()->rowCount(), 65);
    EXPECT_EQ(window->Controller().Config().ExtraColumn(), 0);
    EXPECT_EQ(window->Model()->columnCount(), window->Controller().ColumnCount());
    EXPECT_TRUE(window->ComparisonPanel()->isHidden());
}

TEST_F(CompareTest, AnUnreadableOtherFileIsReportedAndTheGridStays) {
    Open();
    ASSERT_TRUE(Load(oldFile));
    const auto missing = dir.path() / "missing.xml";
    dialogs.openFileNames.push_back(Q(missing));
    // The dialog is confirmed, the missing file cannot be loaded, and its path must appear in the
    // single message shown. The no-op handler accepts a second modal if one opens.
    WithModal([&] { Trigger("alCompareWith"); },
              {[](QWidget* modal) { modal->findChild<QPushButton*>("btnOK")->click(); }, [](QWidget*) {}});
    EXPECT_EQ(window->Comparison(), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_NE(dialogs.messages[0].text.toStdString().find(missing.string()), std::string::npos);
    EXPECT_EQ(window->Model()->rowCount(), 3);
}

}  // namespace
}  // namespace orrindale::gui::test
