#pragma once

#include <filesystem>
#include <string>

namespace orrindale {

// Reads the whole of file into bytes. False when it cannot be opened or read (errno tells why);
// bytes then holds what was read, if anything.
bool ReadWholeFile(const std::filesystem::path& file, std::string& bytes);

}  // namespace orrindale
