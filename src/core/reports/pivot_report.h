#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/aces/chunked_store.h"
#include "core/aces/string_pool.h"
#include "core/reports/blob_store.h"
#include "core/reports/pivot_definition.h"

namespace orrindale {

class ViewController;
class PivotReport;

// A definition the report cannot be built from (more report columns than a report can have).
class PivotReportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The objects of the pivot report's filing tree and its values. They live in a namespace of their
// own: the part usage report has classes of the same names.
namespace pivot {

// Index of a text in the report's string pool (0 is the empty text).
using TextId = std::uint32_t;

// One part in one cell of a fitment. Its quantity text and footnotes are stored together in the
// report's record store (Extras, 0 when it has neither): parts are compared by them, and millions
// of parts share few of them.
struct PartEntry {
    TextId PartNumber = 0;
    std::uint32_t Extras = 0;
    std::int16_t ColumnIndex = 0;  // part column; the number of part columns for "Unassigned"
    bool Collision = false;
    bool Unassigned = false;
};

// A qualifier text of an application: 1 note, 2 vehicle attribute.
struct ItemText {
    std::string Text;
    int Kind = 1;
};

// Footnotes of a part being read: kept in part-number sort key order (ASCII case ignored); a
// text blank after trimming, or one with the sort key of a footnote already present, is not added.
class FootnoteList {
  public:
    void Add(std::string_view text);
    void Clear() { entries_.clear(); }
    bool Empty() const { return entries_.empty(); }
    // The texts in order.
    std::vector<std::string> Texts() const;

  private:
    struct Entry {
        std::string key;
        std::string text;
    };
    std::vector<Entry> entries_;
};

// The part of the application being read.
struct WorkPart {
    int ColumnIndex = 0;
    std::string PartNumber;
    std::string QtyText;
    FootnoteList Footnotes;
    bool Unassigned = false;
};

// The values of one application as texts.
struct AppTexts {
    std::string Make, Model, Years, Engine, SubModel, BodyType, Region, AssetName;
    std::vector<ItemText> Items;
    std::string Qty, Position, PartType, Brand, PartNumber, MfrLabel;
    WorkPart Part;
    bool Assigned = false;

    // Copies every value, Items included; Part becomes empty.
    void CopyFrom(const AppTexts& other);
    // The fitment key: the values two applications of one year must share to share a row.
    std::string GetFitmentKey(bool engineFirst) const;
};

// The years a Years text covers: "2010-2005" and "2005-2010" both give 2005 to 2010. A text that is
// not a whole number, or a range with an end that is not one, or a number outside the 16-bit year
// range, gives the year 0.
void YearRange(std::string_view years, int& minYear, int& maxYear);

// QtyFormat with every "%s" replaced by the quantity; everything else, "%d" or "%n" included, is
// shown as written.
std::string FormatQuantity(std::string_view format, std::string_view qty);

}  // namespace pivot

// One report row: cells of text, whether it holds an application no part column took, and the
// cells with colliding parts. A light view of the report's stored row; valid while the report lives.
class ReportRow {
  public:
    std::string GetCell(int index) const;
    std::vector<std::string> Cells() const;
    bool HasUnassigned() const;
    // Whether index occurs in CollisionCells.
    bool IsCollision(int index) const;
    // The cell index of every colliding part, in the order of the parts in their cells (an index
    // occurs once per colliding part).
    std::vector<int> CollisionCells() const;
    int CollisionCount() const;

  private:
    friend class PivotReport;
    ReportRow(const PivotReport& report, std::size_t index) : report_(&report), index_(index) {}
    const PivotReport* report_;
    std::size_t index_;
};

// The pivot report: related part numbers of the view's rows on one row per vehicle fitment, by
// the part columns of a pivot definition. While the report exists the controller stays in the
// report layout (view mode 2); its former mode comes back when the report is destroyed, or when
// creation fails.
class PivotReport {
  public:
    static constexpr int kMaxHeadings = 100;
    static constexpr std::uint32_t kPoolBuckets = 30557;
    // Percent 0..100; answer false to stop gathering.
    using ProgressFunction = std::function<bool(int percent)>;

    // Switches the controller to the report layout, loads the definition and builds the headings.
    // Throws InvalidPivotDefinitionError or PivotDefinitionReadError for the definition file,
    // PivotReportError when the definition needs more than 100 report columns.
    PivotReport(ViewController& controller, const std::string& definitionFile);
    ~PivotReport();
    PivotReport(const PivotReport&) = delete;
    PivotReport& operator=(const PivotReport&) = delete;

    // Gathers the view's rows and builds the report rows; the filing tree is consumed, so the
    // report runs once (a second call does nothing).
    void Build();

    int RowCount() const { return static_cast<int>(rows_.size()); }
    // Row index (0-based); std::out_of_range outside the rows.
    ReportRow GetRow(int index) const;
    int HeadingCount() const { return static_cast<int>(headings_.size()); }
    const std::string& Headings(int index) const { return headings_.at(static_cast<std::size_t>(index)); }
    const std::vector<std::string>& Headings() const { return headings_; }
    int UnassignedCount() const { return unassignedCount_; }
    int CollisionCount() const { return collisionCount_; }
    const std::string& DocumentName() const { return definition_.Document; }
    const PivotDefinition& Definition() const { return definition_; }
    std::vector<std::string> GetFootnoteTable() const { return definition_.GetFootnoteTable(); }
    // Writes the footnote table, one line per entry ending in CR LF, replacing the file only once
    // the new one is complete; FileWriteError names the file otherwise.
    void SaveFootnotes(const std::string& fileName) const;
    const StringPool& GetStringPool() const { return pool_; }
    // The cell index of part column 0 (the number of leading cells).
    int FirstPartCell() const { return firstPartCell_; }

    void SetProgressFunction(ProgressFunction progress) { progress_ = std::move(progress); }

  private:
    friend class ReportRow;
    using TextId = pivot::TextId;

    // Switches the controller to the report layout and back.
    class ViewModeGuard {
      public:
        explicit ViewModeGuard(ViewController& controller);
        ~ViewModeGuard();
        ViewModeGuard(const ViewModeGuard&) = delete;
        ViewModeGuard& operator=(const ViewModeGuard&) = delete;

      private:
        ViewController& controller_;
        int savedMode_;
    };

    // A fitment of one year: the texts of the application that created it (a stored descriptor)
    // and its parts, the first one kept inline.
    struct FitmentEntry {
        std::uint32_t Descriptor = 0;
        pivot::PartEntry First;
        std::unique_ptr<std::vector<pivot::PartEntry>> More;
        std::size_t PartCount() const { return 1 + (More ? More->size() : 0); }
        const pivot::PartEntry& Part(std::size_t i) const { return i == 0 ? First : (*More)[i - 1]; }
        pivot::PartEntry& Part(std::size_t i) { return i == 0 ? First : (*More)[i - 1]; }
    };
    struct YearEntry {
        std::int16_t FromYear = 0;
        std::int16_t ToYear = 0;
        std::uint32_t Serial = 0;  // identifies the year in the fitment index
        std::vector<FitmentEntry> Fitments;
    };
    struct EngineEntry {
        std::vector<YearEntry> Years;  // descending year text order
    };
    // Make, model and engine lists: keyed by name, ignoring letter case.
    struct NameLess {
        const StringPool* pool;
        bool operator()(TextId a, TextId b) const;
    };
    using EngineList = std::map<TextId, EngineEntry, NameLess>;
    struct ModelEntry {
        EngineList Engines;
    };
    using ModelList = std::map<TextId, ModelEntry, NameLess>;
    struct MakeEntry {
        ModelList Models;
    };
    using MakeList = std::map<TextId, MakeEntry, NameLess>;

    // The texts of a fitment, decoded from its descriptor.
    struct FitmentTexts {
        TextId Engine = 0, SubModel = 0, BodyType = 0, Region = 0, PartType = 0, Position = 0, MfrLabel = 0,
               AssetName = 0;
        std::vector<std::pair<TextId, int>> Items;
    };

    // A built row: the fitment's texts and its parts in cell order (rowParts_ from FirstPart up
    // to the next row's FirstPart).
    struct RowRecord {
        TextId Make = 0;
        TextId Model = 0;
        std::uint32_t Descriptor = 0;
        std::int16_t FromYear = 0;
        std::int16_t ToYear = 0;
        std::uint32_t FirstPart = 0;
    };
    // The quantity text and footnotes of a part, decoded from its Extras.
    struct PartExtras {
        TextId QtyText = 0;
        std::vector<TextId> Footnotes;
    };

    void BuildHeadings(const std::string& definitionFile);
    void GatherApplications();
    void ReadCurrentApp(int row);
    bool MatchColumn(const PartColumn& column, int j);
    void AddUnassigned();
    void AddApplication(pivot::AppTexts& app);
    void AddPart(FitmentEntry& fitment, const pivot::PartEntry& part);
    YearEntry& FindOrAddYear(EngineEntry& engine, int year);
    void BuildRows();
    void MergeYears(std::vector<YearEntry>& years, std::vector<std::vector<std::string>>& keys);
    bool SameParts(const FitmentEntry& a, const FitmentEntry& b) const;
    std::string ListKey(const FitmentEntry& fitment) const;
    std::string FitmentKey(const FitmentTexts& d) const;
    void AddRow(TextId make, TextId model, const YearEntry& year, const FitmentEntry& fitment);

    TextId Intern(std::string_view text) { return text.empty() ? 0 : pool_.Intern(text); }
    std::string_view Text(TextId id) const { return pool_.Text(id); }
    std::uint32_t StoreList(const std::string& bytes);
    std::uint32_t StoreExtras(std::string_view qtyText, const pivot::FootnoteList& footnotes);
    PartExtras DecodeExtras(std::uint32_t extras) const;
    std::string FootnotesText(const PartExtras& extras) const;
    std::size_t RowPartCount(std::size_t row) const;
    std::uint32_t StoreDescriptor(const pivot::AppTexts& app);
    FitmentTexts DecodeDescriptor(std::uint32_t id) const;
    std::string YearText(int fromYear, int toYear) const;
    std::string CellOf(std::size_t row, int index) const;
    std::vector<int> CollisionCellsOf(std::size_t row) const;

    // Fitment index: (year serial, digest of the fitment key) -> fitment position in its year.
    struct IndexNode {
        unsigned char digest[12];
        std::uint32_t year;
        std::uint32_t fitment;
        std::uint32_t next;
    };
    std::uint32_t* FindFitment(std::uint32_t yearSerial, const unsigned char* digest, bool& found);
    void ClearFitmentIndex();

    ViewController& controller_;
    ViewModeGuard viewMode_;
    ProgressFunction progress_;
    PivotDefinition definition_;
    StringPool pool_{kPoolBuckets};
    // Footnote lists and fitment descriptors, each stored once (a descriptor is shared by every
    // fitment whose first application had the same texts, e.g. the years of one range).
    BlobStore lists_;
    pivot::AppTexts currentApp_;
    pivot::AppTexts workApp_;
    MakeList makes_;
    std::vector<std::string> headings_;
    std::vector<std::uint8_t> leading_;  // what each leading cell shows
    int firstPartCell_ = 0;
    int unassignedCount_ = 0;
    int collisionCount_ = 0;
    bool executed_ = false;
    std::uint32_t yearSerial_ = 0;
    EngineEntry* lastEngine_ = nullptr;  // where the last application was filed
    TextId lastMakeId_ = 0, lastModelId_ = 0, lastEngineId_ = 0;
    std::string separator_;

    std::vector<std::uint32_t> indexBuckets_;
    std::unique_ptr<ChunkedStore<IndexNode, 14>> indexNodes_;

    // Rows and their parts grow while the tree is freed; chunks of 64 KB come from the memory the
    // tree gave back (larger blocks would be mapped apart from it).
    ChunkedStore<RowRecord, 11> rows_;
    ChunkedStore<pivot::PartEntry, 12> rowParts_;

    // View columns read for each application.
    int colMake_ = 0, colModel_ = 0, colYears_ = 0, colEngine_ = 0, colSubModel_ = 0, colBodyType_ = 0,
        colRegion_ = 0, colQty_ = 0, colPosition_ = 0, colPartType_ = 0, colBrand_ = 0, colPart_ = 0,
        colMfrLabel_ = 0, colAssetName_ = 0;
};

}  // namespace orrindale
