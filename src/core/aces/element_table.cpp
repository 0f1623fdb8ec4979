/*
 * Static data for ACES element codes. ElementTable, indexed by code, gives each code an element
 * name and a second text, and ElementAliases maps ACES 5.0 names onto existing codes. Two
 * 256-entry flag sets built by MakeSet mark groups of codes, and ReaderStateName names the
 * reader's states. A code is a plain index into these arrays, so an entry's position in the table
 * is its code, and the ranges in the flag sets are written against those positions.
 */
#include "core/aces/element_table.h"

#include <initializer_list>
#include <utility>

namespace orrindale {

// Entry 0 is empty, matching code 0 for a name that is not an ACES element. Entries 92 to 96 are
// empty so that the entries after them keep codes 97 and up; inserting an entry anywhere shifts
// every later code and the set ranges below. Where the second text is not empty, it can differ
// from the name (PartType gives Parts, ValvesPerEngine gives Valves) and be shared: Mfr for codes
// 28, 77, 81 and 99, BrakeType for 32 and 61, SpringType for 33 and 62. Fingerprint writes the
// first text, so renaming an entry changes the fingerprints of records that use it.
const std::array<ElementInfo, kElementCount> ElementTable = {{
    ElementInfo{"", ""},                                                // 0
    ElementInfo{"ACES", ""},                                            // 1
    ElementInfo{"App", ""},                                             // 2
    ElementInfo{"ApprovedFor", ""},                                     // 3
    ElementInfo{"Aspiration", "Aspiration"},                            // 4
    ElementInfo{"Asset", ""},                                           // 5
    ElementInfo{"AssetName", ""},                                       // 6
    ElementInfo{"AssetItemOrder", ""},                                  // 7
    ElementInfo{"AssetItemRef", ""},                                    // 8
    ElementInfo{"BaseVehicle", "BaseVehicle"},                          // 9
    ElementInfo{"BedLength", "BedLength"},                              // 10
    ElementInfo{"BedType", "BedType"},                                  // 11
    ElementInfo{"BodyNumDoors", "BodyNumDoors"},                        // 12
    ElementInfo{"BodyType", "BodyType"},                                // 13
    ElementInfo{"BrakeABS", "BrakeABS"},                                // 14
    ElementInfo{"BrakeSystem", "BrakeSystem"},                          // 15
    ElementInfo{"BrandAAIAID", ""},                                     // 16
    ElementInfo{"Company", ""},                                         // 17
    ElementInfo{"Country", ""},                                         // 18
    ElementInfo{"CylinderHeadType", "CylinderHeadType"},                // 19
    ElementInfo{"DisplayOrder", ""},                                    // 20
    ElementInfo{"DocFormNumber", ""},                                   // 21
    ElementInfo{"DocumentTitle", ""},                                   // 22
    ElementInfo{"DriveType", "DriveType"},                              // 23
    ElementInfo{"EffectiveDate", ""},                                   // 24
    ElementInfo{"EngineBase", "EngineBase"},                            // 25
    ElementInfo{"EngineBlock", "EngineBlock"},                          // 26
    ElementInfo{"EngineDesignation", "EngineDesignation"},              // 27
    ElementInfo{"EngineMfr", "Mfr"},                                    // 28
    ElementInfo{"EngineVersion", "EngineVersion"},                      // 29
    ElementInfo{"EngineVIN", "EngineVIN"},                              // 30
    ElementInfo{"Footer", ""},                                          // 31
    ElementInfo{"FrontBrakeType", "BrakeType"},                         // 32
    ElementInfo{"FrontSpringType", "SpringType"},                       // 33
    ElementInfo{"FuelDeliverySubType", "FuelDeliverySubType"},          // 34
    ElementInfo{"FuelDeliveryType", "FuelDeliveryType"},                // 35
    ElementInfo{"FuelSystemControlType", "FuelSystemControlType"},      // 36
    ElementInfo{"FuelSystemDesign", "FuelSystemDesign"},                // 37
    ElementInfo{"FuelType", "FuelType"},                                // 38
    ElementInfo{"Header", ""},                                          // 39
    ElementInfo{"IgnitionSystemType", "IgnitionSystemType"},            // 40
    ElementInfo{"Make", "Make"},                                        // 41
    ElementInfo{"MapperCompany", ""},                                   // 42
    ElementInfo{"MapperContact", ""},                                   // 43
    ElementInfo{"MapperEmail", ""},                                     // 44
    ElementInfo{"MapperPhone", ""},                                     // 45
    ElementInfo{"MapperPhoneExt", ""},                                  // 46
    ElementInfo{"MfrBodyCode", "MfrBodyCode"},                          // 47
    ElementInfo{"MfrCode", ""},                                         // 48
    ElementInfo{"MfrLabel", ""},                                        // 49
    ElementInfo{"Model", "Model"},                                      // 50
    ElementInfo{"Note", ""},                                            // 51
    ElementInfo{"param", ""},                                           // 52
    ElementInfo{"Part", ""},                                            // 53
    ElementInfo{"PartType", "Parts"},                                   // 54
    ElementInfo{"PcdbVersionDate", ""},                                 // 55
    ElementInfo{"Position", "Positions"},                               // 56
    ElementInfo{"PowerOutput", "PowerOutput"},                          // 57
    ElementInfo{"QdbVersionDate", ""},                                  // 58
    ElementInfo{"Qty", ""},                                             // 59
    ElementInfo{"Qual", ""},                                            // 60
    ElementInfo{"RearBrakeType", "BrakeType"},                          // 61
    ElementInfo{"RearSpringType", "SpringType"},                        // 62
    ElementInfo{"RecordCount", ""},                                     // 63
    ElementInfo{"Region", "Region"},                                    // 64
    ElementInfo{"RestraintType", "RestraintType"},                      // 65
    ElementInfo{"SenderName", ""},                                      // 66
    ElementInfo{"SenderPhone", ""},                                     // 67
    ElementInfo{"SenderPhoneExt", ""},                                  // 68
    ElementInfo{"SteeringSystem", "SteeringSystem"},                    // 69
    ElementInfo{"SteeringType", "SteeringType"},                        // 70
    ElementInfo{"SubmissionType", ""},                                  // 71
    ElementInfo{"SubModel", "SubModel"},                                // 72
    ElementInfo{"text", ""},                                            // 73
    ElementInfo{"TransElecControlled", "ElecControlled"},               // 74
    ElementInfo{"TransferCase", "TransferCase"},                        // 75
    ElementInfo{"TransferCaseBase", "TransferCaseBase"},                // 76
    ElementInfo{"TransferCaseMfr", "Mfr"},                              // 77
    ElementInfo{"TransferDate", ""},                                    // 78
    ElementInfo{"TransmissionBase", "TransmissionBase"},                // 79
    ElementInfo{"TransmissionControlType", "TransmissionControlType"},  // 80
    ElementInfo{"TransmissionMfr", "Mfr"},                              // 81
    ElementInfo{"TransmissionMfrCode", "TransmissionMfrCode"},          // 82
    ElementInfo{"TransmissionNumSpeeds", "TransmissionNumSpeeds"},      // 83
    ElementInfo{"TransmissionType", "TransmissionType"},                // 84
    ElementInfo{"ValvesPerEngine", "Valves"},                           // 85
    ElementInfo{"VcdbVersionDate", ""},                                 // 86
    ElementInfo{"VehicleType", "VehicleType"},                          // 87
    ElementInfo{"WheelBase", "WheelBase"},                              // 88
    ElementInfo{"Years", ""},                                           // 89
    ElementInfo{"action", ""},                                          // 90
    ElementInfo{"ref", ""},                                             // 91
    ElementInfo{"", ""},                                                // 92
    ElementInfo{"", ""},                                                // 93
    ElementInfo{"", ""},                                                // 94
    ElementInfo{"", ""},                                                // 95
    ElementInfo{"", ""},                                                // 96
    // ACES 4.x equipment applications, engine bore and stroke, sub-brands.
    ElementInfo{"EquipmentBase", "EquipmentBase"},        // 97
    ElementInfo{"EquipmentModel", "EquipmentModel"},      // 98
    ElementInfo{"Mfr", "Mfr"},                            // 99
    ElementInfo{"ProductionYears", ""},                   // 100
    ElementInfo{"EngineBoreStroke", "EngineBoreStroke"},  // 101
    ElementInfo{"SubBrandAAIAID", ""},                    // 102
    // ACES 5.0 assets of an application.
    ElementInfo{"NonDiagramAsset", ""},   // 103
    ElementInfo{"NonDiagramAssets", ""},  // 104
    ElementInfo{"DiagramAsset", ""},      // 105
    // Header lists of countries.
    ElementInfo{"PartsApprovedFor", ""},  // 106
    ElementInfo{"RegionFor", ""},         // 107
    // The digital asset section after the records.
    ElementInfo{"DigitalAsset", ""},            // 108
    ElementInfo{"DigitalFileInformation", ""},  // 109
    ElementInfo{"FileName", ""},                // 110
    ElementInfo{"AssetDetailType", ""},         // 111
    ElementInfo{"FileType", ""},                // 112
    ElementInfo{"Representation", ""},          // 113
    ElementInfo{"FileSize", ""},                // 114
    ElementInfo{"Resolution", ""},              // 115
    ElementInfo{"ColorMode", ""},               // 116
    ElementInfo{"Background", ""},              // 117
    ElementInfo{"OrientationView", ""},         // 118
    ElementInfo{"AssetDimensions", ""},         // 119
    ElementInfo{"AssetHeight", ""},             // 120
    ElementInfo{"AssetWidth", ""},              // 121
    ElementInfo{"AssetDescription", ""},        // 122
    ElementInfo{"FilePath", ""},                // 123
    ElementInfo{"URI", ""},                     // 124
    ElementInfo{"FileDateModified", ""},        // 125
    ElementInfo{"ExpirationDate", ""},          // 126
    ElementInfo{"AssetDescriptions", ""},       // 127
    ElementInfo{"Description", ""},             // 128
}};

// Each alias points a newer name at the code of the older element, so a value read as PartNumber
// carries code 53 and appears as Part in ElementTable and in fingerprints.
const std::array<ElementAlias, kElementAliasCount> ElementAliases = {{
    // ACES 5.0 names of elements that keep their meaning.
    {"BrandID", ek::BrandAAIAID},
    {"SubBrandID", ek::SubBrandAAIAID},
    {"PartTerminology", ek::PartType},
    {"PartNumber", ek::Part},
    {"VCdbPublicationDate", ek::VcdbVersionDate},
    {"QdbPublicationDate", ek::QdbVersionDate},
    {"PCdbPublicationDate", ek::PcdbVersionDate},
}};

namespace detail {
namespace {
// Turns inclusive [first, last] code ranges into a 256-entry lookup; for example, {4, 16} marks
// the 13 codes 4 through 16. A pair whose first is greater than its last marks nothing. Every
// bound must lie in 0 to 255 because set[c] is not checked.
constexpr std::array<bool, 256> MakeSet(std::initializer_list<std::pair<int, int>> ranges) {
    // {} starts every flag as false, so codes outside all the ranges stay unmarked.
    std::array<bool, 256> set{};
    for (auto [first, last] : ranges)
        for (int c = first; c <= last; ++c) set[c] = true;
    return set;
}
}  // namespace

// Marks codes 2 to 103 except 3 ApprovedFor, 17 Company, 21 and 22, 24, 31 Footer, 39 Header, 42
// to 46, 48, 55, 58, 63, 66 to 68, 71, 78, 86, 90 action, 91 ref and the empty slots 92 to 96. So
// the header and footer elements, the two attribute names and all codes from 104 on
// (NonDiagramAssets, the header country lists and the digital asset section) are left out, while
// 103 NonDiagramAsset is in.
const std::array<bool, 256> kItemSet = MakeSet({{2, 2},
                                                {4, 16},
                                                {18, 20},
                                                {23, 23},
                                                {25, 30},
                                                {32, 38},
                                                {40, 41},
                                                {47, 47},
                                                {49, 54},
                                                {56, 57},
                                                {59, 62},
                                                {64, 65},
                                                {69, 70},
                                                {72, 77},
                                                {79, 85},
                                                {87, 89},
                                                {97, 103}});
// Marks 11 codes: AssetName, AssetItemOrder and AssetItemRef (6 to 8), BrandAAIAID (16),
// DisplayOrder (20), MfrLabel (49), Note (51), Part (53), Qty (59), text (73) and SubBrandAAIAID
// (102); every one of them is also in kItemSet.
const std::array<bool, 256> kTextSet =
    MakeSet({{6, 8}, {16, 16}, {20, 20}, {49, 49}, {51, 51}, {53, 53}, {59, 59}, {73, 73}, {102, 102}});
}  // namespace detail

// The names follow AcesReader::State from 0 Unknown to 5 DigitalAsset, so state 4 gives "Footer".
std::string_view ReaderStateName(int state) {
    static constexpr std::string_view names[] = {"Unknown", "Header", "App",
                                                 "Asset",   "Footer", "DigitalAsset"};
    // Anything outside 0 to 5 gives "Unknown", as state 0 does, so -1 and 6 both return it; a new
    // state needs both a name in the array and a higher bound here.
    if (state < 0 || state > 5) return "Unknown";
    return names[state];
}

}  // namespace orrindale
