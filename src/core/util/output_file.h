#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace orrindale {

// An export that could not be written; the message names the file and the reason.
class ExportFileError : public std::runtime_error {
  public:
    ExportFileError(const std::string& fileName, const std::string& reason)
        : std::runtime_error("Cannot write the file \"" + fileName + "\": " + reason), fileName_(fileName) {}
    const std::string& FileName() const { return fileName_; }

  private:
    std::string fileName_;
};

// Writes one chunk of bytes to an open file descriptor, like ::write: the number of bytes
// written, or -1 with errno set. Tests put a failing one in place to stop a write midway.
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// The file an export is written to. The bytes go to a temporary file in the target's folder,
// which replaces the target only when Commit succeeds; a failure or an abandoned export removes
// it, so no file that looks complete is ever left half written, and an existing file stays as
// it was until the new one is whole. When the target is a symbolic link, the file it points to
// is replaced; a replaced file keeps its permissions.
class OutputFile {
  public:
    // Creates the temporary file; throws ExportFileError naming fileName when that fails or
    // fileName is a folder. writeChunk empty means ::write.
    explicit OutputFile(std::string fileName, WriteFunction writeChunk = {});
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Buffered write; throws ExportFileError on failure.
    void Write(std::string_view bytes);
    // Closes the descriptor so that another writer (the workbook library) can fill TempName.
    void Release();
    // Flushes, makes the data durable and renames the temporary file over the target.
    void Commit();
    // Removes the temporary file (also done by the destructor when Commit did not run).
    void Discard() noexcept;

    const std::string& FileName() const { return fileName_; }
    const std::string& TempName() const { return tempName_; }
    [[noreturn]] void Fail(const std::string& reason) const { throw ExportFileError(fileName_, reason); }

  private:
    void Flush();

    std::string fileName_;
    std::string target_;  // the file really replaced (fileName_ with symbolic links followed)
    std::string tempName_;
    WriteFunction writeChunk_;
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace orrindale
