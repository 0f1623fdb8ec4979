#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "core/refdb/data_mod_main.h"
#include "core/util/output_file.h"
#include "core/version.h"

namespace {

const char* kUsage =
    "usage: orrindale-cli COMMAND [ARGS]\n"
    "\n"
    "commands:\n"
    "  info FILE [--apps-only] [--json]   load an ACES file; print records, header, footer, errors\n"
    "  dbinfo --vcdb V --pcdb P [--json]  validate the reference databases; print dates and tables\n"
    "  view FILE --vcdb V --pcdb P [--layout standard|separate|report] [--sort \"Make,Model-\"]\n"
    "       [--filter \"Column=Value\"]... [--hide-empty] [--limit N] [--apps-only]\n"
    "                                     print the decoded grid as tab-separated text\n"
    "  export FILE OUT --vcdb V --pcdb P [--layout ...] [--sort ...] [--filter ...]...\n"
    "       [--fingerprint] [--separate-years] [--separate-refs] [--apps-only]\n"
    "                                     write the decoded grid to OUT: .csv comma-separated,\n"
    "                                     .txt tab-delimited, anything else a workbook\n"
    "  part-usage FILE OUT --vcdb V --pcdb P [--filter ...]...\n"
    "                                     write the part usage report (part number, applications)\n"
    "                                     to OUT: .csv comma-separated, anything else a workbook\n"
    "  pivot FILE OUT --definition R.pdef --vcdb V --pcdb P [--filter ...]...\n"
    "                                     write the pivot report of definition R.pdef to OUT (.csv or\n"
    "                                     a workbook) and its footnotes to OUT_FN.txt; print the counts\n"
    "  compare OLD NEW [OUT] [--vcdb V --pcdb P] [--layout ...] [--json] [--apps-only]\n"
    "                                     count the applications NEW adds, removes and changes\n"
    "                                     against OLD; with OUT write those rows decoded, with a\n"
    "                                     Change column (.csv, .txt or a workbook)\n"
    "  table FILE [TABLE] [--null TEXT]   print TABLE of any Access file as comma-separated text\n"
    "                                     (the form of mdb-export); without TABLE, list the tables\n"
    "  version                            print the program version\n";

}  // namespace

int main(int argc, char** argv) {
    orrindale::RemoveTemporaryFilesOnTermination();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? 2 : 0;
    }
    std::string command = args[0];
    args.erase(args.begin());
    try {
        if (command == "info") return orrindale::cli::RunInfo(args, std::cout, std::cerr);
        if (command == "dbinfo") return orrindale::cli::RunDbInfo(args, std::cout, std::cerr);
        if (command == "view") return orrindale::cli::RunView(args, std::cout, std::cerr);
        if (command == "export") return orrindale::cli::RunExport(args, std::cout, std::cerr);
        if (command == "part-usage") return orrindale::cli::RunPartUsage(args, std::cout, std::cerr);
        if (command == "compare") return orrindale::cli::RunCompare(args, std::cout, std::cerr);
        if (command == "pivot") return orrindale::cli::RunPivot(args, std::cout, std::cerr);
        if (command == "table") return orrindale::cli::RunTable(args, std::cout, std::cerr);
        if (command == "version" || command == "--version") {
            std::cout << "Orrindale " << orrindale::kVersion << '\n';
            return 0;
        }
        throw orrindale::cli::UsageError("unknown command \"" + command + "\"");
    } catch (const orrindale::cli::UsageError& e) {
        std::cerr << "orrindale-cli: " << e.what() << "\n\n" << kUsage;
        return 2;
    } catch (const orrindale::InvalidDatabaseError& e) {
        // Its message is the program's sentence alone; the file goes in front, as dbinfo does.
        std::cerr << "orrindale-cli: \"" << e.FileName() << "\": " << e.what() << '\n';
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "orrindale-cli: " << e.what() << '\n';
        return 1;
    }
}
