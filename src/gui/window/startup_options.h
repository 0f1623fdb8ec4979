#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orrindale::gui {

// What the command line `orrindale [--vcdb FILE] [--pcdb FILE] [ACES-FILE]` asks for.
struct StartupOptions {
    QString vcdb;  // remembered as the VCdb when given
    QString pcdb;  // remembered as the PCdb when given
    QString file;  // loaded once the window is shown
    // The folder that holds the settings folders; empty for the user's configuration folder.
    QString settingsFolder;
};

// Parses the arguments (the program name first). Returns no value after printing help, the
// version or a usage error; exitCode tells which.
std::optional<StartupOptions> ParseCommandLine(const QStringList& arguments, int& exitCode);

// --help and --version answered before the window system is opened, so they work without a
// display. Returns the exit status after printing, or no value when neither was asked for.
std::optional<int> AnswerHelpOrVersion(int argc, const char* const* argv);

}  // namespace orrindale::gui
