#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace orrindale::test {

// What a command of orrindale-cli printed on each stream and the status it returned.
struct CommandOutcome {
    int status;
    std::string out, err;
};

// Runs a command function (RunCommandLine for a whole command line, or one command's own function) on
// args in this process and collects what it printed.
template <typename Command>
CommandOutcome RunInProcess(Command command, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = command(args, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace orrindale::test
