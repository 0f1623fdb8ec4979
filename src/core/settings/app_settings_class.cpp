/*
 * Gives typed access to the JSON object of one SettingsFile. Every getter looks up its key,
 * accepts the value only when its JSON type matches, and otherwise falls back to the key's
 * default. Every setter stores through Write, which marks the document modified. Column widths sit
 * one level down in a nested object, and the two saved sorts sit under separate keys chosen by
 * layout. Nothing reaches the disk until Save passes on to SettingsFile::Save.
 */
#include "core/settings/app_settings_class.h"

#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/util/system_util.h"

namespace orrindale {

namespace {

constexpr const char* kSavedWidths = "SavedWidths";

// An empty answer means no configuration folder is known; throwing here keeps the settings path
// from being built on an empty base.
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
    // Unsigned is tested first because is_number_integer also holds for unsigned values, and the
    // parser keeps non-negative integers as unsigned: 3000000000 exceeds INT_MAX and gives 0, -5
    // gives -5, and floats, strings and booleans give 0.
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
    return secondLayout ? "SavedSort_view2" : "SavedSort_view1";
}

}  // namespace

// Delegates so that the folder lookup, and its exception, come before file_ is built.
AppSettingsClass::AppSettingsClass() : AppSettingsClass(UserBaseFolder()) {}

AppSettingsClass::AppSettingsClass(const std::string& baseFolder) : file_(baseFolder, kFileName) {}

// A missing key and a value of another type both read as empty, so an absent key cannot be told
// apart from a stored empty string.
std::string AppSettingsClass::ReadString(const char* key) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return {};
    auto it = doc.find(key);
    return (it != doc.end() && it->is_string()) ? it->get<std::string>() : std::string();
}

// 0 stands alike for absent, unusable or a stored 0; FontSize turns any of them into 8.
int AppSettingsClass::ReadInteger(const char* key) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return 0;
    auto it = doc.find(key);
    return it != doc.end() ? IntegerOf(*it) : 0;
}

// Only a JSON true gives true; the string "true" or the number 1 read as false.
bool AppSettingsClass::ReadBoolean(const char* key) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return false;
    auto it = doc.find(key);
    return it != doc.end() && it->is_boolean() && it->get<bool>();
}

void AppSettingsClass::Write(const char* key, nlohmann::json value) {
    auto& doc = file_.Json();
    // A document that is not an object is replaced by an empty one, dropping what it held, since
    // members can only be set on an object.
    if (!doc.is_object()) doc = nlohmann::json::object();
    doc[key] = std::move(value);
    file_.SetModified();
}

std::string AppSettingsClass::VehicleDatabase() const {
    return ReadString("VehicleDatabase");
}
void AppSettingsClass::SetVehicleDatabase(const std::string& value) {
    Write("VehicleDatabase", value);
}

std::string AppSettingsClass::PartTypeDatabase() const {
    return ReadString("PartTypeDatabase");
}
void AppSettingsClass::SetPartTypeDatabase(const std::string& value) {
    Write("PartTypeDatabase", value);
}
std::string AppSettingsClass::QualifierDatabase() const {
    return ReadString("QualifierDatabase");
}
void AppSettingsClass::SetQualifierDatabase(const std::string& value) {
    Write("QualifierDatabase", value);
}

std::string AppSettingsClass::TextFilePath() const {
    return ReadString("TextFilePath");
}
void AppSettingsClass::SetTextFilePath(const std::string& value) {
    Write("TextFilePath", value);
}

std::string AppSettingsClass::FontName() const {
    std::string value = ReadString("FontName");
    return value.empty() ? kDefaultFontName : value;
}
void AppSettingsClass::SetFontName(const std::string& value) {
    Write("FontName", value);
}

int AppSettingsClass::FontSize() const {
    int value = ReadInteger("FontSize");
    return value == 0 ? kDefaultFontSize : value;
}
void AppSettingsClass::SetFontSize(int value) {
    Write("FontSize", value);
}

bool AppSettingsClass::BoldHeadFlag() const {
    return ReadBoolean("BoldHeadFlag");
}
void AppSettingsClass::SetBoldHeadFlag(bool value) {
    Write("BoldHeadFlag", value);
}

std::string AppSettingsClass::MissingValueFormat() const {
    std::string value = ReadString("MissingValueFormat");
    return value.empty() ? kDefaultMissingValueFormat : value;
}
void AppSettingsClass::SetMissingValueFormat(const std::string& value) {
    Write("MissingValueFormat", value);
}

bool AppSettingsClass::RemovePositionNA() const {
    return ReadBoolean("RemovePositionNA");
}
void AppSettingsClass::SetRemovePositionNA(bool value) {
    Write("RemovePositionNA", value);
}

bool AppSettingsClass::AppsOnly() const {
    return ReadBoolean("AppsOnly");
}
void AppSettingsClass::SetAppsOnly(bool value) {
    Write("AppsOnly", value);
}

bool AppSettingsClass::DisableModelLogicFlag() const {
    return ReadBoolean("DisableModelLogicFlag");
}
void AppSettingsClass::SetDisableModelLogicFlag(bool value) {
    Write("DisableModelLogicFlag", value);
}

std::string AppSettingsClass::SavedWidthName(const std::string& heading) {
    std::string name = heading;
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    return name;
}

// {"SavedWidths":{"Part_Type":120}} gives 120 for heading "Part Type"; a non-object document or
// SavedWidths, a missing heading, a stored 0 or a width beyond 32 bits each give 50.
int AppSettingsClass::GetSavedWidth(const std::string& heading) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return kDefaultColumnWidth;
    auto widths = doc.find(kSavedWidths);
    if (widths == doc.end() || !widths->is_object()) return kDefaultColumnWidth;
    auto it = widths->find(SavedWidthName(heading));
    int width = it != widths->end() ? IntegerOf(*it) : 0;
    return width == 0 ? kDefaultColumnWidth : width;
}

void AppSettingsClass::SetSavedWidth(const std::string& heading, int width) {
    auto& doc = file_.Json();
    if (!doc.is_object()) doc = nlohmann::json::object();
    // operator[] adds SavedWidths as null when absent, and a null or other non-object value is
    // replaced so the width can be set as a member.
    auto& widths = doc[kSavedWidths];
    if (!widths.is_object()) widths = nlohmann::json::object();
    widths[SavedWidthName(heading)] = width;
    file_.SetModified();
}

std::optional<nlohmann::json> AppSettingsClass::GetSavedSort(bool secondLayout) const {
    const auto& doc = file_.Json();
    if (!doc.is_object()) return std::nullopt;
    auto it = doc.find(SavedSortKey(secondLayout));
    if (it == doc.end() || !it->is_object()) return std::nullopt;
    // Returns a copy; edits to it reach the document only through SetSavedSort.
    return *it;
}

void AppSettingsClass::SetSavedSort(bool secondLayout, const nlohmann::json& sort) {
    Write(SavedSortKey(secondLayout), sort);
}

void AppSettingsClass::Save() {
    file_.Save();
}

}  // namespace orrindale
