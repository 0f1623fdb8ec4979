/*
 * Turns application records into grid text and answers the grid's sort, filter, find and
 * per-column queries. ViewRow renders one record into cells indexed by ViewConfig column, with
 * cell 0 catching codes that have no column, and decodes ids through the reference databases. It
 * caches the last fully built record by address, and a partial build drops that cache.
 * ViewController owns the ViewConfig and a ViewRow, registers compare, sort and match callbacks on
 * the provider for its lifetime, and recreates the row whenever the layout changes. Sorting builds
 * each record once and then orders rows by integer ranks rather than by strings.
 */
#include "core/view/view_controller.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <unordered_map>

#include "core/aces/qualifier_text.h"
#include "core/refdb/lookup_value.h"
#include "core/refdb/reference_databases.h"
#include "core/util/text_compare.h"
#include "core/util/text_util.h"

namespace orrindale {

namespace {

// Stands for an empty cell in distinct-value lists; MatchesFilter maps it back to an empty cell.
constexpr std::string_view kEmptyValue = "-- Empty --";

std::string ActionText(char action) {
    // A record without an action shows an empty cell, not a one-character text holding NUL.
    return action ? std::string(1, action) : std::string();
}

bool ContainsFolded(std::string_view text, const std::string& foldedNeedle) {
    // An empty needle matches nothing, not everything.
    if (foldedNeedle.empty()) return false;
    // Only the text is folded here; callers fold the needle once per search.
    return FoldCase(text).find(foldedNeedle) != std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ViewRow

ViewRow::ViewRow(const ViewConfig& config, ReferenceDatabases& databases, const DataProvider& provider)
    : config_(config),
      databases_(databases),
      provider_(provider),
      cells_(static_cast<std::size_t>(config.ColumnCount() + 1)) {}

// Also drops the cached record, so the next GetAppRow rebuilds.
void ViewRow::Clear() {
    for (auto& cell : cells_) cell.clear();
    app_ = nullptr;
    items_.clear();
}

void ViewRow::SetCell(ElementKind code, std::string_view text) {
    const ElementPlacement& item = config_.Item(code);
    // Codes without a column write cell 0, the sink that nothing shows.
    std::string& cell = cells_[static_cast<std::size_t>(item.Column)];
    // Replaces the cell, so the last SetCell for a column wins.
    cell.assign(item.Prefix).append(text).append(item.Suffix);
}

void ViewRow::AppendCell(ElementKind code, std::string_view text) {
    const ElementPlacement& item = config_.Item(code);
    std::string piece;
    piece.reserve(item.Prefix.size() + text.size() + item.Suffix.size());
    piece.append(item.Prefix).append(text).append(item.Suffix);
    std::string& cell = cells_[static_cast<std::size_t>(item.Column)];
    // Values for one column accumulate, joined with "; " through JoinNonEmpty.
    cell = JoinNonEmpty(cell, piece, "; ");
    // Report layout only: each "; " piece of a note (kind 1) or attribute (kind 2) is kept as a
    // trimmed Part, and GetNotes collects the kind-1 ones.
    if (config_.SplitParts() && (item.SplitKind == 1 || item.SplitKind == 2)) {
        for (const std::string& part : SplitText("; ", piece))
            items_.push_back(Part{std::string(TrimBlanks(part)), item.SplitKind});
    }
}

void ViewRow::WriteEngine(const LookupEngine& engine) {
    // The separate layout spreads the engine over five columns; other layouts show one text.
    if (config_.ViewMode() == ViewConfig::kSeparate) {
        SetCell(92, engine.Liter());
        SetCell(93, engine.CC());
        SetCell(94, engine.CID());
        SetCell(95, engine.GetBlockText());
        SetCell(96, engine.Cylinders());
    } else {
        SetCell(ek::EngineBase, engine.GetText());
    }
}

void ViewRow::WriteTransmission(const LookupTrans& trans) {
    if (config_.ViewMode() == ViewConfig::kSeparate) {
        SetCell(83, trans.NumSpeeds());
        SetCell(80, trans.ControlTypeName());
        SetCell(84, trans.TypeName());
    } else {
        // Appended, not set, so several transmission items share one cell.
        AppendCell(ek::TransmissionBase, trans.GetText());
    }
}

void ViewRow::WriteElecControlled(const LookupGeneric& value) {
    std::string text = value.GetText();
    // Outside the separate layout, Y and N become phrases in the shared attribute column; other
    // values keep their lookup text.
    if (config_.ViewMode() != ViewConfig::kSeparate) {
        if (value.Name() == "Y")
            text = "w/Electronic Trans.";
        else if (value.Name() == "N")
            text = "w/o Electronic Trans.";
    }
    AppendCell(ek::TransElecControlled, text);
}

void ViewRow::ClearColumns(const ColumnSet& mask) {
    for (std::size_t col = 0; col < cells_.size(); ++col)
        if (mask.test(col)) cells_[col].clear();
    // A partial rebuild leaves other cells stale, so the cached record is dropped.
    app_ = nullptr;
    items_.clear();
}

void ViewRow::BuildRow(const AppObject& app, int onlyCol) {
    if (onlyCol == 0) {
        BuildRowFor(app, nullptr);
        return;
    }
    ColumnSet mask;
    // A one-column mask, so only items that can reach column onlyCol are decoded.
    mask.set(static_cast<std::size_t>(onlyCol));
    BuildRowFor(app, &mask);
}

void ViewRow::BuildRowFor(const AppObject& app, const ColumnSet* mask) {
    // Brand, action and ref are written whatever the columns; when only some columns are built,
    // only their cells will be read.
    auto wanted = [&](ElementKind code) {
        // With no mask every code is wanted; otherwise only codes whose column bit is in the mask.
        return !mask || mask->test(static_cast<std::size_t>(config_.ColumnOfElement(code)));
    };
    // A record of the second file is read through that file, header brand included.
    const bool ownRecord = !second_ || !second_->Owns(app);
    const DataProvider& file = ownRecord ? provider_ : *second_;
    const std::string& defaultBrand = ownRecord ? defaultBrand_ : second_->HeaderBrand();
    // The default brand is written first, so a brand item of the record replaces it through
    // SetCell below.
    if (!defaultBrand.empty() && wanted(ek::BrandAAIAID)) SetCell(ek::BrandAAIAID, defaultBrand);
    if (wanted(ek::Action)) SetCell(ek::Action, ActionText(app.Action()));
    if (wanted(ek::Ref)) SetCell(ek::Ref, file.Text(app.Ref()));
    if (const int extra = config_.ExtraColumn();
        extra && extraText_ && (!mask || mask->test(static_cast<std::size_t>(extra))))
        cells_[static_cast<std::size_t>(extra)] = (*extraText_)(app);

    for (const AppItem& item : app) {
        ElementKind code = item.Code;
        // Codes beyond the element table have no placement and are ignored.
        if (code >= kElementCount) continue;
        // Decoding is skipped when none of the columns the code can fill is being built.
        if (mask && (config_.GetColumnSet(code) & *mask).none()) continue;
        // Items that land only in the hidden sink cell are never read: skip their decoding.
        if (config_.SinkOnly(code)) continue;
        std::int32_t id = item.Id();
        switch (code) {
            case ek::App:
            case ek::Asset:
                // Assets share the App column and show the plain decimal id.
                SetCell(ek::App, std::to_string(id));
                break;
            case ek::Qual: {
                // A qualifier without text of its own shows the Qdb's, with its parameters put in.
                std::vector<QualifierParam> params;
                bool hasText = false;
                // A qualifier's parameters and texts are the items right after it; the scan stops
                // at the first other code.
                for (const AppItem* next = &item + 1;
                     next != app.end() && (next->Code == ek::Param || next->Code == ek::Text); ++next) {
                    if (next->Code == ek::Param)
                        params.push_back(UnpackQualifierParam(file.Text(next->Value)));
                    else if (!TrimBlanks(file.Text(next->Value)).empty())
                        hasText = true;
                }
                // A nonblank Text item renders the qualifier itself in the Text case, so the
                // database text is used only when there is none.
                if (!hasText) {
                    const LookupGeneric& qualifier = databases_.LookupQualifier(id);
                    if (qualifier.Found()) AppendCell(ek::Qual, FillQualifierText(qualifier.Name(), params));
                }
                break;
            }
            // Parameters were already consumed by the preceding qualifier.
            case ek::Param:
                break;
            case ek::AssetName:
            case ek::AssetItemOrder:
            case ek::AssetItemRef:
            case ek::MfrLabel:  // ACES 5.0 gives one label per language
            case ek::NonDiagramAsset:
            case ek::Note:
                AppendCell(code, file.Text(item.Value));
                break;
            case ek::Text:
                // An empty text leaves the qualifier to the Qdb (above), and no separator behind.
                if (!TrimBlanks(file.Text(item.Value)).empty()) AppendCell(code, file.Text(item.Value));
                break;
            // One item fills three columns; under a mask only one may be wanted, and the others
            // are written but left unread.
            case ek::BaseVehicle: {
                const LookupBaseVehicle& b = databases_.LookupBaseVehicle(id);
                SetCell(ek::Years, b.GetYearText());
                SetCell(ek::Make, b.MakeName());
                SetCell(ek::Model, b.ModelName());
                break;
            }
            case ek::BrandAAIAID:
            case ek::SubBrandAAIAID:
            case ek::DisplayOrder:
            case ek::Part:
            case ek::Qty:
            case ek::Years:
            case ek::ProductionYears:
                SetCell(code, file.Text(item.Value));
                break;
            case ek::EquipmentBase: {
                const LookupEquipmentBase& e = databases_.LookupEquipmentBase(id);
                SetCell(ek::Mfr, e.MfrName());
                SetCell(ek::EquipmentModel, e.EquipmentModelName());
                // Appended only when present, so an empty type adds no separator.
                if (!e.VehicleTypeName().empty()) AppendCell(ek::VehicleType, e.VehicleTypeName());
                break;
            }
            case ek::EngineBoreStroke:
                AppendCell(code, databases_.LookupEngineBoreStroke(id).GetText());
                break;
            case ek::EngineBase:
                WriteEngine(databases_.LookupEngineBase(id));
                break;
            case ek::EngineBlock:
                WriteEngine(databases_.LookupEngineBlock(id));
                break;
            case ek::PartType:
                SetCell(ek::PartType, databases_.LookupPartType(id).GetText());
                break;
            case ek::Position:
                // Position id 1 leaves the cell empty when RemovePositionNA is set.
                if (id == 1 && config_.RemovePositionNA()) break;
                SetCell(ek::Position, databases_.LookupPosition(id).GetText());
                break;
            case ek::Region:
                AppendCell(ek::Region, databases_.LookupGeneric(ek::Region, id, 3).GetText());
                break;
            case ek::TransElecControlled:
                WriteElecControlled(databases_.LookupGeneric(ek::TransElecControlled, id, 1));
                break;
            case ek::TransmissionBase:
                WriteTransmission(databases_.LookupTransmission(id));
                break;
            case ek::Country:
                // No reference table holds countries: shown as the undecoded identifier.
                AppendCell(code, MissingValueText(id));
                break;
            default:
                // Every other code is looked up generically and appended, so repeated items of one
                // code share their column.
                AppendCell(code, databases_.LookupGeneric(code, id, 1).GetText());
                break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// ViewController

ViewController::ViewController(DataProvider& provider, ReferenceDatabases& databases, int viewMode)
    : provider_(provider), databases_(databases), config_(viewMode) {
    // The row holds references to config_, databases_ and provider_, which are initialized before
    // this body runs.
    row_ = std::make_unique<ViewRow>(config_, databases_, provider_);
    row_->SetExtraText(&extraText_);
    // The callbacks capture this, and the destructor clears them, so the provider cannot call into
    // a destroyed controller.
    provider_.SetCompareFunction(
        [this](const AppObject& a, const AppObject& b) { return CompareApps(a, b); });
    provider_.SetSortFunction([this](std::vector<const AppObject*>& rows) { SortRows(rows); });
    provider_.SetMatchFunction([this](const AppObject& app, int col, const std::string& value) {
        return MatchesFilter(app, col, value);
    });
}

ViewController::~ViewController() {
    provider_.SetCompareFunction(nullptr);
    provider_.SetSortFunction(nullptr);
    provider_.SetMatchFunction(nullptr);
}

const ViewRow& ViewController::GetRow(int row) {
    return GetAppRow(provider_.GetRecord(row));
}

const ViewRow& ViewController::GetAppRow(const AppObject& record) {
    // Cache hit by address: the same record object reuses the cells already built.
    if (row_->App() == &record) return *row_;
    row_->Clear();
    row_->SetDefaultBrand(provider_.HeaderBrand());
    row_->BuildRow(record, 0);
    // Marked only after a full build; partial builds never set it.
    row_->SetApp(&record);
    return *row_;
}

std::string ViewController::GetAppCellText(const AppObject& app, int col) {
    // Column 0, the sink, is accepted; anything past ColumnCount throws.
    if (col < 0 || col > ColumnCount())
        throw std::out_of_range("column " + std::to_string(col) + " does not exist");
    ColumnSet mask;
    mask.set(static_cast<std::size_t>(col));
    row_->SetDefaultBrand(provider_.HeaderBrand());
    // Only the wanted cell is cleared and rebuilt, and the cached full row is forgotten.
    row_->ClearColumns(mask);
    row_->BuildRowFor(app, &mask);
    return row_->GetCell(col);
}

void ViewController::ResetColumnData() {
    // One cache per view mode; a new load makes every one of them stale.
    for (auto& flags : columnData_) flags.clear();
    // Records of a new load may reuse the addresses of old ones: forget the cached row.
    row_->Clear();
}

bool ViewController::ColumnHasData(int col) {
    auto& flags = columnData_[static_cast<std::size_t>(ViewMode())];
    // Built on first use per mode: for each column, rows are scanned until one has text, so a
    // filled column is cheap and an empty one reads every row.
    if (flags.empty()) {
        flags.assign(static_cast<std::size_t>(ColumnCount() + 1), false);
        int rows = provider_.Count();
        for (int j = 1; j <= ColumnCount(); ++j) {
            for (int i = 0; i < rows; ++i) {
                if (!GetAppCellText(provider_.GetRecord(i), j).empty()) {
                    flags[static_cast<std::size_t>(j)] = true;
                    break;
                }
            }
        }
    }
    // Columns out of range report no data instead of throwing.
    return col >= 0 && col < static_cast<int>(flags.size()) && flags[static_cast<std::size_t>(col)];
}

std::vector<std::string> ViewController::GetDistinctValues(int col) {
    SortedList<> list;
    int rows = provider_.Count();
    for (int i = 0; i < rows; ++i) {
        // Runs the processMessages_ callback, when set, on rows 0, 50, 100 and so on.
        if (i % 50 == 0 && processMessages_) processMessages_();
        std::string text = GetAppCellText(provider_.GetRecord(i), col);
        // Empty cells are listed as kEmptyValue, so the empty case can be chosen as a filter.
        list.Add(text.empty() ? std::string(kEmptyValue) : std::move(text));
    }
    return list.Strings();
}

std::vector<std::string> ViewController::GetNotes() {
    SortedList<> list;
    int rows = provider_.Count();
    for (int i = 0; i < rows; ++i) {
        if (i % 50 == 0 && processMessages_) processMessages_();
        // Parts are recorded only in report mode, so in other modes this returns an empty list.
        for (const auto& part : GetRow(i).Items())
            if (part.splitKind == 1) list.Add(part.text);
    }
    return list.Strings();
}

int ViewController::FindInRow(int row, const std::string& needle, const SelectedCols& cols) {
    // cols is indexed by column number with entry 0 unused, and may be shorter than the layout.
    const int last = std::min<int>(ColumnCount(), static_cast<int>(cols.size()) - 1);
    for (int j = 1; j <= last; ++j) {
        // GetRow caches the row, so checking several columns builds it once.
        if (cols[static_cast<std::size_t>(j)] && ContainsFolded(GetRow(row).GetCell(j), needle)) return j;
    }
    return 0;
}

bool ViewController::FindNext(std::string_view text, const SelectedCols& cols, int& foundCol, int& row) {
    const std::string needle = FoldCase(text);
    const int rows = provider_.Count();
    // A negative row counts as 0; on a hit, foundCol is the first matching column and row is set
    // to r + 1.
    for (int r = std::max(row, 0); r < rows; ++r) {
        if (const int col = FindInRow(r, needle, cols)) {
            foundCol = col;
            row = r + 1;
            return true;
        }
    }
    return false;
}

bool ViewController::FindPrevious(std::string_view text, const SelectedCols& cols, int& foundCol, int& row) {
    const std::string needle = FoldCase(text);
    // Starts at row, clamped to the last record, and walks back; with no records the loop does not
    // run.
    for (int r = std::min(row, provider_.Count() - 1); r >= 0; --r) {
        if (const int col = FindInRow(r, needle, cols)) {
            foundCol = col;
            row = r + 1;
            return true;
        }
    }
    return false;
}

std::string ViewController::SortKey(int col, std::string text) const {
    if (col == ColumnOfElement(ek::Part)) {
        text = PartSortKey(text);
    } else if (col == ColumnOfElement(ek::App) && text.size() < 10) {
        // Zero-padding makes numeric ids compare by value: "42" becomes "0000000042" and sorts
        // before "100", which becomes "0000000100".
        text.insert(0, 10 - text.size(), '0');
    }
    // CompareTextAscii folds a..z only; folding once here lets keys compare as plain bytes.
    for (char& c : text) c = AsciiUpper(c);
    return text;
}

int ViewController::CompareApps(const AppObject& a, const AppObject& b) {
    for (const SortColumn& s : provider_.GetSortColumns()) {
        // Descending swaps the operands rather than negating the result.
        std::string x = GetAppCellText(s.Descending ? b : a, s.Column);
        std::string y = GetAppCellText(s.Descending ? a : b, s.Column);
        int c = CompareTextAscii(SortKey(s.Column, std::move(x)), SortKey(s.Column, std::move(y)));
        if (c != 0) return c;
    }
    return 0;
}

void ViewController::SortRows(std::vector<const AppObject*>& rows) {
    const SortColumns& sortCols = provider_.GetSortColumns();
    // No sort columns keeps file order; zero or one row needs no work.
    if (sortCols.empty() || rows.size() <= 1) return;
    const std::size_t n = rows.size();
    const std::size_t m = sortCols.size();

    // Each record is built once for all sort columns. A column's keys are reduced to ranks:
    // the distinct keys are sorted once, and rows then compare by small integers.
    ColumnSet mask;
    // One build per row fills every sort column at once.
    for (const SortColumn& s : sortCols) mask.set(static_cast<std::size_t>(s.Column));
    std::vector<std::unordered_map<std::string, std::uint32_t>> ids(m);
    std::vector<std::uint32_t> ranks(m * n);  // ranks[k * n + i], first the distinct-key id
    row_->SetDefaultBrand(provider_.HeaderBrand());
    for (std::size_t i = 0; i < n; ++i) {
        row_->ClearColumns(mask);
        row_->BuildRowFor(*rows[i], &mask);
        for (std::size_t k = 0; k < m; ++k) {
            int col = sortCols[k].Column;
            // A key seen for the first time gets the next id (0, 1, 2, ...); repeats reuse it.
            auto [it, added] = ids[k].try_emplace(SortKey(col, row_->GetCell(col)),
                                                  static_cast<std::uint32_t>(ids[k].size()));
            ranks[k * n + i] = it->second;
        }
    }
    std::vector<std::uint64_t> distinct(m);
    for (std::size_t k = 0; k < m; ++k) {
        std::vector<const std::string*> keys(ids[k].size());
        // Map nodes do not move, so these key pointers stay valid until the clear below.
        for (const auto& [key, id] : ids[k]) keys[id] = &key;
        std::vector<std::uint32_t> byKey(keys.size());
        std::iota(byKey.begin(), byKey.end(), 0u);
        std::sort(byKey.begin(), byKey.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return *keys[a] < *keys[b]; });
        std::vector<std::uint32_t> rankOfId(keys.size());
        for (std::uint32_t r = 0; r < byKey.size(); ++r) {
            std::uint32_t rank =
                sortCols[k].Descending ? static_cast<std::uint32_t>(byKey.size() - 1 - r) : r;
            rankOfId[byKey[r]] = rank;
        }
        // Replaces each row's first-seen id with its rank.
        for (std::size_t i = 0; i < n; ++i) ranks[k * n + i] = rankOfId[ranks[k * n + i]];
        distinct[k] = keys.size();
        ids[k].clear();
    }

    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    // When the ranks of all columns fit one 64-bit number, rows sort by that number alone.
    bool fits = true;
    unsigned __int128 product = 1;
    for (std::uint64_t d : distinct) {
        // The 128-bit product is checked after each factor, so the 64-bit limit is detected before
        // anything wraps.
        product *= d ? d : 1;
        if (product > std::numeric_limits<std::uint64_t>::max()) fits = false;
    }
    if (fits) {
        std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint64_t key = 0;
            for (std::size_t k = 0; k < m; ++k)
                key = key * (distinct[k] ? distinct[k] : 1) + ranks[k * n + i];
            keyed[i] = {key, static_cast<std::uint32_t>(i)};
        }
        std::sort(keyed.begin(), keyed.end());  // the row index breaks ties: equal rows keep their order
        for (std::size_t i = 0; i < n; ++i) order[i] = keyed[i].second;
    } else {
        // Fallback that compares rank vectors column by column; stable_sort keeps file order for
        // equal rows, as the packed path does.
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t x, std::uint32_t y) {
            for (std::size_t k = 0; k < m; ++k) {
                std::uint32_t a = ranks[k * n + x], b = ranks[k * n + y];
                if (a != b) return a < b;
            }
            return false;
        });
    }
    std::vector<const AppObject*> sorted(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = rows[order[i]];
    rows.swap(sorted);
}

bool ViewController::MatchesFilter(const AppObject& app, int col, const std::string& value) {
    std::string text = GetAppCellText(app, col);
    // kEmptyValue, as listed by GetDistinctValues, matches empty cells.
    if (text.empty() && value == kEmptyValue) return true;
    // Otherwise a substring test ignoring case; an empty value matches nothing.
    return ContainsFolded(text, FoldCase(value));
}

const ViewRow& ViewController::SetViewMode(int mode) {
    config_.SetViewMode(mode);
    // The row's cell count is fixed at construction from the column count, so a new layout needs a
    // new row, and the second file and extra text must be attached again.
    row_ = std::make_unique<ViewRow>(config_, databases_, provider_);
    row_->SetSecondFile(second_);
    row_->SetExtraText(&extraText_);
    return *row_;
}

void ViewController::SetSecondFile(const DataProvider* second) {
    second_ = second;
    row_->SetSecondFile(second);
    // Cached cells may have been read through the previous file.
    row_->Clear();
}

void ViewController::SetExtraColumn(const std::string& heading,
                                    std::function<std::string(const AppObject&)> text) {
    config_.SetExtraColumn(heading);
    extraText_ = std::move(text);
    // The column count changed, so the row is recreated through SetViewMode.
    SetViewMode(config_.ViewMode());
    // The column-data flags depend on the column list.
    ResetColumnData();
}

void ViewController::SetRemovePositionNA(bool value) {
    config_.SetRemovePositionNA(value);
    // Position text depends on this setting, so the cached row is rebuilt on next use.
    row_->Clear();
}

bool ViewController::HasRef() const {
    if (provider_.Count() == 0) return false;
    const AppObject& first = provider_.GetRecord(0);
    // Only the first record decides, read through the file that FileOf gives for it.
    return !TrimBlanks(FileOf(first).Text(first.Ref())).empty();
}

}  // namespace orrindale
