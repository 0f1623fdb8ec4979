#pragma once

#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/aces/app_object.h"
#include "core/aces/chunked_store.h"
#include "core/aces/digital_asset.h"
#include "core/aces/string_pool.h"
#include "core/aces/text_encoding.h"

namespace orrindale {

class DataProviderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What the provider asks of the reference-database module after a large load.
class BaseVehiclePreloader {
  public:
    virtual ~BaseVehiclePreloader() = default;
    virtual void PreloadBaseVehicles() = 0;
};

// One sort column: the view column (1-based) and its direction. Empty sort columns mean file order.
struct SortColumn {
    int Column = 0;
    bool Descending = false;
};
using SortColumns = std::vector<SortColumn>;

class DataProvider;
class UnpackedCopy;

// The provider's one active row filter. Successive conditions narrow the rows already shown, so
// they combine; switching the filter off brings back the order from before the first condition.
class Filter {
  public:
    explicit Filter(DataProvider& provider) : provider_(provider) {}

    void AddCondition(int column, std::string value) {
        column_ = column;
        value_ = std::move(value);
    }
    void SetActive(bool on);

    bool Active() const { return active_; }
    int Column() const { return column_; }
    const std::string& Value() const { return value_; }

  private:
    DataProvider& provider_;
    bool active_ = false;
    int column_ = 0;
    std::string value_;
    std::vector<const AppObject*> savedOrder_;
};

// Owner of a loaded ACES file: its records in the current display order, the string pool of their
// texts, the header, footer and error lists, and the sort and filter state. The raw XML of a
// record is re-read from the file on demand.
class DataProvider {
  public:
    static constexpr std::uint32_t kPoolBuckets = 1000033;
    // Files with more records than this that use base vehicles ask for the base-vehicle preload.
    static constexpr int kPreloadThreshold = 2000;

    explicit DataProvider(BaseVehiclePreloader* preloader = nullptr);
    virtual ~DataProvider();
    DataProvider(const DataProvider&) = delete;
    DataProvider& operator=(const DataProvider&) = delete;

    // Reads a whole file: an XML file, a .gz of one, or a .zip member named as ARCHIVE.zip:MEMBER
    // (a .zip named alone opens its only ACES file). Runs on the thread that performs the load.
    // Throws DataProviderError when the file cannot be opened, the archive is damaged or a
    // record breaks the reader's limits; malformed XML is not an error of Load: the records
    // before it stay and Errors() holds two lines.
    void Load(const std::string& fileName);
    // Ends a running load after the element being read; safe to call from any thread.
    void Cancel();
    // Empties the provider: records, pool, filter and file order, and every value the header
    // gave (version, brand, title, VCdb version date) and the digital assets, so nothing of one
    // file shows with the next. Errors, load time and sort columns stay until the next load.
    virtual void Clear();

    // Appends a finished record; its items are copied into the provider's storage.
    void AddRecord(const AppObject& record, const AppItem* items, int count);

    int Count() const { return static_cast<int>(records_.size()); }
    int Capacity() const { return capacity_; }
    // Throws DataProviderError "Row out of bounds".
    const AppObject& GetRecord(int index) const;
    // The record at index in load order, for a reader on another thread while a load runs (a
    // window showing the first rows). Valid only for indices below a Count() that the loading
    // thread read and handed to that reader through a synchronising step (a mutex, an atomic, a
    // queued signal): records and their pooled texts never move, but the row order does not
    // exist for other threads until the load ends. Not checked against the count.
    const AppObject& LoadedRecord(int index) const { return recordStore_[static_cast<std::size_t>(index)]; }
    // Every record of the last load, whatever the sort and filter: LoadedRecord(0) to
    // LoadedRecord(LoadedCount() - 1), in file order.
    int LoadedCount() const { return static_cast<int>(recordStore_.size()); }
    // Whether record is one of this provider's (of its last load).
    bool Owns(const AppObject& record) const { return recordStore_.Contains(&record); }
    // Shows rows in place of the file's own, until RestoreOwnRows: records of this file or of
    // another provider that keeps them until then. Sorting and filtering work on them as on the
    // file's rows; the filter is switched off and the file order becomes rows' order.
    void ShowRows(std::vector<const AppObject*> rows);
    // Back to the file's own rows, in the order and with the sort state they had.
    void RestoreOwnRows();
    bool ShowingOtherRows() const { return showingOtherRows_; }

    // The raw XML of a record, decoded to UTF-8 and trimmed.
    std::string RowSource(int index) const;

    // Orders the rows by the sort columns through the sort or the compare function, or restores
    // the file order when there are no sort columns.
    void Sort();

    const StringPool& Pool() const { return pool_; }
    StringPool& Pool() { return pool_; }
    std::string_view Text(std::uint32_t index) const { return pool_.Text(index); }

    const std::vector<std::string>& HeaderValues() const { return headerValues_; }
    const std::vector<std::string>& FooterValues() const { return footerValues_; }
    const std::vector<std::string>& Errors() const { return errors_; }
    // The file informations of the file's digital asset section, in file order.
    const std::vector<DigitalFileInfo>& DigitalAssets() const { return digitalAssets_; }
    const std::string& AcesVersion() const { return acesVersion_; }
    const std::string& HeaderBrand() const { return headerBrand_; }
    const std::string& DocumentTitle() const { return documentTitle_; }
    const std::string& VcdbVersionDate() const { return vcdbVersionDate_; }
    // The file loaded: as given, or ARCHIVE.zip:MEMBER with the member that was opened.
    const std::string& FileName() const { return fileName_; }
    // The file on disk that holds it (the archive for a member).
    const std::string& SourcePath() const { return sourcePath_; }
    // Whether it was read from a .gz or .zip.
    bool Packed() const { return packed_; }
    bool HasBaseVehicles() const { return hasBaseVehicles_; }
    bool Sorted() const { return sorted_; }
    bool Loading() const { return loading_.load(); }
    double LoadTime() const { return loadTime_; }
    ::orrindale::Filter& GetFilter() { return filter_; }
    const ::orrindale::Filter& GetFilter() const { return filter_; }

    // When true, the next loads keep no Asset elements.
    void SetIncludeOnlyApps(bool value) { includeOnlyApps_ = value; }
    bool IncludeOnlyApps() const { return includeOnlyApps_; }
    // The columns Sort orders the rows by; none means file order.
    void SetSortColumns(SortColumns columns) { sortColumns_ = std::move(columns); }
    const SortColumns& GetSortColumns() const { return sortColumns_; }

    using CompareFunction = std::function<int(const AppObject& a, const AppObject& b)>;
    using SortFunction = std::function<void(std::vector<const AppObject*>& rows)>;
    using MatchFunction = std::function<bool(const AppObject& record, int column, const std::string& value)>;
    using ProgressFunction = std::function<void(std::int64_t position, std::int64_t total)>;

    // Sort comparison (negative, 0, positive), supplied by the view.
    void SetCompareFunction(CompareFunction compare) { compare_ = std::move(compare); }
    // Optional faster sort, supplied by the view: orders the rows it is given by the sort columns
    // (equal rows keep their order).
    void SetSortFunction(SortFunction sort) { sort_ = std::move(sort); }
    // Filter test, supplied by the view.
    void SetMatchFunction(MatchFunction match) { match_ = std::move(match); }
    // Load progress in bytes, after every end tag, on the loading thread.
    void SetProgressFunction(ProgressFunction progress) { progress_ = std::move(progress); }
    const ProgressFunction& GetProgressFunction() const { return progress_; }

  private:
    friend class AcesReader;
    friend class Filter;

    void SetAcesVersion(std::string version);
    void SaveFileOrder();

    BaseVehiclePreloader* preloader_;
    bool includeOnlyApps_ = false;
    SortColumns sortColumns_;
    CompareFunction compare_;
    SortFunction sort_;
    MatchFunction match_;
    ProgressFunction progress_;
    StringPool pool_{kPoolBuckets};
    ChunkedStore<AppObject, 14> recordStore_;
    ChunkedStore<AppItem, 16> itemStore_;
    std::vector<const AppObject*> records_;
    int capacity_ = 0;
    std::vector<const AppObject*> fileOrder_;
    ::orrindale::Filter filter_{*this};
    std::vector<std::string> headerValues_;
    std::vector<std::string> footerValues_;
    std::vector<std::string> errors_;
    std::vector<DigitalFileInfo> digitalAssets_;
    std::string acesVersion_;
    std::string headerBrand_;
    std::string documentTitle_;
    std::string vcdbVersionDate_;
    std::string fileName_;
    std::string sourcePath_;
    bool packed_ = false;
    bool hasBaseVehicles_ = false;
    bool showingOtherRows_ = false;
    std::vector<const AppObject*> ownRows_;
    std::vector<const AppObject*> ownFileOrder_;
    bool ownSorted_ = false;
    bool sorted_ = false;
    std::atomic<bool> loading_{false};
    std::atomic<bool> cancelRequested_{false};
    double loadTime_ = 0;
    TextEncoding encoding_ = TextEncoding::Utf8;
    mutable std::ifstream rowSourceFile_;
    // The row source of a packed file, made at the first row asked for.
    mutable std::unique_ptr<UnpackedCopy> unpackedCopy_;
    mutable std::mutex rowSourceMutex_;
};

}  // namespace orrindale
