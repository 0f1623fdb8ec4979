#pragma once

#include <array>
#include <bitset>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/aces/element_table.h"

namespace orrindale {

class UnknownViewModeError : public std::runtime_error {
  public:
    UnknownViewModeError() : std::runtime_error("Unknown View Mode Selected") {}
};

// Where one element code goes in the current layout.
struct ElementPlacement {
    int Column = 0;              // 1-based; 0 when the layout has no column for the code
    std::uint8_t SplitKind = 0;  // 0 ordinary, 1 note column, 2 attribute column
    std::string Prefix;
    std::string Suffix;
};

// Columns a code can fill; bit 0 is the hidden sink column.
using ColumnSet = std::bitset<256>;

// The column layout of a view mode: 0 standard, 1 one column per attribute, 2 the report layout.
class ViewConfig {
  public:
    static constexpr int kStandard = 0;
    static constexpr int kSeparate = 1;
    static constexpr int kReport = 2;

    explicit ViewConfig(int viewMode = kStandard) { SetViewMode(viewMode); }

    // Rebuilds the layout; any mode but 0, 1, 2 throws UnknownViewModeError and changes nothing.
    void SetViewMode(int mode);

    ElementPlacement GetItem(ElementKind code) const { return items_[code]; }
    const ElementPlacement& Item(ElementKind code) const { return items_[code]; }
    int ColumnOfElement(ElementKind code) const { return items_[code].Column; }
    // Computed once per layout: a row build asks it for every item.
    const ColumnSet& GetColumnSet(ElementKind code) const { return columnSets_[code]; }
    // True when an item of code only ever reaches the hidden sink column.
    bool SinkOnly(ElementKind code) const { return sinkOnly_[code]; }
    // Heading of column col (1-based), or "<col undefined>".
    std::string GetColumnName(int col) const;

    int ColumnCount() const { return columnCount_; }
    const std::vector<std::string>& ColumnNames() const { return columnNames_; }
    int ViewMode() const { return viewMode_; }
    bool SplitParts() const { return splitParts_; }

    // A column of the program's own after the layout's columns (the comparison's "Change"); no
    // element fills it. It survives changes of view mode; an empty name removes it.
    void SetExtraColumn(const std::string& name);
    // Its column number, 0 when there is none.
    int ExtraColumn() const { return extraColumnName_.empty() ? 0 : columnCount_; }
    // The layout's own columns, without the extra one.
    int LayoutColumnCount() const { return extraColumnName_.empty() ? columnCount_ : columnCount_ - 1; }

    bool RemovePositionNA() const { return removePositionNA_; }
    void SetRemovePositionNA(bool value) { removePositionNA_ = value; }

  private:
    void Reset();
    void AddColumn(const std::string& name, std::uint8_t splitKind = 0);
    void MapElement(ElementKind code, const std::string& prefix = "", const std::string& suffix = "");
    void AddSingle(const std::string& name, ElementKind code) {
        AddColumn(name);
        MapElement(code);
    }
    void MapAttributes(bool includeBodyTypeAndRegion);
    void AddVehicleColumns();
    ColumnSet ComputeColumnSet(ElementKind code) const;

    int viewMode_ = 0;
    int columnCount_ = 0;
    std::array<ElementPlacement, kElementCount> items_{};
    std::vector<std::string> columnNames_;
    std::array<ColumnSet, kElementCount> columnSets_{};
    std::array<bool, kElementCount> sinkOnly_{};
    bool splitParts_ = false;
    bool removePositionNA_ = false;
    std::string extraColumnName_;
    int targetColumn_ = 0;
    std::uint8_t targetSplitKind_ = 0;
};

}  // namespace orrindale
