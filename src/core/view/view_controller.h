#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/aces/data_provider.h"
#include "core/util/sorted_list.h"
#include "core/view/view_config.h"

namespace orrindale {

class ReferenceDatabases;

// The columns a search or export looks at, indexed by column number (index 0 is not read).
using SelectedCols = std::vector<bool>;

// One display row built from a record: cell n is the text of column n; cell 0 is a sink for
// values the layout does not show.
class ViewRow {
  public:
    // A note (1) or attribute (2) part of the row, recorded in the report layout.
    struct Part {
        std::string text;
        int splitKind;
    };

    ViewRow(const ViewConfig& config, ReferenceDatabases& databases, const DataProvider& provider);

    void Clear();
    // Fills cells from the record; onlyCol 0 builds every column, otherwise only the items that
    // can fill column onlyCol are decoded.
    void BuildRow(const AppObject& app, int onlyCol);
    // Fills only the cells of the columns in mask (every column when mask is null).
    void BuildRowFor(const AppObject& app, const ColumnSet* mask);
    // Empties the cells of the columns in mask and forgets the complete row.
    void ClearColumns(const ColumnSet& mask);

    const std::string& GetCell(int col) const { return cells_.at(static_cast<std::size_t>(col)); }
    void SetCellText(int col, std::string text) {
        cells_.at(static_cast<std::size_t>(col)) = std::move(text);
    }
    void SetCell(ElementKind code, std::string_view text);
    void AppendCell(ElementKind code, std::string_view text);

    const std::vector<Part>& Items() const { return items_; }
    const AppObject* App() const { return app_; }
    void SetApp(const AppObject* app) { app_ = app; }
    void SetDefaultBrand(std::string brand) { defaultBrand_ = std::move(brand); }
    // Records of second are read through it (its texts and header brand) instead of the
    // row's own provider.
    void SetSecondFile(const DataProvider* second) { second_ = second; }
    // Fills the configuration's extra column, if any.
    void SetExtraText(const std::function<std::string(const AppObject&)>* text) { extraText_ = text; }
    int CellCount() const { return static_cast<int>(cells_.size()); }

  private:
    void WriteEngine(const class LookupEngine& engine);
    void WriteTransmission(const class LookupTrans& trans);
    void WriteElecControlled(const class LookupGeneric& value);

    const ViewConfig& config_;
    ReferenceDatabases& databases_;
    const DataProvider& provider_;
    const DataProvider* second_ = nullptr;
    const std::function<std::string(const AppObject&)>* extraText_ = nullptr;
    std::vector<std::string> cells_;
    std::string defaultBrand_;
    const AppObject* app_ = nullptr;
    std::vector<Part> items_;
};

// The one object through which cells, headings, distinct values, notes and find are read. It
// owns the layout and a single reusable row, and supplies the provider's sort and filter tests.
class ViewController {
  public:
    ViewController(DataProvider& provider, ReferenceDatabases& databases,
                   int viewMode = ViewConfig::kStandard);
    ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    int ColumnCount() const { return config_.ColumnCount(); }
    int RowCount() const { return provider_.Count(); }
    int ViewMode() const { return config_.ViewMode(); }
    std::string GetColumnHeading(int col) const { return config_.GetColumnName(col); }
    const std::vector<std::string>& ColumnHeadings() const { return config_.ColumnNames(); }
    int ColumnOfElement(ElementKind code) const { return config_.ColumnOfElement(code); }
    const ViewConfig& Config() const { return config_; }
    ReferenceDatabases& Databases() const { return databases_; }

    // Rows may hold records of a second file (a comparison shown in this file's grid): those are
    // read through it. nullptr: only the provider's own records.
    void SetSecondFile(const DataProvider* second);
    // Adds a column of the program's own after the layout's, headed heading, whose cell of a
    // record is text (record); it stays through changes of view mode. An empty heading removes it.
    void SetExtraColumn(const std::string& heading, std::function<std::string(const AppObject&)> text);

    // The complete row of record row (0-based, current order); built once for consecutive calls.
    const ViewRow& GetRow(int row);
    // The complete row of a record; built once for consecutive calls with the same record.
    const ViewRow& GetAppRow(const AppObject& app);
    std::string GetCellText(int row, int col) { return GetRow(row).GetCell(col); }
    // One column of a record, decoding only what that column needs.
    std::string GetAppCellText(const AppObject& app, int col);

    // Whether any row current at the first call has text in col; kept until ResetColumnData.
    bool ColumnHasData(int col);
    void ResetColumnData();

    // Sorted distinct texts of a column over the current rows, "-- Empty --" for empty cells;
    // texts differing only in letter case are one entry, the first one met.
    std::vector<std::string> GetDistinctValues(int col);
    std::vector<std::string> GetDistinctElementValues(ElementKind code) {
        return GetDistinctValues(ColumnOfElement(code));
    }
    // Sorted distinct note parts over the current rows (report layout).
    std::vector<std::string> GetNotes();

    // Searches from record index row on for a cell of the selected columns containing text
    // (letter case ignored). On a match: foundCol is the column, row the record index + 1.
    bool FindNext(std::string_view text, const SelectedCols& cols, int& foundCol, int& row);
    // The same backwards: from record index row towards the first record; within a record the
    // columns are still tested from left to right.
    bool FindPrevious(std::string_view text, const SelectedCols& cols, int& foundCol, int& row);

    // The sort comparison over the provider's sort columns.
    int CompareApps(const AppObject& a, const AppObject& b);
    // Orders rows by the provider's sort columns, computing each record's keys once; rows with
    // equal keys keep their order. Gives the same order as CompareApps.
    void SortRows(std::vector<const AppObject*>& rows);
    // The filter test: the cell contains value (letter case ignored), or is empty and value is
    // "-- Empty --".
    bool MatchesFilter(const AppObject& app, int col, const std::string& value);

    // Rebuilds the layout in mode; the column-data flags of each mode stay.
    const ViewRow& SetViewMode(int mode);
    void SetRemovePositionNA(bool value);

    char GetRowAction(int row) const { return provider_.GetRecord(row).Action(); }
    std::string GetFingerprint(int row) const {
        const AppObject& record = provider_.GetRecord(row);
        return record.Fingerprint(FileOf(record).Pool());
    }
    // The file a record of the rows belongs to: the provider, or the second file.
    const DataProvider& FileOf(const AppObject& record) const {
        return second_ && second_->Owns(record) ? *second_ : provider_;
    }
    bool HasRef() const;

    // Called every 50 records of a whole-column scan, so a window can repaint.
    void SetProcessMessages(std::function<void()> processMessages) {
        processMessages_ = std::move(processMessages);
    }

    // The sort key of one cell text for a column (what CompareApps compares).
    std::string SortKey(int col, std::string text) const;

  private:
    // The first selected column (from the left) of record index row whose cell contains needle
    // (already folded); 0 when none does.
    int FindInRow(int row, const std::string& needle, const SelectedCols& cols);

    DataProvider& provider_;
    ReferenceDatabases& databases_;
    std::function<void()> processMessages_;
    ViewConfig config_;
    std::unique_ptr<ViewRow> row_;
    const DataProvider* second_ = nullptr;
    std::function<std::string(const AppObject&)> extraText_;
    std::array<std::vector<bool>, 3> columnData_;
};

}  // namespace orrindale
