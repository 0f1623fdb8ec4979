/*
 * Implements the sort dialog's model. Columns move between an Available list, kept ordered by
 * heading ignoring case and then by column number, and a Selected list kept in sort order. The
 * selection can be stored as JSON and restored from it. Include and Exclude first pass the
 * caller's indices through ChosenFromLast, then remove entries highest index first, and return a
 * follow-up selection from NextSelection. After construction, entries enter Available only through
 * AddAvailable, which keeps its order.
 */
#include "core/view/sort_definition.h"

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "core/util/text_compare.h"

namespace orrindale {

namespace {

// The distinct valid indices, highest first.
std::vector<int> ChosenFromLast(const std::vector<int>& indices, std::size_t size) {
    std::vector<int> chosen;
    for (int i : indices) {
        // Negative and past-the-end indices are dropped here, so callers may pass stale
        // selections.
        if (i >= 0 && static_cast<std::size_t>(i) < size) chosen.push_back(i);
    }
    // Highest first, so erasing chosen[0] before chosen[1] never shifts a later index; unique then
    // drops repeats, e.g. {2, 5, 2, 9} with size 6 gives {5, 2}.
    std::sort(chosen.begin(), chosen.end(), std::greater<>());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

// The entry of a list to select after some of its entries left: the position of the first
// chosen entry (chosen is highest first), kept inside the list.
int NextSelection(const std::vector<int>& chosen, std::size_t size) {
    if (size == 0) return -1;
    if (chosen.empty()) return 0;
    // chosen.back() is the lowest chosen index, where the entry after it now sits: removing {4, 1}
    // from six entries leaves four and selects 1; removing {5} from six gives min(5, 4) = 4.
    return std::min(chosen.back(), static_cast<int>(size) - 1);
}

// Strict weak order for Available: heading ignoring case, then column number, so equal headings
// still get a fixed order.
bool AvailableBefore(const NamedSortColumn& a, const NamedSortColumn& b) {
    int c = CompareTextIgnoreCase(a.Name(), b.Name());
    return c != 0 ? c < 0 : a.Column() < b.Column();
}

}  // namespace

SortDefinition::SortDefinition(const std::vector<std::string>& headings) {
    available_.reserve(headings.size());
    for (std::size_t i = 0; i < headings.size(); ++i) {
        available_.emplace_back(headings[i], static_cast<int>(i) + 1);
    }
    std::stable_sort(available_.begin(), available_.end(), AvailableBefore);
}

void SortDefinition::AddAvailable(NamedSortColumn obj) {
    // upper_bound puts the entry after any equal ones, keeping Available ordered without a
    // re-sort.
    auto at = std::upper_bound(available_.begin(), available_.end(), obj, AvailableBefore);
    available_.insert(at, std::move(obj));
}

SortColumns SortDefinition::GetSortColumns() const {
    SortColumns columns;
    columns.reserve(selected_.size());
    for (const auto& obj : selected_) columns.push_back(obj.ToSortColumn());
    return columns;
}

int SortDefinition::Include(const std::vector<int>& availableIndices) {
    const auto chosen = ChosenFromLast(availableIndices, available_.size());
    for (int i : chosen) {
        // Moving out and then erasing at i is safe because every index still to come in chosen is
        // lower.
        selected_.push_back(std::move(available_[i]));
        available_.erase(available_.begin() + i);
    }
    return NextSelection(chosen, available_.size());
}

int SortDefinition::Exclude(const std::vector<int>& selectedIndices) {
    const auto chosen = ChosenFromLast(selectedIndices, selected_.size());
    for (int i : chosen) {
        NamedSortColumn obj = std::move(selected_[i]);
        selected_.erase(selected_.begin() + i);
        // AddAvailable puts the entry in its sorted place, so Available's order does not depend on
        // the order of removal.
        AddAvailable(std::move(obj));
    }
    return NextSelection(chosen, selected_.size());
}

bool SortDefinition::MoveUp(int selectedIndex) {
    if (selectedIndex < 1 || static_cast<std::size_t>(selectedIndex) >= selected_.size()) return false;
    std::swap(selected_[selectedIndex], selected_[selectedIndex - 1]);
    return true;
}

bool SortDefinition::MoveDown(int selectedIndex) {
    if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) + 1 >= selected_.size()) return false;
    std::swap(selected_[selectedIndex], selected_[selectedIndex + 1]);
    return true;
}

bool SortDefinition::ToggleDirection(int selectedIndex) {
    if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= selected_.size()) return false;
    selected_[selectedIndex].ToggleDirection();
    return true;
}

nlohmann::json SortDefinition::StoreSort() const {
    nlohmann::json cols = nlohmann::json::array();
    for (const auto& obj : selected_) {
        // Asc is the negation of Descending, and RestoreSort negates it back.
        cols.push_back({{"Name", obj.Name()}, {"Col", obj.Column()}, {"Asc", !obj.Descending()}});
    }
    return {{"Cols", std::move(cols)}, {"freeze", freezeColumns_}};
}

namespace {

bool BooleanMember(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    // Missing, non-Boolean and false all read as false.
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

void SortDefinition::RestoreSort(const nlohmann::json& saved) {
    // Every selected column goes back first, so a restore starts from all columns available,
    // whatever was selected before.
    while (!selected_.empty()) {
        AddAvailable(std::move(selected_.back()));
        selected_.pop_back();
    }
    freezeColumns_ = false;
    if (!saved.is_object()) return;

    auto cols = saved.find("Cols");
    if (cols != saved.end() && cols->is_array()) {
        for (const auto& col : *cols) {
            if (!col.is_object()) continue;
            auto name = col.find("Name");
            if (name == col.end() || !name->is_string()) continue;
            const auto& text = name->get_ref<const std::string&>();
            // First match only. With duplicate headings, each saved element of that name takes the
            // next remaining one, because the found entry is erased.
            auto found = std::find_if(available_.begin(), available_.end(), [&](const NamedSortColumn& obj) {
                return SameTextIgnoreCase(obj.Name(), text);
            });
            if (found == available_.end()) continue;
            NamedSortColumn obj = std::move(*found);
            available_.erase(found);
            obj.SetDescending(!BooleanMember(col, "Asc"));
            selected_.push_back(std::move(obj));
        }
    }
    freezeColumns_ = BooleanMember(saved, "freeze");
}

}  // namespace orrindale
