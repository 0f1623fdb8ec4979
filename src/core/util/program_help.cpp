/*
 * Turns the help data declared in program_help.h into two outputs: plain text wrapped at 80
 * columns for --help, and a roff manual page. Both outputs share the same steps: texts are split
 * into paragraphs at blank lines and into words at whitespace, and each option becomes a synopsis
 * token. The text side places words itself with WrapText and WrapTokens. The roff side only
 * escapes text with Roff and RoffLine and leaves filling to the formatter. FormatHelp and
 * FormatCommandHelp return strings, while WriteManPage writes to a stream.
 */
#include "program_help.h"

#include <sstream>

namespace orrindale {

namespace {

// kWidth is the line width for all plain-text wrapping; option descriptions start at
// kOptionColumn, command summaries 8 columns earlier.
constexpr std::size_t kWidth = 80;
constexpr std::size_t kOptionColumn = 24;

// Splits at each "\n\n" and drops empty parts, so "a\n\n\n\nb" gives "a" and "b", and an empty
// text gives no paragraphs. The loop condition lets an empty text through once, and that empty
// part is then dropped.
std::vector<std::string> Paragraphs(const std::string& text) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find("\n\n", start);
        std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) result.push_back(part);
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return result;
}

// Splits on any whitespace, so single newlines inside a paragraph count as spaces once wrapped.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// For example shortName "h" and name "help" give "-h, --help"; an argument "FILE" adds " FILE".
std::string OptionLabel(const OptionHelp& option) {
    std::string label = option.shortName.empty() ? "" : "-" + option.shortName + ", ";
    label += "--" + option.name;
    if (!option.argument.empty()) label += " " + option.argument;
    return label;
}

// "[--filter COLUMN=VALUE]..." as the synopsis writes an option.
std::string SynopsisOption(const OptionHelp& option, bool required) {
    std::string text = "--" + option.name;
    if (!option.argument.empty()) text += " " + option.argument;
    // The brackets go on before the ellipsis, so "..." stays outside them.
    if (!required) text = "[" + text + "]";
    if (option.repeatable) text += "...";
    return text;
}

// Where a synopsis starts: after "usage: " in the help, at the manual page's indent.
constexpr std::size_t kSynopsisColumn = 7;

// Tokens laid out after lead, which is printed at kSynopsisColumn; continuation lines are
// indented to stand under the first token.
std::string WrapTokens(const std::string& lead, const std::vector<std::string>& tokens) {
    std::string out = lead;
    // column counts the "usage: " prefix the caller prints, and indent puts wrapped tokens under
    // the first token. For the lead "orrindale-cli view" (18 characters), column starts at 25 and
    // indent is 26.
    std::size_t column = kSynopsisColumn + lead.size();
    const std::size_t indent = column + 1;
    bool first = true;
    for (const auto& token : tokens) {
        // The first token always follows the lead on its line, and a token wider than the line is
        // still kept whole.
        if (!first && column + 1 + token.size() > kWidth) {
            out += "\n" + std::string(indent, ' ') + token;
            column = indent + token.size();
        } else {
            out += " " + token;
            column += 1 + token.size();
        }
        first = false;
    }
    return out;
}

std::vector<std::string> SynopsisTokens(const CommandHelp& command) {
    // Positional arguments come first, then the options in declared order; each option's required
    // flag decides its brackets.
    std::vector<std::string> tokens = Words(command.arguments);
    for (const auto& option : command.options) tokens.push_back(SynopsisOption(option, option.required));
    return tokens;
}

void WriteOptions(std::ostream& out, const std::vector<OptionHelp>& options) {
    out << "Options:\n";
    for (const auto& option : options) {
        std::string label = "  " + OptionLabel(option);
        std::string text = option.text;
        if (option.repeatable) text += " May be given more than once.";
        // WrapText pads the first line with 24 spaces, and cutting label.size() of them makes the
        // text start at column 24. "  -h, --help" is 12 characters, so 12 spaces remain. A longer
        // label gets a line of its own.
        if (label.size() + 2 <= kOptionColumn) {
            std::string wrapped = WrapText(text, kOptionColumn, kWidth);
            out << label << wrapped.substr(label.size()) << '\n';
        } else {
            out << label << '\n' << WrapText(text, kOptionColumn, kWidth) << '\n';
        }
    }
}

void WriteExitStatuses(std::ostream& out, const std::vector<ExitStatusHelp>& statuses) {
    if (statuses.empty()) return;
    out << "\nExit status:\n";
    for (const auto& s : statuses) {
        std::string label = "  " + std::to_string(s.status);
        // The status number is overlaid on the padding the same way, so every text starts at
        // column 8.
        std::string wrapped = WrapText(s.text, 8, kWidth);
        out << label << wrapped.substr(label.size()) << '\n';
    }
}

// Roff: backslashes and minus signs escaped, a line never starting with a control character.
std::string Roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        // In roff, "\e" prints a backslash and "\-" a minus sign rather than a hyphen.
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::string RoffLine(const std::string& text) {
    std::string line = Roff(text);
    // A line starting with '.' or '\'' would be read as a request; the zero-width "\&" makes it
    // plain text.
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) line = "\\&" + line;
    return line;
}

// With first true, no .PP goes before the first paragraph, because the caller has just opened a
// .SH or .TP. Each line is passed through RoffLine separately.
void WriteRoffParagraphs(std::ostream& out, const std::string& text, bool first = true) {
    for (const auto& paragraph : Paragraphs(text)) {
        if (!first) out << ".PP\n";
        first = false;
        std::istringstream lines(paragraph);
        for (std::string line; std::getline(lines, line);) out << RoffLine(line) << '\n';
    }
}

void WriteRoffOptions(std::ostream& out, const std::vector<OptionHelp>& options) {
    for (const auto& option : options) {
        out << ".TP\n";
        // The tag line of .TP shows the names in bold and the argument in italics; the text below
        // it is the indented body.
        if (!option.shortName.empty()) out << "\\fB\\-" << Roff(option.shortName) << "\\fR, ";
        out << "\\fB\\-\\-" << Roff(option.name) << "\\fR";
        if (!option.argument.empty()) out << " \\fI" << Roff(option.argument) << "\\fR";
        out << '\n';
        std::string text = option.text;
        if (option.repeatable) text += " May be given more than once.";
        WriteRoffParagraphs(out, text);
    }
}

void WriteRoffExitStatuses(std::ostream& out, const std::vector<ExitStatusHelp>& statuses) {
    // The status is the tag, and the text is written as a single line, not split into paragraphs.
    for (const auto& s : statuses) out << ".TP\n" << s.status << '\n' << RoffLine(s.text) << '\n';
}

std::string Upper(std::string text) {
    // Only ASCII letters are changed; it is used for the .TH title.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

OptionHelp Required(OptionHelp option) {
    option.required = true;
    return option;
}

OptionHelp HelpOption() {
    // The values follow the OptionHelp constructor's order: name, argument, text, repeatable,
    // shortName.
    return {"help", "", "Print this help and exit.", false, "h"};
}

OptionHelp VersionOption() {
    return {"version", "", "Print the program's name and version and exit.", false, ""};
}

std::string WrapText(const std::string& text, std::size_t indent, std::size_t width) {
    std::string out;
    const std::string pad(indent, ' ');
    for (const auto& paragraph : Paragraphs(text)) {
        if (!out.empty()) out += "\n\n";
        // column holds the current line's length including the indent. With indent 24 and width
        // 80, a line at column 75 has no room for a 5-letter word (75 + 1 + 5 = 81), so the word
        // starts a new padded line.
        std::size_t column = 0;
        for (const auto& word : Words(paragraph)) {
            if (column == 0) {
                out += pad + word;
                column = indent + word.size();
            } else if (column + 1 + word.size() > width) {
                out += "\n" + pad + word;
                column = indent + word.size();
            } else {
                out += " " + word;
                column += 1 + word.size();
            }
        }
    }
    return out;
}

std::string CommandSynopsis(const std::string& program, const CommandHelp& command) {
    return WrapTokens(program + " " + command.name, SynopsisTokens(command));
}

std::string ProgramSynopsis(const ProgramHelp& help) {
    std::vector<std::string> tokens = Words(help.arguments);
    // --help and --version are left out because FormatHelp and WriteManPage print usage lines of
    // their own for them. Every other option is bracketed, whatever its required flag says.
    for (const auto& option : help.options)
        if (option.name != "help" && option.name != "version")
            tokens.push_back(SynopsisOption(option, false));
    return WrapTokens(help.program, tokens);
}

std::string FormatHelp(const ProgramHelp& help) {
    std::ostringstream out;
    out << "usage: " << ProgramSynopsis(help) << '\n';
    // Seven spaces line these up under the text that follows "usage: ".
    if (!help.commands.empty()) out << "       " << help.program << " COMMAND --help\n";
    out << "       " << help.program << " --version\n\n";
    out << WrapText(help.description, 0, kWidth) << "\n\n";
    if (!help.commands.empty()) {
        out << "Commands:\n";
        for (const auto& command : help.commands) {
            std::string label = "  " + command.name;
            // Command summaries start at column 16.
            std::string wrapped = WrapText(command.summary, kOptionColumn - 8, kWidth);
            if (label.size() + 2 <= kOptionColumn - 8)
                out << label << wrapped.substr(label.size()) << '\n';
            else
                out << label << '\n' << wrapped << '\n';
        }
        out << "\nRun \"" << help.program << " COMMAND --help\" for a command's options.\n\n";
    }
    WriteOptions(out, help.options);
    WriteExitStatuses(out, help.exitStatuses);
    return out.str();
}

std::string FormatCommandHelp(const ProgramHelp& program, const CommandHelp& command) {
    std::ostringstream out;
    out << "usage: " << CommandSynopsis(program.program, command) << "\n\n";
    // A command with no description shows its summary instead.
    out << WrapText(command.description.empty() ? command.summary : command.description, 0, kWidth) << "\n\n";
    std::vector<OptionHelp> options = command.options;
    // --help is added to every command's list, after its own options.
    options.push_back(HelpOption());
    WriteOptions(out, options);
    // A command's own exit statuses replace the program's; otherwise the program's are shown.
    WriteExitStatuses(out, command.exitStatuses.empty() ? program.exitStatuses : command.exitStatuses);
    return out.str();
}

void WriteManPage(const ProgramHelp& help, const std::string& version, std::ostream& out) {
    // The .TH arguments are the upper-cased title, section 1, an empty date, a footer naming the
    // version, and the manual's name.
    out << ".TH " << Roff(Upper(help.program)) << " 1 \"\" \"Orrindale " << Roff(version)
        << "\" \"User Commands\"\n";
    out << ".SH NAME\n" << Roff(help.program) << " \\- " << RoffLine(help.summary) << '\n';
    // .nf and .fi keep the synopsis lines as they were wrapped, instead of letting roff refill
    // them.
    out << ".SH SYNOPSIS\n.nf\n" << RoffLine(ProgramSynopsis(help)) << '\n';
    if (!help.commands.empty()) out << Roff(help.program) << " COMMAND \\-\\-help\n";
    out << Roff(help.program) << " \\-\\-version\n.fi\n";
    out << ".SH DESCRIPTION\n";
    WriteRoffParagraphs(out, help.description);
    out << ".SH OPTIONS\n";
    WriteRoffOptions(out, help.options);
    if (!help.commands.empty()) {
        out << ".SH COMMANDS\n";
        for (const auto& command : help.commands) {
            out << ".SS " << Roff(command.name) << "\n.nf\n";
            // The command synopsis may be wrapped, so it is split into lines and each one gets the
            // control-character guard.
            std::istringstream lines(CommandSynopsis(help.program, command));
            for (std::string line; std::getline(lines, line);) out << RoffLine(line) << '\n';
            out << ".fi\n.PP\n";
            WriteRoffParagraphs(out, command.description.empty() ? command.summary : command.description);
            WriteRoffOptions(out, command.options);
            if (!command.exitStatuses.empty()) {
                out << ".PP\nExit status:\n";
                WriteRoffExitStatuses(out, command.exitStatuses);
            }
        }
    }
    if (!help.exitStatuses.empty()) {
        out << ".SH \"EXIT STATUS\"\n";
        WriteRoffExitStatuses(out, help.exitStatuses);
    }
    for (const auto& section : help.extraSections) {
        out << ".SH \"" << Roff(section.title) << "\"\n";
        WriteRoffParagraphs(out, section.text);
    }
    if (!help.seeAlso.empty()) {
        out << ".SH \"SEE ALSO\"\n";
        for (std::size_t i = 0; i < help.seeAlso.size(); ++i) {
            const std::string& ref = help.seeAlso[i];
            // Each reference is expected as a name followed by "(section)". The name is set in
            // bold by .BR and the section in roman, and a comma follows every reference but the
            // last.
            auto paren = ref.find('(');
            out << ".BR " << Roff(ref.substr(0, paren)) << ' ' << ref.substr(paren)
                << (i + 1 < help.seeAlso.size() ? "," : "") << '\n';
        }
    }
}

}  // namespace orrindale
