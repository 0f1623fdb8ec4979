/*
 * Tests start-up argument handling. ParseCommandLine turns database paths into full paths against
 * the current directory, keeps absolute ones and leaves the ACES file as given. On a mistake it
 * returns no options, sets exit code 2 and prints a message starting "orrindale:" to standard
 * error. AnswerHelpOrVersion works on raw argc/argv, so help and version can be answered before
 * any window exists. It returns 0 when it answered and nothing when the program should go on.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "core/util/system_util.h"
#include "gui/window/startup_options.h"

namespace orrindale::gui {
namespace {

TEST(StartupOptions, DatabasesBecomeFullNamesAndTheFileIsKeptAsGiven) {
    // Starts at -1, so a 0 afterwards shows the parser wrote it.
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
    // Three mistakes: a second file, an option lacking its value, and an unknown option before a
    // file.
    for (const QStringList& arguments :
         {QStringList{"orrindale", "a.xml", "b.xml"}, QStringList{"orrindale", "--vcdb"},
          QStringList{"orrindale", "--bogus", "a.xml"}}) {
        int exitCode = -1;
        testing::internal::CaptureStderr();
        // The arguments are printed with a failure, so the failing case can be told apart.
        EXPECT_FALSE(ParseCommandLine(arguments, exitCode).has_value()) << arguments.join(' ').toStdString();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_NE(err.find("orrindale:"), std::string::npos) << err;
    }
}

TEST(StartupOptions, HelpAndVersionAreAnsweredWithoutTheWindow) {
    const char* help[] = {"orrindale", "--vcdb", "v.mdb", "--help"};
    testing::internal::CaptureStdout();
    // --help is found even after other options, and the answer is status 0.
    EXPECT_EQ(AnswerHelpOrVersion(4, help), 0);
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 only matches at the start, so this checks the usage line is the first
    // thing printed.
    EXPECT_EQ(out.rfind("usage: orrindale [ACES-FILE] [--vcdb FILE] [--pcdb FILE]", 0), 0u) << out;
    EXPECT_NE(out.find("\nExit status:\n"), std::string::npos) << out;

    const char* version[] = {"orrindale", "-v"};
    testing::internal::CaptureStdout();
    EXPECT_EQ(AnswerHelpOrVersion(2, version), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Orrindale " + GetVersionText() + "\n");

    // After "--" every word is a file name.
    const char* file[] = {"orrindale", "--", "--help"};
    // "--" ends option parsing, so "--help" after it is a file and no answer is given.
    EXPECT_FALSE(AnswerHelpOrVersion(3, file).has_value());
    const char* plain[] = {"orrindale", "a.xml"};
    EXPECT_FALSE(AnswerHelpOrVersion(2, plain).has_value());
}

}  // namespace
}  // namespace orrindale::gui
