#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orrindale {

// Size in bytes of the file at path (symbolic links followed); 0 for a folder or another kind of
// file system entry that exists; -1 when nothing exists there or it cannot be reached. The path
// is taken literally: "*" and "?" are ordinary characters of a file name here.
std::int64_t GetFileSize(const std::string& path);

// Special folders, numbered as the settings and callers have always named them.
inline constexpr int kFolderAppData = 26;        // the user's application settings
inline constexpr int kFolderCommonAppData = 35;  // settings shared by all users

// The folder's path (no trailing "/"), or an empty text when it cannot be determined or the
// number is not one of the above.
std::string GetSpecialFolder(int folderId);

// $XDG_CONFIG_HOME when it is set to an absolute path, otherwise ~/.config (the home folder from
// $HOME, or from the password database when $HOME is unset). Empty when no home is known.
std::string GetAppDataFolder();

// $XDG_CACHE_HOME when it is set to an absolute path, otherwise ~/.cache. Empty when no home is
// known.
std::string GetCacheFolder();

// The first absolute folder of $XDG_CONFIG_DIRS, otherwise /etc/xdg.
std::string GetCommonAppDataFolder();

// Physical memory in bytes: the total, and what is available to programs without swapping; -1
// where the system does not say (only Linux is asked today).
struct MemoryStatus {
    std::int64_t total = -1;
    std::int64_t available = -1;
};
MemoryStatus GetMemoryStatus();
// The same from the text of /proc/meminfo ("MemTotal:", "MemAvailable:", in kB).
MemoryStatus ParseMemInfo(std::string_view text);

// "major.minor.release", followed by " (Beta)" for a pre-release build.
std::string FormatVersionText(int major, int minor, int release, bool prerelease);

// The program's version text (FormatVersionText of the build's version).
std::string GetVersionText();

}  // namespace orrindale
