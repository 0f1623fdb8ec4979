/*
 * Tests how ApplicationChecks judges an application's qualifiers against a Qdb fixture, and how
 * qualifiers take part in finding duplicates. MessagesOf wraps the given qualifier XML in a
 * one-application file and opens the qdb fixture. It then runs the checks and turns each problem
 * into a "kind: message" string, so the expectations compare plain text. The duplicate test
 * instead runs on an empty ReferenceIndex and reads each record's problem bits.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/aces/aces_test_util.h"
#include "core/aces/data_provider.h"
#include "core/checks/application_checks.h"
#include "core/checks/reference_index.h"
#include "core/refdb/access_database.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The Qdb fixture: 1 "w/ AC", 2 one placeholder, 3 two placeholders, 4 replaced by 1.
class QualifierChecksTest : public ::testing::Test {
  protected:
    // Each call writes a new file (f1.xml, f2.xml, ...) from the counter n_, so calls in one test
    // get distinct names in the shared temporary directory. With withQdb false the index gets a
    // null database with the same date, which is how the last expectation shows that checks stay
    // silent without a Qdb.
    std::vector<std::string> MessagesOf(const std::string& quals, bool withQdb = true) {
        DataProvider file;
        test::LoadXml(
            file, dir_,
            test::Aces("<App id=\"1\"><BaseVehicle id=\"1\"/>" + quals + "<Qty>1</Qty><Part>P</Part></App>"),
            "f" + std::to_string(++n_) + ".xml");
        auto qdb = AccessDatabase::Open(test::FixtureDatabase("qdb"));
        ReferenceIndex refs({}, {}, {withQdb ? qdb.get() : nullptr, "2015-06-25"});
        ApplicationChecks checks;
        EXPECT_TRUE(checks.Run(file, refs, {1, 2026}));
        std::vector<std::string> out;
        for (const Problem& p : checks.Describe(file, refs, 0))
            out.push_back(std::string(ProblemKindName(p.kind)) + ": " + p.message);
        return out;
    }

    test::TempDir dir_;
    int n_ = 0;
};

TEST_F(QualifierChecksTest, QualifiersAreCheckedAgainstTheQdb) {
    EXPECT_THAT(MessagesOf("<Qual id=\"1\"><text>w/ AC</text></Qual>"), IsEmpty());
    EXPECT_THAT(
        MessagesOf("<Qual id=\"2\"><param value=\"305\"/><text>w/ 305mm</text></Qual>"
                   "<Qual id=\"3\"><param value=\"6000\" uom=\"lbs\"/><param value=\"8500\" uom=\"lbs\"/>"
                   "<text/></Qual>"),
        IsEmpty());
    // Id 99 is absent from the fixture, so the only problem is unknown-id, and its message carries
    // the version date given to ReferenceIndex.
    EXPECT_THAT(MessagesOf("<Qual id=\"99\"><text>w/ something</text></Qual>"),
                ElementsAre("unknown-id: Qual 99 is not in the Qdb (2015-06-25)"));
    EXPECT_THAT(MessagesOf("<Qual id=\"4\"><text>w/o AC</text></Qual>"),
                ElementsAre("replaced-qualifier: Qual 4 is replaced by Qual 1 in the Qdb (2015-06-25)"));
    // Parameter counts must match placeholders. Qual 3 has 1 param against 2 placeholders and Qual
    // 1 has 1 against 0; each is reported on its own, in the order the qualifiers appear.
    EXPECT_THAT(
        MessagesOf("<Qual id=\"3\"><param value=\"6000\"/><text>6000 to ? lbs</text></Qual>"
                   "<Qual id=\"1\"><param value=\"Y\"/><text>w/ AC</text></Qual>"),
        ElementsAre("qualifier-params: Qual 3 has 1 parameter, its text in the Qdb (2015-06-25) has 2 "
                    "placeholders",
                    "qualifier-params: Qual 1 has 1 parameter, its text in the Qdb (2015-06-25) has 0 "
                    "placeholders"));
    // Without a Qdb nothing is said about qualifiers.
    EXPECT_THAT(MessagesOf("<Qual id=\"99\"><param value=\"1\"/><text>x</text></Qual>", false), IsEmpty());
}

// Two applications that differ only in a qualifier's id or parameter are not duplicates.
TEST_F(QualifierChecksTest, QualifierIdsAndParametersTakePartInDuplicates) {
    DataProvider file;
    const std::string rest = "<Qty>1</Qty><Part>P</Part>";
    test::LoadXml(file, dir_,
                  test::Aces("<App id=\"1\"><BaseVehicle id=\"1\"/><Qual id=\"2\"><param "
                             "value=\"305\"/><text>t</text></Qual>" +
                             rest +
                             "</App>"
                             "<App id=\"2\"><BaseVehicle id=\"1\"/><Qual id=\"2\"><param "
                             "value=\"306\"/><text>t</text></Qual>" +
                             rest +
                             "</App>"
                             "<App id=\"3\"><BaseVehicle id=\"1\"/><Qual id=\"5\"><param "
                             "value=\"305\"/><text>t</text></Qual>" +
                             rest +
                             "</App>"
                             "<App id=\"4\"><BaseVehicle id=\"1\"/><Qual id=\"2\"><param "
                             "value=\"305\"/><text>t</text></Qual>" +
                             rest + "</App>"));
    ApplicationChecks checks;
    // A default ReferenceIndex has no Qdb, so the unknown Qual 5 raises nothing and only the
    // Duplicate bit can appear.
    ASSERT_TRUE(checks.Run(file, ReferenceIndex(), {1, 2026}));
    const ProblemSet dup = ProblemBit(ProblemKind::Duplicate);
    // ProblemsOf takes the record's position from 0. Apps 1 and 4 are identical and both flagged,
    // while app 2 differs only in value 306 and app 3 only in id 5, so neither is flagged.
    EXPECT_EQ(checks.ProblemsOf(0), dup);
    EXPECT_EQ(checks.ProblemsOf(1), 0);
    EXPECT_EQ(checks.ProblemsOf(2), 0);
    EXPECT_EQ(checks.ProblemsOf(3), dup);
}

}  // namespace
}  // namespace orrindale
