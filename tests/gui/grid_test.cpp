/*
 * Drives the main window's grid over the sample file and checks what the user sees: red deletion
 * rows, the frozen silver first column, Find with and without selected headings, Go To Line, word
 * wrap, the separate-columns and empty-column layouts, the row viewer and the Headers and About
 * windows. GridTest opens the window with the demo databases, loads the sample and keeps its grid
 * and model. Each test then triggers actions by name and answers input boxes through the scripted
 * dialog service. Grid rows count from 1 (CurrentDataRow, TopRow, BottomRow) while model rows
 * count from 0, so data row n is model row n - 1.
 */
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableWidget>

#include "core/view/view_controller.h"
#include "gui/dialogs/aux_dialogs.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/row_viewer.h"
#include "gui/window/status_bar.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

class GridTest : public WindowTest {
  protected:
    // Open must run before Load, which works on the window Open creates. A failed sample load is a
    // fatal failure in SetUp, so gtest skips the test body instead of running it with null grid
    // and model.
    void SetUp() override {
        Open();
        ASSERT_TRUE(Load(SampleXml()));
        grid = window->Grid();
        model = window->Model();
    }

    // Whether any pixel of a cell as painted is clearly red.
    bool PaintedRed(int row, int column) {
        // Grabbing the viewport checks the pixels actually painted, not just the model's colour.
        // Clipping the cell to the image keeps both loops inside the grab when the cell is partly
        // scrolled out.
        QImage image = grid->viewport()->grab().toImage();
        QRect cell = grid->visualRect(model->index(row, column)).intersected(image.rect());
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                QColor c = image.pixelColor(x, y);
                // One clearly red pixel is enough, so red text on a plain background is detected
                // even though most of the cell is background.
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90) return true;
            }
        return false;
    }

    // Clicks a column heading as the user does (with Ctrl to add to the selection).
    void ClickHeading(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QHeaderView* header = grid->horizontalHeader();
        // The column is first scrolled into view on the current row, so the section's viewport
        // position lies inside the header. CurrentDataRow is 1-based, hence the - 1.
        grid->scrollTo(model->index(grid->CurrentDataRow() - 1, column));
        // The click lands in the middle of the section, half its width past its left edge, at half
        // the header's height.
        int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, QPoint(x, header->height() / 2));
    }

    GridView* grid = nullptr;
    GridModel* model = nullptr;
};

TEST_F(GridTest, DeletionsAreDrawnInRedAndStayRedAfterScrolling) {
    int app = Column("App");
    int make = Column("Make");
    std::vector<int> red;
    // In the sample, rows whose App column reads 13, 22 or 36 are the deleted ones. The model must
    // flag exactly these and give them a red foreground. Every other row gets no foreground value
    // at all, so it keeps the grid's own colour.
    for (int r = 0; r < model->rowCount(); ++r) {
        bool deleted = model->CellText(r, app) == "13" || model->CellText(r, app) == "22" ||
                       model->CellText(r, app) == "36";
        EXPECT_EQ(model->IsDeleteRow(r), deleted) << "row " << r;
        QVariant brush = model->data(model->index(r, make), Qt::ForegroundRole);
        if (deleted) {
            red.push_back(r);
            EXPECT_EQ(brush.value<QBrush>().color(), QColor(Qt::red));
        } else {
            EXPECT_FALSE(brush.isValid()) << "row " << r << " keeps the grid's colour";
        }
    }
    ASSERT_EQ(red.size(), 3u);
    grid->SetCurrentDataRow(1);
    grid->scrollToTop();
    QCoreApplication::processEvents();
    // The row above the first deleted row is checked here and the row below after scrolling, so
    // red spilling onto a neighbour would fail one of the two checks.
    EXPECT_TRUE(PaintedRed(red[0], make));
    EXPECT_FALSE(PaintedRed(red[0] - 1, make));
    // After a round trip to the bottom and back, the first deleted row must be painted red again,
    // so repainting after scrolling keeps the colour on the right row.
    grid->scrollToBottom();
    QCoreApplication::processEvents();
    grid->scrollToTop();
    QCoreApplication::processEvents();
    EXPECT_TRUE(PaintedRed(red[0], make));
    EXPECT_FALSE(PaintedRed(red[0] + 1, make));
}

// The model gives column 0 a silver background and the other columns none. After a full scroll to
// the right, the frozen overlay stays visible at column 0's width and shows only column 0. Its
// vertical position also matches the main grid's.
TEST_F(GridTest, FirstColumnIsSilverAndStaysInPlaceWhenScrollingSideways) {
    EXPECT_EQ(model->data(model->index(3, 0), Qt::BackgroundRole).value<QBrush>().color(),
              QColor(192, 192, 192));
    EXPECT_FALSE(model->data(model->index(3, 1), Qt::BackgroundRole).isValid());
    QTableView* frozen = grid->FrozenView();
    EXPECT_EQ(grid->FrozenColumns(), 1);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    // This makes sure the grid really scrolled sideways; with no horizontal room the later checks
    // would prove nothing.
    ASSERT_GT(grid->horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), grid->columnWidth(0));
    EXPECT_FALSE(frozen->isColumnHidden(0));
    for (int c = 1; c < model->columnCount(); ++c) EXPECT_TRUE(frozen->isColumnHidden(c)) << c;
    EXPECT_EQ(frozen->verticalScrollBar()->value(), grid->verticalScrollBar()->value());
}

TEST_F(GridTest, FindSearchesFromTheRowAfterTheCurrentOneAndSaysWhenNothingIsFound) {
    int part = Column("Part Number");
    // A part number found in exactly one row.
    int unique = -1;
    QStringList parts = ColumnTexts(part);
    for (int r = 1; r < parts.size() && unique < 0; ++r) {
        int hits = 0;
        for (int s = 0; s < model->rowCount(); ++s)
            for (int c = 0; c < model->columnCount(); ++c)
                hits += model->CellText(s, c).contains(parts[r], Qt::CaseInsensitive);
        if (hits == 1) unique = r;
    }
    ASSERT_GT(unique, 0);
    // Lower-casing the needle means a later hit also proves that Find ignores case.
    QString needle = parts[unique].toLower();

    // The only match is in the current row: not found.
    grid->SetCurrentDataRow(unique + 1);
    dialogs.inputs.push_back(needle);
    Trigger("alFind");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              QStringLiteral("Text \"%1\" not found after current row.").arg(needle));
    EXPECT_EQ(grid->CurrentDataRow(), unique + 1);
    ASSERT_EQ(dialogs.inputRequests.size(), 1u);
    EXPECT_EQ(dialogs.inputRequests[0].title.toStdString(), "Find");
    EXPECT_EQ(dialogs.inputRequests[0].prompt.toStdString(), "Search for:");

    // From the row above, the match in the next row is found, ignoring case; a cancelled box
    // searches again for the last text.
    grid->SetCurrentDataRow(unique);
    dialogs.inputs.push_back(std::nullopt);
    Trigger("alFind");
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(grid->CurrentDataRow(), unique + 1);
    EXPECT_EQ(dialogs.inputRequests.back().text, needle);
}

TEST_F(GridTest, FindInSelectedColumnsLooksOnlyThereAndSaysSo) {
    int make = Column("Make");
    int model_ = Column("Model");
    int notes = Column("Notes");
    // A plain click selects Make, and Ctrl-click adds Model. That leaves exactly two selected
    // columns, and a selected heading gets a background in the header data.
    ClickHeading(make);
    ClickHeading(model_, Qt::ControlModifier);
    std::vector<bool> selected = grid->SelectedColumns();
    ASSERT_TRUE(selected[static_cast<std::size_t>(make)]);
    ASSERT_TRUE(selected[static_cast<std::size_t>(model_)]);
    EXPECT_EQ(std::count(selected.begin(), selected.end(), true), 2);
    EXPECT_TRUE(model->headerData(make, Qt::Horizontal, Qt::BackgroundRole).isValid());

    // "Ceramic" is in the Notes column only.
    ASSERT_TRUE(ColumnTexts(notes).join('|').contains("Ceramic"));
    // Starting at data row 1, the search only looks in Make and Model, so text found only in Notes
    // is reported with the "in selected columns" wording.
    grid->SetCurrentDataRow(1);
    dialogs.inputs.push_back(QStringLiteral("Ceramic"));
    Trigger("alFind");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(),
              "Text \"Ceramic\" not found after current row in selected columns.");

    // A model name is found in the Model column.
    QString wanted = model->CellText(10, model_);
    dialogs.inputs.push_back(wanted);
    Trigger("alFind");
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_GT(grid->CurrentDataRow(), 1);
    EXPECT_TRUE(model->CellText(grid->CurrentDataRow() - 1, model_).contains(wanted, Qt::CaseInsensitive));

    // Clicking the only selected heading again clears the selection.
    ClickHeading(make);
    ClickHeading(make);
    selected = grid->SelectedColumns();
    EXPECT_EQ(std::count(selected.begin(), selected.end(), true), 0);
}

// One Go To Line answer with the data row expected after it; an empty optional is a cancelled box.
struct GoToCase {
    std::optional<QString> answer;
    int expected;  // -1: the row stays
};

void PrintTo(const GoToCase& c, std::ostream* os) {
    *os << (c.answer ? "\"" + c.answer->toStdString() + "\"" : std::string("cancelled"));
}

std::string GoToCaseName(const ::testing::TestParamInfo<GoToCase>& info) {
    // Names are taken by parameter index, so this list needs exactly one name per case, in the
    // order of the Values below.
    static const char* const kNames[] = {"Zero", "AboveTheLast", "Forty", "NotANumber", "Cancelled"};
    return kNames[info.index];
}

class GoToLineTest : public GridTest, public ::testing::WithParamInterface<GoToCase> {};

// Starting at data row 10, the box offers "10". The answer is kept within the rows: "0" lands on
// row 1 and "9999" on row 65, the last sample row. Text that is not a number, or a cancel, leaves
// row 10. In every case the row ends up between the top and bottom shown rows, and no message box
// appears.
TEST_P(GoToLineTest, GoesToTheLineWithinTheRows) {
    grid->SetCurrentDataRow(10);
    dialogs.inputs.push_back(GetParam().answer);
    Trigger("alGoToLine");
    ASSERT_EQ(dialogs.inputRequests.size(), 1u);
    EXPECT_EQ(dialogs.inputRequests[0].title.toStdString(), "Go To Line Number");
    EXPECT_EQ(dialogs.inputRequests[0].prompt.toStdString(), "Line:");
    EXPECT_EQ(dialogs.inputRequests[0].text.toStdString(), "10");
    int expected = GetParam().expected < 0 ? 10 : GetParam().expected;
    EXPECT_EQ(grid->CurrentDataRow(), expected);
    EXPECT_GE(expected, grid->TopRow());
    EXPECT_LE(expected, grid->BottomRow());
    EXPECT_TRUE(dialogs.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, GoToLineTest,
                         ::testing::Values(GoToCase{QStringLiteral("0"), 1},
                                           GoToCase{QStringLiteral("9999"), 65},
                                           GoToCase{QStringLiteral("40"), 40},
                                           GoToCase{QStringLiteral("abc"), -1}, GoToCase{std::nullopt, -1}),
                         GoToCaseName);

TEST_F(GridTest, WordWrapFitsRowHeightsAndKeepsTheCurrentAndTopRows) {
    int defaultHeight = grid->verticalHeader()->defaultSectionSize();
    // SetTopRow is called again after SetCurrentDataRow so the test starts from top row 10 and
    // current row 15, whatever moving the current row did to the view.
    grid->SetTopRow(10);
    grid->SetCurrentDataRow(15);
    grid->SetTopRow(10);
    ASSERT_EQ(grid->TopRow(), 10);

    Trigger("alToggleWrap");
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->Action("alToggleWrap")->isChecked());
    EXPECT_EQ(grid->CurrentDataRow(), 15);
    EXPECT_EQ(grid->TopRow(), 10);
    // Narrow columns with long texts make taller rows; every shown row fits its cells.
    int taller = 0;
    // TopRow and BottomRow are 1-based, so model rows TopRow() - 1 up to BottomRow() - 1 are the
    // shown ones. Each row taller than the default adds one, since the bool converts to 0 or 1.
    for (int r = grid->TopRow() - 1; r < grid->BottomRow(); ++r) taller += grid->rowHeight(r) > defaultHeight;
    EXPECT_GT(taller, 0);

    // Turning wrap off must bring every shown row back to the default height while the current and
    // top rows stay put.
    Trigger("alToggleWrap");
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->CurrentDataRow(), 15);
    EXPECT_EQ(grid->TopRow(), 10);
    for (int r = grid->TopRow() - 1; r < grid->BottomRow(); ++r)
        EXPECT_EQ(grid->rowHeight(r), defaultHeight) << r;
}

// Widths are kept per heading, not per position. Make keeps 123 in the separated layout, and
// Attributes gets its 77 back when the layout is toggled off. The heading that took Attributes'
// position gets its own 88 back on the third toggle. The sort definition offers one entry per
// column of the current layout, and the 65 rows are unchanged.
TEST_F(GridTest, SeparateColumnsTwiceReturnsToTheFirstLayoutWithTheWidthsGiven) {
    int columns = model->columnCount();
    grid->setColumnWidth(Column("Make"), 123);
    grid->setColumnWidth(Column("Attributes"), 77);
    // The index is taken in the first layout; after the toggle, the same index names another
    // heading.
    int attributes = Column("Attributes");
    Trigger("alSeparateColumns");
    EXPECT_TRUE(window->Action("alSeparateColumns")->isChecked());
    EXPECT_NE(model->columnCount(), columns);
    EXPECT_EQ(grid->columnWidth(Column("Make")), 123) << "a heading keeps its width in the other layout";
    EXPECT_EQ(window->CurrentSortDefinition().Available().size(),
              static_cast<std::size_t>(model->columnCount()));
    // The column now where Attributes was is another column, with a width of its own.
    QString other = model->headerData(attributes, Qt::Horizontal).toString();
    ASSERT_NE(other.toStdString(), "Attributes");
    EXPECT_NE(grid->columnWidth(attributes), 77);
    grid->setColumnWidth(attributes, 88);

    Trigger("alSeparateColumns");
    EXPECT_FALSE(window->Action("alSeparateColumns")->isChecked());
    EXPECT_EQ(model->columnCount(), columns);
    EXPECT_EQ(grid->columnWidth(Column("Make")), 123);
    EXPECT_EQ(grid->columnWidth(Column("Attributes")), 77);
    EXPECT_EQ(model->rowCount(), 65);

    Trigger("alSeparateColumns");
    EXPECT_EQ(grid->columnWidth(Column(other.toUtf8().constData())), 88);
}

// A column counts as empty when its cell texts joined together give an empty string. Hiding must
// match that column by column, hide at least one column of the sample, and a second toggle must
// show every column again.
TEST_F(GridTest, HideEmptyColumnsHidesExactlyTheColumnsWithoutText) {
    Trigger("alToggleEmptyColumns");
    EXPECT_TRUE(window->Action("alToggleEmptyColumns")->isChecked());
    int hidden = 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        bool empty = ColumnTexts(c).join(QString()).isEmpty();
        EXPECT_EQ(grid->isColumnHidden(c), empty)
            << model->headerData(c, Qt::Horizontal).toString().toStdString();
        hidden += empty;
    }
    EXPECT_GT(hidden, 0);
    Trigger("alToggleEmptyColumns");
    EXPECT_FALSE(window->Action("alToggleEmptyColumns")->isChecked());
    for (int c = 0; c < model->columnCount(); ++c) EXPECT_FALSE(grid->isColumnHidden(c));
}

// In the sample, data row n has id n. While open, the viewer follows the current row. Once closed,
// it stops updating and still shows id 5 after the move to row 7. Enter on the grid then reopens
// it on row 7.
TEST_F(GridTest, RowViewerFollowsTheCurrentRowAndShowsItAgainWhenReopened) {
    RowViewer* viewer = window->Viewer();
    EXPECT_FALSE(viewer->isVisible());
    grid->SetCurrentDataRow(1);
    Trigger("alShowDetails");
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->Text().startsWith("<App action=\"A\" id=\"1\"")) << viewer->Text().toStdString();
    EXPECT_TRUE(viewer->Text().trimmed().endsWith("</App>"));
    grid->SetCurrentDataRow(5);
    EXPECT_TRUE(viewer->Text().contains("id=\"5\"")) << viewer->Text().toStdString();
    viewer->close();
    EXPECT_FALSE(viewer->isVisible());
    grid->SetCurrentDataRow(7);
    EXPECT_TRUE(viewer->Text().contains("id=\"5\""));
    // Enter on the grid opens it on the current row.
    grid->setFocus();
    window->activateWindow();
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->Text().contains("id=\"7\"")) << viewer->Text().toStdString();
}

// The stay-on-top box starts ticked. Unticking and reticking it switches StayOnTop without hiding
// the viewer.
TEST_F(GridTest, RowViewerStaysOnTopUntilTheUserUnticksIt) {
    grid->SetCurrentDataRow(1);
    Trigger("alShowDetails");
    RowViewer* viewer = window->Viewer();
    auto* check = viewer->findChild<QCheckBox*>("chkStayOnTop");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(viewer->StayOnTop());
    check->click();
    EXPECT_FALSE(viewer->StayOnTop());
    EXPECT_TRUE(viewer->isVisible());
    check->click();
    EXPECT_TRUE(viewer->StayOnTop());
    EXPECT_TRUE(viewer->isVisible());
}

TEST_F(GridTest, DoubleClickOpensTheRowSource) {
    // Model row 2 is data row 3, whose source has id 3. The single click makes that cell current
    // before the double click.
    QRect cell = grid->visualRect(model->index(2, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_TRUE(window->Viewer()->isVisible());
    EXPECT_TRUE(window->Viewer()->Text().contains("id=\"3\""));
}

TEST_F(GridTest, HeadersWindowListsTheAcesVersionThenHeaderThenFooterValues) {
    // The expected lines are the provider's header values followed by its footer values. The
    // ASSERT makes sure the footer part is not empty, so the order check covers both parts.
    std::vector<std::string> expected = window->Provider().HeaderValues();
    for (const std::string& line : window->Provider().FooterValues()) expected.push_back(line);
    ASSERT_GT(window->Provider().FooterValues().size(), 0u);
    std::vector<std::string> shown;
    int modals = WithModal([&] { Trigger("alShowHeaders"); }, {[&](QWidget* modal) {
                               auto* headers = qobject_cast<HeadersDialog*>(modal);
                               ASSERT_NE(headers, nullptr);
                               EXPECT_EQ(headers->windowTitle().toStdString(), "Headers");
                               QTableWidget* list = headers->List();
                               EXPECT_EQ(list->horizontalHeaderItem(0)->text().toStdString(), "Element");
                               EXPECT_EQ(list->horizontalHeaderItem(1)->text().toStdString(), "Value");
                               // Each table row is read as element=value. The handler accepts the
                               // dialog so that WithModal sees it closed.
                               for (int r = 0; r < list->rowCount(); ++r)
                                   shown.push_back(list->item(r, 0)->text().toStdString() + "=" +
                                                   list->item(r, 1)->text().toStdString());
                               headers->accept();
                           }});
    EXPECT_EQ(modals, 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "ACES Version=4.2");
    EXPECT_EQ(shown, expected);
}

// The About box opens at its short height with an OS line in the shown format. Clicking the icon
// grows it to the tall height and shows more than three pool lines, ending with the load time to
// two decimals. The cache statistics label must not be empty.
TEST_F(GridTest, AboutOpensShortAndAClickOnTheIconShowsThePoolAndLoadTime) {
    int modals = WithModal(
        [&] { Trigger("alAboutBox"); }, {[&](QWidget* modal) {
            auto* about = qobject_cast<AboutDialog*>(modal);
            ASSERT_NE(about, nullptr);
            EXPECT_EQ(about->windowTitle().toStdString(), "About Orrindale");
            EXPECT_EQ(about->height(), AboutDialog::kShortHeight);
            auto* os = about->findChild<QLabel*>("lblOSInfo");
            EXPECT_TRUE(QRegularExpression("^(32|64) Bit OS \\(Total: \\d+ MB\\) \\(Free: \\d+ MB\\)$")
                            .match(os->text())
                            .hasMatch())
                << os->text().toStdString();
            auto* icon = about->findChild<QLabel*>("imgIcon");
            QTest::mouseClick(icon, Qt::LeftButton);
            EXPECT_EQ(about->height(), AboutDialog::kTallHeight);
            QStringList lines = about->PoolLines();
            ASSERT_GT(lines.size(), 3);
            EXPECT_TRUE(lines.join(QLatin1Char(10)).contains("HCP1222"));
            EXPECT_TRUE(QRegularExpression("^LoadTime: \\d+\\.\\d\\d$").match(lines.last()).hasMatch())
                << lines.last().toStdString();
            EXPECT_FALSE(about->findChild<QLabel*>("lblCacheStats")->text().isEmpty());
            about->accept();
        }});
    EXPECT_EQ(modals, 1);
}

}  // namespace
}  // namespace orrindale::gui::test
