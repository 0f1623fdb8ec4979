// View > Validate Against Schema, the Schema Problems window and the Schema Folder setting.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>

#include "../core/aces/archive_test_util.h"
#include "../core/aces/schema_test_util.h"
#include "core/settings/app_settings.h"
#include "gui/dialogs/schema_problems_window.h"
#include "gui/dialogs/settings_dialog.h"
#include "gui/window/grid_model.h"
#include "gui_test_support.h"

namespace orrindale::gui::test {
namespace {

class SchemaValidationTest : public WindowTest {
  protected:
    void SetUp() override {
        // Created first, so both schema files land in the one folder that SetSchemaFolder later
        // points the settings at.
        std::filesystem::create_directory(dir.path() / "schemas");
        schema = dir.Write("schemas/ACES_4_2.xsd", orrindale::test::kTestSchema);
        // A schema of another version that every file would break.
        dir.Write("schemas/ACES_3_2.xsd",
                  "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" version=\"3.2\">"
                  "<xs:element name=\"Other\"/></xs:schema>");
        // Two well-formed Apps under version 4.2; the second validation in the first test expects
        // no problems for it.
        valid = dir.Write("valid.xml", "<ACES version=\"4.2\">\n" + orrindale::test::TestApp(1) +
                                           orrindale::test::TestApp(2) + "</ACES>\n");
        invalid = dir.Write(
            "invalid.xml",
            "<ACES version=\"4.2\">\n" + orrindale::test::TestApp(1) +
                "<App action=\"A\" id=\"2\"><BaseVehicle id=\"1\"/><Part>P</Part></App>\n"
                "<App action=\"X\" id=\"3\"><BaseVehicle id=\"1\"/><Qty>1</Qty><Part>P</Part></App>\n"
                "</ACES>\n");
    }

    // Goes through the window's own settings object, so the next Validate reads the folder without
    // reopening anything.
    void SetSchemaFolder() { window->Settings().SetSchemaFolder((dir.path() / "schemas").string()); }

    // Runs View > Validate Against Schema; its progress dialog closes by itself.
    void Validate() {
        // The single empty handler lets the one expected modal, the progress dialog, pass
        // untouched until it closes itself.
        WithModal([&] { Trigger("alValidateSchema"); }, {[](QWidget*) {}});
    }

    // The window has no problems window child until a validation has finished, so a null result
    // here means nothing was shown.
    SchemaProblemsWindow* Problems() const { return window->findChild<SchemaProblemsWindow*>(); }

    std::filesystem::path schema, valid, invalid;
};

TEST_F(SchemaValidationTest, ViolationsAreListedOneLinePerViolation) {
    Open();
    // With no file loaded the action is greyed out, so the schema folder is not what enables it.
    EXPECT_FALSE(Enabled("alValidateSchema"));  // nothing loaded yet
    ASSERT_TRUE(Load(invalid));
    SetSchemaFolder();
    ASSERT_TRUE(Enabled("alValidateSchema"));
    Validate();
    SchemaProblemsWindow* problems = Problems();
    ASSERT_NE(problems, nullptr);
    EXPECT_TRUE(problems->isVisible());
    EXPECT_EQ(problems->windowTitle(), QStringLiteral("Schema Problems"));
    EXPECT_EQ(
        problems->Lines(),
        (QStringList{
            QStringLiteral("Line 3: Element 'Part': This element is not expected. Expected is ( Qty )."),
            QStringLiteral("Line 4: Element 'App', attribute 'action': [facet 'enumeration'] The "
                           "value 'X' is not an element of the set {'A', 'D'}.")}));
    EXPECT_EQ(problems->Summary(), QStringLiteral("2 problems in invalid.xml against ACES_4_2.xsd."));
    // Problems go only to the problems window; no message box is raised for them.
    EXPECT_TRUE(dialogs.messages.empty());
    // The grid is as it was.
    EXPECT_EQ(window->Model()->rowCount(), 3);

    // The next validation fills the same window again.
    ASSERT_TRUE(Load(valid));
    Validate();
    // Same pointer: the window made by the first validation is refilled, not replaced by a second
    // one.
    EXPECT_EQ(Problems(), problems);
    EXPECT_TRUE(problems->Lines().isEmpty());
    EXPECT_EQ(problems->Summary(), QStringLiteral("No problems: valid.xml is valid against ACES_4_2.xsd."));
}

// The archive holds an image and one XML file, and validation runs on the XML inside it. Only the
// count and the start of the summary are checked, since the name it reports is not pinned here.
TEST_F(SchemaValidationTest, APackedFileIsValidatedAsItsXml) {
    Open();
    auto zip = orrindale::test::WriteZip(
        dir, "delivery.zip",
        {{"images/a.png", "png"}, {"catalogue.xml", orrindale::test::ReadFile(invalid)}});
    ASSERT_TRUE(Load(zip));
    SetSchemaFolder();
    Validate();
    ASSERT_NE(Problems(), nullptr);
    EXPECT_EQ(Problems()->Lines().size(), 2);
    EXPECT_TRUE(Problems()->Summary().startsWith(QStringLiteral("2 problems in ")));
}

// Two failures come before any validation starts. With no folder set, the message points to the
// setting. With a folder that has 4.2 and 3.2 but not 3.0, a critical message names the version.
// Neither case creates a problems window.
TEST_F(SchemaValidationTest, WithoutAFolderOrASchemaForTheVersionTheUserIsTold) {
    Open();
    ASSERT_TRUE(Load(valid));
    // Plain Trigger, not Validate: no progress dialog is expected, because the check fails first.
    Trigger("alValidateSchema");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\"Schema Folder\" in Settings")));
    EXPECT_EQ(Problems(), nullptr);

    auto old = dir.Write("old.xml", "<ACES version=\"3.0\">\n" + orrindale::test::TestApp(1) + "</ACES>\n");
    ASSERT_TRUE(Load(old));
    SetSchemaFolder();
    Trigger("alValidateSchema");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].icon, DialogService::Icon::Critical);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("holds no schema for ACES version 3.0")));
    EXPECT_EQ(Problems(), nullptr);
}

TEST_F(SchemaValidationTest, CancelEndsTheValidationAndShowsNothing) {
    // The cancel button is pressed as soon as the progress dialog shows; a validation that has
    // ended by then still counts as cancelled.
    std::string text = "<ACES version=\"4.2\">\n";
    // 5000 Apps make the file large enough that the progress dialog has shown before validation
    // ends.
    for (int i = 1; i <= 5000; ++i) text += orrindale::test::TestApp(i);
    auto big = dir.Write("big.xml", text + "</ACES>\n");
    Open();
    ASSERT_TRUE(Load(big));
    SetSchemaFolder();
    bool sawProgress = false;
    WithModal([&] { Trigger("alValidateSchema"); }, {[&](QWidget* modal) {
                  auto* progress = qobject_cast<QProgressDialog*>(modal);
                  ASSERT_NE(progress, nullptr);
                  sawProgress = true;
                  // The progress dialog's first push button is taken to be its cancel button.
                  progress->findChild<QPushButton*>()->click();
              }});
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(Problems(), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
    // After a cancel the action is enabled again, so the user can retry.
    EXPECT_TRUE(Enabled("alValidateSchema"));
}

// The folder edit starts empty. The browse button takes the queued folder from the fake dialogs
// and puts it in the edit. OK then stores it. A fresh AppSettings on the same folder reads it
// back, which shows it was written out and not only kept in memory.
TEST_F(SchemaValidationTest, TheSchemaFolderIsChosenInSettingsAndRemembered) {
    Open();
    const QString folder = Q(dir.path() / "schemas");
    // Queued answer for the folder picker; the check on folderRequests below shows the picker was
    // asked exactly once.
    dialogs.folders.push_back(folder);
    WithModal([&] { Trigger("alSettings"); }, {[&](QWidget* modal) {
                  auto* settings = qobject_cast<SettingsDialog*>(modal);
                  ASSERT_NE(settings, nullptr);
                  auto* edit = settings->findChild<QLineEdit*>("edtSchemaFolder");
                  ASSERT_NE(edit, nullptr);
                  EXPECT_TRUE(edit->text().isEmpty());
                  settings->findChild<QPushButton*>("btnSchemaFolder")->click();
                  EXPECT_EQ(edit->text(), folder);
                  settings->findChild<QPushButton*>("btnOK")->click();
              }});
    ASSERT_EQ(dialogs.folderRequests.size(), 1u);
    EXPECT_EQ(window->Settings().SchemaFolder(), folder.toStdString());
    // Built on the test folder the window uses for its settings, so it sees only what was saved
    // there.
    AppSettings reread(dir.path().string());
    EXPECT_EQ(reread.SchemaFolder(), folder.toStdString());
}

}  // namespace
}  // namespace orrindale::gui::test
