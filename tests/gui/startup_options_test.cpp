#include <gtest/gtest.h>

#include <QDir>

#include "startup_options.h"

namespace orrindale::gui {
namespace {

TEST(StartupOptions, DatabasesBecomeFullNamesAndTheFileIsKeptAsGiven) {
    int exitCode = -1;
    auto options =
        ParseCommandLine({"orrindale", "--vcdb", "db/v.mdb", "--pcdb=/abs/p.accdb", "apps.xml"}, exitCode);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(options->vcdb, QDir::current().absoluteFilePath("db/v.mdb"));
    EXPECT_EQ(options->pcdb.toStdString(), "/abs/p.accdb");
    EXPECT_EQ(options->file.toStdString(), "apps.xml");
}

TEST(StartupOptions, NothingGivenOpensNothing) {
    int exitCode = -1;
    auto options = ParseCommandLine({"orrindale"}, exitCode);
    ASSERT_TRUE(options.has_value());
    EXPECT_TRUE(options->vcdb.isEmpty());
    EXPECT_TRUE(options->pcdb.isEmpty());
    EXPECT_TRUE(options->file.isEmpty());
}

TEST(StartupOptions, MistakesEndTheProgramWithStatusTwo) {
    for (const QStringList& arguments :
         {QStringList{"orrindale", "a.xml", "b.xml"}, QStringList{"orrindale", "--vcdb"},
          QStringList{"orrindale", "--bogus", "a.xml"}}) {
        int exitCode = -1;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(ParseCommandLine(arguments, exitCode).has_value()) << arguments.join(' ').toStdString();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(err.find("orrindale:"), std::string::npos) << err;
    }
}

}  // namespace
}  // namespace orrindale::gui
