// Renders the main window on a file and saves it as a picture, without a display:
//
//   orrindale-screenshot --vcdb V --pcdb P [--size WxH] ACES-FILE OUT.png
//
// The window uses a settings folder of its own, so the picture shows the program as a new user
// first sees it, whatever the person running it has remembered.
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "gui/window/application.h"
#include "gui/window/main_window.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    orrindale::gui::Application app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a picture of the main window on an ACES file."));
    parser.addHelpOption();
    QCommandLineOption vcdb(QStringLiteral("vcdb"), QStringLiteral("The VCdb."), QStringLiteral("FILE"));
    QCommandLineOption pcdb(QStringLiteral("pcdb"), QStringLiteral("The PCdb."), QStringLiteral("FILE"));
    QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size (default 1100x620)."),
                            QStringLiteral("WxH"), QStringLiteral("1100x620"));
    parser.addOptions({vcdb, pcdb, size});
    parser.addPositionalArgument(QStringLiteral("ACES-FILE"), QStringLiteral("The file to show."));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("The picture (.png)."));
    parser.process(app);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2 || !parser.isSet(vcdb) || !parser.isSet(pcdb)) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    const QStringList dimensions = parser.value(size).split(QLatin1Char('x'));
    int width = dimensions.value(0).toInt();
    int height = dimensions.value(1).toInt();
    if (dimensions.size() != 2 || width < 200 || height < 200) {
        std::fprintf(stderr, "orrindale-screenshot: --size wants WIDTHxHEIGHT, at least 200x200\n");
        return 2;
    }

    QTemporaryDir settings;
    orrindale::gui::StartupOptions options;
    options.settingsFolder = settings.path();
    options.vcdb = QDir::current().absoluteFilePath(parser.value(vcdb));
    options.pcdb = QDir::current().absoluteFilePath(parser.value(pcdb));
    orrindale::gui::MainWindow window(options);
    window.resize(width, height);
    window.show();
    QSignalSpy finished(&window, &orrindale::gui::MainWindow::loadFinished);
    window.LoadFile(positional[0]);
    if (finished.isEmpty() && !finished.wait(60000)) {
        std::fprintf(stderr, "orrindale-screenshot: the file did not load\n");
        return 1;
    }
    if (!finished.first().at(0).toBool()) {
        std::fprintf(stderr, "orrindale-screenshot: the file did not load\n");
        return 1;
    }
    // Let the grid fit its columns and paint before the picture is taken.
    QTimer::singleShot(300, &app, &QCoreApplication::quit);
    QApplication::exec();
    QImage picture = window.grab().toImage();
    if (!picture.save(positional[1])) {
        std::fprintf(stderr, "orrindale-screenshot: cannot write %s\n", qPrintable(positional[1]));
        return 1;
    }
    return 0;
}
