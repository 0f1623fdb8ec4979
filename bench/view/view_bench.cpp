// Measures the reference databases and the view model on a large file:
//   orrindale-viewbench ACES.xml VCDB.mdb PCDB.mdb
// Prints the time to open both databases and decode one identifier of every kind, the time of
// 1,000,000 cached lookups, the load time, and the sort, filter and empty-column scans as
// ratios to that load time.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "core/aces/data_provider.h"
#include "core/refdb/reference_databases.h"
#include "core/view/view_controller.h"

using namespace orrindale;

namespace {

// Times the reference databases and the view model in order, all on one ReferenceDatabases. First
// it opens both databases and decodes one identifier of each kind. Then it runs a million repeated
// lookups, loads the ACES file with the databases attached, and times sort, filter and
// empty-column scans against that load. Seconds gives the steady_clock time since a start point.
// PeakKb gives getrusage's maximum resident size, in kilobytes on Linux.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: orrindale-viewbench ACES.xml VCDB.mdb PCDB.mdb\n");
        return 2;
    }
    try {
        ReferenceDatabases db;
        auto t = std::chrono::steady_clock::now();
        db.OpenVCdb(argv[2]);
        db.OpenPCdb(argv[3]);
        // One identifier of every kind: each reads its table once.
        for (int code = 0; code < kElementCount; ++code) {
            ElementKind k = static_cast<ElementKind>(code);
            // Kinds with no table are skipped; the six kinds that have their own lookup method are
            // decoded by the calls just below. Region is asked for with 3 where every other kind
            // gets 1.
            if (ElementTable[code].tableName.empty() || k == ek::BaseVehicle || k == ek::EngineBase ||
                k == ek::EngineBlock || k == ek::TransmissionBase || k == ek::PartType || k == ek::Position)
                continue;
            db.LookupGeneric(k, 1, k == ek::Region ? 3 : 1);
        }
        db.LookupBaseVehicle(1);
        db.LookupEngineBase(1);
        db.LookupEngineBlock(1);
        db.LookupTransmission(1);
        db.LookupPartType(1);
        db.LookupPosition(1);
        double openAndDecode = Seconds(t);

        t = std::chrono::steady_clock::now();
        std::size_t sink = 0;
        // The identifiers cycle through 1 to 64. The name lengths are summed and printed mod 10,
        // so the result of the loop is used.
        for (int i = 0; i < 1000000; ++i) sink += db.LookupGeneric(ek::Make, 1 + i % 64, 1).Name().size();
        double cached = Seconds(t);
        std::printf("open both databases + decode one id of every kind: %.3f s\n", openAndDecode);
        // Seconds for a million lookups times 1000 is nanoseconds per lookup: 0.050 s prints as
        // 50.0 ns.
        std::printf("1,000,000 cached lookups: %.3f s (%.1f ns each)  [%zu]\n", cached, cached * 1000,
                    sink % 10);

        DataProvider provider(&db);
        t = std::chrono::steady_clock::now();
        provider.Load(argv[1]);
        double load = Seconds(t);
        // The load time includes the preload; LoadTime reports the parse part alone.
        std::printf("load: %d records in %.3f s (parse %.3f s; preload included)\n", provider.Count(), load,
                    provider.LoadTime());

        ViewController controller(provider, db, ViewConfig::kStandard);
        int make = controller.ColumnOfElement(ek::Make), model = controller.ColumnOfElement(ek::Model);

        t = std::chrono::steady_clock::now();
        provider.SetSortColumns({SortColumn{make, false}, SortColumn{model, false}});
        provider.Sort();
        double sort = Seconds(t);
        std::printf("sort by Make then Model: %.3f s = %.2f x load\n", sort, sort / load);

        t = std::chrono::steady_clock::now();
        // The filter time covers adding the condition and switching it on; Count then gives the
        // rows that pass.
        provider.GetFilter().AddCondition(model, "a");
        provider.GetFilter().SetActive(true);
        double filter = Seconds(t);
        std::printf("filter on Model contains \"a\": %d rows in %.3f s = %.2f x load\n", provider.Count(),
                    filter, filter / load);
        // The filter is turned off again, so the column scan runs with no filter active.
        provider.GetFilter().SetActive(false);

        t = std::chrono::steady_clock::now();
        int withData = 0;
        // Columns are numbered from 1 to ColumnCount, inclusive.
        for (int col = 1; col <= controller.ColumnCount(); ++col)
            withData += controller.ColumnHasData(col) ? 1 : 0;
        double hasData = Seconds(t);
        std::printf("ColumnHasData, all %d columns (%d with data): %.3f s = %.2f x load\n",
                    controller.ColumnCount(), withData, hasData, hasData / load);
        // ru_maxrss in kB divided by 1024 gives MB.
        std::printf("peak memory: %.1f MB\n", static_cast<double>(PeakKb()) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orrindale-viewbench: %s\n", e.what());
        return 1;
    }
    return 0;
}
