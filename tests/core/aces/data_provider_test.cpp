/*
 * Tests DataProvider behaviour beyond parsing single elements. These cover record access and
 * capacity, reloading, sorting and filtering, cancelling, broken or unreadable input, the cap on
 * the error list, refusing entity declarations, the base-vehicle preload hook, raw row source in
 * several encodings, and fingerprints. Apps builds numbered App elements, Ids reads the ids in the
 * provider's current order, and Preloader counts how often the hook is called.
 */
#include "core/aces/data_provider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "aces_test_util.h"

namespace orrindale {
namespace {

using test::Aces;
using test::LoadXml;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Each App gets a Part whose text is P plus i % 7, so the texts repeat every seven records. The
// optional extra is placed inside every App.
std::string Apps(int n, const std::string& extra = "") {
    std::string body;
    for (int i = 1; i <= n; ++i)
        body += "  <App action=\"A\" id=\"" + std::to_string(i) + "\"><Part>P" + std::to_string(i % 7) +
                "</Part>" + extra + "</App>\n";
    return Aces(body);
}

// GetRecord follows the current sort and filter, so Ids shows the order as displayed, not file
// order.
std::vector<int> Ids(const DataProvider& p) {
    std::vector<int> ids;
    for (int i = 0; i < p.Count(); ++i) ids.push_back(p.GetRecord(i).Id());
    return ids;
}

// Stands in for the BaseVehiclePreloader hook and only counts calls to PreloadBaseVehicles.
class Preloader : public BaseVehiclePreloader {
  public:
    int calls = 0;
    void PreloadBaseVehicles() override { ++calls; }
};

// Valid rows run from 0 to Count()-1; both neighbours of that range throw with the same message.
TEST(DataProvider, GetRecordOutOfBounds) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Apps(3));
    EXPECT_EQ(p.GetRecord(2).Id(), 3);
    for (int bad : {-1, 3}) {
        try {
            p.GetRecord(bad);
            FAIL();
        } catch (const DataProviderError& e) {
            EXPECT_STREQ(e.what(), "Row out of bounds");
        }
    }
}

// After a load the capacity equals the count exactly, both for 3 records and for a reload of
// 100000.
TEST(DataProvider, CapacityIsTrimmedToTheCount) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Apps(3));
    EXPECT_EQ(p.Capacity(), 3);
    LoadXml(p, dir, Apps(100000));
    EXPECT_EQ(p.Count(), 100000);
    EXPECT_EQ(p.Capacity(), 100000);
    EXPECT_EQ(p.GetRecord(99999).Id(), 100000);
}

// Capacity grows by 4 up to 12, then by 16 up to 76, and then by a quarter. Traced: 76 + 76/4 =
// 95, and 95 + 95/4 = 118 (integer division). Each change is recorded once.
TEST(DataProvider, AddRecordGrowsInSmallStepsThenByAQuarter) {
    DataProvider p;
    AppItem item{ek::App, 1};
    std::vector<int> capacities;
    for (int i = 0; i < 100; ++i) {
        p.AddRecord(AppObject(), &item, 1);
        if (capacities.empty() || capacities.back() != p.Capacity()) capacities.push_back(p.Capacity());
    }
    EXPECT_THAT(capacities, ElementsAre(4, 8, 12, 28, 44, 60, 76, 95, 118));
}

// After Clear and a second load, the first file's header brand is gone and only the second file's
// version line remains.
TEST(DataProvider, ANewLoadReplacesTheOldFile) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Aces("<App id=\"1\"/>", "<Header><BrandAAIAID>BAAA</BrandAAIAID></Header>"), "a.xml");
    p.Clear();
    LoadXml(p, dir, Apps(2), "b.xml");
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(p.HeaderBrand(), "");
    EXPECT_THAT(p.HeaderValues(), ElementsAre("ACES Version=4.2"));
}

// This time there is no Clear in between, so Load itself must reset the title, date, version and
// digital assets. Clear afterwards removes even the version line.
TEST(DataProvider, ANewLoadForgetsEveryHeaderValueOfTheOldFile) {
    TempDir dir;
    DataProvider p;
    LoadXml(
        p, dir,
        "<ACES version=\"4.2\"><Header><DocumentTitle>First</DocumentTitle><VcdbVersionDate>2024-09-27"
        "</VcdbVersionDate></Header><App id=\"1\"/><DigitalAsset><DigitalFileInformation AssetName=\"X\"/>"
        "</DigitalAsset></ACES>",
        "a.xml");
    EXPECT_EQ(p.DocumentTitle(), "First");
    EXPECT_EQ(p.DigitalAssets().size(), 1u);
    // The second file has no header, not even a version: nothing of the first file may show.
    LoadXml(p, dir, "<ACES><App id=\"2\"/></ACES>", "b.xml");
    EXPECT_EQ(p.DocumentTitle(), "");
    EXPECT_EQ(p.VcdbVersionDate(), "");
    EXPECT_EQ(p.AcesVersion(), "");
    EXPECT_TRUE(p.DigitalAssets().empty());
    p.Clear();
    EXPECT_THAT(p.HeaderValues(), ::testing::IsEmpty());
}

// The compare function returns b - a, giving descending ids. An empty sort column list followed by
// Sort returns to file order and clears Sorted.
TEST(DataProvider, SortThenSortWithNoColumnsRestoresFileOrder) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Apps(5));
    p.SetSortColumns({SortColumn{1, true}});
    p.SetCompareFunction([](const AppObject& a, const AppObject& b) { return b.Id() - a.Id(); });
    p.Sort();
    EXPECT_TRUE(p.Sorted());
    EXPECT_THAT(Ids(p), ElementsAre(5, 4, 3, 2, 1));
    p.SetSortColumns({});
    p.Sort();
    EXPECT_FALSE(p.Sorted());
    EXPECT_THAT(Ids(p), ElementsAre(1, 2, 3, 4, 5));
}

// Conditions added while the filter is active narrow the rows together: even and a multiple of 3
// leaves 12 and 6, in the current descending order. Turning the filter off shows every row but
// keeps the sort.
TEST(DataProvider, FilterConditionsCombineAndCancelRestoresTheOrder) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Apps(12));
    p.SetSortColumns({SortColumn{1, true}});
    p.SetCompareFunction([](const AppObject& a, const AppObject& b) { return b.Id() - a.Id(); });
    p.Sort();
    // Column 1: id is even; column 2: id is a multiple of 3.
    p.SetMatchFunction([](const AppObject& r, int column, const std::string& value) {
        int divisor = column == 1 ? 2 : 3;
        return (r.Id() % divisor == 0) == (value == "yes");
    });
    auto& f = p.GetFilter();
    f.AddCondition(1, "yes");
    f.SetActive(true);
    EXPECT_THAT(Ids(p), ElementsAre(12, 10, 8, 6, 4, 2));
    f.AddCondition(2, "yes");
    f.SetActive(true);
    EXPECT_THAT(Ids(p), ElementsAre(12, 6));
    f.SetActive(false);
    EXPECT_THAT(Ids(p), ElementsAre(12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1));
    EXPECT_FALSE(f.Active());

    // Back to file order while filtered: the last condition is applied again.
    f.AddCondition(2, "yes");
    f.SetActive(true);
    p.SetSortColumns({});
    p.Sort();
    EXPECT_TRUE(f.Active());
    EXPECT_THAT(Ids(p), ElementsAre(3, 6, 9, 12));
    // Clear also turns the filter off.
    p.Clear();
    EXPECT_FALSE(f.Active());
    EXPECT_EQ(p.Count(), 0);
}

TEST(DataProvider, CancelKeepsTheRecordsReadSoFar) {
    TempDir dir;
    DataProvider p;
    int ends = 0;
    // The progress function runs once per end tag. Cancelling on the 40th call stops the load with
    // the records finished so far and no error.
    p.SetProgressFunction([&](std::int64_t, std::int64_t) {
        if (++ends == 40) p.Cancel();
    });
    LoadXml(p, dir, Apps(100));
    // Each App has two end tags (Part and App): 20 records are complete at the 40th.
    EXPECT_EQ(p.Count(), 20);
    EXPECT_TRUE(p.Errors().empty());
    EXPECT_FALSE(p.Loading());

    // A cancel outside a load does nothing: the next load runs to the end.
    p.SetProgressFunction(nullptr);
    p.Cancel();
    p.Clear();
    LoadXml(p, dir, Apps(100));
    EXPECT_EQ(p.Count(), 100);
}

// Cancel is called from the main thread once the loader has reported progress at least once.
// Stopping early leaves fewer than 200000 records and Loading false.
TEST(DataProvider, CancelFromAnotherThread) {
    TempDir dir;
    auto file = dir.Write("big.xml", Apps(200000));
    DataProvider p;
    std::atomic<bool> started{false};
    p.SetProgressFunction([&](std::int64_t, std::int64_t) { started = true; });
    std::thread loader([&] { p.Load(file.string()); });
    while (!started) std::this_thread::yield();
    p.Cancel();
    loader.join();
    EXPECT_LT(p.Count(), 200000);
    EXPECT_FALSE(p.Loading());
}

TEST(DataProvider, MalformedXmlKeepsRecordsAndReportsTwoLines) {
    TempDir dir;
    DataProvider p;
    LoadXml(
        p, dir,
        "<ACES version=\"4.2\">\n<App id=\"1\"><Qty>1</Qty></App>\n<App id=\"2\"><Qty>1</Qt></App>\n</ACES>");
    EXPECT_EQ(p.Count(), 1);
    ASSERT_EQ(p.Errors().size(), 2u);
    EXPECT_THAT(p.Errors()[0], StartsWith("Line: 3 Col: "));
}

TEST(DataProvider, UnreadableFilesRaiseAnErrorNamingTheFile) {
    TempDir dir;
    DataProvider p;
    // A missing path and a directory both fail at open, the message names the path, and nothing is
    // loaded.
    for (std::string name : {(dir.path() / "missing.xml").string(), dir.path().string()}) {
        try {
            p.Load(name);
            FAIL() << name;
        } catch (const DataProviderError& e) {
            EXPECT_THAT(e.what(), HasSubstr(name));
        }
        EXPECT_EQ(p.Count(), 0);
        EXPECT_FALSE(p.Loading());
    }
}

// A named pipe would make the load wait for a writer for ever, and /dev/zero would never end.
TEST(DataProvider, OnlyARegularFileIsLoaded) {
    TempDir dir;
    DataProvider p;
    // Two records are loaded first, so a Count of 0 afterwards shows that a refused file also
    // empties the provider.
    LoadXml(p, dir, Apps(2));
    const std::string pipe = (dir.path() / "pipe.xml").string();
    // Creates a named pipe in the temporary directory; the test needs it to succeed.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
             {pipe, "it is a named pipe, not a regular file"},
             {"/dev/zero", "it is a device, not a regular file"}}) {
        try {
            p.Load(name);
            FAIL() << name;
        } catch (const DataProviderError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open \"" + name + "\": " + reason);
        }
        EXPECT_EQ(p.Count(), 0);
        EXPECT_FALSE(p.Loading());
    }
}

// Millions of unknown elements must not make millions of lines: the list keeps the first
// 10,000 and counts the rest, the load goes on, and the parser's own error still comes last.
TEST(DataProvider, TheErrorListKeepsTenThousandLinesAndCountsTheRest) {
    TempDir dir;
    DataProvider p;
    std::string unknown;
    // There are 12345 unknown elements: 10000 error lines are kept and one summary counts the
    // other 2345, for 10001 in all.
    for (int i = 0; i < 12345; ++i) unknown += "<Foo/>";
    const std::string xml =
        Aces("<App id=\"1\">" + unknown + "<Qty>1</Qty></App><App id=\"2\"><Qty>2</Qty></App>");
    LoadXml(p, dir, xml);
    EXPECT_EQ(p.Count(), 2);
    ASSERT_EQ(p.Errors().size(), 10001u);
    EXPECT_EQ(p.Errors()[9999], "\"Foo\" is not a valid ACES element in App. (id: 1)");
    EXPECT_EQ(p.Errors()[10000], "... and 2345 more errors; only the first 10000 are listed.");

    // Dropping the last 9 characters removes "\n</ACES>\n", so the parser adds its own errors
    // after the summary. That gives 10000 + 1 + 2 = 10003 lines.
    LoadXml(p, dir, xml.substr(0, xml.size() - 9));  // without "\n</ACES>\n"
    EXPECT_EQ(p.Count(), 2);
    ASSERT_EQ(p.Errors().size(), 10003u);
    EXPECT_EQ(p.Errors()[10000], "... and 2345 more errors; only the first 10000 are listed.");
    EXPECT_THAT(p.Errors()[10001], StartsWith("Line: "));

    // A new load starts a fresh error list, and the cap count starts again.
    LoadXml(p, dir, Aces("<App id=\"1\"><Foo/></App>"));
    EXPECT_THAT(p.Errors(), ElementsAre("\"Foo\" is not a valid ACES element in App. (id: 1)"));
}

// ACES files declare no entities; one that does is refused at the declaration, before a
// reference could expand a little text into gigabytes.
TEST(DataProvider, ADocumentTypeThatDeclaresAnEntityIsRefused) {
    TempDir dir;
    DataProvider p;
    const std::string body =
        "<Header><DocumentTitle>&t;&t;</DocumentTitle></Header><App id=\"1\"><Qty>1</Qty></App>";
    struct Declaration {
        std::string doctype;
        int line;
        std::string what;
    };
    const Declaration declarations[] = {
        {"<!DOCTYPE ACES [\n<!ENTITY t \"" + std::string(10000, 'x') + "\">\n]>\n", 3, "entity \"t\""},
        {"<!DOCTYPE ACES [\n<!ELEMENT ACES ANY>\n<!ENTITY % p \"x\">\n]>\n", 4, "parameter entity \"p\""},
        {"<!DOCTYPE ACES [\n<!ENTITY t SYSTEM \"/etc/hostname\">\n]>\n", 3, "entity \"t\""},
    };
    for (const Declaration& d : declarations) {
        const std::string file =
            LoadXml(p, dir, "<?xml version=\"1.0\"?>\n" + d.doctype + "<ACES>" + body + "</ACES>");
        EXPECT_EQ(p.Count(), 0);
        EXPECT_EQ(p.DocumentTitle(), "");
        EXPECT_THAT(p.Errors(),
                    ElementsAre("\"" + file + "\", line " + std::to_string(d.line) +
                                ": the document type declares the " + d.what +
                                "; ACES files declare no entities, so the file was not read further."));
    }
    // A document type without entities is read as before.
    LoadXml(p, dir, "<!DOCTYPE ACES [<!ELEMENT ACES ANY>]><ACES><App id=\"1\"><Qty>1</Qty></App></ACES>");
    EXPECT_EQ(p.Count(), 1);
    EXPECT_TRUE(p.Errors().empty());
}

// The text in front of an entity the parser cannot expand is only part of the value: it is not
// kept as the header value.
TEST(DataProvider, AnEntityErrorKeepsNoPartOfTheText) {
    TempDir dir;
    DataProvider p;
    // The undefined entity makes the whole DocumentTitle be dropped instead of keeping "Brake
    // parts ". Two errors result, and only the version line stays in the header.
    LoadXml(p, dir,
            Aces("", "<Header><DocumentTitle>Brake parts &undeclared; list</DocumentTitle></Header>"));
    EXPECT_EQ(p.DocumentTitle(), "");
    ASSERT_EQ(p.Errors().size(), 2u);
    EXPECT_THAT(p.Errors()[0], HasSubstr("undefined entity"));
    EXPECT_THAT(p.HeaderValues(), ElementsAre("ACES Version=4.2"));
}

TEST(DataProvider, PreloadIsAskedForLargeFilesWithBaseVehicles) {
    TempDir dir;
    struct Case {
        int apps;
        const char* child;
        int calls;
    } cases[] = {{2001, "<BaseVehicle id=\"1\"/>", 1},
                 {2000, "<BaseVehicle id=\"1\"/>", 0},
                 {2001, "<Make id=\"1\"/>", 0}};
    for (const auto& c : cases) {
        Preloader pre;
        DataProvider p(&pre);
        LoadXml(p, dir, Apps(c.apps, c.child));
        EXPECT_EQ(pre.calls, c.calls) << c.apps << c.child;
    }
}

// The raw XML of a record is exact, whatever the encoding.
TEST(DataProvider, RowSourceIsExactForEveryEncoding) {
    // The note mixes multi-byte characters and a quote mark. The App spans lines and indentation,
    // which RowSource must keep byte for byte.
    const std::string app =
        "<App action=\"A\" id=\"2\">\n    <Note>Bremsbeläge für Straße – ½\" “Ø”</Note>\n  </App>";
    const std::string first = "<App id=\"1\"><Note>é</Note></App>";
    std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ACES version=\"4.2\">\n  " + first +
                       "\n  " + app + "\n</ACES>\n";

    // Converts UTF-8 to UTF-16 by decoding each sequence to a code point and writing it as two
    // bytes in the chosen byte order. Every character here fits in two bytes.
    auto toUtf16 = [](const std::string& s, bool le) {
        std::string out;
        std::u32string cps;
        for (std::size_t i = 0; i < s.size();) {
            unsigned char c = s[i];
            char32_t cp;
            // The lead byte gives the sequence length: below 0x80 it is 1 byte, below 0xE0 it is
            // 2, below 0xF0 it is 3, and otherwise 4.
            int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            // 0xFF >> (n + 1) keeps the lead byte's payload bits; for n = 2 the mask is 0x1F.
            cp = n == 1 ? c : c & (0xFF >> (n + 1));
            for (int k = 1; k < n; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
            i += n;
            cps.push_back(cp);
        }
        for (char32_t cp : cps) {
            char a = static_cast<char>(cp & 0xFF), b = static_cast<char>(cp >> 8);
            if (le)
                out += {a, b};
            else
                out += {b, a};
        }
        return out;
    };
    // The declaration must say UTF-16 to agree with the bytes written after the byte order mark.
    std::string utf16decl = utf8;
    utf16decl.replace(utf16decl.find("UTF-8"), 5, "UTF-16");

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"utf-8", utf8},
        {"utf-8 with BOM", "\xEF\xBB\xBF" + utf8},
        {"utf-16le with BOM", std::string("\xFF\xFE", 2) + toUtf16(utf16decl, true)},
        {"utf-16be with BOM", std::string("\xFE\xFF", 2) + toUtf16(utf16decl, false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        DataProvider p;
        LoadXml(p, dir, c.bytes);
        ASSERT_EQ(p.Count(), 2);
        ASSERT_TRUE(p.Errors().empty()) << p.Errors()[0];
        // RowSource returns the App element's own text from its start tag to its end tag as UTF-8,
        // whatever the file encoding, without the indentation around it.
        EXPECT_EQ(p.RowSource(0), first);
        EXPECT_EQ(p.RowSource(1), app);
        EXPECT_EQ(p.Text(p.GetRecord(1).Item(1).Value), "Bremsbeläge für Straße – ½\" “Ø”");
    }
}

// Each single-byte encoding is declared in the xml prolog. Text and RowSource must both come back
// as UTF-8.
TEST(DataProvider, RowSourceOfSingleByteEncodings) {
    // "Bremsbeläge" with ä as one byte.
    struct Case {
        const char* encoding;
        std::string note;
        std::string shown;
    } cases[] = {
        {"ISO-8859-1", "Bremsbel\xE4ge", "Bremsbeläge"},
        {"windows-1252", "Bremsbel\xE4ge \x80 \x96", "Bremsbeläge € –"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        std::string app = "<App id=\"1\"><Note>" + c.note + "</Note></App>";
        TempDir dir;
        DataProvider p;
        LoadXml(p, dir,
                std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\n<ACES>\n " + app +
                    "\n</ACES>");
        ASSERT_EQ(p.Count(), 1);
        EXPECT_EQ(p.Text(p.GetRecord(0).Item(1).Value), c.shown);
        EXPECT_EQ(p.RowSource(0), "<App id=\"1\"><Note>" + c.shown + "</Note></App>");
    }
}

// Records 0 and 1 differ only in id, action and ref, so their fingerprints match. Record 2 has the
// same items in another order, so its fingerprint differs.
TEST(DataProvider, FingerprintIgnoresIdActionAndRefButNotOrder) {
    TempDir dir;
    DataProvider p;
    LoadXml(p, dir, Aces(R"(<App action="A" id="1" ref="r1"><BaseVehicle id="5"/><Qty>1</Qty></App>
<App action="D" id="2" ref="r2"><BaseVehicle id="5"/><Qty>1</Qty></App>
<App id="3"><Qty>1</Qty><BaseVehicle id="5"/></App>)"));
    EXPECT_EQ(p.GetRecord(0).Fingerprint(p.Pool()), p.GetRecord(1).Fingerprint(p.Pool()));
    EXPECT_NE(p.GetRecord(0).Fingerprint(p.Pool()), p.GetRecord(2).Fingerprint(p.Pool()));
}

TEST(DataProvider, DemoFilesLoadCleanly) {
    for (const char* name : {"sample.xml", "sample-5.0.xml"}) {
        SCOPED_TRACE(name);
        auto demo = test::SourceDir() / "demo" / name;
        // The demo files are optional; when one is absent the test is skipped rather than failed.
        if (!std::filesystem::exists(demo)) GTEST_SKIP() << "no demo file";
        DataProvider p;
        p.Load(demo.string());
        EXPECT_GT(p.Count(), 20);
        EXPECT_TRUE(p.Errors().empty()) << p.Errors()[0];
        EXPECT_FALSE(p.HeaderBrand().empty());
        EXPECT_FALSE(p.VcdbVersionDate().empty());
        EXPECT_FALSE(p.FooterValues().empty());
    }
}

}  // namespace
}  // namespace orrindale
