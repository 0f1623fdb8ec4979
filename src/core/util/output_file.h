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
    FileWriteError(const std::string& fileName, const std::string& reason)
        : std::runtime_error("Cannot write the file \"" + fileName + "\": " + reason),
          fileName_(fileName),
          reason_(reason) {}
    const std::string& FileName() const { return fileName_; }
    const std::string& Reason() const { return reason_; }

  private:
    std::string fileName_;
    std::string reason_;
};
// What exports raise when their file cannot be written.
using ExportFileError = FileWriteError;

// Writes one chunk of bytes to an open file descriptor, like ::write: the number of bytes
// written, or -1 with errno set. Tests put a failing one in place to stop a write midway.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// A file written whole or not at all (exports, settings, pivot definitions). The bytes go to a temporary file
// in the target's folder, which replaces the target only when Commit succeeds; a failure or an abandoned
// export removes it, so no file that looks complete is ever left half written, and an existing file stays as
// it was until the new one is whole. When the target is a symbolic link, the file it points to
// is replaced; a replaced file keeps its permissions. A read-only target is refused, as cp and
// shell redirection refuse it. Temporary files for the same target that an earlier run left
// behind (killed, or the machine stopped) are removed; see also RemoveTemporaryFilesOnTermination.
class OutputFile {
  public:
    // Creates the temporary file; throws FileWriteError naming fileName when that fails, or
    // fileName is a folder, a named pipe or a device, or is read-only. writeChunk empty means
    // ::write. A file that does not exist yet is created with newFileMode (less the umask); one
    // that exists keeps its permissions.
    explicit OutputFile(std::string fileName, WriteFunction writeChunk = {}, unsigned newFileMode = 0666);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Buffered write; throws FileWriteError on failure.
    void Write(std::string_view bytes);
    // Closes the descriptor so that another writer (the workbook library) can fill TempName.
    void Release();
    // Flushes, makes the data durable and renames the temporary file over the target.
    void Commit();
    // Removes the temporary file (also done by the destructor when Commit did not run).
    void Discard() noexcept;

    const std::string& FileName() const { return fileName_; }
    const std::string& TempName() const { return tempName_; }
    [[noreturn]] void Fail(const std::string& reason) const { throw FileWriteError(fileName_, reason); }

  private:
    void Flush();

    std::string fileName_;
    std::string target_;  // the file really replaced (fileName_ with symbolic links followed)
    std::string tempName_;
    WriteFunction writeChunk_;
    int fd_ = -1;
    int lockFd_ = -1;    // holds the lock that marks the temporary file as being written
    int liveSlot_ = -1;  // where a termination signal finds the temporary file
    std::string buffer_;
};

// Replaces the file at path with text through an OutputFile: a crash or a failure at any moment
// leaves either the old file or the complete new one. A new file gets the permissions the umask
// gives new files. Throws FileWriteError naming path and the reason.
void WriteFileAtomically(const std::string& path, std::string_view text,
                         const WriteFunction& writeChunk = {});

// For the programs' start: SIGINT, SIGTERM and SIGHUP first remove the temporary files of the
// writes in progress, then end the program as they would have (status 128 + the signal's
// number); a signal the program was started to ignore stays ignored. SIGXFSZ is ignored, so a
// write beyond the file size limit fails with "File too large" and is reported like any failed
// write instead of killing the program.
void RemoveTemporaryFilesOnTermination();

}  // namespace orrindale
