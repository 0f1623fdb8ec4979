/*
 * Tests that DataProvider loads ACES XML from gzip files and zip archives exactly as it loads a
 * plain file. It picks the archive member either from the name after a colon or by finding the one
 * ACES member. Damaged, unsuitable or oversized packed inputs must raise a DataProviderError that
 * names the file, and the provider must be able to load again afterwards. Helpers build
 * many-record catalogues, collect ids and row sources, and catch error text. SplitSourceName,
 * ListXmlMembers, InputSource::Open with UnpackLimits and PeekRootElement are also tested on their
 * own.
 */
#include "core/aces/input_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "aces_test_util.h"
#include "archive_test_util.h"

namespace orrindale {
namespace {

using test::Aces;
using test::FixturesDir;
using test::Gzip;
using test::TempDir;
using test::WriteZip;
using ::testing::HasSubstr;

// Records spread over more than one read of the parser, with a line break inside some.
std::string Catalogue(int apps, const std::string& part = "P") {
    // Record i gets BaseVehicle 1000+i and Part part+i, so with the defaults App 3 has BaseVehicle
    // 1003 and Part P3; the newline inside each App puts a line break within the record.
    std::string body;
    for (int i = 1; i <= apps; ++i)
        body += "  <App action=\"A\" id=\"" + std::to_string(i) + "\">\n    <BaseVehicle id=\"" +
                std::to_string(1000 + i) + "\"/><Qty>1</Qty><PartType id=\"1896\"/><Part>" + part +
                std::to_string(i) + "</Part></App>\n";
    return Aces(body);
}

// A PIES document: XML but not ACES, used as a decoy member in the zips.
const char* kPies = "<?xml version=\"1.0\"?>\n<PIES><Items/></PIES>\n";

// Collects the raw source text of every record, so plain and packed loads can be compared row by
// row.
std::vector<std::string> AllRowSources(const DataProvider& provider) {
    std::vector<std::string> rows;
    for (int i = 0; i < provider.Count(); ++i) rows.push_back(provider.RowSource(i));
    return rows;
}

std::vector<int> Ids(const DataProvider& p) {
    std::vector<int> ids;
    for (int i = 0; i < p.Count(); ++i) ids.push_back(p.GetRecord(i).Id());
    return ids;
}

// Returns the message of a DataProviderError thrown by action, or "(no error)" if none is thrown;
// any other exception passes through.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const DataProviderError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(PackedInput, GzipAndZipLoadTheSameRecordsAndRowSourcesAsThePlainFile) {
    TempDir dir;
    // 30000 records make the file long enough to need many parser reads.
    const std::string xml = Catalogue(30000);
    DataProvider plain;
    plain.Load(dir.Write("plain.xml", xml).string());
    ASSERT_EQ(plain.Count(), 30000);
    const std::vector<std::string> rows = AllRowSources(plain);

    auto gz = dir.Write("catalogue.xml.gz", Gzip(xml)).string();
    // The zip holds a non-XML file and a PIES file ahead of aces.xml, so a load without a member
    // name must pick aces.xml as the only ACES member.
    auto zip =
        WriteZip(dir, "catalogue.zip", {{"images/readme.txt", "x"}, {"pies.xml", kPies}, {"aces.xml", xml}});
    // Packed files named otherwise are told by their first bytes, for the load and for the rows.
    auto readAll = [](const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // These copies have a neutral extension, so gzip or zip can only be recognised from their
    // bytes.
    auto gzUnnamed = dir.Write("catalogue-gz.pack", readAll(gz)).string();
    auto zipUnnamed = dir.Write("catalogue-zip.pack", readAll(zip)).string();
    // Five names for the same data: gzip by extension, zip without a member, zip with an explicit
    // member, and the two unnamed copies.
    for (const std::string& name : {gz, zip.string(), zip.string() + ":aces.xml", gzUnnamed, zipUnnamed}) {
        SCOPED_TRACE(name);
        DataProvider packed;
        packed.Load(name);
        EXPECT_TRUE(packed.Packed());
        EXPECT_EQ(Ids(packed), Ids(plain));
        EXPECT_EQ(packed.HeaderValues(), plain.HeaderValues());
        EXPECT_TRUE(packed.Errors().empty());
        // The last row first: it unpacks everything; the earlier rows then read the copy.
        EXPECT_EQ(packed.RowSource(packed.Count() - 1), rows.back());
        EXPECT_EQ(AllRowSources(packed), rows);
    }
}

TEST(PackedInput, FileNameNamesTheMemberOpenedAndSourcePathTheArchive) {
    TempDir dir;
    auto zip = WriteZip(dir, "delivery.zip", {{"pies.xml", kPies}, {"out/aces.xml", Catalogue(2)}});
    DataProvider p;
    p.Load(zip.string());
    // For an archive, FileName is "archive:member" with the member's path inside the zip, and
    // SourcePath is the archive alone.
    EXPECT_EQ(p.FileName(), zip.string() + ":out/aces.xml");
    EXPECT_EQ(p.SourcePath(), zip.string());
    // Loading a plain file into the same provider clears Packed, and FileName then equals
    // SourcePath.
    p.Load(dir.Write("a.xml", Catalogue(1)).string());
    EXPECT_FALSE(p.Packed());
    EXPECT_EQ(p.FileName(), p.SourcePath());
}

TEST(PackedInput, ProgressOfAGzipCountsPackedBytesUpToTheFileSize) {
    TempDir dir;
    auto gz = dir.Write("c.xml.gz", Gzip(Catalogue(20000)));
    DataProvider p;
    std::int64_t last = 0, total = 0;
    bool ordered = true;
    // Progress positions count packed bytes. ordered stays true only if no position goes
    // backwards, and the last call must report the gzip's size on disk as both position and total.
    p.SetProgressFunction([&](std::int64_t position, std::int64_t size) {
        ordered = ordered && position >= last;
        last = position;
        total = size;
    });
    p.Load(gz.string());
    EXPECT_TRUE(ordered);
    EXPECT_EQ(total, static_cast<std::int64_t>(std::filesystem::file_size(gz)));
    EXPECT_EQ(last, total);
}

TEST(PackedInput, AZipWithSeveralAcesFilesNamesThemAndOpensTheOneNamed) {
    TempDir dir;
    auto zip =
        WriteZip(dir, "two.zip", {{"a.xml", Catalogue(2)}, {"pies.xml", kPies}, {"b.XML", Catalogue(3)}});
    // Members come back in archive order with an ACES flag each; b.XML is listed, so the .xml
    // suffix matches regardless of case.
    std::vector<ArchiveMember> members = ListXmlMembers(zip.string());
    ASSERT_EQ(members.size(), 3u);
    EXPECT_TRUE(members[0].aces);
    EXPECT_FALSE(members[1].aces);
    EXPECT_EQ(members[2].name, "b.XML");
    EXPECT_TRUE(members[2].aces);

    DataProvider p;
    std::string error = ErrorOf([&] { p.Load(zip.string()); });
    // With two ACES members and none named, Load fails. The message counts the ACES files, lists
    // every XML member with the ACES ones marked, and shows the archive:MEMBER form for choosing
    // one.
    EXPECT_THAT(error, HasSubstr("\"" + zip.string() +
                                 "\" holds 2 ACES files (a.xml (ACES), pies.xml, b.XML (ACES))"));
    EXPECT_THAT(error, HasSubstr(zip.string() + ":MEMBER"));
    p.Load(zip.string() + ":b.XML");
    EXPECT_EQ(p.Count(), 3);
}

TEST(PackedInput, SplitSourceNamePrefersAnExistingFile) {
    TempDir dir;
    // The file's real name contains a colon; because it exists, the whole string is the path and
    // no member is split off.
    auto odd = dir.Write("odd.zip:name.xml", "x");
    auto zip = dir.Write("real.zip", "x");
    EXPECT_EQ(SplitSourceName(odd.string()).path, odd.string());
    EXPECT_EQ(SplitSourceName(odd.string()).member, "");
    // The path is the prefix that names an existing file, and the rest, colons included, is the
    // member.
    SourceName split = SplitSourceName(zip.string() + ":dir/a.zip:b.xml");
    EXPECT_EQ(split.path, zip.string());
    EXPECT_EQ(split.member, "dir/a.zip:b.xml");
    // When no prefix names an existing file, no member is split off.
    EXPECT_EQ(SplitSourceName(dir.path().string() + "/missing.zip:a.xml").member, "");
}

// One damaged or unsuitable input, how it is made, and what the error says besides its file.
struct DamageCase {
    std::string name;
    std::function<std::string(const TempDir&)> make;  // returns the name to load
    // A substring the error message must contain, besides the quoted file name.
    std::string says;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

// Overwrites with.size() bytes at the first match of what, so the length stays the same. It throws
// if the pattern is absent, so a case cannot pass on unchanged bytes.
std::string Flip(std::string bytes, const std::string& what, const std::string& with) {
    auto at = bytes.find(what);
    if (at == std::string::npos) throw std::runtime_error("pattern not found");
    return bytes.replace(at, with.size(), with);
}

std::vector<DamageCase> DamageCases() {
    const std::string xml = Catalogue(2000);
    return {
        {"TruncatedGzip",
         [xml](const TempDir& d) {
             std::string gz = Gzip(xml);
             // Cutting the gzip in half ends the deflate stream early.
             return d.Write("t.xml.gz", gz.substr(0, gz.size() / 2)).string();
         },
         "is a damaged gzip file (unexpected end of file)"},
        {"GzipWithBadCrc",
         [xml](const TempDir& d) {
             std::string gz = Gzip(xml);
             // A gzip file ends with a four-byte CRC-32 and a four-byte size, so byte size-8 is
             // the first CRC byte; XOR changes it while the data stays intact.
             gz[gz.size() - 8] = static_cast<char>(gz[gz.size() - 8] ^ 0x55);
             return d.Write("crc.gz", gz).string();
         },
         "is a damaged gzip file (incorrect data check)"},
        {"GzNameHoldingText", [xml](const TempDir& d) { return d.Write("plain.gz", xml).string(); },
         "is not a gzip file"},
        {"TruncatedZip",
         [xml](const TempDir& d) {
             std::string zip = test::ReadFile(WriteZip(d, "full.zip", {{"a.xml", xml}}));
             return d.Write("t.zip", zip.substr(0, zip.size() / 2)).string();
         },
         "is not a zip archive, or it is truncated"},
        {"ZipWithBadCrc",
         [xml](const TempDir& d) {
             std::string zip = test::ReadFile(WriteZip(d, "full.zip", {{"a.xml", xml}}, true));
             // Flip must find a Part's plain text in the archive bytes, so the member's data has
             // to appear unpacked there. One digit changes, and the stored CRC no longer matches.
             return d.Write("crc.zip", Flip(zip, "<Part>P1000<", "<Part>P1001<")).string();
         },
         "is a damaged zip archive: \"a.xml\": CRC error"},
        {"ZipNameHoldingText", [xml](const TempDir& d) { return d.Write("plain.zip", xml).string(); },
         "is not a zip archive"},
        {"MissingMember",
         [xml](const TempDir& d) {
             // The archive exists, but the name after the colon is not one of its members.
             return WriteZip(d, "m.zip", {{"a.xml", xml}}).string() + ":b.xml";
         },
         "has no member \"b.xml\""},
        {"ZipWithoutAces",
         [](const TempDir& d) {
             return WriteZip(d, "p.zip", {{"pies.xml", kPies}}).string();
         },
         "holds no ACES file; its XML files: pies.xml"},
        {"ZipWithoutXml",
         [](const TempDir& d) {
             return WriteZip(d, "e.zip", {{"a.txt", "x"}}).string();
         },
         "holds no XML file"},
    };
}

class PackedInputDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PackedInputDamage, IsAnErrorNamingTheFileAndTheProviderStaysUsable) {
    TempDir dir;
    const std::string name = GetParam().make(dir);
    // The error must quote the archive path alone, so the member part of the name is stripped
    // before matching.
    const std::string file = SplitSourceName(name).path;
    DataProvider p;
    std::string error = ErrorOf([&] { p.Load(name); });
    EXPECT_THAT(error, HasSubstr("\"" + file + "\""));
    EXPECT_THAT(error, HasSubstr(GetParam().says));
    // A failed Load must not leave the provider loading, and the next Load of good XML must give
    // its 3 records.
    EXPECT_FALSE(p.Loading());
    p.Load(dir.Write("next.xml", Catalogue(3)).string());
    EXPECT_EQ(p.Count(), 3);
}

// The fourth argument names each instance after its case, so a failure reads as, for example,
// .../TruncatedGzip.
INSTANTIATE_TEST_SUITE_P(Archives, PackedInputDamage, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return info.param.name; });

// Reads 64 KiB chunks until Read returns 0, which ends the loop.
std::string ReadAll(InputSource& source) {
    std::string all;
    std::string buffer(1 << 16, '\0');
    while (std::size_t got = source.Read(buffer.data(), buffer.size())) all.append(buffer, 0, got);
    return all;
}

TEST(PackedInput, AMemberThatUnpacksOrClaimsToUnpackPastTheLimitsIsRefusedAsABomb) {
    TempDir dir;
    // 3 << 20 is 3145728 bytes, the size quoted in the zip error below.
    const std::string zeros(3 << 20, '\0');  // packs about a thousand to one
    // From the cases below, an input is refused only when it passes both bounds: the first is a
    // packing ratio and the second a size in bytes. Three MiB of zeros packs at about 1000 to 1,
    // above 100, and 3145728 is above 1048576, so both are passed.
    UnpackLimits limits{100, 1 << 20};
    auto gz = dir.Write("bomb.gz", Gzip(zeros)).string();
    auto zip = WriteZip(dir, "bomb.zip", {{"bomb.xml", zeros}}).string();

    std::string gzError = ErrorOf([&] {
        // The gzip is refused only while being read, once the unpacked bytes pass the limits,
        // whereas the zip at Open below is refused at once from the size its header claims.
        auto source = InputSource::Open(gz, limits);
        ReadAll(*source);
    });
    EXPECT_THAT(gzError, HasSubstr("\"" + gz + "\" unpacks to more than"));
    EXPECT_THAT(gzError, HasSubstr("refused as a zip bomb"));
    std::string zipError = ErrorOf([&] { InputSource::Open(zip + ":bomb.xml", limits); });
    EXPECT_THAT(zipError, HasSubstr("\"bomb.xml\" claims to unpack to 3145728 bytes"));
    EXPECT_THAT(zipError, HasSubstr("refused as a zip bomb"));

    // Either bound alone is not a bomb: a high ratio under the size floor, or past the floor at
    // a lower ratio.
    EXPECT_EQ(ReadAll(*InputSource::Open(gz, UnpackLimits{100, 4 << 20})).size(), zeros.size());
    EXPECT_EQ(ReadAll(*InputSource::Open(zip + ":bomb.xml", UnpackLimits{100000, 1 << 20})).size(),
              zeros.size());
    // The real limits let it through.
    EXPECT_EQ(ReadAll(*InputSource::Open(gz)).size(), zeros.size());
}

// A member whose packed bytes are damaged where its root element is looked for: the damage is the
// reader's error, and the XML parser of that look is freed (the sanitizer build reports a leak).
TEST(PackedInput, AMemberDamagedBeforeItsRootElementIsAnErrorNamingTheArchive) {
    const auto zip = FixturesDir() / "regress" / "aces_zip" / "member-damaged-in-its-prologue.zip";
    DataProvider p;
    EXPECT_THAT(ErrorOf([&] { p.Load(zip.string()); }), HasSubstr(zip.filename().string()));
    // After the failure, no records are left in the provider.
    EXPECT_EQ(p.Count(), 0);
}

TEST(PackedInput, PeekRootElementReadsNameAndVersionPastThePrologue) {
    // The XML declaration and the comment before the root are skipped.
    std::istringstream aces("<?xml version=\"1.0\"?>\n<!-- note -->\n<ACES version=\"4.2\"><Header/></ACES>");
    RootElement root = PeekRootElement(aces);
    EXPECT_EQ(root.name, "ACES");
    EXPECT_EQ(root.version, "4.2");
    std::istringstream none("not xml");
    // Input that is not XML gives an empty name rather than an exception.
    EXPECT_EQ(PeekRootElement(none).name, "");
}

}  // namespace
}  // namespace orrindale
