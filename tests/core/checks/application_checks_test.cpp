/*
 * Tests ApplicationChecks, which runs per-record checks over the App records of a loaded ACES file
 * and stores a ProblemSet bitmask per record. Some checks use a ReferenceIndex over VCdb and PCdb
 * fixture databases; others need none. Cross-record checks find duplicates and overlapping parts,
 * and Related lists the partner records. Describe turns a record's problems into messages that
 * name the database version dates. Each test loads a fresh DataProvider, runs the checks, then
 * reads ProblemsOf, RecordsWith, Related and Describe by record index.
 */
#include "core/checks/application_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "core/aces/aces_test_util.h"
#include "core/aces/data_provider.h"
#include "core/checks/reference_index.h"
#include "core/refdb/access_database.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The plausible year range in the messages below ends at 2029, three years past this value.
constexpr int kThisYear = 2026;  // Years up to 2029 are plausible

// An empty ref writes no ref attribute at all.
std::string App(int id, const std::string& children, const std::string& ref = "") {
    return "<App action=\"A\" id=\"" + std::to_string(id) + "\"" +
           (ref.empty() ? "" : " ref=\"" + ref + "\"") + ">" + children + "</App>\n";
}

// A rotor for a base vehicle that the fixture databases know, at a position the PCdb allows.
std::string Rotor(const std::string& vehicle = "<BaseVehicle id=\"1001\"/>", const std::string& part = "R-1",
                  const std::string& extra = "", const std::string& qty = "1") {
    // PartType 1684 at Position 22 is a pair the fixture PCdb allows, so a Rotor on base vehicle
    // 1001 has no problems by itself.
    return vehicle + "<PartType id=\"1684\"/><Position id=\"22\"/>" + extra + "<Qty>" + qty + "</Qty><Part>" +
           part + "</Part>";
}

// Defines the vehicle by make, model and years instead of a base vehicle. Position 22 is the
// default so overlap tests can change only the years or the position.
std::string ByYears(int from, int to, const std::string& part, const std::string& position = "22") {
    return "<Make id=\"1\"/><Model id=\"1\"/><Years from=\"" + std::to_string(from) + "\" to=\"" +
           std::to_string(to) + "\"/><PartType id=\"1684\"/><Position id=\"" + position +
           "\"/><Qty>1</Qty><Part>" + part + "</Part>";
}

class ChecksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vcdb_ = AccessDatabase::Open(test::FixtureDatabase("vcdb"));
        pcdb_ = AccessDatabase::Open(test::FixtureDatabase("pcdb"));
    }
    ReferenceIndex Databases() const {
        // The dates here are the versions that Describe quotes in unknown-id and position
        // messages.
        return ReferenceIndex({vcdb_.get(), "2015-06-26"}, {pcdb_.get(), "2015-06-27"});
    }
    // Loads the applications and checks them with every database or with none.
    const ApplicationChecks& Check(const std::string& apps, bool withDatabases = true, unsigned threads = 1) {
        // A new provider and file name on each call. checks_ is run again over it, so a second
        // Check in one test replaces the previous results.
        file_ = std::make_unique<DataProvider>();
        test::LoadXml(*file_, dir_, test::Aces(apps), "f" + std::to_string(++files_) + ".xml");
        refs_ = withDatabases ? Databases() : ReferenceIndex();
        CheckOptions options;
        options.threads = threads;
        options.currentYear = kThisYear;
        // Run returns false only when cancelled; with no cancel flag it must finish.
        EXPECT_TRUE(checks_.Run(*file_, refs_, options));
        return checks_;
    }
    std::vector<std::string> Messages(std::int64_t record) const {
        std::vector<std::string> out;
        for (const Problem& p : checks_.Describe(*file_, refs_, record))
            out.push_back(std::string(ProblemKindName(p.kind)) + ": " + p.message);
        return out;
    }
    std::vector<int> RelatedApps(std::int64_t record, ProblemKind kind) const {
        std::vector<int> apps;
        for (std::uint32_t r : checks_.Related(*file_, record, kind))
            apps.push_back(file_->LoadedRecord(static_cast<int>(r)).Id());
        return apps;
    }

    test::TempDir dir_;
    int files_ = 0;
    std::unique_ptr<AccessDatabase> vcdb_, pcdb_;
    std::unique_ptr<DataProvider> file_;
    ReferenceIndex refs_;
    ApplicationChecks checks_;
};

// One application alone in a file, and what is wrong with it.
struct OneApp {
    const char* name;
    std::string children;
    std::vector<std::string> messages;  // "kind: message"
};
// Lets parameterised failures print just the case name.
void PrintTo(const OneApp& c, std::ostream* os) {
    *os << c.name;
}

class OneAppTest : public ChecksTest, public ::testing::WithParamInterface<OneApp> {};

TEST_P(OneAppTest, FindsExactlyTheProblemsOfTheApplication) {
    const OneApp& c = GetParam();
    const ApplicationChecks& checks = Check(App(7, c.children));
    EXPECT_EQ(Messages(0), c.messages);
    ProblemSet expected = 0;
    // The expected mask comes from the "kind:" prefix of each message, so the messages and the
    // bitmask must agree.
    for (const std::string& m : c.messages)
        expected |= ProblemBit(*ProblemKindFromName(m.substr(0, m.find(':'))));
    EXPECT_EQ(checks.ProblemsOf(0), expected);
    // One App per file, so at most one record has problems.
    EXPECT_EQ(checks.RecordsWithProblems(), expected ? 1 : 0);
}

// Each case holds the App's children and the exact messages. An unknown position yields only
// unknown-id, not also position-not-valid. Years 1896 and 2029 are both in range. Qty " 1.5 "
// passes and "inf" is not a number. An ACES 5 PartNumber counts as a part.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OneAppTest,
    ::testing::Values(
        OneApp{"Clean", Rotor(), {}},
        OneApp{"UnknownBaseVehicle",
               Rotor("<BaseVehicle id=\"588822\"/>"),
               {"unknown-id: BaseVehicle 588822 is not in the VCdb (2015-06-26)"}},
        OneApp{"UnknownAttributeAndPartType",
               "<BaseVehicle id=\"1001\"/><EngineBase id=\"77\"/><PartType "
               "id=\"9999\"/><Qty>1</Qty><Part>X</Part>",
               {"unknown-id: EngineBase 77 is not in the VCdb (2015-06-26)",
                "unknown-id: PartType 9999 is not in the PCdb (2015-06-27)"}},
        OneApp{"UnknownMakeOfAVehicleByYears",
               "<Make id=\"99\"/><Model id=\"1\"/><Years from=\"2004\" to=\"2005\"/><PartType id=\"1684\"/>"
               "<Qty>1</Qty><Part>X</Part>",
               {"unknown-id: Make 99 is not in the VCdb (2015-06-26)"}},
        OneApp{"PositionNotAllowedForThePartType",
               "<BaseVehicle id=\"1001\"/><PartType id=\"1896\"/><Position "
               "id=\"30\"/><Qty>1</Qty><Part>X</Part>",
               {"position-not-valid: Position 30 is not valid for PartType 1896 in the PCdb (2015-06-27)"}},
        OneApp{"UnknownPositionIsNotAlsoAnInvalidPair",
               "<BaseVehicle id=\"1001\"/><PartType id=\"1896\"/><Position "
               "id=\"555\"/><Qty>1</Qty><Part>X</Part>",
               {"unknown-id: Position 555 is not in the PCdb (2015-06-27)"}},
        OneApp{"YearsReversed",
               ByYears(2006, 2003, "X"),
               {"bad-years: Years from 2006 to 2003: the first year is after the last"}},
        OneApp{"YearsBeforeTheFirstCar",
               ByYears(1850, 1852, "X"),
               {"bad-years: Years from 1850 to 1852 are outside 1896 to 2029"}},
        OneApp{"YearsTooFarAhead",
               ByYears(2027, 2030, "X"),
               {"bad-years: Years from 2027 to 2030 are outside 1896 to 2029"}},
        OneApp{"YearsAtBothEnds", ByYears(1896, 2029, "X"), {}},
        OneApp{"QtyEmpty", Rotor("<BaseVehicle id=\"1001\"/>", "R-1", "", ""), {"bad-qty: Qty is empty"}},
        OneApp{"QtyZero",
               "<BaseVehicle id=\"1001\"/><Qty>0</Qty><Part>X</Part>",
               {"bad-qty: Qty 0 is not more than zero"}},
        OneApp{"QtyNegative",
               "<BaseVehicle id=\"1001\"/><Qty>-2</Qty><Part>X</Part>",
               {"bad-qty: Qty -2 is not more than zero"}},
        OneApp{"QtyNotANumber",
               "<BaseVehicle id=\"1001\"/><Qty>two</Qty><Part>X</Part>",
               {"bad-qty: Qty \"two\" is not a number"}},
        OneApp{"QtyInfinityIsNotANumber",
               "<BaseVehicle id=\"1001\"/><Qty>inf</Qty><Part>X</Part>",
               {"bad-qty: Qty \"inf\" is not a number"}},
        OneApp{"QtyWithDecimalsAndSpaces", "<BaseVehicle id=\"1001\"/><Qty> 1.5 </Qty><Part>X</Part>", {}},
        OneApp{"QtyMissing", "<BaseVehicle id=\"1001\"/><Part>X</Part>", {"bad-qty: Qty is missing"}},
        OneApp{"PartMissing", "<BaseVehicle id=\"1001\"/><Qty>1</Qty>", {"missing-part: Part is missing"}},
        OneApp{"PartBlank",
               "<BaseVehicle id=\"1001\"/><Qty>1</Qty><Part>  </Part>",
               {"missing-part: Part is empty"}},
        OneApp{
            "PartNumberOfAces5", "<BaseVehicle id=\"1001\"/><Qty>1</Qty><PartNumber>P-5</PartNumber>", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChecksTest, WithoutDatabasesOnlyTheChecksThatNeedNoneRun) {
    // App 1's unknown vehicle and App 2's position pair pass unseen without databases; only App
    // 2's Qty of 0 is flagged.
    const auto& checks = Check(App(1, Rotor("<BaseVehicle id=\"588822\"/>")) +
                                   App(2,
                                       "<BaseVehicle id=\"1\"/><PartType id=\"1896\"/><Position id=\"30\"/>"
                                       "<Qty>0</Qty><Part>X</Part>"),
                               false);
    EXPECT_EQ(checks.ProblemsOf(0), 0);
    EXPECT_EQ(checks.ProblemsOf(1), ProblemBit(ProblemKind::BadQty));
    EXPECT_EQ(checks.RecordsWith(ProblemKind::UnknownId), 0);
    EXPECT_EQ(checks.RecordsWith(ProblemKind::PositionNotValid), 0);
}

TEST_F(ChecksTest, ADifferentRefIsStillADuplicateButADifferentQtyIsNot) {
    // Apps 1 to 3 differ only by ref and are duplicates of each other. App 4 has the same part
    // with Qty 2, so it is neither a duplicate nor an overlap.
    const auto& checks = Check(App(1, Rotor(), "R1") + App(2, Rotor(), "R2") + App(3, Rotor(), "R1") +
                               App(4, Rotor("<BaseVehicle id=\"1001\"/>", "R-1", "", "2")));
    EXPECT_EQ(checks.ProblemsOf(0), ProblemBit(ProblemKind::Duplicate));
    EXPECT_EQ(checks.ProblemsOf(1), ProblemBit(ProblemKind::Duplicate));
    EXPECT_EQ(checks.ProblemsOf(2), ProblemBit(ProblemKind::Duplicate));
    EXPECT_EQ(checks.ProblemsOf(3), 0);  // same part: neither a duplicate nor an overlap
    EXPECT_EQ(checks.RecordsWith(ProblemKind::Duplicate), 3);
    // Related leaves out the record itself: App 2's partners are Apps 1 and 3.
    EXPECT_THAT(RelatedApps(1, ProblemKind::Duplicate), ElementsAre(1, 3));
    EXPECT_THAT(Messages(0), ElementsAre("duplicate: Same as App 2 and App 3"));
}

TEST_F(ChecksTest, YearsThatMeetOverlapForTheYearsTheyShare) {
    // Apps 1 and 2 share 2004 to 2005, and Apps 2 and 3 share 2006 to 2008, but Apps 1 and 3 share
    // no year. App 5 has another position, and App 6 repeats App 1's part over other years, which
    // is neither an overlap nor a duplicate.
    const auto& checks = Check(App(1, ByYears(2000, 2005, "P1")) + App(2, ByYears(2004, 2008, "P2")) +
                               App(3, ByYears(2006, 2008, "P3")) + App(4, ByYears(2010, 2012, "P4")) +
                               App(5, ByYears(2000, 2005, "P5", "30")) + App(6, ByYears(2001, 2002, "P1")));
    EXPECT_EQ(checks.ProblemsOf(0), ProblemBit(ProblemKind::Overlap));
    EXPECT_EQ(checks.ProblemsOf(1), ProblemBit(ProblemKind::Overlap));
    EXPECT_EQ(checks.ProblemsOf(2), ProblemBit(ProblemKind::Overlap));
    EXPECT_EQ(checks.ProblemsOf(3), 0);  // later years
    EXPECT_EQ(checks.ProblemsOf(4), 0);  // another position
    EXPECT_EQ(checks.ProblemsOf(5), 0);  // App 1's part, within App 1's years
    EXPECT_THAT(RelatedApps(0, ProblemKind::Overlap), ElementsAre(2));
    EXPECT_THAT(RelatedApps(1, ProblemKind::Overlap), ElementsAre(1, 3));
    EXPECT_THAT(RelatedApps(2, ProblemKind::Overlap), ElementsAre(2));
    EXPECT_THAT(Messages(2), ElementsAre("overlap: Another part for the same vehicle in App 2 (part P2)"));
}

TEST_F(ChecksTest, OverlapsNeedTheSameQualifiersNotesAndLabel) {
    const std::string bv = "<BaseVehicle id=\"1001\"/>";
    // A and B overlap. C's note and F's qualifier leave them with no partner. D and E overlap only
    // each other, since their shared label differs from A and B's. G is on another vehicle.
    const auto& checks = Check(App(1, Rotor(bv, "A")) + App(2, Rotor(bv, "B")) +
                               App(3, Rotor(bv, "C", "<Note>w/ sport package</Note>")) +
                               App(4, Rotor(bv, "D", "<MfrLabel>Premium</MfrLabel>")) +
                               App(5, Rotor(bv, "E", "<MfrLabel>Premium</MfrLabel>")) +
                               App(6, Rotor(bv, "F", "<Qual id=\"1\"><text>w/ AC</text></Qual>")) +
                               App(7, Rotor("<BaseVehicle id=\"1002\"/>", "G")));
    std::vector<ProblemSet> sets;
    for (int i = 0; i < 7; ++i) sets.push_back(checks.ProblemsOf(i));
    const ProblemSet o = ProblemBit(ProblemKind::Overlap);
    EXPECT_THAT(sets, ElementsAre(o, o, 0, o, o, 0, 0));
    EXPECT_THAT(RelatedApps(3, ProblemKind::Overlap), ElementsAre(5));
}

TEST_F(ChecksTest, AssetsAreNotChecked) {
    // The Asset has an unknown base vehicle but is skipped, so no record has problems.
    const auto& checks =
        Check("<Asset action=\"A\" id=\"1\"><BaseVehicle id=\"588822\"/><AssetName>a</AssetName></Asset>\n" +
              App(2, Rotor()));
    EXPECT_EQ(checks.RecordsWithProblems(), 0);
}

TEST_F(ChecksTest, CancelLeavesNoResult) {
    std::string apps;
    for (int i = 0; i < 20000; ++i)
        apps += App(i, Rotor("<BaseVehicle id=\"1001\"/>", "P" + std::to_string(i)));
    file_ = std::make_unique<DataProvider>();
    test::LoadXml(*file_, dir_, test::Aces(apps));
    std::atomic<bool> cancel{false};
    std::int64_t lastDone = -1;
    bool sawProgress = false;
    // Two threads with the current year. The callback requests a cancel at its first call, and
    // progress must never go backwards or past the total.
    bool finished = checks_.Run(
        *file_, ReferenceIndex(), {2, kThisYear},
        [&](std::int64_t done, std::int64_t total) {
            EXPECT_GE(done, lastDone);
            EXPECT_LE(done, total);
            lastDone = done;
            sawProgress = true;
            cancel = true;
        },
        &cancel);
    EXPECT_TRUE(sawProgress);
    // A cancelled run returns false, is not Done, and keeps no records.
    EXPECT_FALSE(finished);
    EXPECT_FALSE(checks_.Done());
    EXPECT_EQ(checks_.RecordCount(), 0);
}

// Both cores and one find the same: a file with random duplicates, overlaps and bad values.
TEST_F(ChecksTest, TheParallelPassFindsWhatTheSingleThreadFinds) {
    // A fixed seed makes the file the same on every run. Make ids run 0 to 7, a Qty of 0 comes
    // about once in 100 records, and position 30 appears half the time, so every kind below shows
    // up.
    std::mt19937 random(42);
    std::string apps;
    for (int i = 0; i < 30000; ++i) {
        const int vehicle = 1000 + static_cast<int>(random() % 12);
        const int from = 1990 + static_cast<int>(random() % 40);
        const std::string part = "P" + std::to_string(random() % 50);
        const std::string qty = random() % 100 == 0 ? "0" : "1";
        apps += App(i, "<Make id=\"" + std::to_string(vehicle % 8) + "\"/><Model id=\"1\"/><Years from=\"" +
                           std::to_string(from) + "\" to=\"" +
                           std::to_string(from + static_cast<int>(random() % 3)) +
                           "\"/><PartType id=\"1684\"/><Position id=\"" + (random() % 2 ? "22" : "30") +
                           "\"/><Qty>" + qty + "</Qty><Part>" + part + "</Part>");
    }
    file_ = std::make_unique<DataProvider>();
    test::LoadXml(*file_, dir_, test::Aces(apps));
    refs_ = Databases();
    ApplicationChecks one, two;
    ASSERT_TRUE(one.Run(*file_, refs_, {1, kThisYear}));
    ASSERT_TRUE(two.Run(*file_, refs_, {2, kThisYear}));
    ASSERT_EQ(one.RecordCount(), 30000);
    // Counts per kind must match, then each record's mask must match. Related lists are compared
    // for every 97th record to keep the test short.
    for (int k = 0; k < kProblemKindCount; ++k) {
        EXPECT_EQ(one.RecordsWith(static_cast<ProblemKind>(k)), two.RecordsWith(static_cast<ProblemKind>(k)));
    }
    EXPECT_GT(one.RecordsWith(ProblemKind::Duplicate), 0);
    EXPECT_GT(one.RecordsWith(ProblemKind::Overlap), 0);
    EXPECT_GT(one.RecordsWith(ProblemKind::BadQty), 0);
    EXPECT_GT(one.RecordsWith(ProblemKind::UnknownId), 0);
    for (int i = 0; i < 30000; ++i) {
        ASSERT_EQ(one.ProblemsOf(i), two.ProblemsOf(i)) << i;
        if (i % 97 == 0) {
            EXPECT_EQ(one.Related(*file_, i, ProblemKind::Duplicate),
                      two.Related(*file_, i, ProblemKind::Duplicate));
            EXPECT_EQ(one.Related(*file_, i, ProblemKind::Overlap),
                      two.Related(*file_, i, ProblemKind::Overlap));
        }
    }
}

TEST(ProblemKindTest, NamesAreStableAndRoundTrip) {
    EXPECT_EQ(ProblemSetText(0), "");
    // The text follows a fixed kind order, not the order the bits were combined in: unknown-id
    // comes before bad-qty before overlap.
    EXPECT_EQ(ProblemSetText(ProblemBit(ProblemKind::UnknownId) | ProblemBit(ProblemKind::Overlap) |
                             ProblemBit(ProblemKind::BadQty)),
              "unknown-id; bad-qty; overlap");
    for (const char* name : {"unknown-id", "replaced-qualifier", "qualifier-params", "position-not-valid",
                             "bad-years", "bad-qty", "missing-part", "duplicate", "overlap"}) {
        auto kind = ProblemKindFromName(name);
        ASSERT_TRUE(kind) << name;
        EXPECT_EQ(ProblemKindName(*kind), name);
    }
    // Names are case-sensitive.
    EXPECT_FALSE(ProblemKindFromName("Duplicate"));
}

TEST(CountPlaceholdersTest, CountsDistinctPlaceholders) {
    EXPECT_EQ(CountPlaceholders("w/ AC"), 0);
    EXPECT_EQ(CountPlaceholders("w/ <p1 type=\"size\"/>mm Front Rotor"), 1);
    // A placeholder counts once however often it repeats: p1 and p2 give 2.
    EXPECT_EQ(CountPlaceholders("<p1 type=\"num\"/> to <p2 type=\"num\"/> lbs, <p1/> again"), 2);
    // Only p followed by a number counts.
    EXPECT_EQ(CountPlaceholders("<pX/> <p/> <para>"), 0);
}

}  // namespace
}  // namespace orrindale
