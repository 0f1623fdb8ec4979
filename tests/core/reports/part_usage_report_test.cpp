/*
 * Checks that PartUsageReport turns each part's applications into one two-column row: the part
 * number, then its applications condensed into text. Part numbers, makes and models are matched
 * loosely. Year texts are parsed into ranges, and a run of consecutive years is merged into one
 * range. Rows are read back through PartCount and GetRow. The last test fills the report from the
 * fixture's view controller with a progress callback, once unfiltered and once under an active
 * filter.
 */
#include "core/reports/part_usage_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "report_fixture.h"

namespace orrindale {
namespace {

using ::testing::ElementsAre;
using Row = std::array<std::string, 2>;

// Reads every row in index order; GetRow takes indexes from 0 to PartCount() - 1.
std::vector<Row> Rows(const PartUsageReport& report) {
    std::vector<Row> rows;
    for (int i = 0; i < report.PartCount(); ++i) rows.push_back(report.GetRow(i));
    return rows;
}

// Models inside a make are joined by ", " and makes by "; ". Both come in name order, which is why
// the Accord added last still comes first. Years are listed newest first.
TEST(PartUsageReport, ApplicationsTextCondensesMakesModelsAndYears) {
    PartUsageReport report;
    // The six consecutive years merge into one range, written as "2010-05" with the two-digit form
    // of the earlier year.
    for (int y = 2005; y <= 2010; ++y) report.AddApp("P1", "Honda", std::to_string(y), "Civic");
    report.AddApp("P1", "Toyota", "2001-1999", "Camry");
    // 2011 is missing, so 2012 stays a single year and is listed before the 2010-05 range.
    report.AddApp("P1", "Honda", "2012", "Civic");
    report.AddApp("P1", "Honda", "2003", "Accord");
    EXPECT_EQ(report.ColumnCount(), 2);
    EXPECT_THAT(report.Headings(), ElementsAre("Part Number", "Applications"));
    EXPECT_THAT(Rows(report),
                ElementsAre(Row{"P1", "Honda Accord 2003, Civic 2012 2010-05; Toyota Camry 2001-99"}));
}

TEST(PartUsageReport, YearsOfOneModel) {
    struct Case {
        std::vector<std::string> years;
        std::string text;
    };
    const Case cases[] = {
        {{"2001", "2002", "2003"}, "M 2003-01"},
        {{"2003", "2001"}, "M 2003 2001"},
        {{"2002", "2002"}, "M 2002"},
        {{"2010-2005"}, "M 2010-05"},
        {{" 2010 - 2005 "}, "M 2010-05"},
        {{"2005-2010"}, "M"},  // the last year before the first: no year
        {{"2001-1998", "2003"}, "M 2003 2001-98"},
        // Texts that are not years add none (the missing-value text of an undecoded vehicle).
        {{""}, "M"},
        {{"<1234>", "2004"}, "M 2004"},
        {{"2010-x"}, "M"},
        {{"99999"}, "M"},
    };
    for (const Case& c : cases) {
        PartUsageReport report;
        // The make is empty, so each expected text starts with the model.
        for (const auto& y : c.years) report.AddApp("P", "", y, "M");
        EXPECT_EQ(report.GetRow(0)[1], c.text) << ::testing::PrintToString(c.years);
    }
}

// "ABC-1" and "abc1" count as one part, and "FORD" as the make already added, with the first
// spelling kept in each case. A2 sorts before A10, so numbers inside part numbers compare by
// value.
TEST(PartUsageReport, PartNumbersMakesAndModelsMatchLooselyAndKeepTheFirstSpelling) {
    PartUsageReport report;
    report.AddApp("ABC-1", "Ford", "2004", "F-150");
    report.AddApp("abc1", "FORD", "2005", "f-150");
    report.AddApp("A10", "Ford", "2004", "Mustang");
    report.AddApp("A2", "Ford", "2004", "Mustang");
    EXPECT_THAT(Rows(report), ElementsAre(Row{"A2", "Ford Mustang 2004"}, Row{"A10", "Ford Mustang 2004"},
                                          Row{"ABC-1", "Ford F-150 2005-04"}));
    EXPECT_EQ(report.PartCount(), 3);
    // An index equal to PartCount is past the end.
    EXPECT_THROW(report.GetRow(3), std::out_of_range);
    report.Clear();
    EXPECT_EQ(report.PartCount(), 0);
    report.AddApp("X", "Ford", "2004", "F-150");
    EXPECT_THAT(Rows(report), ElementsAre(Row{"X", "Ford F-150 2004"})) << "a cleared report starts empty";
}

class PartUsageView : public test::ReportFixture {};

// App 4's vehicle is not decoded, so its make and model show the missing-value text, which sorts
// before letters.
TEST_F(PartUsageView, AddRowsReadsTheViewsRows) {
    Load(R"(<App id="1"><BaseVehicle id="1001"/><Part>P-1</Part></App>
<App id="2"><Make id="1"/><Model id="1"/><Years from="2001" to="2003"/><Part>p1</Part></App>
<App id="3"><BaseVehicle id="1004"/><Part>Q</Part></App>
<App id="4"><BaseVehicle id="424242"/><Part>Q</Part></App>)");
    PartUsageReport report;
    std::vector<std::pair<int, int>> progress;
    // The callback receives the row index and the last index. With four view rows it is called
    // once, with 0 and 3.
    report.AddRows(*controller, [&](int row, int last) { progress.emplace_back(row, last); });
    EXPECT_THAT(Rows(report),
                ElementsAre(Row{"P-1", "Ford F-150 2004-01"}, Row{"Q", "<0> <0>; Toyota Camry 2005"}));
    EXPECT_THAT(progress, ElementsAre(std::pair{0, 3}));

    // One row: one line, progress from 0 to 0.
    provider.GetFilter().AddCondition(controller->ColumnOfElement(ek::App), "3");
    // The filter on the App column keeps only the view row whose id is "3".
    provider.GetFilter().SetActive(true);
    PartUsageReport one;
    progress.clear();
    one.AddRows(*controller, [&](int row, int last) { progress.emplace_back(row, last); });
    EXPECT_THAT(Rows(one), ElementsAre(Row{"Q", "Toyota Camry 2005"}));
    EXPECT_THAT(progress, ElementsAre(std::pair{0, 0}));
}

}  // namespace
}  // namespace orrindale
