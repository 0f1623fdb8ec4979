/*
 * Checks the loaded App records of an ACES file, first each record on its own, then across
 * records. Across records it looks for exact duplicates, and for the same vehicle and use given
 * different parts in overlapping years. Run makes two passes that are spread over threads in
 * blocks; each pass hashes the records, sorts the hashes and confirms candidate sets with a full
 * content comparison. It keeps only a bit set of problem kinds per record and the groups of
 * related records. Describe later rebuilds the messages for one record by running the same
 * CheckRecord with a sink that builds text, and uses the stored groups to name the other records.
 */
#include "core/checks/application_checks.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <thread>

#include "core/aces/data_provider.h"
#include "core/checks/reference_index.h"
#include "core/compare/file_comparison.h"

namespace orrindale {

namespace {

// The number of records per unit of work and per progress report; fewer than two blocks of records
// are handled on the calling thread alone.
constexpr std::size_t kBlock = 4096;
// Marks the entries of records that are not Apps. Run refuses a file with this many records, so no
// real index equals it.
constexpr std::uint32_t kNotChecked = UINT32_MAX;
// The earliest year accepted in Years; the latest is the current year plus three.
constexpr int kFirstYear = 1896;

using Database = ReferenceIndex::Database;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// At most six characters are accepted after trimming, which keeps the value within int. For
// example, " 2005 " gives 2005, and "20x5" fails.
bool ParseYear(std::string_view s, int& year) {
    s = Trim(s);
    if (s.empty() || s.size() > 6) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), year);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// The reader keeps Years as "to-from" ("2006-2003"), or the one year when both are equal.
bool ParseYears(std::string_view text, int& from, int& to) {
    // The search starts at position 1 so a leading minus sign is not taken for the separator. "-5"
    // is read as a single year, and "2006-2003" gives to=2006 and from=2003.
    std::size_t dash = text.find('-', 1);
    if (dash == std::string_view::npos) {
        if (!ParseYear(text, from)) return false;
        to = from;
        return true;
    }
    return ParseYear(text.substr(0, dash), to) && ParseYear(text.substr(dash + 1), from);
}

// The years a record's application covers; every year when it names none.
void YearsOf(const AppObject& record, const StringPool& pool, int& from, int& to) {
    // Only the first Years item counts. When it can't be parsed, or its first year is after its
    // last, the record keeps the full int range and so overlaps every year.
    from = INT_MIN;
    to = INT_MAX;
    for (const AppItem& item : record)
        if (item.Code == ek::Years) {
            int f, t;
            if (ParseYears(pool.Text(item.Value), f, t) && f <= t) {
                from = f;
                to = t;
            }
            return;
        }
}

// Returns the interned value of the first Part item, or 0 when there is none.
std::uint32_t PartOf(const AppObject& record) {
    for (const AppItem& item : record)
        if (item.Code == ek::Part) return item.Value;
    return 0;
}

bool IsApp(const AppObject& record) {
    // Item 0 is the element that opened the record, so records opened by Asset are not checked.
    return record.ItemCount() > 0 && record.Item(0).Code == ek::App;
}

std::string Plural(int n, const char* word) {
    // Plural(1, "parameter") gives "1 parameter", and Plural(0, "parameter") gives "0 parameters".
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// Produces "the <database name> (<date>)", leaving out the date when the index has none.
std::string InDatabase(const ReferenceIndex& refs, Database database) {
    std::string text = std::string("the ") + ReferenceIndex::DatabaseName(database);
    const std::string& date = refs.VersionDate(database);
    if (!date.empty()) text += " (" + date + ")";
    return text;
}

// Collects the kinds only: the pass over every record makes no text.
struct KindSink {
    // Each report sets the kind's bit. The message callable is never invoked, so pass 1 builds no
    // strings.
    ProblemSet set = 0;
    template <class Message>
    void Add(ProblemKind kind, ElementKind, int, Message&&) {
        set |= ProblemBit(kind);
    }
};

struct MessageSink {
    std::vector<Problem>& out;
    template <class Message>
    void Add(ProblemKind kind, ElementKind element, int item, Message&& message) {
        // Only this sink invokes the message callable, making one Problem per report.
        out.push_back(Problem{kind, element, item, message()});
    }
};

// The checks that look at one record alone.
template <class Sink>
void CheckRecord(const AppObject& record, const StringPool& pool, const ReferenceIndex& refs, int currentYear,
                 Sink& sink) {
    // Item indexes of the first PartType and the first Position, kept for the pair check after the
    // loop; -1 means not seen.
    int partTypeItem = -1, positionItem = -1;
    bool hasQty = false, hasPart = false;
    // The qualifier whose Param items are being counted, and its count so far.
    int qualItem = -1, qualParams = 0;
    // With currentYear 2024, any year after 2027 is out of range.
    const int lastYear = currentYear + 3;

    // Closes the pending qualifier: its Param count must equal the placeholder count of its text
    // in the qualifier database. A qualifier the index can't find is not judged here.
    auto finishQual = [&] {
        if (qualItem < 0) return;
        const std::int32_t id = record.Item(qualItem).Id();
        if (const ReferenceIndex::Qualifier* q = refs.FindQualifier(id); q && q->placeholders != qualParams) {
            const int placeholders = q->placeholders;
            const int params = qualParams;
            sink.Add(ProblemKind::QualifierParams, ek::Qual, qualItem, [&] {
                return "Qual " + std::to_string(id) + " has " + Plural(params, "parameter") +
                       ", its text in " + InDatabase(refs, Database::Qdb) + " has " +
                       Plural(placeholders, "placeholder");
            });
        }
        qualItem = -1;
    };

    // Item 0 is the App itself and is skipped.
    for (int i = 1; i < record.ItemCount(); ++i) {
        const AppItem& item = record.Item(i);
        const ElementKind code = item.Code;
        // A qualifier's parameters and text follow it.
        if (code == ek::Param) {
            // A Param with no pending qualifier is ignored.
            if (qualItem >= 0) ++qualParams;
            continue;
        }
        if (code == ek::Text) continue;
        // Any other item ends the qualifier's parameter list, so the qualifier is judged before
        // the new item is looked at.
        finishQual();
        switch (code) {
            case ek::Years: {
                std::string_view text = pool.Text(item.Value);
                int from = 0, to = 0;
                // Each Years item gets at most one BadYears report: unparsable text, a reversed
                // range, or a range outside kFirstYear to lastYear, tested in that order.
                if (!ParseYears(text, from, to)) {
                    sink.Add(ProblemKind::BadYears, code, i,
                             [&] { return "Years \"" + std::string(text) + "\" are not a range of years"; });
                } else if (from > to) {
                    sink.Add(ProblemKind::BadYears, code, i, [&] {
                        return "Years from " + std::to_string(from) + " to " + std::to_string(to) +
                               ": the first year is after the last";
                    });
                } else if (from < kFirstYear || to > lastYear) {
                    sink.Add(ProblemKind::BadYears, code, i, [&] {
                        return "Years from " + std::to_string(from) + " to " + std::to_string(to) +
                               " are outside " + std::to_string(kFirstYear) + " to " +
                               std::to_string(lastYear);
                    });
                }
                continue;
            }
            case ek::Qty: {
                hasQty = true;
                std::string_view text = Trim(pool.Text(item.Value));
                if (text.empty()) {
                    sink.Add(ProblemKind::BadQty, code, i, [] { return std::string("Qty is empty"); });
                    continue;
                }
                double value = 0;
                // from_chars does not accept a leading plus, so it is skipped. The character
                // filter then rejects texts from_chars would still read, such as "inf" or "nan".
                // For example, "2" is valid, "0" and "-1" are not more than zero, and "two" is not
                // a number.
                const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
                auto [ptr, ec] = std::from_chars(begin, text.data() + text.size(), value);
                const bool number = ec == std::errc() && ptr == text.data() + text.size() &&
                                    text.find_first_not_of("+-.0123456789eE") == std::string_view::npos;
                if (!number)
                    sink.Add(ProblemKind::BadQty, code, i,
                             [&] { return "Qty \"" + std::string(text) + "\" is not a number"; });
                else if (value <= 0)
                    sink.Add(ProblemKind::BadQty, code, i,
                             [&] { return "Qty " + std::string(text) + " is not more than zero"; });
                continue;
            }
            case ek::Part:
                // Only the first Part item is tested for being empty. Part always skips the
                // database lookup below.
                if (!hasPart && Trim(pool.Text(item.Value)).empty())
                    sink.Add(ProblemKind::MissingPart, code, i, [] { return std::string("Part is empty"); });
                hasPart = true;
                continue;
            case ek::PartType:
                // Only the first PartType and the first Position are used in the pair check.
                if (partTypeItem < 0) partTypeItem = i;
                break;
            case ek::Position:
                if (positionItem < 0) positionItem = i;
                break;
            case ek::Qual:
                qualItem = i;
                qualParams = 0;
                break;
            default:
                break;
        }
        // Codes without a reference database stop here; the others are looked up by their id.
        const Database database = ReferenceIndex::DatabaseOf(code);
        if (database == Database::None) continue;
        const std::int32_t id = item.Id();
        // Only a result equal to false is reported here, and the same comparison with false guards
        // the pair check below.
        if (refs.Knows(code, id) == false) {
            sink.Add(ProblemKind::UnknownId, code, i, [&] {
                return std::string(ElementTable[code].elementName) + " " + std::to_string(id) +
                       " is not in " + InDatabase(refs, database);
            });
            if (code == ek::Qual) qualItem = -1;  // nothing more to say about it
            continue;
        }
        // A known qualifier may also have been replaced, so this report and the parameter check
        // can both apply to it.
        if (code == ek::Qual) {
            const ReferenceIndex::Qualifier* q = refs.FindQualifier(id);
            if (q && q->replacedBy != 0) {
                const std::int32_t by = q->replacedBy;
                sink.Add(ProblemKind::ReplacedQualifier, code, i, [&] {
                    return "Qual " + std::to_string(id) + " is replaced by Qual " + std::to_string(by) +
                           " in " + InDatabase(refs, Database::Qdb);
                });
            }
        }
    }
    // A qualifier at the end of the record has no following item to close it.
    finishQual();

    // A missing element is reported with item -1, since there is no item to point at.
    if (!hasQty) sink.Add(ProblemKind::BadQty, ek::Qty, -1, [] { return std::string("Qty is missing"); });
    if (!hasPart)
        sink.Add(ProblemKind::MissingPart, ek::Part, -1, [] { return std::string("Part is missing"); });

    // The pair is judged only when the record has both elements and the index checks positions.
    if (partTypeItem >= 0 && positionItem >= 0 && refs.ChecksPositions()) {
        const std::int32_t partType = record.Item(partTypeItem).Id();
        const std::int32_t position = record.Item(positionItem).Id();
        // An unknown identifier is a problem of its own; the pair is judged only for known ones.
        if (refs.Knows(ek::PartType, partType) != false && refs.Knows(ek::Position, position) != false &&
            !refs.PositionAllowed(partType, position))
            sink.Add(ProblemKind::PositionNotValid, ek::Position, positionItem, [&] {
                return "Position " + std::to_string(position) + " is not valid for PartType " +
                       std::to_string(partType) + " in " + InDatabase(refs, Database::PCdb);
            });
    }
}

// What an overlap leaves out of the comparison: the part itself, its quantity, the years (compared
// as ranges) and the illustrations.
constexpr ItemCodeSet MakeOverlapPassOver() {
    ItemCodeSet set{};
    for (ElementKind code : {ek::Part, ek::Qty, ek::Years, ek::AssetName, ek::AssetItemOrder,
                             ek::AssetItemRef, ek::NonDiagramAsset})
        set[code] = true;
    return set;
}
// Built at compile time, and shared by the hash and the comparison of pass 2 so that both ignore
// the same codes.
constexpr ItemCodeSet kOverlapPassOver = MakeOverlapPassOver();

// A record while duplicates or overlaps are looked for: the high half of its content hash.
struct Entry {
    // The high 32 bits of the record's content hash; equal values only make records candidates for
    // a class.
    std::uint32_t hash;
    // The record's load-order index, or kNotChecked.
    std::uint32_t index;
};
static_assert(sizeof(Entry) == 8);

bool ByHash(const Entry& a, const Entry& b) {
    // Ties are broken by index, so records with equal hashes stay in load order whatever the
    // thread count.
    return a.hash != b.hash ? a.hash < b.hash : a.index < b.index;
}

// Runs fn(begin, end) over slices of [0, n) on `threads` threads, the first slice on the calling
// thread, in blocks so that the calling thread can report progress and everyone can stop early.
template <class Fn>
void ForBlocks(std::size_t n, unsigned threads, std::atomic<std::int64_t>& done, std::int64_t total,
               const ApplicationChecks::Progress& progress, const std::atomic<bool>* cancel, Fn fn) {
    // Cancellation is checked before each block, so a worker stops within one block of the
    // request.
    auto work = [&](std::size_t begin, std::size_t end, bool reports) {
        for (std::size_t b = begin; b < end; b += kBlock) {
            if (cancel && cancel->load(std::memory_order_relaxed)) return;
            const std::size_t e = std::min(end, b + kBlock);
            fn(b, e);
            // done is shared by both passes of Run, so the second pass reports counts from n
            // upward against a total of 2n.
            const std::int64_t now =
                done.fetch_add(static_cast<std::int64_t>(e - b)) + static_cast<std::int64_t>(e - b);
            // Only the calling thread reports, passing the count finished by all threads.
            if (reports && progress) progress(now, total);
        }
    };
    // A single thread, or fewer than two blocks of items, runs entirely on the calling thread.
    if (threads <= 1 || n < 2 * kBlock) {
        work(0, n, true);
        return;
    }
    std::vector<std::thread> workers;
    // Slices are ceil(n/threads) long. With n=10000 on 4 threads the slice is 2500: the workers
    // take [2500,5000), [5000,7500) and [7500,10000), and the caller takes [0,2500). With many
    // threads and a small n, the late slices can be empty.
    const std::size_t slice = (n + threads - 1) / threads;
    for (unsigned t = 1; t < threads; ++t) {
        const std::size_t begin = std::min(n, slice * t), end = std::min(n, slice * (t + 1));
        workers.emplace_back(work, begin, end, false);
    }
    work(0, std::min(n, slice), true);
    // Each fn given by Run writes only to the indexes of its own slice.
    for (auto& w : workers) w.join();
}

// Sorts the slices in parallel, then merges them into the front one after another. With n=10 on 3
// threads it sorts [0,4), [4,8) and [8,10), merges them into a sorted [0,8), then into [0,10).
void SortEntries(std::vector<Entry>& entries, unsigned threads) {
    if (threads <= 1 || entries.size() < 2 * kBlock) {
        std::sort(entries.begin(), entries.end(), ByHash);
        return;
    }
    const std::size_t n = entries.size();
    const std::size_t slice = (n + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (unsigned t = 1; t < threads; ++t) {
        auto first = entries.begin() + static_cast<std::ptrdiff_t>(std::min(n, slice * t));
        auto last = entries.begin() + static_cast<std::ptrdiff_t>(std::min(n, slice * (t + 1)));
        workers.emplace_back([first, last] { std::sort(first, last, ByHash); });
    }
    std::sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(std::min(n, slice)), ByHash);
    for (auto& w : workers) w.join();
    for (unsigned t = 1; t < threads; ++t) {
        auto middle = entries.begin() + static_cast<std::ptrdiff_t>(std::min(n, slice * t));
        auto last = entries.begin() + static_cast<std::ptrdiff_t>(std::min(n, slice * (t + 1)));
        // After merge t, [0, slice*(t+1)) is sorted, which the next merge requires.
        std::inplace_merge(entries.begin(), middle, last, ByHash);
    }
}

// Splits each run of equal hashes into the sets of records that are really equal (a shared hash
// may be a coincidence) and hands every set of two or more to onClass, members in load order.
template <class OnClass>
void ForEachClass(const std::vector<Entry>& entries, const DataProvider& file, const ItemCodeSet* passOver,
                  OnClass onClass) {
    const StringPool& pool = file.Pool();
    std::vector<std::uint32_t> run, members;
    std::vector<bool> taken;
    // The entries must be sorted by ByHash so that equal hashes are adjacent.
    for (std::size_t b = 0; b < entries.size();) {
        std::size_t e = b + 1;
        while (e < entries.size() && entries[e].hash == entries[b].hash) ++e;
        if (e - b >= 2) {
            run.clear();
            for (std::size_t i = b; i < e; ++i) run.push_back(entries[i].index);
            taken.assign(run.size(), false);
            // Each untaken record heads a class and takes every later untaken record equal to it.
            // Comparing only with the head treats content equality as transitive, and a run of k
            // records costs up to k(k-1)/2 comparisons.
            for (std::size_t first = 0; first < run.size(); ++first) {
                if (taken[first]) continue;
                const AppObject& head = file.LoadedRecord(static_cast<int>(run[first]));
                members.assign(1, run[first]);
                for (std::size_t other = first + 1; other < run.size(); ++other) {
                    if (taken[other]) continue;
                    if (SameRecordContent(head, pool, file.LoadedRecord(static_cast<int>(run[other])), pool,
                                          passOver)) {
                        taken[other] = true;
                        members.push_back(run[other]);
                    }
                }
                // Records equal to no other record are not reported.
                if (members.size() >= 2) onClass(members);
            }
        }
        b = e;
    }
}

// A record's year range and part, used by the overlap tests.
struct Span {
    int from, to;
    std::uint32_t part;
    std::uint32_t index;
};

bool Overlaps(const Span& a, const Span& b) {
    // The ranges are closed, so 2003-2006 and 2006-2009 overlap in 2006. Two spans with the same
    // part never overlap.
    return a.part != b.part && a.from <= b.to && b.from <= a.to;
}

int TodaysYear() {
    // The year of the system clock's current date, which is a UTC date.
    const auto today =
        std::chrono::year_month_day{std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now())};
    return static_cast<int>(today.year());
}

}  // namespace

// Frees the memory too, and leaves starts as {0} so that Add numbers the groups from 0.
void ApplicationChecks::Groups::Clear() {
    members.clear();
    members.shrink_to_fit();
    starts.assign(1, 0);
    groupOf.clear();
    groupOf.shrink_to_fit();
}

void ApplicationChecks::Groups::Add(const std::vector<std::uint32_t>& group) {
    // The new group's number is the count of groups so far; its members occupy [starts[g],
    // starts[g+1]) of members.
    const auto g = static_cast<std::uint32_t>(starts.size() - 1);
    for (std::uint32_t record : group) {
        members.push_back(record);
        groupOf.emplace_back(record, g);
    }
    starts.push_back(static_cast<std::uint32_t>(members.size()));
}

void ApplicationChecks::Groups::Finish() {
    // Sorted by record, then group, so Find can binary-search; Find is valid only after this call.
    std::sort(groupOf.begin(), groupOf.end());
}

const std::uint32_t* ApplicationChecks::Groups::Find(std::uint32_t record, const std::uint32_t** end) const {
    // Within one pass's results a record belongs to at most one group, because the classes of a
    // pass share no records.
    auto it = std::lower_bound(groupOf.begin(), groupOf.end(), std::make_pair(record, std::uint32_t{0}));
    if (it == groupOf.end() || it->first != record) return nullptr;
    *end = members.data() + starts[it->second + 1];
    return members.data() + starts[it->second];
}

void ApplicationChecks::Clear() {
    problems_.clear();
    problems_.shrink_to_fit();
    counts_.fill(0);
    recordsWithProblems_ = 0;
    duplicates_.Clear();
    overlaps_.Clear();
    // done_ goes false so that no result of an earlier run is taken as current.
    done_ = false;
}

bool ApplicationChecks::Run(const DataProvider& file, const ReferenceIndex& refs, const CheckOptions& options,
                            const Progress& progress, const std::atomic<bool>* cancel) {
    Clear();
    // A thread count of 0 in the options means one per hardware thread, and at least one.
    unsigned threads = options.threads ? options.threads : std::max(1u, std::thread::hardware_concurrency());
    currentYear_ = options.currentYear ? options.currentYear : TodaysYear();
    const std::size_t n = static_cast<std::size_t>(file.LoadedCount());
    // Indices are stored in 32 bits, and kNotChecked must stay free for the marker.
    if (n >= kNotChecked) throw std::length_error("too many records to check");
    const StringPool& pool = file.Pool();
    // Each pass counts every record once, so progress runs up to 2n.
    const std::int64_t total = 2 * static_cast<std::int64_t>(n);
    std::atomic<std::int64_t> done{0};
    auto cancelled = [&] { return cancel && cancel->load(); };

    // One problem bit set per loaded record; records that are not Apps keep 0.
    problems_.assign(n, 0);
    std::vector<Entry> entries(n);

    // Pass 1: each record on its own, and the hash of its content for the duplicates.
    ForBlocks(n, threads, done, total, progress, cancel, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const AppObject& record = file.LoadedRecord(static_cast<int>(i));
            if (!IsApp(record)) {
                // Records that are not Apps are neither checked nor hashed.
                entries[i] = Entry{0, kNotChecked};
                continue;
            }
            KindSink sink;
            CheckRecord(record, pool, refs, currentYear_, sink);
            problems_[i] = sink.set;
            entries[i] = Entry{static_cast<std::uint32_t>(RecordContentHash(record, pool) >> 32),
                               static_cast<std::uint32_t>(i)};
        }
    });
    // On cancel all partial results are dropped and Run returns false.
    if (cancelled()) return Clear(), false;

    auto dropUnchecked = [&] {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const Entry& e) { return e.index == kNotChecked; }),
                      entries.end());
    };
    dropUnchecked();
    SortEntries(entries, threads);
    if (cancelled()) return Clear(), false;
    // A null pass-over set compares the whole content, so each class is a set of identical Apps.
    ForEachClass(entries, file, nullptr, [&](const std::vector<std::uint32_t>& members) {
        duplicates_.Add(members);
        for (std::uint32_t m : members) problems_[m] |= ProblemBit(ProblemKind::Duplicate);
    });
    duplicates_.Finish();

    // Pass 2: the same vehicle and use with another part.
    entries.resize(n);
    ForBlocks(n, threads, done, total, progress, cancel, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const AppObject& record = file.LoadedRecord(static_cast<int>(i));
            // This hash ignores the kOverlapPassOver codes, so records for the same vehicle and
            // use fall together whatever their part, quantity and years.
            entries[i] = IsApp(record) ? Entry{static_cast<std::uint32_t>(
                                                   RecordContentHash(record, pool, &kOverlapPassOver) >> 32),
                                               static_cast<std::uint32_t>(i)}
                                       : Entry{0, kNotChecked};
        }
    });
    if (cancelled()) return Clear(), false;
    dropUnchecked();
    SortEntries(entries, threads);
    if (cancelled()) return Clear(), false;
    std::vector<Span> spans;
    std::vector<bool> overlapping;
    std::vector<std::uint32_t> group;
    ForEachClass(entries, file, &kOverlapPassOver, [&](const std::vector<std::uint32_t>& members) {
        spans.clear();
        for (std::uint32_t m : members) {
            const AppObject& record = file.LoadedRecord(static_cast<int>(m));
            Span s{0, 0, PartOf(record), m};
            YearsOf(record, pool, s.from, s.to);
            spans.push_back(s);
        }
        // A class that uses one part throughout differs only in ignored items such as quantity or
        // years, and is not an overlap.
        if (std::all_of(spans.begin(), spans.end(), [&](const Span& s) { return s.part == spans[0].part; }))
            return;
        // Sorted by first year, with ties broken by index.
        std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
            return a.from != b.from ? a.from < b.from : a.index < b.index;
        });
        overlapping.assign(spans.size(), false);
        // Because the spans are sorted by from, b overlaps a exactly when b.from <= a.to, so the
        // inner loop stops at the first b past a.to. Records without usable Years span every year.
        for (std::size_t a = 0; a < spans.size(); ++a)
            for (std::size_t b = a + 1; b < spans.size() && spans[b].from <= spans[a].to; ++b)
                if (spans[a].part != spans[b].part) overlapping[a] = overlapping[b] = true;
        group.clear();
        // Every record that overlaps any other goes into one group, even when two members don't
        // overlap each other; Related filters the pairs again.
        for (std::size_t a = 0; a < spans.size(); ++a)
            if (overlapping[a]) group.push_back(spans[a].index);
        if (group.size() < 2) return;
        // Put back into load order for the stored group and for later listing.
        std::sort(group.begin(), group.end());
        overlaps_.Add(group);
        for (std::uint32_t m : group) problems_[m] |= ProblemBit(ProblemKind::Overlap);
    });
    overlaps_.Finish();
    // Frees the entries' memory.
    entries = {};

    // counts_ counts records per kind, not reports, so a record with three unknown ids adds 1 to
    // UnknownId.
    for (ProblemSet set : problems_) {
        if (!set) continue;
        ++recordsWithProblems_;
        for (int k = 0; k < kProblemKindCount; ++k)
            if (set & (1u << k)) ++counts_[static_cast<std::size_t>(k)];
    }
    if (progress) progress(total, total);
    done_ = true;
    return true;
}

std::int64_t ApplicationChecks::ProblemCount() const {
    // A record with two kinds counts twice, so the sum can exceed recordsWithProblems_.
    std::int64_t sum = 0;
    for (std::int64_t c : counts_) sum += c;
    return sum;
}

std::vector<std::uint32_t> ApplicationChecks::Related(const DataProvider& file, std::int64_t record,
                                                      ProblemKind kind) const {
    std::vector<std::uint32_t> related;
    if (record < 0 || record >= RecordCount()) return related;
    // Only duplicates and overlaps have groups; other kinds have no related records.
    const Groups* groups = kind == ProblemKind::Duplicate ? &duplicates_
                           : kind == ProblemKind::Overlap ? &overlaps_
                                                          : nullptr;
    if (!groups) return related;
    const std::uint32_t* end = nullptr;
    const std::uint32_t* first = groups->Find(static_cast<std::uint32_t>(record), &end);
    if (!first) return related;
    const AppObject& self = file.LoadedRecord(static_cast<int>(record));
    Span mine{0, 0, PartOf(self), static_cast<std::uint32_t>(record)};
    YearsOf(self, file.Pool(), mine.from, mine.to);
    for (const std::uint32_t* m = first; m != end; ++m) {
        if (*m == record) continue;
        // An overlap group can hold members that overlap others but not this record, so each
        // member is tested again. Every other member of a duplicate group is related.
        if (kind == ProblemKind::Overlap) {
            const AppObject& other = file.LoadedRecord(static_cast<int>(*m));
            Span theirs{0, 0, PartOf(other), *m};
            YearsOf(other, file.Pool(), theirs.from, theirs.to);
            if (!Overlaps(mine, theirs)) continue;
        }
        related.push_back(*m);
    }
    return related;
}

std::vector<Problem> ApplicationChecks::Describe(const DataProvider& file, const ReferenceIndex& refs,
                                                 std::int64_t record) const {
    std::vector<Problem> problems;
    // file must be the one given to Run; these bounds only keep the indexing in range.
    if (record < 0 || record >= RecordCount() || record >= file.LoadedCount()) return problems;
    const AppObject& self = file.LoadedRecord(static_cast<int>(record));
    if (!IsApp(self)) return problems;
    MessageSink sink{problems};
    // The same checks as pass 1, now with messages. It uses the year saved by Run, so the year
    // range agrees with the stored bits.
    CheckRecord(self, file.Pool(), refs, currentYear_, sink);

    auto listApps = [&](const std::vector<std::uint32_t>& others) {
        std::string text;
        const std::size_t shown = std::min<std::size_t>(others.size(), 3);
        for (std::size_t i = 0; i < shown; ++i) {
            // Up to three Apps are named. Two give "App 1 and App 2", three give "App 1, App 2 and
            // App 3", and five give "App 1, App 2, App 3 and 2 more".
            if (i) text += i + 1 == shown && others.size() == shown ? " and " : ", ";
            text += "App " + std::to_string(file.LoadedRecord(static_cast<int>(others[i])).Id());
        }
        if (others.size() > shown) text += " and " + std::to_string(others.size() - shown) + " more";
        return text;
    };
    if (Has(ProblemsOf(record), ProblemKind::Duplicate)) {
        auto others = Related(file, record, ProblemKind::Duplicate);
        problems.push_back(Problem{ProblemKind::Duplicate, ek::None, -1, "Same as " + listApps(others)});
    }
    if (Has(ProblemsOf(record), ProblemKind::Overlap)) {
        auto others = Related(file, record, ProblemKind::Overlap);
        std::string text = "Another part for the same vehicle in " + listApps(others);
        if (!others.empty()) {
            // The message names only the part of the first related record.
            std::uint32_t part = PartOf(file.LoadedRecord(static_cast<int>(others[0])));
            text += " (part " + std::string(file.Text(part)) + ")";
        }
        problems.push_back(Problem{ProblemKind::Overlap, ek::None, -1, std::move(text)});
    }
    return problems;
}

std::size_t ApplicationChecks::BytesUsed() const {
    // Counts capacity rather than size, so the figure includes memory that is reserved but unused.
    auto groupBytes = [](const Groups& g) {
        return g.members.capacity() * sizeof(std::uint32_t) + g.starts.capacity() * sizeof(std::uint32_t) +
               g.groupOf.capacity() * sizeof(g.groupOf[0]);
    };
    return problems_.capacity() * sizeof(ProblemSet) + groupBytes(duplicates_) + groupBytes(overlaps_);
}

}  // namespace orrindale
