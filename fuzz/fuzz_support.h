#pragma once

// Shared by the fuzz targets: scratch files for readers that take a file name, and the paths of
// the demo data the targets decode against.

#include <cstddef>
#include <cstdint>
#include <string>

namespace orrindale::fuzz {

// A folder of this process for scratch files, created on first use and removed at exit: under
// /dev/shm where it exists (the input never touches a disk), else under the temporary folder.
const std::string& ScratchDir();
// Writes the bytes to path, replacing the file.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);
// Writes the bytes to ScratchDir()/name, replacing the file, and returns its path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// A path under the build folder (demo/vcdb.mdb) or the source folder (demo/sample.xml).
std::string BuildPath(const std::string& relative);
std::string SourcePath(const std::string& relative);

// Ends the process as a crash, so that libFuzzer keeps the input: for a broken invariant that is
// not a memory error (an exception of a kind the reader never documents, a wrong result).
[[noreturn]] void Crash(const std::string& what);

}  // namespace orrindale::fuzz
