/*
 * Tests the view command by running RunView on a three-App ACES file whose ids are out of order
 * and whose note contains a tab. The Lines helper turns the output into tab-separated lines and
 * stores the exit status in the fixture. The tests cover sorting, filtering, hiding empty columns,
 * limits, both layouts, and the usage errors for bad option values. A database path left off the
 * command line is taken from the settings file found under XDG_CONFIG_HOME.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "cli.h"
#include "core/refdb/lookup_value.h"
#include "support/test_support.h"

namespace orrindale::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Fixture(const std::string& name) {
    return test::FixtureDatabase(name);
}

class ViewCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // Sets the missing-value format before every test, so unresolved ids render the same
        // however tests are ordered.
        SetMissingValueFormat("<%d>");
        file = dir.Write("f.xml", R"(<ACES version="4.2"><Header><BrandAAIAID>BHDR</BrandAAIAID></Header>
<App id="3"><BaseVehicle id="1004"/><Part>P-3</Part></App>
<App id="1"><BaseVehicle id="1001"/><Part>P-1</Part></App>
<App id="2"><BaseVehicle id="1002"/><Part>P-2</Part><Note>tab	inside</Note></App>
</ACES>)")
                   .string();
    }

    // Passing withDbs as false leaves off --vcdb and --pcdb, so the databases must come from the
    // settings.
    std::vector<std::string> Lines(std::vector<std::string> args, bool withDbs = true) {
        args.insert(args.begin(), file);
        if (withDbs) {
            args.insert(args.end(), {"--vcdb", Fixture("vcdb"), "--pcdb", Fixture("pcdb")});
        }
        std::ostringstream out, err;
        status = RunView(args, out, err);
        std::vector<std::string> lines;
        std::istringstream in(out.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    test::TempDir dir;
    std::string file;
    int status = -1;
};

// The 2026 layouts add and remove columns around the names; the grid decodes the same words.
TEST_F(ViewCommand, The2026LayoutsDecodeTheSameGrid) {
    // Uses many vehicle attributes and the separate layout, so most decoded columns appear in the
    // grid compared across database versions.
    file = dir.Write("layouts.xml", R"(<ACES version="4.2"><Header><BrandAAIAID>BHDR</BrandAAIAID></Header>
<App id="1"><BaseVehicle id="1004"/><Region id="4"/><FuelType id="3"/><WheelBase id="2"/><VehicleType id="6"/>
<EngineMfr id="2"/><EngineBase id="2"/><TransmissionBase id="3"/><PartType id="1684"/><Position id="104"/>
<Part>P-1</Part></App>
</ACES>)")
               .string();
    auto grid = [&](const char* vcdb, const char* pcdb) {
        std::ostringstream out, err;
        status = RunView(
            {file, "--layout", "separate", "--hide-empty", "--vcdb", Fixture(vcdb), "--pcdb", Fixture(pcdb)},
            out, err);
        EXPECT_EQ(status, 0) << err.str();
        return out.str();
    };
    std::string older = grid("vcdb", "pcdb");
    EXPECT_THAT(older, HasSubstr("Washington"));
    EXPECT_THAT(older, HasSubstr("Disc Brake Rotor"));
    // The 2026 fixture databases must produce exactly the same text as the older ones.
    EXPECT_EQ(grid("vcdb2026", "pcdb2026"), older);
}

TEST_F(ViewCommand, SortFilterHideEmptyAndLimit) {
    // A trailing "-" sorts that column descending. Within Ford, Mustang comes before F-150. The
    // tab in the note prints as a space, so it does not break the tab-separated columns.
    auto lines = Lines({"--sort", "Make,Model-", "--hide-empty"});
    EXPECT_EQ(status, 0);
    EXPECT_THAT(lines,
                ElementsAre("App\tMake\tYears\tModel\tNotes\tBrand\tPart Number",
                            "2\tFord\t2005\tMustang\ttab inside\tBHDR\tP-2",
                            "1\tFord\t2004\tF-150\t\tBHDR\tP-1", "3\tToyota\t2005\tCamry\t\tBHDR\tP-3"));
    // Filter names ignore letter case and all filters must hold. Only app 1 is Ford 2004, so the
    // output is the heading plus one line, well under the limit.
    lines = Lines({"--filter", "make=ford", "--filter", "Years=2004", "--limit", "5"});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[1], ::testing::StartsWith("1\tFord\t2004\tF-150"));
    // A limit of 0 still prints the heading line.
    EXPECT_EQ(Lines({"--limit", "0"}).size(), 1u);
    // The separate layout puts SubModel and Liter where the standard layout has Notes and engine
    // text.
    EXPECT_EQ(Lines({"--layout", "separate"})[0].substr(0, 35), "App\tMake\tYears\tModel\tSubModel\tLiter");
}

TEST_F(ViewCommand, UnknownColumnListsTheHeadings) {
    try {
        Lines({"--sort", "Colour"});
        FAIL();
    } catch (const UsageError& e) {
        EXPECT_THAT(e.what(), HasSubstr("unknown column \"Colour\""));
        // The error lists the available headings, so the user can see the valid column names.
        EXPECT_THAT(e.what(), HasSubstr("App, Make, Years, Model, SubModel, Engine"));
    }
    // A filter without "=", an unknown layout and a non-numeric limit each throw UsageError.
    EXPECT_THROW(Lines({"--filter", "Make"}), UsageError);
    EXPECT_THROW(Lines({"--layout", "wide"}), UsageError);
    EXPECT_THROW(Lines({"--limit", "x"}), UsageError);
}

TEST_F(ViewCommand, DatabasesComeFromTheSettingsWhenNotGiven) {
    test::TempDir config;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    // With an empty config folder, no databases are remembered, so leaving them off is a usage
    // mistake.
    EXPECT_THROW(Lines({}, false), UsageError) << "nothing remembered yet";
    config.Write("com.kestringroup.Orrindale/Orrindale.json", "");
    std::filesystem::create_directories(config.path() / "com.kestringroup.Orrindale");
    // The settings file names both databases, so view can run without --vcdb or --pcdb.
    config.Write("com.kestringroup.Orrindale/Orrindale.json", "{\"VehicleDatabase\": \"" + Fixture("vcdb") +
                                                                  "\", \"PartTypeDatabase\": \"" +
                                                                  Fixture("pcdb") + "\"}");
    auto lines = Lines({}, false);
    EXPECT_EQ(status, 0);
    // Four lines: the heading and the three Apps.
    EXPECT_EQ(lines.size(), 4u);
    if (old)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace orrindale::cli
