/*
 * Keeps the program-wide missing-value format behind one mutex and expands it with a small scanner
 * that understands only "%d" and "%%". The lookup value classes' setters normalise the
 * reference-table text as they store it. Their GetText methods build the display text, and every
 * one falls back to MissingValueText when the value was not found.
 */
#include "core/refdb/lookup_value.h"

#include <mutex>

#include "core/util/text_util.h"

namespace orrindale {

namespace {

std::mutex& FormatMutex() {
    // A function-local static is created on first use, and that initialisation is thread-safe.
    static std::mutex mutex;
    return mutex;
}

std::string& FormatStorage() {
    static std::string format(kDefaultMissingValueFormat);
    return format;
}

// CC and CID: trimmed on both sides; a lone "-" means "none".
std::string TrimDash(std::string_view text) {
    std::string_view trimmed = TrimBlanks(text);
    // For example, " - " becomes empty and " 350 " becomes "350".
    return trimmed == "-" ? std::string() : std::string(trimmed);
}

}  // namespace

void SetMissingValueFormat(std::string format) {
    std::lock_guard lock(FormatMutex());
    FormatStorage() = std::move(format);
}

std::string MissingValueFormat() {
    std::lock_guard lock(FormatMutex());
    // A copy is returned under the lock, so a later SetMissingValueFormat cannot change what the
    // caller holds.
    return FormatStorage();
}

std::string FormatMissingValue(std::string_view format, int id) {
    std::string out;
    out.reserve(format.size() + 10);
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // A "%" in the last position has no following character, so it is copied as it is.
        if (c == '%' && i + 1 < format.size()) {
            // With format "<%d>" and id 1234 this gives "<1234>"; "%x" falls through and is copied
            // unchanged.
            if (format[i + 1] == 'd') {
                out += std::to_string(id);
                // Skips the "d" that was just consumed.
                ++i;
                continue;
            }
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string MissingValueText(int id) {
    std::lock_guard lock(FormatMutex());
    // The lock is held while formatting, so a concurrent set cannot change the string while it is
    // read.
    return FormatMissingValue(FormatStorage(), id);
}

std::string LookupValue::GetText() const {
    return MissingValueText(id_);
}

void LookupGeneric::SetName(std::string_view name) {
    name_ = TrimRightBlanks(name);
}

std::string LookupGeneric::GetText() const {
    return Found() ? name_ : MissingValueText(ID());
}

std::string LookupBaseVehicle::GetYearText() const {
    return Found() ? std::to_string(yearId_) : MissingValueText(ID());
}

std::string LookupBaseVehicle::GetText() const {
    if (!Found()) return MissingValueText(ID());
    return "<" + std::to_string(yearId_) + ";" + std::to_string(makeId_) + ";" + std::to_string(modelId_) +
           ">";
}

void LookupEngine::SetCC(std::string_view cc) {
    cc_ = TrimDash(cc);
}
void LookupEngine::SetCID(std::string_view cid) {
    cid_ = TrimDash(cid);
}
void LookupEngine::SetLiter(std::string_view liter) {
    liter_ = TrimRightBlanks(liter);
}
void LookupEngine::SetBlockType(std::string_view blockType) {
    blockType_ = TrimRightBlanks(blockType);
}
void LookupEngine::SetCylinders(std::string_view cylinders) {
    cylinders_ = TrimRightBlanks(cylinders);
}

std::string LookupEngine::GetText() const {
    if (!Found()) return MissingValueText(ID());
    // With Liter "5.7", CC empty, CID "350", BlockType "V" and Cylinders "8", the result is "5.7L
    // 350cid V8"; no space is put between block type and cylinders.
    std::string text = liter_ + "L ";
    if (!cc_.empty()) text += cc_ + "cc ";
    if (!cid_.empty()) text += cid_ + "cid ";
    text += blockType_;
    text += cylinders_;
    return text;
}

std::string LookupEngine::GetBlockText() const {
    return Found() ? blockType_ : MissingValueText(ID());
}

void LookupTrans::SetNumSpeeds(std::string_view numSpeeds) {
    numSpeeds_ = TrimRightBlanks(numSpeeds);
}
void LookupTrans::SetControlTypeName(std::string_view name) {
    controlTypeName_ = TrimRightBlanks(name);
}
void LookupTrans::SetTypeName(std::string_view typeName) {
    typeName_ = TrimRightBlanks(typeName);
}

std::string LookupTrans::GetText() const {
    if (!Found()) return MissingValueText(ID());
    // An empty TypeName still leaves the trailing space, e.g. "5 Speed Manual ".
    return numSpeeds_ + " Speed " + controlTypeName_ + " " + typeName_;
}

std::string LookupEquipmentBase::GetText() const {
    if (!Found()) return MissingValueText(ID());
    return "<" + std::to_string(mfrId_) + ";" + std::to_string(equipmentModelId_) + ";" +
           std::to_string(vehicleTypeId_) + ">";
}

void LookupBoreStroke::SetBoreIn(std::string_view value) {
    boreIn_ = TrimDash(value);
}
void LookupBoreStroke::SetBoreMetric(std::string_view value) {
    boreMetric_ = TrimDash(value);
}
void LookupBoreStroke::SetStrokeIn(std::string_view value) {
    strokeIn_ = TrimDash(value);
}
void LookupBoreStroke::SetStrokeMetric(std::string_view value) {
    strokeMetric_ = TrimDash(value);
}

std::string LookupBoreStroke::GetText() const {
    if (!Found()) return MissingValueText(ID());
    auto pair = [](const std::string& bore, const std::string& stroke, const char* unit) {
        // A side whose two values are both empty yields nothing. If only one value is missing it
        // shows "?", e.g. bore "3.43" with no stroke gives "3.43 x ? in".
        if (bore.empty() && stroke.empty()) return std::string();
        return (bore.empty() ? "?" : bore) + " x " + (stroke.empty() ? "?" : stroke) + " " + unit;
    };
    std::string inches = pair(boreIn_, strokeIn_, "in");
    std::string metric = pair(boreMetric_, strokeMetric_, "mm");
    // With only millimetre values the metric pair is returned without brackets; when both pairs
    // are empty the result is an empty string.
    if (inches.empty()) return metric;
    if (metric.empty()) return inches;
    return inches + " (" + metric + ")";
}

}  // namespace orrindale
