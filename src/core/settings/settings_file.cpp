/*
 * Loads one JSON settings document at construction and writes it back whole on Save. Construction
 * tries the current file and, only when none exists there, the file in the older folder. A file
 * that exists but cannot be used leaves the empty object in place and records a message, and for
 * the current file also a pending copy name. Save serialises first, then re-creates the folder,
 * makes the pending copy and replaces the file atomically, so an error at any step leaves the file
 * unchanged.
 */
#include "core/settings/settings_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/settings/atomic_file.h"
#include "core/util/input_file.h"

namespace orrindale {

namespace fs = std::filesystem;

namespace {

// The parser's message without its "[json.exception.parse_error.101] " prefix.
std::string ParseErrorText(const nlohmann::json::exception& e) {
    std::string text = e.what();
    // Drops a leading bracketed tag up to "] " so the message reads as a plain sentence; text
    // without one is kept whole.
    if (!text.empty() && text.front() == '[') {
        auto end = text.find("] ");
        if (end != std::string::npos) text.erase(0, end + 2);
    }
    return text;
}

std::string FreeBrokenCopyName(const std::string& filePath) {
    std::string name = filePath + ".broken";
    std::error_code ec;
    // Tries ".broken", then ".broken-2" onward; symlink_status counts even a dangling link as
    // taken. The loop stops at ".broken-999", which is returned whether taken or not.
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)) && n < 1000; ++n) {
        name = filePath + ".broken-" + std::to_string(n);
    }
    return name;
}

}  // namespace

std::string SettingsFile::SettingsFolder(const std::string& baseFolder) {
    return (fs::path(baseFolder) / kApplicationId).string();
}

std::string SettingsFile::OldSettingsFolder(const std::string& baseFolder) {
    return (fs::path(baseFolder) / kOldCompanyFolder / kOldProductFolder).string();
}

SettingsFile::SettingsFile(const std::string& baseFolder, const std::string& fileName)
    : json_(std::make_unique<nlohmann::json>(nlohmann::json::object())),
      folder_(SettingsFolder(baseFolder)),
      filePath_((fs::path(folder_) / fileName).string()) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Settings of an older version stay where they are; they are read until the first save.
    if (!Load(filePath_, true)) Load((fs::path(OldSettingsFolder(baseFolder)) / fileName).string(), false);
}

SettingsFile::~SettingsFile() = default;
SettingsFile::SettingsFile(SettingsFile&&) noexcept = default;
SettingsFile& SettingsFile::operator=(SettingsFile&&) noexcept = default;

// True whenever a file was found, usable or not, so the constructor falls back to the old folder
// only when the current file is absent.
bool SettingsFile::Load(const std::string& path, bool keepBrokenCopy) {
    std::string bytes;
    std::string problem;
    bool readable = false;
    try {
        bytes = ReadSmallFile(path);
        readable = true;
    } catch (const InputFileError& e) {
        // No file (or no folder to hold one) is a first run, not a problem.
        if (e.Error() == ENOENT || e.Error() == ENOTDIR) return false;
        problem = "cannot be read (" + e.Reason() + ")";
        std::error_code ec;
        // Something that is not a regular file, such as a folder, cannot be copied, so no broken
        // copy is planned.
        if (!fs::is_regular_file(path, ec)) {
            // Nothing to keep a copy of; saving refuses to replace it.
            loadMessage_ = "The settings file \"" + path + "\" " + problem + ". Default settings are used.";
            return true;
        }
    }
    if (readable) {
        try {
            nlohmann::json parsed = nlohmann::json::parse(bytes);
            // Valid JSON that is not an object is refused too: [1,2] gives "it holds an array", 5
            // gives "it holds a number".
            if (parsed.is_object()) {
                *json_ = std::move(parsed);
                return true;
            }
            std::string kind = parsed.is_null()    ? std::string("null")
                               : parsed.is_array() ? std::string("an array")
                                                   : std::string("a ") + parsed.type_name();
            problem = "does not hold a JSON object (it holds " + kind + ")";
        } catch (const nlohmann::json::exception& e) {
            // Syntax errors, and numbers the parser cannot hold (1e400) as well.
            problem = "is not valid JSON (" + ParseErrorText(e) + ")";
        }
    }
    if (!keepBrokenCopy) {
        // The old file is never replaced, so it needs no copy.
        loadMessage_ = "The settings file \"" + path + "\" " + problem + ". Default settings are used.";
        return true;
    }
    // The copy is only named here and made by Save just before the file is replaced, so loading
    // writes nothing.
    brokenCopyPath_ = FreeBrokenCopyName(path);
    brokenCopyPending_ = true;
    loadMessage_ = "The settings file \"" + path + "\" " + problem +
                   ". Default settings are used; the file will be kept as \"" + brokenCopyPath_ +
                   "\" when the settings are next saved.";
    return true;
}

void SettingsFile::Save() {
    if (!modified_) return;
    const std::string prefix = "Cannot save the settings file \"" + filePath_ + "\": ";

    std::string text;
    try {
        // dump throws on a string that is not valid UTF-8; it runs before any disk change, so a
        // failure leaves everything as it was.
        text = json_->dump(2) + "\n";
    } catch (const nlohmann::json::exception& e) {
        throw SettingsError(prefix + ParseErrorText(e));
    }

    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        throw SettingsError(prefix + "cannot create the folder \"" + folder_ + "\" (" + ec.message() + ")");

    if (brokenCopyPending_) {
        // Never replace a file we could not use without keeping what it held.
        if (fs::exists(fs::symlink_status(filePath_, ec))) {
            fs::copy_file(filePath_, brokenCopyPath_, fs::copy_options::overwrite_existing, ec);
            if (ec) {
                throw SettingsError(prefix + "the unusable file could not be kept as \"" + brokenCopyPath_ +
                                    "\" (" + ec.message() + ")");
            }
        }
        // Cleared only after a successful copy, so a Save that fails at the copy tries it again
        // next time.
        brokenCopyPending_ = false;
    }

    try {
        WriteFileAtomically(filePath_, text);
    } catch (const FileWriteError& e) {
        throw SettingsError(prefix + e.Reason());
    }
}

}  // namespace orrindale
