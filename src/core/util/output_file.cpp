#include "core/util/output_file.h"
#include "core/util/input_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindale {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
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
    if (::stat(target_.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) Fail("it is a folder");
        // Renaming over a named pipe or a device would put a plain file in its place.
        if (!S_ISREG(existing.st_mode)) Fail("it is " + FileKindText(existing.st_mode) + ", not a regular file");
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    // A name of our own rather than mkstemp's, so the file is created with the permissions the
    // user's umask gives new files (mkstemp makes it private).
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
        std::string name = (folder / ("." + target.filename().string() + ".tmp-" + suffix)).string();
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(newFileMode));
        if (fd_ >= 0)
            tempName_ = std::move(name);
        else if (errno != EEXIST)
            Fail(ErrnoText(errno));
    }
    if (fd_ < 0) Fail("no temporary file could be created beside it");

    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd_, old.st_mode & 07777);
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
    tempName_.clear();

    // Make the rename itself durable; a failure here does not undo a complete write.
    std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void WriteFileAtomically(const std::string& path, std::string_view text, const WriteFunction& writeChunk) {
    OutputFile file(path, writeChunk, 0600);
    file.Write(text);
    file.Commit();
}

void OutputFile::Discard() noexcept {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty()) ::unlink(tempName_.c_str());
    tempName_.clear();
    buffer_.clear();
}

}  // namespace orrindale
