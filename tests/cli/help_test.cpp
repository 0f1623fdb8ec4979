// --help, --version and usage errors of orrindale-cli, run in-process through RunCommandLine.

#include <gtest/gtest.h>

#include <sstream>

#include "cli.h"
#include "command_outcome.h"
#include "core/util/system_util.h"

namespace orrindale::cli {
namespace {

using Result = test::CommandOutcome;

// Runs the full command line as the program would and captures both streams.
Result Main(const std::vector<std::string>& args) {
    return test::RunInProcess(RunCommandLine, args);
}

// Splits the text at newlines; a final newline adds no empty last line, because getline fails at
// the end of input.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Takes a command name as its parameter, with one instance per entry of Commands().
class CommandHelpTest : public testing::TestWithParam<std::string> {};

// Each command's --help goes to standard output with status 0 and names every option the
// command accepts, with its argument, and the exit statuses; no line is wider than 80.
TEST_P(CommandHelpTest, HelpListsEveryOptionAndTheExitStatuses) {
    // The help table is checked against the printed help, so an option that is in the table but
    // missing from the text fails here.
    const CommandHelp& help = HelpOf(GetParam());
    for (const std::string& flag : {std::string("--help"), std::string("-h")}) {
        Result r = Main({GetParam(), flag});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // rfind with start position 0 matches only at the beginning, so the usage line must come
        // first.
        EXPECT_EQ(r.out.rfind("usage: orrindale-cli " + GetParam(), 0), 0u) << r.out;
        for (const OptionHelp& option : help.options) {
            // Each option shows as two spaces and --name, followed by a space and the argument
            // name when the option takes a value.
            std::string label = "  --" + option.name + (option.argument.empty() ? "" : " " + option.argument);
            EXPECT_NE(r.out.find(label), std::string::npos) << label << " missing in\n" << r.out;
        }
        EXPECT_NE(r.out.find("\nExit status:\n  0 "), std::string::npos) << r.out;
        for (const std::string& line : Lines(r.out)) EXPECT_LE(line.size(), 80u) << line;
    }
    // The help command must print exactly the same text as that command's --help.
    EXPECT_EQ(Main({"help", GetParam()}).out, Main({GetParam(), "--help"}).out);
}

// The command parses exactly the options its help lists: each listed option is known to it
// (whatever else goes wrong without the other arguments), and any other is refused.
TEST_P(CommandHelpTest, CommandAcceptsExactlyTheListedOptions) {
    // FindCommand gives null for an unknown name, and the assertion stops the test before it is
    // dereferenced.
    const Command* command = FindCommand(GetParam());
    ASSERT_NE(command, nullptr);
    // Returns the error text whether the command rejects input by throwing or by writing to its
    // error stream, so both ways can be checked.
    auto messageOf = [&](const std::vector<std::string>& args) -> std::string {
        std::ostringstream out, err;
        try {
            command->run(args, out, err);
        } catch (const std::exception& e) {
            return e.what();
        }
        return err.str();
    };
    for (const OptionHelp& option : command->help.options) {
        std::vector<std::string> args = {"--" + option.name};
        // Options that take a value get a path that does not exist, so the command may fail for
        // another reason but not as an unknown option.
        if (!option.argument.empty()) args.push_back("/nonexistent/x");
        EXPECT_EQ(messageOf(args).find("unknown option"), std::string::npos) << "--" << option.name;
    }
    // An option outside the table must give exactly this message.
    EXPECT_EQ(messageOf({"--no-such-option"}), "unknown option --no-such-option");
}

// Called when the suite is instantiated, giving one test per command.
std::vector<std::string> CommandNames() {
    std::vector<std::string> names;
    for (const Command& command : Commands()) names.push_back(command.help.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandHelpTest, testing::ValuesIn(CommandNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             // gtest parameter names may contain only letters, digits and
                             // underscores, so any other character, such as a hyphen, becomes '_'.
                             // The cast keeps isalnum defined for bytes above 127.
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(CliHelp, ProgramHelpListsEveryCommand) {
    Result r = Main({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const Command& command : Commands())
        EXPECT_NE(r.out.find("\n  " + command.help.name + " "), std::string::npos) << command.help.name;
    for (const std::string& line : Lines(r.out)) EXPECT_LE(line.size(), 80u) << line;
}

TEST(CliHelp, VersionNamesTheProgramAndItsVersion) {
    // The --version flag and the version command must both print this same line.
    const std::string expected = "orrindale-cli (Orrindale) " + GetVersionText() + "\n";
    EXPECT_EQ(Main({"--version"}).out, expected);
    EXPECT_EQ(Main({"version"}).out, expected);
    EXPECT_EQ(Main({"--version"}).status, 0);
}

TEST(CliHelp, MistakesGiveStatusTwoWithTheCommandsUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
        std::string usage;
    };
    // Each case gives the first line of the error and a usage text to find in it. For an empty
    // argument list the usage is empty and matches anywhere.
    const Case cases[] = {
        {{}, "usage: orrindale-cli COMMAND [ARGUMENTS]", ""},
        {{"frobnicate"}, "orrindale-cli: unknown command \"frobnicate\"", "usage: orrindale-cli COMMAND"},
        {{"help", "frobnicate"},
         "orrindale-cli: unknown command \"frobnicate\"",
         "usage: orrindale-cli COMMAND"},
        {{"view"}, "orrindale-cli: view needs exactly one FILE", "usage: orrindale-cli view FILE"},
        {{"pivot", "a.xml", "b.csv"},
         "orrindale-cli: pivot needs --definition R.pdef",
         "usage: orrindale-cli pivot FILE OUT"},
        {{"info", "a.xml", "--limit", "3"},
         "orrindale-cli: unknown option --limit",
         "usage: orrindale-cli info FILE"},
    };
    for (const Case& c : cases) {
        Result r = Main(c.args);
        EXPECT_EQ(r.status, 2);
        // Mistakes print nothing on standard output; everything goes to the error stream, with
        // status 2.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Lines(r.err).at(0), c.firstLine);
        EXPECT_NE(r.err.find(c.usage), std::string::npos) << r.err;
    }
}

// The manual page is written from the same table: every command and option is in it.
TEST(CliHelp, ManualPageHasEveryCommandAndOption) {
    std::ostringstream page;
    // A fixed version string is passed so the title line can be compared exactly.
    WriteManPage(CliHelp(), "9.9.9", page);
    const std::string text = page.str();
    EXPECT_EQ(text.rfind(".TH ORRINDALE\\-CLI 1 \"\" \"Orrindale 9.9.9\"", 0), 0u) << text.substr(0, 80);
    // roff reads a plain '-' as a hyphen, so each '-' in a name is escaped as '\-' before
    // searching.
    auto roff = [](const std::string& name) {
        std::string escaped;
        for (char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        return escaped;
    };
    for (const Command& command : Commands()) {
        EXPECT_NE(text.find(".SS " + roff(command.help.name)), std::string::npos) << command.help.name;
        // Each option must appear in bold, with its leading dashes escaped.
        for (const OptionHelp& option : command.help.options)
            EXPECT_NE(text.find("\\fB\\-\\-" + roff(option.name) + "\\fR"), std::string::npos) << option.name;
    }
}

}  // namespace
}  // namespace orrindale::cli
