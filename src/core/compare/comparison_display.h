#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/compare/file_comparison.h"

namespace orrindale {

class AppObject;
class ReferenceDatabases;
class DataProvider;
class ViewController;

// A comparison shown in a file's grid: the rows are the new file's applications in its order,
// then the old file's removed ones; a last column "Change" says "Added", "Removed" or "Changed: …"
// (empty for unchanged rows). The grid's file is either of the two; the other one must outlive
// the display. Sorting, filtering, find and export work on these rows as on the file's own.
// Destroying the display gives the grid back its own rows, order and columns.
class ComparisonDisplay {
  public:
    // shown/view: the grid's file and its view controller; oldFile and newFile: the compared files,
    // one of them shown. Keeps 16 bytes per difference.
    ComparisonDisplay(DataProvider& shown, ViewController& view, const DataProvider& oldFile,
                      const DataProvider& newFile, const FileComparison& comparison);
    ~ComparisonDisplay();
    ComparisonDisplay(const ComparisonDisplay&) = delete;
    ComparisonDisplay& operator=(const ComparisonDisplay&) = delete;

    const ComparisonCounts& Counts() const { return counts_; }
    // The "Change" text of a record of the rows.
    std::string ChangeText(const AppObject& record) const;
    bool IsRemoved(const AppObject& record) const;
    // "+N −N ~N": added, removed, changed.
    std::string Summary() const;

  private:
    struct Mark {
        const AppObject* record;
        std::uint32_t partner;  // changed: the old record's load index
        Difference::Kind what;
    };
    const Mark* Find(const AppObject& record) const;

    DataProvider& shown_;
    ViewController& view_;
    const DataProvider& oldFile_;
    const DataProvider& newFile_;
    ComparisonCounts counts_;
    std::vector<Mark> marks_;  // by record address
};

}  // namespace orrindale
