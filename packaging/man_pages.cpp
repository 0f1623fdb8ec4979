// Writes the manual pages of orrindale and orrindale-cli into a folder, from the same help the
// programs print for --help.

#include <fstream>
#include <iostream>

#include "cli.h"
#include "core/util/system_util.h"
#include "gui/window/window_help.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orrindale-man-pages FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::pair<const orrindale::ProgramHelp*, std::string> pages[] = {
        {&orrindale::gui::WindowHelp(), "orrindale.1"},
        {&orrindale::cli::CliHelp(), "orrindale-cli.1"},
    };
    for (const auto& [help, name] : pages) {
        const std::string path = folder + "/" + name;
        std::ofstream out(path, std::ios::binary);
        orrindale::WriteManPage(*help, orrindale::GetVersionText(), out);
        out.close();
        if (!out) {
            std::cerr << "orrindale-man-pages: cannot write \"" << path << "\"\n";
            return 1;
        }
    }
    return 0;
}
