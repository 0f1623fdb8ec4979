#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace orrindale {

// A file that cannot be read as an input: "Cannot open "F": reason". Error() is the errno of a
// failed system call (ENOENT for a missing file), 0 when the file was refused for what it is.
class InputFileError : public std::runtime_error {
  public:
    InputFileError(const std::string& fileName, const std::string& reason, int error)
        : std::runtime_error("Cannot open \"" + fileName + "\": " + reason),
          fileName_(fileName),
          reason_(reason),
          error_(error) {}
    const std::string& FileName() const { return fileName_; }
    const std::string& Reason() const { return reason_; }
    int Error() const { return error_; }

  private:
    std::string fileName_;
    std::string reason_;
    int error_;
};

// The most a settings file or a pivot definition may hold; both are a few kilobytes.
constexpr std::size_t kMaxSmallFileSize = std::size_t{16} << 20;

// Opens fileName for reading and returns the descriptor. Only a regular file is opened: a folder,
// a named pipe, a device or a socket is refused by its kind without being opened, and the open
// itself never waits (a named pipe put in place meanwhile is refused too). Throws InputFileError.
int OpenRegularFile(const std::string& fileName);

// Throws InputFileError when fileName could not be opened by OpenRegularFile.
void CheckRegularFile(const std::string& fileName);

// The whole of a small file opened by OpenRegularFile; a file of more than maxBytes is refused
// without reading it all. Throws InputFileError.
std::string ReadSmallFile(const std::string& fileName, std::size_t maxBytes = kMaxSmallFileSize);

// What a file of st_mode is, for messages: "a folder", "a named pipe", "a device", "a socket";
// empty for a regular file.
std::string FileKindText(unsigned mode);

}  // namespace orrindale
