/*
 * Arranges temporary-file removal at termination, then returns the command-line runner's exit code
 * for the arguments after the program name.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "core/util/output_file.h"

int main(int argc, char** argv) {
    orrindale::RemoveTemporaryFilesOnTermination();
    return orrindale::cli::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                                          std::cerr);
}
