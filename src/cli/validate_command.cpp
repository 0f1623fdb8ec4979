/*
 * Runs the validate command, which checks one file against an XSD schema and reports the
 * violations as text or as JSON. The schema comes from --schema, or else from the Schema Folder
 * remembered in the settings, and ChooseSchema picks the schema to use from that and the file. The
 * exit code is 0 when the file is valid, 3 when it has violations and 1 when validation could not
 * run.
 */
#include <nlohmann/json.hpp>

#include "cli.h"
#include "core/aces/schema_validator.h"
#include "core/settings/app_settings.h"

namespace orrindale::cli {

int RunValidate(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("validate"));
    if (args.Positional().size() != 1) throw UsageError("validate needs exactly one FILE");
    const std::string& file = args.Positional()[0];
    std::string schema = args.Value("schema");
    if (schema.empty()) {
        AppSettings settings;
        // A settings problem is only reported; if no folder results, the usage error below is
        // raised.
        if (!settings.LoadMessage().empty()) err << "orrindale-cli: " << settings.LoadMessage() << '\n';
        schema = settings.SchemaFolder();
    }
    if (schema.empty())
        throw UsageError(
            "no schema: give --schema XSD-or-folder (no Schema Folder is remembered in the settings)");

    SchemaValidationResult result;
    try {
        SchemaValidator validator(ChooseSchema(schema, file));
        result = validator.Validate(file);
    } catch (const std::exception& e) {
        err << "orrindale-cli: " << e.what() << '\n';
        return 1;
    }

    if (args.Flag("json")) {
        nlohmann::json j;
        j["file"] = file;
        j["schema"] = result.schemaPath;
        j["valid"] = result.Valid();
        j["violation_count"] = result.Count();
        nlohmann::json list = nlohmann::json::array();
        for (const auto& v : result.violations) list.push_back({{"line", v.line}, {"message", v.message}});
        j["violations"] = std::move(list);
        // The replace handler makes dump substitute invalid UTF-8 in file names or messages
        // instead of throwing.
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        for (const auto& v : result.violations) out << v.Text() << '\n';
        // result.omitted counts violations that are not in the list; the text form prints only
        // their number.
        if (result.omitted > 0) out << "… and " << result.omitted << " more\n";
        if (result.Valid())
            out << file << " is valid against " << result.schemaPath << '\n';
        else
            out << file << ": " << result.Count() << (result.Count() == 1 ? " violation" : " violations")
                << " of " << result.schemaPath << '\n';
    }
    return result.Valid() ? 0 : 3;
}

}  // namespace orrindale::cli
