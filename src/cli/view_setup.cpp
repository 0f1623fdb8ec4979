/*
 * Builds the ViewSession used by the view and report commands. ParseLayout turns --layout into a
 * layout number, and FindColumn resolves a column name to its 1-based number through the
 * controller's headings. OpenView opens the reference databases and loads the file, then creates
 * the ViewController. Only after that does it apply the filters and sort, because their column
 * names are looked up through the controller's headings.
 */
#include "view_setup.h"

#include "core/settings/app_settings.h"
#include "core/util/text_compare.h"
#include "core/util/text_util.h"

namespace orrindale::cli {

int ParseLayout(const std::string& name) {
    // An empty name, meaning no --layout was given, selects the standard layout.
    if (name.empty() || SameTextAscii(name, "standard")) return ViewConfig::kStandard;
    if (SameTextAscii(name, "separate")) return ViewConfig::kSeparate;
    if (SameTextAscii(name, "report")) return ViewConfig::kReport;
    throw UsageError("unknown layout \"" + name + "\" (standard, separate or report)");
}

int FindColumn(const ViewController& controller, const std::string& name) {
    std::string trimmed(TrimBlanks(name));
    for (int col = 1; col <= controller.ColumnCount(); ++col)
        if (SameTextIgnoreCase(controller.GetColumnHeading(col), trimmed)) return col;
    std::string valid;
    // Joins every heading with ", " so the error lists all the choices.
    for (const auto& heading : controller.ColumnHeadings()) valid += (valid.empty() ? "" : ", ") + heading;
    throw UsageError("unknown column \"" + trimmed + "\"; the columns are: " + valid);
}

std::unique_ptr<ViewSession> OpenView(const Args& args, const std::string& file, std::ostream& err) {
    auto session = std::make_unique<ViewSession>();
    int layout = ParseLayout(args.Value("layout"));

    std::string vcdb = args.Value("vcdb"), pcdb = args.Value("pcdb"), qdb = args.Value("qdb");
    // The settings are read only when the VCdb or PCdb path is missing. The Qdb then also comes
    // from the settings unless --qdb was given, so --qdb "" keeps it closed. When both paths are
    // given, no Qdb is taken from the settings.
    if (vcdb.empty() || pcdb.empty()) {
        AppSettings settings;
        if (!settings.LoadMessage().empty()) err << "orrindale-cli: " << settings.LoadMessage() << '\n';
        if (vcdb.empty()) vcdb = settings.VehicleDatabase();
        if (pcdb.empty()) pcdb = settings.PartTypeDatabase();
        if (!args.Has("qdb")) qdb = settings.QualifierDatabase();
    }
    if (vcdb.empty()) throw UsageError("no VCdb: give --vcdb FILE (none is remembered in the settings)");
    if (pcdb.empty()) throw UsageError("no PCdb: give --pcdb FILE (none is remembered in the settings)");
    session->databases.OpenVCdb(vcdb);
    session->databases.OpenPCdb(pcdb);
    if (!qdb.empty()) session->databases.OpenQdb(qdb);

    session->provider.SetIncludeOnlyApps(args.Flag("apps-only"));
    session->provider.Load(file);
    session->controller = std::make_unique<ViewController>(session->provider, session->databases, layout);
    ViewController& controller = *session->controller;

    for (const std::string& filter : args.Values("filter")) {
        auto eq = filter.find('=');
        if (eq == std::string::npos) throw UsageError("a filter is \"Column=Value\", not \"" + filter + "\"");
        int col = FindColumn(controller, filter.substr(0, eq));
        // Each --filter adds one condition to the provider's filter and switches the filter on.
        session->provider.GetFilter().AddCondition(col, filter.substr(eq + 1));
        session->provider.GetFilter().SetActive(true);
    }

    if (args.Has("sort")) {
        SortColumns columns;
        // A trailing '-' sorts that column descending, so "Make,Model-" sorts by Make ascending,
        // then Model descending; empty entries as in "Make,,Model" are skipped.
        for (std::string name : SplitText(",", args.Value("sort"))) {
            name = std::string(TrimBlanks(name));
            if (name.empty()) continue;
            bool descending = name.back() == '-';
            if (descending) name.pop_back();
            columns.push_back(SortColumn{FindColumn(controller, name), descending});
        }
        session->provider.SetSortColumns(columns);
        session->provider.Sort();
    }
    return session;
}

}  // namespace orrindale::cli
