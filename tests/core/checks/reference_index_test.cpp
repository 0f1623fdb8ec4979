/*
 * Tests what ReferenceIndex answers about identifiers, part positions and qualifiers from fixture
 * Access databases. It takes (database, version date) pairs in the order VCdb, PCdb, Qdb. Knows
 * returns an optional that is empty when the table's database is not connected, and otherwise says
 * whether the id is present. Older and 2026 layouts of the PCdb and Qdb are both read.
 */
#include "core/checks/reference_index.h"

#include <gtest/gtest.h>

#include "core/refdb/access_database.h"
#include "support/test_support.h"

namespace orrindale {
namespace {

TEST(ReferenceIndexTest, NothingConnectedTellsNothing) {
    ReferenceIndex refs;
    EXPECT_FALSE(refs.Knows(ek::BaseVehicle, 1001).has_value());
    EXPECT_FALSE(refs.Knows(ek::Qual, 1).has_value());
    EXPECT_FALSE(refs.ChecksPositions());
    // With no PCdb nothing restricts positions, so every pair is allowed rather than rejected and
    // ChecksPositions is false.
    EXPECT_TRUE(refs.PositionAllowed(1, 2));
    EXPECT_FALSE(refs.Connected(ReferenceIndex::Database::VCdb));
}

TEST(ReferenceIndexTest, KnowsTheIdentifiersOfEveryTableAnElementNames) {
    auto vcdb = AccessDatabase::Open(test::FixtureDatabase("vcdb"));
    auto pcdb = AccessDatabase::Open(test::FixtureDatabase("pcdb"));
    // The PCdb gets an empty version date; only the VCdb's date is checked below.
    ReferenceIndex refs({vcdb.get(), "2015-06-26"}, {pcdb.get(), ""});
    EXPECT_EQ(refs.Knows(ek::BaseVehicle, 1001), true);
    EXPECT_EQ(refs.Knows(ek::BaseVehicle, 588822), false);
    EXPECT_EQ(refs.Knows(ek::Make, 6), true);
    EXPECT_EQ(refs.Knows(ek::Make, -1), false);
    EXPECT_EQ(refs.Knows(ek::PartType, 7600), true);
    EXPECT_EQ(refs.Knows(ek::Position, 105), true);
    EXPECT_EQ(refs.Knows(ek::Position, 106), false);
    // The makers of engines and transmissions are in one table.
    EXPECT_EQ(refs.Knows(28, 1), refs.Knows(ek::Mfr, 1));
    EXPECT_FALSE(refs.Knows(ek::Qual, 1).has_value());  // no Qdb
    // The pair (1684, 30) is allowed in the fixture but (1896, 30) is not.
    EXPECT_TRUE(refs.PositionAllowed(1684, 30));
    EXPECT_FALSE(refs.PositionAllowed(1896, 30));
    EXPECT_EQ(refs.VersionDate(ReferenceIndex::Database::VCdb), "2015-06-26");
}

TEST(ReferenceIndexTest, ReadsPartPositionsOfThe2026Layout) {
    auto pcdb = AccessDatabase::Open(test::FixtureDatabase("pcdb2026"));
    ReferenceIndex refs({}, {pcdb.get(), "2026-01-30"});
    ASSERT_TRUE(refs.ChecksPositions());
    EXPECT_TRUE(refs.PositionAllowed(1684, 22));
    EXPECT_FALSE(refs.PositionAllowed(1684, 1));
}

TEST(ReferenceIndexTest, ReadsQualifiersOfBothLayouts) {
    for (const char* name : {"qdb", "qdb2026"}) {
        SCOPED_TRACE(name);
        auto qdb = AccessDatabase::Open(test::FixtureDatabase(name));
        ReferenceIndex refs({}, {}, {qdb.get(), "2015-06-25"});
        // Row 0 has no type and no text, and is a qualifier like any other.
        EXPECT_EQ(refs.Knows(ek::Qual, 0), true);
        EXPECT_EQ(refs.Knows(ek::Qual, 99), false);
        // FindQualifier returns null for an absent id. replacedBy is 0 when nothing replaces a
        // qualifier, and for Qual 4 it is 1.
        const auto* range = refs.FindQualifier(3);
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->placeholders, 2);
        EXPECT_EQ(range->replacedBy, 0);
        EXPECT_EQ(range->text, "<p1 type=\"num\"/> to <p2 type=\"num\"/> lbs GVW");
        ASSERT_NE(refs.FindQualifier(4), nullptr);
        EXPECT_EQ(refs.FindQualifier(4)->replacedBy, 1);
    }
}

}  // namespace
}  // namespace orrindale
