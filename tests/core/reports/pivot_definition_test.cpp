/*
 * Checks PivotDefinition, which reads and writes the JSON definition of a pivot report, together
 * with its PartColumns and their PartSelectorLists. The fixture writes text to a file in a
 * temporary folder and loads it. The definition tests cover a save-and-load round trip, how
 * missing or wrongly typed values read, which texts are rejected and which files are refused,
 * always leaving the document unchanged, and a failed save that keeps the old file. The rest
 * covers selector lookups and ordering, summary texts, brand matching, part separators and the
 * footnote table.
 */
#include "core/reports/pivot_definition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "core/settings/atomic_file.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Loading requires this member with exactly this text; a lowercase copy or a number in its place
// is rejected.
const std::string kClassId = "\"classid\": \"B326C82B-EE08-4397-B623-5E3FB74546A7\"";

class PivotDefinitionTest : public ::testing::Test {
  protected:
    // Each call overwrites "d.pdef" in the same folder, and any load error propagates to the test.
    PivotDefinition Load(const std::string& json) {
        PivotDefinition doc;
        doc.LoadFromFile(dir.Write("d.pdef", json).string());
        return doc;
    }
    test::TempDir dir;
};

// A definition that sets every field to something other than its default.
PivotDefinition FullDocument() {
    // Every field is set away from its default, so a field lost on save or load would make the
    // comparisons differ. Version 7 is not kept, because saving always writes 1.
    PivotDefinition doc;
    doc.Version = 7;
    doc.Document = "Brakes — Front & Rear";
    // CR, LF and quotes must survive JSON escaping.
    doc.Description = "line one\r\nline \"two\"";
    doc.CombineYears = doc.CatchallCol = doc.UpshiftMake = doc.SeparateSubModel = doc.SeparateRegion = true;
    doc.SeparateBodyType = doc.FourDigitYearRange = doc.EngineBeforeYear = doc.IncludeAssetName = true;
    doc.PartSepChar = 59;
    PartColumn left;
    left.Name = "Left";
    left.Brand = "-- Empty --";
    left.DefaultQty = "1";
    left.QtyFormat = "(%s)";
    left.PartTypes.AddSelector("Disc Brake Pad Set", "", "");
    left.Positions.AddSelector("Front Left", "Front", "L");
    left.MfrLabels.AddSelector("Pads*", "Pads", "");
    // The name "-- Empty --" is stored as an empty Name; DisplayName turns it back.
    left.ApplNotes.AddSelector("-- Empty --", "", "é");
    PartColumn off;
    off.Enabled = false;
    off.Name = "Disabled";
    doc.PartColumns = {left, off};
    return doc;
}

TEST_F(PivotDefinitionTest, SaveAndLoadGiveTheSameDocumentAsIndentedAscii) {
    PivotDefinition doc = FullDocument();
    const auto file = (dir.path() / "r.pdef").string();
    doc.SaveToFile(file);
    const std::string text = test::ReadFile(file);
    for (unsigned char c : text) ASSERT_LT(c, 0x80) << "only ASCII is written";
    EXPECT_THAT(text, HasSubstr("Brakes \\u2014 Front & Rear"));
    // Two-space indentation, and the saved Version is 1 whatever the document held.
    EXPECT_THAT(text, HasSubstr("\n  \"Version\": 1,\n"));
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["classid"], "B326C82B-EE08-4397-B623-5E3FB74546A7");
    EXPECT_EQ(json["PartColumns"][0]["ApplNotes"][0]["Name"], "")
        << "the empty name is written as empty text";
    // The disabled column's empty selector list is still written, as an empty array.
    EXPECT_EQ(json["PartColumns"][1]["PartTypes"], nlohmann::json::array());

    PivotDefinition back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Version, 1) << "always written as 1";
    EXPECT_EQ(back.classid, "B326C82B-EE08-4397-B623-5E3FB74546A7");
    // The copy is brought in line with what loading changes (Version and classid), so that every
    // other field is compared with operator==.
    doc.Version = 1;
    doc.classid = back.classid;
    EXPECT_EQ(back, doc);
    EXPECT_EQ(back.PartColumns[0].ApplNotes[0].DisplayName(), "-- Empty --");
}

// Every member except the class id is missing, so each reads as zero, false or empty.
TEST_F(PivotDefinitionTest, AFileWithOnlyTheClassIdHasNoColumnsAndEveryValueEmpty) {
    PivotDefinition doc = Load("{" + kClassId + "}");
    EXPECT_TRUE(doc.PartColumns.empty());
    EXPECT_EQ(doc.PartSepChar, 0);
    EXPECT_EQ(doc.Version, 0);
    EXPECT_FALSE(doc.CombineYears || doc.CatchallCol || doc.UpshiftMake || doc.SeparateSubModel ||
                 doc.SeparateRegion || doc.SeparateBodyType || doc.FourDigitYearRange ||
                 doc.EngineBeforeYear || doc.IncludeAssetName);
}

TEST_F(PivotDefinitionTest, ReadingRules) {
    // The unknown member and the "Extra" key are ignored. Values of the wrong type read as empty.
    // Out-of-range numbers are kept, and the third PartColumns element, 17, is not an object.
    PivotDefinition doc = Load("{" + kClassId + R"(, "Unknown": {"x": [1]}, "CombineYears": "yes",
        "PartSepChar": 300, "Document": 5, "Version": 3,
        "PartColumns": [
          {"Enabled": true, "Name": "A", "Positions": [{"Name": "Front"}], "Extra": 1,
           "ApplNotes": [{"Name": "n1", "Stub": "FN1", "FN": true}, {"Name": "n2", "Stub": "S", "FN": false, "PartFN": "lost"},
                         {"Name": "-- Empty --", "Stub": "", "PartFN": "kept"}],
           "MfrLabels": [{"Name": "*"}, {"Name": "b"}, {"Name": "B"}]},
          {"Name": "no Enabled key"}, 17]})");
    EXPECT_FALSE(doc.CombineYears) << "a value of another type reads as the empty value";
    EXPECT_EQ(doc.Document, "");
    EXPECT_EQ(doc.Version, 3);
    EXPECT_EQ(doc.PartSepChar, 300);
    // PartSepChar keeps 300, but the separator uses 300 - 256 = 44, which gives ", ".
    EXPECT_EQ(doc.GetPartSeparator(), ", ") << "only the low 8 bits count";
    ASSERT_EQ(doc.PartColumns.size(), 3u);
    const PartColumn& a = doc.PartColumns[0];
    EXPECT_TRUE(a.Enabled);
    EXPECT_TRUE(a.PartTypes.IsEmpty()) << "no PartTypes key";
    EXPECT_EQ(a.Positions.Count(), 1);
    EXPECT_EQ(a.Positions[0], (PartSelector{"Front", "", ""}));
    // The older layout: "FN" says whether the stub is the footnote; "PartFN" is then not read.
    EXPECT_EQ(a.ApplNotes[0], (PartSelector{"n1", "", "FN1"}));
    // With "FN" false the stub stays a stub, and "PartFN" is ignored because "FN" is present.
    EXPECT_EQ(a.ApplNotes[1], (PartSelector{"n2", "S", ""}));
    // Without "FN", "PartFN" is the footnote, and the stored name "-- Empty --" becomes an empty
    // Name.
    EXPECT_EQ(a.ApplNotes[2], (PartSelector{"", "", "kept"}));
    // Selectors are read as they stand, without the duplicate test of AddSelector.
    EXPECT_EQ(a.MfrLabels.Count(), 3);
    EXPECT_FALSE(doc.PartColumns[1].Enabled) << "a missing boolean reads as false";
    PartColumn empty;
    empty.Clear();
    EXPECT_EQ(doc.PartColumns[2], empty)
        << "an element that is not an object reads as a column of empty values";
}

TEST_F(PivotDefinitionTest, WhatIsNotADefinitionLeavesTheDocumentUnchanged) {
    // Each text fails differently: it is empty, not JSON, an array root, a class id differing only
    // in case, a class id that is not a string, no class id, a trailing comma, or text after the
    // object.
    const std::vector<std::string> bad = {
        "",
        "not json",
        "[" + std::string("{") + kClassId + "}]",
        R"({"classid": "b326c82b-ee08-4397-b623-5e3fb74546a7"})",
        R"({"classid": 1})",
        R"({"Document": "no class id"})",
        "{" + kClassId + ", }",  // strict JSON: no trailing comma
        "{" + kClassId + "} trailing",
    };
    for (const std::string& text : bad) {
        PivotDefinition doc = FullDocument();
        // A failed load must leave every field as it was, so loading replaces the document only
        // once the whole file has been accepted.
        const PivotDefinition before = doc;
        const auto file = dir.Write("bad.pdef", text).string();
        try {
            doc.LoadFromFile(file);
            ADD_FAILURE() << "loaded: " << text;
        } catch (const InvalidPivotDefinitionError& e) {
            EXPECT_STREQ(e.what(), "Not an Orrindale Pivot Definition File");
            // FileName reports the path that was passed in.
            EXPECT_EQ(e.FileName(), file);
        }
        EXPECT_EQ(doc, before) << text;
    }

    PivotDefinition doc = FullDocument();
    const auto missing = (dir.path() / "missing.pdef").string();
    try {
        doc.LoadFromFile(missing);
        ADD_FAILURE() << "no error";
    } catch (const PivotDefinitionReadError& e) {
        EXPECT_THAT(e.what(), HasSubstr(missing));
    }
    // Passing a folder fails when reading, just as a missing file does.
    EXPECT_THROW(doc.LoadFromFile(dir.path().string()), PivotDefinitionReadError) << "a folder";
    EXPECT_EQ(doc, FullDocument());
}

// A named pipe would wait for a writer, /dev/zero would fill the memory: neither is read.
TEST_F(PivotDefinitionTest, OnlyARegularFileOfAtMost16MBIsRead) {
    const std::string pipe = (dir.path() / "pipe.pdef").string();
    // The pipe has no writer, so the check must reject it by file type without waiting on a read.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // One byte more than 16 << 20 = 16,777,216 bytes.
    const std::string large = dir.Write("large.pdef", std::string((16 << 20) + 1, ' ')).string();
    const std::pair<std::string, std::string> cases[] = {{pipe, "it is a named pipe, not a regular file"},
                                                         {"/dev/zero", "it is a device, not a regular file"},
                                                         {large, "it is larger than 16 MB"}};
    for (const auto& [file, reason] : cases) {
        PivotDefinition doc = FullDocument();
        try {
            doc.LoadFromFile(file);
            ADD_FAILURE() << "loaded " << file;
        } catch (const PivotDefinitionReadError& e) {
            // The message names the path in quotes, followed by the reason.
            EXPECT_EQ(std::string(e.what()), "Cannot read the file \"" + file + "\": " + reason);
        }
        EXPECT_EQ(doc, FullDocument());
    }
}

TEST_F(PivotDefinitionTest, AFailedSaveKeepsTheFileItReplaces) {
    const auto file = dir.Write("keep.pdef", "old").string();
    std::size_t written = 0;
    // SaveToFile takes the write function as a parameter. This one fails with ENOSPC once the
    // running total would pass 100 bytes, which cuts the save of the full document short.
    auto failAfter100Bytes = [&](int fd, const void* data, std::size_t size) -> ssize_t {
        if (written + size > 100) {
            errno = ENOSPC;
            return -1;
        }
        written += size;
        return ::write(fd, data, size);
    };
    try {
        FullDocument().SaveToFile(file, failAfter100Bytes);
        FAIL() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_THAT(e.what(), HasSubstr(file));
    }
    EXPECT_EQ(test::ReadFile(file), "old");
    // Counting the folder's entries shows that only keep.pdef remains.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1)
        << "no temporary file left";
}

// FindSelector compares names ignoring case and lets "*" qualify for any value. When several
// selectors qualify, the last one in list order wins.
TEST(PartSelectorList, LookupsTakeTheLastSelectorThatQualifies) {
    PartSelectorList list(PartSelectorList::kPositions);
    list.Append({"Front", "F1", ""});
    list.Append({"*", "any", ""});
    list.Append({"FRONT", "F2", ""});
    // "Front", "*" and "FRONT" all qualify for "front", and "FRONT" is last.
    EXPECT_EQ(list.FindSelector("front")->Stub, "F2");
    EXPECT_EQ(list.FindSelector("Rear")->Stub, "any");
    list.Move(1, 2);  // "*" last
    // After the move the order is Front, FRONT, "*", so "*" is the last qualifier.
    EXPECT_EQ(list.FindSelector("front")->Stub, "any");
    // IndexOfSelector does not count "*": "Left" finds nothing, and "front" gives FRONT's index 1
    // rather than "*" at 2.
    EXPECT_EQ(list.IndexOfSelector("front"), 1);
    EXPECT_EQ(list.IndexOfSelector("Left"), -1);
    list.Delete(2);
    EXPECT_EQ(list.FindSelector("Rear"), nullptr);

    // MatchSelector treats "*" inside a name as a wildcard matched against the whole value, so
    // "Ro*r" takes "Rotor" but not "Rotors".
    PartSelectorList labels(PartSelectorList::kMfrLabels);
    labels.Append({"Pad*", "wild", ""});
    labels.Append({"pads", "exact", ""});
    labels.Append({"Ro*r", "rotor", ""});
    // "PADS" matches both "Pad*" and "pads"; the later one, "pads", wins.
    EXPECT_EQ(labels.MatchSelector("PADS")->Stub, "exact");
    EXPECT_EQ(labels.MatchSelector("padding")->Stub, "wild");
    EXPECT_EQ(labels.MatchSelector("Rotor")->Stub, "rotor");
    EXPECT_EQ(labels.MatchSelector("Rotors"), nullptr);
    EXPECT_EQ(labels.MatchSelector(""), nullptr);
    EXPECT_EQ(labels.FindSelector("padding"), nullptr) << "FindSelector has no wildcards";
}

// AddSelector returns false for a name already present ignoring case, for a second empty name
// (which is what "-- Empty --" stores), and for any name once "*" is in the list.
TEST(PartSelectorList, AddSelectorRefusesDuplicatesAndEverythingAfterAStar) {
    PartSelectorList list(PartSelectorList::kPartTypes);
    EXPECT_TRUE(list.AddSelector("Rotor", "", ""));
    EXPECT_FALSE(list.AddSelector("ROTOR", "x", ""));
    EXPECT_TRUE(list.AddSelector("-- Empty --", "", ""));
    EXPECT_EQ(list[1].Name, "");
    EXPECT_FALSE(list.AddSelector("", "", ""));
    EXPECT_TRUE(list.AddSelector("*", "", ""));
    EXPECT_FALSE(list.AddSelector("Pads", "", ""));
    EXPECT_EQ(list.Count(), 3);

    // Append adds without the checks that AddSelector makes.
    list.Append({"brake", "", ""});
    // The sort is by display name ignoring case: "*" (0x2A) before "-" (0x2D), then "brake" before
    // "Rotor".
    list.SortByName();
    std::vector<std::string> names;
    for (const auto& s : list) names.push_back(s.DisplayName());
    EXPECT_THAT(names, ElementsAre("*", "-- Empty --", "brake", "Rotor"));
}

TEST(PartSelectorList, Summaries) {
    PartSelector s{"", "Front", "1"};
    // The name is quoted as its display name. "Keep:" and "FN:" appear only when the stub or
    // footnote is non-empty.
    EXPECT_EQ(s.GetSummary(), R"(("-- Empty --" Keep: "Front" FN: "1"))");
    EXPECT_EQ((PartSelector{"Rear", "", ""}).GetSummary(), R"(("Rear"))");
    PartColumn column;
    column.Brand = "ABCD";
    column.DefaultQty = "1";
    column.QtyFormat = "(%s)";
    EXPECT_EQ(column.GetParamsText(), "Brand: \"ABCD\"  Default Qty: 1 (%s)");
    column.Positions.Append(s);
    column.Positions.Append({"Rear", "", ""});
    column.ApplNotes.Append({"n*", "", "2"});
    // Each non-empty selector list adds a line after "\r" with its summaries separated by spaces.
    // The empty PartTypes and MfrLabels lists add no line.
    EXPECT_EQ(column.GetParamsText(),
              "Brand: \"ABCD\"  Default Qty: 1 (%s)\r"
              "Positions: (\"-- Empty --\" Keep: \"Front\" FN: \"1\") (\"Rear\")\r"
              "ApplNotes: (\"n*\" FN: \"2\")");
    PartSelector named;
    named.SetDisplayName("-- Empty --");
    EXPECT_EQ(named.Name, "");
    // Only the exact text "-- Empty --" maps to an empty name; surrounding spaces are kept.
    named.SetDisplayName(" x ");
    EXPECT_EQ(named.Name, " x ");
}

TEST(PartColumn, BrandMatches) {
    struct Case {
        const char* columnBrand;
        const char* appBrand;
        bool matches;
    };
    // The comparison ignores case. A column brand of "" or "-- Empty --" takes only an application
    // with no brand.
    const Case cases[] = {
        {"ABCD", "abcd", true},         {"ABCD", "ABCE", false}, {"ABCD", "", false},
        {"-- Empty --", "", true},      {"", "", true},          {"", "ABCD", false},
        {"-- Empty --", "ABCD", false},
    };
    for (const Case& c : cases) {
        PartColumn column;
        column.Brand = c.columnBrand;
        EXPECT_EQ(column.BrandMatches(c.appBrand), c.matches) << c.columnBrand << " / " << c.appBrand;
    }
}

TEST(PartColumn, AssignCopiesEverything) {
    PartColumn source = FullDocument().PartColumns[0];
    PartColumn target;
    target.Name = "old";
    target.PartTypes.Append({"old", "", ""});
    // The comparison shows that Assign replaced the old name and PartTypes entry rather than
    // adding to them.
    target.Assign(source);
    EXPECT_EQ(target, source);
    target.Clear();
    // Clear leaves Enabled false, unlike a new PartColumn, which tests must disable explicitly.
    EXPECT_FALSE(target.Enabled);
    EXPECT_TRUE(target.Name.empty() && target.PartTypes.IsEmpty() && target.ApplNotes.IsEmpty());
}

TEST(PivotDefinition, PartSeparators) {
    // Codes 10, 13, 31, 44 and 59 have their own texts, and 0 gives a line feed. Codes above 255
    // or negative use their low byte, so 380 acts as 124 and -1 as 0xFF. Other codes give one
    // character, and 0x80 gives the euro sign.
    const std::vector<std::pair<int, std::string>> cases = {
        {10, "\n"},       {13, "\r"}, {31, "\r\n"}, {32, " "},   {44, ", "},  {59, "; "}, {124, "|"},
        {256 + 124, "|"}, {0, "\n"},  {9, "\t"},    {0xE9, "é"}, {0x80, "€"}, {-1, "ÿ"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(PartSeparatorText(code), text) << code;
    PivotDefinition doc;
    EXPECT_EQ(doc.GetPartSeparator(), "\n") << "a new document separates parts by line feeds";
    // Code 31 is how CRLF, a two-character separator, is stored.
    ASSERT_EQ(PartSeparatorChoices().size(), 7u);
    EXPECT_STREQ(PartSeparatorChoices()[2].label, "CRLF");
    EXPECT_EQ(PartSeparatorChoices()[2].code, 31);
}

// The table starts with a heading line. Then each distinct footnote from an enabled column follows
// as "footnote\tselector display name", sorted by footnote. The footnote keeps its spaces, a blank
// footnote is skipped, and a footnote equal ignoring case to one already listed keeps the first
// line.
TEST(PivotDefinition, FootnoteTable) {
    PivotDefinition doc;
    EXPECT_THAT(doc.GetFootnoteTable(), ElementsAre("Ref\tFootnote Text"));
    PartColumn a;
    a.PartTypes.Append({"Rotor", "", "b note"});
    a.Positions.Append({"", "", " A note "});
    a.MfrLabels.Append({"x", "", "   "});  // blank: not listed
    PartColumn b;
    b.ApplNotes.Append({"rotor", "", "B NOTE"});  // equal to a line already present, ignoring case
    b.ApplNotes.Append({"Rotor", "", "c"});
    PartColumn off;
    off.Enabled = false;
    off.PartTypes.Append({"Hidden", "", "z"});
    doc.PartColumns = {a, b, off};
    EXPECT_THAT(doc.GetFootnoteTable(),
                ElementsAre("Ref\tFootnote Text", " A note \t-- Empty --", "b note\tRotor", "c\tRotor"));
}

}  // namespace
}  // namespace orrindale
