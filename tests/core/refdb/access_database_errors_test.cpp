// Bad input for the Access reader: every case raises an AccessError whose message names the
// file; none crashes, loops or reads a damaged table in part.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <utility>

#include "core/refdb/access_database.h"
#include "core/refdb/access_test_util.h"
#include "core/util/little_endian.h"

namespace orrindale {
namespace {

using access_test::FixtureDatabase;

// Opens the file and reads every table; returns the message of the AccessError, or "" when
// everything read.
std::string OpenAndReadAll(const std::filesystem::path& file) {
    try {
        auto db = AccessDatabase::Open(file.string());
        for (const auto& name : db->TableNames()) db->Table(name);
        return "";
    } catch (const AccessError& e) {
        return e.what();
    }
}

std::string Quoted(const std::filesystem::path& p) {
    return "\"" + p.string() + "\"";
}

struct BadFileCase {
    const char* name;
    std::function<std::filesystem::path(const test::TempDir&)> make;
    const char* problem;
};

void PrintTo(const BadFileCase& c, std::ostream* os) {
    *os << c.name;
}

class AccessBadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(AccessBadFile, RaisesAnErrorNamingTheFile) {
    test::TempDir dir;
    auto file = GetParam().make(dir);
    try {
        AccessDatabase::Open(file.string());
        FAIL() << "opened";
    } catch (const AccessError& e) {
        std::string message = e.what();
        EXPECT_EQ(message.rfind(Quoted(file) + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().problem), std::string::npos) << message;
    }
}

std::string FixtureBytes() {
    return test::ReadFile(FixtureDatabase("access_roundtrip"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, AccessBadFile,
    testing::Values(
        BadFileCase{"Missing", [](const test::TempDir& d) { return d.path() / "absent.mdb"; },
                    "file not found"},
        BadFileCase{"Folder",
                    [](const test::TempDir& d) {
                        std::filesystem::create_directory(d.path() / "folder.mdb");
                        return d.path() / "folder.mdb";
                    },
                    "a folder"},
        BadFileCase{"Empty", [](const test::TempDir& d) { return d.Write("empty.mdb", ""); }, "empty file"},
        BadFileCase{"Text",
                    [](const test::TempDir& d) {
                        std::string text;
                        for (int i = 0; i < 500; ++i) text += "BaseVehicleID,YearID,MakeID,ModelID\n";
                        return d.Write("text.mdb", text);
                    },
                    "not an Access database"},
        BadFileCase{"ZeroPages",
                    [](const test::TempDir& d) { return d.Write("zero.mdb", std::string(16384, '\0')); },
                    "not an Access database"},
        BadFileCase{"ShortHeader",
                    [](const test::TempDir& d) { return d.Write("short.mdb", FixtureBytes().substr(0, 20)); },
                    "not an Access database"},
        BadFileCase{"UnknownVersion",
                    [](const test::TempDir& d) {
                        std::string bytes = FixtureBytes();
                        bytes[0x14] = 9;
                        return d.Write("version.mdb", bytes);
                    },
                    "unknown version (9)"},
        BadFileCase{"TwoPagesAndAPart",
                    [](const test::TempDir& d) {
                        return d.Write("short.mdb",
                                       FixtureBytes().substr(0, 2 * 4096) + std::string(4095, 'x'));
                    },
                    "cut short"},
        BadFileCase{
            "OnlyTheHeaderPage",
            [](const test::TempDir& d) { return d.Write("header.mdb", FixtureBytes().substr(0, 4096)); },
            "cut short"},
        BadFileCase{"RandomPagesAfterAValidHeader",
                    [](const test::TempDir& d) {
                        std::string bytes = FixtureBytes().substr(0, 4096);
                        std::mt19937 random(7);
                        for (int i = 0; i < 8 * 4096; ++i) bytes += static_cast<char>(random());
                        return d.Write("random.mdb", bytes);
                    },
                    "damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

// Bytes after the last whole page (a line end added by a transfer, say) are part of no page:
// the file reads as it did without them.
TEST(AccessTrailingBytes, AfterTheLastWholePageAreIgnored) {
    test::TempDir dir;
    std::vector<std::filesystem::path> sources = {FixtureDatabase("vcdb")};
    auto nwind = test::SharedDataDir() / "access" / "nwind.mdb";
    if (std::filesystem::exists(nwind)) sources.push_back(nwind);
    for (const auto& source : sources) {
        const std::string original = test::ReadFile(source);
        auto db = AccessDatabase::Open(source.string());
        for (const std::string& tail : {std::string("\n"), std::string("\r\n"), std::string(2047, 'x')}) {
            SCOPED_TRACE(source.filename().string() + " + " + std::to_string(tail.size()) + " bytes");
            auto file = dir.Write("tail.mdb", original + tail);
            auto longer = AccessDatabase::Open(file.string());
            ASSERT_EQ(longer->TableNames(), db->TableNames());
            for (const auto& name : db->TableNames()) {
                const AccessTable& a = db->Table(name);
                const AccessTable& b = longer->Table(name);
                ASSERT_EQ(a.RowCount(), b.RowCount()) << name;
                for (size_t r = 0; r < a.RowCount(); ++r)
                    for (size_t c = 0; c < a.Columns().size(); ++c)
                        ASSERT_EQ(a.Text(r, c), b.Text(r, c)) << name;
            }
        }
    }
}

// The page of a table's definition in a file the writer made: the definition page that holds
// the UTF-16 name of one of its columns.
size_t DefinitionPageWithColumn(const std::string& bytes, const std::string& column) {
    std::string utf16;
    for (char ch : column) utf16 += std::string{ch, '\0'};
    for (size_t p = 3; p < bytes.size() / 4096; ++p)
        if (bytes[p * 4096] == 2 && bytes.substr(p * 4096, 4096).find(utf16) != std::string::npos) return p;
    return 0;
}

// A table's definition is read when the table is first used: a damaged table that is never
// used does not keep the file from opening, and reading it names the table.
TEST(AccessDamagedFile, ADamagedTableOnlyFailsWhenUsed) {
    test::TempDir dir;
    std::string bytes = test::ReadFile(FixtureDatabase("access_roundtrip"));
    size_t page = DefinitionPageWithColumn(bytes, "Label");  // of table Types
    ASSERT_NE(page, 0u);
    bytes[page * 4096 + 45] = 0;  // no columns
    bytes[page * 4096 + 46] = 0;
    auto file = dir.Write("types.mdb", bytes);
    auto db = AccessDatabase::Open(file.string());
    EXPECT_EQ(db->Table("EarlyDates").RowCount(), 6u);
    try {
        db->Table("Types");
        FAIL() << "read";
    } catch (const AccessError& e) {
        EXPECT_EQ(std::string(e.what()),
                  Quoted(file) + ": damaged: table \"Types\" cannot be read (0 columns)");
    }
    EXPECT_THROW(db->CheckTable("Types"), AccessError);
    EXPECT_NO_THROW(db->CheckTable("EarlyDates"));
    EXPECT_NO_THROW(db->CheckTable("NoSuchTable"));
}

// More variable-length slots than columns is refused only beyond the most columns a row of
// the table may have; a column whose slot lies beyond the slot count is refused.
TEST(AccessDamagedFile, VariableLengthSlotsBeyondTheDefinition) {
    test::TempDir dir;
    const std::string original = test::ReadFile(FixtureDatabase("access_deleted"));
    size_t page = DefinitionPageWithColumn(original, "Notes");  // of table Deleted: 5 slots, 4 columns
    ASSERT_NE(page, 0u);
    auto read = [&](const std::string& bytes) {
        auto file = dir.Write("slots.mdb", bytes);
        try {
            AccessDatabase::Open(file.string())->Table("Deleted");
            return std::string();
        } catch (const AccessError& e) {
            return std::string(e.what()).substr(Quoted(file).size());
        }
    };
    EXPECT_EQ(read(original), "");
    std::string bytes = original;
    bytes[page * 4096 + 43] = 9;  // nine slots; a row has at most eight columns
    EXPECT_EQ(read(bytes),
              ": damaged: table \"Deleted\" cannot be read (more variable-length columns than columns)");
    bytes = original;
    bytes[page * 4096 + 43] = 1;  // Name has slot 1
    EXPECT_EQ(read(bytes),
              ": damaged: table \"Deleted\" cannot be read (a column's variable-length slot lies "
              "beyond the slot count)");
}

// Copies cut at page boundaries lose pages the catalog or a table needs: the damage is found
// when the file is opened or at the latest when the table is read, never papered over.
TEST(AccessTruncatedFile, CutCopiesAreRefused) {
    struct Source {
        std::filesystem::path path;
        size_t pageSize;
        bool lastPageUsed;  // the writer puts catalog rows on the last pages
    };
    std::vector<Source> sources = {{FixtureDatabase("access_roundtrip"), 4096, true},
                                   {FixtureDatabase("vcdb"), 4096, true}};
    auto nwind = test::SharedDataDir() / "access" / "nwind.mdb";
    if (std::filesystem::exists(nwind)) sources.push_back({nwind, 2048, false});
    test::TempDir dir;
    for (const auto& source : sources) {
        std::string bytes = test::ReadFile(source.path);
        size_t pages = bytes.size() / source.pageSize;
        std::vector<size_t> cuts = {pages * 3 / 4, pages / 2, pages / 4, 3};
        if (source.lastPageUsed) cuts.push_back(pages - 1);
        for (size_t keep : cuts) {
            SCOPED_TRACE(source.path.filename().string() + " cut to " + std::to_string(keep) + " pages");
            auto file = dir.Write("cut.mdb", bytes.substr(0, keep * source.pageSize));
            std::string message = OpenAndReadAll(file);
            EXPECT_EQ(message.rfind(Quoted(file) + ": damaged", 0), 0u) << message;
        }
    }
}

TEST(AccessMissingNames, TableAndColumnErrorsNameFileTableAndColumn) {
    auto file = FixtureDatabase("vcdb");
    auto db = AccessDatabase::Open(file.string());
    try {
        db->Table("CodeMaster");
        FAIL() << "found";
    } catch (const AccessError& e) {
        EXPECT_EQ(std::string(e.what()), Quoted(file) + ": no table \"CodeMaster\"");
    }
    const AccessTable& make = db->Table("Make");
    EXPECT_EQ(make.ColumnIndex("MakeCode"), -1);
    try {
        make.RequireColumn("MakeCode");
        FAIL() << "found";
    } catch (const AccessError& e) {
        EXPECT_EQ(std::string(e.what()), Quoted(file) + ": table \"Make\" has no column \"MakeCode\"");
    }
}

// Large files written by Access can list pages in a table's usage map that have gone to other
// uses; the reader passes over pages of a known kind, unless the table then lacks rows its
// definition counts, and refuses pages of no known kind.
TEST(AccessDamagedFile, PagesOfOtherUseInATableMap) {
    const std::string original = test::ReadFile(FixtureDatabase("access_roundtrip"));
    const size_t pageSize = 4096;
    // The data pages of Types (7 rows) and of EarlyDates (6 rows), owned by definition pages.
    size_t typesPage = 0, earlyPage = 0;
    for (size_t p = 3; p < original.size() / pageSize; ++p) {
        const char* page = original.data() + p * pageSize;
        if (page[0] != 1 || ReadLe32(original, p * pageSize + 4) < 3) continue;
        if (page[12] == 7) typesPage = p;
        if (page[12] == 6) earlyPage = p;
    }
    ASSERT_TRUE(typesPage && earlyPage && earlyPage < typesPage);
    // The usage map row of Types on page 1: type 0, first page = its data page, bit 0 set.
    size_t mapRow = 0;
    for (size_t r = 0; r < static_cast<unsigned char>(original[pageSize + 12]); ++r) {
        size_t start = pageSize + (ReadLe32(original, pageSize + 14 + 2 * r) & 0x1FFF);
        if (original[start] == 0 && ReadLe32(original, start + 1) == typesPage && (original[start + 5] & 1))
            mapRow = start;
    }
    ASSERT_NE(mapRow, 0u);
    // Let the map start at the EarlyDates page and list it besides the Types page.
    std::string listed = original;
    for (int i = 0; i < 4; ++i) listed[mapRow + 1 + i] = static_cast<char>(earlyPage >> (8 * i));
    for (size_t i = 5; i < 64; ++i) listed[mapRow + i] = 0;
    listed[mapRow + 5] = 1;
    size_t bit = typesPage - earlyPage;
    listed[mapRow + 5 + bit / 8] |= static_cast<char>(1 << (bit % 8));

    test::TempDir dir;
    auto file = dir.Write("listed.mdb", listed);
    EXPECT_EQ(AccessDatabase::Open(file.string())->Table("Types").RowCount(), 7u);

    std::string notData = listed;
    notData[typesPage * pageSize] = 0x02;  // now looks like a definition page: passed over
    file = dir.Write("passed.mdb", notData);
    EXPECT_EQ(OpenAndReadAll(file),
              Quoted(file) + ": damaged: table \"Types\" cannot be read (7 of its 7 rows are missing)");

    std::string unknown = listed;
    unknown[typesPage * pageSize] = 0x7E;
    file = dir.Write("unknown.mdb", unknown);
    EXPECT_EQ(OpenAndReadAll(file), Quoted(file) + ": damaged: table \"Types\" cannot be read (page " +
                                        std::to_string(typesPage) + " is not one of its data pages)");
}

// Damage anywhere after the header: random bytes, whole random pages, bytes of page headers
// and row tables. Each copy either reads or raises an AccessError naming the file; run under
// the sanitizer build this shows that no damage makes the reader touch memory it should not.
TEST(AccessDamagedFile, DamagedCopiesReadOrRaiseNamedErrors) {
    std::vector<std::filesystem::path> sources = {FixtureDatabase("access_roundtrip"),
                                                  FixtureDatabase("pcdb")};
    auto accdb = test::SharedDataDir() / "access" / "ASampleDatabase.accdb";
    if (std::filesystem::exists(accdb)) sources.push_back(accdb);
    test::TempDir dir;
    std::mt19937 random(20240601);
    int refused = 0, copies = 0;
    for (const auto& source : sources) {
        const std::string original = test::ReadFile(source);
        const size_t pageSize = 4096, pages = original.size() / pageSize;
        const int rounds = pages > 40 ? 60 : 150;
        for (int round = 0; round < rounds; ++round, ++copies) {
            std::string bytes = original;
            size_t page = 1 + random() % (pages - 1);
            switch (round % 3) {
                case 0:
                    for (int k = 0; k < 6; ++k)
                        bytes[pageSize + random() % (bytes.size() - pageSize)] = char(random());
                    break;
                case 1:
                    for (size_t i = 0; i < pageSize; ++i) bytes[page * pageSize + i] = char(random());
                    break;
                default:
                    for (int k = 0; k < 3; ++k) bytes[page * pageSize + random() % 64] = char(random());
                    break;
            }
            auto file = dir.Write("damaged.mdb", bytes);
            std::string message = OpenAndReadAll(file);
            if (message.empty()) continue;
            ++refused;
            ASSERT_EQ(message.rfind(Quoted(file) + ": ", 0), 0u) << message;
        }
    }
    EXPECT_GT(refused, copies / 3);
}

}  // namespace
}  // namespace orrindale

namespace orrindale {
namespace {

// A memo long enough to be stored as a chain of long-value rows, one page each; every link
// starts with the pointer to the next.
std::string DatabaseWithAChainedMemo(const test::TempDir& dir) {
    std::filesystem::create_directory(dir.path() / "src");
    {
        std::ofstream csv(dir.path() / "src" / "Notes.csv");
        csv << "ID:long,Body:memo\n1," << std::string(12000, 'a') << '\n';
    }
    auto file = dir.path() / "chained.mdb";
    auto built = access_test::RunCommand(access_test::ShellQuote(access_test::WriterPath().string()) + " " +
                                         access_test::ShellQuote((dir.path() / "src").string()) + " " +
                                         access_test::ShellQuote(file.string()) + " 2>&1");
    EXPECT_EQ(built.exitCode, 0) << built.output;
    return test::ReadFile(file);
}

// Links that add nothing to the value, or that come back to a row already read, would keep the
// walk going up to the page count or the stated length (16 MB of links of one byte): each is
// refused where it is found.
TEST(AccessDamagedFile, LongValueChainsEndWithinTheValue) {
    test::TempDir dir;
    const std::string original = DatabaseWithAChainedMemo(dir);
    ASSERT_FALSE(original.empty());
    EXPECT_EQ(OpenAndReadAll(dir.path() / "chained.mdb"), "");
    const size_t pageSize = 4096, rowTable = 14;
    // The long-value pages whose one row links on to another.
    std::vector<size_t> linking;
    for (size_t p = 1; p < original.size() / pageSize; ++p) {
        const size_t at = p * pageSize;
        if (original.compare(at + 4, 4, "LVAL") != 0) continue;
        const size_t row = at + (ReadLe32(original, at + rowTable) & 0x1FFF);
        if (ReadLe32(original, row) != 0) linking.push_back(p);
    }
    ASSERT_GE(linking.size(), 2u);
    const size_t page = linking[1], at = page * pageSize;
    const uint32_t self = static_cast<uint32_t>(page << 8);
    auto put32 = [](std::string& bytes, size_t where, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[where + i] = static_cast<char>(value >> (8 * i));
    };
    // The row shrunk to its pointer alone: once linking on, once pointing at itself.
    auto emptyLink = [&](uint32_t next) {
        std::string bytes = original;
        bytes[at + rowTable] = static_cast<char>((pageSize - 4) & 0xFF);
        bytes[at + rowTable + 1] = static_cast<char>((pageSize - 4) >> 8);
        put32(bytes, at + pageSize - 4, next);
        return bytes;
    };
    std::string loop = original;
    put32(loop, at + (ReadLe32(original, at + rowTable) & 0x1FFF), self);

    const std::pair<std::string, std::string> cases[] = {
        {emptyLink(ReadLe32(original, at + (ReadLe32(original, at + rowTable) & 0x1FFF))),
         "a long value has a link that carries no data"},
        {emptyLink(self), "a long value has a link that carries no data"},
        {loop, "a long value's links go round in a loop"},
    };
    for (const auto& [bytes, problem] : cases) {
        auto file = dir.Write("damaged.mdb", bytes);
        EXPECT_EQ(OpenAndReadAll(file),
                  Quoted(file) + ": damaged: table \"Notes\" cannot be read (" + problem + ")");
    }
}

}  // namespace
}  // namespace orrindale
