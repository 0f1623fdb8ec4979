// The window as a user meets it: stacking of dialogs, start-up messages, the frozen column,
// status panels, remembered state, titles, keyboard.
#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include "grid_model.h"
#include "grid_view.h"
#include "gui_test_support.h"
#include "row_viewer.h"
#include "status_bar.h"
#include "window_stacking.h"

namespace orrindale::gui::test {
namespace {

class WindowPolishTest : public WindowTest {};

TEST_F(WindowPolishTest, AModalDialogComesAboveTheStayOnTopRowViewerAndTakesTheFocus) {
    Open();
    ASSERT_TRUE(Load(SampleXml()));
    Trigger("alShowDetails");
    RowViewer* viewer = window->Viewer();
    ASSERT_TRUE(viewer->isVisible());
    ASSERT_TRUE(ModalWindowStacking::KeptOnTop(viewer));

    bool viewerOnTop = true;
    bool dialogActive = false;
    int handled = WithModal([&] { Trigger("alShowHeaders"); },
                            {[&](QWidget* dialog) {
                                viewerOnTop = ModalWindowStacking::KeptOnTop(viewer);
                                dialogActive = WaitFor([&] { return QApplication::activeWindow() == dialog; }, 2000);
                                static_cast<QDialog*>(dialog)->accept();
                            }});
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(viewerOnTop) << "the row viewer covers the modal dialog";
    EXPECT_TRUE(dialogActive) << "the modal dialog did not take the focus";
    // Once the dialog is closed, the viewer stays on top again, as its check box says.
    EXPECT_TRUE(WaitFor([&] { return ModalWindowStacking::KeptOnTop(viewer); }, 2000));
    EXPECT_TRUE(viewer->StayOnTop());

    // A viewer the user took off the top is left so.
    viewer->findChild<QCheckBox*>("chkStayOnTop")->setChecked(false);
    WithModal([&] { Trigger("alShowHeaders"); },
              {[&](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); }});
    QTest::qWait(20);
    EXPECT_FALSE(ModalWindowStacking::KeptOnTop(viewer));
}

}  // namespace
}  // namespace orrindale::gui::test
