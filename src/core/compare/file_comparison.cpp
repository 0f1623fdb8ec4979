#include "core/compare/file_comparison.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <thread>

#include "core/aces/data_provider.h"
#include "core/view/view_controller.h"

namespace orrindale {

namespace {

// What a comparison key is made of. Every item takes part in the full key; the two change keys
// leave out the groups in which a change may lie.
enum class KeyKind { Full, PartChange, NoteChange };

enum ItemGroup : std::uint8_t { kFitment = 0, kPartNumber, kPartDetail, kComment };

constexpr std::array<std::uint8_t, 256> MakeGroups() {
    std::array<std::uint8_t, 256> g{};
    g[ek::Part] = kPartNumber;
    g[ek::BrandAAIAID] = kPartDetail;
    g[ek::SubBrandAAIAID] = kPartDetail;
    g[ek::Qty] = kPartDetail;
    g[ek::MfrLabel] = kPartDetail;
    g[ek::DisplayOrder] = kPartDetail;
    g[ek::Qual] = kComment;
    g[ek::Param] = kComment;
    g[ek::Text] = kComment;
    g[ek::Note] = kComment;
    return g;
}
constexpr std::array<std::uint8_t, 256> kGroups = MakeGroups();

inline bool Takes(KeyKind kind, ElementKind code) {
    switch (kind) {
        case KeyKind::Full:
            return true;
        case KeyKind::PartChange:
            // Same fitment, qualifiers and notes; the part's number and details may differ.
            return kGroups[code] == kFitment || kGroups[code] == kComment;
        case KeyKind::NoteChange:
            // Same fitment and part number; qualifiers, notes and part details may differ.
            return kGroups[code] == kFitment || kGroups[code] == kPartNumber;
    }
    return true;
}

inline std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdULL;
    return h ^ (h >> 33);
}

inline std::uint64_t HashText(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ULL ^ text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        h = Mix(h, w);
    }
    std::uint64_t tail = 0;
    // An empty text may have no storage at all (a null data pointer), which memcpy must never get.
    if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
    return Mix(h, tail);
}

std::uint64_t Key(const AppObject& record, const StringPool& pool, KeyKind kind,
                  const ItemCodeSet* passOver = nullptr) {
    std::uint64_t h = 0x2545f4914f6cdd1dULL;
    for (int i = 1; i < record.ItemCount(); ++i) {
        const AppItem& item = record.Item(i);
        if (!Takes(kind, item.Code) || (passOver && (*passOver)[item.Code])) continue;
        h = Mix(h, item.Code);
        h = Mix(h, IsTextValued(item.Code) ? HashText(pool.Text(item.Value)) : item.Value);
    }
    return h;
}

// Whether two records agree in every item the key kind takes, in order.
bool Same(const AppObject& a, const StringPool& poolA, const AppObject& b, const StringPool& poolB,
          KeyKind kind, const ItemCodeSet* passOver = nullptr) {
    const bool samePool = &poolA == &poolB;
    int i = 1, j = 1;
    const int na = a.ItemCount(), nb = b.ItemCount();
    auto skipped = [&](ElementKind code) { return !Takes(kind, code) || (passOver && (*passOver)[code]); };
    while (true) {
        while (i < na && skipped(a.Item(i).Code)) ++i;
        while (j < nb && skipped(b.Item(j).Code)) ++j;
        if (i >= na || j >= nb) return i >= na && j >= nb;
        const AppItem& x = a.Item(i);
        const AppItem& y = b.Item(j);
        if (x.Code != y.Code) return false;
        if (IsTextValued(x.Code) && !samePool) {
            if (poolA.Text(x.Value) != poolB.Text(y.Value)) return false;
        } else if (x.Value != y.Value) {
            return false;
        }
        ++i;
        ++j;
    }
}

// One record of one file while the comparison runs: 16 bytes.
struct Entry {
    std::uint64_t key;
    std::uint32_t index;  // load order
    // kUnpaired, kSame (matched with an equal record), or the partner's index + 1 (changed).
    std::uint32_t partner;
};
static_assert(sizeof(Entry) == 16);
constexpr std::uint32_t kUnpaired = 0;
constexpr std::uint32_t kSame = 0xffffffffu;

bool ByKey(const Entry& a, const Entry& b) {
    return a.key != b.key ? a.key < b.key : a.index < b.index;
}

struct Side {
    const DataProvider& file;
    std::vector<Entry> entries;

    const AppObject& Record(const Entry& e) const { return file.LoadedRecord(static_cast<int>(e.index)); }
};

// Keys every entry of a side by kind and sorts the side by key.
void KeyAndSort(Side& side, KeyKind kind) {
    const StringPool& pool = side.file.Pool();
    for (Entry& e : side.entries) e.key = Key(side.Record(e), pool, kind);
    std::sort(side.entries.begin(), side.entries.end(), ByKey);
}

// Runs work on both sides, side by side when allowed.
template <class Work>
void OnBothSides(Side& a, Side& b, unsigned threads, Work work) {
    if (threads < 2) {
        work(a);
        work(b);
        return;
    }
    std::exception_ptr error;
    std::thread other([&] {
        try {
            work(b);
        } catch (...) {
            error = std::current_exception();
        }
    });
    try {
        work(a);
    } catch (...) {
        other.join();
        throw;
    }
    other.join();
    if (error) std::rethrow_exception(error);
}

// Walks two sides sorted by key and pairs, within each run of equal keys, every old entry with the
// first free new entry that is the same by kind. Returns the number of pairs.
std::int64_t Pair(Side& oldSide, Side& newSide, KeyKind kind) {
    const StringPool& oldPool = oldSide.file.Pool();
    const StringPool& newPool = newSide.file.Pool();
    auto& olds = oldSide.entries;
    auto& news = newSide.entries;
    std::int64_t pairs = 0;
    std::size_t i = 0, j = 0;
    while (i < olds.size() && j < news.size()) {
        if (olds[i].key < news[j].key) {
            ++i;
        } else if (news[j].key < olds[i].key) {
            ++j;
        } else {
            const std::uint64_t key = olds[i].key;
            std::size_t iEnd = i, jEnd = j;
            while (iEnd < olds.size() && olds[iEnd].key == key) ++iEnd;
            while (jEnd < news.size() && news[jEnd].key == key) ++jEnd;
            std::size_t firstFree = j;
            for (std::size_t a = i; a < iEnd; ++a) {
                const AppObject& oldRecord = oldSide.Record(olds[a]);
                // Runs of duplicates pair in order; skipping the paired front keeps them linear.
                while (firstFree < jEnd && news[firstFree].partner != kUnpaired) ++firstFree;
                for (std::size_t b = firstFree; b < jEnd; ++b) {
                    if (news[b].partner != kUnpaired) continue;
                    if (!Same(oldRecord, oldPool, newSide.Record(news[b]), newPool, kind)) continue;
                    if (kind == KeyKind::Full) {
                        olds[a].partner = news[b].partner = kSame;
                    } else {
                        olds[a].partner = news[b].index + 1;
                        news[b].partner = olds[a].index + 1;
                    }
                    ++pairs;
                    break;
                }
            }
            i = iEnd;
            j = jEnd;
        }
    }
    return pairs;
}

// Drops the entries paired with an equal record; the others stay, in any order.
void KeepUnmatched(Side& side) {
    auto& v = side.entries;
    v.erase(std::remove_if(v.begin(), v.end(), [](const Entry& e) { return e.partner == kSame; }), v.end());
}

// The entries still free after a change pass, keeping the paired ones aside at the end.
void PutFreeFirst(Side& side) {
    std::stable_partition(side.entries.begin(), side.entries.end(),
                          [](const Entry& e) { return e.partner == kUnpaired; });
}

std::size_t FreeCount(const Side& side) {
    return static_cast<std::size_t>(std::count_if(side.entries.begin(), side.entries.end(),
                                                  [](const Entry& e) { return e.partner == kUnpaired; }));
}

// Keys and pairs only the free entries (those at the front) by kind.
std::int64_t PairFree(Side& oldSide, Side& newSide, KeyKind kind, unsigned threads) {
    PutFreeFirst(oldSide);
    PutFreeFirst(newSide);
    std::size_t oldFree = FreeCount(oldSide), newFree = FreeCount(newSide);
    if (oldFree == 0 || newFree == 0) return 0;
    // Paired entries go aside so the walk sees free ones only.
    std::vector<Entry> oldPaired(oldSide.entries.begin() + static_cast<std::ptrdiff_t>(oldFree),
                                 oldSide.entries.end());
    std::vector<Entry> newPaired(newSide.entries.begin() + static_cast<std::ptrdiff_t>(newFree),
                                 newSide.entries.end());
    oldSide.entries.resize(oldFree);
    newSide.entries.resize(newFree);
    OnBothSides(oldSide, newSide, threads, [kind](Side& s) { KeyAndSort(s, kind); });
    std::int64_t pairs = Pair(oldSide, newSide, kind);
    oldSide.entries.insert(oldSide.entries.end(), oldPaired.begin(), oldPaired.end());
    newSide.entries.insert(newSide.entries.end(), newPaired.begin(), newPaired.end());
    return pairs;
}

std::vector<Entry> LoadOrderEntries(const DataProvider& file) {
    std::vector<Entry> entries(static_cast<std::size_t>(file.LoadedCount()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i] = Entry{0, static_cast<std::uint32_t>(i), kUnpaired};
    return entries;
}

}  // namespace

std::uint64_t RecordContentHash(const AppObject& record, const StringPool& pool,
                                const ItemCodeSet* passOver) {
    return Key(record, pool, KeyKind::Full, passOver);
}

bool SameRecordContent(const AppObject& a, const StringPool& poolA, const AppObject& b,
                       const StringPool& poolB, const ItemCodeSet* passOver) {
    return Same(a, poolA, b, poolB, KeyKind::Full, passOver);
}

FileComparison::FileComparison(const DataProvider& oldFile, const DataProvider& newFile, unsigned threads) {
    if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
    Side oldSide{oldFile, {}};
    Side newSide{newFile, {}};
    OnBothSides(oldSide, newSide, threads, [](Side& s) {
        s.entries = LoadOrderEntries(s.file);
        KeyAndSort(s, KeyKind::Full);
    });
    counts_.Unchanged = Pair(oldSide, newSide, KeyKind::Full);
    KeepUnmatched(oldSide);
    KeepUnmatched(newSide);
    oldSide.entries.shrink_to_fit();
    newSide.entries.shrink_to_fit();

    counts_.Changed = PairFree(oldSide, newSide, KeyKind::PartChange, threads);
    counts_.Changed += PairFree(oldSide, newSide, KeyKind::NoteChange, threads);

    auto byIndex = [](const Entry& a, const Entry& b) { return a.index < b.index; };
    std::sort(newSide.entries.begin(), newSide.entries.end(), byIndex);
    std::sort(oldSide.entries.begin(), oldSide.entries.end(), byIndex);
    differences_.reserve(newSide.entries.size() + oldSide.entries.size() -
                         static_cast<std::size_t>(counts_.Changed));
    for (const Entry& e : newSide.entries) {
        if (e.partner == kUnpaired) {
            differences_.push_back(Difference{e.index, 0, Difference::Kind::Added});
            ++counts_.Added;
        } else {
            differences_.push_back(Difference{e.index, e.partner - 1, Difference::Kind::Changed});
        }
    }
    for (const Entry& e : oldSide.entries) {
        if (e.partner != kUnpaired) continue;
        differences_.push_back(Difference{e.index, 0, Difference::Kind::Removed});
        ++counts_.Removed;
    }
}

std::string DescribeChange(const ViewConfig& layout, ReferenceDatabases& databases,
                           const DataProvider& oldFile, const AppObject& oldRecord,
                           const DataProvider& newFile, const AppObject& newRecord) {
    ViewRow before(layout, databases, oldFile), after(layout, databases, newFile);
    before.SetDefaultBrand(oldFile.HeaderBrand());
    before.BuildRow(oldRecord, 0);
    after.SetDefaultBrand(newFile.HeaderBrand());
    after.BuildRow(newRecord, 0);
    const int skip[] = {layout.ColumnOfElement(ek::App), layout.ColumnOfElement(ek::Action),
                        layout.ColumnOfElement(ek::Ref)};
    auto shown = [](const std::string& text) { return text.empty() ? std::string("(none)") : text; };
    std::string text = "Changed";
    const char* separator = ": ";
    for (int col = 1; col <= layout.LayoutColumnCount(); ++col) {
        if (std::find(std::begin(skip), std::end(skip), col) != std::end(skip)) continue;
        const std::string& was = before.GetCell(col);
        const std::string& now = after.GetCell(col);
        if (was == now) continue;
        text += separator;
        text += layout.GetColumnName(col) + " " + shown(was) + " \xE2\x86\x92 " + shown(now);
        separator = "; ";
    }
    return text;
}

}  // namespace orrindale
