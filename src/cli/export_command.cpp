#include <atomic>
#include <csignal>
#include <cstdio>
#include <vector>

#include <unistd.h>

#include "cli.h"
#include "core/export/controller_grid_source.h"
#include "core/export/export_app_grid.h"
#include "core/export/output_format.h"
#include "view_setup.h"

namespace orrindale::cli {

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
    interrupted = true;
}

// Ctrl-C stops the export cleanly (no half-written file) instead of killing the process.
class InterruptGuard {
  public:
    InterruptGuard() {
        interrupted = false;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, &old_);
    }
    ~InterruptGuard() { ::sigaction(SIGINT, &old_, nullptr); }

  private:
    struct sigaction old_ {};
};

}  // namespace

int RunExport(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
    std::vector<std::string> flags = kViewFlags;
    flags.insert(flags.end(), {"fingerprint", "separate-years", "separate-refs"});
    Args args(argv, flags, kViewValued);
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
        exporter.OnProgress = [](const std::string& text, int position, int total) {
            if (position == 0)
                std::fprintf(stderr, "\r\033[K");
            else if (position == 1 || total <= 0)
                std::fprintf(stderr, "\r\033[K %s", text.c_str());
            else
                std::fprintf(stderr, "\r\033[K %s (%.0f%%)", text.c_str(), position * 100.0 / total);
            std::fflush(stderr);
        };
    }

    InterruptGuard guard;
    if (!exporter.Execute(outName)) {
        err << "orrindale-cli: export cancelled; " << outName << " was not written\n";
        return 130;
    }
    out << "Export Completed.\n";
    return 0;
}

}  // namespace orrindale::cli
