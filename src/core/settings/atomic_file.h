#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace orrindale {

// A file that could not be written; the message names the file and the reason.
class FileWriteError : public std::runtime_error {
  public:
    FileWriteError(const std::string& path, const std::string& reason)
        : std::runtime_error("Cannot write the file \"" + path + "\": " + reason), reason_(reason) {}
    const std::string& Reason() const { return reason_; }

  private:
    std::string reason_;
};

// Writes one chunk of bytes to an open file descriptor, like ::write: the number of bytes
// written, or -1 with errno set.
using WriteChunkFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Replaces the file at path with text so that a crash or a failure at any moment leaves either
// the old file or the complete new one, never a truncated one: the text goes to a temporary file
// in the same folder, is flushed to disk, and is then renamed over path. When path is a symbolic
// link, the file it points to is replaced and the link stays. A new file gets the permissions of
// the file it replaces (read-write for the owner only when there was none).
//
// Throws FileWriteError naming path and the reason when anything fails; the temporary file
// is removed then and path is unchanged. writeChunk is the write call to use (tests inject
// failures through it); empty means ::write.
void WriteFileAtomically(const std::string& path, std::string_view text,
                         const WriteChunkFunction& writeChunk = {});

}  // namespace orrindale
