/*
 * Checks how FindDemoFiles, given the program's folder, finds a demo folder holding sample.xml,
 * vcdb.mdb and pcdb.mdb. The folder may be the installed share demo folder one level above a bin
 * folder, or a demo folder two levels above the program in a build tree. A folder without pcdb.mdb
 * does not count. qdb is optional and filled only when qdb.mdb is there.
 */
#include "core/util/demo_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_support.h"

namespace orrindale {
namespace {

namespace fs = std::filesystem;

// Writes one-byte files, since only their presence matters; with complete false pcdb.mdb is left
// out, so the folder is not a demo.
void MakeDemo(const fs::path& folder, bool complete = true) {
    fs::create_directories(folder);
    for (const char* name : {"sample.xml", "vcdb.mdb", "pcdb.mdb"})
        if (complete || std::string(name) != "pcdb.mdb") std::ofstream(folder / name) << "x";
}

TEST(DemoFiles, InstalledDemoBesideTheProgramsFolder) {
    test::TempDir dir;
    MakeDemo(dir.path() / "usr/share/orrindale/demo");
    auto demo = FindDemoFiles((dir.path() / "usr/bin").string());
    ASSERT_TRUE(demo.has_value());
    EXPECT_EQ(demo->aces, (dir.path() / "usr/share/orrindale/demo/sample.xml").string());
    EXPECT_EQ(demo->vcdb, (dir.path() / "usr/share/orrindale/demo/vcdb.mdb").string());
    EXPECT_EQ(demo->pcdb, (dir.path() / "usr/share/orrindale/demo/pcdb.mdb").string());
    EXPECT_EQ(demo->qdb, "");  // the Qdb is not needed
    // The file appears after the first search, and the second call finds it, so each call looks at
    // the disk again.
    std::ofstream(dir.path() / "usr/share/orrindale/demo/qdb.mdb") << "x";
    EXPECT_EQ(FindDemoFiles((dir.path() / "usr/bin").string())->qdb,
              (dir.path() / "usr/share/orrindale/demo/qdb.mdb").string());
}

TEST(DemoFiles, BuildFolderDemoTwoFoldersUpAndIncompleteFoldersAreSkipped) {
    test::TempDir dir;
    // This incomplete folder sits nearer to build/src/gui than build/demo does, so the search has
    // to skip it and go on.
    MakeDemo(dir.path() / "build/src/demo", false);  // no PCdb: not a demo
    MakeDemo(dir.path() / "build/demo");
    auto demo = FindDemoFiles((dir.path() / "build/src/gui").string());
    ASSERT_TRUE(demo.has_value());
    EXPECT_EQ(demo->aces, (dir.path() / "build/demo/sample.xml").string());
    // With no demo folder anywhere, the result is an empty optional rather than empty paths.
    EXPECT_FALSE(FindDemoFiles((dir.path() / "elsewhere/bin").string()).has_value());
}

}  // namespace
}  // namespace orrindale
