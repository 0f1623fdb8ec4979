/*
 * Opens and reads input files only when they are regular files, checking the kind with stat before
 * the open and with fstat after it. Every failure is reported as an InputFileError carrying the
 * errno, or 0 when the file was refused for its kind. ReadSmallFile reads through OpenRegularFile
 * and enforces its size limit as it goes.
 */
#include "core/util/input_file.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindale {

namespace {

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

[[noreturn]] void Refuse(const std::string& fileName, unsigned mode) {
    // Refusals carry error 0, so callers that treat ENOENT as a missing file see them as a problem
    // instead.
    if (S_ISDIR(mode)) throw InputFileError(fileName, "it is a folder, not a file", 0);
    throw InputFileError(fileName, "it is " + FileKindText(mode) + ", not a regular file", 0);
}

std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMegabyte = std::size_t{1} << 20;
    // 16 << 20 gives "16 MB"; 1000 gives "1000 bytes".
    if (bytes >= kMegabyte && bytes % kMegabyte == 0) return std::to_string(bytes / kMegabyte) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string FileKindText(unsigned mode) {
    if (S_ISREG(mode)) return "";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a file";
}

int OpenRegularFile(const std::string& fileName) {
    // Look before opening: opening a device can have effects of its own, and opening a named
    // pipe waits for a writer.
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        const int error = errno;
        throw InputFileError(fileName, ErrnoText(error), error);
    }
    if (!S_ISREG(st.st_mode)) Refuse(fileName, st.st_mode);

    // O_NONBLOCK keeps the open from waiting on a pipe swapped in after the stat; O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        throw InputFileError(fileName, ErrnoText(error), error);
    }
    // The name may have been given to something else since the look.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        Refuse(fileName, st.st_mode);
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking mode is restored once the file is known to be regular.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

void CheckRegularFile(const std::string& fileName) {
    ::close(OpenRegularFile(fileName));
}

std::string ReadSmallFile(const std::string& fileName, std::size_t maxBytes) {
    const int fd = OpenRegularFile(fileName);
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw InputFileError(fileName, ErrnoText(error), error);
        }
        // The loop ends at the first read that returns 0, the end of the file.
        if (n == 0) break;
        // Counted as it is read: the file may grow while it is read.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            throw InputFileError(fileName, "it is larger than " + SizeText(maxBytes), 0);
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace orrindale
