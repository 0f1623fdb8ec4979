#pragma once

#include "core/util/program_help.h"

namespace orrindale::gui {

// The window's command line: the source of `orrindale --help`, of the options the window accepts
// and of its manual page. Plain C++ (no Qt), so the manual page is written without a display.
const ProgramHelp& WindowHelp();

}  // namespace orrindale::gui
