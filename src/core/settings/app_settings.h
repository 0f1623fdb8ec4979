#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/settings/settings_file.h"

namespace orrindale {

// The program's settings: a typed view of the file "Orrindale.json" in the settings folder. It
// keeps no copies: every read goes to the document and applies the default of its key, every
// write goes to the document and marks it modified. Nothing reaches the disk before Save.
//
// A value of the wrong JSON type (a text where a number belongs, a number that does not fit in
// 32 bits) reads as if the key were absent.
class AppSettings {
  public:
    static constexpr const char* kFileName = "Orrindale.json";
    static constexpr const char* kDefaultFontName = "Arial";
    static constexpr int kDefaultFontSize = 8;
    static constexpr const char* kDefaultMissingValueFormat = "<%d>";
    static constexpr int kDefaultColumnWidth = 50;

    // The settings under the user's configuration folder ($XDG_CONFIG_HOME, else ~/.config).
    // Throws SettingsError when neither is known.
    AppSettings();
    // The settings under baseFolder: baseFolder/"com.kestringroup.Orrindale"/"Orrindale.json" (the
    // file of baseFolder/"Kestrin Group LLC"/"Orrindale" is read until that file exists).
    explicit AppSettings(const std::string& baseFolder);

    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Full paths of the VCdb and PCdb files; empty when none was chosen.
    std::string VehicleDatabase() const;
    void SetVehicleDatabase(const std::string& value);
    std::string PartTypeDatabase() const;
    void SetPartTypeDatabase(const std::string& value);
    // The Qdb, optional; empty when none is remembered.
    std::string QualifierDatabase() const;
    void SetQualifierDatabase(const std::string& value);
    // Folder of the last ACES file loaded, with its trailing separator.
    std::string TextFilePath() const;
    void SetTextFilePath(const std::string& value);
    // Folder of the user's ACES schema files (.xsd), each file validated against the one of its
    // version; empty when none was chosen.
    std::string SchemaFolder() const;
    void SetSchemaFolder(const std::string& value);

    // Main grid font; an empty name reads as "Arial", a size of 0 as 8.
    std::string FontName() const;
    void SetFontName(const std::string& value);
    int FontSize() const;
    void SetFontSize(int value);
    bool BoldHeadFlag() const;
    void SetBoldHeadFlag(bool value);

    // Display of an identifier that has no decoded value; empty reads as "<%d>".
    std::string MissingValueFormat() const;
    void SetMissingValueFormat(const std::string& value);

    // Options read once at start-up.
    bool RemovePositionNA() const;
    void SetRemovePositionNA(bool value);
    bool AppsOnly() const;
    void SetAppsOnly(bool value);
    bool DisableModelLogicFlag() const;
    void SetDisableModelLogicFlag(bool value);

    // Width in pixels of the main grid column with this heading, kept in "SavedWidths" under the
    // heading with every space written as "_" (so "Part Type" and "Part_Type" share one width).
    // A missing width or a width of 0 reads as 50.
    int GetSavedWidth(const std::string& heading) const;
    void SetSavedWidth(const std::string& heading, int width);
    // The member name a heading is stored under in "SavedWidths".
    static std::string SavedWidthName(const std::string& heading);

    // The saved sort of a column layout: "SavedSort_view2" when secondLayout (any view mode but
    // 0), "SavedSort_view1" otherwise. No value when the key is absent or does not hold an object.
    std::optional<nlohmann::json> GetSavedSort(bool secondLayout) const;
    // Stores (replacing) the saved sort of a layout.
    void SetSavedSort(bool secondLayout, const nlohmann::json& sort);

    // Writes the file when anything was changed (SettingsFile::Save); throws SettingsError.
    void Save();

    bool Modified() const { return file_.Modified(); }
    const std::string& FilePath() const { return file_.FilePath(); }
    // Non-empty when the file on disk could not be used and defaults are in force; a sentence
    // for the user naming the file and where its copy will be kept.
    const std::string& LoadMessage() const { return file_.LoadMessage(); }
    const SettingsFile& File() const { return file_; }

  private:
    std::string ReadString(const char* key) const;
    int ReadInteger(const char* key) const;
    bool ReadBoolean(const char* key) const;
    void Write(const char* key, nlohmann::json value);

    SettingsFile file_;
};

}  // namespace orrindale
