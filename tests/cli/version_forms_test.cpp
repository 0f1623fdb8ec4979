// The demo file written in ACES 4.2 and in ACES 5.0 must look the same in every output: the 5.0
// names are read as the elements they replace.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli.h"
#include "core/refdb/lookup_value.h"
#include "core/reports/pivot_definition.h"
#include "support/test_support.h"

namespace orrindale::cli {
namespace {

namespace fs = std::filesystem;

class VersionForms : public ::testing::Test {
  protected:
    // Skips when the demo databases were not built, because every comparison needs them.
    void SetUp() override {
        SetMissingValueFormat("<%d>");
        vcdb = (test::BinaryDir() / "demo" / "vcdb.mdb").string();
        pcdb = (test::BinaryDir() / "demo" / "pcdb.mdb").string();
        if (!fs::exists(vcdb) || !fs::exists(pcdb)) GTEST_SKIP() << "demo databases not built";
        PivotDefinition doc;
        doc.Document = "Brakes";
        doc.CatchallCol = true;
        // Builds one column per part type, plus a catch-all column, so the pivot compares both
        // brake parts between the two versions.
        for (const char* type : {"Disc Brake Pad Set", "Disc Brake Rotor"}) {
            PartColumn column;
            column.Name = type;
            column.PartTypes.Append({type, "", ""});
            doc.PartColumns.push_back(column);
        }
        definition = (dir.path() / "brakes.pdef").string();
        doc.SaveToFile(definition);
    }

    // Output of a command over a demo file: what it prints, and the file it writes when it writes one.
    std::string Output(int (*command)(const std::vector<std::string>&, std::ostream&, std::ostream&),
                       const std::string& sample, std::vector<std::string> args,
                       const std::string& written = "") {
        // The demo file is the first argument. Any output file follows it, and the databases come
        // last.
        args.insert(args.begin(), (test::SourceDir() / "demo" / sample).string());
        if (!written.empty()) args.insert(args.begin() + 1, (dir.path() / written).string());
        args.insert(args.end(), {"--vcdb", vcdb, "--pcdb", pcdb});
        std::ostringstream out, err;
        // Each run must succeed and print nothing to stderr, or the version comparison would hide
        // a failure.
        EXPECT_EQ(command(args, out, err), 0) << err.str();
        EXPECT_EQ(err.str(), "");
        // Joins the printed text and the written file, so both must match between versions.
        return out.str() + (written.empty() ? "" : test::ReadFile(dir.path() / written));
    }

    void ExpectSame(int (*command)(const std::vector<std::string>&, std::ostream&, std::ostream&),
                    const std::vector<std::string>& args, const std::string& written = "") {
        std::string v42 = Output(command, "sample.xml", args, written);
        std::string v50 = Output(command, "sample-5.0.xml", args, written);
        // The size check stops two empty or near-empty outputs from passing as equal.
        EXPECT_GT(v42.size(), 200u);
        EXPECT_EQ(v42, v50);
    }

    test::TempDir dir;
    std::string vcdb, pcdb, definition;
};

TEST_F(VersionForms, GridsAreTheSame) {
    ExpectSame(RunView, {"--layout", "standard"});
    ExpectSame(RunView, {"--layout", "separate"});
    ExpectSame(RunView, {"--sort", "Part Type,Part Number-,Asset Order"});
    ExpectSame(RunView, {"--filter", "Part Type=Disc Brake Pad Set", "--filter", "Brand=FHKM"});
    // The values that are the 5.0 names' own show at all.
    std::string grid = Output(RunView, "sample-5.0.xml", {"--filter", "Asset Name=CAMRY-FRT-BRAKE"});
    EXPECT_THAT(grid, ::testing::HasSubstr("Disc Brake Pad Set"));
    EXPECT_THAT(grid, ::testing::HasSubstr("HCP1222"));
}

TEST_F(VersionForms, ExportsAndReportsAreTheSame) {
    // Each report writes its own file in the temporary folder, and that file is read back for the
    // comparison.
    ExpectSame(RunExport, {"--fingerprint"}, "grid.csv");
    ExpectSame(RunPartUsage, {}, "usage.csv");
    ExpectSame(RunPivot, {"--definition", definition}, "pivot.csv");
}

}  // namespace
}  // namespace orrindale::cli
