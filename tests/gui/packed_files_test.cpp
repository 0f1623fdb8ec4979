// Packed ACES files in the window: the open dialog offers them, a .zip with several ACES files
// asks which one, a dropped .zip opens, and the folder remembered is the archive's.

#include <QDropEvent>
#include <QMimeData>

#include "../core/aces/archive_test_util.h"
#include "core/settings/app_settings.h"
#include "gui/window/grid_model.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

class PackedFilesTest : public WindowTest {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(dir.path() / "delivery");
        two = orrindale::test::WriteZip(dir, "delivery/two.zip",
                                        {{"readme.xml", "<ReadMe/>"},
                                         {"a.xml", AcesDocument(NumberedApps(2))},
                                         {"sub/b.xml", AcesDocument(NumberedApps(4))}});
    }

    // File > Open Source File… answered with file.
    void OpenFromMenu(const std::filesystem::path& file) {
        dialogs.openFileNames.push_back(Q(file));
        QSignalSpy finished(window.get(), &MainWindow::loadFinished);
        Trigger("alOpenFileToView");
        if (window->IsLoading()) {
            ASSERT_TRUE(finished.wait(20000));
        }
    }

    std::filesystem::path two;
};

TEST_F(PackedFilesTest, TheOpenDialogOffersPackedFilesAndAGzipOpens) {
    Open();
    auto gz = dir.Write("delivery/catalogue.xml.gz", orrindale::test::Gzip(AcesDocument(NumberedApps(3))));
    OpenFromMenu(gz);
    ASSERT_EQ(dialogs.openRequests.size(), 1u);
    EXPECT_EQ(dialogs.openRequests[0].text, QStringLiteral("ACES files (*.xml *.zip *.gz)"));
    EXPECT_EQ(window->Model()->rowCount(), 3);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orrindale - catalogue.xml.gz"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PackedFilesTest, AZipWithSeveralAcesFilesAsksWhichOne) {
    Open();
    dialogs.items.push_back(QStringLiteral("sub/b.xml"));
    OpenFromMenu(two);
    ASSERT_EQ(dialogs.itemRequests.size(), 1u);
    // Only the ACES files are offered, in the archive's order.
    EXPECT_EQ(dialogs.itemRequests[0].items,
              (QStringList{QStringLiteral("a.xml"), QStringLiteral("sub/b.xml")}));
    EXPECT_TRUE(dialogs.itemRequests[0].prompt.contains(QStringLiteral("two.zip")));
    EXPECT_EQ(window->Model()->rowCount(), 4);
    EXPECT_EQ(window->Provider().FileName(), two.string() + ":sub/b.xml");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Orrindale - two.zip:sub/b.xml"));
    // The folder remembered is the archive's, not a folder inside it.
    EXPECT_EQ(window->Settings().TextFilePath(), (dir.path() / "delivery").string() + "/");
    EXPECT_TRUE(dialogs.messages.empty());

    // Cancelling the question opens nothing and keeps the file that is open.
    OpenFromMenu(two);
    EXPECT_EQ(dialogs.itemRequests.size(), 2u);
    EXPECT_EQ(window->Provider().FileName(), two.string() + ":sub/b.xml");
    EXPECT_EQ(window->Model()->rowCount(), 4);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PackedFilesTest, AZipWithOneAcesFileOpensItWithoutAsking) {
    Open();
    auto one = orrindale::test::WriteZip(
        dir, "one.zip", {{"readme.xml", "<ReadMe/>"}, {"f.xml", AcesDocument(NumberedApps(5))}});
    OpenFromMenu(one);
    EXPECT_TRUE(dialogs.itemRequests.empty());
    EXPECT_EQ(window->Model()->rowCount(), 5);
    EXPECT_EQ(window->Provider().FileName(), one.string() + ":f.xml");

    // A zip without an ACES file is an error naming it and the XML files it holds.
    auto none = orrindale::test::WriteZip(dir, "none.zip", {{"readme.xml", "<ReadMe/>"}});
    OpenFromMenu(none);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(
        Q(none) + QStringLiteral("\" holds no ACES file; its XML files: readme.xml")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(dialogs.itemRequests.empty());
}

TEST_F(PackedFilesTest, ADroppedZipOpens) {
    Open();
    dialogs.items.push_back(QStringLiteral("a.xml"));
    QSignalSpy finished(window.get(), &MainWindow::loadFinished);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(Q(two))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(window.get())->event(&enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(window.get())->event(&drop);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(dialogs.itemRequests.size(), 1u);
    EXPECT_EQ(window->Provider().FileName(), two.string() + ":a.xml");
    EXPECT_EQ(window->Model()->rowCount(), 2);
}

}  // namespace
}  // namespace orrindale::gui::test
