/*
 * Shows a FileComparison in one file's grid. The constructor gathers the rows (the new file's
 * records in load order, then each removed old record), keeps one Mark per difference sorted by
 * record address, and installs the rows, the second file and the Change column; the destructor
 * takes these back in reverse order. ChangeText and IsRemoved find a record's Mark by binary
 * search, and only changed records build a description.
 */
#include "core/compare/comparison_display.h"

#include <algorithm>

#include "core/aces/data_provider.h"
#include "core/view/view_controller.h"

namespace orrindale {

ComparisonDisplay::ComparisonDisplay(DataProvider& shown, ViewController& view, const DataProvider& oldFile,
                                     const DataProvider& newFile, const FileComparison& comparison)
    : shown_(shown), view_(view), oldFile_(oldFile), newFile_(newFile), counts_(comparison.Counts()) {
    // A pointer, a 32-bit index and a one-byte kind pad to 16 bytes on a 64-bit build.
    static_assert(sizeof(Mark) == 16);
    marks_.reserve(comparison.Differences().size());
    std::vector<const AppObject*> rows;
    // Exactly the rows pushed below: every new record plus each removed old one.
    rows.reserve(static_cast<std::size_t>(newFile.LoadedCount() + counts_.Removed));
    for (int i = 0; i < newFile.LoadedCount(); ++i) rows.push_back(&newFile.LoadedRecord(i));
    for (const Difference& d : comparison.Differences()) {
        const DataProvider& file = d.What == Difference::Kind::Removed ? oldFile : newFile;
        const AppObject* record = &file.LoadedRecord(static_cast<int>(d.Record));
        marks_.push_back(Mark{record, d.Partner, d.What});
        if (d.What == Difference::Kind::Removed) rows.push_back(record);
    }
    // std::less gives a total order on pointers to unrelated records; Find must search with the
    // same order.
    std::sort(marks_.begin(), marks_.end(),
              [](const Mark& a, const Mark& b) { return std::less<const AppObject*>()(a.record, b.record); });

    // The grid's second file is whichever of the two is not shown.
    const DataProvider& other = &shown == &oldFile ? newFile : oldFile;
    shown_.ShowRows(std::move(rows));
    view_.SetSecondFile(&other);
    // The column's function holds this, so the destructor clears the column before anything else.
    view_.SetExtraColumn(kChangeHeading, [this](const AppObject& record) { return ChangeText(record); });
}

ComparisonDisplay::~ComparisonDisplay() {
    view_.SetExtraColumn("", nullptr);
    view_.SetSecondFile(nullptr);
    shown_.RestoreOwnRows();
}

const ComparisonDisplay::Mark* ComparisonDisplay::Find(const AppObject& record) const {
    auto it = std::lower_bound(marks_.begin(), marks_.end(), &record, [](const Mark& m, const AppObject* r) {
        return std::less<const AppObject*>()(m.record, r);
    });
    // Records with no Mark are unchanged and get an empty Change text.
    return it != marks_.end() && it->record == &record ? &*it : nullptr;
}

std::string ComparisonDisplay::ChangeText(const AppObject& record) const {
    const Mark* mark = Find(record);
    if (!mark) return {};
    switch (mark->what) {
        case Difference::Kind::Added:
            return kAddedText;
        case Difference::Kind::Removed:
            return kRemovedText;
        case Difference::Kind::Changed:
            break;
    }
    // For a changed record, partner is the load index of its old counterpart.
    return DescribeChange(view_.Config(), view_.Databases(), oldFile_,
                          oldFile_.LoadedRecord(static_cast<int>(mark->partner)), newFile_, record);
}

bool ComparisonDisplay::IsRemoved(const AppObject& record) const {
    const Mark* mark = Find(record);
    return mark && mark->what == Difference::Kind::Removed;
}

std::string ComparisonDisplay::Summary() const {
    return "+" + std::to_string(counts_.Added) + " \xE2\x88\x92" + std::to_string(counts_.Removed) + " ~" +
           std::to_string(counts_.Changed);
}

}  // namespace orrindale
