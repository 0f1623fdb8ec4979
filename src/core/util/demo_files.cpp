/*
 * Looks for the demo files in a fixed order of folders relative to the running program and returns
 * the first folder that holds all three required files, adding the optional Qdb when it is
 * present.
 */
#include "core/util/demo_files.h"

#include <filesystem>
#include <system_error>

namespace orrindale {

namespace fs = std::filesystem;

std::vector<std::string> DemoFolderCandidates(const std::string& programFolder) {
    const fs::path program(programFolder);
    // lexically_normal folds the ".." parts without touching the disk: /opt/app/bin gives
    // /opt/app/share/orrindale/demo.
    return {(program / ".." / "share" / "orrindale" / "demo").lexically_normal().string(),
            (program / ".." / "demo").lexically_normal().string(),
            (program / ".." / ".." / "demo").lexically_normal().string()};
}

std::optional<DemoFiles> FindDemoFiles(const std::string& programFolder) {
    for (const std::string& candidate : DemoFolderCandidates(programFolder)) {
        const fs::path folder(candidate);
        DemoFiles files{(folder / "sample.xml").string(),
                        (folder / "vcdb.mdb").string(),
                        (folder / "pcdb.mdb").string(),
                        {}};
        std::error_code ec;
        // ec is shared; any error makes is_regular_file false, so that folder is skipped.
        if (fs::is_regular_file(files.aces, ec) && fs::is_regular_file(files.vcdb, ec) &&
            fs::is_regular_file(files.pcdb, ec)) {
            if (fs::is_regular_file(folder / "qdb.mdb", ec)) files.qdb = (folder / "qdb.mdb").string();
            return files;
        }
    }
    return std::nullopt;
}

}  // namespace orrindale
