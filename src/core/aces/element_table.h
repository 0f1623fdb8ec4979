#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace orrindale {

// One-byte code of an ACES element; indexes the element table, selects view
// columns and the lookup cache of an identifier kind.
using ElementKind = std::uint8_t;

struct ElementInfo {
    std::string_view elementName;  // empty for code 0 and the display-only codes 92..96
    std::string_view tableName;    // reference table the identifier is looked up in; empty when none
};

inline constexpr int kElementCount = 129;
extern const std::array<ElementInfo, kElementCount> ElementTable;

// Another name of an element, read as the element's code (ACES 5.0 renamed a few).
struct ElementAlias {
    std::string_view name;
    ElementKind code;
};
inline constexpr int kElementAliasCount = 7;
extern const std::array<ElementAlias, kElementAliasCount> ElementAliases;

// Codes the reader and the view refer to by name.
namespace ek {
inline constexpr ElementKind None = 0;
inline constexpr ElementKind ACES = 1;
inline constexpr ElementKind App = 2;
inline constexpr ElementKind Asset = 5;
inline constexpr ElementKind AssetName = 6;
inline constexpr ElementKind AssetItemOrder = 7;
inline constexpr ElementKind AssetItemRef = 8;
inline constexpr ElementKind BaseVehicle = 9;
inline constexpr ElementKind BrandAAIAID = 16;
inline constexpr ElementKind Country = 18;
inline constexpr ElementKind DisplayOrder = 20;
inline constexpr ElementKind DocumentTitle = 22;
inline constexpr ElementKind EngineBase = 25;
inline constexpr ElementKind EngineBlock = 26;
inline constexpr ElementKind Footer = 31;
inline constexpr ElementKind Header = 39;
inline constexpr ElementKind Make = 41;
inline constexpr ElementKind MfrCode = 48;
inline constexpr ElementKind MfrLabel = 49;
inline constexpr ElementKind Model = 50;
inline constexpr ElementKind Note = 51;
inline constexpr ElementKind Param = 52;
inline constexpr ElementKind Part = 53;
inline constexpr ElementKind PartType = 54;
inline constexpr ElementKind PcdbVersionDate = 55;
inline constexpr ElementKind Position = 56;
inline constexpr ElementKind QdbVersionDate = 58;
inline constexpr ElementKind Qty = 59;
inline constexpr ElementKind Qual = 60;
inline constexpr ElementKind Region = 64;
inline constexpr ElementKind SubModel = 72;
inline constexpr ElementKind Text = 73;
inline constexpr ElementKind TransElecControlled = 74;
inline constexpr ElementKind TransferCase = 75;
inline constexpr ElementKind TransferCaseBase = 76;
inline constexpr ElementKind TransmissionBase = 79;
inline constexpr ElementKind VcdbVersionDate = 86;
inline constexpr ElementKind VehicleType = 87;
inline constexpr ElementKind Years = 89;
inline constexpr ElementKind Action = 90;
inline constexpr ElementKind Ref = 91;
// Display-only engine columns of the separate layout.
inline constexpr ElementKind EngineLiter = 92;
inline constexpr ElementKind EngineCylinders = 96;
inline constexpr ElementKind EquipmentBase = 97;
inline constexpr ElementKind EquipmentModel = 98;
inline constexpr ElementKind Mfr = 99;
inline constexpr ElementKind ProductionYears = 100;
inline constexpr ElementKind EngineBoreStroke = 101;
inline constexpr ElementKind SubBrandAAIAID = 102;
inline constexpr ElementKind NonDiagramAsset = 103;
inline constexpr ElementKind NonDiagramAssets = 104;
inline constexpr ElementKind DiagramAsset = 105;
inline constexpr ElementKind PartsApprovedFor = 106;
inline constexpr ElementKind RegionFor = 107;
inline constexpr ElementKind DigitalAsset = 108;
inline constexpr ElementKind DigitalFileInformation = 109;
// The children of a file information: FileName .. Description.
inline constexpr ElementKind FirstDigitalAssetChild = 110;
inline constexpr ElementKind AssetDimensions = 119;
inline constexpr ElementKind AssetDescription = 122;
inline constexpr ElementKind AssetDescriptions = 127;
inline constexpr ElementKind Description = 128;
inline constexpr ElementKind LastDigitalAssetChild = 128;
}  // namespace ek

namespace detail {
extern const std::array<bool, 256> kItemSet;
extern const std::array<bool, 256> kTextSet;
}  // namespace detail

// Codes whose elements leave an item in the record being read.
inline bool IsItemCode(unsigned code) {
    return code < 256 && detail::kItemSet[code];
}
// Codes whose item value is the element's text.
inline bool IsTextCode(unsigned code) {
    return code < 256 && detail::kTextSet[code];
}
// Codes whose stored value is a pooled text rather than an identifier: the text set plus the
// values built from attributes (Years, ProductionYears, NonDiagramAsset, a qualifier's param).
inline bool IsTextValued(unsigned code) {
    return IsTextCode(code) || code == ek::Years || code == ek::ProductionYears ||
           code == ek::NonDiagramAsset || code == ek::Param;
}

// Name of the reader state as used in messages: "Unknown", "Header", "App", "Asset", "Footer",
// "DigitalAsset".
std::string_view ReaderStateName(int state);

}  // namespace orrindale
