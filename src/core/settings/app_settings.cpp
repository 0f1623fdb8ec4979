/*
 * Reads and writes the user's settings, held as one JSON object in a settings file under the app
 * data folder. Each getter looks its key up in file_.Json() and gets an empty string, 0 or false
 * when the document is not an object, the key is absent or the value has another type; some
 * getters then swap in a default. Each setter goes through Write or the saved-width path, which
 * turns a non-object document into an empty object, sets the member and marks the file modified.
 * Nothing reaches the file until Save. Column widths sit in a nested object, and each layout keeps
 * its own sort.
 */
#include "core/settings/app_settings.h"

#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/util/system_util.h"

namespace orrindale {

namespace {

constexpr const char* kSavedWidths = "SavedWidths";

// The default constructor relies on this: an empty app data folder throws SettingsError before the
// settings file is opened.
std::string UserBaseFolder() {
    std::string folder = GetAppDataFolder();
    if (folder.empty()) {
        throw SettingsError(
            "Cannot locate the settings file \"Orrindale.json\": neither $XDG_CONFIG_HOME nor a home folder "
            "is "
            "known.");
    }
    return folder;
}

// An integer member that fits in 32 bits, or 0.
int IntegerOf(const nlohmann::json& value) {
    // Unsigned is tested first so values above the signed 64-bit range are still read. Each result
    // must fit an int: 3000000000 exceeds INT_MAX and gives 0. Floats, strings and other types
    // also give 0.
    if (value.is_number_unsigned()) {
        auto n = value.get<std::uint64_t>();
        return n <= static_cast<std::uint64_t>(INT_MAX) ? static_cast<int>(n) : 0;
    }
    if (value.is_number_integer()) {
        auto n = value.get<std::int64_t>();
        return (n >= INT_MIN && n <= INT_MAX) ? static_cast<int>(n) : 0;
    }
    return 0;
}

const char* SavedSortKey(bool secondLayout) {
    // Two keys, so each layout keeps its own saved sort.
    return secondLayout ? "SavedSort_view2" : "SavedSort_view1";
}

}  // namespace

AppSettings::AppSettings() : AppSettings(UserBaseFolder()) {}

AppSettings::AppSettings(const std::string& baseFolder) : file_(baseFolder, kFileName) {}

std::string AppSettings::ReadString(const char* key) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return {};
    auto it = doc.find(key);
    return (it != doc.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

int AppSettings::ReadInteger(const char* key) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return 0;
    auto it = doc.find(key);
    return it != doc.end() ? IntegerOf(*it) : 0;
}

bool AppSettings::ReadBoolean(const char* key) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return false;
    auto it = doc.find(key);
    return it != doc.end() && it->is_boolean() && it->get<bool>();
}

void AppSettings::Write(const char* key, nlohmann::json value) {
    auto& doc = file_.Json();
    // Any document that is not an object is discarded and replaced, so a write always succeeds.
    if (!doc.is_object()) doc = nlohmann::json::object();
    // Replaces any existing value of the key, whatever its type.
    doc[key] = std::move(value);
    file_.SetModified();
}

std::string AppSettings::VehicleDatabase() const {
    return ReadString("VehicleDatabase");
}
void AppSettings::SetVehicleDatabase(const std::string& value) {
    Write("VehicleDatabase", value);
}

std::string AppSettings::PartTypeDatabase() const {
    return ReadString("PartTypeDatabase");
}
void AppSettings::SetPartTypeDatabase(const std::string& value) {
    Write("PartTypeDatabase", value);
}
std::string AppSettings::QualifierDatabase() const {
    return ReadString("QualifierDatabase");
}
void AppSettings::SetQualifierDatabase(const std::string& value) {
    Write("QualifierDatabase", value);
}

std::string AppSettings::TextFilePath() const {
    return ReadString("TextFilePath");
}
void AppSettings::SetTextFilePath(const std::string& value) {
    Write("TextFilePath", value);
}

std::string AppSettings::SchemaFolder() const {
    return ReadString("SchemaFolder");
}
void AppSettings::SetSchemaFolder(const std::string& value) {
    Write("SchemaFolder", value);
}

std::string AppSettings::FontName() const {
    std::string value = ReadString("FontName");
    // A missing key and a stored empty text both give the default, so saving "" restores it.
    return value.empty() ? kDefaultFontName : value;
}
void AppSettings::SetFontName(const std::string& value) {
    Write("FontName", value);
}

int AppSettings::FontSize() const {
    int value = ReadInteger("FontSize");
    // Zero, a missing key, a non-integer and an out-of-range number all give the default; negative
    // sizes pass through.
    return value == 0 ? kDefaultFontSize : value;
}
void AppSettings::SetFontSize(int value) {
    Write("FontSize", value);
}

bool AppSettings::BoldHeadFlag() const {
    return ReadBoolean("BoldHeadFlag");
}
void AppSettings::SetBoldHeadFlag(bool value) {
    Write("BoldHeadFlag", value);
}

std::string AppSettings::MissingValueFormat() const {
    std::string value = ReadString("MissingValueFormat");
    return value.empty() ? kDefaultMissingValueFormat : value;
}
void AppSettings::SetMissingValueFormat(const std::string& value) {
    Write("MissingValueFormat", value);
}

bool AppSettings::RemovePositionNA() const {
    return ReadBoolean("RemovePositionNA");
}
void AppSettings::SetRemovePositionNA(bool value) {
    Write("RemovePositionNA", value);
}

bool AppSettings::AppsOnly() const {
    return ReadBoolean("AppsOnly");
}
void AppSettings::SetAppsOnly(bool value) {
    Write("AppsOnly", value);
}

bool AppSettings::DisableModelLogicFlag() const {
    return ReadBoolean("DisableModelLogicFlag");
}
void AppSettings::SetDisableModelLogicFlag(bool value) {
    Write("DisableModelLogicFlag", value);
}

std::string AppSettings::SavedWidthName(const std::string& heading) {
    // Spaces become underscores: "Part Number" is stored as "Part_Number". Other characters stay,
    // so "Part Number" and "Part_Number" share one saved width.
    std::string name = heading;
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return name;
}

int AppSettings::GetSavedWidth(const std::string& heading) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return kDefaultColumnWidth;
    auto widths = doc.find(kSavedWidths);
    if (widths == doc.end() || !widths->is_object()) return kDefaultColumnWidth;
    auto it = widths->find(SavedWidthName(heading));
    // An absent, non-integer or out-of-range width reads as 0 and then as kDefaultColumnWidth.
    int width = it != widths->end() ? IntegerOf(*it) : 0;
    return width == 0 ? kDefaultColumnWidth : width;
}

void AppSettings::SetSavedWidth(const std::string& heading, int width) {
    auto& doc = file_.Json();
    if (!doc.is_object()) doc = nlohmann::json::object();
    // operator[] adds a null member when the key is absent, and the next line replaces it with an
    // object.
    auto& widths = doc[kSavedWidths];
    if (!widths.is_object()) widths = nlohmann::json::object();
    widths[SavedWidthName(heading)] = width;
    file_.SetModified();
}

std::optional<nlohmann::json> AppSettings::GetSavedSort(bool secondLayout) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return std::nullopt;
    auto it = doc.find(SavedSortKey(secondLayout));
    // Only an object counts as a saved sort; a value of any other type reads as none.
    if (it == doc.end() || !it->is_object()) return std::nullopt;
    return *it;
}

void AppSettings::SetSavedSort(bool secondLayout, const nlohmann::json& sort) {
    Write(SavedSortKey(secondLayout), sort);
}

void AppSettings::Save() {
    // Setters only mark the file modified; this call writes it.
    file_.Save();
}

}  // namespace orrindale
