/*
 * Tests CheckPackage, which returns an empty string for a sound package and a message otherwise.
 * The zips are written with libzip directly, so the inputs do not depend on the exporters. The
 * cases are a whole package, one whose sheet part is cut to 8192 bytes inside an otherwise
 * consistent archive, a file cut in half, plain text, a flipped byte and a missing path.
 */
#include "core/export/package_check.h"

#include <gtest/gtest.h>
#include <zip.h>

#include "support/test_support.h"

namespace orrindale {
namespace {

using test::TempDir;

// Writes a zip of (name, content) parts with an independent zip library.
void WriteZip(const std::filesystem::path& file,
              const std::vector<std::pair<std::string, std::string>>& parts) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // ASSERT_ returns only from WriteZip, so the calling test carries on after a failed write.
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, content] : parts) {
        // With freep 0 the buffer source does not own the content; it must stay alive until
        // zip_close writes it, and it does, because parts outlives the call.
        zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
        ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

// Each row r holds cell Ar with value r, so 2000 rows run well past the 8192 bytes kept by the
// cut.
std::string SheetXml(int rows) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet><sheetData>";
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" +
               std::to_string(r) + "</v></c></row>";
    return xml + "</sheetData></worksheet>";
}

TEST(PackageCheckTest, AcceptsWholePartsAndFindsOneCutShortInsideAConsistentZip) {
    TempDir dir;
    const std::string sheet = SheetXml(2000);
    const std::string rels = "<Relationships xmlns=\"x\"><Relationship Id=\"1\"/></Relationships>";
    WriteZip(dir.path() / "good.xlsx", {{"_rels/.rels", rels}, {"xl/worksheets/sheet1.xml", sheet}});
    EXPECT_EQ(CheckPackage((dir.path() / "good.xlsx").string()), "");

    // What a failed temporary-file write gives: a zip that is itself sound around a part that
    // stops at a block boundary.
    WriteZip(dir.path() / "cut.xlsx",
             {{"_rels/.rels", rels}, {"xl/worksheets/sheet1.xml", sheet.substr(0, 8192)}});
    // The message must name the cut part, not merely report a failure.
    EXPECT_NE(CheckPackage((dir.path() / "cut.xlsx").string()).find("xl/worksheets/sheet1.xml"),
              std::string::npos);
}

TEST(PackageCheckTest, FindsATruncatedOrForeignFile) {
    TempDir dir;
    WriteZip(dir.path() / "good.xlsx", {{"xl/worksheets/sheet1.xml", SheetXml(500)}});
    std::string bytes = test::ReadFile(dir.path() / "good.xlsx");
    auto cut = dir.Write("cut.xlsx", bytes.substr(0, bytes.size() / 2));
    auto text = dir.Write("text.xlsx", "App,Years\r\n1,2007\r\n");
    std::string flipped = bytes;
    flipped[60] = static_cast<char>(flipped[60] ^ 0x55);  // inside the compressed data
    auto damaged = dir.Write("damaged.xlsx", flipped);
    for (const auto& file : {cut, text, damaged}) EXPECT_NE(CheckPackage(file.string()), "") << file;
    EXPECT_NE(CheckPackage((dir.path() / "missing.xlsx").string()), "");
}

}  // namespace
}  // namespace orrindale
