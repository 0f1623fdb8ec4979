/*
 * Tests the part-usage and pivot report commands, called directly with their own output streams
 * against the vcdb and pcdb fixture databases. Each test gets an ACES file of five Apps and a
 * saved two-column pivot definition from the fixture. The expected CSV text shows how the reports
 * group parts by vehicle. The pivot report also counts unassigned applications and collisions, and
 * writes a footnote file beside the report. Runtime failures must surface as exceptions that name
 * the offending file, while missing arguments raise UsageError. One test runs the built executable
 * to check exit status 1 and the stderr text.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli.h"
#include "core/export/package_check.h"
#include "core/refdb/lookup_value.h"
#include "core/reports/pivot_definition.h"
#include "support/test_support.h"

namespace orrindale::cli {
namespace {

using ::testing::HasSubstr;

// Builds the path of a fixture Access database under the build folder, for example "vcdb" becomes
// fixtures/vcdb.mdb.
std::string Fixture(const std::string& name) {
    return (test::BinaryDir() / "fixtures" / (name + ".mdb")).string();
}

class ReportCommands : public ::testing::Test {
  protected:
    // Sets the missing-value format before every test, so output does not depend on what an
    // earlier test left.
    void SetUp() override {
        SetMissingValueFormat("<%d>");
        file = dir.Write("f.xml", R"(<ACES version="4.2"><Header></Header>
<App id="1"><BaseVehicle id="1001"/><PartType id="1896"/><Position id="104"/><Part>A</Part></App>
<App id="2"><BaseVehicle id="1001"/><PartType id="1896"/><Position id="105"/><Part>B</Part></App>
<App id="3"><BaseVehicle id="1004"/><PartType id="1896"/><Position id="104"/><Part>A</Part></App>
<App id="4"><BaseVehicle id="1004"/><PartType id="1896"/><Position id="104"/><Part>C</Part></App>
<App id="5"><BaseVehicle id="1004"/><PartType id="1684"/><Position id="30"/><Part>R</Part></App>
</ACES>)")
                   .string();
        // Defines "Left" and "Right" columns for Disc Brake Pad Set. Only the Left position
        // carries the footnote reference "L", and CatchallCol collects any application that fits
        // neither column.
        PivotDefinition doc;
        doc.Document = "Pads";
        doc.CatchallCol = true;
        for (const char* side : {"Left", "Right"}) {
            PartColumn column;
            column.Name = side;
            column.PartTypes.Append({"Disc Brake Pad Set", "", ""});
            column.Positions.Append(
                {std::string("Front ") + side, "Front", side == std::string("Left") ? "L" : ""});
            doc.PartColumns.push_back(column);
        }
        definition = (dir.path() / "pads.pdef").string();
        doc.SaveToFile(definition);
    }

    // Puts the ACES file first and appends both databases to the arguments. It clears both streams
    // so out.str() holds only this call's output, which matters when a test calls Run twice.
    int Run(int (*command)(const std::vector<std::string>&, std::ostream&, std::ostream&),
            std::vector<std::string> args) {
        args.insert(args.begin(), file);
        args.insert(args.end(), {"--vcdb", Fixture("vcdb"), "--pcdb", Fixture("pcdb")});
        out.str("");
        err.str("");
        return command(args, out, err);
    }

    test::TempDir dir;
    std::string file, definition;
    std::ostringstream out, err;
};

TEST_F(ReportCommands, PartUsageAsTextOrWorkbook) {
    const auto csv = (dir.path() / "usage.csv").string();
    // Four distinct part numbers come out: A, B, C and R. Part A is used by apps 1 and 3, so its
    // row joins two vehicles with "; ".
    ASSERT_EQ(Run(RunPartUsage, {csv}), 0);
    EXPECT_EQ(out.str(), "4 part numbers\nSave Completed.\n");
    EXPECT_EQ(test::ReadFile(csv),
              "\"Part Number\",Applications\r\n\"A\",\"Ford F-150 2004; Toyota Camry 2005\"\r\n"
              "\"B\",\"Ford F-150 2004\"\r\n\"C\",\"Toyota Camry 2005\"\r\n\"R\",\"Toyota Camry 2005\"\r\n");

    // The .xlsx extension selects a workbook. Filtering on Make=Toyota leaves apps 3, 4 and 5,
    // which give parts A, C and R, so the count is 3.
    ASSERT_EQ(Run(RunPartUsage, {(dir.path() / "usage.xlsx").string(), "--filter", "Make=Toyota"}), 0);
    EXPECT_EQ(out.str(), "3 part numbers\nSave Completed.\n");
    EXPECT_EQ(CheckPackage((dir.path() / "usage.xlsx").string()), "");
}

TEST_F(ReportCommands, PivotWritesRowsFootnotesAndCounts) {
    const auto csv = (dir.path() / "pivot.csv").string();
    ASSERT_EQ(Run(RunPivot, {csv, "--definition", definition}), 0);
    // Ford gets one Front row with A in Left and B in Right. Toyota's Front Left cell holds both A
    // and C, which is the one collision, shown on two lines. The Rotor part R fits no column and
    // goes to Unassigned. That makes 3 rows.
    EXPECT_EQ(out.str(), "3 Rows (Unassigned: 1; Collisions: 1)\nSave Completed.\n");
    EXPECT_EQ(
        test::ReadFile(csv),
        "Make,Model,Years,Engine,Notes,Position,PartType,MfrLabel,Left,Right,Unassigned\r\n"
        "\"Ford\",\"F-150\",\"2004\",\"\",\"\",\"Front\",\"\",\"\",\"AL\",\"B\",\"\"\r\n"
        "\"Toyota\",\"Camry\",\"2005\",\"\",\"\",\"Front\",\"\",\"\",\"AL\nCL\",\"\",\"\"\r\n"
        "\"Toyota\",\"Camry\",\"2005\",\"\",\"\",\"Rear\",\"Disc Brake Rotor\",\"\",\"\",\"\",\"R\"\r\n");
    // The Left cells show the part followed by its footnote reference, so A becomes "AL". The
    // footnote file maps L to its position text.
    EXPECT_EQ(test::ReadFile(dir.path() / "pivot_FN.txt"), "Ref\tFootnote Text\r\nL\tFront Left\r\n");

    ASSERT_EQ(Run(RunPivot, {(dir.path() / "pivot.xlsx").string(), "--definition", definition, "--filter",
                             "Make=Ford"}),
              0);
    // With only the Ford apps left, there is one row and nothing unassigned or colliding.
    EXPECT_EQ(out.str(), "1 Rows (Unassigned: 0; Collisions: 0)\nSave Completed.\n");
    EXPECT_EQ(CheckPackage((dir.path() / "pivot.xlsx").string()), "");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "pivot_FN.txt"));
    // Only the last extension of the file name is replaced by "_FN.txt". Dots in folder names are
    // left alone, and a name with no extension just gets the suffix.
    EXPECT_EQ(FootnoteFileName("/a/b.c/report"), "/a/b.c/report_FN.txt");
    EXPECT_EQ(FootnoteFileName("r.v2.xlsx"), "r.v2_FN.txt");
}

TEST_F(ReportCommands, ErrorsNameTheFile) {
    const auto out1 = (dir.path() / "p.csv").string();
    const auto wrong = dir.Write("wrong.pdef", R"({"classid": "another"})").string();
    const auto missing = (dir.path() / "missing.pdef").string();
    const auto unwritable = (dir.path() / "no such folder" / "p.csv").string();
    // Each case pairs the arguments with the text the error must contain. The cases are a JSON
    // definition of the wrong class, a missing file, a directory, and an output path in a folder
    // that does not exist.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{out1, "--definition", wrong}, "\"" + wrong + "\": Not an Orrindale Pivot Definition File"},
        {{out1, "--definition", missing}, missing},
        {{out1, "--definition", dir.path().string()}, dir.path().string()},
        {{unwritable, "--definition", definition}, unwritable},
    };
    for (const auto& [args, message] : cases) {
        try {
            Run(RunPivot, args);
            ADD_FAILURE() << "no error for " << message;
        } catch (const UsageError& e) {
            ADD_FAILURE() << e.what();
        } catch (const std::exception& e) {
            EXPECT_THAT(e.what(), HasSubstr(message));
        }
    }
    // Leaving out --definition, or the part-usage output path, is a command-line mistake and must
    // throw UsageError.
    EXPECT_THROW(Run(RunPivot, {out1}), UsageError) << "no definition";
    EXPECT_THROW(Run(RunPartUsage, {}), UsageError);
    try {
        Run(RunPartUsage, {unwritable});
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr(unwritable));
    }
}

// The program itself: a failing report is exit status 1 with the message on stderr.
TEST_F(ReportCommands, ExitStatusOfTheProgram) {
    const auto wrong = dir.Write("wrong.pdef", "[]").string();
    const auto log = (dir.path() / "stderr.txt").string();
    // Every path is wrapped in single quotes for the shell, and stderr is redirected to a file so
    // its exact text can be compared.
    const std::string command = std::string("'") + ORRINDALE_CLI_EXE + "' pivot '" + file + "' '" +
                                (dir.path() / "p.csv").string() + "' --definition '" + wrong + "' --vcdb '" +
                                Fixture("vcdb") + "' --pcdb '" + Fixture("pcdb") + "' 2>'" + log + "'";
    const int status = std::system(command.c_str());
    // WIFEXITED makes sure the program ended normally and was not killed by a signal, before its
    // exit code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(test::ReadFile(log),
              "orrindale-cli: \"" + wrong + "\": Not an Orrindale Pivot Definition File\n");
}

}  // namespace
}  // namespace orrindale::cli
