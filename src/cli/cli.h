#pragma once

#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/program_help.h"

namespace orrindale {
class AccessTable;
}

namespace orrindale::cli {

// A mistake in the command line itself: reported with the usage, exit status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Arguments of one command: positional ones in order, and options. An option is a flag
// ("--json") or takes a value ("--vcdb FILE"); options given more than once keep every value.
class Args {
  public:
    Args(const std::vector<std::string>& argv, const std::vector<std::string>& flags,
         const std::vector<std::string>& valued);
    // The options of a command's help: those with an argument take a value, the others are flags.
    Args(const std::vector<std::string>& argv, const CommandHelp& help);

    const std::vector<std::string>& Positional() const { return positional_; }
    bool Flag(const std::string& name) const { return flags_.count(name) != 0; }
    // The last value of an option, or fallback when it was not given.
    std::string Value(const std::string& name, const std::string& fallback = "") const;
    std::vector<std::string> Values(const std::string& name) const;
    bool Has(const std::string& name) const { return values_.count(name) != 0; }

  private:
    std::vector<std::string> positional_;
    std::map<std::string, int> flags_;
    std::map<std::string, std::vector<std::string>> values_;
};

using CommandFunction = int (*)(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

// A command of orrindale-cli: its help (name, options, texts) and what runs it. Commands read
// their options with Args(argv, HelpOf(name)), so the help lists exactly what they accept.
struct Command {
    CommandHelp help;
    CommandFunction run;
};

// Every command in the order --help lists them.
const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);
// The help of a command in the table; std::logic_error for a name that is not there.
const CommandHelp& HelpOf(const std::string& name);
// orrindale-cli's help, commands included: the source of --help and of the manual page.
const ProgramHelp& CliHelp();

// The whole program after its name: --help, --version, COMMAND [ARGUMENTS] and COMMAND --help.
// Returns the exit status; a usage error prints the command's synopsis and gives 2, another
// error gives 1 with its message.
int RunCommandLine(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

int RunInfo(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// export FILE OUT: the decoded grid as comma-separated text (.csv), tab-delimited text (.txt) or a
// workbook (.xlsx, any other extension, or none: ".xlsx" is then appended).
int RunExport(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunDbInfo(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
int RunView(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// part-usage FILE OUT: the part usage report (part number, applications) as comma-separated text
// (.csv) or a workbook (any other name).
int RunPartUsage(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// pivot FILE OUT --definition R.pdef: the pivot report's rows with their headings (.csv or a
// workbook) and the footnote table beside it (FootnoteFileName); prints the counts.
int RunPivot(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// compare OLD NEW [OUT]: counts of added, removed, changed and unchanged applications; with OUT the
// decoded differences with a "Change" column, in the format OUT's extension asks for.
int RunCompare(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// validate FILE --schema XSD-or-folder [--json]: "Line L: message" per schema violation; exit 0
// valid, 3 invalid, 1 when the file or schema cannot be read.
int RunValidate(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// check FILE: every application checked against the reference databases given and against each
// other; the count of each kind of problem and examples. 0 when clean, 3 when problems were found.
int RunCheck(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// table FILE [TABLE] [--null TEXT]: one table of any Access file as comma-separated text in the
// form mdb-export prints by default; without TABLE, the user tables, one per line.
int RunTable(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);
// Writes a table in that form: a heading of column names; texts, dates (MM/DD/YY HH:MM:SS),
// GUIDs and binary values in double quotes with inner quotes doubled; numbers and yes/no bare;
// NULL as nullText.
void WriteTableCsv(const AccessTable& table, std::ostream& out, std::string_view nullText);
// The footnote file saved with a report: the report's name without its extension, plus "_FN.txt".
std::string FootnoteFileName(const std::string& reportFileName);

}  // namespace orrindale::cli
