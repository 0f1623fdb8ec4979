/*
 * Runs the part-usage and pivot report commands. Each parses its arguments and opens the file
 * through OpenView, which opens the databases and applies filters and sort. It then prints the
 * provider's load errors to err and builds a report from the view controller. The report is
 * wrapped in a grid source and saved with ExportGrid. The pivot command also checks its definition
 * before the load and writes a footnote file beside the export. Both print a summary and return 0,
 * and mistakes in the options throw UsageError.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "cli.h"
#include "core/export/export_grid.h"
#include "core/reports/part_usage_report.h"
#include "core/reports/pivot_definition.h"
#include "core/reports/pivot_report.h"
#include "core/reports/report_grid_source.h"
#include "view_setup.h"

namespace orrindale::cli {

namespace {

// Reads a definition the way the report will, so that a wrong file is reported before a long
// load, with the file named.
void CheckDefinition(const std::string& fileName) {
    try {
        PivotDefinition definition;
        definition.LoadFromFile(fileName);
    } catch (const InvalidPivotDefinitionError& e) {
        throw std::runtime_error("\"" + fileName + "\": " + e.what());
    }
}

}  // namespace

// Keeps the folder, drops the extension and adds "_FN.txt": "out/pivot.xlsx" gives
// "out/pivot_FN.txt".
std::string FootnoteFileName(const std::string& reportFileName) {
    const std::filesystem::path path(reportFileName);
    return (path.parent_path() / (path.stem().string() + "_FN.txt")).string();
}

int RunPartUsage(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("part-usage"));
    if (args.Positional().size() != 2) throw UsageError("part-usage needs a FILE and an OUT file");
    auto session = OpenView(args, args.Positional()[0], err);
    for (const auto& line : session->provider.Errors()) err << "orrindale-cli: " << line << '\n';

    PartUsageReport report;
    report.AddRows(*session->controller);
    PartUsageGridSource grid(report);
    ExportGrid exporter(grid);
    exporter.Save(args.Positional()[1]);
    out << report.PartCount() << " part numbers\nSave Completed.\n";
    return 0;
}

int RunPivot(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("pivot"));
    if (args.Positional().size() != 2) throw UsageError("pivot needs a FILE and an OUT file");
    const std::string definition = args.Value("definition");
    if (definition.empty()) throw UsageError("pivot needs --definition R.pdef");
    CheckDefinition(definition);

    auto session = OpenView(args, args.Positional()[0], err);
    for (const auto& line : session->provider.Errors()) err << "orrindale-cli: " << line << '\n';

    std::unique_ptr<PivotReport> report;
    try {
        // The report reads the definition again; its errors are rethrown with the definition file
        // named, in the same form CheckDefinition uses.
        report = std::make_unique<PivotReport>(*session->controller, definition);
    } catch (const InvalidPivotDefinitionError& e) {
        throw std::runtime_error("\"" + definition + "\": " + e.what());
    }
    report->Build();
    PivotReportGridSource grid(*report);
    ExportGrid exporter(grid);
    exporter.SetProgressStep(100);
    exporter.Save(args.Positional()[1]);
    // The footnote name is taken from exporter.FileName() after the save, not from the OUT
    // argument.
    report->SaveFootnotes(FootnoteFileName(exporter.FileName()));
    out << report->RowCount() << " Rows (Unassigned: " << report->UnassignedCount()
        << "; Collisions: " << report->CollisionCount() << ")\nSave Completed.\n";
    return 0;
}

}  // namespace orrindale::cli
