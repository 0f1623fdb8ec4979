// A pivot definition file's bytes through the definition loader; a loaded definition must save to
// a text that loads back to the same definition. Then the pivot report of that definition over
// the demo file and databases, every cell of it, and its footnote table.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "core/aces/data_provider.h"
#include "core/refdb/data_mod_main.h"
#include "core/reports/document_class.h"
#include "core/reports/pivot_report.h"
#include "core/reports/report_grid_source.h"
#include "core/view/view_controller.h"
#include "fuzz_support.h"

namespace {

using namespace orrindale;

struct Context {
    DataModMain dataModule;
    DataProvider provider{&dataModule};
    std::unique_ptr<ViewController> controller;
    Context() {
        dataModule.OpenVCdb(fuzz::BuildPath("demo/vcdb.mdb"));
        dataModule.OpenPCdb(fuzz::BuildPath("demo/pcdb.mdb"));
        provider.Load(fuzz::SourcePath("demo/sample.xml"));
        controller = std::make_unique<ViewController>(provider, dataModule);
    }
};

void CheckRoundTrip(const DocumentClass& doc) {
    const std::string text = doc.ToJsonText();
    const std::string file =
        fuzz::WriteScratchFile("saved.pdef", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    DocumentClass reloaded;
    try {
        reloaded.LoadFromFile(file);
    } catch (const InvalidDocFileError&) {
        fuzz::Crash("a saved definition does not load");
    }
    if (reloaded.ToJsonText() != text) fuzz::Crash("a saved definition loads with other values");
}

void RunReport(Context& context, const std::string& file) {
    std::unique_ptr<PivotReport> report;
    try {
        report = std::make_unique<PivotReport>(*context.controller, file);
    } catch (const PivotReportError&) {
        return;  // more report columns than a report can have
    }
    report->Execute();
    PivotReportGridSource grid(*report);
    for (int col : grid.VisibleColumns()) grid.Heading(col);
    for (int row = 0; row < grid.RowCount(); ++row) {
        grid.RowIsRed(row);
        for (int col : grid.VisibleColumns()) {
            grid.CellText(row, col);
            grid.CellIsYellow(row, col);
        }
    }
    report->GetFootnoteTable();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Context* context = new Context();
    const std::string file = fuzz::WriteScratchFile("input.pdef", data, size);
    DocumentClass doc;
    try {
        doc.LoadFromFile(file);
    } catch (const InvalidDocFileError&) {
        return 0;  // not JSON, not an object, or another class identifier
    } catch (const std::exception& e) {
        fuzz::Crash(std::string("LoadFromFile threw an undocumented exception: ") + e.what());
    }
    try {
        doc.GetFootnoteTable();
        doc.GetPartSeparator();
        for (const PartColumn& column : doc.PartColumns) {
            column.GetParamsText();
            column.BrandMatches("");
            column.BrandMatches("ABCD");
            for (int kind = 0; kind < 4; ++kind) {
                column.List(kind).MatchSelector("Front Brake Pad");
                column.List(kind).FindSelector("");
                PartSelectorList sorted(kind);
                sorted.Assign(column.List(kind));
                sorted.SortByName();
            }
        }
        CheckRoundTrip(doc);
        RunReport(*context, file);
    } catch (const std::exception& e) {
        fuzz::Crash(std::string("undocumented exception: ") + e.what());
    }
    return 0;
}
