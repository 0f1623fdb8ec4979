/*
 * Tests the export command through RunExport, with Run putting the ACES file first and the fixture
 * databases last. Each test then gives only the output path and options. The extension of that
 * path picks the format, even in capitals: CSV, tab-separated text, or a workbook when there is
 * none. A failure to write must name the path.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "cli.h"
#include "core/export/package_check.h"
#include "core/refdb/lookup_value.h"
#include "support/test_support.h"

namespace orrindale::cli {
namespace {

using ::testing::HasSubstr;

// The fixture databases are .mdb files in the fixtures folder of the build directory.
std::string Fixture(const std::string& name) {
    return (test::BinaryDir() / "fixtures" / (name + ".mdb")).string();
}

class ExportCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        SetMissingValueFormat("<%d>");
        // App 3 comes first in the file and has two refs, so sorting changes the row order and
        // --separate-refs changes the row count.
        file = dir.Write("f.xml", R"(<ACES version="4.2"><Header><BrandAAIAID>BHDR</BrandAAIAID></Header>
<App id="3" ref="A1;A2"><BaseVehicle id="1004"/><Part>P-3</Part></App>
<App id="1"><BaseVehicle id="1001"/><Part>P-1</Part></App>
</ACES>)")
                   .string();
    }

    int Run(std::vector<std::string> args) {
        args.insert(args.begin(), file);
        args.insert(args.end(), {"--vcdb", Fixture("vcdb"), "--pcdb", Fixture("pcdb")});
        out.str("");
        err.str("");
        return RunExport(args, out, err);
    }

    test::TempDir dir;
    std::string file;
    std::ostringstream out, err;
};

TEST_F(ExportCommand, FormatFollowsTheExtension) {
    auto csv = (dir.path() / "out.CSV").string();
    // The extension .CSV in capitals still gives CSV. With --sort App, App 1 comes before App 3,
    // and --separate-refs gives App 3 one row per ref, A1 then A2.
    ASSERT_EQ(Run({csv, "--sort", "App", "--separate-refs"}), 0);
    EXPECT_EQ(out.str(), "Export Completed.\n");
    std::string text = test::ReadFile(csv);
    EXPECT_EQ(text.substr(0, 15), "\"App\",\"Make\",\"Y");
    EXPECT_THAT(text, HasSubstr("\r\n\"1\",\"Ford\",\"2004\""));
    EXPECT_THAT(text, HasSubstr("\"A1\"\r\n\"3\""));  // one row per ref, after App 1
    EXPECT_THAT(text, HasSubstr("\"A2\"\r\n"));

    auto tsv = (dir.path() / "out.txt").string();
    // --filter takes a column=value pair, and tab-separated output has no quotes around fields.
    ASSERT_EQ(Run({tsv, "--filter", "Make=Ford"}), 0);
    EXPECT_EQ(test::ReadFile(tsv).substr(0, 9), "App\tMake\t");

    // No extension: a workbook under the name with ".xlsx" added.
    ASSERT_EQ(Run({(dir.path() / "book").string(), "--fingerprint"}), 0);
    EXPECT_EQ(CheckPackage((dir.path() / "book.xlsx").string()), "");
    // A workbook is a zip package, and zip files start with the bytes PK.
    EXPECT_EQ(test::ReadFile(dir.path() / "book.xlsx").substr(0, 2), "PK");
}

TEST_F(ExportCommand, ErrorsNameTheFile) {
    auto bad = (dir.path() / "missing" / "out.csv").string();
    // Writing into a directory that does not exist fails. The error escapes as an exception, and
    // its message must include the path.
    try {
        Run({bad});
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), HasSubstr(bad));
    }
    // With no output path the command throws a usage error.
    EXPECT_THROW(Run({}), UsageError);
}

}  // namespace
}  // namespace orrindale::cli
