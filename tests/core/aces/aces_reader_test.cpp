/*
 * Tests for the ACES reader as seen through DataProvider. Each test writes a document to a
 * temporary directory with LoadXml, loads it, and checks the results. Those results are the header
 * and footer lines, the records and their items, the error list, and any thrown DataProviderError.
 * DescribeItems renders an item as "name id", or as "name (text)" for text-valued codes. Aces
 * wraps a body in a minimal document whose root says version 4.2, which is why most header
 * expectations begin with "ACES Version=4.2". The cases cover values built from attributes,
 * unknown elements, the 128-item record limit, the forms of each ACES version and the digital
 * asset section.
 */
#include "core/aces/aces_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "aces_test_util.h"

namespace orrindale {
namespace {

using test::Aces;
using test::DescribeItems;
using test::LoadXml;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(AcesReader, HeaderLinesFollowTheAcesVersionInFileOrder) {
    TempDir dir;
    DataProvider p;
    // The document is written out in full rather than through Aces, so the version line reads 4.0
    // and the footer comes from the file itself.
    LoadXml(p, dir,
            "<ACES version=\"4.0\">\n<Header>\n  <Company>Acme Parts</Company>\n  "
            "<BrandAAIAID>BBKX</BrandAAIAID>\n"
            "  <DocumentTitle>Brakes 2026</DocumentTitle>\n  <EffectiveDate/>\n  "
            "<VcdbVersionDate>2026-10-30</VcdbVersionDate>\n"
            "</Header>\n<Footer><RecordCount>0</RecordCount></Footer>\n</ACES>\n");
    // Header lines begin with the root's version attribute, then follow the children in file
    // order. The empty EffectiveDate yields no line, so five lines are expected from six header
    // children plus the version.
    EXPECT_THAT(p.HeaderValues(), ElementsAre("ACES Version=4.0", "Company=Acme Parts", "BrandAAIAID=BBKX",
                                              "DocumentTitle=Brakes 2026", "VcdbVersionDate=2026-10-30"));
    EXPECT_THAT(p.FooterValues(), ElementsAre("RecordCount=0"));
    EXPECT_EQ(p.AcesVersion(), "4.0");
    EXPECT_EQ(p.HeaderBrand(), "BBKX");
    EXPECT_EQ(p.DocumentTitle(), "Brakes 2026");
    EXPECT_EQ(p.VcdbVersionDate(), "2026-10-30");
    EXPECT_EQ(p.Count(), 0);
}

// The Qual's param and text children become their own text-valued items right after "Qual 6". The
// Part's BrandAAIAID attribute becomes a separate item placed before the Part item.
TEST(AcesReader, AppWithQualifierAndBrandedPart) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Aces(R"(<App action="A" id="17" ref="x1">
    <BaseVehicle id="5909"/>
    <Qual id="6"><param value="AC"/><text>w/ AC</text></Qual>
    <Qty>1</Qty>
    <PartType id="1896"/>
    <Position id="22"/>
    <Part BrandAAIAID="BXYZ">ABC</Part>
  </App>)"));
    ASSERT_EQ(p.Count(), 1);
    const AppObject& r = p.GetRecord(0);
    EXPECT_EQ(r.Action(), 'A');
    // The ref attribute is kept as pooled text and read back through Text, not stored as an item.
    EXPECT_EQ(p.Text(r.Ref()), "x1");
    EXPECT_THAT(DescribeItems(p, r),
                ElementsAre("App 17", "BaseVehicle 5909", "Qual 6", "param (AC)", "text (w/ AC)", "Qty (1)",
                            "PartType 1896", "Position 22", "BrandAAIAID (BXYZ)", "Part (ABC)"));
    // True because the record holds a BaseVehicle item; compare the file without one near the end
    // of this file, where it is false.
    EXPECT_TRUE(p.HasBaseVehicles());
}

// Each case wraps one element in an App and checks only the last item it produced. Years prints
// "to-from", so 2003..2006 gives "2006-2003", and equal years collapse to one. A Note's text wins
// over its id. An empty brand adds no brand item. Ids are trimmed of surrounding whitespace and
// otherwise must be a whole number; "abc", " 1 2", blank or missing all give 0 without an error.
// MfrLabel is trimmed at both ends only, and entities are decoded.
TEST(AcesReader, ValuesBuiltFromAttributes) {
    struct Case {
        const char* element;
        const char* expected;
    } cases[] = {
        {R"(<Years from="2003" to="2006"/>)", "Years (2006-2003)"},
        {R"(<Years from="2005" to="2005"/>)", "Years (2005)"},
        {R"(<Note id="12"/>)", "Note (Note: 12)"},
        {R"(<Note id="12">Ceramic pads</Note>)", "Note (Ceramic pads)"},
        {R"(<Note>Plain</Note>)", "Note (Plain)"},
        {R"(<Part BrandAAIAID="">P-1</Part>)", "Part (P-1)"},
        {R"(<Part BrandAAIAID="BBBB"/>)", "Part ()"},
        {R"(<EngineBase id="abc"/>)", "EngineBase 0"},
        {R"(<EngineBase id="-3"/>)", "EngineBase -3"},
        {R"(<EngineBase id=" 143"/>)", "EngineBase 143"},
        {"<EngineBase id=\"\t17 \"/>", "EngineBase 17"},
        {R"(<EngineBase id=" 1 2"/>)", "EngineBase 0"},
        {R"(<EngineBase id="  "/>)", "EngineBase 0"},
        {R"(<ProductionYears ProductionStart="2003" ProductionEnd="2006"/>)", "ProductionYears (2006-2003)"},
        {R"(<ProductionYears ProductionStart="2010" ProductionEnd="2010"/>)", "ProductionYears (2010)"},
        {R"(<EngineBase/>)", "EngineBase 0"},
        {R"(<MfrLabel>  Pad   Set  </MfrLabel>)", "MfrLabel (Pad   Set)"},
        {R"(<Part>A &amp; B</Part>)", "Part (A & B)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.element);
        TempDir dir;
        DataProvider p;
        // A fresh provider and file per case keeps the error list and records of one case out of
        // the next.
        LoadXml(p, dir, Aces(std::string("<App id=\"1\">") + c.element + "</App>"));
        ASSERT_EQ(p.Count(), 1);
        auto items = DescribeItems(p, p.GetRecord(0));
        // back() is used because a branded Part, for example, puts its brand item before the Part
        // item.
        EXPECT_EQ(items.back(), c.expected);
        EXPECT_TRUE(p.Errors().empty());
    }
}

// Only the first character of action is kept, so "Add" gives 'A'. A missing or empty action gives
// 0.
TEST(AcesReader, ActionIsTheFirstCharacterOrNothing) {
    TempDir dir;
    DataProvider p;
    LoadXml(
        p, dir,
        Aces(R"(<App action="D" id="1"/><App id="2"/><App action="" id="3"/><App action="Add" id="4"/>)"));
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p.GetRecord(0).Action(), 'D');
    EXPECT_EQ(p.GetRecord(1).Action(), 0);
    EXPECT_EQ(p.GetRecord(2).Action(), 0);
    EXPECT_EQ(p.GetRecord(3).Action(), 'A');
}

// Errors come in document order. Aces puts the header before the body, so the header's Foo is
// reported first. Errors raised inside an App carry its id, while errors in Asset and Footer carry
// none.
TEST(AcesReader, UnknownElementsAreReportedPerState) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir,
            Aces(R"(<App id="17"><Foo id="1">lost</Foo><Qty>2</Qty></App>
<Asset id="3"><Bar/></Asset>
<Footer><Baz>1</Baz></Footer>)",
                 "<Header><Foo>x</Foo></Header>\n"));
    EXPECT_THAT(p.Errors(), ElementsAre("\"Foo\" is not a valid ACES element in Header.",
                                        "\"Foo\" is not a valid ACES element in App. (id: 17)",
                                        "\"Bar\" is not a valid ACES element in Asset.",
                                        "\"Baz\" is not a valid ACES element in Footer."));
    // Texts of unknown elements: dropped in records, kept with an empty name in header and footer.
    EXPECT_THAT(p.HeaderValues(), ElementsAre("ACES Version=4.2", "=x"));
    EXPECT_THAT(p.FooterValues(), ElementsAre("=1"));
    EXPECT_THAT(DescribeItems(p, p.GetRecord(0)), ElementsAre("App 17", "Qty (2)"));
}

// The cases accept exactly four upper-case letters whose first letter is not A. An A first, a
// fifth letter or lower case leaves the header brand empty.
TEST(AcesReader, MfrCodeSetsTheBrandOnlyWhenItLooksLikeABrand) {
    struct Case {
        const char* code;
        const char* brand;
    } cases[] = {{"ABCD", ""},  {"BCDE", "BCDE"}, {"BBBB", "BBBB"}, {"ZZZZ", "ZZZZ"},
                 {"ZZZZZ", ""}, {"BCDEF", ""},    {"bcde", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        TempDir dir;
        DataProvider p;
        // The MfrCode goes in the header and the body is empty, so no record is involved.
        LoadXml(p, dir, Aces("", std::string("<Header><MfrCode>") + c.code + "</MfrCode></Header>"));
        EXPECT_EQ(p.HeaderBrand(), c.brand);
    }
}

// There are 10 Apps and 5 Assets. Without the option all 15 become records. With
// SetIncludeOnlyApps the Assets are dropped but still parsed, so each Asset's unknown Zap child is
// still reported: 5 errors for 10 records.
TEST(AcesReader, KeepOnlyAppsDropsAssetsButStillReportsUnknownChildren) {
    std::string body;
    for (int i = 1; i <= 10; ++i) body += "<App id=\"" + std::to_string(i) + "\"><Qty>1</Qty></App>\n";
    for (int i = 1; i <= 5; ++i)
        body += "<Asset id=\"" + std::to_string(i) + "\"><AssetName>A</AssetName><Zap/></Asset>\n";
    TempDir dir;
    DataProvider all;
    LoadXml(all, dir, Aces(body));
    EXPECT_EQ(all.Count(), 15);
    DataProvider apps;
    apps.SetIncludeOnlyApps(true);
    LoadXml(apps, dir, Aces(body));
    EXPECT_EQ(apps.Count(), 10);
    EXPECT_EQ(apps.Errors().size(), 5u);
    // Every kept record starts with its App item; no Asset record slipped through.
    for (int i = 0; i < apps.Count(); ++i) EXPECT_EQ(apps.GetRecord(i).Item(0).Code, ek::App);
}

// Text between the end of Part and the start of Qty is credited to Part and replaces "ABC". It is
// also trimmed, so " stray " becomes "stray".
TEST(AcesReader, StrayTextIsCreditedToTheElementStartedLast) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Aces("<App id=\"1\"><Part>ABC</Part> stray <Qty>1</Qty></App>"));
    EXPECT_THAT(DescribeItems(p, p.GetRecord(0)), ElementsAre("App 1", "Part (stray)", "Qty (1)"));
}

// The outer App 1 is discarded when App 2 starts inside it. The outer end tag then closes nothing,
// so the records are App 2 and App 3, not App 2 twice.
TEST(AcesReader, AnAppStartedInsideAnUnfinishedAppReplacesIt) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Aces("<App id=\"1\"><Qty>1</Qty><App id=\"2\"><Qty>2</Qty></App></App><App id=\"3\"/>"));
    // The first record is dropped; the outer end tag must not hand the inner record on twice.
    ASSERT_EQ(p.Count(), 2);
    EXPECT_THAT(DescribeItems(p, p.GetRecord(0)), ElementsAre("App 2", "Qty (2)"));
    EXPECT_THAT(DescribeItems(p, p.GetRecord(1)), ElementsAre("App 3"));
}

// The limit is 128 items per record, counting the App item itself. The first file has 1 App item
// plus 127 Qty children, which is exactly 128 and loads. The second file's Note makes 129 and
// throws.
TEST(AcesReader, MoreThan128ItemsFailsTheLoadNamingFileLineAndApp) {
    std::string items;
    for (int i = 0; i < 127; ++i) items += "<Qty>1</Qty>\n";
    TempDir dir;
    {
        // The App item plus 127 children is exactly full: fine.
        DataProvider p;
        LoadXml(p, dir, Aces("<App id=\"5\">\n" + items + "</App>"));
        EXPECT_EQ(p.GetRecord(0).ItemCount(), 128);
    }
    DataProvider p;
    std::string xml =
        Aces("<App id=\"4\"/>\n<App id=\"77\">\n" + items + "<Note>one too many</Note>\n</App>");
    try {
        LoadXml(p, dir, xml, "big.xml");
        FAIL() << "no error";
    } catch (const DataProviderError& e) {
        std::string m = e.what();
        EXPECT_THAT(m, HasSubstr("big.xml"));
        EXPECT_THAT(m, HasSubstr("line 132"));
        EXPECT_THAT(m, HasSubstr("App with id 77"));
        EXPECT_THAT(m, HasSubstr("more than 128 items"));
    }
    // The throw ends the load, but App 4 was finished before it and stays; Loading is false again.
    EXPECT_EQ(p.Count(), 1) << "records read before the failure stay";
    EXPECT_FALSE(p.Loading());

    // A branded part adds two items: the brand may overflow the buffer too.
    std::string brandXml = Aces("<App id=\"8\">\n" + items + "<Part BrandAAIAID=\"BXYZ\">P</Part>\n</App>");
    DataProvider q;
    EXPECT_THROW(LoadXml(q, dir, brandXml), DataProviderError);
}

// The same application written as each version of the standard writes it.
struct VersionForm {
    const char* version;
    const char* app;
};

// Without PrintTo, gtest would print the struct's raw bytes in failure messages; this prints just
// the version name.
void PrintTo(const VersionForm& form, std::ostream* os) {
    *os << form.version;
}

class SameAppInEveryVersion : public ::testing::TestWithParam<VersionForm> {};

// All three forms must produce the same ten items with no errors, so each version's element names
// and attributes are mapped onto one set of item codes.
TEST_P(SameAppInEveryVersion, GivesTheSameItems) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Aces(GetParam().app));
    EXPECT_THAT(p.Errors(), ::testing::IsEmpty());
    ASSERT_EQ(p.Count(), 1);
    EXPECT_THAT(DescribeItems(p, p.GetRecord(0)),
                ElementsAre("App 4", "BaseVehicle 5909", "Qty (2)", "PartType 1896", "MfrLabel (Pads)",
                            "BrandAAIAID (BXYZ)", "Part (ABC-1)", "AssetName (DIAG-1)", "AssetItemOrder (3)",
                            "AssetItemRef (7)"));
}

// The 4.2 form pads ids with spaces, which must trim to the same numbers. The 5.0 form renames
// PartType, Part and its brand, adds a lang attribute, and folds the three asset elements into
// attributes of one DiagramAsset. The name generator turns each version string into the test name,
// which is why the versions use underscores.
INSTANTIATE_TEST_SUITE_P(
    AcesReader, SameAppInEveryVersion,
    ::testing::Values(
        VersionForm{"ACES_3_1",
                    R"(<App action="A" id="4"><BaseVehicle id="5909"/><Qty>2</Qty><PartType id="1896"/>
<MfrLabel>Pads</MfrLabel><Part BrandAAIAID="BXYZ">ABC-1</Part><AssetName>DIAG-1</AssetName>
<AssetItemOrder>3</AssetItemOrder><AssetItemRef>7</AssetItemRef></App>)"},
        VersionForm{"ACES_4_2",
                    R"(<App action="A" id=" 4"><BaseVehicle id="5909 "/><Qty>2</Qty><PartType id="1896"/>
<MfrLabel>Pads</MfrLabel><Part BrandAAIAID="BXYZ">ABC-1</Part><AssetName>DIAG-1</AssetName>
<AssetItemOrder>3</AssetItemOrder><AssetItemRef>7</AssetItemRef></App>)"},
        VersionForm{"ACES_5_0",
                    R"(<App action="A" id="4"><BaseVehicle id="5909"/><Qty>2</Qty><PartTerminology id="1896"/>
<MfrLabel lang="EN">Pads</MfrLabel><PartNumber BrandID="BXYZ">ABC-1</PartNumber>
<DiagramAsset AssetName="DIAG-1" AssetItemOrder="3" AssetItemRef="7"/></App>)"}),
    [](const ::testing::TestParamInfo<VersionForm>& info) { return std::string(info.param.version); });

// ProductionYears prints end then start, so 2004..2009 gives "2009-2004". The 5.0 PartNumber's
// BrandID and SubBrandID appear as BrandAAIAID and SubBrandAAIAID items, both before the Part
// item.
TEST(AcesReader, SubBrandsEquipmentAndBoreStrokeAreItems) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Aces(R"(<App id="1"><Mfr id="20"/><EquipmentModel id="300"/><VehicleType id="2191"/>
<ProductionYears ProductionStart="2004" ProductionEnd="2009"/><EngineBoreStroke id="2"/>
<Part BrandAAIAID="BXYZ" SubBrandAAIAID="SUBB">P-1</Part></App>
<App id="2"><EquipmentBase id="5001"/><PartNumber BrandID="BXYZ" SubBrandID="SUBC">P-2</PartNumber></App>)"));
    EXPECT_THAT(p.Errors(), ::testing::IsEmpty());
    ASSERT_EQ(p.Count(), 2);
    EXPECT_THAT(DescribeItems(p, p.GetRecord(0)),
                ElementsAre("App 1", "Mfr 20", "EquipmentModel 300", "VehicleType 2191",
                            "ProductionYears (2009-2004)", "EngineBoreStroke 2", "BrandAAIAID (BXYZ)",
                            "SubBrandAAIAID (SUBB)", "Part (P-1)"));
    EXPECT_THAT(DescribeItems(p, p.GetRecord(1)),
                ElementsAre("App 2", "EquipmentBase 5001", "BrandAAIAID (BXYZ)", "SubBrandAAIAID (SUBC)",
                            "Part (P-2)"));
    // Neither record has a BaseVehicle item, so this is false even though both records hold
    // vehicle items.
    EXPECT_FALSE(p.HasBaseVehicles());
}

// NonDiagramAsset items are ordered by AssetSequence: 1, then 2, then 3. The two entries with
// sequence 2 keep their document order, B1 then B2. The NonDiagramAssets wrapper adds no item of
// its own.
TEST(AcesReader, NonDiagramAssetsFollowTheirSequence) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Aces(R"(<App id="1"><NonDiagramAssets>
<NonDiagramAsset AssetName="C" AssetSequence="3"/><NonDiagramAsset AssetName="A" AssetSequence="1"/>
<NonDiagramAsset AssetName="B1" AssetSequence="2"/><NonDiagramAsset AssetName="B2" AssetSequence="2"/>
</NonDiagramAssets><PartNumber>P</PartNumber></App>)"));
    EXPECT_THAT(p.Errors(), ::testing::IsEmpty());
    EXPECT_THAT(DescribeItems(p, p.GetRecord(0)),
                ElementsAre("App 1", "NonDiagramAsset (A)", "NonDiagramAsset (B1)", "NonDiagramAsset (B2)",
                            "NonDiagramAsset (C)", "Part (P)"));
}

TEST(AcesReader, HeaderOfEachVersion) {
    struct Case {
        const char* name;
        const char* header;
        std::vector<std::string> lines;
        const char* brand;
        const char* vcdbDate;
    } cases[] = {
        {"4.2",
         "<Header><BrandAAIAID>BBKX</BrandAAIAID><SubBrandAAIAID>BSUB</SubBrandAAIAID>"
         "<ApprovedFor><Country>US</Country></ApprovedFor>"
         "<PartsApprovedFor><Country>US</Country><Country>CA</Country></PartsApprovedFor>"
         "<RegionFor><Country>MX</Country></RegionFor><SubmissionType>FULL</SubmissionType>"
         "<VcdbVersionDate>2024-09-27</VcdbVersionDate></Header>",
         {"ACES Version=4.2", "BrandAAIAID=BBKX", "SubBrandAAIAID=BSUB", "ApprovedFor/Country=US",
          "PartsApprovedFor/Country=US", "PartsApprovedFor/Country=CA", "RegionFor/Country=MX",
          "SubmissionType=FULL", "VcdbVersionDate=2024-09-27"},
         "BBKX",
         "2024-09-27"},
        {"5.0",
         "<Header><BrandID>BBKX</BrandID><SubBrandID>BSUB</SubBrandID>"
         "<VCdbPublicationDate>2026-03-26</VCdbPublicationDate><QdbPublicationDate>2026-03-20</"
         "QdbPublicationDate>"
         "<PCdbPublicationDate>2026-03-21</PCdbPublicationDate></Header>",
         {"ACES Version=4.2", "BrandID=BBKX", "SubBrandID=BSUB", "VCdbPublicationDate=2026-03-26",
          "QdbPublicationDate=2026-03-20", "PCdbPublicationDate=2026-03-21"},
         "BBKX",
         "2026-03-26"},
        {"5.0 spelt otherwise",
         "<Header><VcdbPublicationDate>2026-04-30</VcdbPublicationDate><pcdbpublicationdate>2026-04-01"
         "</pcdbpublicationdate></Header>",
         {"ACES Version=4.2", "VcdbPublicationDate=2026-04-30", "pcdbpublicationdate=2026-04-01"},
         "",
         "2026-04-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        DataProvider p;
        // The header is passed as the second argument so that it lands before the App, as a real
        // header would.
        LoadXml(p, dir, Aces("<App id=\"1\"/>", c.header));
        EXPECT_THAT(p.Errors(), ::testing::IsEmpty());
        EXPECT_EQ(p.HeaderValues(), c.lines);
        EXPECT_EQ(p.HeaderBrand(), c.brand);
        EXPECT_EQ(p.VcdbVersionDate(), c.vcdbDate);
        // The countries of the header never reach a record.
        EXPECT_THAT(DescribeItems(p, p.GetRecord(0)), ElementsAre("App 1"));
    }
}

// The 4.2 and 5.0 digital asset sections must load to the same fields. The 4.2 section uses a
// single AssetDescription element, while 5.0 wraps a Description element in AssetDescriptions. The
// Asset before the section is still the second record, and the Footer after it still gives its
// line.
TEST(AcesReader, DigitalAssetSectionOfEachVersion) {
    std::string countries;
    for (int i = 0; i < 200; ++i) countries += "<Country>US</Country>";
    const std::string v42 = R"(<App id="1"><Qty>1</Qty></App><Asset id="1"><AssetName>A1</AssetName></Asset>
<DigitalAsset><DigitalFileInformation AssetName="A1" action="A" LanguageCode="EN">
<FileName>a1.jpg</FileName><AssetDetailType>PHO</AssetDetailType><FileType>JPG</FileType>
<Representation>A</Representation><FileSize>1024</FileSize><Resolution>300</Resolution>
<ColorMode>RGB</ColorMode><Background>WHI</Background><OrientationView>FRO</OrientationView>
<AssetDimensions UOM="IN"><AssetHeight>4</AssetHeight><AssetWidth>6</AssetWidth></AssetDimensions>
<AssetDescription>Front view</AssetDescription><FilePath>/img</FilePath><URI>http://example.com/a1.jpg</URI>
<FileDateModified>2024-01-02</FileDateModified><EffectiveDate>2024-01-03</EffectiveDate>
<ExpirationDate>2030-01-01</ExpirationDate>)" +
                            countries + R"(</DigitalFileInformation>
<DigitalFileInformation AssetName="A2"><FileName>a2.pdf</FileName></DigitalFileInformation></DigitalAsset>
<Footer><RecordCount>2</RecordCount></Footer>)";
    const std::string v50 = R"(<App id="1"><Qty>1</Qty></App><Asset id="1"><AssetName>A1</AssetName></Asset>
<DigitalAsset><DigitalFileInformation AssetName="A1" action="A" LanguageCode="EN">
<FileName>a1.jpg</FileName><AssetDetailType>PHO</AssetDetailType><FileType>JPG</FileType>
<Representation>A</Representation><FileSize>1024</FileSize><Resolution>300</Resolution>
<ColorMode>RGB</ColorMode><Background>WHI</Background><OrientationView>FRO</OrientationView>
<AssetDimensions UOM="IN"><AssetHeight>4</AssetHeight><AssetWidth>6</AssetWidth></AssetDimensions>
<AssetDescriptions><Description action="A" DescriptionCode="DES" LanguageCode="EN">Front view</Description>
</AssetDescriptions><FilePath>/img</FilePath><URI>http://example.com/a1.jpg</URI>
<FileDateModified>2024-01-02</FileDateModified><EffectiveDate>2024-01-03</EffectiveDate>
<ExpirationDate>2030-01-01</ExpirationDate>)" +
                            countries + R"(</DigitalFileInformation>
<DigitalFileInformation AssetName="A2"><FileName>a2.pdf</FileName></DigitalFileInformation></DigitalAsset>
<Footer><RecordCount>2</RecordCount></Footer>)";
    // The same checks run against both versions of the section.
    for (const std::string& body : {v42, v50}) {
        TempDir dir;
        DataProvider p;
        LoadXml(p, dir, Aces(body));
        EXPECT_THAT(p.Errors(), ::testing::IsEmpty());
        ASSERT_EQ(p.Count(), 2);
        EXPECT_THAT(DescribeItems(p, p.GetRecord(1)), ElementsAre("Asset 1", "AssetName (A1)"));
        EXPECT_THAT(p.FooterValues(), ElementsAre("RecordCount=2"));
        ASSERT_EQ(p.DigitalAssets().size(), 2u);
        const DigitalFileInfo& a = p.DigitalAssets()[0];
        // Fields are in a fixed order: the three attributes, the file data, height and width
        // followed by the UOM attribute, the description, path, URI and dates, and finally the
        // countries.
        std::vector<std::string> fields(a.Fields.begin(), a.Fields.end());
        fields.back() = fields.back().substr(0, 6);
        EXPECT_THAT(fields,
                    ElementsAre("A1", "A", "EN", "a1.jpg", "PHO", "JPG", "A", "1024", "300", "RGB", "WHI",
                                "FRO", "4", "6", "IN", "Front view", "/img", "http://example.com/a1.jpg",
                                "2024-01-02", "2024-01-03", "2030-01-01", "US; US"));
        // The 200 countries are joined with "; ". That gives 200 values of 2 characters plus 199
        // separators of 2 characters: 400 + 398 = 798, which is 200 * 4 - 2.
        EXPECT_EQ(a[DigitalFileInfo::Country].size(), 200 * 4 - 2u);
        EXPECT_EQ(p.DigitalAssets()[1][DigitalFileInfo::AssetName], "A2");
        EXPECT_EQ(p.DigitalAssets()[1][DigitalFileInfo::FileName], "a2.pdf");
    }
}

// Qty elements outside any App must not be added to the record before or after them. There are 200
// of them each time, more than a record's 128 items.
TEST(AcesReader, ItemsOutsideAnyRecordNeverReachTheLastOne) {
    std::string strays;
    for (int i = 0; i < 200; ++i) strays += "<Qty>9</Qty>";
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Aces("<App id=\"1\"><Qty>1</Qty></App>" + strays + "<App id=\"2\"/>" + strays));
    ASSERT_EQ(p.Count(), 2);
    EXPECT_THAT(DescribeItems(p, p.GetRecord(0)), ElementsAre("App 1", "Qty (1)"));
    EXPECT_THAT(DescribeItems(p, p.GetRecord(1)), ElementsAre("App 2"));
}

}  // namespace
}  // namespace orrindale
