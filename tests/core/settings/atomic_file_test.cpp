#include "core/settings/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace orrindale {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using ::testing::HasSubstr;

int EntryCount(const fs::path& folder) {
    return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A writer that accepts `limit` bytes in small pieces, then fails like a full disk.
WriteChunkFunction FailingAfter(std::size_t limit) {
    return [limit, written = std::size_t{0}](int fd, const void* data, std::size_t size) mutable -> ssize_t {
        if (written >= limit) {
            errno = ENOSPC;
            return -1;
        }
        std::size_t n = std::min({size, limit - written, std::size_t{7}});
        ssize_t done = ::write(fd, data, n);
        if (done > 0) written += static_cast<std::size_t>(done);
        return done;
    };
}

TEST(AtomicFileTest, AFailedWriteKeepsTheOldFileWholeAndLeavesNoTemporaryFile) {
    TempDir dir;
    const fs::path file = dir.Write("settings.json", "{\"old\": true}");
    const std::string text(5000, 'x');
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{4096}, text.size() - 1}) {
        try {
            WriteFileAtomically(file.string(), text, FailingAfter(limit));
            FAIL() << "write succeeded with a limit of " << limit;
        } catch (const FileWriteError& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"" + file.string() + "\""));
            EXPECT_THAT(e.Reason(), HasSubstr("No space left on device"));
        }
        EXPECT_EQ(ReadFile(file), "{\"old\": true}");
        EXPECT_EQ(EntryCount(dir.path()), 1);
    }
    WriteFileAtomically(file.string(), text, FailingAfter(text.size()));
    EXPECT_EQ(ReadFile(file), text);
    EXPECT_EQ(EntryCount(dir.path()), 1);
}

TEST(AtomicFileTest, ALinkedFileIsReplacedAndTheLinkStays) {
    TempDir dir;
    fs::create_directory(dir.path() / "dotfiles");
    const fs::path real = dir.Write("dotfiles/settings.json", "old");
    const fs::path link = dir.path() / "settings.json";
    fs::create_symlink(real, link);

    WriteFileAtomically(link.string(), "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(ReadFile(real), "new");
}

TEST(AtomicFileTest, AReplacedFileKeepsItsPermissions) {
    TempDir dir;
    const fs::path file = dir.Write("shared.json", "old");
    const auto mode =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file, mode);
    WriteFileAtomically(file.string(), "new");
    EXPECT_EQ(fs::status(file).permissions(), mode);
    EXPECT_EQ(ReadFile(file), "new");
}

}  // namespace
}  // namespace orrindale
