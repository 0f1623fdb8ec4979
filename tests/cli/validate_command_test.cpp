#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>

#include "../core/aces/archive_test_util.h"
#include "../core/aces/schema_test_util.h"
#include "cli.h"
#include "command_outcome.h"
#include "core/settings/app_settings.h"
#include "support/test_support.h"

namespace orrindale::cli {
namespace {

using ::testing::HasSubstr;

using Result = test::CommandOutcome;

// Prepends the subcommand name, so the call goes through the same dispatch as a real command line.
Result Validate(std::vector<std::string> args) {
    args.insert(args.begin(), "validate");
    return test::RunInProcess(RunCommandLine, args);
}

class ValidateCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_.path() / "schemas");
        schema_ = dir_.Write("schemas/aces.xsd", test::kTestSchema).string();
        valid_ =
            dir_.Write("valid.xml", "<ACES version=\"4.2\">\n" + test::TestApp(1) + "</ACES>\n").string();
        // App 2 leaves out the Qty the schema requires before Part. App 3 uses action "B", which
        // is outside the allowed set. These are the two violations the tests expect.
        invalid_ =
            dir_.Write(
                    "invalid.xml",
                    "<ACES version=\"4.2\">\n" + test::TestApp(1) +
                        "<App action=\"A\" id=\"2\"><BaseVehicle id=\"1\"/><Part>P</Part></App>\n" +
                        "<App action=\"B\" id=\"3\"><BaseVehicle id=\"1\"/><Qty>1</Qty><Part>P</Part></App>\n"
                        "</ACES>\n")
                .string();
    }
    test::TempDir dir_;
    std::string schema_, valid_, invalid_;
};

TEST_F(ValidateCommand, AValidFileExitsZero) {
    Result r = Validate({valid_, "--schema", schema_});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, valid_ + " is valid against " + schema_ + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(ValidateCommand, ViolationsArePrintedWithTheirLinesAndExitThree) {
    Result r = Validate({invalid_, "--schema", schema_});
    // Violations are printed one per line with their line number, followed by a summary line
    // naming the file and the schema.
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(
        r.out,
        "Line 3: Element 'Part': This element is not expected. Expected is ( Qty ).\n"
        "Line 4: Element 'App', attribute 'action': [facet 'enumeration'] The value 'B' is not an element of "
        "the set {'A', 'D'}.\n" +
            invalid_ + ": 2 violations of " + schema_ + "\n");
}

TEST_F(ValidateCommand, JsonListsTheViolations) {
    Result r = Validate({invalid_, "--schema", schema_, "--json"});
    EXPECT_EQ(r.status, 3) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["file"], invalid_);
    EXPECT_EQ(j["schema"], schema_);
    EXPECT_EQ(j["valid"], false);
    EXPECT_EQ(j["violation_count"], 2);
    ASSERT_EQ(j["violations"].size(), 2u);
    EXPECT_EQ(j["violations"][0]["line"], 3);
    EXPECT_EQ(j["violations"][0]["message"],
              "Element 'Part': This element is not expected. Expected is ( Qty ).");

    // Option order does not matter: --json may come before --schema.
    r = Validate({valid_, "--json", "--schema", schema_});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(nlohmann::json::parse(r.out)["valid"], true);
}

TEST_F(ValidateCommand, AFolderGivesTheSchemaOfTheFilesVersionAlsoForPackedFiles) {
    std::string folder = (dir_.path() / "schemas").string();
    // A second schema declaring version 4.1 makes sure the folder lookup really picks by version
    // and not just the only file present.
    dir_.Write("schemas/older.xsd",
               "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" version=\"4.1\"/>");
    // Both inputs are packed, so they are unpacked before validation. The violations and the
    // chosen schema must be the same as for the plain files.
    std::string gz = dir_.Write("invalid.xml.gz", test::Gzip(test::ReadFile(invalid_))).string();
    std::string zip = test::WriteZip(dir_, "d.zip", {{"valid.xml", test::ReadFile(valid_)}}).string();
    Result r = Validate({gz, "--schema", folder});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_THAT(r.out, HasSubstr("Line 3: Element 'Part'"));
    EXPECT_THAT(r.out, HasSubstr("2 violations of " + schema_));
    r = Validate({zip, "--schema", folder});
    EXPECT_EQ(r.status, 0) << r.err;

    // No schema in the folder declares version 3.0. The error is status 1 and lists each schema
    // file with its version.
    std::string old = dir_.Write("old.xml", "<ACES version=\"3.0\"/>").string();
    r = Validate({old, "--schema", folder});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr("holds no schema for ACES version 3.0; its schemas: aces.xsd (version 4.2), "
                                 "older.xsd (version 4.1)"));
}

TEST_F(ValidateCommand, UnreadableInputsExitOneAndAWrongCommandLineTwo) {
    std::string missing = (dir_.path() / "missing.xml").string();
    std::string notSchema = dir_.Write("not.xsd", "plain text").string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The last two cases are command-line mistakes, with no input file or with two. Both give
    // status 2 and a message containing "FILE". The others name the unreadable file or schema.
    const std::vector<Case> cases = {
        {{missing, "--schema", schema_}, 1, missing},
        {{valid_, "--schema", notSchema},
         1,
         "Cannot use the schema \"" + notSchema + "\": line 1: Start tag expected"},
        {{valid_, "--schema", (dir_.path() / "nowhere.xsd").string()}, 1, "nowhere.xsd"},
        {{"--schema", schema_}, 2, "FILE"},
        {{valid_, invalid_, "--schema", schema_}, 2, "FILE"},
    };
    for (const auto& c : cases) {
        Result r = Validate(c.args);
        SCOPED_TRACE(::testing::PrintToString(c.args));
        EXPECT_EQ(r.status, c.status);
        EXPECT_THAT(r.err, HasSubstr(c.message));
        // Stdout must stay empty on every failure, so scripts reading it see no partial report.
        EXPECT_EQ(r.out, "");
    }
}

// Without --schema, the Schema Folder the window remembers is used.
TEST_F(ValidateCommand, TheRememberedSchemaFolderIsTheDefault) {
    // Points XDG_CONFIG_HOME at an empty temporary folder, so the test neither sees nor changes
    // the user's real settings. The old value is restored at the end.
    test::TempDir config;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // With no --schema and nothing saved, validation is a usage mistake with exit status 2.
    Result none = Validate({valid_});
    EXPECT_EQ(none.status, 2);
    EXPECT_THAT(none.err, HasSubstr("no Schema Folder is remembered"));
    {
        // Saves the schema folder inside its own scope, before validate reads the settings back.
        AppSettings settings;
        settings.SetSchemaFolder((dir_.path() / "schemas").string());
        settings.Save();
    }
    Result r = Validate({invalid_});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_THAT(r.out, HasSubstr("2 violations of " + schema_));
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace orrindale::cli
