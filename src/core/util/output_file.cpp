#include "core/util/output_file.h"
#include "core/util/input_file.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindale {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;
constexpr std::size_t kSuffixLength = 16;  // hexadecimal digits after ".tmp-"

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

// The temporary files being written, where a signal handler can find them: fixed slots of
// lock-free state and a path copied in before the slot is marked live.
struct LiveTemporary {
    std::atomic<int> state{0};  // 0 free, 1 being filled, 2 live
    char path[4096] = {};
};
LiveTemporary liveTemporaries[32];

int RegisterTemporary(const std::string& path) {
    for (int i = 0; i < static_cast<int>(std::size(liveTemporaries)); ++i) {
        LiveTemporary& slot = liveTemporaries[i];
        int expected = 0;
        if (!slot.state.compare_exchange_strong(expected, 1)) continue;
        if (path.size() >= sizeof slot.path) {
            slot.state.store(0);
            return -1;
        }
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.state.store(2);
        return i;
    }
    return -1;  // more writes at once than slots: that one is not removed on a signal
}

void UnregisterTemporary(int slot) {
    if (slot >= 0) liveTemporaries[slot].state.store(0);
}

extern "C" void RemoveTemporariesAndEnd(int signalNumber) {
    // Only async-signal-safe calls here.
    for (LiveTemporary& slot : liveTemporaries)
        if (slot.state.load() == 2) ::unlink(slot.path);
    ::signal(signalNumber, SIG_DFL);
    ::raise(signalNumber);  // delivered when the handler returns: the program ends by the signal
}

bool IsOurTemporaryName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

// Removes temporary files for target that an earlier run left behind (it was killed or the
// machine stopped). A file still being written is locked by its writer and stays, and so does
// a file of another user.
void RemoveStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix,
                            const std::string& own) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsOurTemporaryName(name, prefix)) continue;
        const std::string path = it->path().string();
        if (path == own) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

std::filesystem::path ResolveTarget(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
    auto target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target;
}

}  // namespace

OutputFile::OutputFile(std::string fileName, WriteFunction writeChunk, unsigned newFileMode)
    : fileName_(std::move(fileName)), writeChunk_(std::move(writeChunk)) {
    if (fileName_.empty()) Fail("no file name was given");
    const std::filesystem::path target = ResolveTarget(fileName_);
    target_ = target.string();
    struct stat existing {};
    const bool replacing = ::stat(target_.c_str(), &existing) == 0;
    if (replacing) {
        if (S_ISDIR(existing.st_mode)) Fail("it is a folder");
        // Renaming over a named pipe or a device would put a plain file in its place.
        if (!S_ISREG(existing.st_mode))
            Fail("it is " + FileKindText(existing.st_mode) + ", not a regular file");
        // A new file renamed over it would get round its protection, as cp and shell
        // redirection do not. The mode counts even for the superuser, whom access() lets write.
        if ((existing.st_mode & 0222) == 0 ||
            (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES))
            Fail("it is read-only");
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    const std::string prefix = "." + target.filename().string() + ".tmp-";

    // A name of our own rather than mkstemp's, so the file is created with the permissions the
    // user's umask gives new files (mkstemp makes it private).
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[kSuffixLength + 1];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        std::string name = (folder / (prefix + suffix)).string();
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(newFileMode));
        if (fd_ >= 0)
            tempName_ = std::move(name);
        else if (errno != EEXIST)
            Fail(ErrnoText(errno));
    }
    if (fd_ < 0) Fail("no temporary file could be created beside it");
    liveSlot_ = RegisterTemporary(tempName_);
    // The lock says "being written" to other runs that look for leftovers; it lives on a
    // descriptor of its own, as the workbook library writes the file through another.
    lockFd_ = ::dup(fd_);
    if (lockFd_ >= 0) ::flock(lockFd_, LOCK_EX | LOCK_NB);
    RemoveStaleTemporaries(folder, prefix, tempName_);

    if (replacing) ::fchmod(fd_, existing.st_mode & 07777);
    buffer_.reserve(kBufferSize);
}

OutputFile::~OutputFile() {
    Discard();
}

void OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0) Fail("the file is not open");
    if (buffer_.size() + bytes.size() > kBufferSize) Flush();
    buffer_.append(bytes);
}

void OutputFile::Flush() {
    const char* data = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
        ssize_t n = writeChunk_ ? writeChunk_(fd_, data, left) : ::write(fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? ErrnoText(errno) : "nothing was written");
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void OutputFile::Release() {
    if (fd_ < 0) return;
    Flush();
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Fail(ErrnoText(errno));
}

void OutputFile::Commit() {
    if (tempName_.empty()) Fail("the file is not open");
    int fd = fd_;
    if (fd >= 0)
        Flush();
    else
        fd = ::open(tempName_.c_str(), O_RDONLY | O_CLOEXEC);
    fd_ = -1;
    if (fd < 0) Fail(ErrnoText(errno));
    // A crash after the rename must not leave a name pointing at data not yet on disk.
    if (::fsync(fd) != 0) {
        int error = errno;
        ::close(fd);
        Fail(ErrnoText(error));
    }
    if (::close(fd) != 0) Fail(ErrnoText(errno));
    if (::rename(tempName_.c_str(), target_.c_str()) != 0) Fail(ErrnoText(errno));
    UnregisterTemporary(liveSlot_);
    liveSlot_ = -1;
    tempName_.clear();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;

    // Make the rename itself durable; a failure here does not undo a complete write.
    std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void WriteFileAtomically(const std::string& path, std::string_view text, const WriteFunction& writeChunk) {
    OutputFile file(path, writeChunk);
    file.Write(text);
    file.Commit();
}

void OutputFile::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty()) ::unlink(tempName_.c_str());
    UnregisterTemporary(liveSlot_);
    liveSlot_ = -1;
    tempName_.clear();
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
    buffer_.clear();
}

void RemoveTemporaryFilesOnTermination() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        // A signal the program was started to ignore (SIGHUP under nohup) stays ignored.
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = RemoveTemporariesAndEnd;
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
    }
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace orrindale
