#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/aces/data_provider.h"
#include "core/aces/element_table.h"
#include "core/refdb/lookup_cache.h"
#include "core/refdb/lookup_value.h"

namespace orrindale {

class AccessDatabase;

// A file that opened as an Access database but is not the kind asked for. The message is the
// program's own text; the file is carried beside it.
class InvalidDatabaseError : public std::runtime_error {
  public:
    InvalidDatabaseError(const std::string& message, std::string fileName)
        : std::runtime_error(message), fileName_(std::move(fileName)) {}
    const std::string& FileName() const { return fileName_; }

  private:
    std::string fileName_;
};

// A version date read from a reference database; empty when its Version table has no row.
using VersionDate = std::optional<std::chrono::year_month_day>;
// "yyyy-mm-dd", or empty text for no date.
std::string FormatVersionDate(const VersionDate& date);

// The column of a reference table that holds an identifier's name in the published layouts:
// "MakeName" for Make, "Position" for Positions, "ValvesPerEngine" for Valves; the table's name
// followed by "Name" for tables it does not know.
std::string PublishedNameColumn(std::string_view table);

// The reference-database module: owns the VCdb, the PCdb and the optional Qdb (read-only Access files),
// validates them, and decodes identifiers into lookup values kept in one cache per element code, so each
// identifier is read from a database at most once while the program runs.
class ReferenceDatabases : public BaseVehiclePreloader {
  public:
    static constexpr const char* kInvalidVCdb = "This is not a valid VCdb Access Database.";
    static constexpr const char* kInvalidPCdb = "This is not a valid PCdb Access Database.";
    static constexpr const char* kInvalidQdb = "This is not a valid Qdb Access Database.";

    ReferenceDatabases();
    ~ReferenceDatabases() override;
    ReferenceDatabases(const ReferenceDatabases&) = delete;
    ReferenceDatabases& operator=(const ReferenceDatabases&) = delete;

    // Opens and validates a VCdb (it must have a BaseVehicle table, letter case ignored). A file
    // that fails validation is closed again and InvalidDatabaseError raised; errors of the file
    // itself (missing, not an Access database) come from the reader and name the file.
    void OpenVCdb(const std::string& fileName);
    void CloseVCdb();
    bool VCdbConnected() const { return vcdb_ != nullptr; }
    const std::string& VCdbFileName() const { return vcdbFileName_; }
    VersionDate GetVCdbVersionDate();
    // The schema version the 2026 layouts carry in their Version table ("2.0"); empty for
    // files of the older layout.
    std::string GetVCdbSchemaVersion();
    // The user tables of the open VCdb.
    const std::vector<std::string>& VCdbTableNames();

    // The same for the PCdb; its validity table is CodeMaster (PartPosition in newer files).
    void OpenPCdb(const std::string& fileName);
    void ClosePCdb();
    bool PCdbConnected() const { return pcdb_ != nullptr; }
    const std::string& PCdbFileName() const { return pcdbFileName_; }
    VersionDate GetPCdbVersionDate();
    std::string GetPCdbSchemaVersion();
    const std::vector<std::string>& PCdbTableNames();

    // The qualifier database, which nothing needs: it must have a Qualifier table. Its version
    // date is VersionDate, or PublicationDate in files published from 2026 on.
    void OpenQdb(const std::string& fileName);
    void CloseQdb();
    bool QdbConnected() const { return qdb_ != nullptr; }
    const std::string& QdbFileName() const { return qdbFileName_; }
    VersionDate GetQdbVersionDate();
    std::string GetQdbSchemaVersion();
    const std::vector<std::string>& QdbTableNames();

    // The open files themselves, for passes that read whole tables (the checks); null when none.
    const AccessDatabase* VCdbFile() const { return vcdb_.get(); }
    const AccessDatabase* PCdbFile() const { return pcdb_.get(); }
    const AccessDatabase* QdbFile() const { return qdb_.get(); }

    // Lookups return values owned by the caches; they stay valid until a database is opened or
    // closed, which empties the caches. An identifier of a database that is not open reads as
    // not found.
    const ::orrindale::LookupBaseVehicle& LookupBaseVehicle(int id);
    const ::orrindale::LookupGeneric& LookupGeneric(ElementKind code, int id, int fieldIndex);
    const LookupEngine& LookupEngineBase(int id);
    const LookupEngine& LookupEngineBlock(int id);
    const LookupTrans& LookupTransmission(int id);
    const ::orrindale::LookupGeneric& LookupPartType(int id);
    // An equipment base with its maker, equipment model and vehicle type names.
    const ::orrindale::LookupEquipmentBase& LookupEquipmentBase(int id);
    const LookupBoreStroke& LookupEngineBoreStroke(int id);
    const ::orrindale::LookupGeneric& LookupPosition(int id);
    // A qualifier's text in the Qdb, placeholders and all (<p1 type="size"/>).
    const ::orrindale::LookupGeneric& LookupQualifier(int id);

    // Fills the BaseVehicle cache for vehicle types 5, 6 and 7 in one pass; once per run.
    void PreloadBaseVehicles() override;
    bool BaseVehiclesLoaded() const { return baseVehiclesLoaded_; }

    // One line of cache statistics for the About box.
    std::string GetCacheStats() const;
    LookupCache* Cache(ElementKind code) { return caches_[code].get(); }

    // The user's choice to switch off the model logic, kept with the databases.
    void SetDisableModelLogic(bool value) { disableModelLogic_ = value; }
    bool DisableModelLogic() const { return disableModelLogic_; }

  private:
    LookupValue* GetCached(ElementKind code, int id);
    LookupValue* AddToCache(ElementKind code, int id, std::unique_ptr<LookupValue> value);
    void AddTransferCaseNames();
    void ClearCaches();
    const LookupEngine& LookupEngineIn(ElementKind code, const char* table, int id);
    AccessDatabase& VCdb();
    AccessDatabase& PCdb();

    std::unique_ptr<AccessDatabase> vcdb_;
    std::unique_ptr<AccessDatabase> pcdb_;
    std::unique_ptr<AccessDatabase> qdb_;
    std::array<std::unique_ptr<LookupCache>, kElementCount> caches_;
    bool baseVehiclesLoaded_ = false;
    bool disableModelLogic_ = false;
    std::string vcdbFileName_;
    std::string pcdbFileName_;
    std::string qdbFileName_;
};

}  // namespace orrindale
