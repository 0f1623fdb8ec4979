#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/aces/element_table.h"
#include "core/checks/problem_kind.h"

namespace orrindale {

class AppObject;
class DataProvider;
class ReferenceIndex;

// One problem of one application, for messages and tooltips.
struct Problem {
    ProblemKind kind = ProblemKind::UnknownId;
    // The element the problem is about (BaseVehicle, Qty …); None for duplicates and overlaps.
    ElementKind element = ek::None;
    // Its position among the record's items; -1 when it is about the whole record.
    int item = -1;
    // "BaseVehicle 588822 is not in the VCdb (2023-10-26)".
    std::string message;
};

struct CheckOptions {
    // 1 checks on the calling thread alone; 0 uses as many threads as the machine runs. The
    // result does not depend on it.
    unsigned threads = 0;
    // The year the plausible range of Years ends from (next year + 2); 0 takes today's.
    int currentYear = 0;
};

// The checks of every application of a loaded file against the reference databases, and of the
// applications against each other (duplicates, overlaps), made in one pass after the load. The
// result is kept compactly: a set of problem kinds per record (two bytes), and for duplicates and
// overlaps the groups of records involved. Messages are made again on demand, one record at a time.
//
// Records are named by their index in load order (DataProvider::LoadedRecord); Asset records are
// never checked.
class ApplicationChecks {
  public:
    using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

    // Checks every record of file. progress is called on the calling thread now and then;
    // cancel, when set, stops the checks soon and leaves the result empty. Returns false when
    // cancelled. Checks of identifiers are made only against the databases refs has connected.
    bool Run(const DataProvider& file, const ReferenceIndex& refs, const CheckOptions& options = {},
             const Progress& progress = {}, const std::atomic<bool>* cancel = nullptr);
    void Clear();

    // Whether a check ran to the end and its result is kept.
    bool Done() const { return done_; }
    std::int64_t RecordCount() const { return static_cast<std::int64_t>(problems_.size()); }
    // The kinds of problem of a record (load order); none for indices beyond the checked records.
    ProblemSet ProblemsOf(std::int64_t record) const {
        return record >= 0 && record < RecordCount() ? problems_[static_cast<std::size_t>(record)]
                                                     : ProblemSet{0};
    }
    // How many records have a problem of the kind.
    std::int64_t RecordsWith(ProblemKind kind) const { return counts_[static_cast<int>(kind)]; }
    std::int64_t RecordsWithProblems() const { return recordsWithProblems_; }
    std::int64_t ProblemCount() const;

    // The other records a record shares a duplicate or an overlap with, in load order.
    // For an overlap, only the records whose years meet the record's and whose part differs.
    std::vector<std::uint32_t> Related(const DataProvider& file, std::int64_t record, ProblemKind kind) const;

    // Every problem of one record with its message. file and refs must be those of the Run.
    std::vector<Problem> Describe(const DataProvider& file, const ReferenceIndex& refs,
                                  std::int64_t record) const;

    // The extra memory the result keeps, in bytes.
    std::size_t BytesUsed() const;

  private:
    struct Groups {
        // Members of each group, one group after the other; group g is members[starts[g]] up to
        // members[starts[g + 1]].
        std::vector<std::uint32_t> members;
        std::vector<std::uint32_t> starts{0};
        // (record, group) for every member, by record.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> groupOf;

        void Clear();
        void Add(const std::vector<std::uint32_t>& group);
        void Finish();
        const std::uint32_t* Find(std::uint32_t record, const std::uint32_t** end) const;
    };

    std::vector<ProblemSet> problems_;
    std::array<std::int64_t, kProblemKindCount> counts_{};
    std::int64_t recordsWithProblems_ = 0;
    Groups duplicates_;
    Groups overlaps_;
    int currentYear_ = 0;
    bool done_ = false;
};

}  // namespace orrindale
