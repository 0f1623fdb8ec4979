#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace orrindale {

// ---------------------------------------------------------------------------------------------
// Missing-value format: how an identifier that the reference databases do not know is shown.
// Program-wide; the main window sets it from the settings at start-up and after the settings
// dialog. Safe to read and set from any thread.
// ---------------------------------------------------------------------------------------------

inline constexpr std::string_view kDefaultMissingValueFormat = "<%d>";

void SetMissingValueFormat(std::string format);
std::string MissingValueFormat();

// The format with every "%d" replaced by the identifier in decimal and every "%%" by one "%";
// any other character, "%" included, is shown as it is. The format is text the user typed, so
// it is never given to a printf-style formatter: "%s%s%n" shows as "%s%s%n".
std::string FormatMissingValue(std::string_view format, int id);

// FormatMissingValue with the program-wide format: identifier 1234 shows as <1234> by default.
std::string MissingValueText(int id);

// ---------------------------------------------------------------------------------------------
// Lookup values: one decoded identifier, created by the reference-database module and owned by
// the cache that holds it. A value is not found at creation; the module sets Found when the
// reference table returned a row and fills the fields through the setters, which apply the
// storage rules (trailing blanks removed; CC and CID trimmed, "-" stored empty).
// ---------------------------------------------------------------------------------------------

enum class LookupKind { Plain, Generic, BaseVehicle, Engine, Trans, EquipmentBase, BoreStroke };

class LookupValue {
  public:
    static constexpr LookupKind kKind = LookupKind::Plain;

    explicit LookupValue(int id) : LookupValue(id, kKind) {}
    virtual ~LookupValue() = default;
    LookupValue(const LookupValue&) = delete;
    LookupValue& operator=(const LookupValue&) = delete;

    int ID() const { return id_; }
    bool Found() const { return found_; }
    void SetFound(bool found) { found_ = found; }
    LookupKind Kind() const { return kind_; }

    // The value as cell text; the missing-value text of ID when not found.
    virtual std::string GetText() const;

  protected:
    LookupValue(int id, LookupKind kind) : id_(id), kind_(kind) {}

  private:
    int id_;
    bool found_ = false;
    LookupKind kind_;
};

// The value as T when it is one (its Kind matches), otherwise nullptr. No RTTI walk: one compare.
template <class T>
T* LookupCast(LookupValue* value) {
    return value && value->Kind() == T::kKind ? static_cast<T*>(value) : nullptr;
}
template <class T>
const T* LookupCast(const LookupValue* value) {
    return value && value->Kind() == T::kKind ? static_cast<const T*>(value) : nullptr;
}

// A single name (most reference tables, part types, positions).
class LookupGeneric final : public LookupValue {
  public:
    static constexpr LookupKind kKind = LookupKind::Generic;
    explicit LookupGeneric(int id) : LookupValue(id, kKind) {}

    const std::string& Name() const { return name_; }
    void SetName(std::string_view name);  // trailing blanks removed

    // Name when found.
    std::string GetText() const override;

  private:
    std::string name_;
};

// A VCdb base vehicle: year, make and model identifiers (0 until found) and the make and model
// names, which the module refreshes on every lookup.
class LookupBaseVehicle final : public LookupValue {
  public:
    static constexpr LookupKind kKind = LookupKind::BaseVehicle;
    explicit LookupBaseVehicle(int id) : LookupValue(id, kKind) {}

    int YearID() const { return yearId_; }
    int MakeID() const { return makeId_; }
    int ModelID() const { return modelId_; }
    void SetYearID(int id) { yearId_ = id; }
    void SetMakeID(int id) { makeId_ = id; }
    void SetModelID(int id) { modelId_ = id; }

    const std::string& MakeName() const { return makeName_; }
    const std::string& ModelName() const { return modelName_; }
    void SetMakeName(std::string name) { makeName_ = std::move(name); }
    void SetModelName(std::string name) { modelName_ = std::move(name); }

    // The year in decimal when found; otherwise the missing-value text of ID.
    std::string GetYearText() const;
    // "<YearID;MakeID;ModelID>" when found (no view shows it).
    std::string GetText() const override;

  private:
    int yearId_ = 0;
    int makeId_ = 0;
    int modelId_ = 0;
    std::string makeName_;
    std::string modelName_;
};

// A VCdb engine base or engine block.
class LookupEngine final : public LookupValue {
  public:
    static constexpr LookupKind kKind = LookupKind::Engine;
    explicit LookupEngine(int id) : LookupValue(id, kKind) {}

    const std::string& CC() const { return cc_; }
    const std::string& CID() const { return cid_; }
    const std::string& Liter() const { return liter_; }
    const std::string& BlockType() const { return blockType_; }
    const std::string& Cylinders() const { return cylinders_; }
    void SetCC(std::string_view cc);    // trimmed both sides; "-" stored empty
    void SetCID(std::string_view cid);  // trimmed both sides; "-" stored empty
    void SetLiter(std::string_view liter);
    void SetBlockType(std::string_view blockType);
    void SetCylinders(std::string_view cylinders);

    // When found: Liter "L " [CC "cc "] [CID "cid "] BlockType Cylinders, e.g. "5.7L 5733cc 350cid V8"
    // or, without CC and CID, "5.7L V8". "L " is written even when Liter is empty.
    std::string GetText() const override;
    // BlockType when found.
    std::string GetBlockText() const;

  private:
    std::string cc_;
    std::string cid_;
    std::string liter_;
    std::string blockType_;
    std::string cylinders_;
};

// A VCdb transmission base.
class LookupTrans final : public LookupValue {
  public:
    static constexpr LookupKind kKind = LookupKind::Trans;
    explicit LookupTrans(int id) : LookupValue(id, kKind) {}

    const std::string& NumSpeeds() const { return numSpeeds_; }
    const std::string& ControlTypeName() const { return controlTypeName_; }
    const std::string& TypeName() const { return typeName_; }
    void SetNumSpeeds(std::string_view numSpeeds);
    void SetControlTypeName(std::string_view controlTypeName);
    void SetTypeName(std::string_view typeName);

    // When found: NumSpeeds " Speed " ControlTypeName " " TypeName.
    std::string GetText() const override;

  private:
    std::string numSpeeds_;
    std::string controlTypeName_;
    std::string typeName_;
};

// A VCdb equipment base: maker, equipment model and vehicle type identifiers (0 until found) and
// their names, which the module refreshes on every lookup.
class LookupEquipmentBase final : public LookupValue {
  public:
    static constexpr LookupKind kKind = LookupKind::EquipmentBase;
    explicit LookupEquipmentBase(int id) : LookupValue(id, kKind) {}

    int MfrID() const { return mfrId_; }
    int EquipmentModelID() const { return equipmentModelId_; }
    int VehicleTypeID() const { return vehicleTypeId_; }
    void SetMfrID(int id) { mfrId_ = id; }
    void SetEquipmentModelID(int id) { equipmentModelId_ = id; }
    void SetVehicleTypeID(int id) { vehicleTypeId_ = id; }

    const std::string& MfrName() const { return mfrName_; }
    const std::string& EquipmentModelName() const { return equipmentModelName_; }
    const std::string& VehicleTypeName() const { return vehicleTypeName_; }
    void SetMfrName(std::string name) { mfrName_ = std::move(name); }
    void SetEquipmentModelName(std::string name) { equipmentModelName_ = std::move(name); }
    void SetVehicleTypeName(std::string name) { vehicleTypeName_ = std::move(name); }

    // "<MfrID;EquipmentModelID;VehicleTypeID>" when found (no view shows it).
    std::string GetText() const override;

  private:
    int mfrId_ = 0;
    int equipmentModelId_ = 0;
    int vehicleTypeId_ = 0;
    std::string mfrName_;
    std::string equipmentModelName_;
    std::string vehicleTypeName_;
};

// A VCdb engine bore and stroke, in inches and in millimetres.
class LookupBoreStroke final : public LookupValue {
  public:
    static constexpr LookupKind kKind = LookupKind::BoreStroke;
    explicit LookupBoreStroke(int id) : LookupValue(id, kKind) {}

    const std::string& BoreIn() const { return boreIn_; }
    const std::string& BoreMetric() const { return boreMetric_; }
    const std::string& StrokeIn() const { return strokeIn_; }
    const std::string& StrokeMetric() const { return strokeMetric_; }
    // Each stored trimmed on both sides; "-" stored empty.
    void SetBoreIn(std::string_view value);
    void SetBoreMetric(std::string_view value);
    void SetStrokeIn(std::string_view value);
    void SetStrokeMetric(std::string_view value);

    // When found: bore x stroke in inches, then in millimetres in brackets, e.g.
    // "3.43 x 3.90 in (87.0 x 99.0 mm)"; a unit whose two values are both empty is left out.
    std::string GetText() const override;

  private:
    std::string boreIn_;
    std::string boreMetric_;
    std::string strokeIn_;
    std::string strokeMetric_;
};

}  // namespace orrindale
