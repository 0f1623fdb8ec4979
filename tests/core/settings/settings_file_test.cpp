#include "core/settings/settings_file.h"

#include <filesystem>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/settings/app_settings.h"
#include "core/settings/settings_folder_test.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ReadFile;
using test::TempDir;
using ::testing::HasSubstr;

class UnusableSettingsTest : public test::SettingsFolderTest {};

struct UnusableCase {
    const char* name;
    const char* content;
    const char* problem;  // part of the message
};
void PrintTo(const UnusableCase& c, std::ostream* os) {
    *os << c.name;
}

class UnusableContentTest : public UnusableSettingsTest,
                            public ::testing::WithParamInterface<UnusableCase> {};

// The program starts on defaults, tells why, and keeps the user's file until it must be replaced.
TEST_P(UnusableContentTest, StartsOnDefaultsAndKeepsTheFileAsACopyAtTheFirstSave) {
    const std::string original = GetParam().content;
    WriteSettings(original);

    AppSettings settings(Base());
    EXPECT_EQ(settings.FontName(), "Arial");
    EXPECT_EQ(settings.FontSize(), 8);
    EXPECT_EQ(settings.GetSavedSort(false), std::nullopt);
    const std::string copy = File().string() + ".broken";
    EXPECT_EQ(settings.File().BrokenCopyPath(), copy);
    EXPECT_THAT(settings.LoadMessage(), HasSubstr("\"" + File().string() + "\""));
    EXPECT_THAT(settings.LoadMessage(), HasSubstr(GetParam().problem));
    EXPECT_THAT(settings.LoadMessage(), HasSubstr("\"" + copy + "\""));

    settings.Save();  // nothing changed: the file stays, no copy yet
    EXPECT_EQ(ReadFile(File()), original);
    EXPECT_FALSE(fs::exists(copy));

    settings.SetFontName("Verdana");
    settings.Save();
    EXPECT_EQ(ReadFile(copy), original);
    EXPECT_EQ(json::parse(ReadFile(File())), json({{"FontName", "Verdana"}}));

    // Later saves replace only the program's own file.
    settings.SetFontSize(12);
    settings.Save();
    EXPECT_EQ(ReadFile(copy), original);

    AppSettings next(Base());
    EXPECT_EQ(next.LoadMessage(), "");
    EXPECT_EQ(next.FontName(), "Verdana");
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableContentTest,
    ::testing::Values(UnusableCase{"NotJson", "FontName=Arial\n", "is not valid JSON (parse error at line 1"},
                      UnusableCase{"Truncated", "{\"FontName\": \"Verd", "is not valid JSON"},
                      UnusableCase{"Empty", "", "is not valid JSON"},
                      UnusableCase{"TrailingComma", "{\"FontSize\": 9,}", "is not valid JSON"},
                      // Found by fuzzing: the parser refuses a number it cannot hold with an error of
                      // another kind than a syntax error.
                      UnusableCase{"NumberOutOfRange", "{\"FontSize\": 1e400}",
                                   "is not valid JSON (number overflow"},
                      UnusableCase{"Latin1Text", "{\"FontName\": \"Caf\xE9\"}", "is not valid JSON"},
                      UnusableCase{"Array", "[{\"FontName\": \"Verdana\"}]",
                                   "does not hold a JSON object (it holds an array)"},
                      UnusableCase{"Number", "42", "(it holds a number)"},
                      UnusableCase{"Text", "\"settings\"", "(it holds a string)"},
                      UnusableCase{"Null", "null", "(it holds null)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnusableSettingsTest, AnEarlierCopyIsNotOverwritten) {
    WriteSettings("broken again");
    dir_.Write("com.kestringroup.Orrindale/Orrindale.json.broken", "broken first");
    AppSettings settings(Base());
    const std::string copy = File().string() + ".broken-2";
    EXPECT_EQ(settings.File().BrokenCopyPath(), copy);
    settings.SetAppsOnly(true);
    settings.Save();
    EXPECT_EQ(ReadFile(File().string() + ".broken"), "broken first");
    EXPECT_EQ(ReadFile(copy), "broken again");
}

TEST_F(UnusableSettingsTest, AFileRemovedBeforeTheSaveNeedsNoCopy) {
    WriteSettings("{oops");
    AppSettings settings(Base());
    fs::remove(File());
    settings.SetAppsOnly(true);
    settings.Save();
    EXPECT_FALSE(fs::exists(File().string() + ".broken"));
    EXPECT_EQ(json::parse(ReadFile(File()))["AppsOnly"], true);
}

// When the old file cannot be copied it is not replaced either.
TEST_F(UnusableSettingsTest, AFolderWhereTheFileBelongsIsReportedAndNeverReplaced) {
    fs::create_directories(File() / "inside");
    AppSettings settings(Base());
    EXPECT_THAT(settings.LoadMessage(), HasSubstr("cannot be read"));
    EXPECT_EQ(settings.FontSize(), 8);

    settings.SetFontSize(10);
    try {
        settings.Save();
        FAIL() << "Save succeeded";
    } catch (const SettingsError& e) {
        EXPECT_THAT(e.what(), HasSubstr("\"" + File().string() + "\""));
    }
    EXPECT_TRUE(fs::is_directory(File() / "inside"));
}

TEST_F(UnusableSettingsTest, AnUnreadableFileIsReportedAndNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    WriteSettings("{\"FontSize\": 9}");
    fs::permissions(File(), fs::perms::none);
    AppSettings settings(Base());
    EXPECT_THAT(settings.LoadMessage(), HasSubstr("cannot be read"));
    settings.SetFontSize(10);
    EXPECT_THROW(settings.Save(), SettingsError);
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadFile(File()), "{\"FontSize\": 9}");
}

// A named pipe or an endless device in place of the file: the program starts on defaults at
// once, and a save refuses to put a file in its place.
TEST_F(UnusableSettingsTest, ANamedPipeOrADeviceIsNeitherReadNorReplaced) {
    fs::create_directories(Folder());
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    {
        AppSettings settings(Base());
        EXPECT_EQ(settings.LoadMessage(), "The settings file \"" + File().string() +
                                              "\" cannot be read (it is a named pipe, not a regular file). "
                                              "Default settings are used.");
        settings.SetFontSize(10);
        EXPECT_THROW(settings.Save(), SettingsError);
        EXPECT_TRUE(fs::is_fifo(File()));
        EXPECT_FALSE(fs::exists(File().string() + ".broken"));
    }
    fs::remove(File());
    fs::create_symlink("/dev/zero", File());
    AppSettings settings(Base());
    EXPECT_THAT(settings.LoadMessage(), HasSubstr("(it is a device, not a regular file)"));
    EXPECT_EQ(settings.FontSize(), 8);
}

// A file of more than 16 MB is not read; like a file of broken JSON it is kept as a copy.
TEST_F(UnusableSettingsTest, AFileOfMoreThan16MBIsNotReadAndIsKept) {
    const std::string large = "{\"FontSize\": 9, \"Padding\": \"" + std::string(16 << 20, ' ') + "\"}";
    WriteSettings(large);
    AppSettings settings(Base());
    EXPECT_THAT(settings.LoadMessage(), HasSubstr("cannot be read (it is larger than 16 MB)"));
    EXPECT_EQ(settings.FontSize(), 8);
    settings.SetFontSize(10);
    settings.Save();
    EXPECT_EQ(ReadFile(File().string() + ".broken"), large);
    EXPECT_EQ(json::parse(ReadFile(File()))["FontSize"], 10);
}

// A settings file the user made read-only is not replaced behind their back.
TEST_F(UnusableSettingsTest, AReadOnlyFileIsNotReplaced) {
    WriteSettings("{\"FontSize\": 9}");
    fs::permissions(File(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    AppSettings settings(Base());
    EXPECT_EQ(settings.FontSize(), 9);
    settings.SetFontSize(10);
    try {
        settings.Save();
        FAIL() << "Save succeeded";
    } catch (const SettingsError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot save the settings file \"" + File().string() + "\": it is read-only");
    }
    EXPECT_EQ(ReadFile(File()), "{\"FontSize\": 9}");
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

TEST(SettingsFileTest, LocationIsTheApplicationIdFolderOfTheBaseFolder) {
    TempDir dir;
    SettingsFile file(dir.path().string(), "Other.json");
    EXPECT_EQ(file.FilePath(), (dir.path() / "com.kestringroup.Orrindale" / "Other.json").string());
    EXPECT_TRUE(file.Json().is_object());
    EXPECT_TRUE(file.Json().empty());
    EXPECT_FALSE(file.Modified());
}

// Settings of versions that kept them in "Kestrin Group LLC/Orrindale" are not lost: they are read
// until the new file exists, the first save writes the new file, and the old one is left alone.
TEST(SettingsFileTest, OldLocationIsReadUntilTheNewFileExists) {
    TempDir dir;
    fs::create_directories(dir.path() / "Kestrin Group LLC" / "Orrindale");
    const std::string oldText = "{\"FontSize\": 11, \"VehicleDatabase\": \"/old/v.mdb\"}";
    dir.Write("Kestrin Group LLC/Orrindale/Orrindale.json", oldText);
    const fs::path newFile = dir.path() / "com.kestringroup.Orrindale" / "Orrindale.json";
    {
        AppSettings settings(dir.path().string());
        EXPECT_EQ(settings.FontSize(), 11);
        EXPECT_EQ(settings.VehicleDatabase(), "/old/v.mdb");
        EXPECT_EQ(settings.LoadMessage(), "");
        EXPECT_EQ(settings.FilePath(), newFile.string());
        settings.SetFontName("Verdana");
        settings.Save();
    }
    EXPECT_EQ(ReadFile(dir.path() / "Kestrin Group LLC/Orrindale/Orrindale.json"), oldText);
    json saved = json::parse(ReadFile(newFile));
    EXPECT_EQ(saved["FontSize"], 11);
    EXPECT_EQ(saved["FontName"], "Verdana");

    // From now on the new file is the one read, whatever the old one says.
    dir.Write("Kestrin Group LLC/Orrindale/Orrindale.json", "{\"FontSize\": 14}");
    AppSettings again(dir.path().string());
    EXPECT_EQ(again.FontSize(), 11);
    EXPECT_EQ(again.FontName(), "Verdana");
}

// An unusable old file is reported by its name and, since it is never replaced, not copied.
TEST(SettingsFileTest, UnusableOldFileGivesDefaultsAndStaysAsItIs) {
    TempDir dir;
    fs::create_directories(dir.path() / "Kestrin Group LLC" / "Orrindale");
    dir.Write("Kestrin Group LLC/Orrindale/Orrindale.json", "{ not json");
    const fs::path oldFile = dir.path() / "Kestrin Group LLC/Orrindale/Orrindale.json";
    AppSettings settings(dir.path().string());
    EXPECT_EQ(settings.FontSize(), 8);
    EXPECT_THAT(settings.LoadMessage(), HasSubstr("\"" + oldFile.string() + "\" is not valid JSON"));
    EXPECT_EQ(settings.File().BrokenCopyPath(), "");
    settings.SetFontSize(9);
    settings.Save();
    EXPECT_EQ(ReadFile(oldFile), "{ not json");
    EXPECT_FALSE(fs::exists(oldFile.string() + ".broken"));
    EXPECT_EQ(json::parse(ReadFile(dir.path() / "com.kestringroup.Orrindale" / "Orrindale.json"))["FontSize"],
              9);
}

}  // namespace
}  // namespace orrindale
