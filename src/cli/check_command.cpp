/*
 * Runs the check command. It parses FILE and --limit, opens whichever reference databases were
 * given, loads the file and prints its load errors to err. It then builds a ReferenceIndex, runs
 * ApplicationChecks over every record, and prints the count of records with each problem kind plus
 * up to limit examples per kind, as text or as JSON.
 */
#include <nlohmann/json.hpp>

#include "cli.h"
#include "core/aces/data_provider.h"
#include "core/checks/application_checks.h"
#include "core/checks/reference_index.h"
#include "core/refdb/reference_databases.h"

namespace orrindale::cli {

namespace {

// One example line: app is the record's Id as text, message is the problem's description.
struct Example {
    std::string app;
    ProblemKind kind;
    std::string message;
};

// Up to limit examples of each kind, in file order.
std::vector<Example> CollectExamples(const ApplicationChecks& checks, const DataProvider& file,
                                     const ReferenceIndex& refs, std::int64_t limit) {
    std::vector<Example> examples;
    std::array<std::int64_t, kProblemKindCount> taken{};
    // The loop never starts when limit is 0, so --limit 0 gives no examples. ProblemSet is a bit
    // mask with bit k for kind k. Describe runs only when some kind set on the record is still
    // under limit. For example, with limit 2 and kind 0 already taken twice, a record with only
    // bit 0 set is skipped without building its messages.
    for (std::int64_t r = 0; r < checks.RecordCount() && limit > 0; ++r) {
        const ProblemSet set = checks.ProblemsOf(r);
        if (!set) continue;
        bool wanted = false;
        for (int k = 0; k < kProblemKindCount; ++k)
            if ((set & (1u << k)) && taken[static_cast<std::size_t>(k)] < limit) wanted = true;
        if (!wanted) continue;
        const std::string app = std::to_string(file.LoadedRecord(static_cast<int>(r)).Id());
        // Describe can yield several problems of one kind for one record; each is counted, so a
        // single record can fill a kind's quota.
        for (Problem& p : checks.Describe(file, refs, r)) {
            auto& count = taken[static_cast<std::size_t>(p.kind)];
            if (count >= limit) continue;
            ++count;
            examples.push_back(Example{app, p.kind, std::move(p.message)});
        }
    }
    // Kind by kind, each in file order.
    std::stable_sort(examples.begin(), examples.end(),
                     [](const Example& a, const Example& b) { return a.kind < b.kind; });
    return examples;
}

// stoll leaves used and value untouched when it throws, so empty text or an overflow keeps value
// at -1 and is rejected. A trailing part such as "5x" stops at used 1, short of the size, and is
// rejected too.
std::int64_t ParseLimit(const std::string& text) {
    std::size_t used = 0;
    long long value = -1;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
    }
    if (used != text.size() || value < 0)
        throw UsageError("--limit needs a whole number of 0 or more, not \"" + text + "\"");
    return value;
}

}  // namespace

int RunCheck(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("check"));
    if (args.Positional().size() != 1) throw UsageError("check needs exactly one FILE");
    const std::string& fileName = args.Positional()[0];
    const std::int64_t limit = ParseLimit(args.Value("limit", "10"));

    ReferenceDatabases databases;
    if (args.Has("vcdb")) databases.OpenVCdb(args.Value("vcdb"));
    if (args.Has("pcdb")) databases.OpenPCdb(args.Value("pcdb"));
    if (args.Has("qdb")) databases.OpenQdb(args.Value("qdb"));

    DataProvider file;
    file.Load(fileName);
    // Load errors are reported with the program's prefix, but the check still goes on over
    // whatever loaded.
    for (const std::string& line : file.Errors()) err << "orrindale-cli: " << line << '\n';

    const ReferenceIndex refs = BuildReferenceIndex(databases);
    ApplicationChecks checks;
    checks.Run(file, refs);
    const std::vector<Example> examples = CollectExamples(checks, file, refs, limit);

    if (args.Flag("json")) {
        nlohmann::ordered_json j;
        j["records"] = file.LoadedCount();
        j["rows_with_problems"] = checks.RecordsWithProblems();
        nlohmann::ordered_json counts = nlohmann::ordered_json::object();
        for (int k = 0; k < kProblemKindCount; ++k)
            counts[std::string(ProblemKindName(static_cast<ProblemKind>(k)))] =
                checks.RecordsWith(static_cast<ProblemKind>(k));
        j["problems"] = counts;
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Example& e : examples)
            list.push_back(
                {{"app", e.app}, {"kind", std::string(ProblemKindName(e.kind))}, {"message", e.message}});
        j["examples"] = list;
        // The replace handler turns invalid UTF-8 in a message into a replacement character
        // instead of making dump throw.
        out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    } else {
        out << "Records: " << file.LoadedCount() << '\n';
        out << "Rows with problems: " << checks.RecordsWithProblems() << '\n';
        for (int k = 0; k < kProblemKindCount; ++k)
            out << ProblemKindName(static_cast<ProblemKind>(k)) << ": "
                << checks.RecordsWith(static_cast<ProblemKind>(k)) << '\n';
        if (!examples.empty()) out << "Examples:\n";
        for (const Example& e : examples)
            out << "  App " << e.app << '\t' << ProblemKindName(e.kind) << '\t' << e.message << '\n';
    }
    // A UsageError from above is turned into status 2 by RunCommandLine, as its header states.
    return checks.RecordsWithProblems() ? 3 : 0;
}

}  // namespace orrindale::cli
