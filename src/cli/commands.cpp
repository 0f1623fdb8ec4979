// Every command of orrindale-cli with its help. The help is the one source of the command's
// options (Args reads them from here), of its --help text and of the manual page, so a new
// command or option is added here once.

#include <sstream>

#include "cli.h"
#include "core/refdb/reference_databases.h"
#include "core/settings/app_settings.h"
#include "core/util/system_util.h"

namespace orrindale::cli {

namespace {

// The option entries shared by several commands, so their names, argument words and texts stay the
// same everywhere they appear; a command whose option means something else, such as check's
// --vcdb, writes its own entry inline instead.
const OptionHelp kVcdb{"vcdb", "FILE",
                       "The VCdb reference database (.mdb or .accdb). Default: the VCdb remembered in the "
                       "settings file."};
const OptionHelp kPcdb{"pcdb", "FILE",
                       "The PCdb reference database (.mdb or .accdb). Default: the PCdb remembered in the "
                       "settings file."};
const OptionHelp kQdb{"qdb", "FILE",
                      "The Qdb qualifier database (.mdb or .accdb), which none of the commands needs: a "
                      "qualifier without text of its own shows the Qdb's text with its parameters. Default: "
                      "the Qdb remembered in the settings file when the VCdb or PCdb comes from there."};
const OptionHelp kLayout{"layout", "NAME",
                         "The column layout: \"standard\" (the vehicle in a few columns), \"separate\" (one "
                         "column per vehicle attribute) or \"report\" (the layout of the pivot report). "
                         "Default: standard."};
const OptionHelp kSort{"sort", "COLUMNS",
                       "Sort by these columns, given by their headings separated by commas; a \"-\" after a "
                       "heading sorts that column descending (\"Make,Model,Years-\"). Headings ignore letter "
                       "case. Default: the order of the file."};
const OptionHelp kFilter{"filter", "COLUMN=VALUE",
                         "Keep the rows whose cell in COLUMN contains VALUE (letter case ignored); the "
                         "value \"-- Empty --\" keeps the rows whose cell is empty. Several filters "
                         "combine: every one must hold. Default: every row.",
                         true};
const OptionHelp kAppsOnly{"apps-only", "",
                           "Load only the App elements of the file and leave out its Asset elements. "
                           "Default: both."};

// Builds the option list of a command that loads and decodes a grid. The six shared options come
// first, then the command's own extras in the given order, then --apps-only last. For example,
// view gets vcdb, pcdb, qdb, layout, sort, filter, hide-empty, limit and apps-only, nine entries,
// while part-usage with no extras gets seven.
std::vector<OptionHelp> ViewOptions(std::vector<OptionHelp> extra = {}) {
    std::vector<OptionHelp> options = {kVcdb, kPcdb, kQdb, kLayout, kSort, kFilter};
    options.insert(options.end(), extra.begin(), extra.end());
    options.push_back(kAppsOnly);
    return options;
}

// The exit statuses 0, 1 and 2 as most commands describe them; a command whose 0 or 1 means
// something narrower (info, dbinfo, table, pivot) spells out its own pair, and 3 is added only by
// check and validate.
const ExitStatusHelp kDone{0,
                           "Done. Problems inside the ACES file (lines that are not well-formed XML, "
                           "unknown elements) are printed on the standard error and do not fail the "
                           "command."};
const ExitStatusHelp kFailed{1, "A file or database could not be read or written; the message names it."};
const ExitStatusHelp kUsage{2,
                            "The command line is wrong: an unknown command or option, a missing "
                            "argument or an unknown column."};

// Each entry pairs a command's help (name, positional synopsis, one-line summary, description,
// options, exit statuses) with the function that runs it. Args takes the options it accepts from
// this help, and the program help lists the commands in this order. FindCommand returns the first
// entry with a matching name, so a second entry with the same name would never be reached.
std::vector<Command> MakeCommands() {
    return {
        {{"info",
          "FILE",
          "load an ACES file; print its record count, header, footer and errors",
          "Loads the ACES file FILE without any reference database and prints its record count, the "
          "header and footer lines, the error lines of the load and the load time in seconds.",
          {{"json", "",
            "Print the same as one JSON object (records, header, footer, errors, "
            "load_seconds)."},
           kAppsOnly},
          {kDone, {1, "FILE could not be read, or the load stopped on a record it cannot hold."}, kUsage}},
         RunInfo},
        {{"dbinfo",
          "",
          "check the reference databases; print their version dates and table counts",
          "Opens the VCdb and/or the PCdb, checks that each is the kind of database it is given as, and "
          "prints its version date and number of tables. At least one of --vcdb, --pcdb and --qdb is "
          "needed.",
          {{"vcdb", "FILE", "The VCdb to check (.mdb or .accdb)."},
           {"pcdb", "FILE", "The PCdb to check (.mdb or .accdb)."},
           {"qdb", "FILE", "The Qdb to check (.mdb or .accdb)."},
           {"json", "", "Print the same as one JSON object with the members vcdb, pcdb and qdb."}},
          {{0, "Every database given is valid."},
           {1, "A database could not be read or is not a valid VCdb, PCdb or Qdb; the message names it."},
           kUsage}},
         RunDbInfo},
        {{"view",
          "FILE",
          "print the decoded grid as tab-separated text",
          "Loads the ACES file FILE, decodes it through the reference databases and prints the grid: a "
          "line of column headings, then one line per row, the cells separated by tabs. Tabs and line "
          "breaks inside a cell become spaces.",
          ViewOptions({{"hide-empty", "",
                        "Leave out the columns that are empty in every row. Default: "
                        "every column of the layout."},
                       {"limit", "N",
                        "Print at most N rows (0 prints only the headings). Default: every "
                        "row."}}),
          {kDone, kFailed, kUsage}},
         RunView},
        {{"export",
          "FILE OUT",
          "write the decoded grid to a .csv, .txt or workbook file",
          "Loads the ACES file FILE, decodes it through the reference databases and writes the grid to "
          "OUT: comma-separated text when OUT ends in .csv, tab-delimited text when it ends in .txt, "
          "otherwise an Excel workbook (\".xlsx\" is added to a name without an extension). OUT is "
          "replaced only once the new file is complete.",
          ViewOptions({{"fingerprint", "",
                        "Add a first column \"AppFingerprint\" with each record's "
                        "fingerprint. Default: off."},
                       {"separate-years", "",
                        "Write one row per year of a row's Years range. Default: "
                        "one row per grid row."},
                       {"separate-refs", "",
                        "Write one row per piece of a row's Ref text (cut at "
                        "spaces, commas and semicolons). Default: one row per grid "
                        "row."}}),
          {kDone,
           kFailed,
           kUsage,
           {129, "Stopped by SIGHUP; OUT was not written."},
           {130, "Interrupted (Ctrl-C); OUT was not written."},
           {143, "Stopped by SIGTERM; OUT was not written."}}},
         RunExport},
        {{"part-usage",
          "FILE OUT",
          "write the part usage report (each part with the vehicles it fits)",
          "Loads the ACES file FILE and writes the part usage report of its rows (after the filters) to "
          "OUT: for each part number, the makes, models and years it fits. OUT is comma-separated text "
          "when it ends in .csv, otherwise a workbook. Prints the number of part numbers.",
          ViewOptions(),
          {kDone, kFailed, kUsage}},
         RunPartUsage},
        {{"pivot",
          "FILE OUT",
          "write the pivot report of a report definition",
          "Loads the ACES file FILE and writes the pivot report of the definition given with "
          "--definition to OUT (comma-separated text when OUT ends in .csv, otherwise a workbook), and "
          "its footnote table beside it: OUT's name without its extension followed by \"_FN.txt\". "
          "Prints the numbers of rows, unassigned records and collisions.",
          ViewOptions({Required({"definition", "FILE", "The pivot report definition (.pdef). Required."})}),
          {kDone,
           {1,
            "A file or database could not be read or written, or the definition is not a "
            "pivot report definition; the message names it."},
           kUsage}},
         RunPivot},
        {{"check",
          "FILE",
          "check every application against the reference databases; find duplicates and overlaps",
          "Loads the ACES file FILE and checks every application: identifiers that the VCdb or PCdb "
          "given do not have and qualifiers the Qdb does not have (unknown-id), qualifiers the Qdb "
          "replaces (replaced-qualifier), a number of parameters other than the Qdb text's placeholders "
          "(qualifier-params), part type and position pairs the PCdb does not allow "
          "(position-not-valid), Years whose first year is after the last or outside 1896 to next year "
          "+ 2 (bad-years), a Qty that is missing, empty, zero, negative or not a number (bad-qty), a "
          "missing or empty Part (missing-part), applications equal in everything but id, action and "
          "ref (duplicate), and different parts for the same vehicle, part type, position, qualifiers, "
          "notes, attributes and manufacturer label in the years they share (overlap).\n\n"
          "Prints the number of records, the number of rows with problems, for each kind the number of "
          "rows that have it, and up to --limit examples of each kind (App id, kind, message). Without "
          "a database the checks against it are left out.",
          {{"vcdb", "FILE", "The VCdb to check identifiers against (.mdb or .accdb). Default: none."},
           {"pcdb", "FILE", "The PCdb to check part types and positions against. Default: none."},
           {"qdb", "FILE", "The Qdb to check qualifiers and their parameters against. Default: none."},
           {"json", "",
            "Print one JSON object: records, rows_with_problems, problems (each kind with its "
            "count) and examples (app, kind, message)."},
           {"limit", "N", "Print at most N examples of each kind (0: none). Default: 10."}},
          {{0, "Checked; no application has a problem."},
           kFailed,
           kUsage,
           {3, "Checked; some applications have problems."}}},
         RunCheck},
        {{"table",
          "FILE [TABLE]",
          "print a table of any Access file as comma-separated text",
          "Prints the table TABLE of the Access file FILE (.mdb or .accdb, any database, not only a "
          "VCdb or PCdb) as comma-separated text in the form of mdbtools' mdb-export: a heading of "
          "column names, then one line per row; texts, dates (MM/DD/YY HH:MM:SS), GUIDs and binary "
          "values in double quotes with inner quotes doubled, numbers and yes/no values bare, and a "
          "zero-length text as \"\". Without TABLE it lists the user tables, one per line.",
          {{"null", "TEXT", "Print NULL values as TEXT. Default: an empty field."}},
          {{0, "Done."},
           {1,
            "FILE could not be read, is not an Access database or has no table TABLE; the message "
            "names it."},
           kUsage}},
         RunTable},
        {{"compare",
          "OLD NEW [OUT]",
          "count the applications NEW adds, removes and changes against OLD",
          "Compares two ACES files application by application, by content (every item but id, action "
          "and ref), and prints how many applications NEW adds, removes, changes and leaves unchanged. "
          "An application of NEW counts as a change of one of OLD, instead of one added and one removed, "
          "when the two differ only in the part's own details (part number, brand, quantity, "
          "manufacturer label, display order), or only in qualifiers and notes with the same part "
          "number.\n\n"
          "With OUT, the added, changed and removed applications are written decoded, with a first "
          "column \"Change\": comma-separated text when OUT ends in .csv, tab-delimited text when it "
          "ends in .txt, otherwise a workbook. Only then are the reference databases needed.",
          {{"vcdb", "FILE",
            "The VCdb for decoding the rows written to OUT. Default: the VCdb remembered in the settings "
            "file."},
           {"pcdb", "FILE",
            "The PCdb for decoding the rows written to OUT. Default: the PCdb remembered in the settings "
            "file."},
           kQdb,
           kLayout,
           {"json", "", "Print the counts as one JSON object (added, removed, changed, unchanged)."},
           kAppsOnly},
          {kDone, kFailed, kUsage}},
         RunCompare},
        {{"validate",
          "FILE",
          "check an ACES file against the XML schema of its version",
          "Validates the ACES file FILE (an XML file, a .gz of one or a .zip member) against an XML schema "
          "(XSD) and prints one line \"Line L: message\" per violation, in file order, then a summary. A "
          "file that is not well-formed XML gives one line where it breaks. The file is read once, as a "
          "stream, whatever its size.\n\n"
          "With a folder as --schema, the schema is chosen by the file's ACES version (the version "
          "attribute of its ACES element): the XSD whose version attribute states that version, or, for "
          "schemas without one, whose file name does (\"ACES_4_2.xsd\", \"aces-4.2.xsd\"); among several, "
          "the "
          "last by name. Nothing is fetched from the network: the file's document type and external "
          "entities are never loaded, and a schema may include other schemas only from the disk.",
          {{"schema", "XSD-or-folder",
            "The schema file, or a folder of schema files to choose from by the file's ACES version. "
            "Default: the Schema Folder remembered in the settings file."},
           {"json", "",
            "Print one JSON object (file, schema, valid, violation_count and violations, each with line "
            "and message)."}},
          {{0, "FILE is valid against the schema."},
           {1,
            "FILE or the schema could not be read, or the folder holds no schema for the file's "
            "version; the message names it."},
           kUsage,
           {3, "FILE breaks the schema or is not well-formed XML; the violations are printed."}}},
         RunValidate},
    };
}

// --version is rewritten to "version" by RunCommandLine, so both forms arrive here. The help has
// no options, and any positional argument raises UsageError, which RunCommandLine reports with
// status 2.
int RunVersion(const std::vector<std::string>& argv, std::ostream& out, std::ostream&) {
    Args args(argv, HelpOf("version"));
    if (!args.Positional().empty()) throw UsageError("version takes no arguments");
    out << "orrindale-cli (Orrindale) " << GetVersionText() << '\n';
    return 0;
}

// The table is a function-local static, so it is built once on the first call and keeps its
// address for the rest of the run. That stability is what lets FindCommand hand out pointers into
// it.
std::vector<Command>& CommandTable() {
    static std::vector<Command> commands = [] {
        auto list = MakeCommands();
        // Appended after the others, so version is the last command in the help and on the manual
        // page.
        list.push_back({{"version",
                         "",
                         "print the program version",
                         "Prints the program's name and version.",
                         {},
                         {{0, "Always."}}},
                        RunVersion});
        return list;
    }();
    return commands;
}

}  // namespace

// Exposes the table read-only; CommandTable itself stays inside this file.
const std::vector<Command>& Commands() {
    return CommandTable();
}

// Linear search with an exact, case-sensitive comparison, so "View" is not "view". It returns null
// for an unknown name and leaves the error message to the caller.
const Command* FindCommand(const std::string& name) {
    for (const auto& command : CommandTable())
        if (command.help.name == name) return &command;
    return nullptr;
}

// Each Run function asks for its own help by name, so a missing entry is a mistake in the table,
// not in the user's input. It throws logic_error instead of returning null. Inside RunCommandLine
// that error falls into the std::exception clause and gives status 1.
const CommandHelp& HelpOf(const std::string& name) {
    const Command* command = FindCommand(name);
    if (!command) throw std::logic_error("no command \"" + name + "\" in the command table");
    return command->help;
}

// Built once on first use. Its command list is copied from CommandTable, so a command added to the
// table appears in the program help without being listed here.
const ProgramHelp& CliHelp() {
    static const ProgramHelp help = [] {
        ProgramHelp h;
        h.program = "orrindale-cli";
        h.summary = "read, decode, export and report on ACES application files without a window";
        h.arguments = "COMMAND [ARGUMENTS]";
        h.description =
            "orrindale-cli runs the commands of the Orrindale viewer from the command line: it loads an "
            "ACES application file, decodes its identifiers through the VCdb and PCdb reference "
            "databases (Access files) and prints the grid, exports it or writes a report.\n\n"
            "Commands that decode take the databases from --vcdb and --pcdb, or else use those "
            "remembered in the settings file, which the window also uses.";
        h.options = {HelpOption(), VersionOption()};
        for (const auto& command : CommandTable()) h.commands.push_back(command.help);
        // The program-level 0 is a plain "Done." rather than kDone, whose text is about problems
        // inside an ACES file.
        h.exitStatuses = {{0, "Done."}, kFailed, kUsage};
        // The FILES path is assembled from SettingsFile::kApplicationId and
        // AppSettings::kFileName, so the manual follows those constants if they change.
        h.extraSections = {
            {"FILES", "$XDG_CONFIG_HOME/" + std::string(SettingsFile::kApplicationId) + "/" +
                          AppSettings::kFileName +
                          " (by default under ~/.config): the settings file, where the window remembers the "
                          "reference databases."},
            {"ENVIRONMENT", "XDG_CONFIG_HOME: the folder of the settings folder (default ~/.config)."}};
        h.seeAlso = {"orrindale(1)"};
        return h;
    }();
    return help;
}

// Derives the parsing rules from the help alone. An option with an empty argument word becomes a
// flag, and any other option becomes one that takes a value. For view, hide-empty and apps-only
// become flags while limit and sort take values. Giving an option an argument word in the table
// therefore changes how it is parsed.
Args::Args(const std::vector<std::string>& argv, const CommandHelp& help)
    : Args(
          argv,
          [&] {
              std::vector<std::string> flags;
              for (const auto& option : help.options)
                  if (option.argument.empty()) flags.push_back(option.name);
              return flags;
          }(),
          [&] {
              std::vector<std::string> valued;
              for (const auto& option : help.options)
                  if (!option.argument.empty()) valued.push_back(option.name);
              return valued;
          }()) {}

namespace {

// Looks at every argument, wherever it sits, so "view a.xml --help" prints view's help. An
// argument equal to --help or -h also triggers help when it is given as an option's value.
bool AsksForHelp(const std::vector<std::string>& args) {
    for (const auto& a : args)
        if (a == "--help" || a == "-h") return true;
    return false;
}

}  // namespace

// argv holds the words after the program name, and the first word is the command. Help and usage
// text go to out when asked for, and to err when printed because of a mistake.
int RunCommandLine(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> args = argv;
    // With no command at all, the program help is printed on err with status 2, as a usage
    // mistake.
    if (args.empty()) {
        err << FormatHelp(CliHelp());
        return 2;
    }
    // Rewritten before the help check, so "--version" runs the version command from the table like
    // any other command.
    if (args[0] == "--version") args[0] = "version";
    // "help", "--help" and "-h" as the first word print the program help, or with a second word
    // that command's help (status 0). An unknown second word prints the error and the program help
    // with status 2.
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        if (args.size() > 1) {
            if (const Command* command = FindCommand(args[1])) {
                out << FormatCommandHelp(CliHelp(), command->help);
                return 0;
            }
            err << "orrindale-cli: unknown command \"" << args[1] << "\"\n\n" << FormatHelp(CliHelp());
            return 2;
        }
        out << FormatHelp(CliHelp());
        return 0;
    }
    // The name is copied before the erase, because a reference to args[0] would point at the next
    // argument once the first is removed.
    const std::string name = args[0];
    args.erase(args.begin());
    const Command* command = FindCommand(name);
    if (!command) {
        err << "orrindale-cli: unknown command \"" << name << "\"\n\n" << FormatHelp(CliHelp());
        return 2;
    }
    // Checked only after the command is found, so "nosuch --help" still reports the unknown
    // command.
    if (AsksForHelp(args)) {
        out << FormatCommandHelp(CliHelp(), command->help);
        return 0;
    }
    // A command's own status passes through unchanged, such as check's 3 or export's 128 plus a
    // signal number. Clauses are tried in order, so the std::exception clause stays last and
    // cannot take the two error kinds handled above it. An exception of any other type is not
    // caught here.
    try {
        return command->run(args, out, err);
    } catch (const UsageError& e) {
        err << "orrindale-cli: " << e.what()
            << "\n\nusage: " << CommandSynopsis("orrindale-cli", command->help) << "\nRun \"orrindale-cli "
            << name << " --help\" for the options.\n";
        return 2;
    } catch (const InvalidDatabaseError& e) {
        // Its message is the program's sentence alone; the file goes in front, as dbinfo does.
        err << "orrindale-cli: \"" << e.FileName() << "\": " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "orrindale-cli: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace orrindale::cli
