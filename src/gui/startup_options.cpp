/*
 * Turns the program's command line into StartupOptions: optional VCdb and PCdb paths and at most
 * one ACES file. An empty result tells the caller to exit instead of starting. exitCode is 0 after
 * help or the version has been printed, and 2 after an error has been printed with the help text.
 */
#include "startup_options.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "core/util/system_util.h"
#include "qt_text.h"

namespace orrindale::gui {

std::optional<StartupOptions> ParseCommandLine(const QStringList& arguments, int& exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Orrindale: a viewer for ACES application files."));
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Print the program version."));
    parser.addOption(version);
    QCommandLineOption vcdb(QStringLiteral("vcdb"),
                            QStringLiteral("Open and remember this VCdb (.mdb or .accdb)."),
                            QStringLiteral("FILE"));
    QCommandLineOption pcdb(QStringLiteral("pcdb"),
                            QStringLiteral("Open and remember this PCdb (.mdb or .accdb)."),
                            QStringLiteral("FILE"));
    parser.addOption(vcdb);
    parser.addOption(pcdb);
    parser.addPositionalArgument(QStringLiteral("ACES-FILE"), QStringLiteral("An ACES file to load."),
                                 QStringLiteral("[ACES-FILE]"));

    exitCode = 0;
    // parse() reports errors instead of ending the process as process() does, so the caller
    // decides how to exit.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "orrindale: %s\n\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        exitCode = 2;
        return std::nullopt;
    }
    // Help is checked before version, so when both are given only the help is printed.
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return std::nullopt;
    }
    if (parser.isSet(version)) {
        std::printf("Orrindale %s\n", GetVersionText().c_str());
        return std::nullopt;
    }
    const QStringList positional = parser.positionalArguments();
    // More than one positional argument is an error; with none, no file is loaded.
    if (positional.size() > 1) {
        std::fprintf(stderr, "orrindale: only one ACES file can be opened\n\n%s",
                     qPrintable(parser.helpText()));
        exitCode = 2;
        return std::nullopt;
    }
    StartupOptions options;
    // Databases are remembered by full name, so later starts from another folder find them.
    if (parser.isSet(vcdb)) options.vcdb = QFileInfo(parser.value(vcdb)).absoluteFilePath();
    if (parser.isSet(pcdb)) options.pcdb = QFileInfo(parser.value(pcdb)).absoluteFilePath();
    // The ACES file is kept as typed, unlike the databases.
    if (!positional.isEmpty()) options.file = positional.front();
    return options;
}

}  // namespace orrindale::gui
