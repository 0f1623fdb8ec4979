#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "core/aces/data_provider.h"
#include "core/refdb/reference_databases.h"
#include "core/view/view_controller.h"

namespace orrindale::cli {

// A loaded file decoded through the reference databases, in the layout, filter and order the
// command line asked for.
struct ViewSession {
    ReferenceDatabases databases;
    DataProvider provider{&databases};
    std::unique_ptr<ViewController> controller;
};

// Opens the databases (--vcdb/--pcdb, or those remembered in the settings file), loads file,
// then applies --layout, every --filter "Column=Value" and --sort "Make,Model-". Database and
// file errors propagate with their messages; mistakes in the options raise UsageError. A settings
// file that had to be consulted but could not be used is reported on err.
std::unique_ptr<ViewSession> OpenView(const Args& args, const std::string& file, std::ostream& err);

// The 1-based column whose heading is name (letter case ignored); UsageError listing the valid
// headings when there is none.
int FindColumn(const ViewController& controller, const std::string& name);

// Layout names: "standard" (0), "separate" (1), "report" (2).
int ParseLayout(const std::string& name);

}  // namespace orrindale::cli
