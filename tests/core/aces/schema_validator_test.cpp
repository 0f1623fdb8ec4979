/*
 * Exercises SchemaValidator and the schema-choice functions against small XML files that each test
 * writes into a temporary folder. A validator is built from a schema path, and Validate then reads
 * one input file, plain or packed in gzip or zip, and returns a SchemaValidationResult. That
 * result holds line-numbered violations, a count of the violations left out past kMaxViolations,
 * and a cancelled flag. Progress and cancellation go through a callback set before Validate.
 * FindSchemaForVersion and ChooseSchema pick a .xsd from a folder by an ACES version, or from the
 * version attribute read from the file itself.
 */
#include "core/aces/schema_validator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "archive_test_util.h"
#include "core/aces/input_source.h"
#include "core/util/input_file.h"
#include "schema_test_util.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::vector<std::string> Texts(const SchemaValidationResult& result) {
    std::vector<std::string> texts;
    for (const auto& v : result.violations) texts.push_back(v.Text());
    return texts;
}

class SchemaValidatorTest : public ::testing::Test {
  protected:
    // Writes the shared test schema anew on each call and returns its path, so every validator in
    // a test reads the same text.
    std::string Schema() { return dir_.Write("aces.xsd", test::kTestSchema).string(); }
    // Overwrites any earlier file of the same name; the violation-case loop relies on this to
    // reuse "bad.xml".
    std::string File(const std::string& name, const std::string& text) {
        return dir_.Write(name, text).string();
    }
    test::TempDir dir_;
};

TEST_F(SchemaValidatorTest, AValidFileHasNoViolationsAndProgressReachesTheEnd) {
    // One header line and one line per App, so the file is valid and has no errors to report.
    std::string file =
        File("ok.xml", "<?xml version=\"1.0\"?>\n<ACES version=\"4.2\"><Header><Any/></Header>\n" +
                           test::TestApp(1) + test::TestApp(2) + "</ACES>\n");
    SchemaValidator validator(Schema());
    std::int64_t lastPosition = -1, lastTotal = -1;
    // Keeps only the last report, which must be the full byte size of the file on both arguments,
    // so the final call reports the end of the input.
    validator.SetProgressFunction([&](std::int64_t position, std::int64_t total) {
        lastPosition = position;
        lastTotal = total;
    });
    SchemaValidationResult result = validator.Validate(file);
    EXPECT_TRUE(result.Valid());
    EXPECT_THAT(result.violations, IsEmpty());
    EXPECT_EQ(result.schemaPath, validator.SchemaPath());
    EXPECT_EQ(lastTotal, static_cast<std::int64_t>(std::filesystem::file_size(file)));
    EXPECT_EQ(lastPosition, lastTotal);
}

TEST_F(SchemaValidatorTest, EachViolationIsReportedWithItsLine) {
    struct Case {
        const char* what;
        std::string body;  // lines 2 on, after "<ACES version=...>" on line 1
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"missing child",
         "<App action=\"A\" id=\"1\"><BaseVehicle id=\"1\"/>\n<Part>P</Part></App>\n",
         {"Line 3: Element 'Part': This element is not expected. Expected is ( Qty )."}},
        {"value outside an enumeration",
         "<App action=\"X\" id=\"1\"><BaseVehicle id=\"1\"/><Qty>1</Qty><Part>P</Part></App>\n",
         {"Line 2: Element 'App', attribute 'action': [facet 'enumeration'] The value 'X' is not an element "
          "of the "
          "set {'A', 'D'}."}},
        {"text that is not a positive integer",
         test::TestApp(1) +
             "<App action=\"A\" id=\"2\"><BaseVehicle id=\"1\"/>\n<Qty>0</Qty><Part>P</Part></App>\n",
         {"Line 4: Element 'Qty': '0' is not a valid value of the atomic type 'xs:positiveInteger'."}},
        {"several, in file order",
         "<App action=\"A\" id=\"1\"><BaseVehicle id=\"1\"/><Qty>1</Qty><Part>P</Part><Note/></App>\n" +
             test::TestApp(2) + "<Asset/>\n",
         {"Line 2: Element 'Note': This element is not expected.",
          "Line 4: Element 'Asset': This element is not expected. Expected is ( App )."}},
        {"a missing required attribute",
         "<App action=\"D\"><BaseVehicle id=\"1\"/><Qty>1</Qty><Part>P</Part></App>\n",
         {"Line 2: Element 'App': The attribute 'id' is required but missing."}},
    };
    // One validator serves every case, so a result must not carry over from the previous file.
    SchemaValidator validator(Schema());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = File("bad.xml", "<ACES version=\"4.2\">\n" + c.body + "</ACES>\n");
        SchemaValidationResult result = validator.Validate(file);
        EXPECT_FALSE(result.Valid());
        EXPECT_EQ(Texts(result), c.expected);
        // With no more than kMaxViolations violations, Count equals the number of listed
        // violations.
        EXPECT_EQ(result.Count(), c.expected.size());
    }
}

TEST_F(SchemaValidatorTest, MalformedXmlGivesOneViolationWhereItBreaks) {
    std::string file =
        File("broken.xml", "<ACES version=\"4.2\">\n" + test::TestApp(1) +
                               "<App action=\"A\" id=\"2\"><BaseVehicle id=\"1\"/>\n" +
                               "<Qty>1</Qty><Part>P</Part></Ap>\n" + test::TestApp(3) + "</ACES>\n");
    SchemaValidationResult result = SchemaValidator(Schema()).Validate(file);
    // Prints the texts on failure, so an unexpected extra violation is visible.
    ASSERT_EQ(result.Count(), 1u) << ::testing::PrintToString(Texts(result));
    EXPECT_EQ(result.violations[0].line, 4);
    EXPECT_EQ(result.violations[0].message, "Opening and ending tag mismatch: App line 3 and Ap");
}

// Files of a million records run to millions of lines: the line must not wrap at 65,535.
TEST_F(SchemaValidatorTest, LinesPastSixtyFiveThousandAreExact) {
    std::string text = "<ACES version=\"4.2\">\n";
    for (int i = 1; i <= 70000; ++i) text += test::TestApp(i);
    text += "<App action=\"A\" id=\"0\"><BaseVehicle id=\"1\"/><Qty>1</Qty><Part>P</Part></App>\n</ACES>\n";
    SchemaValidationResult result = SchemaValidator(Schema()).Validate(File("long.xml", text));
    EXPECT_THAT(
        Texts(result),
        ElementsAre("Line 70002: Element 'App', attribute 'id': '0' is not a valid value of the atomic type "
                    "'xs:positiveInteger'."));
}

TEST_F(SchemaValidatorTest, PackedFilesAreValidatedAsTheirXml) {
    std::string xml = "<ACES version=\"4.2\">\n" + test::TestApp(1) +
                      "<App action=\"A\" id=\"2\"><BaseVehicle id=\"1\"/><Part>P</Part></App>\n</ACES>\n";
    std::string gz = File("f.xml.gz", test::Gzip(xml));
    // The zip's first entry is not XML, and the bare zip path must still reach f.xml. The
    // "zip:member" form names the entry directly.
    std::string zip = test::WriteZip(dir_, "f.zip", {{"readme.txt", "x"}, {"f.xml", xml}}).string();
    SchemaValidator validator(Schema());
    for (const std::string& name : {gz, zip, zip + ":f.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_THAT(
            Texts(validator.Validate(name)),
            ElementsAre("Line 3: Element 'Part': This element is not expected. Expected is ( Qty )."));
    }
}

TEST_F(SchemaValidatorTest, ADamagedArchiveIsAnErrorNamingTheFile) {
    std::string gz = test::Gzip("<ACES version=\"4.2\">\n" + test::TestApp(1) + "</ACES>\n");
    // Half of a gzip stream is a damaged archive. The error must be an ArchiveError whose text
    // holds the path, not a list of violations.
    std::string truncated = File("cut.xml.gz", gz.substr(0, gz.size() / 2));
    SchemaValidator validator(Schema());
    try {
        validator.Validate(truncated);
        FAIL() << "no error";
    } catch (const ArchiveError& e) {
        EXPECT_THAT(e.what(), HasSubstr(truncated));
    }
    // A file that does not exist throws InputFileError rather than an empty result.
    EXPECT_THROW(validator.Validate((dir_.path() / "missing.xml").string()), InputFileError);
}

TEST_F(SchemaValidatorTest, CancelEndsTheValidationWithoutViolations) {
    std::string text = "<ACES version=\"4.2\">\n";
    // Every App lacks its required children, so a full run gives one violation per App, 5000 in
    // all.
    for (int i = 1; i <= 5000; ++i) text += "<App action=\"A\" id=\"1\"><Wrong/></App>\n";
    std::string file = File("big.xml", text + "</ACES>\n");
    SchemaValidator validator(Schema());
    int calls = 0;
    // Cancels from inside the first progress call. calls == 1 shows that no further progress is
    // reported once Cancel is seen.
    validator.SetProgressFunction([&](std::int64_t, std::int64_t) {
        ++calls;
        validator.Cancel();
    });
    SchemaValidationResult result = validator.Validate(file);
    EXPECT_TRUE(result.cancelled);
    // A cancelled run is not valid even with zero violations, so callers cannot take it for a
    // clean file.
    EXPECT_FALSE(result.Valid());
    EXPECT_EQ(result.Count(), 0u);
    EXPECT_EQ(calls, 1);
    // The next validation runs in full.
    validator.SetProgressFunction(nullptr);
    result = validator.Validate(file);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.Count(), 5000u);
}

TEST_F(SchemaValidatorTest, ViolationsPastTheLimitAreOnlyCounted) {
    std::string text = "<ACES version=\"4.2\">\n";
    // Seven more failing Apps than the limit: the list stops at kMaxViolations, omitted holds 7,
    // and Count adds the two.
    const std::size_t n = SchemaValidator::kMaxViolations + 7;
    for (std::size_t i = 0; i < n; ++i) text += "<App action=\"A\" id=\"1\"><Wrong/></App>\n";
    SchemaValidationResult result = SchemaValidator(Schema()).Validate(File("many.xml", text + "</ACES>\n"));
    EXPECT_EQ(result.violations.size(), SchemaValidator::kMaxViolations);
    EXPECT_EQ(result.omitted, 7u);
    EXPECT_EQ(result.Count(), n);
}

// Nothing outside the file is read: a declared entity ends the validation before it can be
// expanded, and the document type's external subset is never loaded.
TEST_F(SchemaValidatorTest, EntitiesAndExternalDocumentTypesAreNeverRead) {
    SchemaValidator validator(Schema());
    std::string secret = File("secret.txt", "SECRET");
    // The entity points at a real file holding SECRET, so any expansion would show up in the
    // message text.
    std::string declared =
        File("declared.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE ACES [\n<!ENTITY leak SYSTEM \"" + secret +
                                 "\">\n]>\n<ACES version=\"4.2\">\n" +
                                 "<App action=\"&leak;\" id=\"1\"/></ACES>\n");
    SchemaValidationResult result = validator.Validate(declared);
    ASSERT_EQ(result.Count(), 1u) << ::testing::PrintToString(Texts(result));
    EXPECT_EQ(result.violations[0].line, 3);
    EXPECT_THAT(result.violations[0].message, HasSubstr("declares the entity \"leak\""));

    // Nested internal entities that would grow by expansion. The first declaration, "a", already
    // ends the validation.
    std::string lol = File("lol.xml",
                           "<!DOCTYPE ACES [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
                           "<ACES version=\"4.2\"><Header><X>&b;</X></Header></ACES>\n");
    EXPECT_THAT(Texts(validator.Validate(lol)), ElementsAre(HasSubstr("declares the entity \"a\"")));

    // An external document type that would declare an entity and a default attribute.
    File("types.dtd", "<!ENTITY hidden \"SECRET\"><!ATTLIST ACES version CDATA \"4.2\">");
    std::string external =
        File("external.xml", "<!DOCTYPE ACES SYSTEM \"types.dtd\">\n<ACES>" + test::TestApp(1) + "</ACES>\n");
    result = validator.Validate(external);
    EXPECT_THAT(Texts(result),
                ElementsAre("Line 2: Element 'ACES': The attribute 'version' is required but missing."));
    // The entity's value must not leak into any message either.
    for (const auto& text : Texts(result)) EXPECT_THAT(text, Not(HasSubstr("SECRET")));
}

TEST_F(SchemaValidatorTest, ASchemaThatCannotBeUsedIsAnErrorNamingIt) {
    std::string missing = (dir_.path() / "none.xsd").string();
    std::string notSchema = File("not.xsd", "<ACES version=\"4.2\"/>");
    std::string broken = File("broken.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">");
    std::string remote = File("remote.xsd",
                              "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                              "<xs:include schemaLocation=\"http://127.0.0.1:9/other.xsd\"/></xs:schema>");
    // A missing file, an XML file that is not a schema, an unclosed schema, and a schema including
    // a remote location must each raise SchemaError. The message holds the quoted path.
    for (const std::string& path : {missing, notSchema, broken, remote}) {
        SCOPED_TRACE(path);
        try {
            SchemaValidator validator(path);
            FAIL() << "no error";
        } catch (const SchemaError& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"" + path + "\""));
        }
    }
    // A folder passed as the schema itself is also refused.
    EXPECT_THROW(SchemaValidator(dir_.path().string()), SchemaError);
}

TEST_F(SchemaValidatorTest, ASchemaMayIncludeAnotherFromTheDisk) {
    // An included schema defines Code as a two-character string. A relative schemaLocation on disk
    // resolves, unlike the remote one above.
    File("types.xsd",
         "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
         "<xs:simpleType name=\"Code\"><xs:restriction base=\"xs:string\"><xs:length value=\"2\"/>"
         "</xs:restriction></xs:simpleType></xs:schema>");
    std::string main = File("main.xsd",
                            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                            "<xs:include schemaLocation=\"types.xsd\"/>"
                            "<xs:element name=\"ACES\" type=\"Code\"/></xs:schema>");
    SchemaValidator validator(main);
    EXPECT_TRUE(validator.Validate(File("ok.xml", "<ACES>AB</ACES>")).Valid());
    // "ABC" breaks the length facet of 2: one violation.
    EXPECT_EQ(validator.Validate(File("bad.xml", "<ACES>ABC</ACES>")).Count(), 1u);
}

class SchemaChoiceTest : public ::testing::Test {
  protected:
    // A folder of schemas: file name → the version attribute of its schema element ("" for none).
    std::string Folder(const std::map<std::string, std::string>& schemas) {
        // A new numbered subfolder per call, so the cases of one test never see each other's
        // files.
        auto folder = dir_.path() / ("f" + std::to_string(++folders_));
        std::filesystem::create_directory(folder);
        for (const auto& [name, version] : schemas) {
            // An empty version string writes no attribute, which leaves the file name as the only
            // clue.
            std::string attribute = version.empty() ? "" : " version=\"" + version + "\"";
            std::ofstream(folder / name)
                << "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"" + attribute + "/>";
        }
        return folder.string();
    }
    test::TempDir dir_;
    int folders_ = 0;
};

TEST_F(SchemaChoiceTest, TheSchemaOfAVersionIsFoundByItsAttributeOrName) {
    struct Case {
        std::map<std::string, std::string> schemas;
        std::string version;
        std::string chosen;  // empty: none fits
    };
    // Among names that only differ by revision, REV2 wins over REV1. A version attribute is
    // matched first; a name with "4.2" or "4_2", in any case and with spaces, matches only when no
    // other digits extend the version, so 14.2, 4.21 and 4_2_1 fail. A 4.1 attribute beats an
    // ACES_4_2 name, and "4.*" is not a pattern.
    const std::vector<Case> cases = {
        {{{"ACES_4_1.xsd", ""}, {"ACES_4_2_XSD_REV1.xsd", ""}, {"ACES_4_2_XSD_REV2.xsd", ""}},
         "4.2",
         "ACES_4_2_XSD_REV2.xsd"},
        {{{"current.xsd", "4.2"}, {"older.xsd", "4.1"}, {"ACES_3_2.xsd", ""}}, "4.2", "current.xsd"},
        {{{"current.xsd", "4.2"}, {"older.xsd", "4.1"}, {"ACES_3_2.xsd", ""}}, "3.2", "ACES_3_2.xsd"},
        {{{"aces-4.2.XSD", ""}, {"notes.txt", ""}}, "4.2", "aces-4.2.XSD"},
        {{{"ACES 4.2 rev 3.xsd", ""}}, "4.2", "ACES 4.2 rev 3.xsd"},
        {{{"s.xsd", "4.2 rev 3"}}, "4.2", "s.xsd"},
        // A version attribute decides over the name.
        {{{"ACES_4_2.xsd", "4.1"}}, "4.2", ""},
        // Other versions that hold the same digits.
        {{{"aces-14.2.xsd", ""}, {"aces-4.21.xsd", ""}, {"aces_4_2_1.xsd", ""}, {"s.xsd", "4.2.1"}},
         "4.2",
         ""},
        {{{"ACES_4_2.xsd", ""}}, "3.0", ""},
        {{{"ACES_4_2.xsd", ""}}, "4.*", ""},
    };
    for (const auto& c : cases) {
        std::string folder = Folder(c.schemas);
        SCOPED_TRACE(folder + " " + c.version);
        // An empty chosen means the search must throw, with a message that quotes the folder and
        // names the version.
        if (c.chosen.empty()) {
            try {
                FindSchemaForVersion(folder, c.version);
                FAIL() << "a schema was chosen";
            } catch (const SchemaError& e) {
                EXPECT_THAT(e.what(),
                            HasSubstr("\"" + folder + "\" holds no schema for ACES version " + c.version));
            }
        } else {
            EXPECT_EQ(FindSchemaForVersion(folder, c.version),
                      (std::filesystem::path(folder) / c.chosen).string());
        }
    }
}

TEST_F(SchemaChoiceTest, TheFilesVersionPicksTheSchemaAlsoInsideAnArchive) {
    std::string folder = Folder({{"ACES_4_1.xsd", ""}, {"ACES_4_2.xsd", ""}});
    // The XML declaration and a comment come before the root, so the version must be read from the
    // ACES element itself.
    std::string xml = "<?xml version=\"1.0\"?>\n<!-- delivered -->\n<ACES version=\"4.1\"></ACES>";
    std::string gz = dir_.Write("f.xml.gz", test::Gzip(xml)).string();
    std::string zip = test::WriteZip(dir_, "f.zip", {{"f.xml", xml}}).string();
    // Plain, gzip and zip forms all give 4.1, which selects ACES_4_1.xsd even though 4.2 is also
    // present.
    for (const std::string& file : {dir_.Write("f.xml", xml).string(), gz, zip})
        EXPECT_EQ(ChooseSchema(folder, file), folder + "/ACES_4_1.xsd") << file;

    std::string xsd = folder + "/ACES_4_2.xsd";
    // The file says 4.1, but a .xsd path is returned unchanged without reading the file's version.
    EXPECT_EQ(ChooseSchema(xsd, gz), xsd);  // a schema file is taken as it is

    std::string noVersion = dir_.Write("nv.xml", "<ACES><Header/></ACES>").string();
    // A root with no version attribute, or a folder that does not exist, is a SchemaError.
    EXPECT_THROW(ChooseSchema(folder, noVersion), SchemaError);
    EXPECT_THROW(ChooseSchema((dir_.path() / "nowhere").string(), noVersion), SchemaError);
    std::string empty = Folder({});
    try {
        ChooseSchema(empty, gz);
        FAIL() << "no error";
    } catch (const SchemaError& e) {
        // An empty folder gets its own message, separate from a folder with no matching version.
        EXPECT_THAT(e.what(), HasSubstr("\"" + empty + "\" holds no .xsd file"));
    }
}

}  // namespace
}  // namespace orrindale
