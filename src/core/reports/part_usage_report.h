#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/sorted_list.h"

namespace orrindale {

class ViewController;

// The objects of the part usage report. They live in a namespace of their own: the pivot report
// has classes of the same names.
namespace part_usage {

// Unique years of one model, in the order of their decimal texts (numeric order for four-digit
// years). Years are whole numbers of the 16-bit range (see YearRange).
class YearList {
  public:
    // Adds a year unless it is present; returns whether it was added.
    bool Add(int year);
    std::size_t Count() const { return years_.size(); }
    bool IsEmpty() const { return years_.empty(); }
    int Year(std::size_t index) const { return years_.at(index); }
    std::string String(std::size_t index) const { return std::to_string(Year(index)); }

  private:
    std::vector<std::int16_t> years_;
};

// Models of a make and makes of a part: kept in text order ignoring letter case; a name equal to
// one present (letter case ignored) is that entry, written as first added.
struct ModelEntry {
    std::string Name;
    YearList Years;
};

struct MakeEntry {
    std::string Name;
    std::vector<ModelEntry> Models;
};

struct PartEntry {
    std::string PartNumber;
    std::vector<MakeEntry> Makes;
};

// The years a Years cell covers, first to last: "2010-2005" (later year first, as the view writes a
// range) gives 2005 to 2010, "2005" gives 2005 alone. A text that is empty, not a whole number or
// a range with an end that is not one (the missing-value text of an undecoded vehicle, say) covers
// no year, and so does a number outside the 16-bit range of the pivot report's year fields.
// Returns false when the text covers no year (first > last also covers none).
bool YearRange(std::string_view years, int& first, int& last);

// Years of one model condensed: runs of consecutive years, highest first, a run written as its
// highest year, "-" and the last two digits of its lowest ("2012 2010-05").
std::string YearsText(const YearList& years);

}  // namespace part_usage

// For each part number of the view, the makes, models and years it fits, condensed into one text.
class PartUsageReport {
  public:
    using Parts = SortedPartList<std::unique_ptr<part_usage::PartEntry>>;
    // Row (0-based) and the last row index, called for every tenth row.
    using ProgressFunction = std::function<void(int row, int lastRow)>;

    // Empties the report.
    void Clear();
    // Adds one application: finds or adds the part (by part-number sort key, first spelling
    // kept), its make and its model (ignoring letter case), and adds the years of Years.
    void AddApp(std::string_view partNumber, std::string_view make, std::string_view years,
                std::string_view model);
    // Adds every row of the view, in view order (the controller's Part, Make, Model and Years
    // columns). Adds to what the report already holds.
    void AddRows(ViewController& controller, const ProgressFunction& progress = {});

    int ColumnCount() const { return 2; }
    const std::array<std::string, 2>& Headings() const { return headings_; }
    // The number of distinct part numbers: the report's row count.
    int PartCount() const { return static_cast<int>(parts_.Count()); }
    // The part number of entry index (0-based, part-number order) and its applications text,
    // e.g. "Honda Accord 2003, Civic 2012 2010-05; Toyota Camry 2001-99".
    std::array<std::string, 2> GetRow(int index) const;
    // The applications text of one part.
    static std::string ApplicationsText(const part_usage::PartEntry& part);

    const Parts& GetParts() const { return parts_; }

  private:
    const part_usage::PartEntry& PartAt(int index) const;

    Parts parts_;
    std::array<std::string, 2> headings_{"Part Number", "Applications"};
    // Index of the entries in list order, rebuilt after a change (rows are read by index).
    mutable std::vector<const part_usage::PartEntry*> index_;
    mutable bool indexValid_ = false;
};

}  // namespace orrindale
