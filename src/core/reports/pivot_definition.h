#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/atomic_file.h"

namespace orrindale {

// The class identifier every pivot definition file carries.
inline constexpr const char* kPivotDefinitionClassId = "B326C82B-EE08-4397-B623-5E3FB74546A7";
// How an empty value is shown wherever values are offered for choosing; stored as empty text.
inline constexpr std::string_view kEmptyValueText = "-- Empty --";

// A file that is not a pivot definition (not a JSON object, or another class identifier). The
// message is the program's own text; the file is carried beside it.
class InvalidPivotDefinitionError : public std::runtime_error {
  public:
    explicit InvalidPivotDefinitionError(std::string fileName)
        : std::runtime_error("Not an Orrindale Pivot Definition File"), fileName_(std::move(fileName)) {}
    const std::string& FileName() const { return fileName_; }

  private:
    std::string fileName_;
};

// A definition file that cannot be opened or read; the message names the file and the reason.
class PivotDefinitionReadError : public std::runtime_error {
  public:
    PivotDefinitionReadError(const std::string& fileName, const std::string& reason)
        : std::runtime_error("Cannot read the file \"" + fileName + "\": " + reason), fileName_(fileName) {}
    const std::string& FileName() const { return fileName_; }

  private:
    std::string fileName_;
};

// One selector of a part column: the value selected, the value that replaces it ("Change To")
// and the footnote attached to the part.
struct PartSelector {
    std::string Name;  // empty stands for an absent value
    std::string Stub;
    std::string PartFN;

    // Name, or "-- Empty --" when it is empty.
    std::string DisplayName() const;
    // "-- Empty --" stores an empty Name; anything else is stored as it is.
    void SetDisplayName(std::string_view text);
    // ("name" Keep: "stub" FN: "footnote"), the last two only when not empty.
    std::string GetSummary() const;
    void Assign(const PartSelector& source) { *this = source; }

    bool operator==(const PartSelector&) const = default;
};

// The ordered selectors of one kind of a part column. Kinds: 0 part types, 1 positions, 2 mfr
// labels, 3 application notes.
class PartSelectorList {
  public:
    static constexpr int kPartTypes = 0;
    static constexpr int kPositions = 1;
    static constexpr int kMfrLabels = 2;
    static constexpr int kApplNotes = 3;

    explicit PartSelectorList(int kind);

    int Kind() const { return kind_; }
    // The file key and summary name: "PartTypes", "Positions", "MfrLabels", "ApplNotes".
    const char* KeyName() const;
    // The label the editors use: "Part Type", "Position", "Mfr Label", "Appl Note".
    const char* Label() const;

    // Appends a selector unless FindSelector(name) finds one ("-- Empty --" stands for the
    // empty name). Once the list holds "*", every further name is refused.
    bool AddSelector(std::string_view name, std::string_view stub, std::string_view partFN);
    // Appends without the duplicate test (what loading a file does).
    void Append(PartSelector selector) { items_.push_back(std::move(selector)); }

    // The last selector whose Name is "*" or equals value (ASCII case ignored), or nullptr.
    const PartSelector* FindSelector(std::string_view value) const;
    // The last selector that matches value: a Name holding "*" as a wildcard pattern
    // (WildcardMatch), any other Name by equality (ASCII case ignored); nullptr when none.
    const PartSelector* MatchSelector(std::string_view value) const;
    // Index of the last selector whose Name equals name (ASCII case ignored), or -1.
    int IndexOfSelector(std::string_view name) const;
    // Orders the selectors by display name, ignoring letter case (equal names keep their order).
    void SortByName();
    // "PartTypes:" then, for every selector, a space and its summary.
    std::string GetSummary() const;

    int Count() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    PartSelector& operator[](int index) { return items_.at(static_cast<std::size_t>(index)); }
    const PartSelector& operator[](int index) const { return items_.at(static_cast<std::size_t>(index)); }
    void Delete(int index);
    // Moves the item at from so that it ends at index to.
    void Move(int from, int to);
    void Clear() { items_.clear(); }
    // Copies every item of source (the kind stays).
    void Assign(const PartSelectorList& source) { items_ = source.items_; }

    std::vector<PartSelector>::const_iterator begin() const { return items_.begin(); }
    std::vector<PartSelector>::const_iterator end() const { return items_.end(); }

    bool operator==(const PartSelectorList&) const = default;

  private:
    int kind_;
    std::vector<PartSelector> items_;
};

// One part column of a pivot definition: which applications feed it and how their values are
// rewritten on the way.
class PartColumn {
  public:
    bool Enabled = true;
    std::string Name;
    std::string Brand;
    std::string DefaultQty;
    std::string QtyFormat;
    PartSelectorList PartTypes{PartSelectorList::kPartTypes};
    PartSelectorList Positions{PartSelectorList::kPositions};
    PartSelectorList MfrLabels{PartSelectorList::kMfrLabels};
    PartSelectorList ApplNotes{PartSelectorList::kApplNotes};

    // The selector list of a kind (0 to 3); std::out_of_range for any other.
    PartSelectorList& List(int kind);
    const PartSelectorList& List(int kind) const;

    // Clear, then copy Enabled, the four texts and the four lists item by item.
    void Assign(const PartColumn& source);
    // Enabled false, texts empty, lists empty.
    void Clear();
    // Brand: "brand"  Default Qty: qty format, then a carriage return and the summary of every
    // list that is not empty, in kind order.
    std::string GetParamsText() const;
    // Whether an application's brand feeds this column: an empty brand when the column's Brand
    // is exactly "-- Empty --", otherwise equality ignoring ASCII case (so a column without a
    // Brand takes only applications without one).
    bool BrandMatches(std::string_view brand) const;

    bool operator==(const PartColumn&) const = default;
};

// A pivot definition: report name and description, report-wide switches and part columns. On disk
// a ".pdef" file holding one JSON object whose keys are the field names.
class PivotDefinition {
  public:
    std::string classid;  // as read from the file; saving always writes the constant
    int Version = 0;      // read and kept; saving always writes 1
    std::string Document;
    std::string Description;
    bool CombineYears = false;
    bool CatchallCol = false;
    int PartSepChar = 10;
    bool UpshiftMake = false;
    bool SeparateSubModel = false;
    bool SeparateRegion = false;
    std::vector<PartColumn> PartColumns;
    bool SeparateBodyType = false;
    bool FourDigitYearRange = false;
    bool EngineBeforeYear = false;
    bool IncludeAssetName = false;

    // Reads a file and replaces every value and column. A value missing from the file reads as
    // false, 0, empty text or an empty list; so does a value of another JSON type than the one
    // expected. Unknown keys are ignored. Throws InvalidPivotDefinitionError when the text is not a JSON
    // object or its "classid" is not the constant, PivotDefinitionReadError when the file cannot be
    // read; the document is unchanged then.
    void LoadFromFile(const std::string& fileName);
    // Writes the whole document as indented ASCII JSON (other characters as \u escapes). The
    // file is replaced only once the new text is complete; FileWriteError names it otherwise.
    // writeChunk is the write call to use (tests inject failures through it); empty means ::write.
    void SaveToFile(const std::string& fileName, const WriteChunkFunction& writeChunk = {}) const;
    // The text SaveToFile writes.
    std::string ToJsonText() const;

    // The heading line "Ref\tFootnote Text", then one line "footnote\tselector display name" per
    // selector of an enabled column whose footnote is not blank, in case-insensitive order, a
    // line equal to an earlier one (letter case ignored) left out.
    std::vector<std::string> GetFootnoteTable() const;
    // The text placed between several parts in one cell, for PartSepChar.
    std::string GetPartSeparator() const;

    bool operator==(const PivotDefinition&) const = default;
};

// The separator text of a PartSepChar code (only its low 8 bits count): 31 is a carriage return
// and a line feed, 44 and 59 the sign and a space, 0 a line feed (a NUL would cut every cell
// short in the exports), any other code the one character with that code (codes from 128 on
// as the Windows-1252 character, in UTF-8).
std::string PartSeparatorText(int code);

// The seven separator codes the editor offers, with their labels ("LF", "CR", "CRLF", "Space",
// "Comma*", "Semicolon*", "Vert. Bar").
struct PartSeparatorChoice {
    int code;
    const char* label;
};
const std::vector<PartSeparatorChoice>& PartSeparatorChoices();

}  // namespace orrindale
