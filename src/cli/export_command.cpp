/*
 * Loads and decodes an ACES file through OpenView, then writes its grid to OUT with ExportAppGrid,
 * configured from the command's flags. During the write, InterruptGuard routes SIGINT, SIGTERM and
 * SIGHUP to a handler that only sets the exporter's cancel flag. A cancelled Write returns false,
 * and the command maps the recorded signal to status 128 plus its number. Progress is drawn on
 * stderr only when stderr is a terminal.
 */
#include <atomic>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <vector>

#include <unistd.h>

#include "cli.h"
#include "core/export/controller_grid_source.h"
#include "core/export/export_app_grid.h"
#include "core/export/output_format.h"
#include "view_setup.h"

namespace orrindale::cli {

namespace {

// The cancel flag the exporter polls, shared with the signal handler and reset by each
// InterruptGuard.
std::atomic<bool> interrupted{false};
volatile std::sig_atomic_t stoppingSignal = 0;

// The handler only stores the signal number and sets the flag, and does nothing more inside the
// signal.
extern "C" void OnInterrupt(int signalNumber) {
    stoppingSignal = signalNumber;
    interrupted = true;
}

// Ctrl-C, SIGTERM and SIGHUP stop the export cleanly (no half-written file, no temporary file
// left) instead of killing the process; the status is then 128 + the signal's number, as if the
// signal had ended the program. A signal the program was started to ignore stays ignored.
class InterruptGuard {
  public:
    // Resets both values so a second export in the same process does not start cancelled. For each
    // signal it reads the old action first and installs OnInterrupt only if that read succeeded
    // and the old handler was not SIG_IGN.
    InterruptGuard() {
        interrupted = false;
        stoppingSignal = 0;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction action {};
            action.sa_handler = OnInterrupt;
            sigemptyset(&action.sa_mask);
            installed_[i] = ::sigaction(kSignals[i], nullptr, &old_[i]) == 0 &&
                            old_[i].sa_handler != SIG_IGN && ::sigaction(kSignals[i], &action, nullptr) == 0;
        }
    }
    // Restores only the signals it replaced, so a signal left to its ignore setting is untouched.
    ~InterruptGuard() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            if (installed_[i]) ::sigaction(kSignals[i], &old_[i], nullptr);
    }
    // Falls back to SIGINT when Write failed with no signal recorded, so the message and status
    // match a Ctrl-C.
    static int Signal() { return stoppingSignal == 0 ? SIGINT : static_cast<int>(stoppingSignal); }

  private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    // Sized to match the three entries of kSignals; the loops index both arrays with kSignals'
    // indices.
    struct sigaction old_[3]{};
    bool installed_[3] = {};
};

}  // namespace

int RunExport(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    Args args(argv, HelpOf("export"));
    if (args.Positional().size() != 2) throw UsageError("export needs a FILE and an OUT file");
    std::string outName = args.Positional()[1];
    const OutputFormat format = OutputFormatForFileName(outName);

    auto session = OpenView(args, args.Positional()[0], err);
    for (const auto& line : session->provider.Errors()) err << "orrindale-cli: " << line << '\n';

    ControllerGridSource grid(*session->controller);
    ExportAppGrid exporter(grid);
    exporter.SetOutputFormat(format);
    exporter.SetIncludeFingerprint(args.Flag("fingerprint"));
    exporter.SetSeparateYears(args.Flag("separate-years"));
    exporter.SetSeparateRefs(args.Flag("separate-refs"));
    exporter.SetDocumentTitle(session->provider.DocumentTitle());
    exporter.SetCancelFlag(&interrupted);
    if (::isatty(STDERR_FILENO)) {
        exporter.SetProgressFunction([](const std::string& text, int position, int total) {
            // Position 0 clears the line. Position 1, or an unknown total, shows the text alone.
            // Otherwise a percentage is added, as in 50 of 200 giving "(25%)".
            if (position == 0)
                std::fprintf(stderr, "\r\033[K");
            else if (position == 1 || total <= 0)
                std::fprintf(stderr, "\r\033[K %s", text.c_str());
            else
                std::fprintf(stderr, "\r\033[K %s (%.0f%%)", text.c_str(), position * 100.0 / total);
            std::fflush(stderr);
        });
    }

    // Created just before Write, so a signal during loading still ends the process in the normal
    // way. The old handlers are restored when the function returns.
    InterruptGuard guard;
    if (!exporter.Write(outName)) {
        const int signalNumber = InterruptGuard::Signal();
        if (signalNumber == SIGINT)
            err << "orrindale-cli: export cancelled; " << outName << " was not written\n";
        else
            err << "orrindale-cli: export stopped by " << (signalNumber == SIGTERM ? "SIGTERM" : "SIGHUP")
                << "; " << outName << " was not written\n";
        // With the usual numbers (SIGHUP 1, SIGINT 2, SIGTERM 15) this gives the 129, 130 and 143
        // listed in export's help.
        return 128 + signalNumber;
    }
    out << "Export Completed.\n";
    return 0;
}

}  // namespace orrindale::cli
