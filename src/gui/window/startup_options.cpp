/*
 * Turns the program's arguments into StartupOptions with Qt's parser. The options come from the
 * list that WindowHelp returns, so parsing and the help text share one list. ParseCommandLine
 * prints the help, the version or a usage error itself, returns no options and sets exitCode to 0
 * or 2. AnswerHelpOrVersion looks only for help and version in the raw argv, before any Qt object
 * exists.
 */
#include "gui/window/startup_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "core/util/system_util.h"
#include "gui/common/qt_text.h"
#include "gui/window/window_help.h"

namespace orrindale::gui {

namespace {

// The short name, when there is one, comes first. An empty argument name makes the option a flag
// that takes no value.
QCommandLineOption ToQtOption(const OptionHelp& option) {
    QStringList names;
    if (!option.shortName.empty()) names << QString::fromStdString(option.shortName);
    names << QString::fromStdString(option.name);
    return QCommandLineOption(names, QString::fromStdString(option.text),
                              QString::fromStdString(option.argument));
}

}  // namespace

std::optional<StartupOptions> ParseCommandLine(const QStringList& arguments, int& exitCode) {
    // The options come from the window's help, so --help and the manual page list what is accepted.
    const ProgramHelp& programHelp = WindowHelp();
    QCommandLineParser parser;
    for (const OptionHelp& option : programHelp.options) parser.addOption(ToQtOption(option));
    // These names must match the long names in WindowHelp, or isSet never sees the option.
    const QString help = QStringLiteral("help"), version = QStringLiteral("version");
    const QString vcdb = QStringLiteral("vcdb"), pcdb = QStringLiteral("pcdb");
    const std::string helpText = FormatHelp(programHelp);

    exitCode = 0;
    // An unknown option or an option without its value fails here. The error and the full help go
    // to stderr, with status 2.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "orrindale: %s\n\n%s", qPrintable(parser.errorText()), helpText.c_str());
        exitCode = 2;
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        std::fputs(helpText.c_str(), stdout);
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        std::printf("Orrindale %s\n", GetVersionText().c_str());
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        std::fprintf(stderr, "orrindale: only one ACES file can be opened\n\n%s", helpText.c_str());
        exitCode = 2;
        return std::nullopt;
    }
    // settingsFolder is never set here and stays empty.
    StartupOptions options;
    // Databases are remembered by full name, so later starts from another folder find them.
    if (parser.isSet(vcdb)) options.vcdb = QFileInfo(parser.value(vcdb)).absoluteFilePath();
    if (parser.isSet(pcdb)) options.pcdb = QFileInfo(parser.value(pcdb)).absoluteFilePath();
    if (!positional.isEmpty()) options.file = positional.front();
    return options;
}

std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Arguments after "--" are positional, so a file named "--help" there is not taken for an
        // option.
        if (arg == "--") break;
        // Whichever of help or version comes first is answered; the scan stops there.
        if (arg == "--help" || arg == "-h") {
            std::fputs(FormatHelp(WindowHelp()).c_str(), stdout);
            return 0;
        }
        if (arg == "--version" || arg == "-v") {
            std::printf("Orrindale %s\n", GetVersionText().c_str());
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace orrindale::gui
