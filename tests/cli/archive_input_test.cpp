/*
 * Checks that the CLI's info and view commands read an ACES file inside a gzip file, inside a zip,
 * and as a named zip member. It also checks that a zip holding two ACES files fails and lists
 * them. Each command runs in-process through RunCommand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "../core/aces/archive_test_util.h"
#include "cli.h"
#include "command_outcome.h"
#include "support/test_support.h"

namespace orrindale::cli {
namespace {

using ::testing::HasSubstr;

using Result = test::CommandOutcome;

template <typename Command>
Result RunCommand(Command command, std::vector<std::string> args) {
    return test::RunInProcess(command, args);
}

// Two App records, out of id order, after a header.
const char* kAces = R"(<ACES version="4.2"><Header><BrandAAIAID>BHDR</BrandAAIAID></Header>
<App id="3"><BaseVehicle id="1004"/><Part>P-3</Part></App>
<App id="1"><BaseVehicle id="1001"/><Part>P-1</Part></App>
</ACES>)";

TEST(ArchiveInput, EveryCommandReadsAGzipAndAZipMember) {
    test::TempDir dir;
    std::string gz = dir.Write("f.xml.gz", test::Gzip(kAces)).string();
    // The zip also holds a picture, which must not count as an ACES file.
    std::string zip = test::WriteZip(dir, "f.zip", {{"f.xml", kAces}, {"img/a.png", "png"}}).string();
    // The gzip, the plain zip and the zip with ":f.xml" naming its member must all give the same
    // two records.
    for (const std::string& file : {gz, zip, zip + ":f.xml"}) {
        SCOPED_TRACE(file);
        Result info = RunCommand(RunInfo, {file});
        EXPECT_EQ(info.status, 0) << info.err;
        EXPECT_THAT(info.out, HasSubstr("Records: 2\n"));
        Result view = RunCommand(RunView, {file, "--vcdb", test::FixtureDatabase("vcdb"), "--pcdb",
                                           test::FixtureDatabase("pcdb")});
        EXPECT_EQ(view.status, 0) << view.err;
        EXPECT_THAT(view.out, HasSubstr("P-1"));
    }
}

TEST(ArchiveInput, AZipWithSeveralAcesFilesSaysWhichOnesThereAre) {
    test::TempDir dir;
    std::string zip = test::WriteZip(dir, "two.zip", {{"a.xml", kAces}, {"b.xml", kAces}}).string();
    Result r = RunCommand(RunInfo, {zip});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("\"" + zip + "\" holds 2 ACES files (a.xml (ACES), b.xml (ACES))"));
    // Naming one member after a colon picks it, so the same zip then opens.
    EXPECT_EQ(RunCommand(RunInfo, {zip + ":b.xml"}).status, 0);
}

}  // namespace
}  // namespace orrindale::cli
