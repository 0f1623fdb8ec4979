/*
 * Tests system helpers: GetFileSize, the per-user and shared configuration folders taken from HOME
 * and the XDG variables, version text, and memory figures parsed from meminfo text. The
 * Environment fixture changes process environment variables through Set and restores them in
 * TearDown, so that no test sees another's values. The memory and version tests each compare a
 * pure formatting or parsing function with fixed input, then call the live function once.
 */
#include "core/util/system_util.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/version.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

TEST(GetFileSize, SizeOfFilesMinusOneForNothing) {
    test::TempDir dir;
    EXPECT_EQ(GetFileSize(dir.Write("five.xml", "12345").string()), 5);
    EXPECT_EQ(GetFileSize(dir.Write("empty.xml", "").string()), 0);
    // A folder gives 0, not -1; only a path that names nothing gives -1, and a "*" is taken
    // literally, not as a pattern.
    EXPECT_EQ(GetFileSize(dir.path().string()), 0);  // a folder matches, with no size
    EXPECT_EQ(GetFileSize((dir.path() / "missing.xml").string()), -1);
    EXPECT_EQ(GetFileSize((dir.path() / "*.xml").string()), -1);  // no wildcard search
    EXPECT_EQ(GetFileSize(""), -1);
}

// Sets environment variables for one test and puts the old values back afterwards.
class Environment : public ::testing::Test {
  protected:
    void Set(const char* name, const char* value) {
        // Remember runs before the change so that it still sees the value from before the test.
        Remember(name);
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Puts back each variable to its value from before the test, unsetting those that were not set
    // then.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

  private:
    void Remember(const char* name) {
        for (const auto& entry : saved_) {
            // Only the first Set of a name in a test is recorded, so later Sets cannot overwrite
            // the value from before the test.
            if (entry.first == name) return;
        }
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(Environment, AppDataFolderFollowsXdgConfigHome) {
    Set("HOME", "/home/tester");
    Set("XDG_CONFIG_HOME", "/srv/config/");
    // The trailing slash of "/srv/config/" is dropped.
    EXPECT_EQ(GetAppDataFolder(), "/srv/config");
    EXPECT_EQ(GetSpecialFolder(kFolderAppData), "/srv/config");

    // Relative, empty and unset values all fall back to HOME followed by "/.config".
    Set("XDG_CONFIG_HOME", "relative/config");  // not absolute: ignored
    EXPECT_EQ(GetAppDataFolder(), "/home/tester/.config");
    Set("XDG_CONFIG_HOME", "");
    EXPECT_EQ(GetAppDataFolder(), "/home/tester/.config");
    Set("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(GetAppDataFolder(), "/home/tester/.config");
}

TEST_F(Environment, AppDataFolderWithoutHomeUsesThePasswordDatabase) {
    Set("XDG_CONFIG_HOME", nullptr);
    Set("HOME", nullptr);
    // With HOME unset the folder must come from the user's password entry, whose home is not known
    // here, so only its shape is checked.
    const std::string folder = GetAppDataFolder();
    // Whoever runs the tests has an entry; its home ends the same way.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    // The last eight characters of the folder.
    EXPECT_EQ(folder.substr(folder.size() - 8), "/.config");
}

TEST_F(Environment, CommonAppDataFolder) {
    Set("XDG_CONFIG_DIRS", nullptr);
    // Unset XDG_CONFIG_DIRS falls back to /etc/xdg.
    EXPECT_EQ(GetCommonAppDataFolder(), "/etc/xdg");
    Set("XDG_CONFIG_DIRS", "rel:/opt/xdg/:/etc/xdg");
    // The first absolute entry of the colon list is used, with "rel" skipped and the trailing
    // slash dropped.
    EXPECT_EQ(GetSpecialFolder(kFolderCommonAppData), "/opt/xdg");
    EXPECT_EQ(GetSpecialFolder(5), "");  // folders nobody asks for
}

TEST(GetVersionText, ThreeNumbersAndBetaForPrereleases) {
    EXPECT_EQ(FormatVersionText(2, 1, 7, false), "2.1.7");
    EXPECT_EQ(FormatVersionText(2, 1, 7, true), "2.1.7 (Beta)");
    EXPECT_EQ(GetVersionText(), FormatVersionText(kVersionMajor, kVersionMinor, kVersionPatch, kPrerelease));
    // rfind from position 0 only matches at the start, so this checks that the text begins with
    // kVersion.
    EXPECT_EQ(GetVersionText().rfind(kVersion, 0), 0u);
}

TEST(MemoryStatus, ParsesTotalAndAvailableFromMeminfo) {
    MemoryStatus s = ParseMemInfo(
        "MemTotal:        8048576 kB\nMemFree:          123456 kB\nMemAvailable:    4096000 kB\nBuffers: 1 "
        "kB\n");
    // meminfo gives kB; the result is in bytes, times 1024.
    EXPECT_EQ(s.total, 8048576LL * 1024);
    EXPECT_EQ(s.available, 4096000LL * 1024);
    // An older kernel without MemAvailable: unknown, not zero.
    MemoryStatus old = ParseMemInfo("MemTotal: 1024 kB\nMemFree: 512 kB\n");
    EXPECT_EQ(old.total, 1024 * 1024);
    EXPECT_EQ(old.available, -1);
    // Reads the running system, so only a positive total is required.
    EXPECT_GT(GetMemoryStatus().total, 0);
}

}  // namespace
}  // namespace orrindale
