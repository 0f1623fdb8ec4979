/*
 * Opens each reference database named by --vcdb, --pcdb or --qdb, and prints its file, version
 * date, schema version and table count as text or JSON. The databases are opened in that fixed
 * order and a summary is recorded after each one. Any failure prints one message and returns 1
 * before anything is written to out.
 */
#include <nlohmann/json.hpp>

#include "cli.h"
#include "core/refdb/reference_databases.h"

namespace orrindale::cli {

namespace {

// One database's line of output. tables is the number of table names the opened database reports.
struct DbSummary {
    std::string file;
    std::string versionDate;
    std::string schemaVersion;  // "2.0" for the 2026 layouts, empty before them
    std::size_t tables = 0;
};

}  // namespace

int RunDbInfo(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("dbinfo"));
    if (!args.Positional().empty()) throw UsageError("dbinfo takes no FILE; give --vcdb, --pcdb or --qdb");
    if (!args.Has("vcdb") && !args.Has("pcdb") && !args.Has("qdb"))
        throw UsageError("dbinfo needs --vcdb FILE, --pcdb FILE or --qdb FILE");

    ReferenceDatabases module;
    // Kept as an ordered list rather than a map, so the output always follows the order vcdb,
    // pcdb, qdb whatever the command-line order.
    std::vector<std::pair<std::string, DbSummary>> summaries;
    // Caught here so a failure on the second database discards the summary of the first, instead
    // of printing a partial report.
    try {
        if (args.Has("vcdb")) {
            module.OpenVCdb(args.Value("vcdb"));
            summaries.emplace_back(
                "vcdb", DbSummary{args.Value("vcdb"), FormatVersionDate(module.GetVCdbVersionDate()),
                                  module.GetVCdbSchemaVersion(), module.VCdbTableNames().size()});
        }
        if (args.Has("pcdb")) {
            module.OpenPCdb(args.Value("pcdb"));
            summaries.emplace_back(
                "pcdb", DbSummary{args.Value("pcdb"), FormatVersionDate(module.GetPCdbVersionDate()),
                                  module.GetPCdbSchemaVersion(), module.PCdbTableNames().size()});
        }
        if (args.Has("qdb")) {
            module.OpenQdb(args.Value("qdb"));
            summaries.emplace_back("qdb",
                                   DbSummary{args.Value("qdb"), FormatVersionDate(module.GetQdbVersionDate()),
                                             module.GetQdbSchemaVersion(), module.QdbTableNames().size()});
        }
    } catch (const InvalidDatabaseError& e) {
        err << "orrindale-cli: \"" << e.FileName() << "\": " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "orrindale-cli: " << e.what() << '\n';
        return 1;
    }

    if (args.Flag("json")) {
        nlohmann::json j = nlohmann::json::object();
        for (const auto& [key, s] : summaries)
            j[key] = {{"file", s.file},
                      {"version_date", s.versionDate},
                      {"schema_version", s.schemaVersion},
                      {"tables", s.tables}};
        // replace turns bytes that are not UTF-8 in paths or dates into U+FFFD instead of letting
        // dump throw.
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        return 0;
    }
    for (const auto& [key, s] : summaries) {
        // The key chooses the heading: "vcdb" gives "VCdb: ", "pcdb" gives "PCdb: ", and anything
        // else, here only "qdb", gives "Qdb: ".
        out << (key == "vcdb" ? "VCdb: " : key == "pcdb" ? "PCdb: " : "Qdb: ") << s.file << '\n';
        out << "  Version date: " << (s.versionDate.empty() ? "(none)" : s.versionDate) << '\n';
        if (!s.schemaVersion.empty()) out << "  Schema version: " << s.schemaVersion << '\n';
        out << "  Tables: " << s.tables << '\n';
    }
    return 0;
}

}  // namespace orrindale::cli
