/*
 * Loads an ACES file into a provider and manages the rows shown from it. Load clears everything
 * and opens the source. It then keeps a way to re-read raw record text: a second file handle, or
 * an unpacked copy for a packed file. Then it parses, while AddRecord copies each record and its
 * items into chunked stores whose elements never move. records_ holds pointers in display order;
 * Filter, Sort and ShowRows replace that vector, while fileOrder_, savedOrder_ and the own-row
 * fields keep the orders to come back to. RowSource reads through the kept handle under
 * rowSourceMutex_, which Load also takes when it replaces that handle.
 */
#include "core/aces/data_provider.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "core/aces/aces_reader.h"
#include "core/aces/input_source.h"
#include "core/util/input_file.h"

namespace orrindale {

namespace {

// Drops leading and trailing bytes 0 to 32 (space and control characters), so "\r\n  <App>\n"
// becomes "<App>"; the unsigned cast keeps bytes above 127.
std::string_view TrimControls(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

[[noreturn]] void ThrowOpenError(const std::string& fileName, const std::string& why) {
    throw DataProviderError("Cannot open \"" + fileName + "\": " + why);
}

}  // namespace

void Filter::SetActive(bool on) {
    // Switching off brings back the order saved before the first condition; if the filter is
    // already off, nothing changes, so a second call leaves the rows alone.
    if (!on) {
        if (!active_) return;
        provider_.records_ = std::move(savedOrder_);
        savedOrder_.clear();
        active_ = false;
        return;
    }
    // Keeps the unfiltered order as file order before narrowing, so that Sort without columns can
    // return to it.
    provider_.SaveFileOrder();
    // Only the first condition saves the order; later ones filter the rows already narrowed, which
    // is how conditions combine.
    if (savedOrder_.empty()) savedOrder_ = provider_.records_;
    std::vector<const AppObject*> kept;
    // Without a match function, every row is dropped.
    if (provider_.match_) {
        for (const AppObject* r : provider_.records_)
            if (provider_.match_(*r, column_, value_)) kept.push_back(r);
    }
    provider_.records_ = std::move(kept);
    active_ = true;
}

DataProvider::DataProvider(BaseVehiclePreloader* preloader) : preloader_(preloader) {}

DataProvider::~DataProvider() = default;

void DataProvider::SetAcesVersion(std::string version) {
    headerValues_.push_back("ACES Version=" + version);
    acesVersion_ = std::move(version);
}

void DataProvider::SaveFileOrder() {
    if (fileOrder_.empty()) fileOrder_ = records_;
}

void DataProvider::AddRecord(const AppObject& record, const AppItem* items, int count) {
    if (Count() == capacity_) {
        // Growth is 4 below 9, 16 below 65 and then a quarter, so capacity runs 0, 4, 8, 12, 28,
        // 44, 60, 76, 95; reserving ahead keeps records_ from reallocating on every append.
        int grow = capacity_ < 9 ? 4 : capacity_ < 65 ? 16 : capacity_ / 4;
        capacity_ += grow;
        records_.reserve(static_cast<std::size_t>(capacity_));
    }
    AppItem* stored = nullptr;
    if (count > 0) {
        // One record's items take one contiguous block of the chunked store, so the begin/end
        // pointer range the record gets is valid.
        std::size_t first = itemStore_.AllocateContiguous(static_cast<std::size_t>(count));
        stored = &itemStore_[first];
        std::copy(items, items + count, stored);
    }
    // recordStore_ never moves its elements, so the pointer put into records_ and the record's
    // item pointer stay valid until Clear.
    std::size_t index = recordStore_.push_back(record);
    AppObject& kept = recordStore_[index];
    kept.SetItems(stored, count);
    records_.push_back(&kept);
}

const AppObject& DataProvider::GetRecord(int index) const {
    if (index < 0 || index >= Count()) throw DataProviderError("Row out of bounds");
    return *records_[static_cast<std::size_t>(index)];
}

void DataProvider::ShowRows(std::vector<const AppObject*> rows) {
    // The filter goes off first, so the rows put aside are the file's full list and not a filtered
    // one.
    filter_.SetActive(false);
    // Only the first call puts the file's rows aside; a second ShowRows replaces the shown rows
    // and keeps that first saved state.
    if (!showingOtherRows_) {
        ownRows_ = std::move(records_);
        ownFileOrder_ = std::move(fileOrder_);
        ownSorted_ = sorted_;
        showingOtherRows_ = true;
    }
    records_ = std::move(rows);
    // Emptied so that the next sort or filter takes the shown rows' order as the file order.
    fileOrder_.clear();
    sorted_ = false;
}

void DataProvider::RestoreOwnRows() {
    if (!showingOtherRows_) return;
    filter_.SetActive(false);
    records_ = std::move(ownRows_);
    fileOrder_ = std::move(ownFileOrder_);
    sorted_ = ownSorted_;
    ownRows_.clear();
    ownFileOrder_.clear();
    showingOtherRows_ = false;
}

void DataProvider::Clear() {
    // Without this, showingOtherRows_ would stay set and ownRows_ would keep pointers into the
    // stores that are freed below.
    RestoreOwnRows();
    filter_.SetActive(false);
    fileOrder_.clear();
    fileOrder_.shrink_to_fit();
    pool_.Clear();
    headerValues_.clear();
    footerValues_.clear();
    headerBrand_.clear();
    acesVersion_.clear();
    documentTitle_.clear();
    vcdbVersionDate_.clear();
    digitalAssets_.clear();
    records_.clear();
    records_.shrink_to_fit();
    capacity_ = 0;
    // The stores are freed only after every vector of pointers into them has been emptied.
    recordStore_.Clear();
    itemStore_.Clear();
}

void DataProvider::Cancel() {
    if (loading_.load()) cancelRequested_.store(true);
}

void DataProvider::Load(const std::string& fileName) {
    // A load always starts from an empty provider, so records of two files never mix.
    Clear();
    // Clear does not reset this flag, so each load resets it here.
    hasBaseVehicles_ = false;
    {
        // Dropping the previous row source under the mutex keeps a concurrent RowSource from
        // reading a handle while it is being replaced.
        std::lock_guard lock(rowSourceMutex_);
        if (rowSourceFile_.is_open()) rowSourceFile_.close();
        unpackedCopy_.reset();
    }
    fileName_ = fileName;
    // Set before the open, so these hold the requested name if the open throws.
    sourcePath_ = SplitSourceName(fileName).path;
    packed_ = false;

    // A named pipe or a device would make the open or the reads wait for ever (or never end):
    // only regular files are opened.
    std::unique_ptr<InputSource> source;
    try {
        source = InputSource::Open(fileName);
    } catch (const InputFileError& e) {
        ThrowOpenError(e.FileName(), e.Reason());
    }
    // The source's own names replace the requested ones; for a .zip member, the display name holds
    // the member that was opened.
    fileName_ = source->DisplayName();
    sourcePath_ = source->Path();
    packed_ = source->Compressed();
    std::istream& in = source->Stream();
    {
        std::lock_guard lock(rowSourceMutex_);
        rowSourceFile_.clear();
        // A packed file's rows are read back through an UnpackedCopy made from the source path and
        // member; a plain file gets a second binary handle, separate from the stream being parsed.
        if (packed_)
            unpackedCopy_ = std::make_unique<UnpackedCopy>(source->Path(), source->Member());
        else
            rowSourceFile_.open(sourcePath_, std::ios::binary);
    }

    AcesReader reader(*this, fileName_);
    // Cancel only acts while loading_ is true, so a Cancel made before this point is dropped.
    cancelRequested_.store(false);
    loading_.store(true);
    const std::int64_t total = source->Progress(0).second;
    // Runs on the loading thread. It checks the cancel flag and stops the parser from inside, then
    // converts the position through the source before calling progress_. reader and source are
    // captured by reference and outlive Parse.
    reader.GetSax().SetProgressFunction([this, &reader, &source](std::int64_t position, std::int64_t) {
        if (cancelRequested_.load(std::memory_order_relaxed)) reader.Stop();
        if (progress_) {
            auto [done, size] = source->Progress(position);
            progress_(done, size);
        }
    });
    auto start = std::chrono::steady_clock::now();
    try {
        reader.Parse(in, total);
    } catch (const std::ios_base::failure&) {
        loading_.store(false);
        throw DataProviderError("Cannot read \"" + fileName_ + "\"");
    } catch (...) {
        loading_.store(false);
        loadTime_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        records_.shrink_to_fit();
        capacity_ = Count();
        throw;
    }
    loadTime_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Errors and encoding are copied only when Parse returns, including after a Stop.
    errors_ = reader.Errors();
    encoding_ = reader.GetSax().Encoding();
    loading_.store(false);
    cancelRequested_.store(false);

    // Dropping the growth slack; capacity_ follows, so the next AddRecord grows again from
    // Count().
    records_.shrink_to_fit();
    capacity_ = Count();

    // With base vehicles present, 2001 records start the preload and 2000 do not.
    if (hasBaseVehicles_ && Count() > kPreloadThreshold && preloader_) preloader_->PreloadBaseVehicles();
}

std::string DataProvider::RowSource(int index) const {
    const AppObject& record = GetRecord(index);
    // The buffer is sized from the record's length; a negative length gives an empty read.
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(record.Length(), 0)), '\0');
    {
        std::lock_guard lock(rowSourceMutex_);
        // For a packed source, the unpacked copy supplies the bytes, which are decoded with the
        // encoding the last parse found.
        if (unpackedCopy_) {
            bytes = unpackedCopy_->Read(record.StartPos(), record.Length());
            return std::string(TrimControls(DecodeToUtf8(bytes, encoding_)));
        }
        if (!rowSourceFile_.is_open())
            throw DataProviderError("The file \"" + fileName_ + "\" is no longer open");
        // clear() resets eof or fail left by an earlier read past the end, which would otherwise
        // make seekg and read do nothing.
        rowSourceFile_.clear();
        rowSourceFile_.seekg(record.StartPos());
        rowSourceFile_.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Shrinks to the bytes actually read, so a file shortened since the load yields what is
        // left instead of trailing zero bytes.
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(rowSourceFile_.gcount(), 0)));
    }
    std::string text = DecodeToUtf8(bytes, encoding_);
    return std::string(TrimControls(text));
}

void DataProvider::Sort() {
    // With zero or one row there is nothing to order, and sorted_ keeps its value.
    if (Count() <= 1) return;
    if (!sortColumns_.empty()) {
        // Saves the file order before the first sort, so an empty column list can bring it back.
        SaveFileOrder();
        // sort_ takes precedence over compare_; with neither, the rows keep their order but
        // sorted_ still becomes true.
        if (sort_) {
            sort_(records_);
        } else if (compare_) {
            // Because the sort is stable, rows that compare equal keep their current order.
            std::stable_sort(records_.begin(), records_.end(),
                             [this](const AppObject* a, const AppObject* b) { return compare_(*a, *b) < 0; });
        }
        sorted_ = true;
        return;
    }
    // The filter is switched off, the file order is restored, and the filter is switched on again,
    // so it is applied anew to the rows in file order.
    bool wasFiltered = filter_.Active();
    filter_.SetActive(false);
    if (!fileOrder_.empty()) records_ = fileOrder_;
    sorted_ = false;
    if (wasFiltered) filter_.SetActive(true);
}

}  // namespace orrindale
