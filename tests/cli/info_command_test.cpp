/*
 * Tests the info command by running RunInfo in process and checking its JSON and text reports on
 * small ACES files written to a temporary folder. The tests cover record, header, footer and
 * digital-asset counts, the --apps-only switch, and malformed XML, which still succeeds. An
 * unreadable file comes back as exit status 1 with a message on stderr. A usage mistake instead
 * reaches the caller as a thrown UsageError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "cli.h"
#include "command_outcome.h"
#include "support/test_support.h"

namespace orrindale::cli {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using Result = test::CommandOutcome;

// Returns the exit status and the captured stdout and stderr together, so each test can check all
// three.
Result Info(std::vector<std::string> args) {
    return test::RunInProcess(RunInfo, args);
}

TEST(InfoCommand, JsonGivesRecordsHeaderFooterErrorsAndLoadTime) {
    test::TempDir dir;
    auto file = dir.Write("a.xml", R"(<ACES version="4.2"><Header><DocumentTitle>T</DocumentTitle></Header>
<App id="1"><Qty>1</Qty></App><Asset id="2"><AssetName>A</AssetName></Asset><Foo/>
<Footer><RecordCount>2</RecordCount></Footer></ACES>)");
    // Records are 2, not 3: the App and the Asset count, while the unknown Foo element becomes the
    // one error. The root version attribute shows up in the header as "ACES Version=4.2".
    Result r = Info({file.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["records"], 2);
    EXPECT_EQ(j["header"], (std::vector<std::string>{"ACES Version=4.2", "DocumentTitle=T"}));
    EXPECT_EQ(j["footer"], (std::vector<std::string>{"RecordCount=2"}));
    EXPECT_EQ(j["errors"].size(), 1u);
    EXPECT_TRUE(j["load_seconds"].is_number());
    EXPECT_EQ(j["digital_assets"], 0);

    // --apps-only counts only the App element, so the same file drops from 2 records to 1.
    r = Info({file.string(), "--json", "--apps-only"});
    EXPECT_EQ(nlohmann::json::parse(r.out)["records"], 1);
}

TEST(InfoCommand, CountsTheDigitalAssets) {
    test::TempDir dir;
    // One DigitalAsset holding two DigitalFileInformation entries gives a count of 2. The second
    // entry has no children and is still counted.
    auto file = dir.Write("a.xml", R"(<ACES version="4.2"><Header/><App id="1"><Qty>1</Qty></App>
<DigitalAsset><DigitalFileInformation AssetName="A1"><FileName>a1.jpg</FileName><Country>US</Country>
</DigitalFileInformation><DigitalFileInformation AssetName="A2"/></DigitalAsset></ACES>)");
    Result r = Info({file.string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["digital_assets"], 2);
    EXPECT_EQ(j["errors"].size(), 0u);
    EXPECT_THAT(Info({file.string()}).out, HasSubstr("Digital assets: 2\n"));
}

TEST(InfoCommand, MalformedXmlIsNotAFailure) {
    test::TempDir dir;
    // The second App is never closed, so only the first App counts as a record. The parse problems
    // become listed errors with line and column, and the exit status is still 0.
    auto file = dir.Write("bad.xml", "<ACES><App id=\"1\"><Qty>1</Qty></App><App id=\"2\">");
    Result r = Info({file.string()});
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, HasSubstr("Records: 1\n"));
    EXPECT_THAT(r.out, HasSubstr("Errors (2):\n  Line: 1 Col: "));
}

TEST(InfoCommand, UnreadableFileFailsNamingIt) {
    test::TempDir dir;
    // Both a missing path and a directory must fail with status 1. The path must appear in the
    // prefixed stderr message, and nothing may go to stdout.
    for (auto name : {(dir.path() / "missing.xml").string(), dir.path().string()}) {
        Result r = Info({name});
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, StartsWith("orrindale-cli: "));
        EXPECT_THAT(r.err, HasSubstr(name));
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(InfoCommand, UsageMistakes) {
    EXPECT_THROW(Info({}), UsageError);
    EXPECT_THROW(Info({"a.xml", "--frobnicate"}), UsageError);
}

}  // namespace
}  // namespace orrindale::cli
