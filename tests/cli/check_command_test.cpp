/*
 * Exercises the check command in-process through RunCommandLine: Check puts the command name in
 * front of the arguments, and each test compares the returned status, output text and error text
 * against expected values. The tests cover the demo file with and without reference databases,
 * per-kind counts with a cap on examples, and the statuses for a missing file, a bad option value
 * and a database of the wrong kind.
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

using Outcome = test::CommandOutcome;

// Takes args by value so the command name can be inserted at the front without changing the
// caller's list. The whole line then goes through the same dispatch as the program's entry point.
Outcome Check(std::vector<std::string> args) {
    args.insert(args.begin(), "check");
    return test::RunInProcess(RunCommandLine, args);
}

TEST(CheckCommand, DemoFileAgainstTheDemoDatabasesAsJson) {
    const std::string demo = (test::SourceDir() / "demo" / "sample.xml").string();
    Outcome r = Check({demo, "--vcdb", (test::BinaryDir() / "demo" / "vcdb.mdb").string(), "--pcdb",
                       (test::BinaryDir() / "demo" / "pcdb.mdb").string(), "--json"});
    // Status 3 comes with found problems here, and status 0 comes with none below. The error text
    // is streamed only to explain a failing expectation.
    EXPECT_EQ(r.status, 3) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["records"], 65);
    EXPECT_EQ(j["rows_with_problems"], 2);
    // The problems object has one entry per kind, nine in all, and zero counts are kept, as
    // duplicate shows.
    EXPECT_EQ(j["problems"].size(), 9u);
    EXPECT_EQ(j["problems"]["unknown-id"], 2);
    EXPECT_EQ(j["problems"]["duplicate"], 0);
    // The examples are compared as a whole JSON array, so their order and every message text must
    // match.
    EXPECT_EQ(j["examples"], nlohmann::json::parse(R"json([
        {"app": "51", "kind": "unknown-id", "message": "PartType 14356 is not in the PCdb (2024-09-27)"},
        {"app": "60", "kind": "unknown-id", "message": "EngineBase 9107 is not in the VCdb (2024-09-27)"}])json"));
    // The demo Qdb misses one qualifier of App 60 on purpose.
    r = Check({demo, "--vcdb", (test::BinaryDir() / "demo" / "vcdb.mdb").string(), "--pcdb",
               (test::BinaryDir() / "demo" / "pcdb.mdb").string(), "--qdb",
               (test::BinaryDir() / "demo" / "qdb.mdb").string(), "--json"});
    // With the Qdb given, App 60 gets a third example for its missing qualifier, and the status
    // stays 3.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["examples"], nlohmann::json::parse(R"json([
        {"app": "51", "kind": "unknown-id", "message": "PartType 14356 is not in the PCdb (2024-09-27)"},
        {"app": "60", "kind": "unknown-id", "message": "EngineBase 9107 is not in the VCdb (2024-09-27)"},
        {"app": "60", "kind": "unknown-id", "message": "Qual 7201 is not in the Qdb (2024-09-26)"}])json"));
    // Without databases only the checks that need none run: the demo file passes them.
    r = Check({demo, "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out)["rows_with_problems"], 0);
}

// Apps 1 and 2 share vehicle 1001 with parts A and B and have unusable quantities 0 and x. Apps 3
// and 4 differ only in ref. Together they give bad-qty, duplicate and overlap two each.
TEST(CheckCommand, CountsEveryKindAndLimitsTheExamplesOfEach) {
    test::TempDir dir;
    const std::string file = dir.Write("f.xml", R"(<ACES version="4.2">
<App id="1"><BaseVehicle id="1001"/><Qty>0</Qty><Part>A</Part></App>
<App id="2"><BaseVehicle id="1001"/><Qty>x</Qty><Part>B</Part></App>
<App id="3"><BaseVehicle id="1002"/><Qty>1</Qty><Part>C</Part></App>
<App id="4" ref="other"><BaseVehicle id="1002"/><Qty>1</Qty><Part>C</Part></App>
</ACES>)")
                                 .string();
    // With --limit 1 each kind shows one example, but the counts still cover every row: bad-qty
    // counts 2 while only App 1's message is listed.
    Outcome r = Check({file, "--limit", "1"});
    EXPECT_EQ(r.status, 3);
    // Text output lists every kind in a fixed order, zeros included, then each example as App,
    // kind and message separated by tabs.
    EXPECT_EQ(r.out,
              "Records: 4\nRows with problems: 4\nunknown-id: 0\nreplaced-qualifier: 0\nqualifier-params: 0\n"
              "position-not-valid: 0\nbad-years: 0\nbad-qty: 2\nmissing-part: 0\nduplicate: 2\noverlap: 2\n"
              "Examples:\n"
              "  App 1\tbad-qty\tQty 0 is not more than zero\n"
              "  App 3\tduplicate\tSame as App 4\n"
              "  App 1\toverlap\tAnother part for the same vehicle in App 2 (part B)\n");
    // A limit of 0 is accepted and leaves the examples array empty.
    r = Check({file, "--limit", "0", "--json"});
    EXPECT_EQ(nlohmann::json::parse(r.out)["examples"].size(), 0u);
}

TEST(CheckCommand, ErrorsAndMistakes) {
    // A missing input file gives status 1, and the path appears in the message.
    Outcome r = Check({"/nonexistent/f.xml"});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("/nonexistent/f.xml"));
    // The same missing path with --limit -1 gives status 2, not 1, so the bad option value is
    // reported before the missing file.
    r = Check({"/nonexistent/f.xml", "--limit", "-1"});
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("--limit needs a whole number of 0 or more, not \"-1\""));
    // A database of the other kind passed as --pcdb fails with status 1, and the message names the
    // kind that was expected.
    r = Check(
        {(test::SourceDir() / "demo" / "sample.xml").string(), "--pcdb", test::FixtureDatabase("vcdb")});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("This is not a valid PCdb Access Database."));
}

}  // namespace
}  // namespace orrindale::cli
