/*
 * Reads, writes and describes pivot definitions: report-wide switches plus part columns, each
 * carrying four selector lists. LoadFromFile parses JSON leniently through the Read helpers, which
 * turn anything missing or mistyped into an empty value, and builds a whole new document before
 * replacing this one; ToJsonText writes the same keys back in a fixed order. Selector lists match
 * values by name, ASCII case ignored, with '*' names as wildcards, and the last matching selector
 * wins. A list's kind number picks its file key and label from two tables and its place in a
 * column.
 */
#include "core/reports/pivot_definition.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/aces/text_encoding.h"
#include "core/settings/atomic_file.h"
#include "core/util/input_file.h"
#include "core/util/sorted_list.h"
#include "core/util/text_compare.h"
#include "core/util/text_util.h"
#include "core/util/utf8.h"

namespace orrindale {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Indexed by list kind 0 to 3; the PartSelectorList constructor keeps kind_ within that range.
constexpr const char* kKeyNames[4] = {"PartTypes", "Positions", "MfrLabels", "ApplNotes"};
constexpr const char* kLabels[4] = {"Part Type", "Position", "Mfr Label", "Appl Note"};

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

// ---- reading values: anything missing or of another type reads as the empty value ----

const Json* Member(const Json& object, const char* key) {
    // A non-object, such as an array element that is a number, has no members, so every Read
    // helper returns its empty value for it.
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool ReadBool(const Json& object, const char* key) {
    const Json* v = Member(object, key);
    return v && v->is_boolean() && v->get<bool>();
}

int ReadInt(const Json& object, const char* key) {
    const Json* v = Member(object, key);
    if (!v || !v->is_number()) return 0;
    if (v->is_number_unsigned()) return static_cast<int>(v->get<std::uint64_t>());
    if (v->is_number_integer()) return static_cast<int>(v->get<std::int64_t>());
    // A floating value within int range is truncated toward zero, 3.7 reading as 3; NaN,
    // infinities and values outside int read as 0.
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(d);
}

std::string ReadString(const Json& object, const char* key) {
    const Json* v = Member(object, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

const Json& ReadArray(const Json& object, const char* key) {
    // A static empty array gives callers a reference to iterate over when the key is missing or
    // not an array.
    static const Json empty = Json::array();
    const Json* v = Member(object, key);
    return v && v->is_array() ? *v : empty;
}

PartSelector ReadSelector(const Json& object) {
    PartSelector s;
    s.SetDisplayName(ReadString(object, "Name"));
    s.Stub = ReadString(object, "Stub");
    // The presence of "FN", whatever its type, selects the older layout, and then any "PartFN" key
    // is ignored.
    if (Member(object, "FN")) {
        // The older layout: a flag saying whether the "Stub" text is the footnote.
        if (ReadBool(object, "FN")) {
            // Clearing after the move leaves Stub empty, as a moved-from string has no guaranteed
            // value.
            s.PartFN = std::move(s.Stub);
            s.Stub.clear();
        }
    } else {
        s.PartFN = ReadString(object, "PartFN");
    }
    return s;
}

std::string ReadWholeFile(const std::string& fileName) {
    try {
        return ReadSmallFile(fileName);
    } catch (const InputFileError& e) {
        // Turns the input layer's error into one that names the pivot file.
        throw PivotDefinitionReadError(fileName, e.Reason());
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PartSelector

std::string PartSelector::DisplayName() const {
    return Name.empty() ? std::string(kEmptyValueText) : Name;
}

void PartSelector::SetDisplayName(std::string_view text) {
    Name = text == kEmptyValueText ? std::string() : std::string(text);
}

std::string PartSelector::GetSummary() const {
    std::string out = "(" + Quoted(DisplayName());
    if (!Stub.empty()) out += " Keep: " + Quoted(Stub);
    if (!PartFN.empty()) out += " FN: " + Quoted(PartFN);
    out += ')';
    return out;
}

// ---------------------------------------------------------------------------------------------
// PartSelectorList

PartSelectorList::PartSelectorList(int kind) : kind_(kind) {
    // Checked here so KeyName and Label can index their tables without a test.
    if (kind < 0 || kind > 3) throw std::out_of_range("selector list kind " + std::to_string(kind));
}

const char* PartSelectorList::KeyName() const {
    return kKeyNames[kind_];
}

const char* PartSelectorList::Label() const {
    return kLabels[kind_];
}

bool PartSelectorList::AddSelector(std::string_view name, std::string_view stub, std::string_view partFN) {
    // Mapped before the duplicate test, so "-- Empty --" and an empty name count as the same
    // selector.
    if (name == kEmptyValueText) name = {};
    if (FindSelector(name)) return false;
    items_.push_back(PartSelector{std::string(name), std::string(stub), std::string(partFN)});
    return true;
}

const PartSelector* PartSelectorList::FindSelector(std::string_view value) const {
    const PartSelector* found = nullptr;
    for (const auto& s : items_)
        if (s.Name == "*" || SameTextAscii(s.Name, value)) found = &s;
    return found;
}

const PartSelector* PartSelectorList::MatchSelector(std::string_view value) const {
    const PartSelector* found = nullptr;
    for (const auto& s : items_) {
        const bool match = s.Name.find('*') != std::string::npos ? WildcardMatch(value, s.Name)
                                                                 : SameTextAscii(s.Name, value);
        // Later selectors override earlier ones: with "*" then "Brake", the value "brake" gets
        // "Brake" and "Rotor" gets "*".
        if (match) found = &s;
    }
    return found;
}

int PartSelectorList::IndexOfSelector(std::string_view name) const {
    int found = -1;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (SameTextAscii(items_[i].Name, name)) found = static_cast<int>(i);
    return found;
}

void PartSelectorList::SortByName() {
    std::stable_sort(items_.begin(), items_.end(), [](const PartSelector& a, const PartSelector& b) {
        // DisplayName makes empty names sort as "-- Empty --".
        return CompareTextIgnoreCase(a.DisplayName(), b.DisplayName()) < 0;
    });
}

std::string PartSelectorList::GetSummary() const {
    std::string out = std::string(KeyName()) + ":";
    for (const auto& s : items_) out += " " + s.GetSummary();
    return out;
}

void PartSelectorList::Delete(int index) {
    if (index < 0 || index >= Count()) throw std::out_of_range("selector index " + std::to_string(index));
    items_.erase(items_.begin() + index);
}

void PartSelectorList::Move(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count())
        throw std::out_of_range("selector index " + std::to_string(from < 0 || from >= Count() ? from : to));
    // Both indexes are checked against the size before the erase, and inserting at to stays within
    // the shortened list: [A, B, C] with Move(0, 2) gives [B, C, A].
    PartSelector item = std::move(items_[static_cast<std::size_t>(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
}

// ---------------------------------------------------------------------------------------------
// PartColumn

PartSelectorList& PartColumn::List(int kind) {
    // Forwards to the const overload; casting the result back is valid because this object is not
    // const.
    return const_cast<PartSelectorList&>(static_cast<const PartColumn&>(*this).List(kind));
}

const PartSelectorList& PartColumn::List(int kind) const {
    switch (kind) {
        case PartSelectorList::kPartTypes:
            return PartTypes;
        case PartSelectorList::kPositions:
            return Positions;
        case PartSelectorList::kMfrLabels:
            return MfrLabels;
        case PartSelectorList::kApplNotes:
            return ApplNotes;
        default:
            throw std::out_of_range("selector list kind " + std::to_string(kind));
    }
}

void PartColumn::Assign(const PartColumn& source) {
    // Without this test, Clear would empty the source before anything was copied from it.
    if (this == &source) return;
    Clear();
    Enabled = source.Enabled;
    Name = source.Name;
    Brand = source.Brand;
    DefaultQty = source.DefaultQty;
    QtyFormat = source.QtyFormat;
    // Copies list by list, so each list keeps its own kind.
    for (int kind = 0; kind < 4; ++kind) List(kind).Assign(source.List(kind));
}

void PartColumn::Clear() {
    Enabled = false;
    Name.clear();
    Brand.clear();
    DefaultQty.clear();
    QtyFormat.clear();
    for (int kind = 0; kind < 4; ++kind) List(kind).Clear();
}

std::string PartColumn::GetParamsText() const {
    std::string out = "Brand: " + Quoted(Brand) + "  Default Qty: " + DefaultQty + " " + QtyFormat;
    for (int kind = 0; kind < 4; ++kind)
        if (!List(kind).IsEmpty()) out += "\r" + List(kind).GetSummary();
    return out;
}

bool PartColumn::BrandMatches(std::string_view brand) const {
    if (brand.empty() && Brand == kEmptyValueText) return true;
    return SameTextAscii(Brand, brand);
}

// ---------------------------------------------------------------------------------------------
// PivotDefinition

void PivotDefinition::LoadFromFile(const std::string& fileName) {
    const std::string text = ReadWholeFile(fileName);
    // With allow_exceptions false, malformed text becomes a discarded value, reported as not a
    // pivot definition instead of raising a parse exception.
    const Json root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_object()) throw InvalidPivotDefinitionError(fileName);
    const Json* id = Member(root, "classid");
    if (!id || !id->is_string() || id->get<std::string>() != kPivotDefinitionClassId)
        throw InvalidPivotDefinitionError(fileName);

    // Everything is read into a new document first, so a failure leaves this one as it was.
    PivotDefinition doc;
    doc.classid = id->get<std::string>();
    doc.Version = ReadInt(root, "Version");
    doc.Document = ReadString(root, "Document");
    doc.Description = ReadString(root, "Description");
    doc.CombineYears = ReadBool(root, "CombineYears");
    doc.CatchallCol = ReadBool(root, "CatchallCol");
    doc.PartSepChar = ReadInt(root, "PartSepChar");
    doc.UpshiftMake = ReadBool(root, "UpshiftMake");
    doc.SeparateSubModel = ReadBool(root, "SeparateSubModel");
    doc.SeparateRegion = ReadBool(root, "SeparateRegion");
    doc.SeparateBodyType = ReadBool(root, "SeparateBodyType");
    doc.FourDigitYearRange = ReadBool(root, "FourDigitYearRange");
    doc.EngineBeforeYear = ReadBool(root, "EngineBeforeYear");
    doc.IncludeAssetName = ReadBool(root, "IncludeAssetName");
    for (const Json& element : ReadArray(root, "PartColumns")) {
        PartColumn column;
        // A column without "Enabled" loads disabled, though a new PartColumn starts enabled.
        column.Enabled = ReadBool(element, "Enabled");
        column.Name = ReadString(element, "Name");
        column.Brand = ReadString(element, "Brand");
        column.DefaultQty = ReadString(element, "DefaultQty");
        column.QtyFormat = ReadString(element, "QtyFormat");
        for (int kind = 0; kind < 4; ++kind) {
            PartSelectorList& list = column.List(kind);
            for (const Json& selector : ReadArray(element, list.KeyName()))
                list.Append(ReadSelector(selector));
        }
        doc.PartColumns.push_back(std::move(column));
    }
    *this = std::move(doc);
}

std::string PivotDefinition::ToJsonText() const {
    // ordered_json keeps keys in insertion order, so files list them in the order assigned here.
    OrderedJson root;
    root["classid"] = kPivotDefinitionClassId;
    root["Version"] = 1;
    root["Document"] = Document;
    root["Description"] = Description;
    root["CombineYears"] = CombineYears;
    root["CatchallCol"] = CatchallCol;
    root["PartSepChar"] = PartSepChar;
    root["UpshiftMake"] = UpshiftMake;
    root["SeparateSubModel"] = SeparateSubModel;
    root["SeparateRegion"] = SeparateRegion;
    root["SeparateBodyType"] = SeparateBodyType;
    root["FourDigitYearRange"] = FourDigitYearRange;
    root["EngineBeforeYear"] = EngineBeforeYear;
    root["IncludeAssetName"] = IncludeAssetName;
    OrderedJson columns = OrderedJson::array();
    for (const PartColumn& column : PartColumns) {
        OrderedJson c;
        c["Enabled"] = column.Enabled;
        c["Name"] = column.Name;
        c["Brand"] = column.Brand;
        c["DefaultQty"] = column.DefaultQty;
        c["QtyFormat"] = column.QtyFormat;
        for (int kind = 0; kind < 4; ++kind) {
            OrderedJson selectors = OrderedJson::array();
            for (const PartSelector& s : column.List(kind))
                selectors.push_back(OrderedJson{{"Name", s.Name}, {"Stub", s.Stub}, {"PartFN", s.PartFN}});
            // Uses the same KeyName that LoadFromFile reads, so lists round-trip.
            c[column.List(kind).KeyName()] = std::move(selectors);
        }
        columns.push_back(std::move(c));
    }
    root["PartColumns"] = std::move(columns);
    // Bytes that are not UTF-8 are written as U+FFFD rather than failing the save.
    return root.dump(2, ' ', /*ensure_ascii=*/true, OrderedJson::error_handler_t::replace) + "\n";
}

void PivotDefinition::SaveToFile(const std::string& fileName, const WriteChunkFunction& writeChunk) const {
    WriteFileAtomically(fileName, ToJsonText(), writeChunk);
}

std::vector<std::string> PivotDefinition::GetFootnoteTable() const {
    SortedList<> lines;
    for (const PartColumn& column : PartColumns) {
        if (!column.Enabled) continue;
        for (int kind = 0; kind < 4; ++kind)
            for (const PartSelector& s : column.List(kind))
                if (!TrimBlanks(s.PartFN).empty()) lines.Add(s.PartFN + "\t" + s.DisplayName());
    }
    std::vector<std::string> table;
    // One extra slot for the heading line.
    table.reserve(lines.Count() + 1);
    table.emplace_back("Ref\tFootnote Text");
    for (const auto& entry : lines) table.push_back(entry.text);
    return table;
}

std::string PivotDefinition::GetPartSeparator() const {
    return PartSeparatorText(PartSepChar);
}

std::string PartSeparatorText(int code) {
    // Only the low byte counts: 300 becomes 44 and gives ", ".
    const auto c = static_cast<unsigned char>(static_cast<unsigned>(code) & 0xFFu);
    switch (c) {
        case 0:
            return "\n";
        case 31:
            return "\r\n";
        case 44:
            return ", ";
        case 59:
            return "; ";
        default:
            break;
    }
    // Codes 1 to 127 other than 31, 44 and 59 give the ASCII character itself, so 10 gives a line
    // feed and 13 a carriage return.
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    std::string out;
    AppendUtf8(out, Windows1252ToUnicode(c));
    return out;
}

const std::vector<PartSeparatorChoice>& PartSeparatorChoices() {
    // Built once on first call; code 0, which PartSeparatorText maps to a line feed, is not
    // offered.
    static const std::vector<PartSeparatorChoice> choices = {
        {10, "LF"},     {13, "CR"},         {31, "CRLF"},       {32, "Space"},
        {44, "Comma*"}, {59, "Semicolon*"}, {124, "Vert. Bar"},
    };
    return choices;
}

}  // namespace orrindale
