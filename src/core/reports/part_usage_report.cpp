#include "core/reports/part_usage_report.h"

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/aces/element_table.h"
#include "core/util/text_util.h"
#include "core/view/view_controller.h"

namespace orrindale {

namespace part_usage {

namespace {

bool ParseYear(std::string_view text, int& year) {
    constexpr int kInvalid = std::numeric_limits<int>::min();
    const int value = TextToIntDef(TrimBlanks(text), kInvalid);
    if (value == kInvalid || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max())
        return false;
    year = value;
    return true;
}

}  // namespace

bool YearRange(std::string_view years, int& first, int& last) {
    const std::size_t dash = years.find('-');
    if (dash != std::string_view::npos && dash >= 1) {
        // A range is written later year first: "2010-2005".
        if (!ParseYear(years.substr(0, dash), last) || !ParseYear(years.substr(dash + 1, 25), first))
            return false;
    } else {
        if (!ParseYear(years, first)) return false;
        last = first;
    }
    return first <= last;
}

std::string YearsText(const YearList& years) {
    std::string text;
    const std::size_t n = years.Count();
    if (n == 0) return text;
    std::vector<int> values;
    values.reserve(n);
    for (std::size_t i = 0; i < n; ++i) values.push_back(ListItemAsInteger(years, i));
    const std::vector<std::string> strings = years.Strings();
    // From the last entry to the first, cutting into runs of consecutive years.
    std::size_t high = n;  // one past the run's highest entry
    while (high > 0) {
        std::size_t low = high - 1;
        while (low > 0 && values[low - 1] + 1 == values[low]) --low;
        std::string piece = strings[high - 1];
        if (low != high - 1) {
            const std::string& lowest = strings[low];
            piece += "-";
            if (lowest.size() > 2) piece += lowest.substr(2, 2);
        }
        text = JoinNonEmpty(text, piece, " ");
        high = low;
    }
    return text;
}

}  // namespace part_usage

using part_usage::MakeObject;
using part_usage::ModelObject;
using part_usage::PartObject;

void PartUsageReport::Clear() {
    parts_.Clear();
    index_.clear();
    indexValid_ = false;
}

void PartUsageReport::AddApp(std::string_view partNumber, std::string_view make, std::string_view years,
                             std::string_view model) {
    auto& partEntry = parts_.Add(std::string(partNumber)).entry;
    if (!partEntry.object) {
        partEntry.object = std::make_unique<PartObject>();
        partEntry.object->PartNumber = partEntry.text;
        indexValid_ = false;
    }
    auto& makeEntry = partEntry.object->Makes.Add(std::string(make)).entry;
    if (!makeEntry.object) {
        makeEntry.object = std::make_unique<MakeObject>();
        makeEntry.object->Name = makeEntry.text;
    }
    auto& modelEntry = makeEntry.object->Models.Add(std::string(model)).entry;
    if (!modelEntry.object) {
        modelEntry.object = std::make_unique<ModelObject>();
        modelEntry.object->Name = modelEntry.text;
    }
    int first = 0, last = 0;
    if (!part_usage::YearRange(years, first, last)) return;
    for (int year = first; year <= last; ++year) modelEntry.object->Years.Add(std::to_string(year));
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
        AddApp(cell(row, partCol), cell(row, makeCol), cell(row, yearsCol), cell(row, modelCol));
        if (progress && row % 10 == 0) progress(row, rows - 1);
    }
}

std::string PartUsageReport::ApplicationsText(const PartObject& part) {
    std::string partText;
    for (const auto& makeEntry : part.Makes) {
        const MakeObject& make = *makeEntry.object;
        std::string makeText = make.Name;
        bool first = true;
        for (const auto& modelEntry : make.Models) {
            const ModelObject& model = *modelEntry.object;
            // A model whose rows gave no usable year is named alone.
            std::string modelText = model.Name;
            if (!model.Years.IsEmpty()) modelText += " " + part_usage::YearsText(model.Years);
            makeText = JoinNonEmpty(makeText, modelText, first ? " " : ", ");
            first = false;
        }
        partText = JoinNonEmpty(partText, makeText, "; ");
    }
    return partText;
}

const PartObject& PartUsageReport::PartAt(int index) const {
    if (!indexValid_) {
        index_.clear();
        index_.reserve(parts_.Count());
        for (const auto& entry : parts_) index_.push_back(entry.object.get());
        indexValid_ = true;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= index_.size())
        throw std::out_of_range("Part usage row out of bounds (" + std::to_string(index) + ")");
    return *index_[static_cast<std::size_t>(index)];
}

std::array<std::string, 2> PartUsageReport::GetRow(int index) const {
    const PartObject& part = PartAt(index);
    return {part.PartNumber, ApplicationsText(part)};
}

}  // namespace orrindale
