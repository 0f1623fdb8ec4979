/*
 * Replaces a file whole: the text goes to a hidden temporary file beside the resolved target, is
 * synced and closed, and is renamed over the target, after which the folder is synced. TempFile
 * closes and deletes the temporary when any step throws, so the target changes only at the rename.
 */
#include "core/settings/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrindale {

namespace {

std::string ErrnoText(int error) {
    return std::generic_category().message(error);
}

[[noreturn]] void Fail(const std::string& path, const std::string& reason) {
    throw FileWriteError(path, reason);
}

// The file a write to path really replaces: the end of a chain of symbolic links.
std::filesystem::path ResolveTarget(const std::filesystem::path& path) {
    std::error_code ec;
    // A link is followed to its final file so the rename replaces that file, not the link; on
    // error the link path itself is used.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) return path;
    auto target = std::filesystem::weakly_canonical(path, ec);
    return ec ? path : target;
}

class TempFile {
  public:
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.empty()) ::unlink(name_.c_str());
    }
    int fd_ = -1;
    std::string name_;
};

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view text,
                         const WriteChunkFunction& writeChunk) {
    const std::filesystem::path target = ResolveTarget(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";

    TempFile temp;
    std::string pattern = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    // mkstemp rewrites the six X's in place, so it needs a writable null-terminated copy of the
    // pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    temp.fd_ = ::mkstemp(name.data());
    if (temp.fd_ < 0)
        Fail(path, "cannot create a temporary file in \"" + folder.string() + "\": " + ErrnoText(errno));
    temp.name_ = name.data();

    struct stat old {};
    // mkstemp creates the file private; an existing regular target's permission bits are copied
    // onto it.
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(temp.fd_, old.st_mode & 07777);

    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = writeChunk ? writeChunk(temp.fd_, data, left) : ::write(temp.fd_, data, left);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure so the loop cannot spin.
        if (n <= 0) Fail(path, n < 0 ? ErrnoText(errno) : "nothing was written");
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(temp.fd_) != 0) Fail(path, ErrnoText(errno));
    int fd = temp.fd_;
    // Cleared before close so the guard does not close the descriptor again if close fails.
    temp.fd_ = -1;
    if (::close(fd) != 0) Fail(path, ErrnoText(errno));
    if (::rename(temp.name_.c_str(), target.c_str()) != 0) Fail(path, ErrnoText(errno));
    // Nothing remains for the guard to unlink once the rename has succeeded.
    temp.name_.clear();

    // Make the rename itself durable; a failure here does not undo a complete write.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace orrindale
