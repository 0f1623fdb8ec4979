/*
 * Tests the dbinfo command through RunDbInfo by reading fixture VCdb and PCdb databases. It checks
 * the reported file, version date, schema version and table count, both in JSON and in text.
 * Broken, missing and wrong-kind databases must fail with status 1, a message naming the file, and
 * empty standard output; no database at all is a usage error.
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

// Shorthand for the path of a named fixture database.
std::string Fixture(const std::string& name) {
    return test::FixtureDatabase(name);
}

using Result = test::CommandOutcome;

Result DbInfo(std::vector<std::string> args) {
    return test::RunInProcess(RunDbInfo, args);
}

TEST(DbInfoCommand, ReportsDatesAndTableCounts) {
    Result r = DbInfo({"--vcdb", Fixture("vcdb"), "--pcdb", Fixture("pcdb2026"), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["vcdb"]["version_date"], "2015-06-26");
    EXPECT_GT(j["vcdb"]["tables"].get<int>(), 40);
    EXPECT_EQ(j["pcdb"]["tables"], 4);
    EXPECT_EQ(j["pcdb"]["file"], Fixture("pcdb2026"));
    // A database with no schema version reports an empty string, and the key is still present.
    EXPECT_EQ(j["vcdb"]["schema_version"], "");
    EXPECT_EQ(j["pcdb"]["schema_version"], "2.0");
    EXPECT_EQ(j["pcdb"]["version_date"], "2026-01-30");

    r = DbInfo({"--vcdb", Fixture("vcdb")});
    // The text form prints one indented block per database, and this VCdb goes straight from the
    // version date to the table count.
    EXPECT_THAT(r.out, HasSubstr("VCdb: " + Fixture("vcdb") + "\n  Version date: 2015-06-26\n  Tables: "));
    r = DbInfo({"--vcdb", Fixture("vcdb2026")});
    // The schema version line is printed between the date and the table count only when the
    // database has one.
    EXPECT_THAT(r.out, HasSubstr("\n  Version date: 2026-01-30\n  Schema version: 2.0\n  Tables: "));
}

TEST(DbInfoCommand, WrongOrBrokenFilesFailWithTheirMessage) {
    test::TempDir dir;
    auto text = dir.Write("x.mdb", "not a database");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--vcdb", Fixture("pcdb")},
         "\"" + Fixture("pcdb") + "\": This is not a valid VCdb Access Database."},
        {{"--pcdb", Fixture("vcdb")},
         "\"" + Fixture("vcdb") + "\": This is not a valid PCdb Access Database."},
        {{"--vcdb", text.string()}, text.string()},
        {{"--pcdb", (dir.path() / "none.mdb").string()}, (dir.path() / "none.mdb").string()},
    };
    // For wrong-kind files the message quotes the path before the reason. For unreadable or
    // missing files only the path is required in it.
    for (const auto& c : cases) {
        Result r = DbInfo(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        EXPECT_TRUE(r.out.empty());
    }
    // With neither --vcdb nor --pcdb the command throws a usage error instead of returning a
    // status.
    EXPECT_THROW(DbInfo({}), UsageError);
}

}  // namespace
}  // namespace orrindale::cli
