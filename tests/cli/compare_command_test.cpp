/*
 * Tests the compare command by calling RunCompare directly on an old and a new ACES file written
 * into a temporary directory. The App ids differ between the two files, yet rows still pair up:
 * one row changes its part number, one stays the same, one is removed and two are added. The tests
 * check these counts as text and JSON, the decoded change file as CSV, tab-separated text and a
 * workbook, and the rules for positional arguments and databases.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli.h"
#include "core/export/package_check.h"
#include "core/refdb/lookup_value.h"
#include "support/test_support.h"

namespace orrindale::cli {
namespace {

using ::testing::HasSubstr;

class CompareCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // This setting affects the whole process and is set again before every test, so decoded
        // output does not depend on earlier tests.
        SetMissingValueFormat("<%d>");
        oldFile = dir.Write("old.xml", R"(<ACES version="4.2">
<App id="1"><BaseVehicle id="1001"/><PartType id="1896"/><Qty>1</Qty><Part>ABC123</Part></App>
<App id="2"><BaseVehicle id="1002"/><PartType id="1896"/><Qty>1</Qty><Part>P-2</Part></App>
<App id="3"><BaseVehicle id="1003"/><PartType id="1684"/><Qty>1</Qty><Part>P-3</Part></App>
</ACES>)")
                      .string();
        // Apps 14 and 15 are identical, and each still counts as an addition.
        newFile = dir.Write("new.xml", R"(<ACES version="4.2">
<App id="11"><BaseVehicle id="1001"/><PartType id="1896"/><Qty>1</Qty><Part>ABC124</Part></App>
<App id="12"><BaseVehicle id="1002"/><PartType id="1896"/><Qty>1</Qty><Part>P-2</Part></App>
<App id="14"><BaseVehicle id="1004"/><PartType id="1896"/><Qty>1</Qty><Part>P-4</Part></App>
<App id="15"><BaseVehicle id="1004"/><PartType id="1896"/><Qty>1</Qty><Part>P-4</Part></App>
</ACES>)")
                      .string();
    }

    // Clears both streams so each call's output is checked on its own. RunCompare gets the
    // arguments without the command name.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return RunCompare(args, out, err);
    }
    // Appends the fixture VCdb and PCdb, which writing a decoded output needs and counting does
    // not.
    std::vector<std::string> WithDatabases(std::vector<std::string> args) {
        args.insert(args.end(),
                    {"--vcdb", test::FixtureDatabase("vcdb"), "--pcdb", test::FixtureDatabase("pcdb")});
        return args;
    }

    test::TempDir dir;
    std::string oldFile, newFile;
    std::ostringstream out, err;
};

TEST_F(CompareCommand, PrintsTheCountsAsTextOrJson) {
    ASSERT_EQ(Run({oldFile, newFile}), 0);
    // Old rows 1, 2, 3 against new rows 11, 12, 14, 15: 1 becomes 11 with part ABC123 changed to
    // ABC124, 2 and 12 are unchanged, 3 is removed, and 14 and 15 are added.
    EXPECT_EQ(out.str(), "Added: 2\nRemoved: 1\nChanged: 1\nUnchanged: 1\n");
    EXPECT_EQ(err.str(), "");
    ASSERT_EQ(Run({oldFile, newFile, "--json"}), 0);
    EXPECT_EQ(out.str(), "{\"added\": 2, \"removed\": 1, \"changed\": 1, \"unchanged\": 1}\n");
    // The other way round, what was added is removed.
    ASSERT_EQ(Run({newFile, oldFile, "--json"}), 0);
    EXPECT_EQ(out.str(), "{\"added\": 1, \"removed\": 2, \"changed\": 1, \"unchanged\": 1}\n");
}

TEST_F(CompareCommand, WritesTheDecodedDifferencesWithAChangeColumn) {
    auto csv = (dir.path() / "changes.csv").string();
    // An extra path asks for the differences to be written, and the counts are still printed on
    // standard output.
    ASSERT_EQ(Run(WithDatabases({oldFile, newFile, "--json", csv})), 0);
    EXPECT_EQ(out.str(), "{\"added\": 2, \"removed\": 1, \"changed\": 1, \"unchanged\": 1}\n");
    std::string text = test::ReadFile(csv);
    // Only the start of the header line is checked: the Change column comes first, ahead of App
    // and Make.
    EXPECT_EQ(text.substr(0, text.find("\r\n")).substr(0, 23), "\"Change\",\"App\",\"Make\",\"");
    // New file's rows in its order, then the removed ones; each decoded through its own file.
    const std::string arrow = " \xE2\x86\x92 ";
    // A changed row carries the new file's App id, 11, and names the field with its old and new
    // values joined by the arrow string.
    EXPECT_THAT(text,
                HasSubstr("\r\n\"Changed: Part Number ABC123" + arrow + "ABC124\",\"11\",\"Ford\",\"2004\""));
    EXPECT_THAT(text, HasSubstr("\r\n\"Added\",\"14\","));
    EXPECT_THAT(text, HasSubstr("\r\n\"Added\",\"15\","));
    EXPECT_THAT(text, HasSubstr("\r\n\"Removed\",\"3\","));
    // The added rows come before the removed one.
    EXPECT_LT(text.find("\"Added\",\"15\""), text.find("\"Removed\",\"3\""));
    // The unchanged App 12 must not appear anywhere in the file.
    EXPECT_EQ(text.find("\"12\""), std::string::npos) << "an unchanged row was written";

    auto tsv = (dir.path() / "changes.txt").string();
    // A .txt path gives tab-separated text with no quoting.
    ASSERT_EQ(Run(WithDatabases({oldFile, newFile, tsv, "--layout", "separate"})), 0);
    EXPECT_EQ(test::ReadFile(tsv).substr(0, 15), "Change\tApp\tMake");

    // A path with no extension gives a workbook named with .xlsx added. CheckPackage returns an
    // empty string when the package passes its checks.
    ASSERT_EQ(Run(WithDatabases({oldFile, newFile, (dir.path() / "book").string()})), 0);
    EXPECT_EQ(CheckPackage((dir.path() / "book.xlsx").string()), "");
}

TEST_F(CompareCommand, CountsNeedNoDatabasesButAnOutputDoes) {
    test::TempDir config;  // nothing remembered in it
    // Points XDG_CONFIG_HOME at an empty directory so no remembered databases can be found, and
    // keeps the old value for restoring.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    EXPECT_EQ(Run({oldFile, newFile}), 0);
    // Without databases, asking for an output is a usage error, and it is raised before the output
    // file is created.
    EXPECT_THROW(Run({oldFile, newFile, (dir.path() / "x.csv").string()}), UsageError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.csv"));
    // A single input file is a usage error.
    EXPECT_THROW(Run({oldFile}), UsageError);
    // A second output path is refused too.
    EXPECT_THROW(Run({oldFile, newFile, "a.csv", "b.csv"}), UsageError);
    // Puts back the earlier value, or removes the variable if it was unset before, so later tests
    // see the original environment.
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace orrindale::cli
