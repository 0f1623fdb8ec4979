/*
 * Exercises the sort and filter dialogs, first the sort dialog on its own and then both through
 * the main window's commands on a loaded sample. Small helpers read and select list entries by
 * text and look up named child widgets, recording a failure when a name is missing. The window
 * tests open each dialog as a modal through WithModal and drive its named controls. They then
 * check the grid's rows, column order, frozen columns, header icons, status panels and the sort
 * stored in the settings. Filter tests compare row counts with counts taken from the grid before
 * filtering.
 */
#include <algorithm>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "core/settings/app_settings.h"
#include "core/view/view_controller.h"
#include "gui/dialogs/filter_dialog.h"
#include "gui/dialogs/sort_dialog.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/status_bar.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

// Texts of all list entries, in list order.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
    return items;
}

// Selects exactly the entries whose text is in texts; an empty list leaves nothing selected.
void Choose(QListWidget* list, const QStringList& texts) {
    list->clearSelection();
    for (int i = 0; i < list->count(); ++i)
        if (texts.contains(list->item(i)->text())) list->item(i)->setSelected(true);
}

template <class T>
T* Child(QWidget* parent, const char* name) {
    // Records a non-fatal failure naming the missing child, then returns whatever was found.
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// ---- The sort dialog on its own

class SortDialogTest : public ::testing::Test {
  protected:
    SortDialogTest() {
        // The dialog starts from five column names, with none sorted.
        dialog.SetDefinition(SortDefinition({"App", "Make", "Years", "Model", "Part Number"}));
    }
    QListWidget* Available() { return Child<QListWidget>(&dialog, "lstAvailable"); }
    QListWidget* Sorted() { return Child<QListWidget>(&dialog, "lstSelected"); }
    bool Enabled(const char* name) { return Child<QWidget>(&dialog, name)->isEnabled(); }

    SortDialog dialog;
};

TEST_F(SortDialogTest, EntriesChosenTogetherArriveInTheReverseOfTheirListOrder) {
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Set Sort Columns");
    // The available list is shown in alphabetical order, not in the order given.
    EXPECT_EQ(Items(Available()).join(',').toStdString(), "App,Make,Model,Part Number,Years");
    EXPECT_FALSE(Child<QPushButton>(&dialog, "btnOK")->isEnabled());
    EXPECT_FALSE(Enabled("btnExclude"));
    EXPECT_FALSE(Enabled("chkFreeze"));
    Choose(Available(), {"Make", "Model"});
    // Make and Model are included together and arrive in the sorted list as Model, Make, the
    // reverse of their list order.
    dialog.Include();
    EXPECT_EQ(Items(Sorted()).join(',').toStdString(), "Model,Make");
    EXPECT_EQ(Items(Available()).join(',').toStdString(), "App,Part Number,Years");
    // Focus and selection stay in the list the entries came from, at the first chosen place.
    EXPECT_EQ(Available()->currentRow(), 1);
    EXPECT_TRUE(Available()->item(1)->isSelected());
    // The change enables OK and the freeze option, and Changed() reports it.
    EXPECT_TRUE(Child<QPushButton>(&dialog, "btnOK")->isEnabled());
    EXPECT_TRUE(dialog.Changed());
    EXPECT_TRUE(Enabled("chkFreeze"));
}

TEST_F(SortDialogTest, UpDownAndDirectionNeedExactlyOneSortedEntry) {
    Choose(Available(), {"Make"});
    dialog.Include();
    Choose(Available(), {"Years"});
    dialog.Include();
    Choose(Sorted(), {});
    // With no sorted entry chosen, moving and direction are disabled. With the top entry chosen,
    // Up stays disabled while Down and Toggle are enabled.
    EXPECT_FALSE(Enabled("btnMoveUp"));
    EXPECT_FALSE(Enabled("btnToggle"));
    Choose(Sorted(), {"Make"});
    EXPECT_FALSE(Enabled("btnMoveUp"));
    EXPECT_TRUE(Enabled("btnMoveDown"));
    EXPECT_TRUE(Enabled("btnToggle"));
    Child<QToolButton>(&dialog, "btnToggle")->click();
    // Toggle marks a descending entry with " (-)" after its name.
    EXPECT_EQ(Items(Sorted()).join(',').toStdString(), "Make (-),Years");
    Child<QToolButton>(&dialog, "btnMoveDown")->click();
    EXPECT_EQ(Items(Sorted()).join(',').toStdString(), "Years,Make (-)");
    // The moved entry stays current at its new place, where Down is disabled because it is last.
    EXPECT_EQ(Sorted()->currentRow(), 1);
    EXPECT_FALSE(Enabled("btnMoveDown"));
    EXPECT_TRUE(Enabled("btnMoveUp"));
    Choose(Sorted(), {"Years", "Make (-)"});
    // Two chosen entries disable Toggle again.
    EXPECT_FALSE(Enabled("btnToggle"));
    // Back in the unsorted list under its plain name, its direction kept for later.
    Choose(Sorted(), {"Make (-)"});
    dialog.Exclude();
    EXPECT_TRUE(Items(Available()).contains("Make"));
    Choose(Available(), {"Make"});
    dialog.Include();
    EXPECT_EQ(Items(Sorted()).join(',').toStdString(), "Years,Make (-)");
}

// ---- Sorting through the window

class SortTest : public WindowTest {
  protected:
    void SetUp() override {
        // Each window test starts with the window open and the sample file loaded.
        Open();
        ASSERT_TRUE(Load(SampleXml()));
    }
};

TEST_F(SortTest, MoveSortColumnsInGridPutsThemAfterTheFirstColumnAndFreezesThem) {
    int make = Column("Make");
    int years = Column("Years");
    int modals = WithModal([&] { Trigger("alDefineSort"); }, {[&](QWidget* modal) {
                               auto* dialog = qobject_cast<SortDialog*>(modal);
                               ASSERT_NE(dialog, nullptr);
                               Choose(Child<QListWidget>(dialog, "lstAvailable"), {"Make"});
                               dialog->Include();
                               Choose(Child<QListWidget>(dialog, "lstAvailable"), {"Years"});
                               dialog->Include();
                               Child<QCheckBox>(dialog, "chkFreeze")->click();
                               Child<QPushButton>(dialog, "btnOK")->click();
                           }});
    ASSERT_EQ(modals, 1);
    GridView* grid = window->Grid();
    QHeaderView* header = grid->horizontalHeader();
    // With freezing on, the sort columns move to just after the first column, in sort order. The
    // frozen count covers the first column plus both sort columns, and the frozen view shows only
    // those three.
    EXPECT_EQ(header->visualIndex(make), 1);
    EXPECT_EQ(header->visualIndex(years), 2);
    EXPECT_EQ(header->visualIndex(0), 0);
    EXPECT_EQ(grid->FrozenColumns(), 3);
    for (int c = 0; c < window->Model()->columnCount(); ++c)
        EXPECT_EQ(grid->FrozenView()->isColumnHidden(c), c != 0 && c != make && c != years) << c;
    // Sorted columns carry a header icon; the first, unsorted column has none.
    EXPECT_FALSE(window->Model()->headerData(make, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_FALSE(window->Model()->headerData(years, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_TRUE(window->Model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
    // Rows are in Make order, then Years.
    QStringList makes = ColumnTexts(make);
    for (int r = 1; r < makes.size(); ++r)
        EXPECT_LE(makes[r - 1].compare(makes[r], Qt::CaseInsensitive), 0) << r;
    EXPECT_EQ(window->Status()->PanelText(3).toStdString(), "");

    // Sorting again without columns returns to file order, positions and one frozen column.
    WithModal([&] { Trigger("alDefineSort"); }, {[&](QWidget* modal) {
                  auto* dialog = qobject_cast<SortDialog*>(modal);
                  ASSERT_NE(dialog, nullptr);
                  QListWidget* sorted = Child<QListWidget>(dialog, "lstSelected");
                  for (int i = 0; i < sorted->count(); ++i) sorted->item(i)->setSelected(true);
                  dialog->Exclude();
                  Child<QPushButton>(dialog, "btnOK")->click();
              }});
    // Each column goes back to its own place, and the first cells show ids 1 and 13 in file order.
    EXPECT_EQ(header->visualIndex(make), make);
    EXPECT_EQ(grid->FrozenColumns(), 1);
    EXPECT_TRUE(window->Model()->headerData(make, Qt::Horizontal, Qt::DecorationRole).isNull());
    EXPECT_EQ(window->Model()->CellText(0, 0).toStdString(), "1");
    EXPECT_EQ(window->Model()->CellText(12, 0).toStdString(), "13");
}

TEST_F(SortTest, AStoredSortIsKeptWhenTheDialogIsCancelledAndRestoresLater) {
    WithModal([&] { Trigger("alDefineSort"); }, {[&](QWidget* modal) {
                  auto* dialog = qobject_cast<SortDialog*>(modal);
                  ASSERT_NE(dialog, nullptr);
                  // Store and Restore start disabled. After storing, Store turns off and Restore
                  // turns on.
                  QAction* store = dialog->findChild<QAction*>("mnuStore");
                  QAction* restore = dialog->findChild<QAction*>("mnuRestore");
                  EXPECT_FALSE(store->isEnabled());
                  EXPECT_FALSE(restore->isEnabled());
                  Choose(Child<QListWidget>(dialog, "lstAvailable"), {"Make"});
                  dialog->Include();
                  Choose(Child<QListWidget>(dialog, "lstSelected"), {"Make"});
                  dialog->Toggle();
                  Child<QCheckBox>(dialog, "chkFreeze")->click();
                  ASSERT_TRUE(store->isEnabled());
                  store->trigger();
                  EXPECT_FALSE(store->isEnabled());
                  EXPECT_TRUE(restore->isEnabled());
                  Child<QPushButton>(dialog, "btnCancel")->click();
              }});
    // The stored sort is already in the settings although the dialog was cancelled; it records the
    // column name, the ascending flag and the freeze option.
    std::optional<nlohmann::json> saved = window->Settings().GetSavedSort(false);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ((*saved)["Cols"][0]["Name"], "Make");
    EXPECT_EQ((*saved)["Cols"][0]["Asc"], false);
    EXPECT_EQ((*saved)["freeze"], true);
    EXPECT_EQ(window->Grid()->FrozenColumns(), 1) << "a cancelled dialog sorts nothing";

    // After a restart the stored sort is restored in the dialog.
    window->close();
    // Destroying and reopening the window shows that the stored sort comes from the settings, not
    // from the old window.
    window.reset();
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    WithModal([&] { Trigger("alDefineSort"); }, {[&](QWidget* modal) {
                  auto* dialog = qobject_cast<SortDialog*>(modal);
                  ASSERT_NE(dialog, nullptr);
                  EXPECT_EQ(Child<QListWidget>(dialog, "lstSelected")->count(), 0);
                  QAction* restore = dialog->findChild<QAction*>("mnuRestore");
                  ASSERT_TRUE(restore->isEnabled());
                  restore->trigger();
                  EXPECT_EQ(Items(Child<QListWidget>(dialog, "lstSelected")).join(',').toStdString(),
                            "Make (-)");
                  EXPECT_TRUE(Child<QCheckBox>(dialog, "chkFreeze")->isChecked());
                  EXPECT_TRUE(Child<QPushButton>(dialog, "btnOK")->isEnabled());
                  Child<QPushButton>(dialog, "btnOK")->click();
              }});
    // Freezing with one sort column gives two frozen columns, and Make now runs in descending
    // order without regard to case.
    EXPECT_EQ(window->Grid()->FrozenColumns(), 2);
    QStringList makes = ColumnTexts(Column("Make"));
    for (int r = 1; r < makes.size(); ++r)
        EXPECT_GE(makes[r - 1].compare(makes[r], Qt::CaseInsensitive), 0) << r;
}

// ---- Filtering

class FilterTest : public WindowTest {
  protected:
    void SetUp() override {
        Open();
        ASSERT_TRUE(Load(SampleXml()));
    }

    // Runs a filter command; the dialog gets column and value (a cancelled dialog when empty).
    void RunFilter(const char* command, const QString& column, const QString& value) {
        // An empty column name rejects the dialog instead of filling it; exactly one modal is
        // expected either way.
        int modals = WithModal([&] { Trigger(command); }, {[&](QWidget* modal) {
                                   auto* dialog = qobject_cast<FilterDialog*>(modal);
                                   ASSERT_NE(dialog, nullptr);
                                   if (column.isEmpty()) {
                                       dialog->reject();
                                       return;
                                   }
                                   auto* columns = Child<QComboBox>(dialog, "cboColumn");
                                   columns->setCurrentIndex(columns->findText(column));
                                   auto* values = Child<QComboBox>(dialog, "cboValue");
                                   values->setEditText(value);
                                   Child<QPushButton>(dialog, "btnOK")->click();
                               }});
        EXPECT_EQ(modals, 1);
    }

    // Counts cells of one column that contain value without regard to case, used as the expected
    // count for a filter on the same text.
    int RowsWhere(int column, const QString& value) const {
        int n = 0;
        for (const QString& text : ColumnTexts(column)) n += text.contains(value, Qt::CaseInsensitive);
        return n;
    }
};

TEST_F(FilterTest, TheDialogOffersColumnsFromTheSecondAndGathersValuesOnDropDown) {
    FilterDialog dialog(window->Controller(), window.get());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Define Filter");
    auto* columns = Child<QComboBox>(&dialog, "cboColumn");
    auto* values = Child<QComboBox>(&dialog, "cboValue");
    auto* ok = Child<QPushButton>(&dialog, "btnOK");
    // The column list leaves out the first column, App, so it has one entry fewer than the model
    // and starts at Make.
    ASSERT_EQ(columns->count(), window->Model()->columnCount() - 1);
    EXPECT_EQ(columns->findText("App"), -1);
    EXPECT_EQ(columns->itemText(0).toStdString(), "Make");
    // Values and OK are disabled until a column is picked, and OK stays disabled until a value is
    // typed.
    EXPECT_FALSE(values->isEnabled());
    EXPECT_FALSE(ok->isEnabled());

    columns->setCurrentIndex(columns->findText("SubModel"));
    EXPECT_TRUE(values->isEnabled());
    EXPECT_FALSE(ok->isEnabled());
    values->setEditText("typed");
    // FillValues gathers the chosen column's distinct values. It keeps the typed text, offers "--
    // Empty --" for empty cells and hides its progress bar when done.
    dialog.FillValues();
    EXPECT_EQ(values->currentText().toStdString(), "typed") << "gathering values keeps the typed text";
    QStringList offered;
    for (int i = 0; i < values->count(); ++i) offered << values->itemText(i);
    EXPECT_TRUE(offered.contains("-- Empty --"));
    EXPECT_TRUE(offered.contains("LE"));
    EXPECT_FALSE(Child<QProgressBar>(&dialog, "imgWaiting")->isVisible());
    EXPECT_TRUE(ok->isEnabled());
    // The dialog reports the model column plus one, the numbering the controller uses for columns.
    EXPECT_EQ(dialog.Column(), Column("SubModel") + 1);
    EXPECT_EQ(dialog.Value().toStdString(), "typed");
}

TEST_F(FilterTest, TheValueListShowsEveryValueWhole) {
    FilterDialog dialog(window->Controller(), window.get());
    auto* columns = Child<QComboBox>(&dialog, "cboColumn");
    auto* values = Child<QComboBox>(&dialog, "cboValue");
    columns->setCurrentIndex(columns->findText("Notes"));
    dialog.FillValues();
    ASSERT_GT(values->count(), 1);
    const QFontMetrics metrics(values->view()->font());
    int widest = 0;
    for (int i = 0; i < values->count(); ++i) {
        // Each value's tool tip repeats its text, and the drop-down list is at least as wide as
        // the widest value, so none is cut off.
        EXPECT_EQ(values->itemData(i, Qt::ToolTipRole).toString(), values->itemText(i));
        widest = std::max(widest, metrics.horizontalAdvance(values->itemText(i)));
    }
    EXPECT_GE(values->view()->minimumWidth(), widest);
}

TEST_F(FilterTest, TwoFiltersNarrowTheRowsAndCancellingBringsBackTheEarlierOrder) {
    int make = Column("Make");
    int years = Column("Years");
    // The file order of the first column is kept to check that cancelling the filter restores it.
    QStringList before = ColumnTexts(0);
    int hondas = RowsWhere(make, "Honda");
    ASSERT_GT(hondas, 2);

    RunFilter("alFilter", "Make", "honda");
    EXPECT_EQ(window->Model()->rowCount(), hondas);
    EXPECT_EQ(RowsWhere(make, "Honda"), hondas);
    EXPECT_TRUE(window->Action("alFilter")->isChecked());
    EXPECT_EQ(window->Action("alFilter")->statusTip().toStdString(), "Cancel Filter");
    EXPECT_TRUE(Enabled("alAddFilter"));
    EXPECT_EQ(window->Status()->PanelText(0), RowCountText(hondas, true));

    // The year filter uses the first four characters of the first filtered row's Years cell, so at
    // least one Honda row matches it.
    QString year = window->Model()->CellText(0, years).left(4);
    int both = RowsWhere(years, year);
    RunFilter("alAddFilter", "Years", year);
    EXPECT_EQ(window->Model()->rowCount(), both);
    EXPECT_LT(both, hondas);
    EXPECT_EQ(RowsWhere(make, "Honda"), both);
    EXPECT_EQ(window->Status()->PanelText(0), RowCountText(both, true));

    // Triggering the checked filter action again cancels every filter, restores all 65 rows in
    // file order and disables Add Filter.
    Trigger("alFilter");
    EXPECT_FALSE(window->Action("alFilter")->isChecked());
    EXPECT_EQ(window->Action("alFilter")->statusTip().toStdString(), "Filter Applications");
    EXPECT_FALSE(Enabled("alAddFilter"));
    EXPECT_EQ(ColumnTexts(0), before);
    EXPECT_EQ(window->Status()->PanelText(0).toStdString(), " 65 Rows");
}

TEST_F(FilterTest, EmptyValueKeepsExactlyTheRowsWithAnEmptyCell) {
    int subModel = Column("SubModel");
    int empty = 0;
    // Counts empty SubModel cells before filtering; "-- Empty --" must keep exactly those rows.
    for (const QString& text : ColumnTexts(subModel)) empty += text.isEmpty();
    ASSERT_GT(empty, 0);
    RunFilter("alFilter", "SubModel", "-- Empty --");
    EXPECT_EQ(window->Model()->rowCount(), empty);
    for (const QString& text : ColumnTexts(subModel)) EXPECT_TRUE(text.isEmpty());
}

TEST_F(FilterTest, ACancelledDialogAddsNoFilter) {
    RunFilter("alFilter", QString(), QString());
    EXPECT_FALSE(window->Action("alFilter")->isChecked());
    EXPECT_EQ(window->Action("alFilter")->statusTip().toStdString(), "Filter Applications");
    EXPECT_FALSE(Enabled("alAddFilter"));
    EXPECT_EQ(window->Model()->rowCount(), 65);
}

TEST_F(FilterTest, AValueNoRowHoldsLeavesNoRowsAndTheFilterCanBeCancelled) {
    RunFilter("alFilter", "Make", "no such make");
    EXPECT_EQ(window->Model()->rowCount(), 0);
    EXPECT_TRUE(window->Action("alFilter")->isChecked());
    // A filter that leaves no rows stays active: its action is checked and enabled so it can be
    // cancelled, while Add Filter is disabled.
    EXPECT_TRUE(Enabled("alFilter"));
    EXPECT_FALSE(Enabled("alAddFilter"));
    EXPECT_EQ(window->Status()->PanelText(0).toStdString(), " 0 Rows Filtered");
    Trigger("alFilter");
    EXPECT_EQ(window->Model()->rowCount(), 65);
}

}  // namespace
}  // namespace orrindale::gui::test
