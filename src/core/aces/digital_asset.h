#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orrindale {

// One file information of an ACES file's digital asset section: the image, drawing or document
// that an asset name stands for. Every field is kept as the file's text; a field given several
// times (countries, descriptions) holds its values joined by "; ".
struct DigitalFileInfo {
    enum Field {
        AssetName,
        Action,
        LanguageCode,
        FileName,
        AssetDetailType,
        FileType,
        Representation,
        FileSize,
        Resolution,
        ColorMode,
        Background,
        OrientationView,
        AssetHeight,
        AssetWidth,
        UOM,
        AssetDescription,
        FilePath,
        URI,
        FileDateModified,
        EffectiveDate,
        ExpirationDate,
        Country,
        FieldCount
    };

    std::array<std::string, FieldCount> Fields;

    const std::string& operator[](Field field) const { return Fields[field]; }
    // Adds a value to a field, after "; " when the field already holds one.
    void Append(Field field, std::string_view text) {
        std::string& value = Fields[field];
        if (!value.empty()) value += "; ";
        value.append(text);
    }
};

// Headings of the fields, in field order.
inline constexpr std::array<std::string_view, DigitalFileInfo::FieldCount> kDigitalFileInfoHeadings = {
    "AssetName",        "Action",          "LanguageCode", "FileName",         "AssetDetailType",
    "FileType",         "Representation",  "FileSize",     "Resolution",       "ColorMode",
    "Background",       "OrientationView", "AssetHeight",  "AssetWidth",       "UOM",
    "AssetDescription", "FilePath",        "URI",          "FileDateModified", "EffectiveDate",
    "ExpirationDate",   "Country"};

}  // namespace orrindale
