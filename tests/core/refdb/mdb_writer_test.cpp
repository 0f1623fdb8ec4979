// orrindale-mdbwriter refuses bad sources with a message naming the file and line, and the
// fixture databases it builds have the published layouts of the reference databases.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "core/refdb/access_database.h"
#include "core/refdb/access_test_util.h"

namespace orrindale {
namespace {

// Holds the exit status and everything the writer printed, with stderr merged into stdout.
struct WriterRun {
    int exitCode;
    std::string output;
};

// Runs the writer tool through the shell with a folder of sources and an output path, each one
// quoted. The 2>&1 sends error messages into the captured output that the tests search.
WriterRun RunWriter(const std::filesystem::path& source, const std::filesystem::path& output) {
    auto r = access_test::RunCommand(access_test::ShellQuote(access_test::WriterPath().string()) + " " +
                                     access_test::ShellQuote(source.string()) + " " +
                                     access_test::ShellQuote(output.string()) + " 2>&1");
    return {r.exitCode, r.output};
}

struct BadSourceCase {
    const char* name;
    const char* csv;
    const char* message;  // after "<file>:"
};

// Lets gtest print a case by its name, not its raw fields, in failure messages.
void PrintTo(const BadSourceCase& c, std::ostream* os) {
    *os << c.name;
}

class MdbWriterBadSource : public testing::TestWithParam<BadSourceCase> {};

// Each case puts one CSV, Table1.csv, in a fresh src folder. It expects exit code 1, a message
// prefixed with that CSV's path and a colon, and neither the output file nor its .tmp sibling left
// behind.
TEST_P(MdbWriterBadSource, FailsNamingFileAndLineAndWritesNothing) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "src");
    auto csv = dir.path() / "src" / "Table1.csv";
    {
        // Binary mode keeps the case's "\r\n" line ends byte for byte. The inner scope closes the
        // stream, so the file is complete before the writer reads it.
        std::ofstream out(csv, std::ios::binary);
        out << GetParam().csv;
    }
    auto output = dir.path() / "out.mdb";
    WriterRun run = RunWriter(dir.path() / "src", output);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find(csv.string() + ":" + GetParam().message), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.mdb.tmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MdbWriterBadSource,
    testing::Values(
        BadSourceCase{"UnknownType", "ID:long,Name:string\n", "1: column \"Name\": unknown type \"string\""},
        BadSourceCase{"HeadingWithoutType", "ID:long,Name\n", "1: heading \"Name\" is not Name:type"},
        BadSourceCase{"TextLength", "Name:text(300)\n", "1: column \"Name\": text length must be 1 to 255"},
        BadSourceCase{"NotANumber", "ID:long\n1\n2x\n", "3: column \"ID\": \"2x\" is not a whole number"},
        BadSourceCase{"IntOutOfRange", "N:int\n32768\n", "2: column \"N\": 32768 is outside -32768 to 32767"},
        BadSourceCase{"ByteNegative", "N:byte\n-1\n", "2: column \"N\": -1 is outside 0 to 255"},
        BadSourceCase{"BadDate", "D:datetime\n2023-02-29\n", "2: column \"D\": \"2023-02-29\" is not a date"},
        BadSourceCase{"TextTooLong", "ID:long,Code:text(3)\n1,ABCD\n",
                      "2: column \"Code\": a text of 4 characters is longer than 3"},
        BadSourceCase{"FieldCount", "A:long,B:long\n1,2\n3\n", "3: the row has 1 fields, the heading 2"},
        BadSourceCase{"UnclosedQuote", "A:text\n\"open\n", "2: a quoted field is not closed"},
        BadSourceCase{"TextAfterAClosingQuote", "A:text\n\"a\"b\n",
                      "2: unexpected text after a closing quote"},
        BadSourceCase{"QuoteInAnUnquotedField", "A:text\nsay \"hi\"\n",
                      "2: a quote inside an unquoted field"},
        // A line break inside quotes is counted: the bad number stands on line 4.
        BadSourceCase{"LineAfterAQuotedLineBreak", "A:long,B:text\r\n1,\"x\r\ny\"\r\n2x,z\r\n",
                      "4: column \"A\": \"2x\" is not a whole number"},
        BadSourceCase{"InvalidUtf8", "A:text\n\xC3\x28\n", "2: column \"A\": text is not valid UTF-8"},
        BadSourceCase{"EmptyYesNo", "A:long,B:bool\n1,\n", "2: column \"B\": a yes/no value cannot be empty"},
        BadSourceCase{"TwoColumnsOfOneName", "A:long,a:text\n",
                      " table \"Table1\": column \"a\" appears twice"},
        BadSourceCase{"BadGuid", "K:guid\n{00112233-4455-6677-8899AABBCCDDEEFF}\n",
                      "2: column \"K\": \"{00112233-4455-6677-8899AABBCCDDEEFF}\" is not a GUID"},
        BadSourceCase{"UnknownMark", "A:long,B:text!gone\n", "1: column \"B\": unknown mark \"!gone\""},
        BadSourceCase{"AddedBeforeAColumnOfTheFirstRows", "A:long,B:long!added,C:long\n",
                      " table \"Table1\": added columns must come last"},
        BadSourceCase{"EveryColumnDeleted", "A:long!deleted\n", " table \"Table1\": every column is deleted"},
        BadSourceCase{"RowEndsBeforeAColumnNotAdded", "A:long,B:long,C:long!added\n1\n",
                      "2: the row has 1 fields, the heading 3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks two refusals: an existing folder with no .csv files in it, then a path that does not
// exist.
TEST(MdbWriter, RefusesAFolderWithoutSources) {
    test::TempDir dir;
    WriterRun run = RunWriter(dir.path(), dir.path() / "out.mdb");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("no .csv table sources"), std::string::npos) << run.output;
    run = RunWriter(dir.path() / "absent", dir.path() / "out.mdb");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("not a folder"), std::string::npos) << run.output;
}

// The output depends only on its sources: two runs on the pcdb fixture sources must give
// byte-identical files.
TEST(MdbWriter, SameSourcesGiveTheSameFile) {
    test::TempDir dir;
    auto source = test::FixturesDir() / "pcdb";
    ASSERT_EQ(RunWriter(source, dir.path() / "a.mdb").exitCode, 0);
    ASSERT_EQ(RunWriter(source, dir.path() / "b.mdb").exitCode, 0);
    EXPECT_TRUE(test::ReadFile(dir.path() / "a.mdb") == test::ReadFile(dir.path() / "b.mdb"));
}

// The published layouts (column order matters: some lookups read a column by position).
using Layout = std::map<std::string, std::vector<std::string>>;

// Builds the expected tables of the older VCdb, or of the 2026 one when modern is set. It starts
// from the shared set, then adds, appends to or replaces entries.
Layout VCdbLayout(bool modern) {
    Layout l = {
        {"BaseVehicle", {"BaseVehicleID", "YearID", "MakeID", "ModelID"}},
        {"Make", {"MakeID", "MakeName"}},
        {"Model", {"ModelID", "ModelName", "VehicleTypeID"}},
        {"SubModel", {"SubModelID", "SubModelName"}},
        {"Region", {"RegionID", "ParentID", "RegionAbbr", "RegionName"}},
        {"VehicleType", {"VehicleTypeID", "VehicleTypeName", "VehicleTypeGroupID"}},
        {"Year", {"YearID"}},
        {"EngineBase",
         {"EngineBaseID", "Liter", "CC", "CID", "Cylinders", "BlockType", "EngBoreIn", "EngBoreMetric",
          "EngStrokeIn", "EngStrokeMetric"}},
        {"EngineBlock", {"EngineBlockID", "Liter", "CC", "CID", "Cylinders", "BlockType"}},
        {"EngineBase2", {"EngineBaseID", "EngineBlockID", "EngineBoreStrokeID"}},
        {"EngineDesignation", {"EngineDesignationID", "EngineDesignationName"}},
        {"EngineVersion", {"EngineVersionID", "EngineVersion"}},
        {"EngineVIN", {"EngineVINID", "EngineVINName"}},
        {"Mfr", {"MfrID", "MfrName"}},
        {"MfrBodyCode", {"MfrBodyCodeID", "MfrBodyCodeName"}},
        {"BedLength", {"BedLengthID", "BedLength", "BedLengthMetric"}},
        {"BodyNumDoors", {"BodyNumDoorsID", "BodyNumDoors"}},
        {"ElecControlled", {"ElecControlledID", "ElecControlled"}},
        {"PowerOutput", {"PowerOutputID", "HorsePower", "KilowattPower"}},
        {"TransmissionBase",
         {"TransmissionBaseID", "TransmissionTypeID", "TransmissionNumSpeedsID",
          "TransmissionControlTypeID"}},
        {"TransmissionMfrCode", {"TransmissionMfrCodeID", "TransmissionMfrCode"}},
        {"TransmissionNumSpeeds", {"TransmissionNumSpeedsID", "TransmissionNumSpeeds"}},
        {"Valves", {"ValvesID", "ValvesPerEngine"}},
        {"WheelBase", {"WheelBaseID", "WheelBase", "WheelBaseMetric"}},
        {"Version", {modern ? "PublicationDate" : "VersionDate"}},
        {"EquipmentBase", {"EquipmentBaseID", "EquipmentModelID", "MfrID", "VehicleTypeID"}},
        {"EquipmentModel", {"EquipmentModelID", "EquipmentModelName"}},
        {"EngineBoreStroke",
         {"EngineBoreStrokeID", "EngBoreIn", "EngBoreMetric", "EngStrokeIn", "EngStrokeMetric"}},
    };
    // Plain name tables share one shape: a name X gives the columns XID and XName, so "Aspiration"
    // becomes AspirationID and AspirationName.
    for (const char* x :
         {"Aspiration", "BrakeABS", "BrakeSystem", "BrakeType", "CylinderHeadType", "DriveType", "FuelType",
          "IgnitionSystemType", "SteeringSystem", "SteeringType", "TransmissionControlType",
          "TransmissionType", "BedType", "BodyType", "SpringType", "FuelDeliveryType", "FuelDeliverySubType",
          "FuelSystemControlType", "FuelSystemDesign"})
        l[x] = {std::string(x) + "ID", std::string(x) + "Name"};
    // These three tables exist only in the older layout, so the modern map has three fewer tables.
    if (!modern)
        for (const char* x : {"RestraintType", "TransferCase", "TransferCaseBase"})
            l[x] = {std::string(x) + "ID", std::string(x) + "Name"};
    if (modern) {
        // Name tables may end in a CultureID; Region has no ParentID; Version names its release.
        for (const char* x :
             {"Make", "Model", "Mfr", "FuelType", "VehicleType", "WheelBase", "EquipmentModel"})
            l[x].push_back("CultureID");
        // Replacing Region moves RegionName from index 3 to index 2. The lookup tests use this
        // move to check that columns are found by name.
        l["Region"] = {"RegionID", "RegionAbbr", "RegionName", "CultureID"};
        l["Version"] = {"DatabaseName", "Version", "PublicationDate"};
    }
    return l;
}

// The two PCdb layouts differ in the columns of Version and in whether PartPosition or CodeMaster
// is present; both have Parts and Positions.
Layout PCdbLayout(bool modern) {
    Layout l = {
        {"Parts", {"PartTerminologyID", "PartTerminologyName", "PartsDescriptionID", "RevDate"}},
        {"Positions", {"PositionID", "Position"}},
        {"Version", {"VersionDate"}},
    };
    if (modern) {
        l["Version"] = {"DatabaseName", "Version", "PublicationDate"};
        l["PartPosition"] = {"PartPositionID", "PartTerminologyID", "PositionID", "RevDate"};
    } else {
        l["CodeMaster"] = {"CodeMasterID", "PartTerminologyID", "PositionID",
                           "CategoryID",   "SubCategoryID",     "RevDate"};
    }
    return l;
}

struct FixtureCase {
    const char* name;
    Layout layout;
    AccessDateTime version;
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.name;
}

class FixtureDatabases : public testing::TestWithParam<FixtureCase> {};

// Opens each fixture and checks that it holds exactly the listed tables. Each table must have the
// listed columns in order, at least one row and the expected first-column type.
TEST_P(FixtureDatabases, HaveThePublishedLayouts) {
    auto db = AccessDatabase::Open(access_test::FixtureDatabase(GetParam().name).string());
    EXPECT_EQ(db->TableNames().size(), GetParam().layout.size());
    for (const auto& [table, columns] : GetParam().layout) {
        SCOPED_TRACE(table);
        ASSERT_TRUE(db->HasTable(table));
        const AccessTable& t = db->Table(table);
        std::vector<std::string> names;
        for (const auto& c : t.Columns()) names.push_back(c.name);
        EXPECT_EQ(names, columns);
        EXPECT_GT(t.RowCount(), 0u);
        // A Version table starts with a date in the older layout or with DatabaseName text in the
        // modern one. Every other table starts with its long integer key.
        AccessColumnType first = columns[0] == "VersionDate"    ? AccessColumnType::DateTime
                                 : columns[0] == "DatabaseName" ? AccessColumnType::Text
                                                                : AccessColumnType::LongInteger;
        EXPECT_EQ(t.Columns()[0].type, first);
    }
    const AccessTable& version = db->Table("Version");
    EXPECT_EQ(version.RowCount(), 1u);
    // The date comes from VersionDate, or from PublicationDate when ColumnIndex returns a negative
    // index for VersionDate. For example, it is index 2 in the modern layout.
    int date = version.ColumnIndex("VersionDate");
    if (date < 0) date = version.ColumnIndex("PublicationDate");
    ASSERT_GE(date, 0);
    EXPECT_EQ(version.DateTime(0, static_cast<size_t>(date)), GetParam().version);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureDatabases,
                         testing::Values(FixtureCase{"vcdb", VCdbLayout(false), {2015, 6, 26, 0, 0, 0}},
                                         FixtureCase{"vcdb2026", VCdbLayout(true), {2026, 1, 30, 0, 0, 0}},
                                         FixtureCase{"pcdb", PCdbLayout(false), {2015, 6, 26, 0, 0, 0}},
                                         FixtureCase{"pcdb2026", PCdbLayout(true), {2026, 1, 30, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cases the reference-database module is tested with.
TEST(FixtureDatabases, HoldTheCasesTheLookupsNeed) {
    // FindRow(0, key) looks for the row whose first column holds key, and the result is
    // dereferenced directly, so each row must be in the fixture. The cells checked here are the
    // raw values behind cases in reference_databases_test.cpp: a "-" CC, blanks after a liter and
    // after a yes/no code, a null Region parent, and a TransferCaseBase name that the lookups
    // replace.
    auto db = AccessDatabase::Open(access_test::FixtureDatabase("vcdb").string());
    const AccessTable& engines = db->Table("EngineBase");
    EXPECT_EQ(engines.Text(*engines.FindRow(0, 2), engines.RequireColumn("CC")), "-");
    EXPECT_EQ(engines.Text(*engines.FindRow(0, 4), engines.RequireColumn("Liter")), "1.8 ");
    const AccessTable& elec = db->Table("ElecControlled");
    EXPECT_EQ(elec.Text(*elec.FindRow(0, 1), 1), "N  ");
    EXPECT_EQ(elec.Text(*elec.FindRow(0, 3), 1), "U/K");
    const AccessTable& models = db->Table("Model");
    // RowsWithKey(2, type) searches Model's third column, VehicleTypeID, so models of each of
    // these types exist for the preload test.
    for (int type : {5, 6, 7, 2185}) EXPECT_FALSE(models.RowsWithKey(2, type).empty()) << type;
    const AccessTable& region = db->Table("Region");
    EXPECT_TRUE(region.IsNull(*region.FindRow(0, 1), 1));
    const AccessTable& transferBase = db->Table("TransferCaseBase");
    EXPECT_EQ(transferBase.Text(*transferBase.FindRow(0, 5), 1), "Named Otherwise In This File");
}

}  // namespace
}  // namespace orrindale
