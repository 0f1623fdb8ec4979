#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orrindale {

// The demo: a small ACES file and the reference databases it was made for.
struct DemoFiles {
    std::string aces;
    std::string vcdb;
    std::string pcdb;
    // The demo Qdb, which the demo does not need; empty when the folder has none.
    std::string qdb;
};

// Folders where the demo may lie, seen from the folder of the running program: the installed
// programFolder/../share/orrindale/demo, then the build folder's demo/ (programs are built one
// or two folders below the build folder).
std::vector<std::string> DemoFolderCandidates(const std::string& programFolder);

// The demo files of the first candidate folder that holds all three ("sample.xml", "vcdb.mdb",
// "pcdb.mdb"), as full names, with its "qdb.mdb" when it has one; nothing when no folder does.
std::optional<DemoFiles> FindDemoFiles(const std::string& programFolder);

}  // namespace orrindale
