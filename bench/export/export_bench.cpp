// Wall time and peak memory of the exports:
//   orrindale-exportbench OUTDIR [ACES.xml VCDB.mdb PCDB.mdb]
// Always: a synthetic grid of 1,000,000 rows x 21 columns of application-like text written as
// comma-separated text and as a workbook (row by row), and a grid of about 2,000,000 cells
// written through the shared-string table (the largest grid that mode takes). With a file and
// both databases: the file is loaded, then the standard view is exported through the view
// controller in both formats, timed against the load.
// Every export runs in a child process, so each peak is its own (a child after a load starts
// with the loaded file in memory, which its peak includes).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/aces/data_provider.h"
#include "core/export/controller_grid_source.h"
#include "core/export/export_app_grid.h"
#include "core/export/grid_source.h"
#include "core/export/package_check.h"
#include "core/refdb/reference_databases.h"
#include "core/view/view_controller.h"

using namespace orrindale;

namespace {

// Returns the elapsed wall time since the given point, in seconds, from the steady clock, so clock
// adjustments do not affect it.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Reads the peak resident size of this process since it started, in kB on Linux. The synthetic
// exports run in children, which RUSAGE_SELF does not count, so when main reads it after the load
// it mostly reflects the load.
long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Application-like cells computed from the row number, so the grid itself takes no memory.
class SyntheticGrid : public GridSource {
  public:
    explicit SyntheticGrid(int rows) : rows_(rows) {}
    int RowCount() override { return rows_; }
    // Columns are numbered 1 to 21, matching Heading, which indexes kHeadings with col - 1.
    std::vector<int> VisibleColumns() override {
        std::vector<int> cols;
        for (int c = 1; c <= 21; ++c) cols.push_back(c);
        return cols;
    }
    std::string Heading(int col) override { return kHeadings[col - 1]; }
    // Widths grow with the column number: column 1 is 65, column 21 is 165.
    double Width(int col) override { return 60 + 5 * col; }
    // About one row in 50 is red, chosen by a hash of the row, so the same rows are red on every
    // call.
    bool RowIsRed(int row) override { return Mix(row, 99) % 50 == 0; }
    // Two hashes with different salts give 16 hex digits each; 32 digits plus the terminator fill
    // the 33-byte buffer exactly.
    std::string Fingerprint(int row) override {
        char text[33];
        std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(Mix(row, 1)),
                      static_cast<unsigned long long>(Mix(row, 2)));
        return text;
    }
    // h depends only on row and column, so repeated calls for a cell return the same text without
    // storing anything.
    std::string CellText(int row, int col) override {
        std::uint64_t h = Mix(row, static_cast<std::uint64_t>(col));
        // Picks from the list by h modulo its length.
        auto pick = [h](const std::vector<const char*>& list) { return std::string(list[h % list.size()]); };
        switch (col) {
            case 1:
                return std::to_string(row + 1);
            case 2:
                return pick({"Ford", "Chevrolet", "Toyota", "Honda", "Dodge", "Nissan", "GMC", "Jeep"});
            case 3: {
                // Years run from 1990 to 2024 and span up to five years back. If h % 35 is 10 and
                // (h >> 8) % 6 is 3, the text is "2000-1997". When the shift is zero, the text is
                // a single year.
                int to = 1990 + static_cast<int>(h % 35), from = to - static_cast<int>((h >> 8) % 6);
                return from == to ? std::to_string(to) : std::to_string(to) + "-" + std::to_string(from);
            }
            case 4:
                return pick(
                    {"F-150", "Silverado 1500", "Camry", "Civic", "Ram 2500", "Altima", "Sierra 1500"});
            case 5:
                return pick({"", "LX", "XLT", "SE", "Limited", "Base", "Sport"});
            case 6:
                return pick({"V8 5.0L", "L4 2.4L DOHC", "V6 3.5L SOHC", "V8 5.7L", "L4 1.8L"});
            case 7:
                return pick({"", "4 Speed Automatic; 4WD", "w/Electronic Trans.; Crew Cab", "FWD; 2 Door"});
            case 8:
                return pick({"", "w/ABS", "Front", "w/o Sport Suspension; Exc. Police"});
            case 9:
                return pick({"", "Note: 12", "Includes Hardware", "Sold as a pair; Note: 7"});
            case 10:
                return pick({"Brake Pad Set", "Disc Brake Rotor", "Oil Filter", "Air Filter", "Spark Plug"});
            case 11:
                return pick({"", "Front", "Rear", "Front Left", "Rear Right"});
            case 12:
                return std::to_string(1 + h % 4);
            case 13:
                return pick({"BBCD", "FRQZ", "GHJK"});
            case 14:
                return "PN-" + std::to_string(10000 + h % 90000);
            case 15:
                return pick({"", "Premium", "Economy"});
            case 16:
                // Columns 16 to 21 are mostly empty or constant: 16 is filled for one row in five,
                // 17 to 19 for one in twenty, and 21 for one in three. Column 20 is "D" for one in
                // fifty and "A" otherwise.
                return h % 5 == 0 ? std::to_string(h % 9) : std::string();
            case 17:
                return h % 20 == 0 ? "asset_" + std::to_string(h % 300) : std::string();
            case 18:
                return h % 20 == 0 ? std::to_string(h % 4) : std::string();
            case 19:
                return h % 20 == 0 ? "A" + std::to_string(h % 9) : std::string();
            case 20:
                return h % 50 == 0 ? "D" : "A";
            case 21:
                return h % 3 == 0 ? "R" + std::to_string(h % 1000) : std::string();
        }
        // Any column outside 1 to 21 gives an empty cell.
        return {};
    }

  private:
    // A pure multiply and xor-shift mix of the row and a salt. The grid needs no state, and every
    // cell text is reproducible.
    static std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
        std::uint64_t x = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull);
        x ^= x >> 31;
        x *= 0xBF58476D1CE4E5B9ull;
        return x ^ (x >> 29);
    }
    // Holds 21 headings, one per visible column, in column order.
    static inline const std::vector<std::string> kHeadings = {
        "App",        "Make",  "Years",      "Model",       "SubModel",  "Engine", "Attributes",
        "Qualifiers", "Notes", "Part Type",  "Position",    "Per Car",   "Brand",  "Part Number",
        "Mfr Label",  "Order", "Asset Name", "Asset Order", "Asset Ref", "Action", "Ref"};
    int rows_;
};

// A seconds value of -1 marks a run that failed or whose time never arrived. A bytes value of -1
// means the output's size could not be read.
struct Result {
    double seconds = -1;
    long peakKb = 0;
    std::int64_t bytes = 0;
};

// Runs work in a child process; its wall time, peak resident memory and the output's size.
Result InChild(const std::function<void()>& work, const std::string& output) {
    // Stdout is flushed before the fork so the child does not inherit, and print again, text still
    // buffered in the parent.
    std::fflush(stdout);
    int pipeFd[2];
    // If the pipe cannot be made, the default Result is returned with seconds at -1, and nothing
    // runs.
    if (::pipe(pipeFd) != 0) return {};
    pid_t pid = ::fork();
    // The child closes the read end, times the work, and sends the seconds back through the pipe.
    // The value stays -1 if the work threw.
    if (pid == 0) {
        ::close(pipeFd[0]);
        double seconds = -1;
        try {
            auto t = std::chrono::steady_clock::now();
            work();
            seconds = Seconds(t);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", e.what());
        }
        // The child flushes explicitly because _exit skips stdio flushing. It also skips the
        // destructors and exit handlers of the state copied from the parent.
        std::fflush(stdout);
        ssize_t ignored = ::write(pipeFd[1], &seconds, sizeof seconds);
        (void)ignored;
        ::_exit(seconds < 0 ? 1 : 0);
    }
    ::close(pipeFd[1]);
    Result result;
    // The read blocks until the child writes. A short read, for example when the child dies first,
    // is recorded as a failure.
    if (::read(pipeFd[0], &result.seconds, sizeof result.seconds) != sizeof result.seconds)
        result.seconds = -1;
    ::close(pipeFd[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // wait4 returns the child's own resource usage, so this peak belongs to this export alone.
    result.peakKb = usage.ru_maxrss;
    std::error_code ec;
    // A workbook that was written successfully is checked again on its own, timed, and the text
    // CheckPackage returns is printed.
    if (output.size() > 5 && output.compare(output.size() - 5, 5, ".xlsx") == 0 && result.seconds >= 0) {
        auto t = std::chrono::steady_clock::now();
        std::string problem = CheckPackage(output);
        std::printf("    %-34s %6.2f s %s\n", "(package check alone)", Seconds(t), problem.c_str());
    }
    // The size is read with an error code rather than an exception. The file is then removed so
    // the next export, which reuses the path, starts without it.
    result.bytes = static_cast<std::int64_t>(std::filesystem::file_size(output, ec));
    if (ec) result.bytes = -1;
    std::filesystem::remove(output, ec);
    return result;
}

// When a load time is given, the export time is also shown as a multiple of it. The synthetic
// exports pass none.
void Print(const char* what, const Result& r, double reference = 0) {
    std::printf("%-52s %8.2f s  peak %7.0f MB  output %7.1f MB", what, r.seconds, r.peakKb / 1024.0,
                r.bytes / 1048576.0);
    if (reference > 0) std::printf("  = %.2f x load", r.seconds / reference);
    std::printf("\n");
    std::fflush(stdout);
}

// A negative sharedLimit leaves the exporter's own limit. A limit of 0, as main passes, makes a
// workbook go row by row.
Result Export(GridSource& grid, OutputFormat format, const std::string& file, std::int64_t sharedLimit = -1,
              bool fingerprint = false) {
    return InChild(
        [&] {
            ExportAppGrid exporter(grid);
            exporter.SetOutputFormat(format);
            exporter.SetIncludeFingerprint(fingerprint);
            if (sharedLimit >= 0) exporter.SetSharedStringCellLimit(sharedLimit);
            // Where a workbook's time goes: the row pass, then the library's assembly of the file.
            auto start = std::chrono::steady_clock::now();
            std::string phase = "rows";
            if (format == OutputFormat::Workbook) {
                // Each "Saving...", "Finishing..." or zero-position report ends the current phase,
                // prints its time and restarts the clock. The next phase is the assembly after
                // "Saving..." and fsync + rename otherwise.
                exporter.SetProgressFunction([&](const std::string& text, int position, int) {
                    if (text == "Saving..." || text == "Finishing..." || position == 0) {
                        std::printf("    %-34s %6.2f s\n", phase.c_str(), Seconds(start));
                        start = std::chrono::steady_clock::now();
                        phase = text == "Saving..." ? "library assembly + package check" : "fsync + rename";
                    }
                });
            }
            exporter.Write(file);
        },
        file);
}

}  // namespace

int main(int argc, char** argv) {
    // Accepts either the output folder alone or the folder with a file and both databases.
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: orrindale-exportbench OUTDIR [ACES.xml VCDB.mdb PCDB.mdb]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    // Every export reuses these two paths, and InChild deletes each output after measuring it.
    const std::string csv = (out / "bench.csv").string(), xlsx = (out / "bench.xlsx").string();

    std::printf("synthetic grid, 21 columns\n");
    // 1,000,000 rows of 21 columns make 21,000,000 cells.
    SyntheticGrid big(1000000);
    Print("1,000,000 rows: comma-separated", Export(big, OutputFormat::CommaSeparated, csv));
    Print("1,000,000 rows: tab-delimited + fingerprint",
          Export(big, OutputFormat::TabDelimited, csv, -1, true));
    Print("1,000,000 rows: workbook, row by row", Export(big, OutputFormat::Workbook, xlsx));
    // 95,000 rows of 21 columns make 1,995,000 cells, just under the shared-string size noted
    // above.
    SyntheticGrid shared(95000);
    Print("95,000 rows (~2,000,000 cells): workbook, shared strings",
          Export(shared, OutputFormat::Workbook, xlsx, ExportAppGrid::kSharedStringCellLimit));
    Print("95,000 rows (~2,000,000 cells): workbook, row by row",
          Export(shared, OutputFormat::Workbook, xlsx, 0));

    if (argc == 5) {
        ReferenceDatabases db;
        db.OpenVCdb(argv[3]);
        db.OpenPCdb(argv[4]);
        // The provider gets the databases, unlike the synthetic grid, which needs none.
        DataProvider provider(&db);
        auto t = std::chrono::steady_clock::now();
        provider.Load(argv[2]);
        double load = Seconds(t);
        ViewController controller(provider, db, ViewConfig::kStandard);
        // Adapts the standard view to the GridSource interface the exporter reads from.
        ControllerGridSource grid(controller);
        std::printf("\n%s: %d records loaded in %.2f s, peak %.0f MB after the load\n", argv[2],
                    provider.Count(), load, PeakKb() / 1024.0);
        // The load time is passed as the reference, so these exports are also shown relative to
        // it.
        Print("standard view: comma-separated", Export(grid, OutputFormat::CommaSeparated, csv), load);
        Print("standard view: workbook", Export(grid, OutputFormat::Workbook, xlsx), load);
    }
    return 0;
}
