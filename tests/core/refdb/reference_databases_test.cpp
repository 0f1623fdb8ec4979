/*
 * Tests ReferenceDatabases, which opens a VCdb and a PCdb Access file, reads identifiers of each
 * kind from their tables, and returns cached LookupValue objects whose texts are built from the
 * rows. The tests cover refusing wrong or foreign files, the older and 2026 layouts, and finding
 * columns by name with position as the fallback. They also cover caching, preloading, and what
 * closing or a failed open leaves behind. Most use the fixture databases, while a few first build
 * a small database from CSV sources with the writer tool. Every expected missing text assumes the
 * global format "<%d>".
 */
#include "core/refdb/reference_databases.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/refdb/access_database.h"
#include "support/test_support.h"

#include <cstdlib>
#include <filesystem>

namespace orrindale {
namespace {

using ::testing::HasSubstr;

std::string Fixture(const std::string& name) {
    return test::FixtureDatabase(name);
}

class ReferenceDatabasesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The format is global and expectations such as "<999999>" depend on it, so it is set
        // before anything is looked up.
        SetMissingValueFormat("<%d>");
        db.OpenVCdb(Fixture("vcdb"));
        db.OpenPCdb(Fixture("pcdb"));
    }
    ReferenceDatabases db;
};

// Each opener checks that the file is of its own kind and throws InvalidDatabaseError carrying the
// file name. FAIL is reached only if no exception was thrown.
TEST(ReferenceDatabasesOpen, WrongKindOfDatabaseIsRefusedAndClosed) {
    ReferenceDatabases db;
    try {
        db.OpenVCdb(Fixture("pcdb"));
        FAIL();
    } catch (const InvalidDatabaseError& e) {
        EXPECT_STREQ(e.what(), "This is not a valid VCdb Access Database.");
        EXPECT_EQ(e.FileName(), Fixture("pcdb"));
    }
    // The refused file is not kept: the VCdb is not connected and its file name is empty.
    EXPECT_FALSE(db.VCdbConnected());
    EXPECT_EQ(db.VCdbFileName(), "");
    try {
        db.OpenPCdb(Fixture("vcdb"));
        FAIL();
    } catch (const InvalidDatabaseError& e) {
        EXPECT_STREQ(e.what(), "This is not a valid PCdb Access Database.");
    }
    EXPECT_FALSE(db.PCdbConnected());

    // A failed open also closes the database that was open before.
    db.OpenVCdb(Fixture("vcdb"));
    EXPECT_TRUE(db.VCdbConnected());
    EXPECT_THROW(db.OpenVCdb(Fixture("pcdb")), InvalidDatabaseError);
    EXPECT_FALSE(db.VCdbConnected());
}

TEST(ReferenceDatabasesOpen, MissingOrForeignFilesNameTheFile) {
    test::TempDir dir;
    auto text = dir.Write("notes.mdb", "this is not an Access database at all, just some text\n");
    ReferenceDatabases db;
    // Covers a path that does not exist and a file of plain text; both error messages must contain
    // the path that was given.
    for (const std::string& name : {(dir.path() / "missing.mdb").string(), text.string()}) {
        try {
            db.OpenVCdb(name);
            FAIL() << name;
        } catch (const AccessError& e) {
            EXPECT_THAT(e.what(), HasSubstr(name));
        }
        EXPECT_FALSE(db.VCdbConnected());
    }
}

TEST(ReferenceDatabasesOpen, VersionDatesOfBothLayouts) {
    ReferenceDatabases db;
    db.OpenVCdb(Fixture("vcdb"));
    db.OpenPCdb(Fixture("pcdb"));
    EXPECT_EQ(FormatVersionDate(db.GetVCdbVersionDate()), "2015-06-26");
    EXPECT_EQ(FormatVersionDate(db.GetPCdbVersionDate()), "2015-06-26");
    // Newer files: PublicationDate instead of VersionDate, PartPosition instead of CodeMaster.
    db.OpenVCdb(Fixture("vcdb2026"));
    db.OpenPCdb(Fixture("pcdb2026"));
    EXPECT_TRUE(db.PCdbConnected());
    EXPECT_FALSE(FormatVersionDate(db.GetVCdbVersionDate()).empty());
    EXPECT_FALSE(FormatVersionDate(db.GetPCdbVersionDate()).empty());
    EXPECT_EQ(FormatVersionDate(std::nullopt), "");
}

// A VCdb whose BaseVehicle table is spelled in other letter case and whose Version table is empty.
TEST(ReferenceDatabasesOpen, TableNamesIgnoreCaseAndAnEmptyVersionTableHasNoDate) {
    // Builds the database with the writer tool, found at the compile-time ORRINDALE_MDBWRITER
    // path, from a lowercase basevehicle.csv and a Version.csv that has only a heading row.
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "src");
    dir.Write("src/basevehicle.csv", "BaseVehicleID:long,YearID:long,MakeID:long,ModelID:long\n1,2001,1,1\n");
    dir.Write("src/Version.csv", "VersionDate:datetime\n");
    auto mdb = (dir.path() / "odd.mdb").string();
    std::string command =
        std::string(ORRINDALE_MDBWRITER) + " '" + (dir.path() / "src").string() + "' '" + mdb + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ReferenceDatabases db;
    db.OpenVCdb(mdb);
    EXPECT_TRUE(db.VCdbConnected());
    // The empty Version table gives no date, yet the vehicle lookup still finds BaseVehicle under
    // its other spelling.
    EXPECT_EQ(db.GetVCdbVersionDate(), std::nullopt);
    EXPECT_EQ(db.LookupBaseVehicle(1).GetYearText(), "2001");
}

TEST_F(ReferenceDatabasesTest, BaseVehicleIsQueriedOnceAndNamesAreRefreshed) {
    // The lookup returns a reference into the BaseVehicle cache: the second lookup gives the same
    // object and adds exactly one hit.
    const LookupBaseVehicle& b = db.LookupBaseVehicle(1001);
    EXPECT_TRUE(b.Found());
    EXPECT_EQ(b.GetYearText(), "2004");
    EXPECT_EQ(b.MakeName(), "Ford");
    EXPECT_EQ(b.ModelName(), "F-150");
    auto hitsBefore = db.Cache(ek::BaseVehicle)->Hits();
    const LookupBaseVehicle& again = db.LookupBaseVehicle(1001);
    EXPECT_EQ(&again, &b);
    EXPECT_EQ(db.Cache(ek::BaseVehicle)->Hits(), hitsBefore + 1);

    // An unknown identifier still comes back as a value that is not found. Its make name is the
    // missing text of identifier 0, which is "<0>" here.
    const LookupBaseVehicle& missing = db.LookupBaseVehicle(999999);
    EXPECT_FALSE(missing.Found());
    EXPECT_EQ(missing.GetYearText(), "<999999>");
    EXPECT_EQ(missing.MakeName(), "<0>");
    // The same unfound value answers with "?0?" after the format changes, and the format is then
    // restored for the rest of the test.
    SetMissingValueFormat("?%d?");
    EXPECT_EQ(db.LookupBaseVehicle(999999).MakeName(), "?0?") << "names follow a new missing-value format";
    SetMissingValueFormat("<%d>");
}

// Each lookup runs while the array is being built. LookupGeneric takes a kind, an identifier and a
// column index; for example, Region 4 at index 3 is RegionName in the older layout.
TEST_F(ReferenceDatabasesTest, LookupsOfEveryKind) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;
    } cases[] = {
        {"make with trailing blanks", db.LookupGeneric(ek::Make, 5, 1).GetText(), "Dodge"},
        {"region at index 3", db.LookupGeneric(ek::Region, 4, 3).GetText(), "Washington"},
        {"engine with '-' CC", db.LookupEngineBase(2).GetText(), "2.4L 146cid L4"},
        {"engine with '-' CID", db.LookupEngineBase(3).GetText(), "4.6L 4601cc V8"},
        {"engine block", db.LookupEngineBlock(3).GetText(), "1.8L 1794cc L4"},
        {"transmission", db.LookupTransmission(1).GetText(), "4 Speed Electronic Automatic"},
        {"transmission with blanks", db.LookupTransmission(3).GetText(), "6 Speed Electronic Automatic"},
        {"part type", db.LookupPartType(5340).GetText(), "Engine Oil Filter"},
        {"position", db.LookupPosition(104).GetText(), "Front Left"},
        {"missing part type", db.LookupPartType(1).GetText(), "<1>"},
        {"shared table", db.LookupGeneric(61, 1, 1).GetText(), db.LookupGeneric(32, 1, 1).GetText()},
        {"fixed transfer case base", db.LookupGeneric(ek::TransferCaseBase, 5, 1).GetText(),
         "1 Speed Automatic Transfer Case"},
        {"fixed transfer case", db.LookupGeneric(ek::TransferCase, 1, 1).GetText(),
         "2 Speed Part Time Transfer Case (IH TC143)"},
        {"other transfer case", db.LookupGeneric(ek::TransferCase, 4, 1).GetText(),
         "1 Speed Full Time Transfer Case (BW 1356)"},
        {"elec controlled", db.LookupGeneric(ek::TransElecControlled, 2, 1).Name(), "Y"},
    };
    // Some cases worth tracing: EngineBase 2 has CC "-" in the fixture, so its text skips the cc
    // piece. TransferCaseBase 5 gives a fixed name even though its row says something else. Kinds
    // 61 and 32 read one table and must agree.
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
}

// Every lookup of the 2026 layout decodes to the same words as the older layout, although
// columns were added and removed around them (Region's name is no longer at position 3).
TEST(ReferenceDatabasesLayouts, LookupsFindTheirColumnsByName) {
    SetMissingValueFormat("<%d>");
    // Opens a fresh pair of files and collects fourteen texts in a fixed order, with index 9
    // holding the base vehicle's year, make and model. This lets the two layouts be compared as
    // whole vectors.
    auto texts = [](const char* vcdb, const char* pcdb) {
        ReferenceDatabases db;
        db.OpenVCdb(Fixture(vcdb));
        db.OpenPCdb(Fixture(pcdb));
        const LookupBaseVehicle& b = db.LookupBaseVehicle(1004);
        const LookupEquipmentBase& e = db.LookupEquipmentBase(5001);
        return std::vector<std::string>{
            e.MfrName() + " " + e.EquipmentModelName() + " " + e.VehicleTypeName(),
            db.LookupEngineBoreStroke(1).GetText(),
            db.LookupGeneric(ek::Region, 4, 3).GetText(),
            db.LookupGeneric(ek::Make, 5, 1).GetText(),
            db.LookupGeneric(ek::Model, 7, 1).GetText(),
            db.LookupGeneric(28, 2, 1).GetText(),  // EngineMfr
            db.LookupGeneric(87, 6, 1).GetText(),
            db.LookupGeneric(88, 2, 1).GetText(),
            db.LookupGeneric(38, 3, 1).GetText(),
            b.GetYearText() + " " + b.MakeName() + " " + b.ModelName(),
            db.LookupEngineBase(2).GetText(),
            db.LookupTransmission(3).GetText(),
            db.LookupPartType(1684).GetText(),
            db.LookupPosition(104).GetText()};
    };
    std::vector<std::string> older = texts("vcdb", "pcdb");
    EXPECT_EQ(older[0], "Kubota L3901 Tractor");
    EXPECT_EQ(older[1], "3.55 x 4.17 in (90.2 x 105.8 mm)");
    EXPECT_EQ(older[2], "Washington");
    EXPECT_EQ(older[9], "2005 Toyota Camry");
    // Equal vectors mean that no lookup relies on a position the 2026 layout moved, such as
    // Region's name at index 3.
    EXPECT_EQ(texts("vcdb2026", "pcdb2026"), older);
}

// Files that name a column otherwise are read by the column's position; a column that is
// neither there by name nor by position is an error naming the file, the table and the column.
TEST(ReferenceDatabasesLayouts, PositionIsTheFallbackAndAMissingColumnIsNamed) {
    SetMissingValueFormat("<%d>");
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "src");
    // BaseVehicle and Make exist under other column names. Model has only its key, so its name
    // column exists neither by name nor at position 1.
    dir.Write("src/BaseVehicle.csv", "ID:long,Y:long,Mk:long,Md:long\n7,1999,1,1\n");
    dir.Write("src/Make.csv", "MakeID:long,Label:text(20)\n1,Ford\n");
    dir.Write("src/Model.csv", "ModelID:long\n1\n");
    auto mdb = (dir.path() / "renamed.mdb").string();
    std::string command =
        std::string(ORRINDALE_MDBWRITER) + " '" + (dir.path() / "src").string() + "' '" + mdb + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ReferenceDatabases db;
    db.OpenVCdb(mdb);
    // Make has no MakeName column, so Label at position 1 supplies "Ford".
    EXPECT_EQ(db.LookupGeneric(ek::Make, 1, 1).GetText(), "Ford");
    try {
        db.LookupBaseVehicle(7);
        FAIL() << "Model has no name column";
    } catch (const AccessError& e) {
        EXPECT_THAT(e.what(), HasSubstr(mdb));
        EXPECT_THAT(e.what(), HasSubstr("\"Model\""));
        EXPECT_THAT(e.what(), HasSubstr("\"ModelName\""));
    }
    // The vehicle's row was still decoded and cached before the throw, with its fields taken by
    // position from the columns ID, Y, Mk and Md.
    EXPECT_EQ(db.Cache(ek::BaseVehicle)->Find(7)->GetText(), "<1999;1;1>") << "BaseVehicle read by position";
}

// A table the lookups never read may be damaged: the VCdb still opens and decodes. A damaged
// table they do read is refused when the database is opened, naming the file and the table.
TEST(ReferenceDatabasesOpen, OnlyTheTablesTheLookupsReadMustBeSound) {
    SetMissingValueFormat("<%d>");
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "src");
    dir.Write("src/BaseVehicle.csv", "BaseVehicleID:long,YearID:long,MakeID:long,ModelID:long\n7,1999,1,1\n");
    dir.Write("src/Make.csv", "MakeID:long,MakeName:text(20)\n1,Ford\n");
    // Scratch is a table that no lookup reads.
    dir.Write("src/Scratch.csv", "ScratchID:long,ScratchText:text(20)\n1,x\n");
    auto mdb = dir.path() / "v.mdb";
    std::string command =
        std::string(ORRINDALE_MDBWRITER) + " '" + (dir.path() / "src").string() + "' '" + mdb.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string original = test::ReadFile(mdb);
    // The definition page of the table that holds the column, with its column count cleared.
    auto damaged = [&](const std::string& column) {
        std::string utf16;
        // The search text is the column name in UTF-16 little-endian, built by putting a zero
        // after each byte, so "Make" becomes M,0,a,0,k,0,e,0; only ASCII names match this way.
        for (char ch : column) utf16 += std::string{ch, '\0'};
        std::string bytes = original;
        // Walks the file in 4096-byte pages, from page 3 to the last whole page. It takes the
        // first page whose first byte is 2 and that contains the name. If no page matches, that is
        // recorded as a failure and an empty path is returned.
        for (size_t p = 3; p < bytes.size() / 4096; ++p)
            if (bytes[p * 4096] == 2 && bytes.substr(p * 4096, 4096).find(utf16) != std::string::npos) {
                bytes[p * 4096 + 45] = 0;
                bytes[p * 4096 + 46] = 0;
                // Each call writes the same damaged.mdb from the untouched original, so only one
                // table is damaged at a time.
                return dir.Write("damaged.mdb", bytes).string();
            }
        ADD_FAILURE() << column;
        return std::string();
    };
    ReferenceDatabases db;
    db.OpenVCdb(damaged("ScratchText"));
    EXPECT_EQ(db.LookupGeneric(ek::Make, 1, 1).GetText(), "Ford");
    // The VCdb is closed before damaged.mdb is overwritten for the second case.
    db.CloseVCdb();
    std::string file = damaged("MakeName");
    try {
        db.OpenVCdb(file);
        FAIL() << "opened";
    } catch (const AccessError& e) {
        // The damaged Make table is reported when the file is opened, showing its column count of
        // 0, not at the first lookup.
        EXPECT_EQ(std::string(e.what()),
                  "\"" + file + "\": damaged: table \"Make\" cannot be read (0 columns)");
    }
    EXPECT_FALSE(db.VCdbConnected());
}

TEST(ReferenceDatabasesLayouts, SchemaVersionOfThe2026Layouts) {
    ReferenceDatabases db;
    db.OpenVCdb(Fixture("vcdb2026"));
    db.OpenPCdb(Fixture("pcdb2026"));
    // The 2026 fixtures report schema 2.0. After reopening the older VCdb, whose Version table
    // holds only VersionDate, the schema version is empty.
    EXPECT_EQ(db.GetVCdbSchemaVersion(), "2.0");
    EXPECT_EQ(db.GetPCdbSchemaVersion(), "2.0");
    EXPECT_EQ(FormatVersionDate(db.GetVCdbVersionDate()), "2026-01-30");
    db.OpenVCdb(Fixture("vcdb"));
    EXPECT_EQ(db.GetVCdbSchemaVersion(), "");
}

TEST_F(ReferenceDatabasesTest, ClosingOrAFailedOpenForgetsEveryDecodedValue) {
    ASSERT_EQ(db.LookupBaseVehicle(1001).MakeName(), "Ford");
    ASSERT_EQ(db.LookupPartType(5340).GetText(), "Engine Oil Filter");
    // A VCdb that fails to open leaves none connected: its identifiers read as unknown, with
    // no value kept from the one open before.
    EXPECT_THROW(db.OpenVCdb(Fixture("pcdb")), InvalidDatabaseError);
    EXPECT_FALSE(db.LookupBaseVehicle(1001).Found());
    EXPECT_EQ(db.LookupBaseVehicle(1001).MakeName(), "<0>");
    // Engine and transmission lookups read the VCdb too, so they also fall back to missing texts.
    EXPECT_EQ(db.LookupEngineBase(2).GetText(), "<2>");
    EXPECT_EQ(db.LookupTransmission(1).GetText(), "<1>");
    EXPECT_EQ(db.LookupPartType(5340).GetText(), "Engine Oil Filter") << "the PCdb is still open";
    db.ClosePCdb();
    // Closing the PCdb does the same for part types and positions.
    EXPECT_EQ(db.LookupPartType(5340).GetText(), "<5340>");
    EXPECT_EQ(db.LookupPosition(104).GetText(), "<104>");
    // Reopened, both decode again, with the fixed transfer case names back in place.
    db.OpenVCdb(Fixture("vcdb"));
    db.OpenPCdb(Fixture("pcdb"));
    EXPECT_EQ(db.LookupBaseVehicle(1001).MakeName(), "Ford");
    EXPECT_EQ(db.LookupPartType(5340).GetText(), "Engine Oil Filter");
    EXPECT_EQ(db.LookupGeneric(ek::TransferCaseBase, 5, 1).GetText(), "1 Speed Automatic Transfer Case");
}

TEST(ReferenceDatabasesLegacy, TablesAbsentFromNewerFilesShowMissingValues) {
    SetMissingValueFormat("<%d>");
    ReferenceDatabases db;
    db.OpenVCdb(Fixture("vcdb2026"));
    // vcdb2026 has neither TransferCase nor TransferCaseBase. Base 5 still keeps its fixed name,
    // while case 4, which is read from the table, is missing.
    EXPECT_EQ(db.LookupGeneric(ek::TransferCase, 4, 1).GetText(), "<4>");
    EXPECT_EQ(db.LookupGeneric(ek::TransferCaseBase, 5, 1).GetText(), "1 Speed Automatic Transfer Case");
    EXPECT_EQ(db.LookupGeneric(65, 1, 1).GetText(), "<1>");  // RestraintType
}

TEST_F(ReferenceDatabasesTest, PreloadFillsCarsAndTrucksOnce) {
    // The Model rows for the vehicle types checked in mdb_writer_test.cpp decide what is
    // preloaded: 1006 is left for an ordinary lookup.
    db.PreloadBaseVehicles();
    LookupCache& cache = *db.Cache(ek::BaseVehicle);
    for (int id : {1001, 1002, 1003, 1004, 1005, 1007}) EXPECT_TRUE(cache.Contains(id)) << id;
    EXPECT_FALSE(cache.Contains(1006)) << "vehicle type 2185 is not preloaded";
    EXPECT_TRUE(db.BaseVehiclesLoaded());
    auto count = cache.Count();
    // A second call adds nothing, so the count stays the same once BaseVehiclesLoaded is set.
    db.PreloadBaseVehicles();
    EXPECT_EQ(cache.Count(), count);
    // Preloaded values get their names on first use, without querying the table again.
    EXPECT_EQ(db.LookupBaseVehicle(1004).ModelName(), "Camry");
    // Vehicle 1006 was not preloaded, so this lookup reads it now; "Mack" shows that it was found.
    EXPECT_EQ(db.LookupBaseVehicle(1006).MakeName(), "Mack");
}

TEST(ReferenceDatabasesStats, CacheStatistics) {
    ReferenceDatabases db;
    // Before any file is opened, the report is a fixed sentence.
    EXPECT_EQ(db.GetCacheStats(), "No Cache Stats Available.");
    db.OpenVCdb(Fixture("vcdb"));
    db.LookupGeneric(ek::Make, 1, 1);
    db.LookupGeneric(ek::Make, 1, 1);
    db.LookupGeneric(ek::Make, 1, 1);
    db.LookupGeneric(ek::Make, 2, 1);
    // Three lookups of Make 1 and one of Make 2 give two misses, the first lookup of each, and two
    // hits. Two out of four is 50% each, with no collisions.
    EXPECT_EQ(db.GetCacheStats(), "Hits: 2 (50%)  Misses: 2 (50%)  Collisions: 0 (0%)");
}

}  // namespace
}  // namespace orrindale
