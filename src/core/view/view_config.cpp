/*
 * Builds the column layout of a view mode. SetViewMode resets every element code to column 0, the
 * hidden sink, and then adds columns in order. Each AddColumn makes the new column the target, and
 * the MapElement calls that follow place codes into it with a prefix, a suffix and a split kind.
 * The same part columns follow every mode, and the extra column comes last if one is set. Finally,
 * for each code it precomputes the set of columns the code can fill and whether that set is the
 * sink alone; ViewRow reads both to skip work.
 */
#include "core/view/view_config.h"

namespace orrindale {

namespace {

// One row of kAttributes: an element code and the words put before and after its value in the
// shared attribute column.
struct AttributeRow {
    ElementKind code;
    const char* prefix;
    const char* suffix;
};

// The words around each value of the attribute column.
constexpr AttributeRow kAttributes[] = {
    {4, "", ""},
    {10, "", "\" Bed"},
    {11, "", ""},
    {12, "", " Door"},
    {13, "", ""},  // BodyType: standard layout only
    {14, "", ""},
    {15, "", " Brakes"},
    {19, "", ""},
    {23, "", ""},
    {27, "", " Eng."},
    {28, "", " Engine"},
    {29, "", " Engine"},
    {30, "VIN \"", "\""},
    {ek::EngineBoreStroke, "Bore x Stroke ", ""},
    {32, "Front ", ""},
    {33, "Front ", " Spring"},
    {34, "", ""},
    {35, "", ""},
    {36, "", " Fuel System"},
    {37, "", " Fuel System"},
    {38, "", ""},
    {40, "", " Ignition"},
    {47, "", " Body Code"},
    {57, "", "hp"},
    {61, "Rear ", ""},
    {62, "Rear ", " Spring"},
    {64, "", ""},  // Region: standard layout only
    {69, "", " Steering"},
    {70, "", " Type Steering"},
    {79, "", ""},
    {74, "", ""},
    {80, "", " Trans."},
    {81, "", " Trans."},
    {82, "", " Trans."},
    {83, "", " Speed Trans."},
    {84, "", ""},
    {75, "", ""},
    {76, "", ""},
    {77, "", " Transfer Case"},
    {85, "", " Valve Eng."},
    {87, "", ""},
    {88, "", "\" Wheelbase"},
};

// Heading and element code of one column of the separate-columns layout.
struct SingleColumn {
    const char* name;
    ElementKind code;
};

// The separate-columns layout between SubModel and Qualifiers: one column per attribute.
constexpr SingleColumn kSeparateAttributes[] = {
    {"Liter", 92},
    {"CC", 93},
    {"CID", 94},
    {"Block", 95},
    {"Cyl", 96},
    {"Aspiration", 4},
    {"BedLength", 10},
    {"BedType", 11},
    {"BodyNumDoors", 12},
    {"BodyType", 13},
    {"BrakeABS", 14},
    {"BrakeSystem", 15},
    {"CylinderHeadType", 19},
    {"DriveType", 23},
    {"EngineDesignation", 27},
    {"EngineMfr", 28},
    {"EngineVersion", 29},
    {"EngineVIN", 30},
    {"FrontBrakeType", 32},
    {"FrontSpringType", 33},
    {"FuelDeliverySubType", 34},
    {"FuelDeliveryType", 35},
    {"FuelSystemControlType", 36},
    {"FuelSystemDesign", 37},
    {"FuelType", 38},
    {"IgnitionSystemType", 40},
    {"MfrBodyCode", 47},
    {"PowerOutput", 57},
    {"RearBrakeType", 61},
    {"RearSpringType", 62},
    {"Region", 64},
    {"SteeringSystem", 69},
    {"SteeringType", 70},
    {"TransElecControlled", 74},
    {"TransControlType", 80},
    {"TransMfr", 81},
    {"TransMfrCode", 82},
    {"TransSpeeds", 83},
    {"TransType", 84},
    {"TransferCase", 75},
    {"TransferCaseBase", 76},
    {"TransferCaseMfr", 77},
    {"ValvesPerEngine", 85},
    {"VehicleType", 87},
    {"WheelBase", 88},
    {"EngineBoreStroke", ek::EngineBoreStroke},
    {"Mfr", ek::Mfr},
    {"EquipmentModel", ek::EquipmentModel},
    {"ProductionYears", ek::ProductionYears},
};

}  // namespace

void ViewConfig::Reset() {
    columnCount_ = 0;
    // With column 0 for every code, each code not mapped afterwards writes into the hidden sink
    // cell.
    for (auto& item : items_) item = ElementPlacement{};
    columnNames_.clear();
    targetColumn_ = 0;
    targetSplitKind_ = 0;
}

void ViewConfig::AddColumn(const std::string& name, std::uint8_t splitKind) {
    columnNames_.push_back(name);
    ++columnCount_;
    // The new column stays the target of MapElement calls until the next AddColumn, so the order
    // of calls decides placement.
    targetColumn_ = columnCount_;
    targetSplitKind_ = splitKind;
}

void ViewConfig::MapElement(ElementKind code, const std::string& prefix, const std::string& suffix) {
    // Uses the most recent AddColumn's column and split kind; if no column was added since Reset,
    // the code lands in column 0.
    items_[code] = ElementPlacement{targetColumn_, targetSplitKind_, prefix, suffix};
}

void ViewConfig::MapAttributes(bool includeBodyTypeAndRegion) {
    for (const auto& a : kAttributes) {
        // In report mode these two codes are skipped, so a mapping made earlier to a column of
        // their own is not replaced by the attribute column.
        if (!includeBodyTypeAndRegion && (a.code == 13 || a.code == 64)) continue;
        MapElement(a.code, a.prefix, a.suffix);
    }
}

void ViewConfig::AddVehicleColumns() {
    // An equipment application names its maker, model and production years where a vehicle
    // application names its make, model and years.
    AddSingle("Make", ek::Make);
    MapElement(ek::Mfr);
    AddSingle("Years", ek::Years);
    MapElement(ek::ProductionYears);
    AddSingle("Model", ek::Model);
    MapElement(ek::EquipmentModel);
}

void ViewConfig::SetViewMode(int mode) {
    if (mode < kStandard || mode > kReport) throw UnknownViewModeError();
    Reset();
    // Only the report layout records note and attribute parts separately (see
    // ViewRow::AppendCell).
    splitParts_ = mode == kReport;
    viewMode_ = mode;

    switch (mode) {
        case kStandard:
            AddSingle("App", ek::App);
            AddVehicleColumns();
            AddSingle("SubModel", ek::SubModel);
            AddSingle("Engine", ek::EngineBase);
            // Split kind 2 marks the attribute column, and MapAttributes then routes each
            // attribute code into it with its words.
            AddColumn("Attributes", 2);
            MapAttributes(true);
            AddSingle("Qualifiers", ek::Text);
            // Qualifier codes share the Qualifiers column with the texts.
            MapElement(ek::Qual);
            AddSingle("Notes", ek::Note);
            break;
        case kSeparate:
            AddSingle("App", ek::App);
            AddSingle("Make", ek::Make);
            AddSingle("Years", ek::Years);
            AddSingle("Model", ek::Model);
            AddSingle("SubModel", ek::SubModel);
            // Here each attribute gets its own column, without the surrounding words of
            // kAttributes.
            for (const auto& c : kSeparateAttributes) AddSingle(c.name, c.code);
            AddSingle("Qualifiers", ek::Text);
            MapElement(ek::Qual);
            AddSingle("Notes", ek::Note);
            break;
        case kReport:
            AddVehicleColumns();
            AddSingle("Engine", ek::EngineBase);
            AddSingle("SubModel", ek::SubModel);
            AddSingle("BodyType", 13);
            AddSingle("Region", ek::Region);
            AddColumn("Attributes", 2);
            MapAttributes(false);
            // Split kind 1: texts, qualifiers and notes all join in one Notes column, whose parts
            // the report records as notes.
            AddColumn("Notes", 1);
            MapElement(ek::Text);
            MapElement(ek::Qual);
            MapElement(ek::Note);
            break;
    }

    // These part columns follow every layout; the report leaves out Sub Brand, Order, the asset
    // order, ref and other-asset columns, and Ref.
    AddSingle("Part Type", ek::PartType);
    AddSingle("Position", ek::Position);
    AddSingle("Per Car", ek::Qty);
    AddSingle("Brand", ek::BrandAAIAID);
    if (mode != kReport) AddSingle("Sub Brand", ek::SubBrandAAIAID);
    AddSingle("Part Number", ek::Part);
    AddSingle("Mfr Label", ek::MfrLabel);
    if (mode == kReport) {
        AddSingle("AssetName", ek::AssetName);
        AddSingle("Action", ek::Action);
    } else {
        AddSingle("Order", ek::DisplayOrder);
        AddSingle("Asset Name", ek::AssetName);
        AddSingle("Asset Order", ek::AssetItemOrder);
        AddSingle("Asset Ref", ek::AssetItemRef);
        AddSingle("Other Assets", ek::NonDiagramAsset);
        AddSingle("Action", ek::Action);
        AddSingle("Ref", ek::Ref);
    }
    // Reset removed the extra column, so it is re-added last, which keeps ExtraColumn() equal to
    // columnCount_.
    if (!extraColumnName_.empty()) {
        columnNames_.push_back(extraColumnName_);
        ++columnCount_;
    }
    for (int code = 0; code < kElementCount; ++code) {
        columnSets_[code] = ComputeColumnSet(static_cast<ElementKind>(code));
        // Computed only after all mapping, because ComputeColumnSet reads the columns of other
        // codes; sink-only means the only reachable column is 0.
        sinkOnly_[code] = columnSets_[code].count() == 1 && columnSets_[code].test(0);
    }
}

ColumnSet ViewConfig::ComputeColumnSet(ElementKind code) const {
    ColumnSet set;
    // The code's own column, or bit 0 when it has none.
    set.set(static_cast<std::size_t>(items_[code].Column));
    // A code without a column may still reach columns through the codes it is decoded into, listed
    // below.
    if (items_[code].Column != 0) return set;
    auto columnsOf = [this](std::initializer_list<ElementKind> codes) {
        ColumnSet s;
        for (ElementKind c : codes) s.set(static_cast<std::size_t>(items_[c].Column));
        return s;
    };
    switch (code) {
        case ek::Asset:
            // An asset's id is shown where an application's is.
            return columnsOf({ek::App});
        case ek::BaseVehicle:
            return columnsOf({ek::Make, ek::Model, ek::Years});
        case ek::EquipmentBase:
            return columnsOf({ek::Mfr, ek::EquipmentModel, ek::VehicleType});
        case ek::EngineBase:
            // In the separate layout the engine base has no column of its own and fills the
            // columns of codes 92 to 96; in other layouts it has one and returns above.
            return columnsOf({92, 93, 94, 95, 96});
        case ek::EngineBlock:
            // An engine block is written through WriteEngine like an engine base, so it reaches
            // the same columns.
            return ComputeColumnSet(ek::EngineBase);
        case ek::TransmissionBase:
            return columnsOf({83, 80, 84});
        default:
            return set;
    }
}

void ViewConfig::SetExtraColumn(const std::string& name) {
    // The extra column is always last, so pop_back removes the old one before the new name is
    // added.
    if (!extraColumnName_.empty()) {
        columnNames_.pop_back();
        --columnCount_;
    }
    extraColumnName_ = name;
    if (!name.empty()) {
        columnNames_.push_back(name);
        ++columnCount_;
    }
}

std::string ViewConfig::GetColumnName(int col) const {
    if (col >= 1 && col <= columnCount_) return columnNames_[static_cast<std::size_t>(col - 1)];
    // Column 0 or a column past the count, e.g. 40 in a 30-column layout, gives "<40 undefined>".
    return "<" + std::to_string(col) + " undefined>";
}

}  // namespace orrindale
