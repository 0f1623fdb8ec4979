/*
 * Builds the window program's help once, on the first call, into a function-local static and
 * returns it by reference after that. It holds the program name, summary, description, options,
 * exit statuses and the FILES and ENVIRONMENT sections. ParseCommandLine registers its options
 * from this list and FormatHelp renders it, so an option added here is both accepted and
 * documented.
 */
#include "gui/window/window_help.h"

#include "core/settings/settings_file.h"

namespace orrindale::gui {

const ProgramHelp& WindowHelp() {
    static const ProgramHelp help = [] {
        ProgramHelp h;
        h.program = "orrindale";
        h.summary = "desktop viewer for ACES application files";
        h.arguments = "[ACES-FILE]";
        h.description =
            "Orrindale shows an ACES application file (the XML in which parts makers deliver their "
            "catalogues) as a grid with one row per application, decoding every identifier through the "
            "VCdb and PCdb reference databases (Access files). The grid can be sorted, filtered, "
            "searched and exported, and two reports work on the rows shown.\n\n"
            "ACES-FILE is loaded once the window is shown. The databases chosen with --vcdb and --pcdb "
            "or in the window are remembered for the next start. Qt's own options (such as -platform "
            "and -style) are accepted too.";
        OptionHelp version = VersionOption();
        // Gives version the -v short form, which AnswerHelpOrVersion also checks.
        version.shortName = "v";
        // The order here is the order in the help. The vcdb and pcdb names must match the lookups
        // in ParseCommandLine.
        h.options = {
            {"vcdb", "FILE",
             "Open this VCdb (.mdb or .accdb) and remember it. Default: the VCdb remembered "
             "from the last time."},
            {"pcdb", "FILE",
             "Open this PCdb (.mdb or .accdb) and remember it. Default: the PCdb remembered "
             "from the last time."},
            HelpOption(),
            version,
        };
        // Statuses 0 and 2 are the ones ParseCommandLine sets.
        h.exitStatuses = {{0, "The window was closed, or the help or version was printed."},
                          {2,
                           "The command line is wrong: an unknown option, an option without its value "
                           "or more than one ACES-FILE."}};
        // The FILES path is built from the settings file's application id, so the manual page
        // follows that id.
        h.extraSections = {
            {"FILES",
             "$XDG_CONFIG_HOME/" + std::string(SettingsFile::kApplicationId) +
                 "/Orrindale.json (by default under ~/.config): the settings file, with the remembered "
                 "databases, window layout, column widths, saved sorts and export choices."},
            {"ENVIRONMENT", "XDG_CONFIG_HOME: the folder of the settings folder (default ~/.config)."}};
        h.seeAlso = {"orrindale-cli(1)"};
        return h;
    }();
    return help;
}

}  // namespace orrindale::gui
