/*
 * Tests AppSettings against a JSON settings file placed under the folder that SettingsFolderTest
 * provides through Base, Folder, File, OnDisk and WriteSettings. Each test either constructs a
 * store, changes it and saves it inside a scope and then inspects the file, or writes a file first
 * and checks what a new store reads from it. The cases cover defaults, round trips of every typed
 * key, values of the wrong type, width keys, per-layout sorts, unknown keys, when a save writes,
 * folder creation and failures that raise SettingsError. EnvironmentOverride points
 * XDG_CONFIG_HOME and HOME at the temporary folder for the default-location test and restores them
 * when its scope ends.
 */
#include "core/settings/app_settings.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/settings/settings_folder_test.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ReadFile;
using ::testing::HasSubstr;

// Adds nothing to SettingsFolderTest; it only gives these tests their own suite name.
class AppSettingsTest : public test::SettingsFolderTest {};

TEST_F(AppSettingsTest, FirstRunGivesEveryDefaultAndWritesNothing) {
    // No file exists under Base() yet, but the constructor still creates the folder, as checked
    // below.
    AppSettings settings(Base());

    EXPECT_EQ(settings.FilePath(), File().string());
    EXPECT_TRUE(fs::is_directory(Folder()));
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_FALSE(settings.Modified());
    EXPECT_EQ(settings.LoadMessage(), "");

    EXPECT_EQ(settings.VehicleDatabase(), "");
    EXPECT_EQ(settings.PartTypeDatabase(), "");
    EXPECT_EQ(settings.TextFilePath(), "");
    EXPECT_EQ(settings.FontName(), "Arial");
    EXPECT_EQ(settings.FontSize(), 8);
    EXPECT_FALSE(settings.BoldHeadFlag());
    EXPECT_EQ(settings.MissingValueFormat(), "<%d>");
    EXPECT_FALSE(settings.RemovePositionNA());
    EXPECT_FALSE(settings.AppsOnly());
    EXPECT_FALSE(settings.DisableModelLogicFlag());
    // A heading with no saved width reads 50.
    EXPECT_EQ(settings.GetSavedWidth("Part Type"), 50);
    // false and true choose the two layouts, which are stored as SavedSort_view1 and
    // SavedSort_view2 (see EachLayoutHasItsOwnSavedSort).
    EXPECT_EQ(settings.GetSavedSort(false), std::nullopt);
    EXPECT_EQ(settings.GetSavedSort(true), std::nullopt);

    settings.Save();  // nothing changed: still no file
    EXPECT_FALSE(fs::exists(File()));
}

// Every typed key: what the setter stores on disk, and what a new store reads back.
struct TypedKeyCase {
    // The JSON member name the value must appear under in the file.
    const char* key;
    // The expected value, both on disk and from the getter. Because the getter result is also
    // turned into json, strings, integers and booleans all compare with one EXPECT_EQ.
    json stored;
    std::function<void(AppSettings&)> set;
    std::function<json(const AppSettings&)> get;
};

TEST_F(AppSettingsTest, EveryTypedKeyRoundTripsThroughTheFile) {
    // Holds a non-ASCII letter, spaces, double quotes and a backslash, so JSON escaping has to
    // survive both the write and the read.
    const std::string path = "/data/Bases Ü/VCdb \"2024\"\\x.accdb";
    const TypedKeyCase cases[] = {
        {"VehicleDatabase", path, [&](auto& s) { s.SetVehicleDatabase(path); },
         [](auto& s) { return json(s.VehicleDatabase()); }},
        {"PartTypeDatabase", "/p/PCdb.mdb", [](auto& s) { s.SetPartTypeDatabase("/p/PCdb.mdb"); },
         [](auto& s) { return json(s.PartTypeDatabase()); }},
        {"TextFilePath", "/home/u/aces/", [](auto& s) { s.SetTextFilePath("/home/u/aces/"); },
         [](auto& s) { return json(s.TextFilePath()); }},
        {"SchemaFolder", "/home/u/xsd", [](auto& s) { s.SetSchemaFolder("/home/u/xsd"); },
         [](auto& s) { return json(s.SchemaFolder()); }},
        {"FontName", "DejaVu Sans", [](auto& s) { s.SetFontName("DejaVu Sans"); },
         [](auto& s) { return json(s.FontName()); }},
        {"FontSize", 12, [](auto& s) { s.SetFontSize(12); }, [](auto& s) { return json(s.FontSize()); }},
        {"BoldHeadFlag", true, [](auto& s) { s.SetBoldHeadFlag(true); },
         [](auto& s) { return json(s.BoldHeadFlag()); }},
        {"MissingValueFormat", "[%d]", [](auto& s) { s.SetMissingValueFormat("[%d]"); },
         [](auto& s) { return json(s.MissingValueFormat()); }},
        {"RemovePositionNA", true, [](auto& s) { s.SetRemovePositionNA(true); },
         [](auto& s) { return json(s.RemovePositionNA()); }},
        {"AppsOnly", true, [](auto& s) { s.SetAppsOnly(true); }, [](auto& s) { return json(s.AppsOnly()); }},
        {"DisableModelLogicFlag", true, [](auto& s) { s.SetDisableModelLogicFlag(true); },
         [](auto& s) { return json(s.DisableModelLogicFlag()); }},
    };
    {
        // The inner scope ends this store before a second one reads the same file.
        AppSettings settings(Base());
        // Each getter is checked right after its setter, before anything is saved.
        for (const auto& c : cases) {
            c.set(settings);
            EXPECT_EQ(c.get(settings), c.stored) << c.key << " before saving";
        }
        // Any setter call marks the store modified. Save writes only when this flag is set.
        EXPECT_TRUE(settings.Modified());
        settings.Save();
    }
    const json disk = OnDisk();
    AppSettings reread(Base());
    for (const auto& c : cases) {
        // value(key, json()) yields null for an absent key, so a missing key fails the comparison
        // instead of throwing.
        EXPECT_EQ(disk.value(c.key, json()), c.stored) << c.key << " on disk";
        EXPECT_EQ(c.get(reread), c.stored) << c.key << " read back";
    }
}

TEST_F(AppSettingsTest, EmptyTextAndZeroAreStoredAsSuchButReadAsTheDefault) {
    {
        AppSettings settings(Base());
        // The setters store empty text and zero as given, but the getters treat them as unset: ""
        // reads back as "Arial" and 0 as 8.
        settings.SetFontName("");
        settings.SetFontSize(0);
        settings.SetMissingValueFormat("");
        EXPECT_EQ(settings.FontName(), "Arial");
        EXPECT_EQ(settings.FontSize(), 8);
        EXPECT_EQ(settings.MissingValueFormat(), "<%d>");
        settings.Save();
    }
    const json disk = OnDisk();
    EXPECT_EQ(disk["FontName"], "");
    EXPECT_EQ(disk["FontSize"], 0);
    EXPECT_EQ(disk["MissingValueFormat"], "");
}

// A hand-edited or foreign file with values of the wrong type must not stop the program.
TEST_F(AppSettingsTest, ValuesOfTheWrongTypeReadAsDefaults) {
    // Every key has a JSON type its getter cannot use: a number or array where text is expected,
    // text where a number or bool is expected, an array where an object is expected.
    WriteSettings(R"({
        "VehicleDatabase": 17, "FontName": ["Verdana"], "FontSize": "12", "BoldHeadFlag": "true",
        "MissingValueFormat": null, "AppsOnly": 1, "RemovePositionNA": {}, "DisableModelLogicFlag": 0.0,
        "SavedWidths": [120], "SavedSort_view1": "Make", "SavedSort_view2": []
    })");
    AppSettings settings(Base());
    // Wrong types are not reported in LoadMessage. Each getter simply falls back to its default.
    EXPECT_EQ(settings.LoadMessage(), "");
    EXPECT_EQ(settings.VehicleDatabase(), "");
    EXPECT_EQ(settings.FontName(), "Arial");
    EXPECT_EQ(settings.FontSize(), 8);
    EXPECT_FALSE(settings.BoldHeadFlag());
    EXPECT_EQ(settings.MissingValueFormat(), "<%d>");
    EXPECT_FALSE(settings.AppsOnly());
    EXPECT_FALSE(settings.RemovePositionNA());
    EXPECT_FALSE(settings.DisableModelLogicFlag());
    // SavedWidths is an array rather than an object, so every heading reads the default 50.
    EXPECT_EQ(settings.GetSavedWidth("Make"), 50);
    EXPECT_EQ(settings.GetSavedSort(false), std::nullopt);
    EXPECT_EQ(settings.GetSavedSort(true), std::nullopt);

    // Storing a width replaces the unusable "SavedWidths" by an object.
    settings.SetSavedWidth("Make", 90);
    EXPECT_EQ(settings.GetSavedWidth("Make"), 90);
}

TEST_F(AppSettingsTest, FontSizesOutside32BitsReadAsTheDefault) {
    // 4294967308 is 2^32 + 12. Cut to 32 bits it would read as 12, so getting the default 8 shows
    // the value is rejected rather than truncated.
    WriteSettings(R"({"FontSize": 4294967308})");
    EXPECT_EQ(AppSettings(Base()).FontSize(), 8);
}

TEST_F(AppSettingsTest, WidthsAreKeptUnderTheHeadingWithSpacesAsUnderscores) {
    {
        AppSettings settings(Base());
        settings.SetSavedWidth("Mfr Label", 120);
        // Each space becomes one underscore, leading and trailing ones included, so " Two  Spaces
        // " is stored as "_Two__Spaces_".
        settings.SetSavedWidth(" Two  Spaces ", 77);
        settings.SetSavedWidth("Make", 64);
        // A width of 0 is written to the file but reads back as the default 50 (see below).
        settings.SetSavedWidth("Zero Width", 0);
        settings.Save();
    }
    const json widths = OnDisk()["SavedWidths"];
    // json objects compare by key, so the order of the pairs here does not matter.
    EXPECT_EQ(widths, json({{"Mfr_Label", 120}, {"_Two__Spaces_", 77}, {"Make", 64}, {"Zero_Width", 0}}));

    AppSettings settings(Base());
    EXPECT_EQ(settings.GetSavedWidth("Mfr Label"), 120);
    EXPECT_EQ(settings.GetSavedWidth("Mfr_Label"), 120);  // one width for both spellings
    EXPECT_EQ(settings.GetSavedWidth(" Two  Spaces "), 77);
    // Spaces are neither trimmed nor collapsed, so "Two Spaces" maps to "Two_Spaces", which is a
    // different key.
    EXPECT_EQ(settings.GetSavedWidth("Two Spaces"), 50);
    EXPECT_EQ(settings.GetSavedWidth("make"), 50);  // case is kept
    EXPECT_EQ(settings.GetSavedWidth("Zero Width"), 50);

    // The underscore spelling updates the same entry that the spaced spelling reads.
    settings.SetSavedWidth("Mfr_Label", 33);
    EXPECT_EQ(settings.GetSavedWidth("Mfr Label"), 33);
}

TEST_F(AppSettingsTest, EachLayoutHasItsOwnSavedSort) {
    const json first = {{"Cols", {{{"Name", "Make"}, {"Col", 3}, {"Asc", true}}}}, {"freeze", false}};
    const json second = {{"Cols", {{{"Name", "Engine Base"}, {"Col", 9}, {"Asc", false}}}}, {"freeze", true}};
    {
        AppSettings settings(Base());
        settings.SetSavedSort(false, json{{"Cols", json::array()}});
        settings.SetSavedSort(false, first);  // replaces
        settings.SetSavedSort(true, second);
        EXPECT_TRUE(settings.Modified());
        settings.Save();
    }
    const json disk = OnDisk();
    EXPECT_EQ(disk["SavedSort_view1"], first);
    EXPECT_EQ(disk["SavedSort_view2"], second);

    AppSettings settings(Base());
    EXPECT_EQ(settings.GetSavedSort(false), first);
    EXPECT_EQ(settings.GetSavedSort(true), second);
}

TEST_F(AppSettingsTest, KeysThisVersionDoesNotKnowSurviveASave) {
    // Holds an unknown key with nested content, an existing width and an extra member inside a
    // sort value.
    WriteSettings(R"({"FutureOption": {"deep": [1, "two", null]}, "FontName": "Verdana",
                      "SavedWidths": {"Old_Column": 7}, "SavedSort_view1": {"Cols": [], "extra": 1}})");
    {
        AppSettings settings(Base());
        EXPECT_EQ(settings.FontName(), "Verdana");
        settings.SetFontSize(10);
        settings.SetSavedWidth("Make", 80);
        settings.Save();
    }
    const json disk = OnDisk();
    // Unknown keys are written back unchanged next to the changed FontSize.
    EXPECT_EQ(disk["FutureOption"], json::parse(R"({"deep": [1, "two", null]})"));
    EXPECT_EQ(disk["FontName"], "Verdana");
    EXPECT_EQ(disk["FontSize"], 10);
    // New widths are merged into the existing SavedWidths object instead of replacing it.
    EXPECT_EQ(disk["SavedWidths"], json({{"Old_Column", 7}, {"Make", 80}}));
    EXPECT_EQ(disk["SavedSort_view1"]["extra"], 1);
}

TEST_F(AppSettingsTest, SaveWithoutChangesLeavesTheFileAlone) {
    const std::string original = "{\"FontName\":\"Verdana\"}";
    WriteSettings(original);
    AppSettings settings(Base());
    settings.Save();
    // The bytes are compared, so even a rewrite with the same content but different formatting
    // would fail here.
    EXPECT_EQ(ReadFile(File()), original);

    settings.SetFontName("Verdana");  // the same value is still a change
    settings.Save();
    EXPECT_NE(ReadFile(File()), original);
    EXPECT_TRUE(settings.Modified());  // a save does not clear it
}

TEST_F(AppSettingsTest, MissingFoldersAreCreatedAtStartAndAgainAtSave) {
    // Three folder levels below the temporary directory, none of which exist yet.
    const fs::path base = dir_.path() / "no" / "such" / "config";
    AppSettings settings(base.string());
    // The file lives in a fixed subfolder under the base, as Orrindale.json.
    const fs::path folder = base / "com.kestringroup.Orrindale";
    EXPECT_TRUE(fs::is_directory(folder));

    fs::remove_all(dir_.path() / "no");  // gone while the program runs
    settings.SetVehicleDatabase("/v.mdb");
    // Save creates the whole chain of missing folders again before writing.
    settings.Save();
    EXPECT_EQ(json::parse(ReadFile(folder / "Orrindale.json"))["VehicleDatabase"], "/v.mdb");
}

// A settings folder that cannot exist (a file is in the way) behaves like an unwritable disk even
// for a superuser: the program starts on defaults and Save reports the file.
TEST_F(AppSettingsTest, SaveIntoAFolderThatCannotBeCreatedFailsNamingTheFile) {
    // The base is a regular file, so no folder can be created below it, whatever the user's
    // rights.
    const fs::path blocker = dir_.Write("config", "not a folder");
    AppSettings settings(blocker.string());
    // The constructor neither throws nor reports the missing folder; the store simply starts from
    // defaults.
    EXPECT_EQ(settings.LoadMessage(), "");
    EXPECT_EQ(settings.FontName(), "Arial");

    settings.SetFontSize(11);
    try {
        settings.Save();
        FAIL() << "Save succeeded";
    } catch (const SettingsError& e) {
        EXPECT_THAT(e.what(), HasSubstr(settings.FilePath()));
        EXPECT_THAT(e.what(), HasSubstr("Cannot save the settings file"));
    }
    // The file in the way is neither overwritten nor removed.
    EXPECT_EQ(ReadFile(blocker), "not a folder");
}

TEST_F(AppSettingsTest, SaveIntoAReadOnlyFolderFailsAndKeepsTheOldFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    const std::string original = "{\"FontSize\": 9}";
    WriteSettings(original);
    AppSettings settings(Base());
    settings.SetFontSize(14);
    // Only read and execute rights remain on the folder, so no entry can be created in it.
    fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THROW(settings.Save(), SettingsError);
    fs::permissions(Folder(), fs::perms::owner_all);
    EXPECT_EQ(ReadFile(File()), original);
    // Exactly one entry is left, the old file, with nothing remaining from the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

TEST_F(AppSettingsTest, TextThatIsNotUtf8FailsTheSaveClearlyAndKeepsTheOldFile) {
    const std::string original = "{\"FontSize\": 9}";
    WriteSettings(original);
    AppSettings settings(Base());
    // 0xE9 on its own is not a valid UTF-8 sequence, so the JSON text cannot be produced. Save
    // must raise this as a SettingsError that names the file.
    settings.SetVehicleDatabase("/data/VCdb\xE9.mdb");
    try {
        settings.Save();
        FAIL() << "Save succeeded";
    } catch (const SettingsError& e) {
        EXPECT_THAT(e.what(), HasSubstr(settings.FilePath()));
        EXPECT_THAT(e.what(), HasSubstr("UTF-8"));
    }
    EXPECT_EQ(ReadFile(File()), original);
}

// The default location follows the XDG rules; the test points them at a temporary folder.
class EnvironmentOverride {
  public:
    // Remembers the current value, if there is one, then sets the variable, or removes it when
    // value is null.
    EnvironmentOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts the remembered value back, or removes the variable if it was unset before.
    ~EnvironmentOverride() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the caller's pointer is kept, so the name must outlive this object; the string literals
    // used here do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(AppSettingsTest, DefaultLocationIsUnderTheUserConfigurationFolder) {
    {
        // With XDG_CONFIG_HOME set, the default constructor uses it as the base, which gives the
        // same path as Base().
        EnvironmentOverride config("XDG_CONFIG_HOME", Base().c_str());
        AppSettings settings;
        EXPECT_EQ(settings.FilePath(), File().string());
    }
    {
        const fs::path home = dir_.path() / "home";
        fs::create_directory(home);
        // With XDG_CONFIG_HOME unset, the base falls back to $HOME/.config. Both overrides are
        // undone in reverse order when the block ends.
        EnvironmentOverride config("XDG_CONFIG_HOME", nullptr);
        EnvironmentOverride homeVar("HOME", home.c_str());
        AppSettings settings;
        EXPECT_EQ(settings.FilePath(), (home / ".config/com.kestringroup.Orrindale/Orrindale.json").string());
    }
}

}  // namespace
}  // namespace orrindale
