#include "core/settings/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// Sets the process's umask while it lives.
class Umask {
  public:
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

  private:
    mode_t old_;
};

fs::perms Mode(unsigned bits) {
    return static_cast<fs::perms>(bits);
}

// Every file written gets what the umask gives a new file of the user, whichever writer made
// it (settings, pivot definitions and footnotes go through WriteFileAtomically, exports through
// OutputFile); a replaced file keeps its own permissions.
TEST(AtomicFileTest, NewFilesGetTheUmasksPermissionsAndReplacedOnesKeepTheirs) {
    TempDir dir;
    for (mode_t mask : {022u, 027u, 077u, 002u}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        Umask umask(mask);
        const fs::path atomic = dir.path() / ("atomic-" + std::to_string(mask));
        WriteFileAtomically(atomic.string(), "new");
        EXPECT_EQ(fs::status(atomic).permissions(), Mode(0666 & ~mask));

        const fs::path exported = dir.path() / ("export-" + std::to_string(mask) + ".csv");
        OutputFile file(exported.string());
        file.Write("a,b\r\n");
        file.Commit();
        EXPECT_EQ(fs::status(exported).permissions(), Mode(0666 & ~mask));

        const fs::path kept = dir.Write("kept-" + std::to_string(mask), "old");
        fs::permissions(kept, Mode(0640));
        WriteFileAtomically(kept.string(), "new");
        EXPECT_EQ(fs::status(kept).permissions(), Mode(0640));
    }
}

// As cp and shell redirection refuse it; the mode counts for the superuser as well.
TEST(AtomicFileTest, AReadOnlyFileIsRefusedAndLeftAsItWas) {
    TempDir dir;
    for (unsigned mode : {0444u, 0400u, 0555u}) {
        const fs::path file = dir.Write("locked.json", "old");
        fs::permissions(file, Mode(mode));
        try {
            WriteFileAtomically(file.string(), "new");
            FAIL() << "replaced a file of mode " << mode;
        } catch (const FileWriteError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Cannot write the file \"" + file.string() + "\": it is read-only");
        }
        EXPECT_EQ(ReadFile(file), "old");
        EXPECT_EQ(fs::status(file).permissions(), Mode(mode));
        EXPECT_EQ(EntryCount(dir.path()), 1);
        fs::permissions(file, Mode(0644));
        fs::remove(file);
    }
    // Through a link too: the file it points to is what would be replaced.
    const fs::path real = dir.Write("real.json", "old");
    fs::permissions(real, Mode(0444));
    fs::create_symlink(real, dir.path() / "link.json");
    EXPECT_THROW(WriteFileAtomically((dir.path() / "link.json").string(), "new"), FileWriteError);
    EXPECT_EQ(ReadFile(real), "old");
}

// Temporary files for the same target that an earlier run left behind go at the next write;
// one still being written (its writer holds its lock), one for another file, one of another
// form and the program's other files stay.
TEST(AtomicFileTest, LeftoverTemporaryFilesOfTheTargetAreRemoved) {
    TempDir dir;
    const std::vector<std::string> stale = {".out.csv.tmp-0123456789abcdef", ".out.csv.tmp-fedcba9876543210"};
    const std::vector<std::string> kept = {".out.csv.tmp-00000000000000001", ".out.csv.tmp-mine",
                                           ".other.csv.tmp-0123456789abcdef", "out.csv.tmp-0123456789abcdef",
                                           ".out.csv.tmp-aaaaaaaaaaaaaaaa"};
    for (const auto& name : stale) dir.Write(name, "half");
    for (const auto& name : kept) dir.Write(name, "keep");
    // Another run writing the same target right now.
    const int busy = ::open((dir.path() / kept.back()).c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    WriteFileAtomically((dir.path() / "out.csv").string(), "new");
    ::close(busy);
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(dir.path() / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir.path() / name)) << name;
    EXPECT_EQ(ReadFile(dir.path() / "out.csv"), "new");
}

// Runs body in a child process and returns its wait status.
int InChild(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A program ended by SIGTERM, SIGHUP or Ctrl-C while it writes leaves no temporary file, and
// ends as the signal would have ended it.
TEST(AtomicFileTest, ATerminationSignalRemovesTheTemporaryFile) {
    for (int signalNumber : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signalNumber);
        TempDir dir;
        const int status = InChild([&] {
            RemoveTemporaryFilesOnTermination();
            OutputFile file((dir.path() / "out.csv").string());
            OutputFile other((dir.path() / "other.csv").string());
            file.Write(std::string(100000, 'x'));
            ::kill(::getpid(), signalNumber);
            ::_exit(3);  // not reached
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_EQ(EntryCount(dir.path()), 0);
    }
}

TEST(AtomicFileTest, ASignalTheProgramWasStartedToIgnoreStaysIgnored) {
    TempDir dir;
    const int status = InChild([&] {
        ::signal(SIGHUP, SIG_IGN);
        RemoveTemporaryFilesOnTermination();
        OutputFile file((dir.path() / "out.csv").string());
        ::kill(::getpid(), SIGHUP);
        file.Write("done");
        file.Commit();
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(dir.path() / "out.csv"), "done");
}

// Past the file size limit a write fails like any other, instead of the program being killed
// with the temporary file left behind.
TEST(AtomicFileTest, AWriteBeyondTheFileSizeLimitFailsAndLeavesNothing) {
    TempDir dir;
    const int status = InChild([&] {
        RemoveTemporaryFilesOnTermination();
        rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteFileAtomically((dir.path() / "big.json").string(), std::string(100000, 'x'));
        } catch (const FileWriteError& e) {
            ::_exit(e.Reason() == "File too large" ? 7 : 8);
        }
        ::_exit(9);
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << status;
    EXPECT_EQ(EntryCount(dir.path()), 0);
}

}  // namespace
}  // namespace orrindale
