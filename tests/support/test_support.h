#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orrindale::test {

// Folder of the small fixtures made for the tests.
std::filesystem::path FixturesDir();
// The project's source root (demo/, tools/ ...).
std::filesystem::path SourceDir();
// The build folder (tools built there, generated databases).
std::filesystem::path BinaryDir();
// A fixture database built from tests/fixtures/<name>/ (vcdb, pcdb, vcdb2026, pcdb2026 ...).
std::string FixtureDatabase(const std::string& name);
// Access files written by Access itself, kept outside the repository; may be absent.
std::filesystem::path SharedDataDir();

// A fresh, empty folder under the system temporary folder, removed when the object goes away.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Writes bytes to a file in the folder and returns its full path.
    std::filesystem::path Write(std::string_view name, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& file);

}  // namespace orrindale::test
