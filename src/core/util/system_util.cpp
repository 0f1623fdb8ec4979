/*
 * Answers questions about the host: file sizes, the per-user and shared settings and cache folders
 * named by the XDG variables, the version text and physical memory. The per-user folder getters
 * read their environment variable first and otherwise build on the home folder, which HomeFolder
 * takes from $HOME or from the password database. Memory comes from /proc/meminfo through
 * ParseMemInfo, and sysinfo fills whatever that leaves unknown.
 */
#include "core/util/system_util.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fstream>
#include <sstream>

#include <pwd.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sysinfo.h>
#endif

#include "core/util/text_util.h"
#include "core/version.h"

namespace orrindale {

std::int64_t GetFileSize(const std::string& path) {
    if (path.empty()) return -1;
    std::error_code ec;
    // status follows symbolic links, so a link to nothing counts as missing (-1); the error_code
    // overloads report failures instead of throwing.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return -1;
    if (!std::filesystem::is_regular_file(status)) return 0;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return -1;
    return static_cast<std::int64_t>(size);
}

namespace {

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The size > 1 test keeps a lone "/" whole: "/home/a//" becomes "/home/a", and "/" stays "/".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

std::string HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (IsAbsolute(home)) return home;
    // sysconf gives -1 when the limit is indeterminate, and the buffer then falls back to 16384
    // bytes.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // getpwuid_r can return 0 with found left null when the user has no entry, so both are
    // checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && IsAbsolute(found->pw_dir)) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

std::string GetAppDataFolder() {
    std::string config = EnvironmentValue("XDG_CONFIG_HOME");
    if (IsAbsolute(config)) return WithoutTrailingSlash(config);
    std::string home = HomeFolder();
    if (home.empty()) return {};
    return WithoutTrailingSlash(home) + "/.config";
}

std::string GetCacheFolder() {
    std::string cache = EnvironmentValue("XDG_CACHE_HOME");
    if (IsAbsolute(cache)) return WithoutTrailingSlash(cache);
    std::string home = HomeFolder();
    if (home.empty()) return {};
    return WithoutTrailingSlash(home) + "/.cache";
}

std::string GetCommonAppDataFolder() {
    // An unset variable gives no pieces, and relative or empty entries are skipped, so "a::/x"
    // yields "/x".
    for (const auto& dir : SplitText(":", EnvironmentValue("XDG_CONFIG_DIRS"))) {
        if (IsAbsolute(dir)) return WithoutTrailingSlash(dir);
    }
    return "/etc/xdg";
}

std::string GetSpecialFolder(int folderId) {
    switch (folderId) {
        case kFolderAppData:
            return GetAppDataFolder();
        case kFolderCommonAppData:
            return GetCommonAppDataFolder();
        default:
            return {};
    }
}

std::string FormatVersionText(int major, int minor, int release, bool prerelease) {
    std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release);
    if (prerelease) text += " (Beta)";
    return text;
}

std::string GetVersionText() {
    return FormatVersionText(kVersionMajor, kVersionMinor, kVersionPatch, kPrerelease);
}

MemoryStatus ParseMemInfo(std::string_view text) {
    MemoryStatus status;
    std::istringstream in{std::string(text)};
    // Each line is read as a key and a number, and the "kB" after the number is ignored. Lines
    // that fail to parse or hold a negative number are skipped, a repeated key keeps its last
    // value, and missing keys stay -1.
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string key;
        long long kb = -1;
        if (!(fields >> key >> kb) || kb < 0) continue;
        if (key == "MemTotal:") status.total = kb * 1024;
        if (key == "MemAvailable:") status.available = kb * 1024;
    }
    return status;
}

MemoryStatus GetMemoryStatus() {
    MemoryStatus status;
#if defined(__linux__)
    std::ifstream meminfo("/proc/meminfo");
    if (meminfo) {
        std::stringstream text;
        text << meminfo.rdbuf();
        status = ParseMemInfo(text.str());
    }
    // Kernels before 3.14 do not report MemAvailable; sysinfo's free memory is the nearest.
    if (status.total < 0 || status.available < 0) {
        // Only fields still at -1 are filled. The counts are widened to 64 bits before being
        // multiplied by mem_unit, which scales them to bytes. Off Linux, both fields stay -1.
        struct sysinfo info {};
        if (::sysinfo(&info) == 0) {
            if (status.total < 0) status.total = static_cast<std::int64_t>(info.totalram) * info.mem_unit;
            if (status.available < 0)
                status.available = static_cast<std::int64_t>(info.freeram) * info.mem_unit;
        }
    }
#endif
    return status;
}

}  // namespace orrindale
