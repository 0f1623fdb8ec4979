// A pivot definition file's bytes through the definition loader; a loaded definition must save to
// a text that loads back to the same definition. Then the pivot report of that definition over
// the demo file and databases, every cell of it, and its footnote table.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "core/aces/data_provider.h"
#include "core/refdb/reference_databases.h"
#include "core/reports/pivot_definition.h"
#include "core/reports/pivot_report.h"
#include "core/reports/report_grid_source.h"
#include "core/view/view_controller.h"
#include "fuzz_support.h"

namespace {

using namespace orrindale;

// Built once per process by the static pointer below, which is never deleted, so the demo
// databases and sample file are opened and loaded only once. controller is declared after the two
// members it is built over, so it is destroyed before them.
struct Context {
    ReferenceDatabases databases;
    DataProvider provider{&databases};
    std::unique_ptr<ViewController> controller;
    Context() {
        databases.OpenVCdb(fuzz::BuildPath("demo/vcdb.mdb"));
        databases.OpenPCdb(fuzz::BuildPath("demo/pcdb.mdb"));
        provider.Load(fuzz::SourcePath("demo/sample.xml"));
        controller = std::make_unique<ViewController>(provider, databases);
    }
};

// ToJsonText is the comparison: the saved text is written to a scratch file and loaded into a
// fresh definition, whose own text must be identical. A field dropped or altered on the way
// therefore shows as a differing text. Exceptions other than InvalidPivotDefinitionError pass up
// to the caller's catch, which crashes.
void CheckRoundTrip(const PivotDefinition& doc) {
    const std::string text = doc.ToJsonText();
    const std::string file =
        fuzz::WriteScratchFile("saved.pdef", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    PivotDefinition reloaded;
    try {
        reloaded.LoadFromFile(file);
    } catch (const InvalidPivotDefinitionError&) {
        fuzz::Crash("a saved definition does not load");
    }
    if (reloaded.ToJsonText() != text) fuzz::Crash("a saved definition loads with other values");
}

// The report reads the input file again through the shared controller. Only PivotReportError is an
// accepted refusal; anything else thrown while building or reading the grid reaches the caller and
// counts as a crash.
void RunReport(Context& context, const std::string& file) {
    std::unique_ptr<PivotReport> report;
    try {
        report = std::make_unique<PivotReport>(*context.controller, file);
    } catch (const PivotReportError&) {
        return;  // more report columns than a report can have
    }
    report->Build();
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
    PivotDefinition doc;
    try {
        doc.LoadFromFile(file);
    } catch (const InvalidPivotDefinitionError&) {
        return 0;  // not JSON, not an object, or another class identifier
    } catch (const std::exception& e) {
        fuzz::Crash(std::string("LoadFromFile threw an exception of an unexpected type: ") + e.what());
    }
    // Once a definition has loaded, nothing below may throw any std::exception.
    try {
        doc.GetFootnoteTable();
        doc.GetPartSeparator();
        for (const PartColumn& column : doc.PartColumns) {
            column.GetParamsText();
            column.BrandMatches("");
            column.BrandMatches("ABCD");
            // Each of the four list kinds is matched and searched, including an empty name.
            // Sorting is done on a separate list assigned from column.List(kind), since column is
            // const and doc must reach CheckRoundTrip as it was loaded.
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
        fuzz::Crash(std::string("exception of an unexpected type: ") + e.what());
    }
    return 0;
}
