/*
 * Builds a two-column report listing, per part number, the makes, models and years the part fits.
 * AddRows reads the Part, Make, Model and Years cells of each view row and hands them to AddApp,
 * which files them under part, make and model entries and adds each year of the range to the
 * model's YearList. GetRow reads parts by position through a pointer index that PartAt rebuilds
 * after any change, and ApplicationsText condenses each part's tree into one text, with YearsText
 * writing the year runs.
 */
#include "core/reports/part_usage_report.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/aces/element_table.h"
#include "core/util/text_compare.h"
#include "core/util/text_util.h"
#include "core/view/view_controller.h"

namespace orrindale {

namespace part_usage {

bool YearRange(std::string_view years, int& first, int& last) {
    const std::size_t dash = years.find('-');
    // dash >= 1 leaves a leading '-' to be parsed with the whole text rather than split as a range
    // with an empty end.
    if (dash != std::string_view::npos && dash >= 1) {
        // A range is written later year first: "2010-2005".
        if (!ParseShortYear(years.substr(0, dash), last) ||
            !ParseShortYear(years.substr(dash + 1, 25), first))
            return false;
    } else {
        if (!ParseShortYear(years, first)) return false;
        last = first;
    }
    return first <= last;
}

bool YearList::Add(int year) {
    const std::string text = std::to_string(year);
    // The search follows the decimal text order the list keeps: adding 2005 to 2003, 2010 passes
    // "2003" and stops before "2010".
    auto it = std::lower_bound(years_.begin(), years_.end(), text,
                               [](std::int16_t y, const std::string& t) { return std::to_string(y) < t; });
    if (it != years_.end() && *it == year) return false;
    years_.insert(it, static_cast<std::int16_t>(year));
    return true;
}

std::string YearsText(const YearList& years) {
    std::string text;
    const std::size_t n = years.Count();
    // From the last entry to the first, cutting into runs of consecutive years.
    std::size_t high = n;  // one past the run's highest entry
    while (high > 0) {
        std::size_t low = high - 1;
        while (low > 0 && years.Year(low - 1) + 1 == years.Year(low)) --low;
        std::string piece = years.String(high - 1);
        if (low != high - 1) {
            const std::string lowest = years.String(low);
            piece += "-";
            if (lowest.size() > 2) piece += lowest.substr(2, 2);
        }
        text = JoinNonEmpty(text, piece, " ");
        high = low;
    }
    return text;
}

}  // namespace part_usage

using part_usage::MakeEntry;
using part_usage::ModelEntry;
using part_usage::PartEntry;

void PartUsageReport::Clear() {
    parts_.Clear();
    index_.clear();
    // Forces PartAt to rebuild its pointer index, whose pointers led into the cleared list.
    indexValid_ = false;
}

namespace {

// The entry of list named name, ignoring letter case; a new entry in its place when there is none.
template <class T>
T& FindOrAdd(std::vector<T>& list, std::string_view name) {
    auto it = std::lower_bound(list.begin(), list.end(), name, [](const T& item, std::string_view n) {
        return CompareTextIgnoreCase(item.Name, n) < 0;
    });
    if (it != list.end() && CompareTextIgnoreCase(it->Name, name) == 0) return *it;
    it = list.insert(it, T{});
    it->Name = std::string(name);
    return *it;
}

}  // namespace

void PartUsageReport::AddApp(std::string_view partNumber, std::string_view make, std::string_view years,
                             std::string_view model) {
    auto* partEntry = parts_.Find(partNumber);
    if (!partEntry) {
        partEntry = &parts_.Add(std::string(partNumber)).entry;
        partEntry->object = std::make_unique<PartEntry>();
        partEntry->object->PartNumber = partEntry->text;
        // A new part shifts list positions, so the row index must be rebuilt.
        indexValid_ = false;
    }
    // Make and model are added before the years are checked, so a row with an unusable Years cell
    // still lists its model, without years.
    ModelEntry& modelEntry = FindOrAdd(FindOrAdd(partEntry->object->Makes, make).Models, model);
    int first = 0, last = 0;
    if (!part_usage::YearRange(years, first, last)) return;
    for (int year = first; year <= last; ++year) modelEntry.Years.Add(year);
}

void PartUsageReport::AddRows(ViewController& controller, const ProgressFunction& progress) {
    const int partCol = controller.ColumnOfElement(ek::Part);
    const int makeCol = controller.ColumnOfElement(ek::Make);
    const int modelCol = controller.ColumnOfElement(ek::Model);
    const int yearsCol = controller.ColumnOfElement(ek::Years);
    // Column 0 is the layout's hidden sink: a layout without the column gives empty text.
    auto cell = [&](int row, int col) { return col > 0 ? controller.GetCellText(row, col) : std::string(); };
    const int rows = controller.RowCount();
    for (int row = 0; row < rows; ++row) {
        // AddApp takes years before model; the arguments follow that order.
        AddApp(cell(row, partCol), cell(row, makeCol), cell(row, yearsCol), cell(row, modelCol));
        // Reports every tenth row, starting with row 0.
        if (progress && row % 10 == 0) progress(row, rows - 1);
    }
}

std::string PartUsageReport::ApplicationsText(const PartEntry& part) {
    std::string partText;
    for (const MakeEntry& make : part.Makes) {
        std::string makeText = make.Name;
        bool first = true;
        for (const ModelEntry& model : make.Models) {
            // A model whose rows gave no usable year is named alone.
            std::string modelText = model.Name;
            if (!model.Years.IsEmpty()) modelText += " " + part_usage::YearsText(model.Years);
            // The first model follows the make after a space, later ones after a comma.
            makeText = JoinNonEmpty(makeText, modelText, first ? " " : ", ");
            first = false;
        }
        partText = JoinNonEmpty(partText, makeText, "; ");
    }
    return partText;
}

const PartEntry& PartUsageReport::PartAt(int index) const {
    if (!indexValid_) {
        index_.clear();
        index_.reserve(parts_.Count());
        // Row positions follow the iteration order of parts_.
        for (const auto& entry : parts_) index_.push_back(entry.object.get());
        indexValid_ = true;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= index_.size())
        throw std::out_of_range("Part usage row out of bounds (" + std::to_string(index) + ")");
    return *index_[static_cast<std::size_t>(index)];
}

std::array<std::string, 2> PartUsageReport::GetRow(int index) const {
    const PartEntry& part = PartAt(index);
    return {part.PartNumber, ApplicationsText(part)};
}

}  // namespace orrindale
