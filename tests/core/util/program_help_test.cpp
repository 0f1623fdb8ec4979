#include <gtest/gtest.h>

#include <sstream>

#include "core/util/program_help.h"

namespace orrindale {
namespace {

TEST(WrapText, BreaksAtWordsUnderTheWidthAndKeepsParagraphs) {
    EXPECT_EQ(WrapText("one two three four", 2, 12), "  one two\n  three four");
    EXPECT_EQ(WrapText("a\n\nb", 0, 80), "a\n\nb");
    // A word longer than the line stays whole on its own line.
    EXPECT_EQ(WrapText("x averyveryverylongword y", 0, 10), "x\naveryveryverylongword\ny");
    EXPECT_EQ(WrapText("", 4, 80), "");
}

ProgramHelp Sample() {
    ProgramHelp h;
    h.program = "prog";
    h.summary = "does things";
    h.arguments = "COMMAND";
    h.description = ".starts with a dot\n'and a quote\n\nback\\slash and -dash";
    h.options = {HelpOption()};
    CommandHelp run{
        "run",
        "FILE",
        "run a file",
        "",
        {Required({"mode", "M", "The mode."}), {"tag", "T", "A tag.", true}, {"quiet", "", "Quiet."}},
        {{3, "Special."}}};
    h.commands = {run};
    h.exitStatuses = {{0, "Fine."}};
    h.seeAlso = {"a(1)", "b(5)"};
    return h;
}

TEST(ProgramHelp, SynopsisBracketsOptionalOptionsAndMarksRepeatableOnes) {
    EXPECT_EQ(CommandSynopsis("prog", Sample().commands[0]), "prog run FILE --mode M [--tag T]... [--quiet]");
}

TEST(ProgramHelp, CommandHelpUsesItsOwnExitStatusesAndAddsHelp) {
    std::string text = FormatCommandHelp(Sample(), Sample().commands[0]);
    EXPECT_NE(text.find("  3     Special."), std::string::npos) << text;
    EXPECT_EQ(text.find("Fine."), std::string::npos) << text;
    EXPECT_NE(text.find("  --tag T               A tag. May be given more than once."), std::string::npos)
        << text;
    EXPECT_NE(text.find("  -h, --help"), std::string::npos) << text;
    EXPECT_NE(text.find("\nrun a file\n"), std::string::npos)
        << "the summary stands in for a missing description";
}

// Roff treats a line starting with "." or "'" as a request and a backslash as an escape; the
// page must show them as text, and dashes as minus signs so that options can be searched for.
TEST(ProgramHelp, ManualPageEscapesRoff) {
    std::ostringstream out;
    WriteManPage(Sample(), "1.0", out);
    const std::string page = out.str();
    EXPECT_NE(page.find("\n\\&.starts with a dot\n\\&'and a quote\n.PP\nback\\eslash and \\-dash\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find(".TP\n\\fB\\-\\-mode\\fR \\fIM\\fR\nThe mode.\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".SH \"SEE ALSO\"\n.BR a (1),\n.BR b (5)\n"), std::string::npos) << page;
    for (std::istringstream lines(page); !lines.eof();) {
        std::string line;
        std::getline(lines, line);
        if (!line.empty() && line[0] == '\'') ADD_FAILURE() << "control line " << line;
    }
}

}  // namespace
}  // namespace orrindale
