#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli.h"
#include "core/aces/data_provider.h"

namespace orrindale::cli {

namespace {

void PrintSection(std::ostream& out, const char* title, const std::vector<std::string>& lines) {
    out << title << " (" << lines.size() << "):\n";
    for (const auto& line : lines) out << "  " << line << '\n';
}

}  // namespace

int RunInfo(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, {"apps-only", "json"}, {});
    if (args.Positional().size() != 1) throw UsageError("info needs exactly one FILE");
    const std::string& file = args.Positional()[0];

    DataProvider provider;
    provider.IncludeOnlyApps = args.Flag("apps-only");
    try {
        provider.Load(file);
    } catch (const std::exception& e) {
        err << "orrindale-cli: " << e.what() << '\n';
        return 1;
    }

    if (args.Flag("json")) {
        nlohmann::json j;
        j["records"] = provider.Count();
        j["header"] = provider.HeaderValues();
        j["footer"] = provider.FooterValues();
        j["errors"] = provider.Errors();
        j["load_seconds"] = provider.LoadTime();
        // Texts from the file may hold bytes that are not UTF-8; show them as U+FFFD.
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        return 0;
    }
    out << "File: " << file << '\n';
    out << "Records: " << provider.Count() << '\n';
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", provider.LoadTime());
    out << "Load time: " << seconds << " s\n";
    PrintSection(out, "Header", provider.HeaderValues());
    PrintSection(out, "Footer", provider.FooterValues());
    PrintSection(out, "Errors", provider.Errors());
    return 0;
}

}  // namespace orrindale::cli
