#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace orrindale {

// A settings file that cannot be written (or, when no settings folder can be determined at all,
// cannot be located). The message names the file and the problem.
class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One JSON settings document on disk, kept in the folder named by the application id in a base
// folder. The document is loaded whole and written whole, so members this program does not know
// survive a save.
class SettingsFile {
  public:
    // The application id, which also names the desktop entry and the icon.
    static constexpr const char* kApplicationId = "com.kestringroup.Orrindale";
    // Where versions before 0.2 kept the file: baseFolder/"Kestrin Group LLC"/"Orrindale".
    static constexpr const char* kOldCompanyFolder = "Kestrin Group LLC";
    static constexpr const char* kOldProductFolder = "Orrindale";

    // The folder that holds the settings file: baseFolder/kApplicationId.
    static std::string SettingsFolder(const std::string& baseFolder);
    // The folder of versions before 0.2: baseFolder/"Kestrin Group LLC"/"Orrindale".
    static std::string OldSettingsFolder(const std::string& baseFolder);

    // Creates the settings folder with its missing parents (a failure here is not an error: the
    // program runs on defaults and Save reports the problem) and loads the file when it exists.
    // When it does not exist yet, the file of the old settings folder is read instead (it is never
    // changed; the first Save writes the new file). A missing file gives an empty object. A file that cannot
    // be read, is not JSON or does not hold a JSON object also gives an empty object, and LoadMessage() says
    // so; the file itself is left as it is and is copied to BrokenCopyPath() before the first Save replaces
    // it. Nothing is written here.
    SettingsFile(const std::string& baseFolder, const std::string& fileName);
    ~SettingsFile();
    SettingsFile(SettingsFile&&) noexcept;
    SettingsFile& operator=(SettingsFile&&) noexcept;

    // The whole document; always an object after construction.
    nlohmann::json& Json() { return *json_; }
    const nlohmann::json& Json() const { return *json_; }

    // Settings folder, "/", file name.
    const std::string& FilePath() const { return filePath_; }

    // False after construction; set by every change through AppSettings; Save keeps it.
    bool Modified() const { return modified_; }
    void SetModified(bool value = true) { modified_ = value; }

    // Empty when the file was missing or loaded normally; otherwise a sentence for the user that
    // names the file, says what was wrong with it and where its copy will be kept.
    const std::string& LoadMessage() const { return loadMessage_; }
    // Where an unusable file is kept ("<file>.broken", or "<file>.broken-2" ... when that name
    // is taken); empty when the file was loaded normally or was missing.
    const std::string& BrokenCopyPath() const { return brokenCopyPath_; }

    // When Modified: writes the document as indented JSON, replacing the file atomically (a
    // temporary file in the same folder renamed over it), after re-creating a missing folder and
    // keeping a copy of an unusable file that was there at load. Does nothing when not Modified.
    // Throws SettingsError naming the file when the folder, the copy or the file cannot be
    // written, or when a text in the document is not valid UTF-8; the file on disk is then
    // unchanged.
    void Save();

  private:
    // False when there is no file at path (or no folder to hold one).
    bool Load(const std::string& path, bool keepBrokenCopy);

    // Held through a pointer so that the settings headers need only the JSON library's
    // declarations: most files that include them never touch the document.
    std::unique_ptr<nlohmann::json> json_;
    std::string folder_;
    std::string filePath_;
    bool modified_ = false;
    std::string loadMessage_;
    std::string brokenCopyPath_;
    bool brokenCopyPending_ = false;
};

}  // namespace orrindale
