// Measures the checks of every application of a large file:
//   orrindale-checksbench ACES.xml VCDB.mdb PCDB.mdb [QDB.mdb]
// Loads the file, opens the databases, reads what the checks need of them (the reference index),
// then checks every application on one thread and on every core (best of 3 each). Prints the load
// time, the index time, the check times and their ratios to the load time, the counts of each
// kind, the memory the records take (resident size after the load less before it) and the memory
// the checks take beyond them (peak resident size while checking less the size before), also as a
// share of the records' memory.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "core/aces/data_provider.h"
#include "core/checks/application_checks.h"
#include "core/checks/reference_index.h"
#include "core/refdb/reference_databases.h"

using namespace orrindale;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when unknown.
long StatusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Starts the peak resident size afresh from the current size (Linux: clear_refs 5).
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: orrindale-checksbench ACES.xml VCDB.mdb PCDB.mdb [QDB.mdb]\n");
        return 2;
    }
    try {
        ReferenceDatabases databases;
        databases.OpenVCdb(argv[2]);
        databases.OpenPCdb(argv[3]);
        if (argc == 5) databases.OpenQdb(argv[4]);

        const long beforeLoad = StatusKb("VmRSS");
        DataProvider file;
        file.Load(argv[1]);
        const long recordsKb = StatusKb("VmRSS") - beforeLoad;
        std::printf("load: %.3f s, %d records, %.1f MB resident for the records (%.1f bytes each)\n",
                    file.LoadTime(), file.LoadedCount(), recordsKb / 1024.0,
                    recordsKb * 1024.0 / file.LoadedCount());

        const long beforeIndex = StatusKb("VmRSS");
        ResetPeak();
        auto t = std::chrono::steady_clock::now();
        const ReferenceIndex refs = BuildReferenceIndex(databases);
        const double indexSeconds = Seconds(t);
        const long indexKb = StatusKb("VmHWM") - beforeIndex;
        std::printf(
            "reference index (reads the tables the checks need): %.3f s = %.2f x load, %.1f MB peak\n",
            indexSeconds, indexSeconds / file.LoadTime(), indexKb / 1024.0);

        for (unsigned threads : {1u, 0u}) {
            double best = 1e9;
            long extraKb = -1;
            ApplicationChecks checks;
            for (int run = 0; run < 3; ++run) {
                checks.Clear();
                const long before = StatusKb("VmRSS");
                const bool peakReset = ResetPeak();
                t = std::chrono::steady_clock::now();
                checks.Run(file, refs, {threads, 0});
                best = std::min(best, Seconds(t));
                if (peakReset) extraKb = std::max(extraKb, StatusKb("VmHWM") - before);
            }
            const unsigned shown = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
            std::printf("checks, %u thread%s: best of 3 %.3f s = %.2f x load; with the index %.2f x load\n",
                        shown, shown == 1 ? "" : "s", best, best / file.LoadTime(),
                        (best + indexSeconds) / file.LoadTime());
            std::printf("  rows with problems %lld:", static_cast<long long>(checks.RecordsWithProblems()));
            for (int k = 0; k < kProblemKindCount; ++k)
                std::printf(" %s %lld", std::string(ProblemKindName(static_cast<ProblemKind>(k))).c_str(),
                            static_cast<long long>(checks.RecordsWith(static_cast<ProblemKind>(k))));
            std::printf("\n");
            if (extraKb >= 0)
                std::printf(
                    "  memory beyond the load while checking: %.1f MB peak = %.3f x the records' memory; "
                    "kept afterwards %.1f MB\n",
                    extraKb / 1024.0, static_cast<double>(extraKb) / recordsKb,
                    checks.BytesUsed() / 1048576.0);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orrindale-checksbench: %s\n", e.what());
        return 1;
    }
    return 0;
}
