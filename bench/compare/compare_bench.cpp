// Measures the comparison of two large files:
//   orrindale-comparebench OLD.xml NEW.xml
// Loads both, then compares them on one thread and on every core, three times each. Prints each
// load time, the best comparison times and their ratio to the old file's load time, the counts,
// and the memory the comparison takes beyond the two loads (peak resident size during the
// comparison less the resident size before it), in bytes per record of both files.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "core/aces/data_provider.h"
#include "core/compare/file_comparison.h"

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
    if (argc != 3) {
        std::fprintf(stderr, "usage: orrindale-comparebench OLD.xml NEW.xml\n");
        return 2;
    }
    try {
        DataProvider oldFile, newFile;
        oldFile.Load(argv[1]);
        newFile.Load(argv[2]);
        const double records = static_cast<double>(oldFile.Count()) + newFile.Count();
        std::printf("load old: %.3f s (%d records), load new: %.3f s (%d records)\n", oldFile.LoadTime(),
                    oldFile.Count(), newFile.LoadTime(), newFile.Count());

        for (unsigned threads : {1u, 0u}) {
            double best = 1e9;
            long extraKb = -1;
            ComparisonCounts counts;
            for (int run = 0; run < 3; ++run) {
                long before = StatusKb("VmRSS");
                bool peakReset = ResetPeak();
                auto t = std::chrono::steady_clock::now();
                FileComparison comparison(oldFile, newFile, threads);
                best = std::min(best, Seconds(t));
                counts = comparison.Counts();
                if (peakReset) extraKb = std::max(extraKb, StatusKb("VmHWM") - before);
            }
            unsigned shown = threads ? threads : std::max(1u, std::thread::hardware_concurrency());
            std::printf("compare, %u thread%s: best of 3 %.3f s = %.2f x the old file's load\n", shown,
                        shown == 1 ? "" : "s", best, best / oldFile.LoadTime());
            std::printf("  added %lld, removed %lld, changed %lld, unchanged %lld\n",
                        static_cast<long long>(counts.Added), static_cast<long long>(counts.Removed),
                        static_cast<long long>(counts.Changed), static_cast<long long>(counts.Unchanged));
            if (extraKb >= 0)
                std::printf("  memory beyond the two loads: %.1f MB peak = %.1f bytes per record\n",
                            extraKb / 1024.0, extraKb * 1024.0 / records);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orrindale-comparebench: %s\n", e.what());
        return 1;
    }
    return 0;
}
