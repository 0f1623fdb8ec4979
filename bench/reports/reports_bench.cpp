// Wall time and peak memory of the reports over a whole file:
//   orrindale-reportsbench ACES.xml VCDB.mdb PCDB.mdb [R.pdef]
// Loads the file, then runs the part usage report and a pivot report (of R.pdef, or of a built-in
// four-column brake definition with the catch-all column, so that every application is filed).
// The lookup caches are filled before the reports run (they belong to the program, not to a
// report). Each report runs in a child process forked after the load, so that memory one report frees
// cannot hide what the next one takes. Its peak is measured from the memory in use when it
// starts: the peak is reset through /proc/self/clear_refs and read back with getrusage. The
// pivot's peak is compared with the memory the loaded file's records take (what the load added).
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "core/aces/data_provider.h"
#include "core/refdb/reference_databases.h"
#include "core/reports/part_usage_report.h"
#include "core/reports/pivot_definition.h"
#include "core/reports/pivot_report.h"
#include "core/view/view_controller.h"

using namespace orrindale;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double CurrentMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Makes the peak start again from the memory now in use; false when the system does not allow it.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

PartColumn BrakeColumn(const char* name, const char* partType, const char* position) {
    PartColumn column;
    column.Name = name;
    column.Brand = "FHKM";  // the synthetic file's header brand
    column.DefaultQty = "1";
    column.QtyFormat = "(%s)";
    column.PartTypes.Append({partType, "Brakes", ""});
    column.Positions.Append({position, "", ""});
    column.MfrLabels.Append({"*Ceramic*", "", "C"});
    column.MfrLabels.Append({"*", "", ""});
    column.ApplNotes.Append({"w/ Police*", "Police", "P"});
    return column;
}

// Four brake columns whose rewrites put front and rear pads and rotors of one vehicle on one row;
// everything else goes to the catch-all column.
std::string WriteBrakeDefinition(const std::filesystem::path& file) {
    PivotDefinition doc;
    doc.Document = "Brakes";
    doc.CombineYears = true;
    doc.CatchallCol = true;
    doc.PartSepChar = 44;
    doc.PartColumns = {BrakeColumn("Front Pads", "Disc Brake Pad Set", "Front"),
                       BrakeColumn("Rear Pads", "Disc Brake Pad Set", "Rear"),
                       BrakeColumn("Front Rotors", "Disc Brake Rotor", "Front"),
                       BrakeColumn("Rear Rotors", "Disc Brake Rotor", "Rear")};
    doc.SaveToFile(file.string());
    return file.string();
}

// Runs work in a child process whose peak starts from the memory in use at the fork; returns
// whether it succeeded.
bool InChild(const std::function<void(double base)>& work) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int status = 0;
        try {
            if (!ResetPeak()) std::printf("(the peak cannot be reset here: it includes the load's)\n");
            work(CurrentMb());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orrindale-reportsbench: %s\n", e.what());
            status = 1;
        }
        std::fflush(stdout);
        ::_exit(status);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: orrindale-reportsbench ACES.xml VCDB.mdb PCDB.mdb [R.pdef]\n");
        return 2;
    }
    try {
        ReferenceDatabases db;
        db.OpenVCdb(argv[2]);
        db.OpenPCdb(argv[3]);
        DataProvider provider(&db);
        const double beforeLoad = CurrentMb();
        auto t = std::chrono::steady_clock::now();
        provider.Load(argv[1]);
        const double load = Seconds(t);
        const double records = CurrentMb() - beforeLoad;
        std::printf("load: %d records in %.2f s; the records take %.0f MB\n", provider.Count(), load,
                    records);
        ViewController controller(provider, db, ViewConfig::kStandard);
        // Every identifier decoded once beforehand, so that the lookup caches, which the program
        // keeps whatever runs, are not counted as a report's memory.
        t = std::chrono::steady_clock::now();
        for (int mode : {ViewConfig::kReport, ViewConfig::kStandard}) {
            controller.SetViewMode(mode);
            for (int i = 0; i < controller.RowCount(); ++i) controller.GetRow(i);
        }
        std::printf(
            "every row built in both layouts (fills the lookup caches): %.2f s; now in use: %.0f MB\n",
            Seconds(t), CurrentMb());
        ::malloc_trim(0);  // what the load freed goes back, so the children start from what is in use

        bool ok = InChild([&](double base) {
            auto start = std::chrono::steady_clock::now();
            PartUsageReport usage;
            usage.AddRows(controller);
            const double build = Seconds(start);
            start = std::chrono::steady_clock::now();
            std::size_t chars = 0;
            for (int i = 0; i < usage.PartCount(); ++i) chars += usage.GetRow(i)[1].size();
            const double text = Seconds(start);
            std::printf(
                "part usage: %d part numbers in %.2f s (+ %.2f s for every applications text, %zu chars); "
                "peak +%.0f MB = %.2f x the records\n",
                usage.PartCount(), build, text, chars, PeakMb() - base, (PeakMb() - base) / records);
        });

        const std::filesystem::path pdef = argc == 5
                                               ? std::filesystem::path(argv[4])
                                               : std::filesystem::temp_directory_path() / "bench-brakes.pdef";
        const std::string definition = argc == 5 ? pdef.string() : WriteBrakeDefinition(pdef);
        ok = InChild([&](double base) {
                 auto start = std::chrono::steady_clock::now();
                 PivotReport pivot(controller, definition);
                 pivot.Build();
                 const double build = Seconds(start);
                 const double peak = PeakMb() - base;
                 const double kept = CurrentMb() - base;
                 start = std::chrono::steady_clock::now();
                 std::size_t chars = 0;
                 for (int i = 0; i < pivot.RowCount(); ++i) {
                     const ReportRow row = pivot.GetRow(i);
                     for (int c = 0; c < pivot.HeadingCount(); ++c) chars += row.GetCell(c).size();
                 }
                 const double cells = Seconds(start);
                 std::printf(
                     "pivot (%d part columns%s): %d rows (unassigned %d, collisions %d) in %.2f s; every "
                     "cell read in %.2f s (%zu chars)\n",
                     static_cast<int>(pivot.Definition().PartColumns.size()),
                     pivot.Definition().CatchallCol ? " + catch-all" : "", pivot.RowCount(),
                     pivot.UnassignedCount(), pivot.CollisionCount(), build, cells, chars);
                 std::printf(
                     "pivot memory: peak +%.0f MB = %.2f x the records; the finished report keeps %.0f MB "
                     "(string pool: %u texts)\n",
                     peak, peak / records, kept, pivot.GetStringPool().Count());
             }) &&
             ok;
        if (argc == 4) std::filesystem::remove(pdef);
        if (!ok) return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orrindale-reportsbench: %s\n", e.what());
        return 1;
    }
    return 0;
}
