/*
 * Compares two ACES files and prints how many applications were added, removed, changed and
 * unchanged, optionally writing the differing rows decoded to OUT. Both files load into
 * DataProviders that share one ReferenceDatabases. FileComparison computes the counts from the two
 * providers. Only when OUT is given are the databases opened and a ViewController built per file,
 * and ComparisonGridSource then merges them into one grid for ExportAppGrid.
 */
#include "cli.h"
#include "core/compare/comparison_grid_source.h"
#include "core/compare/file_comparison.h"
#include "core/export/export_app_grid.h"
#include "core/export/output_format.h"
#include "core/settings/app_settings.h"
#include "view_setup.h"

namespace orrindale::cli {

namespace {

void ReportLoad(const DataProvider& file, std::ostream& err) {
    for (const auto& line : file.Errors())
        err << "orrindale-cli: " << file.FileName() << ": " << line << '\n';
}

}  // namespace

int RunCompare(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("compare"));
    const auto& positional = args.Positional();
    if (positional.size() < 2 || positional.size() > 3)
        throw UsageError("compare needs an OLD and a NEW file, and optionally an OUT file");
    const int layout = ParseLayout(args.Value("layout"));
    // Without OUT the format is never used, so the Workbook value only fills the variable.
    std::string outName = positional.size() == 3 ? positional[2] : std::string();
    const OutputFormat format = outName.empty() ? OutputFormat::Workbook : OutputFormatForFileName(outName);

    // The databases are needed only to decode the rows written to OUT; they are opened first so
    // that a wrong database is reported before two large files are read.
    ReferenceDatabases databases;
    if (!outName.empty()) {
        std::string vcdb = args.Value("vcdb"), pcdb = args.Value("pcdb"), qdb = args.Value("qdb");
        // The settings file is read only when --vcdb or --pcdb is missing. The Qdb is taken from
        // it only when --qdb was not given at all, so an explicit empty --qdb keeps the Qdb
        // closed.
        if (vcdb.empty() || pcdb.empty()) {
            AppSettings settings;
            if (vcdb.empty()) vcdb = settings.VehicleDatabase();
            if (pcdb.empty()) pcdb = settings.PartTypeDatabase();
            if (!args.Has("qdb")) qdb = settings.QualifierDatabase();
        }
        if (vcdb.empty()) throw UsageError("no VCdb: give --vcdb FILE (none is remembered in the settings)");
        if (pcdb.empty()) throw UsageError("no PCdb: give --pcdb FILE (none is remembered in the settings)");
        databases.OpenVCdb(vcdb);
        databases.OpenPCdb(pcdb);
        if (!qdb.empty()) databases.OpenQdb(qdb);
    }

    // Both providers point at the same databases object, which stays unopened when there is no
    // OUT.
    DataProvider oldFile(&databases), newFile(&databases);
    oldFile.SetIncludeOnlyApps(args.Flag("apps-only"));
    newFile.SetIncludeOnlyApps(args.Flag("apps-only"));
    oldFile.Load(positional[0]);
    ReportLoad(oldFile, err);
    newFile.Load(positional[1]);
    ReportLoad(newFile, err);

    FileComparison comparison(oldFile, newFile);
    const ComparisonCounts& c = comparison.Counts();

    if (args.Flag("json")) {
        out << "{\"added\": " << c.Added << ", \"removed\": " << c.Removed << ", \"changed\": " << c.Changed
            << ", \"unchanged\": " << c.Unchanged << "}\n";
    } else {
        out << "Added: " << c.Added << "\nRemoved: " << c.Removed << "\nChanged: " << c.Changed
            << "\nUnchanged: " << c.Unchanged << '\n';
    }
    // Without OUT the work ends after the counts, and no view is built.
    if (outName.empty()) return 0;

    ViewController oldView(oldFile, databases, layout);
    ViewController newView(newFile, databases, layout);
    ComparisonGridSource grid(comparison, oldFile, oldView, newFile, newView);
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(format);
    exporter.SetDocumentTitle(newFile.DocumentTitle());
    exporter.Write(outName);
    return 0;
}

}  // namespace orrindale::cli
