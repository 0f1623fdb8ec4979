#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace orrindale {

// The help of a program, kept as data so that its --help and its manual page are written from
// the same texts. Texts are plain sentences; a blank line ("\n\n") separates paragraphs.

struct OptionHelp {
    OptionHelp(std::string name, std::string argument, std::string text, bool repeatable = false,
               std::string shortName = "")
        : name(std::move(name)),
          argument(std::move(argument)),
          text(std::move(text)),
          repeatable(repeatable),
          shortName(std::move(shortName)) {}

    std::string name;         // long name without the dashes: "vcdb"
    std::string argument;     // the value's placeholder ("FILE"); empty for a flag
    std::string text;         // what it does, its default included
    bool repeatable = false;  // may be given more than once; every value counts
    std::string shortName;    // one letter ("h"), or empty
    bool required = false;    // written without brackets in the synopsis
};

struct ExitStatusHelp {
    int status = 0;
    std::string text;
};

struct CommandHelp {
    std::string name;         // "view"
    std::string arguments;    // positional arguments in the synopsis: "FILE OUT"
    std::string summary;      // one line for the command list
    std::string description;  // paragraphs
    std::vector<OptionHelp> options;
    std::vector<ExitStatusHelp> exitStatuses;
};

struct ManSection {
    std::string title;  // "FILES"
    std::string text;   // paragraphs
};

struct ProgramHelp {
    std::string program;                // "orrindale-cli"
    std::string summary;                // the manual page's NAME line after the dash
    std::string arguments;              // synopsis after the program name: "COMMAND [ARGUMENTS]"
    std::string description;            // paragraphs
    std::vector<OptionHelp> options;    // the program's own options
    std::vector<CommandHelp> commands;  // empty for a program without commands
    std::vector<ExitStatusHelp> exitStatuses;
    std::vector<ManSection> extraSections;  // FILES, ENVIRONMENT, ... (manual page only)
    std::vector<std::string> seeAlso;       // "orrindale(1)"
};

// option, marked as one the command cannot do without.
OptionHelp Required(OptionHelp option);

// The options every program and command accepts.
OptionHelp HelpOption();
OptionHelp VersionOption();

// "usage: orrindale-cli view FILE [--vcdb FILE] ..." without the "usage: ", wrapped under width.
std::string CommandSynopsis(const std::string& program, const CommandHelp& command);
std::string ProgramSynopsis(const ProgramHelp& help);

// The text --help prints: usage, description, options, commands, exit statuses; 80 columns.
std::string FormatHelp(const ProgramHelp& help);
std::string FormatCommandHelp(const ProgramHelp& program, const CommandHelp& command);

// The manual page in roff (man(7) macros), section 1.
void WriteManPage(const ProgramHelp& help, const std::string& version, std::ostream& out);

// Text broken into lines of at most width characters, each line after indent spaces; words
// longer than the width stay whole. Paragraphs ("\n\n") stay separated by a blank line.
std::string WrapText(const std::string& text, std::size_t indent, std::size_t width);

}  // namespace orrindale
