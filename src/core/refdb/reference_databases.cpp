/*
 * Opens the three reference databases and checks that each holds the table that marks its kind. It
 * then turns identifiers into lookup values, keeping one LookupCache per element code. Every
 * lookup first asks GetCached. On a miss it builds a value, fills it from an AccessTable row found
 * through FindRow and the column helpers, and stores it with AddToCache, so an identifier that was
 * not found is cached too and never searched again. Opening or closing any database runs
 * ClearCaches, which empties every cache, resets the preload flag and, while a VCdb is open, adds
 * back the fixed transfer-case names.
 */
#include "core/refdb/reference_databases.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "core/refdb/access_database.h"

namespace orrindale {

namespace {

// Bucket counts of the per-code caches.
int CacheBuckets(ElementKind code) {
    // The count only sizes a cache, never limits it; every code not listed here, including any
    // added later, gets 100.
    switch (code) {
        case ek::BaseVehicle:
            return 50000;
        case ek::Model:
            return 10000;
        case ek::EngineBase:
        case ek::EngineBlock:
        case 27:  // EngineDesignation
        case 47:  // MfrBodyCode
        case ek::SubModel:
            return 3500;
        case ek::Make:
        case ek::PartType:
        case 82:  // TransmissionMfrCode
            return 1000;
        case ek::Position:
            return 500;
        default:
            return 100;
    }
}

// Columns are found by their published names; the position is used only when a file names
// the column otherwise (see AccessTable::ColumnNamed).
std::optional<std::size_t> FindRow(const AccessTable& table, std::string_view keyColumn, int id) {
    // The key column falls back to position 0, so a table whose identifier column is named
    // otherwise is searched in its first column.
    return table.FindRow(table.ColumnNamed(keyColumn, 0), id);
}

// Returns the column's text in the given row; the position is the fallback for a column that is
// not found by name.
std::string_view TextOf(const AccessTable& table, std::size_t row, std::string_view column,
                        std::size_t position) {
    return table.Text(row, table.ColumnNamed(column, position));
}

// A null cell reads as 0, and the 64-bit value from Integer is narrowed to int.
int IntegerOf(const AccessTable& table, std::size_t row, std::string_view column, std::size_t position) {
    return static_cast<int>(table.Integer(row, table.ColumnNamed(column, position)).value_or(0));
}

// Only the first row of Version is read. Empty when the table, both columns or every row is
// missing, or the cell holds no date. The day is not validated here; FormatVersionDate checks it
// with ok().
VersionDate ReadVersionDate(AccessDatabase& db) {
    // Files published from 2026 on name the column PublicationDate.
    if (!db.HasTable("Version")) return std::nullopt;
    const AccessTable& table = db.Table("Version");
    int col = table.ColumnIndex("VersionDate");
    if (col < 0) col = table.ColumnIndex("PublicationDate");
    if (col < 0 || table.RowCount() == 0) return std::nullopt;
    auto date = table.DateTime(0, static_cast<std::size_t>(col));
    if (!date) return std::nullopt;
    return std::chrono::year_month_day{std::chrono::year{date->year},
                                       std::chrono::month{static_cast<unsigned>(date->month)},
                                       std::chrono::day{static_cast<unsigned>(date->day)}};
}

// The schema version of the 2026 layouts ("2.0"); files before them have no such column.
std::string ReadSchemaVersion(AccessDatabase& db) {
    // Empty when there is no Version table, no Version column, no rows, or a null first cell.
    if (!db.HasTable("Version")) return {};
    const AccessTable& table = db.Table("Version");
    int col = table.ColumnIndex("Version");
    if (col < 0 || table.RowCount() == 0 || table.IsNull(0, static_cast<std::size_t>(col))) return {};
    // Only spaces are trimmed, at both ends, so " 2.0 " becomes "2.0"; tabs and other blanks are
    // kept.
    std::string_view text = table.Text(0, static_cast<std::size_t>(col));
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    return std::string(text);
}

}  // namespace

// Table names match without regard to letter case, so "positions" gives "Position". A table not in
// the list gets its own spelling plus "Name", so "Model" gives "ModelName".
std::string PublishedNameColumn(std::string_view table) {
    // Tables whose name column is not the table's name followed by "Name".
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"BedLength", "BedLength"},
        {"BodyNumDoors", "BodyNumDoors"},
        {"ElecControlled", "ElecControlled"},
        {"EngineVersion", "EngineVersion"},
        {"Parts", "PartTerminologyName"},
        {"Positions", "Position"},
        {"PowerOutput", "HorsePower"},
        {"TransmissionMfrCode", "TransmissionMfrCode"},
        {"TransmissionNumSpeeds", "TransmissionNumSpeeds"},
        {"Valves", "ValvesPerEngine"},
        {"WheelBase", "WheelBase"},
    };
    // The list is short, so a linear scan is used; the first match wins.
    for (const auto& [name, column] : kNames)
        if (EqualsIgnoreCase(name, table)) return std::string(column);
    return std::string(table) + "Name";
}

// Both an empty date and an impossible one, such as a thirteenth month, give empty text.
std::string FormatVersionDate(const VersionDate& date) {
    if (!date || !date->ok()) return {};
    // The longest text chrono::year allows is "-32767-12-31", 12 characters plus the terminator,
    // which fits in 16.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date->year()),
                  static_cast<unsigned>(date->month()), static_cast<unsigned>(date->day()));
    return text;
}

// A cache is made for each element code with a table name, plus Country and Qual. LookupQualifier
// needs the Qual cache. For a code without a cache, GetCached misses every time and AddToCache
// throws logic_error.
ReferenceDatabases::ReferenceDatabases() {
    for (int code = 0; code < kElementCount; ++code) {
        if (!ElementTable[code].tableName.empty() || code == ek::Country || code == ek::Qual)
            caches_[code] = std::make_unique<LookupCache>(CacheBuckets(static_cast<ElementKind>(code)));
    }
}

ReferenceDatabases::~ReferenceDatabases() = default;

void ReferenceDatabases::OpenVCdb(const std::string& fileName) {
    // Closing first drops the previous file and every cached value, so a failed open below leaves
    // no VCdb connected at all.
    CloseVCdb();
    // The database stays in a local owner until every check passes; if a check throws, it is
    // destroyed here and never reaches vcdb_.
    auto db = AccessDatabase::Open(fileName);
    // A file that is not a VCdb is closed again, so it never counts as connected.
    if (!db->HasTable("BaseVehicle")) throw InvalidDatabaseError(kInvalidVCdb, fileName);
    // The tables the lookups read are checked now; others are read only if ever used.
    for (std::string_view table : {"BaseVehicle", "Version", "Model", "TransmissionBase",
                                   "TransmissionNumSpeeds", "TransmissionControlType", "TransmissionType"})
        db->CheckTable(table);
    // PartType and Position are skipped because their lookups read the PCdb's Parts and Positions
    // tables, not the VCdb.
    for (int code = 0; code < kElementCount; ++code)
        if (code != ek::PartType && code != ek::Position) db->CheckTable(ElementTable[code].tableName);
    vcdb_ = std::move(db);
    vcdbFileName_ = fileName;
    // CloseVCdb ran ClearCaches while vcdb_ was still empty, so the fixed transfer-case names must
    // be added now that the file is set.
    AddTransferCaseNames();
}

void ReferenceDatabases::CloseVCdb() {
    vcdb_.reset();
    vcdbFileName_.clear();
    ClearCaches();
}

void ReferenceDatabases::OpenPCdb(const std::string& fileName) {
    // As with the VCdb, a failed open leaves no PCdb, because the old one is already closed.
    ClosePCdb();
    auto db = AccessDatabase::Open(fileName);
    // Files published from 2026 on have PartPosition instead of CodeMaster.
    if (!db->HasTable("CodeMaster") && !db->HasTable("PartPosition"))
        throw InvalidDatabaseError(kInvalidPCdb, fileName);
    // The tables that LookupPartType, LookupPosition and the version readers use are checked
    // before the file is kept.
    for (std::string_view table : {"Parts", "Positions", "Version"}) db->CheckTable(table);
    pcdb_ = std::move(db);
    pcdbFileName_ = fileName;
}

void ReferenceDatabases::ClosePCdb() {
    // The caches are emptied after the file goes, so no value read from it outlives it.
    pcdb_.reset();
    pcdbFileName_.clear();
    ClearCaches();
}

// Only the Qualifier table marks a Qdb; the Version table is checked as well because
// GetQdbVersionDate and GetQdbSchemaVersion read it.
void ReferenceDatabases::OpenQdb(const std::string& fileName) {
    CloseQdb();
    auto db = AccessDatabase::Open(fileName);
    if (!db->HasTable("Qualifier")) throw InvalidDatabaseError(kInvalidQdb, fileName);
    for (std::string_view table : {"Qualifier", "Version"}) db->CheckTable(table);
    qdb_ = std::move(db);
    qdbFileName_ = fileName;
}

void ReferenceDatabases::CloseQdb() {
    qdb_.reset();
    qdbFileName_.clear();
    ClearCaches();
}

// Unlike the VCdb and PCdb getters, which throw AccessError through VCdb() or PCdb(), a missing
// Qdb yields an empty date or text here.
VersionDate ReferenceDatabases::GetQdbVersionDate() {
    return qdb_ ? ReadVersionDate(*qdb_) : std::nullopt;
}
std::string ReferenceDatabases::GetQdbSchemaVersion() {
    return qdb_ ? ReadSchemaVersion(*qdb_) : std::string();
}
const std::vector<std::string>& ReferenceDatabases::QdbTableNames() {
    // A function-level static, so the returned reference stays valid after the call with no Qdb
    // open.
    static const std::vector<std::string> none;
    return qdb_ ? qdb_->TableNames() : none;
}

// Without a Qdb, or when the identifier has no row, a not-found value is cached under Qual and
// returned.
const LookupGeneric& ReferenceDatabases::LookupQualifier(int id) {
    if (auto* cached = LookupCast<::orrindale::LookupGeneric>(GetCached(ek::Qual, id))) return *cached;
    auto value = std::make_unique<::orrindale::LookupGeneric>(id);
    if (qdb_) {
        const AccessTable& table = qdb_->Table("Qualifier");
        if (auto row = FindRow(table, "QualifierID", id)) {
            value->SetFound(true);
            // Reads QualifierText, or column 1 when no column has that name.
            value->SetName(TextOf(table, *row, "QualifierText", 1));
        }
    }
    // AddToCache gives back the stored value, which is the LookupGeneric built above, so the cast
    // matches its real type.
    return static_cast<const ::orrindale::LookupGeneric&>(*AddToCache(ek::Qual, id, std::move(value)));
}

void ReferenceDatabases::ClearCaches() {
    // Every decoded value came from the databases open until now; some values (makes and models
    // of base vehicles) join both kinds, so all of them go.
    for (auto& cache : caches_)
        if (cache) cache->Clear();
    // Cleared so that the next PreloadBaseVehicles call fills the emptied BaseVehicle cache again.
    baseVehiclesLoaded_ = false;
    // The transfer-case names are not read from any table, so they are put back after each clear
    // while a VCdb is open.
    if (vcdb_) AddTransferCaseNames();
}

// Throws AccessError through VCdb() when no VCdb is open.
VersionDate ReferenceDatabases::GetVCdbVersionDate() {
    return ReadVersionDate(VCdb());
}
VersionDate ReferenceDatabases::GetPCdbVersionDate() {
    return ReadVersionDate(PCdb());
}
std::string ReferenceDatabases::GetVCdbSchemaVersion() {
    return ReadSchemaVersion(VCdb());
}
std::string ReferenceDatabases::GetPCdbSchemaVersion() {
    return ReadSchemaVersion(PCdb());
}
const std::vector<std::string>& ReferenceDatabases::VCdbTableNames() {
    // The list is owned by the open database, so the reference is only valid while that file stays
    // open.
    return VCdb().TableNames();
}
const std::vector<std::string>& ReferenceDatabases::PCdbTableNames() {
    return PCdb().TableNames();
}

AccessDatabase& ReferenceDatabases::VCdb() {
    if (!vcdb_) throw AccessError("No VCdb is open.");
    return *vcdb_;
}

AccessDatabase& ReferenceDatabases::PCdb() {
    if (!pcdb_) throw AccessError("No PCdb is open.");
    return *pcdb_;
}

LookupValue* ReferenceDatabases::GetCached(ElementKind code, int id) {
    // Returns null both on a cache miss and for a code that has no cache.
    LookupCache* cache = caches_[code].get();
    return cache ? cache->Find(id) : nullptr;
}

LookupValue* ReferenceDatabases::AddToCache(ElementKind code, int id, std::unique_ptr<LookupValue> value) {
    LookupCache* cache = caches_[code].get();
    // Lookups call this after every miss, so an element code without a cache fails here rather
    // than losing the value.
    if (!cache) throw std::logic_error("no cache for element code " + std::to_string(code));
    return cache->Add(id, std::move(value));
}

// Fixed names for nine transfer-case identifiers under two element codes, marked found. A lookup
// of these identifiers hits the cache and never reads a table.
void ReferenceDatabases::AddTransferCaseNames() {
    struct Name {
        ElementKind code;
        int id;
        const char* name;
    } static const names[] = {
        {ek::TransferCaseBase, 1, "2 Speed Part Time Transfer Case"},
        {ek::TransferCaseBase, 5, "1 Speed Automatic Transfer Case"},
        {ek::TransferCaseBase, 6, "2 Speed Automatic Transfer Case"},
        {ek::TransferCaseBase, 7, "1 Speed Full Time Transfer Case"},
        {ek::TransferCaseBase, 8, "2 Speed Full Time Transfer Case"},
        {ek::TransferCaseBase, 9, "1 Speed Part Time Transfer Case"},
        {ek::TransferCase, 1, "2 Speed Part Time Transfer Case (IH TC143)"},
        {ek::TransferCase, 2, "2 Speed Part Time Transfer Case (Dana 300)"},
        {ek::TransferCase, 3, "2 Speed Part Time Transfer Case (Dana 20)"},
    };
    for (const auto& n : names) {
        // Each entry becomes a LookupGeneric with its identifier and name, just like a value read
        // from a table.
        auto value = std::make_unique<::orrindale::LookupGeneric>(n.id);
        value->SetFound(true);
        value->SetName(n.name);
        AddToCache(n.code, n.id, std::move(value));
    }
}

// Misses and hits share one path: a code with no table name, no open VCdb or a table absent from
// the file yields a not-found value, which is cached like a found one.
const LookupGeneric& ReferenceDatabases::LookupGeneric(ElementKind code, int id, int fieldIndex) {
    if (auto* cached = LookupCast<::orrindale::LookupGeneric>(GetCached(code, id))) return *cached;
    auto value = std::make_unique<::orrindale::LookupGeneric>(id);
    std::string_view tableName = ElementTable[code].tableName;
    // Tables of legacy elements are absent from current files: their identifiers show as missing.
    if (!tableName.empty() && vcdb_ && VCdb().HasTable(tableName)) {
        const AccessTable& table = VCdb().Table(tableName);
        // The name column by its published name; the caller's position only where no column has it.
        std::size_t nameColumn = table.ColumnNamed(
            PublishedNameColumn(tableName), fieldIndex < 0 ? SIZE_MAX : static_cast<std::size_t>(fieldIndex));
        // The key column is the table name plus "ID". For Make, the row is found by MakeID and the
        // name read from MakeName.
        if (auto row = FindRow(table, std::string(tableName) + "ID", id)) {
            value->SetFound(true);
            value->SetName(table.Text(*row, nameColumn));
        }
    }
    return static_cast<const ::orrindale::LookupGeneric&>(*AddToCache(code, id, std::move(value)));
}

const LookupBaseVehicle& ReferenceDatabases::LookupBaseVehicle(int id) {
    // The cached entry is kept non-const because its make and model names are rewritten below.
    auto* value = LookupCast<::orrindale::LookupBaseVehicle>(GetCached(ek::BaseVehicle, id));
    if (!value) {
        auto fresh = std::make_unique<::orrindale::LookupBaseVehicle>(id);
        // Without a VCdb every identifier is unknown (shown in the missing-value form).
        if (vcdb_) {
            const AccessTable& table = VCdb().Table("BaseVehicle");
            if (auto row = FindRow(table, "BaseVehicleID", id)) {
                fresh->SetFound(true);
                // The year, make and model identifiers are read by column name, with positions 1,
                // 2 and 3 as fallbacks; a null cell reads as 0.
                fresh->SetYearID(IntegerOf(table, *row, "YearID", 1));
                fresh->SetMakeID(IntegerOf(table, *row, "MakeID", 2));
                fresh->SetModelID(IntegerOf(table, *row, "ModelID", 3));
            }
        }
        value =
            static_cast<::orrindale::LookupBaseVehicle*>(AddToCache(ek::BaseVehicle, id, std::move(fresh)));
    }
    // The names are refreshed on every call, so a changed missing-value format shows at once.
    std::string make = LookupGeneric(ek::Make, value->MakeID(), 1).GetText();
    if (make != value->MakeName()) value->SetMakeName(std::move(make));
    std::string model = LookupGeneric(ek::Model, value->ModelID(), 1).GetText();
    if (model != value->ModelName()) value->SetModelName(std::move(model));
    return *value;
}

// Shared by EngineBase and EngineBlock: tableName names both the table and its key column, so
// "EngineBlock" is searched by EngineBlockID.
const LookupEngine& ReferenceDatabases::LookupEngineIn(ElementKind code, const char* tableName, int id) {
    if (auto* cached = LookupCast<::orrindale::LookupEngine>(GetCached(code, id))) return *cached;
    auto value = std::make_unique<::orrindale::LookupEngine>(id);
    // Without a VCdb, the empty not-found value is cached and returned at once.
    if (!vcdb_) return static_cast<const ::orrindale::LookupEngine&>(*AddToCache(code, id, std::move(value)));
    const AccessTable& table = VCdb().Table(tableName);
    if (auto row = FindRow(table, std::string(tableName) + "ID", id)) {
        value->SetFound(true);
        // Each field is read by its published name, with the listed position used when the name is
        // absent.
        value->SetCC(TextOf(table, *row, "CC", 2));
        value->SetCID(TextOf(table, *row, "CID", 3));
        value->SetLiter(TextOf(table, *row, "Liter", 1));
        value->SetBlockType(TextOf(table, *row, "BlockType", 5));
        value->SetCylinders(TextOf(table, *row, "Cylinders", 4));
    }
    return static_cast<const ::orrindale::LookupEngine&>(*AddToCache(code, id, std::move(value)));
}

const LookupEngine& ReferenceDatabases::LookupEngineBase(int id) {
    return LookupEngineIn(ek::EngineBase, "EngineBase", id);
}
const LookupEngine& ReferenceDatabases::LookupEngineBlock(int id) {
    return LookupEngineIn(ek::EngineBlock, "EngineBlock", id);
}

const LookupTrans& ReferenceDatabases::LookupTransmission(int id) {
    if (auto* cached = LookupCast<LookupTrans>(GetCached(ek::TransmissionBase, id))) return *cached;
    auto value = std::make_unique<LookupTrans>(id);
    if (!vcdb_)
        return static_cast<const LookupTrans&>(*AddToCache(ek::TransmissionBase, id, std::move(value)));
    // TransmissionBase joined with its number of speeds, control type and type: all must exist.
    AccessDatabase& db = VCdb();
    const AccessTable& base = db.Table("TransmissionBase");
    // The three related identifiers are taken from the base row (null reads as 0), then each one
    // is looked up in its own table.
    if (auto row = FindRow(base, "TransmissionBaseID", id)) {
        const AccessTable& speeds = db.Table("TransmissionNumSpeeds");
        const AccessTable& control = db.Table("TransmissionControlType");
        const AccessTable& type = db.Table("TransmissionType");
        auto s =
            FindRow(speeds, "TransmissionNumSpeedsID", IntegerOf(base, *row, "TransmissionNumSpeedsID", 2));
        auto c = FindRow(control, "TransmissionControlTypeID",
                         IntegerOf(base, *row, "TransmissionControlTypeID", 3));
        auto t = FindRow(type, "TransmissionTypeID", IntegerOf(base, *row, "TransmissionTypeID", 1));
        // If any related row is missing, the value stays not found even though its
        // TransmissionBase row exists.
        if (s && c && t) {
            value->SetFound(true);
            value->SetNumSpeeds(TextOf(speeds, *s, "TransmissionNumSpeeds", 1));
            value->SetControlTypeName(TextOf(control, *c, "TransmissionControlTypeName", 1));
            value->SetTypeName(TextOf(type, *t, "TransmissionTypeName", 1));
        }
    }
    return static_cast<const LookupTrans&>(*AddToCache(ek::TransmissionBase, id, std::move(value)));
}

// Part types come from the PCdb Parts table, keyed by PartTerminologyID; without a PCdb, a
// not-found value is cached.
const LookupGeneric& ReferenceDatabases::LookupPartType(int id) {
    if (auto* cached = LookupCast<::orrindale::LookupGeneric>(GetCached(ek::PartType, id))) return *cached;
    auto value = std::make_unique<::orrindale::LookupGeneric>(id);
    if (!pcdb_)
        return static_cast<const ::orrindale::LookupGeneric&>(
            *AddToCache(ek::PartType, id, std::move(value)));
    const AccessTable& table = PCdb().Table("Parts");
    if (auto row = FindRow(table, "PartTerminologyID", id)) {
        value->SetFound(true);
        value->SetName(TextOf(table, *row, "PartTerminologyName", 1));
    }
    return static_cast<const ::orrindale::LookupGeneric&>(*AddToCache(ek::PartType, id, std::move(value)));
}

const LookupGeneric& ReferenceDatabases::LookupPosition(int id) {
    if (auto* cached = LookupCast<::orrindale::LookupGeneric>(GetCached(ek::Position, id))) return *cached;
    auto value = std::make_unique<::orrindale::LookupGeneric>(id);
    if (!pcdb_)
        return static_cast<const ::orrindale::LookupGeneric&>(
            *AddToCache(ek::Position, id, std::move(value)));
    // The name column of Positions is called Position, not PositionName, which matches
    // PublishedNameColumn.
    const AccessTable& table = PCdb().Table("Positions");
    if (auto row = FindRow(table, "PositionID", id)) {
        value->SetFound(true);
        value->SetName(TextOf(table, *row, "Position", 1));
    }
    return static_cast<const ::orrindale::LookupGeneric&>(*AddToCache(ek::Position, id, std::move(value)));
}

const LookupEquipmentBase& ReferenceDatabases::LookupEquipmentBase(int id) {
    auto* value = LookupCast<::orrindale::LookupEquipmentBase>(GetCached(ek::EquipmentBase, id));
    if (!value) {
        auto fresh = std::make_unique<::orrindale::LookupEquipmentBase>(id);
        // Older VCdb files have no equipment tables: their identifiers show as missing.
        if (VCdb().HasTable("EquipmentBase")) {
            const AccessTable& table = VCdb().Table("EquipmentBase");
            if (auto row = FindRow(table, "EquipmentBaseID", id)) {
                fresh->SetFound(true);
                fresh->SetEquipmentModelID(IntegerOf(table, *row, "EquipmentModelID", 1));
                fresh->SetMfrID(IntegerOf(table, *row, "MfrID", 2));
                fresh->SetVehicleTypeID(IntegerOf(table, *row, "VehicleTypeID", 3));
            }
        }
        value = static_cast<::orrindale::LookupEquipmentBase*>(
            AddToCache(ek::EquipmentBase, id, std::move(fresh)));
    }
    // Only a found equipment base has real maker, model and vehicle type identifiers to look up.
    if (value->Found()) {
        // The names are refreshed on every call, so a changed missing-value format shows at once.
        std::string mfr = LookupGeneric(ek::Mfr, value->MfrID(), 1).GetText();
        if (mfr != value->MfrName()) value->SetMfrName(std::move(mfr));
        std::string model = LookupGeneric(ek::EquipmentModel, value->EquipmentModelID(), 1).GetText();
        if (model != value->EquipmentModelName()) value->SetEquipmentModelName(std::move(model));
        std::string type = LookupGeneric(ek::VehicleType, value->VehicleTypeID(), 1).GetText();
        if (type != value->VehicleTypeName()) value->SetVehicleTypeName(std::move(type));
    } else {
        // Not found: its maker and model show its own identifier as missing, like a base vehicle's year.
        std::string missing = value->GetText();
        // Comparing against the maker name alone skips both writes when the missing text is
        // already in place; the vehicle type name is left unchanged.
        if (missing != value->MfrName()) {
            value->SetMfrName(missing);
            value->SetEquipmentModelName(missing);
        }
    }
    return *value;
}

const LookupBoreStroke& ReferenceDatabases::LookupEngineBoreStroke(int id) {
    if (auto* cached = LookupCast<LookupBoreStroke>(GetCached(ek::EngineBoreStroke, id))) return *cached;
    auto value = std::make_unique<LookupBoreStroke>(id);
    // A file without EngineBoreStroke caches a not-found value for each identifier asked for.
    if (VCdb().HasTable("EngineBoreStroke")) {
        const AccessTable& table = VCdb().Table("EngineBoreStroke");
        if (auto row = FindRow(table, "EngineBoreStrokeID", id)) {
            value->SetFound(true);
            value->SetBoreIn(TextOf(table, *row, "EngBoreIn", 1));
            value->SetBoreMetric(TextOf(table, *row, "EngBoreMetric", 2));
            value->SetStrokeIn(TextOf(table, *row, "EngStrokeIn", 3));
            value->SetStrokeMetric(TextOf(table, *row, "EngStrokeMetric", 4));
        }
    }
    return static_cast<const LookupBoreStroke&>(*AddToCache(ek::EngineBoreStroke, id, std::move(value)));
}

void ReferenceDatabases::PreloadBaseVehicles() {
    // The flag is reset by ClearCaches, so after a database is opened or closed the next call
    // loads again.
    if (baseVehiclesLoaded_) return;
    AccessDatabase& db = VCdb();
    const AccessTable& base = db.Table("BaseVehicle");
    const AccessTable& model = db.Table("Model");
    // Column positions are resolved once, before the loop, rather than for every row.
    std::size_t idCol = base.ColumnNamed("BaseVehicleID", 0), yearCol = base.ColumnNamed("YearID", 1);
    std::size_t makeCol = base.ColumnNamed("MakeID", 2), modelCol = base.ColumnNamed("ModelID", 3);
    std::size_t modelIdCol = model.ColumnNamed("ModelID", 0), typeCol = model.ColumnNamed("VehicleTypeID", 2);
    // Entries are added directly to the cache rather than through AddToCache, so a missing
    // BaseVehicle cache is not checked here.
    LookupCache& cache = *caches_[ek::BaseVehicle];
    // A row is skipped when its ModelID is null, its model has no row, or that model's
    // VehicleTypeID is null or other than 5, 6 or 7.
    for (std::size_t r = 0; r < base.RowCount(); ++r) {
        auto modelId = base.Integer(r, modelCol);
        if (!modelId) continue;
        auto modelRow = model.FindRow(modelIdCol, *modelId);
        if (!modelRow) continue;
        auto type = model.Integer(*modelRow, typeCol);
        if (!type || (*type != 5 && *type != 6 && *type != 7)) continue;
        // A null BaseVehicleID reads as 0.
        int id = static_cast<int>(base.Integer(r, idCol).value_or(0));
        // An entry already made by LookupBaseVehicle is kept, so its names are not lost.
        if (cache.Contains(id)) continue;
        auto value = std::make_unique<::orrindale::LookupBaseVehicle>(id);
        value->SetFound(true);
        // The names are left empty here; LookupBaseVehicle fills them in when the entry is first
        // asked for.
        value->SetYearID(static_cast<int>(base.Integer(r, yearCol).value_or(0)));
        value->SetMakeID(static_cast<int>(base.Integer(r, makeCol).value_or(0)));
        value->SetModelID(static_cast<int>(*modelId));
        cache.Add(id, std::move(value));
    }
    baseVehiclesLoaded_ = true;
}

std::string ReferenceDatabases::GetCacheStats() const {
    // The statistics of every existing cache are summed into one total before it is formatted.
    CacheStats totals;
    for (const auto& cache : caches_)
        if (cache) totals += cache->Stats();
    return FormatCacheStats(totals);
}

}  // namespace orrindale
