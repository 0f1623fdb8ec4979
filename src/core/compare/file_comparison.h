#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orrindale {

class AppObject;
class DataProvider;
class StringPool;
class ReferenceDatabases;
class ViewConfig;

// How many applications of an old and a new file are added, removed, changed and unchanged.
// added + changed + unchanged is the new file's count, removed + changed + unchanged the old one's.
struct ComparisonCounts {
    std::int64_t Added = 0;
    std::int64_t Removed = 0;
    std::int64_t Changed = 0;
    std::int64_t Unchanged = 0;
};

// One application that is not the same in both files.
struct Difference {
    enum class Kind : std::uint8_t { Added, Removed, Changed };
    // Index of the record in its file's load order (DataProvider::LoadedRecord): in the new file
    // for Added and Changed, in the old file for Removed.
    std::uint32_t Record = 0;
    // Changed: index of the old file's record that the new one replaces.
    std::uint32_t Partner = 0;
    Kind What = Kind::Added;
};

// The comparison of two loaded files. Two applications are the same when all their items but the
// element's own id are equal, in order (the record fingerprint; action and ref take no part).
// Each application of one file is matched with at most one equal application of the other, so
// duplicates count as many times as they occur.
//
// An application of the new file that has no equal in the old one is a change of an old one that
// has no equal in the new file when the two differ only in the part's own details (part number,
// brand and sub-brand, quantity, manufacturer label, display order), or only in qualifiers and notes (and
// perhaps those details) with the same part number. Every other unmatched application is added
// (new file) or removed (old file). Elements the program does not group (every element but the
// part details, qualifiers and notes) must be equal for a change, so new kinds of elements count
// as part of what the application fits.
//
// The two files keep their records; the comparison works on 16 bytes per record while it runs
// and keeps 12 bytes per difference.
class FileComparison {
  public:
    // threads: 1 does everything on the calling thread; 2 or more (0: as many as the machine
    // runs) reads the two files side by side. The answer does not depend on it.
    FileComparison(const DataProvider& oldFile, const DataProvider& newFile, unsigned threads = 0);

    const ComparisonCounts& Counts() const { return counts_; }
    // The new file's added and changed applications in its load order, then the old file's
    // removed applications in its load order.
    const std::vector<Difference>& Differences() const { return differences_; }

  private:
    ComparisonCounts counts_;
    std::vector<Difference> differences_;
};

// Element codes that a content hash or comparison passes over (indexed by code).
using ItemCodeSet = std::array<bool, 256>;

// 64-bit hash of a record's items after the first (code and value; texts by their content), in
// order: records that are the same by the comparison's rule hash alike. Items whose code is in
// passOver take no part.
std::uint64_t RecordContentHash(const AppObject& record, const StringPool& pool,
                                const ItemCodeSet* passOver = nullptr);
// Whether two records are the same by that rule: every item after the first equal, in order
// (texts by their content), passing over the codes in passOver. The pools may differ.
bool SameRecordContent(const AppObject& a, const StringPool& poolA, const AppObject& b,
                       const StringPool& poolB, const ItemCodeSet* passOver = nullptr);

// The "Change" text of a changed application: "Changed: " and what differs between the old and
// the new record as the layout shows them, "Heading old → new" for each of the layout's columns
// whose text differs (App, Action and Ref aside), joined by "; "; an empty side reads "(none)".
// Each record is decoded through its own file.
std::string DescribeChange(const ViewConfig& layout, ReferenceDatabases& databases,
                           const DataProvider& oldFile, const AppObject& oldRecord,
                           const DataProvider& newFile, const AppObject& newRecord);

inline constexpr const char* kChangeHeading = "Change";
inline constexpr const char* kAddedText = "Added";
inline constexpr const char* kRemovedText = "Removed";

}  // namespace orrindale
