#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/aces/data_provider.h"

namespace orrindale {

// One grid column as a sort sees it: heading, 1-based column number and direction.
class NamedSortColumn {
  public:
    NamedSortColumn(std::string name, int column) : name_(std::move(name)), column_(column) {}

    const std::string& Name() const { return name_; }
    int Column() const { return column_; }
    bool Descending() const { return descending_; }

    // The heading, followed by " (-)" when descending ("Make (-)").
    std::string GetDisplayText() const { return descending_ ? name_ + " (-)" : name_; }
    void SetDescending(bool value) { descending_ = value; }
    void ToggleDirection() { descending_ = !descending_; }

    SortColumn ToSortColumn() const { return SortColumn{column_, descending_}; }

    bool operator==(const NamedSortColumn&) const = default;

  private:
    std::string name_;
    int column_ = 0;
    bool descending_ = false;
};

// The sort of the main grid for the current column layout: every column is in exactly one of
// Available (not sorted by) and Selected (the sort columns, most significant first), plus the
// choice to move the sort columns to the front of the grid and freeze them there.
//
// A definition is a value: the sort dialog edits a copy and the window takes the copy back on OK,
// so nothing the dialog does (directions included) reaches the window's definition on Cancel.
//
// The saved form, kept in the settings per layout, is a JSON object:
//   {"Cols": [{"Name": heading, "Col": column, "Asc": ascending}, ...], "freeze": FreezeColumns}
class SortDefinition {
  public:
    SortDefinition() = default;
    // One ascending column per heading, numbered 1, 2, ... in heading order (headings[0] is
    // column 1), all available; nothing selected; not frozen.
    explicit SortDefinition(const std::vector<std::string>& headings);

    // The columns not in the sort, in the order the dialog lists them: by heading ignoring case
    // (CompareTextIgnoreCase), equal headings by column number.
    const std::vector<NamedSortColumn>& Available() const { return available_; }
    // The sort columns in sort order.
    const std::vector<NamedSortColumn>& Selected() const { return selected_; }

    bool FreezeColumns() const { return freezeColumns_; }
    void SetFreezeColumns(bool value) { freezeColumns_ = value; }

    // The provider's sort columns: Selected in order (empty means file order).
    SortColumns GetSortColumns() const;

    // ---- Edits of the sort dialog. Indices are positions in the list named; indices out of
    // range and repeated indices are ignored.

    // Appends the given Available entries to Selected, taking them from the last to the first
    // (so entries chosen together arrive in the reverse of their list order), directions as they
    // are. Returns the Available entry to select afterwards: the one now at the position of the
    // first chosen entry (the last one when that is past the end; the first one when nothing was
    // chosen), or -1 when Available is empty.
    int Include(const std::vector<int>& availableIndices);
    // Returns the given Selected entries to Available (in its order), keeping their directions
    // for a later Include. Returns the Selected entry to select afterwards, as Include does.
    int Exclude(const std::vector<int>& selectedIndices);
    // Swap a Selected entry with its neighbour; false (and no change) for the first / last entry
    // or an index out of range.
    bool MoveUp(int selectedIndex);
    bool MoveDown(int selectedIndex);
    // Flips the direction of a Selected entry; false for an index out of range.
    bool ToggleDirection(int selectedIndex);

    // ---- Saved sorts.

    // The saved form of Selected (in order) and FreezeColumns.
    nlohmann::json StoreSort() const;
    // Moves every Selected entry back to Available, then for each element of "Cols" in order
    // takes the first Available entry whose heading equals its "Name" ignoring case (elements
    // naming no available column are skipped), sets it descending unless "Asc" is true, and
    // appends it to Selected; FreezeColumns becomes "freeze". "Col" is not used: columns are found
    // by heading, so a saved sort survives a change of column numbers. A missing or non-Boolean
    // "Asc" or "freeze" reads as false; anything but an object counts as an empty object.
    void RestoreSort(const nlohmann::json& saved);

  private:
    void AddAvailable(NamedSortColumn obj);

    std::vector<NamedSortColumn> available_;
    std::vector<NamedSortColumn> selected_;
    bool freezeColumns_ = false;
};

}  // namespace orrindale
