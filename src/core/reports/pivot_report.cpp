/*
 * Builds a pivot report from the rows of a ViewController. Each row is read into AppTexts and
 * tested against every part column of the pivot definition, and each match is filed into a make,
 * model, engine and year tree whose years hold fitments, found through a hashed index of
 * fitment-key digests. Build does this gathering once; BuildRows then walks the tree in name
 * order, sorts each year's fitments by key, can merge adjacent years with equal parts, and
 * flattens everything into RowRecords whose parts share one rowParts_ array. Texts are interned as
 * TextIds and lists are stored as varint byte strings, so CellOf rebuilds a cell's text only when
 * a ReportRow asks for it. ViewModeGuard, held as a member, keeps the controller in report mode
 * while the report exists.
 */
#include "core/reports/pivot_report.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "core/aces/element_table.h"
#include "core/aces/md5.h"
#include "core/export/export_grid.h"
#include "core/settings/atomic_file.h"
#include "core/util/text_compare.h"
#include "core/util/text_util.h"
#include "core/view/view_config.h"
#include "core/view/view_controller.h"

namespace orrindale {

using pivot::AppTexts;
using pivot::PartEntry;
using pivot::TextId;

namespace {

// Element kind passed to ColumnOfElement in the constructor to find the column that fills
// BodyType.
constexpr ElementKind kBodyType = 13;

// What each leading cell shows.
enum class Lead : std::uint8_t {
    // The enumerator values index kNames in LeadHeading and are stored in leading_, so this order
    // must match that table.
    Make,
    Model,
    Years,
    Engine,
    SubModel,
    BodyType,
    Region,
    Notes,
    Position,
    PartType,
    MfrLabel,
    AssetName
};

// Only the ASCII letters A to Z change; every other byte, including those of multibyte characters,
// is kept as it is.
void LowerAscii(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
}

// An empty text becomes one blank, so an empty engine or position still holds a place in the key;
// engine "" and position "F" give " F".
std::string_view Nz(std::string_view text) {
    return text.empty() ? std::string_view(" ") : text;
}

// Appends the items as SortedDelimitedText writes them: sorted ignoring case (equal items keep
// their order; fewer than two are not sorted), joined by ",", an item enclosed in double quotes
// (inner ones doubled) when it holds a blank or other control character, a comma or a double
// quote, and a list of one empty item written as "". Sorts items in place.
void AppendSortedItems(std::string& out, std::vector<std::string_view>& items) {
    // A list of one empty item is written as two double quotes, so it differs from an empty list,
    // which appends nothing.
    if (items.size() == 1 && items[0].empty()) {
        out += "\"\"";
        return;
    }
    if (items.size() > 1)
        std::stable_sort(items.begin(), items.end(), [](std::string_view a, std::string_view b) {
            return CompareTextIgnoreCase(a, b) < 0;
        });
    // Items after the first are preceded by a comma; AppendDelimitedEntry does the quoting
    // described above.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        AppendDelimitedEntry(out, items[i]);
    }
}

// The fitment key of a set of fitment texts (see AppTexts::GetFitmentKey). Sorts items.
std::string MakeFitmentKey(std::string_view engine, std::string_view position, std::string_view partType,
                           std::string_view subModel, std::string_view bodyType, std::string_view region,
                           std::string_view mfrLabel, std::string_view assetName,
                           std::vector<std::string_view>& items, bool engineFirst) {
    // With engineFirst the engine is left out of the key, because AddApplication then files it as
    // its own tree level; the part type moves to the front instead.
    std::string key(engineFirst ? Nz(partType) : Nz(engine));
    key += Nz(position);
    // The first one or two fields stay readable; only what follows them can be replaced by a hash
    // below.
    const std::size_t prefix = key.size();
    key.append(subModel).append(bodyType).append(region);
    if (!engineFirst) key.append(partType);
    key.append(mfrLabel).append(assetName);
    AppendSortedItems(key, items);
    // Lowering runs before hashing, so keys that differ only in ASCII case give the same hash.
    LowerAscii(key);
    // When the tail after the prefix is longer than 32 characters it is replaced by its MD5 hex
    // digest. For example, prefix "v6 f" followed by a 40-character tail keeps "v6 f" and then 32
    // hex digits.
    if (key.size() - prefix > 32)
        key.replace(prefix, std::string::npos, MD5Hex(std::string_view(key).substr(prefix)));
    return key;
}

// The identity of a fitment key in the fitment index: 96 bits of two independent 64-bit hashes of
// the key with its letters folded (keys are equal ignoring case).
constexpr std::size_t kDigestSize = 12;
void KeyDigest(const std::string& key, unsigned char* out) {
    // Folding first makes keys that are equal ignoring case give the same digest.
    const std::string folded = FoldCase(key);
    // std::hash is only stable within one run, which is enough because the index lives only while
    // applications are gathered.
    const std::uint64_t h1 = std::hash<std::string_view>{}(folded);
    std::uint64_t h2 = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : folded) h2 = (h2 ^ c) * 1099511628211ull;
    // The first 8 bytes hold h1 and the remaining 4 hold the first bytes of h2 in memory order.
    std::memcpy(out, &h1, 8);
    std::memcpy(out + 8, &h2, kDigestSize - 8);
}

// Stored lists are sequences of unsigned variable-length integers.
void PutVarint(std::string& out, std::uint32_t value) {
    // Seven bits per byte, low bits first, with the high bit set on every byte but the last; 300
    // is written as 0xAC 0x02.
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

// Advances pos past the bytes it reads, stopping after a byte without the high bit or at the end
// of bytes; a cut-off value returns the bits read so far.
std::uint32_t GetVarint(std::string_view bytes, std::size_t& pos) {
    std::uint32_t value = 0;
    int shift = 0;
    while (pos < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[pos++]);
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) break;
        shift += 7;
    }
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Values of an application

namespace pivot {

// Blank-only texts are ignored. Entries stay sorted by PartSortKey under ASCII comparison, and a
// text whose key equals an existing entry's key is dropped, so the first one added is kept.
void FootnoteList::Add(std::string_view text) {
    if (TrimBlanks(text).empty()) return;
    std::string key = PartSortKey(text);
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), key,
                         [](const Entry& e, const std::string& k) { return CompareTextAscii(e.key, k) < 0; });
    if (it != entries_.end() && CompareTextAscii(it->key, key) == 0) return;
    entries_.insert(it, Entry{std::move(key), std::string(text)});
}

// Texts come out in sort-key order, not in the order they were added.
std::vector<std::string> FootnoteList::Texts() const {
    std::vector<std::string> texts;
    texts.reserve(entries_.size());
    for (const auto& e : entries_) texts.push_back(e.text);
    return texts;
}

// Copies the fitment texts but resets Part to empty values, so each column match in
// GatherApplications starts without another column's part number, quantity or footnotes.
void AppTexts::CopyFrom(const AppTexts& other) {
    Make = other.Make;
    Model = other.Model;
    Years = other.Years;
    Engine = other.Engine;
    SubModel = other.SubModel;
    BodyType = other.BodyType;
    Region = other.Region;
    AssetName = other.AssetName;
    Items = other.Items;
    Qty = other.Qty;
    Position = other.Position;
    PartType = other.PartType;
    Brand = other.Brand;
    PartNumber = other.PartNumber;
    MfrLabel = other.MfrLabel;
    Part.ColumnIndex = 0;
    Part.PartNumber.clear();
    Part.QtyText.clear();
    Part.Footnotes.Clear();
    Part.Unassigned = false;
    Assigned = other.Assigned;
}

// Only the item texts enter the key; their kinds do not.
std::string AppTexts::GetFitmentKey(bool engineFirst) const {
    std::vector<std::string_view> texts;
    texts.reserve(Items.size());
    for (const auto& item : Items) texts.emplace_back(item.Text);
    return MakeFitmentKey(Engine, Position, PartType, SubModel, BodyType, Region, MfrLabel, AssetName, texts,
                          engineFirst);
}

// A dash at position 0 is not a range, so the whole text is parsed as one year. The two ends may
// come in either order because min and max are taken; when either end fails to parse, both become
// 0 and the application is filed under year 0 alone.
void YearRange(std::string_view years, int& minYear, int& maxYear) {
    const std::size_t dash = years.find('-');
    int a = 0, b = 0;
    bool valid;
    if (dash == std::string_view::npos || dash == 0) {
        valid = ParseShortYear(years, a);
        b = a;
    } else {
        valid = ParseShortYear(years.substr(dash + 1, 25), a) && ParseShortYear(years.substr(0, dash), b);
    }
    if (!valid) a = b = 0;
    minYear = std::min(a, b);
    maxYear = std::max(a, b);
}

// Each "%s" is replaced by the quantity and every other character, including a lone '%', is
// copied; format "(%s)" with quantity "2" gives "(2)".
std::string FormatQuantity(std::string_view format, std::string_view qty) {
    std::string out;
    out.reserve(format.size() + qty.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            out += qty;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace pivot

// ---------------------------------------------------------------------------------------------
// ReportRow

std::string ReportRow::GetCell(int index) const {
    // A ReportRow keeps only its report and row index, so every cell is rebuilt from the report's
    // stored data on each call.
    return report_->CellOf(index_, index);
}

std::vector<std::string> ReportRow::Cells() const {
    std::vector<std::string> cells;
    cells.reserve(static_cast<std::size_t>(report_->HeadingCount()));
    // One cell per heading, in heading order.
    for (int i = 0; i < report_->HeadingCount(); ++i) cells.push_back(GetCell(i));
    return cells;
}

bool ReportRow::HasUnassigned() const {
    // A row's parts are the slice of rowParts_ that starts at its FirstPart; RowPartCount gives
    // its length.
    const std::uint32_t first = report_->rows_[index_].FirstPart;
    for (std::size_t i = 0; i < report_->RowPartCount(index_); ++i)
        if (report_->rowParts_[first + i].Unassigned) return true;
    return false;
}

bool ReportRow::IsCollision(int index) const {
    // Rebuilds the whole collision list on each call.
    const auto cells = CollisionCells();
    return std::find(cells.begin(), cells.end(), index) != cells.end();
}

std::vector<int> ReportRow::CollisionCells() const {
    return report_->CollisionCellsOf(index_);
}

// Counts colliding parts, not cells: a cell holding two colliding parts counts twice.
int ReportRow::CollisionCount() const {
    return static_cast<int>(CollisionCells().size());
}

// ---------------------------------------------------------------------------------------------
// PivotReport

PivotReport::ViewModeGuard::ViewModeGuard(ViewController& controller)
    : controller_(controller), savedMode_(controller.ViewMode()) {
    // Switches the controller to report mode now; the destructor switches back only if the mode
    // differs from the saved one.
    controller_.SetViewMode(ViewConfig::kReport);
}

PivotReport::ViewModeGuard::~ViewModeGuard() {
    try {
        if (controller_.ViewMode() != savedMode_) controller_.SetViewMode(savedMode_);
    } catch (...) {
        // A mode that was valid before cannot fail; nothing may escape a destructor.
    }
}

bool PivotReport::NameLess::operator()(TextId a, TextId b) const {
    // Identical ids compare equal without a text lookup. Different ids whose texts are equal
    // ignoring case are also equivalent, so "Ford" and "FORD" find the same map entry.
    return a != b && CompareTextIgnoreCase(pool->Text(a), pool->Text(b)) < 0;
}

PivotReport::PivotReport(ViewController& controller, const std::string& definitionFile)
    : controller_(controller), viewMode_(controller), makes_(NameLess{&pool_}) {
    // The definition must be loaded before BuildHeadings, which reads it and throws if it needs
    // too many columns.
    definition_.LoadFromFile(definitionFile);
    BuildHeadings(definitionFile);
    // Column numbers not above 0 are treated by ReadCurrentApp as absent, and their texts read as
    // empty.
    colMake_ = controller_.ColumnOfElement(ek::Make);
    colModel_ = controller_.ColumnOfElement(ek::Model);
    colYears_ = controller_.ColumnOfElement(ek::Years);
    colEngine_ = controller_.ColumnOfElement(ek::EngineBase);
    colSubModel_ = controller_.ColumnOfElement(ek::SubModel);
    colBodyType_ = controller_.ColumnOfElement(kBodyType);
    colRegion_ = controller_.ColumnOfElement(ek::Region);
    colQty_ = controller_.ColumnOfElement(ek::Qty);
    colPosition_ = controller_.ColumnOfElement(ek::Position);
    colPartType_ = controller_.ColumnOfElement(ek::PartType);
    colBrand_ = controller_.ColumnOfElement(ek::BrandAAIAID);
    colPart_ = controller_.ColumnOfElement(ek::Part);
    colMfrLabel_ = controller_.ColumnOfElement(ek::MfrLabel);
    colAssetName_ = controller_.ColumnOfElement(ek::AssetName);
}

PivotReport::~PivotReport() = default;

namespace {
// The leading cells of the current definition, in heading order.
std::vector<Lead> LeadingCells(const PivotDefinition& d) {
    // Make, Model, Years and Engine always come first; with no separate fields and no asset name
    // there are 8 leading cells, and with all options set there are 12.
    std::vector<Lead> lead = {Lead::Make, Lead::Model, Lead::Years, Lead::Engine};
    if (d.SeparateSubModel) lead.push_back(Lead::SubModel);
    if (d.SeparateBodyType) lead.push_back(Lead::BodyType);
    if (d.SeparateRegion) lead.push_back(Lead::Region);
    lead.insert(lead.end(), {Lead::Notes, Lead::Position, Lead::PartType, Lead::MfrLabel});
    if (d.IncludeAssetName) lead.push_back(Lead::AssetName);
    return lead;
}

const char* LeadHeading(Lead lead) {
    static constexpr const char* kNames[] = {"Make",     "Model",    "Years",    "Engine",
                                             "SubModel", "BodyType", "Region",   "Notes",
                                             "Position", "PartType", "MfrLabel", "AssetName"};
    return kNames[static_cast<int>(lead)];
}
}  // namespace

// The column count is checked before headings_ is touched, so a throw leaves no headings behind.
void PivotReport::BuildHeadings(const std::string& definitionFile) {
    const std::vector<Lead> lead = LeadingCells(definition_);
    const std::size_t count =
        lead.size() + definition_.PartColumns.size() + (definition_.CatchallCol ? 1 : 0);
    if (count > static_cast<std::size_t>(kMaxHeadings)) {
        throw PivotReportError("The pivot definition \"" + definitionFile + "\" needs " +
                               std::to_string(count) + " report columns; a report can have at most " +
                               std::to_string(kMaxHeadings) + ".");
    }
    for (Lead l : lead) {
        headings_.emplace_back(LeadHeading(l));
        leading_.push_back(static_cast<std::uint8_t>(l));
    }
    // Part column j becomes cell firstPartCell_ + j, and the catchall becomes cell firstPartCell_
    // + PartColumns.size(), which matches the ColumnIndex that AddUnassigned gives.
    firstPartCell_ = static_cast<int>(lead.size());
    for (const PartColumn& column : definition_.PartColumns) headings_.push_back(column.Name);
    if (definition_.CatchallCol) headings_.emplace_back("Unassigned");
}

void PivotReport::Build() {
    // The flag is set before the work begins, so a later call does nothing even if the first one
    // threw.
    if (executed_) return;
    executed_ = true;
    GatherApplications();
    BuildRows();
}

ReportRow PivotReport::GetRow(int index) const {
    if (index < 0 || index >= RowCount())
        throw std::out_of_range("Pivot report row out of bounds (" + std::to_string(index) + ")");
    return ReportRow(*this, static_cast<std::size_t>(index));
}

void PivotReport::SaveFootnotes(const std::string& fileName) const {
    std::string text;
    // Each footnote line ends with CR LF.
    for (const std::string& line : GetFootnoteTable()) text += line + "\r\n";
    WriteFileAtomically(fileName, text);
}

// ---- gathering ------------------------------------------------------------------------------

void PivotReport::GatherApplications() {
    // The bucket count is a power of two, at least 1024 and at least the row count, because
    // FindFitment picks a bucket by masking with size - 1; 3000 rows give 4096 buckets.
    const int rows = controller_.RowCount();
    std::size_t buckets = 1024;
    while (buckets < static_cast<std::size_t>(rows)) buckets <<= 1;
    indexBuckets_.assign(buckets, 0);
    // Bucket heads hold node index + 1, so 0 marks an empty chain.
    indexNodes_ = std::make_unique<ChunkedStore<IndexNode, 14>>();

    for (int i = 0; i < rows; ++i) {
        // A make of "0" marks a row that is not a vehicle application: it is skipped entirely.
        if (colMake_ > 0 && controller_.GetCellText(i, colMake_) == "0") continue;
        ReadCurrentApp(i);
        for (std::size_t j = 0; j < definition_.PartColumns.size(); ++j) {
            // Each column works on a fresh copy, so one column's rewrites (stub part type,
            // replaced or removed notes) never reach the next column.
            workApp_.CopyFrom(currentApp_);
            if (MatchColumn(definition_.PartColumns[j], static_cast<int>(j))) {
                AddApplication(workApp_);
                // Recorded on currentApp_, which AddUnassigned checks after all columns are tried.
                currentApp_.Assigned = true;
            }
        }
        AddUnassigned();
        // Progress is reported on row 0 and every 50th row after it; a callback that returns false
        // stops gathering, and the rows already filed stay in the report.
        if (i % 50 == 0 && progress_ && !progress_(ProgressPercent(i, rows))) break;
    }
}

void PivotReport::ReadCurrentApp(int row) {
    auto cell = [&](int col, std::string& into) {
        if (col > 0)
            into = controller_.GetCellText(row, col);
        else
            into.clear();
    };
    AppTexts& app = currentApp_;
    cell(colMake_, app.Make);
    cell(colModel_, app.Model);
    cell(colYears_, app.Years);
    cell(colEngine_, app.Engine);
    cell(colSubModel_, app.SubModel);
    cell(colBodyType_, app.BodyType);
    cell(colRegion_, app.Region);
    cell(colAssetName_, app.AssetName);
    cell(colQty_, app.Qty);
    cell(colPosition_, app.Position);
    cell(colPartType_, app.PartType);
    cell(colBrand_, app.Brand);
    cell(colPart_, app.PartNumber);
    cell(colMfrLabel_, app.MfrLabel);
    // Items and their kinds come from the controller's row, not from columns.
    const auto& items = controller_.GetRow(row).Items();
    app.Items.resize(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        app.Items[k].Text = items[k].text;
        app.Items[k].Kind = items[k].splitKind;
    }
    // Clears the part and the assigned flag left over from the previous row.
    app.Part = pivot::WorkPart{};
    app.Assigned = false;
}

// Tests run in order, and the first failed test returns false; workApp_ may be partly rewritten by
// then, but GatherApplications copies it afresh before the next column. Footnotes of every
// matching selector accumulate on the part.
bool PivotReport::MatchColumn(const PartColumn& column, int j) {
    AppTexts& app = workApp_;
    if (!column.Enabled) return false;
    if (!column.BrandMatches(app.Brand)) return false;
    if (!column.PartTypes.IsEmpty()) {
        const PartSelector* s = column.PartTypes.FindSelector(app.PartType);
        if (!s) return false;
        // "*" takes every part type and leaves it as it is.
        if (s->Name != "*") {
            app.PartType = std::string(TrimBlanks(s->Stub));
            app.Part.Footnotes.Add(s->PartFN);
        }
    }
    if (!column.Positions.IsEmpty()) {
        const PartSelector* s = column.Positions.FindSelector(app.Position);
        if (!s) return false;
        app.Position = std::string(TrimBlanks(s->Stub));
        app.Part.Footnotes.Add(s->PartFN);
    }
    if (!column.MfrLabels.IsEmpty()) {
        const PartSelector* s = column.MfrLabels.MatchSelector(app.MfrLabel);
        if (!s) return false;
        app.MfrLabel = std::string(TrimBlanks(s->Stub));
        app.Part.Footnotes.Add(s->PartFN);
    }
    if (!column.ApplNotes.IsEmpty()) {
        // Walks backwards so that erasing an item never skips the one after it.
        for (std::size_t k = app.Items.size(); k-- > 0;) {
            // Only items of kind 1 are matched against the note selectors.
            if (app.Items[k].Kind != 1) continue;
            const PartSelector* s = column.ApplNotes.MatchSelector(app.Items[k].Text);
            if (!s) continue;
            // A selector with a stub rewrites the note; one without a stub removes the note from
            // the fitment.
            if (!s->Stub.empty())
                app.Items[k].Text = s->Stub;
            else
                app.Items.erase(app.Items.begin() + static_cast<std::ptrdiff_t>(k));
            if (!s->PartFN.empty()) app.Part.Footnotes.Add(s->PartFN);
        }
    }
    app.Part.ColumnIndex = j;
    app.Part.PartNumber = app.PartNumber;
    app.Part.QtyText =
        app.Qty == column.DefaultQty ? std::string() : pivot::FormatQuantity(column.QtyFormat, app.Qty);
    return true;
}

void PivotReport::AddUnassigned() {
    // Counted even when the definition has no catchall column; the application is filed only when
    // there is one.
    if (currentApp_.Assigned) return;
    ++unassignedCount_;
    if (!definition_.CatchallCol) return;
    currentApp_.Part = pivot::WorkPart{};
    // The catchall's column index is one past the last part column.
    currentApp_.Part.ColumnIndex = static_cast<int>(definition_.PartColumns.size());
    currentApp_.Part.PartNumber = currentApp_.PartNumber;
    currentApp_.Part.Unassigned = true;
    AddApplication(currentApp_);
}

std::uint32_t PivotReport::StoreList(const std::string& bytes) {
    return lists_.Add(bytes);
}

std::uint32_t PivotReport::StoreExtras(std::string_view qtyText, const pivot::FootnoteList& footnotes) {
    // 0 stands for "no quantity and no footnotes", and DecodeExtras returns an empty PartExtras
    // for it.
    if (qtyText.empty() && footnotes.Empty()) return 0;
    std::string bytes;
    // Layout: the quantity text id comes first, even when the text is empty, then one id per
    // footnote in FootnoteList order.
    PutVarint(bytes, Intern(qtyText));
    for (const std::string& text : footnotes.Texts()) PutVarint(bytes, Intern(text));
    return StoreList(bytes);
}

PivotReport::PartExtras PivotReport::DecodeExtras(std::uint32_t extras) const {
    PartExtras e;
    if (extras == 0) return e;
    const std::string_view bytes = lists_.Get(extras);
    std::size_t pos = 0;
    e.QtyText = GetVarint(bytes, pos);
    while (pos < bytes.size()) e.Footnotes.push_back(GetVarint(bytes, pos));
    return e;
}

std::string PivotReport::FootnotesText(const PartExtras& extras) const {
    std::string text;
    for (std::size_t i = 0; i < extras.Footnotes.size(); ++i) {
        // Footnotes are joined by single blanks.
        if (i > 0) text += ' ';
        text += Text(extras.Footnotes[i]);
    }
    return text;
}

std::size_t PivotReport::RowPartCount(std::size_t row) const {
    // The rows' part slices follow one another in rowParts_ because AddRow appends a row's parts
    // just before the row itself.
    const std::size_t end = row + 1 < rows_.size() ? rows_[row + 1].FirstPart : rowParts_.size();
    return end - rows_[row].FirstPart;
}

// Layout: eight text ids in fixed order, the item count, then each item as id << 1 with the low
// bit set for kind 2. For example, id 5 of kind 2 is stored as 11. DecodeDescriptor must read the
// same order.
std::uint32_t PivotReport::StoreDescriptor(const AppTexts& app) {
    std::string bytes;
    for (const std::string* t : {&app.Engine, &app.SubModel, &app.BodyType, &app.Region, &app.PartType,
                                 &app.Position, &app.MfrLabel, &app.AssetName})
        PutVarint(bytes, Intern(*t));
    PutVarint(bytes, static_cast<std::uint32_t>(app.Items.size()));
    for (const auto& item : app.Items) PutVarint(bytes, Intern(item.Text) << 1 | (item.Kind == 2 ? 1u : 0u));
    return StoreList(bytes);
}

PivotReport::FitmentTexts PivotReport::DecodeDescriptor(std::uint32_t id) const {
    FitmentTexts d;
    const std::string_view bytes = lists_.Get(id);
    std::size_t pos = 0;
    for (TextId* t : {&d.Engine, &d.SubModel, &d.BodyType, &d.Region, &d.PartType, &d.Position, &d.MfrLabel,
                      &d.AssetName})
        *t = GetVarint(bytes, pos);
    const std::uint32_t n = GetVarint(bytes, pos);
    d.Items.reserve(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::uint32_t v = GetVarint(bytes, pos);
        // A set low bit gives kind 2 and any other value kind 1, so kinds other than 1 and 2 come
        // back as 1.
        d.Items.emplace_back(v >> 1, (v & 1) ? 2 : 1);
    }
    return d;
}

// Rebuilds from the stored descriptor the same key that AppTexts::GetFitmentKey gives, for sorting
// fitments in BuildRows.
std::string PivotReport::FitmentKey(const FitmentTexts& d) const {
    std::vector<std::string_view> items;
    items.reserve(d.Items.size());
    for (const auto& [text, kind] : d.Items) items.push_back(Text(text));
    return MakeFitmentKey(Text(d.Engine), Text(d.Position), Text(d.PartType), Text(d.SubModel),
                          Text(d.BodyType), Text(d.Region), Text(d.MfrLabel), Text(d.AssetName), items,
                          definition_.EngineBeforeYear);
}

PivotReport::YearEntry& PivotReport::FindOrAddYear(EngineEntry& engine, int year) {
    // Descending text order, so that four-digit years come latest first.
    const std::string key = std::to_string(year);
    // lower_bound places entries whose text is greater first. Inserting 2004 into 2005, 2003 gives
    // 2005, 2004, 2003.
    auto it = std::lower_bound(engine.Years.begin(), engine.Years.end(), key,
                               [](const YearEntry& y, const std::string& k) {
                                   return CompareTextAscii(k, std::to_string(y.FromYear)) < 0;
                               });
    if (it != engine.Years.end() && it->FromYear == year) return *it;
    YearEntry y;
    y.FromYear = y.ToYear = static_cast<std::int16_t>(year);
    // Serials are unique across all engines, so the fitment index keeps equal digests of different
    // years apart.
    y.Serial = ++yearSerial_;
    // The returned reference is valid only until the next insert into engine.Years.
    return *engine.Years.insert(it, std::move(y));
}

std::uint32_t* PivotReport::FindFitment(std::uint32_t yearSerial, const unsigned char* digest, bool& found) {
    std::uint32_t h;
    std::memcpy(&h, digest, sizeof h);
    // The first 4 digest bytes are mixed with the year serial, and the mask needs the power-of-two
    // bucket count.
    h ^= yearSerial * 0x9E3779B1u;
    std::uint32_t& head = indexBuckets_[h & (indexBuckets_.size() - 1)];
    for (std::uint32_t i = head; i != 0;) {
        IndexNode& node = (*indexNodes_)[i - 1];
        // A node matches only when both the year serial and all 12 digest bytes are equal.
        if (node.year == yearSerial && std::memcmp(node.digest, digest, kDigestSize) == 0) {
            found = true;
            return &node.fitment;
        }
        i = node.next;
    }
    // On a miss, a new node is pushed at the head of the chain and its zeroed fitment slot is
    // returned with found false; the caller must fill the slot.
    IndexNode node{};
    std::memcpy(node.digest, digest, kDigestSize);
    node.year = yearSerial;
    node.next = head;
    const std::size_t index = indexNodes_->push_back(node);
    head = static_cast<std::uint32_t>(index + 1);
    found = false;
    return &(*indexNodes_)[index].fitment;
}

// Swapping with an empty vector releases the memory. The index is needed only while applications
// are added, and BuildRows calls this first.
void PivotReport::ClearFitmentIndex() {
    std::vector<std::uint32_t>().swap(indexBuckets_);
    indexNodes_.reset();
}

void PivotReport::AddApplication(AppTexts& app) {
    const TextId makeId = Intern(app.Make);
    const TextId modelId = Intern(app.Model);
    // When the engine is not its own level, every engine is filed under "All" and the engine text
    // goes into the fitment key instead.
    const TextId engineId = Intern(definition_.EngineBeforeYear ? std::string_view(app.Engine) : "All");
    // Consecutive filings mostly go to the same engine of the same model (the columns of one row,
    // the rows of one vehicle): the last one found is kept.
    if (!lastEngine_ || makeId != lastMakeId_ || modelId != lastModelId_ || engineId != lastEngineId_) {
        auto make = makes_.find(makeId);
        if (make == makes_.end()) {
            // With UpshiftMake the entry is stored under the upper-cased name, and later spellings
            // still find it because NameLess ignores case: "Ford" then "ford" both land under
            // "FORD".
            const TextId name = definition_.UpshiftMake ? Intern(UpperCase(app.Make)) : makeId;
            make = makes_.emplace(name, MakeEntry{ModelList(NameLess{&pool_})}).first;
        }
        ModelList& models = make->second.Models;
        auto model = models.find(modelId);
        if (model == models.end())
            model = models.emplace(modelId, ModelEntry{EngineList(NameLess{&pool_})}).first;
        // operator[] creates the engine entry if it is missing.
        lastEngine_ = &model->second.Engines[engineId];
        lastMakeId_ = makeId;
        lastModelId_ = modelId;
        lastEngineId_ = engineId;
    }
    // BuildRows clears lastEngine_ before erasing the tree, so this cache never outlives the nodes
    // it points to.
    EngineEntry& engine = *lastEngine_;

    int lo = 0, hi = 0;
    pivot::YearRange(app.Years, lo, hi);
    // One descriptor serves every year of the range that gets a new fitment.
    const std::uint32_t descriptor = StoreDescriptor(app);
    unsigned char digest[kDigestSize];
    KeyDigest(app.GetFitmentKey(definition_.EngineBeforeYear), digest);
    PartEntry part;
    part.ColumnIndex = static_cast<std::int16_t>(app.Part.ColumnIndex);
    part.PartNumber = Intern(app.Part.PartNumber);
    part.Extras = StoreExtras(app.Part.QtyText, app.Part.Footnotes);
    part.Unassigned = app.Part.Unassigned;

    // The application is filed once per year of its range; "2005-01", read as 2001 to 2005, gives
    // five years.
    for (int y = lo; y <= hi; ++y) {
        YearEntry& year = FindOrAddYear(engine, y);
        bool found = false;
        std::uint32_t* slot = FindFitment(year.Serial, digest, found);
        if (found) {
            AddPart(year.Fitments[*slot], part);
        } else {
            *slot = static_cast<std::uint32_t>(year.Fitments.size());
            FitmentEntry& fitment = year.Fitments.emplace_back();
            fitment.Descriptor = descriptor;
            fitment.First = part;
        }
    }
}

// A part with the same column, extras and part number as an existing part is dropped. The same
// column and extras with another number is added and flagged as a collision. For example, parts
// 123 and then 456 in column 2 flag only 456.
void PivotReport::AddPart(FitmentEntry& fitment, const PartEntry& part) {
    bool collision = false;
    for (std::size_t i = 0; i < fitment.PartCount(); ++i) {
        const PartEntry& p = fitment.Part(i);
        if (p.ColumnIndex != part.ColumnIndex || p.Extras != part.Extras) continue;
        if (p.PartNumber == part.PartNumber) return;  // the same part again
        collision = true;
    }
    if (!fitment.More) fitment.More = std::make_unique<std::vector<PartEntry>>();
    PartEntry& added = fitment.More->emplace_back(part);
    added.Collision = collision;
}

// ---- building rows ------------------------------------------------------------------------

std::string PivotReport::ListKey(const FitmentEntry& fitment) const {
    // Each part becomes "column number qty footnotes"; the texts are sorted and joined, so part
    // order does not matter. As in MakeFitmentKey, keys over 32 characters become an MD5 digest.
    std::vector<std::string> texts;
    texts.reserve(fitment.PartCount());
    for (std::size_t i = 0; i < fitment.PartCount(); ++i) {
        const PartEntry& p = fitment.Part(i);
        const PartExtras extras = DecodeExtras(p.Extras);
        std::string text = std::to_string(p.ColumnIndex);
        text.append(" ").append(Text(p.PartNumber)).append(" ").append(Text(extras.QtyText));
        for (TextId fn : extras.Footnotes) text.append(" ").append(Text(fn));
        texts.push_back(std::move(text));
    }
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; });
    std::string key;
    for (const auto& t : texts) key += t;
    LowerAscii(key);
    return key.size() > 32 ? MD5Hex(key) : key;
}

bool PivotReport::SameParts(const FitmentEntry& a, const FitmentEntry& b) const {
    // The part-count test comes first because it avoids building both keys.
    return a.PartCount() == b.PartCount() && ListKey(a) == ListKey(b);
}

// Years are newest first, so the loop runs from the oldest end. A year is merged when it directly
// precedes its neighbour and matches it in fitment count, fitment keys and the parts of each
// fitment. The newer one takes the older's FromYear, so identical 2003, 2002 and 2001 end as one
// 2001 to 2003 entry.
void PivotReport::MergeYears(std::vector<YearEntry>& years, std::vector<std::vector<std::string>>& keys) {
    for (std::size_t k = years.size(); k-- > 1;) {
        YearEntry& older = years[k];
        YearEntry& newer = years[k - 1];
        if (older.ToYear + 1 != newer.FromYear) continue;
        if (older.Fitments.size() != newer.Fitments.size() || keys[k] != keys[k - 1]) continue;
        bool same = true;
        for (std::size_t f = 0; same && f < older.Fitments.size(); ++f)
            same = SameParts(older.Fitments[f], newer.Fitments[f]);
        if (!same) continue;
        newer.FromYear = older.FromYear;
        years.erase(years.begin() + static_cast<std::ptrdiff_t>(k));
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(k));
    }
}

void PivotReport::BuildRows() {
    // CellOf joins the parts of a cell with this separator.
    separator_ = definition_.GetPartSeparator();
    ClearFitmentIndex();
    lastEngine_ = nullptr;
    const int makeCount = static_cast<int>(makes_.size());
    int i = 0;
    // Every level is freed as soon as its rows are built, so the tree shrinks while the rows grow.
    for (auto make = makes_.begin(); make != makes_.end(); make = makes_.erase(make), ++i) {
        ModelList& models = make->second.Models;
        for (auto model = models.begin(); model != models.end(); model = models.erase(model)) {
            EngineList& engines = model->second.Engines;
            for (auto engine = engines.begin(); engine != engines.end(); engine = engines.erase(engine)) {
                std::vector<YearEntry>& years = engine->second.Years;
                // Fitments of each year in key order; the keys are kept for the year merge.
                std::vector<std::vector<std::string>> keys(years.size());
                for (std::size_t y = 0; y < years.size(); ++y) {
                    std::vector<FitmentEntry>& fitments = years[y].Fitments;
                    std::vector<std::pair<std::string, std::size_t>> order;
                    order.reserve(fitments.size());
                    for (std::size_t f = 0; f < fitments.size(); ++f)
                        order.emplace_back(FitmentKey(DecodeDescriptor(fitments[f].Descriptor)), f);
                    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
                        return CompareTextIgnoreCase(a.first, b.first) < 0;
                    });
                    std::vector<FitmentEntry> sorted;
                    sorted.reserve(fitments.size());
                    keys[y].reserve(fitments.size());
                    for (auto& [key, f] : order) {
                        sorted.push_back(std::move(fitments[f]));
                        keys[y].push_back(std::move(key));
                    }
                    fitments = std::move(sorted);
                }
                // Merging needs the keys in the same sorted order as the fitments, which the loop
                // above keeps.
                if (definition_.CombineYears) MergeYears(years, keys);
                for (YearEntry& year : years) {
                    for (const FitmentEntry& fitment : year.Fitments)
                        AddRow(make->first, model->first, year, fitment);
                    // Frees each year's fitments as soon as its rows exist.
                    std::vector<FitmentEntry>().swap(year.Fitments);
                }
            }
        }
        // The callback's result is ignored here, so building rows cannot be cancelled.
        if (progress_) progress_(ProgressPercent(i, makeCount));
    }
}

void PivotReport::AddRow(TextId make, TextId model, const YearEntry& year, const FitmentEntry& fitment) {
    // Parts in cell order: those without footnotes first, in part-number order, then the
    // footnoted ones grouped by their footnote text.
    struct Ordered {
        std::string key;
        const PartEntry* part;
    };
    std::vector<Ordered> parts;
    parts.reserve(fitment.PartCount());
    for (std::size_t i = 0; i < fitment.PartCount(); ++i) {
        const PartEntry& p = fitment.Part(i);
        std::string key;
        const PartExtras extras = DecodeExtras(p.Extras);
        if (!extras.Footnotes.empty()) {
            // Footnoted parts get "~" and the first 9 footnote characters, padded with blanks; '~'
            // sorts after the ten blanks of the other parts. Parts are grouped by those 9
            // characters only.
            std::string fn = FootnotesText(extras).substr(0, 9);
            fn.resize(9, ' ');
            key = "~" + fn;
        } else {
            key.assign(10, ' ');
        }
        key += PartSortKey(Text(p.PartNumber));
        parts.push_back({std::move(key), &p});
    }
    std::stable_sort(parts.begin(), parts.end(),
                     [](const Ordered& a, const Ordered& b) { return CompareTextAscii(a.key, b.key) < 0; });

    RowRecord row;
    row.Make = make;
    row.Model = model;
    row.Descriptor = fitment.Descriptor;
    row.FromYear = year.FromYear;
    row.ToYear = year.ToYear;
    row.FirstPart = static_cast<std::uint32_t>(rowParts_.size());
    // FirstPart is 32-bit, so the total number of parts is checked before any part is added.
    if (rowParts_.size() + parts.size() > std::numeric_limits<std::uint32_t>::max())
        throw PivotReportError("The pivot report has too many parts.");
    for (const Ordered& o : parts) {
        rowParts_.push_back(*o.part);
        // Counts colliding parts, not rows.
        if (o.part->Collision) ++collisionCount_;
    }
    rows_.push_back(row);
}

std::string PivotReport::YearText(int fromYear, int toYear) const {
    // Ranges are written later year first. 2001 to 2005 gives "2005-01", or "2005-2001" with
    // FourDigitYearRange.
    if (fromYear == toYear) return std::to_string(fromYear);
    std::string text = std::to_string(toYear) + "-";
    const std::string from = std::to_string(fromYear);
    if (definition_.FourDigitYearRange)
        text += from;
    else if (from.size() > 2)
        text += from.substr(2, 2);
    return text;
}

std::string PivotReport::CellOf(std::size_t rowIndex, int index) const {
    if (index < 0 || index >= HeadingCount())
        throw std::out_of_range("Pivot report cell out of bounds (" + std::to_string(index) + ")");
    const RowRecord& row = rows_[rowIndex];
    // A part cell joins, in the order AddRow gave, each part of that column as part number,
    // quantity text and footnotes written together without separators.
    if (index >= firstPartCell_) {
        const int column = index - firstPartCell_;
        std::string cell;
        const std::size_t count = RowPartCount(rowIndex);
        for (std::size_t i = 0; i < count; ++i) {
            const PartEntry& p = rowParts_[row.FirstPart + i];
            if (p.ColumnIndex != column) continue;
            const PartExtras extras = DecodeExtras(p.Extras);
            std::string text(Text(p.PartNumber));
            text += Text(extras.QtyText);
            text += FootnotesText(extras);
            cell = JoinNonEmpty(cell, text, separator_);
        }
        return cell;
    }
    const FitmentTexts d = DecodeDescriptor(row.Descriptor);
    // leading_ maps a leading cell index to what it shows; Notes falls through to the code below.
    switch (static_cast<Lead>(leading_[static_cast<std::size_t>(index)])) {
        case Lead::Make:
            return std::string(Text(row.Make));
        case Lead::Model:
            return std::string(Text(row.Model));
        case Lead::Years:
            return YearText(row.FromYear, row.ToYear);
        case Lead::Engine:
            return std::string(Text(d.Engine));
        case Lead::SubModel:
            return std::string(Text(d.SubModel));
        case Lead::BodyType:
            return std::string(Text(d.BodyType));
        case Lead::Region:
            return std::string(Text(d.Region));
        case Lead::Position:
            return std::string(Text(d.Position));
        case Lead::PartType:
            return std::string(Text(d.PartType));
        case Lead::MfrLabel:
            return std::string(Text(d.MfrLabel));
        case Lead::AssetName:
            return std::string(Text(d.AssetName));
        case Lead::Notes:
            break;
    }
    // Notes hold the sub model, body type and region that are not shown in their own cells,
    // followed by the item texts, with blank items skipped and texts joined by "; ".
    std::string notes = definition_.SeparateSubModel ? std::string() : std::string(Text(d.SubModel));
    if (!definition_.SeparateBodyType) notes = AppendNonBlank(notes, Text(d.BodyType), "; ");
    if (!definition_.SeparateRegion) notes = AppendNonBlank(notes, Text(d.Region), "; ");
    std::string items;
    for (const auto& [text, kind] : d.Items) {
        const std::string_view trimmed = TrimBlanks(Text(text));
        if (!trimmed.empty()) items = JoinNonEmpty(items, trimmed, "; ");
    }
    if (!items.empty()) notes = JoinNonEmpty(notes, items, "; ");
    return notes;
}

std::vector<int> PivotReport::CollisionCellsOf(std::size_t rowIndex) const {
    std::vector<int> cells;
    const RowRecord& row = rows_[rowIndex];
    const std::size_t count = RowPartCount(rowIndex);
    for (std::size_t i = 0; i < count; ++i) {
        const PartEntry& p = rowParts_[row.FirstPart + i];
        // One entry per colliding part, so a cell can appear more than once.
        if (p.Collision) cells.push_back(firstPartCell_ + p.ColumnIndex);
    }
    return cells;
}

}  // namespace orrindale
