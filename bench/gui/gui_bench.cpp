// Measures what the user waits for in the main window with a large file: the load (from the
// command to the filled grid, beside the parse time the provider reports), the first rows
// browsable during the load, and painting a screen of rows after jumps through the grid.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "core/aces/data_provider.h"
#include "gui/window/application.h"
#include "gui/window/grid_model.h"
#include "gui/window/grid_view.h"
#include "gui/window/main_window.h"
#include "gui/window/startup_options.h"

using namespace orrindale::gui;

namespace {

double Ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Paints the grid's visible rows now and returns the milliseconds it took.
double Paint(GridView* grid) {
    QElapsedTimer t;
    t.start();
    grid->viewport()->repaint();
    grid->FrozenView()->viewport()->repaint();
    return Ms(t);
}

// Jumps to row (1-based) as Go To Line does, and paints.
double JumpAndPaint(GridView* grid, int row) {
    QElapsedTimer t;
    t.start();
    grid->SetCurrentDataRow(row);
    grid->BringIntoView(row, 1);
    QCoreApplication::processEvents();
    grid->viewport()->repaint();
    grid->FrozenView()->viewport()->repaint();
    return Ms(t);
}

void Summary(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    std::printf("%-44s median %8.2f ms   max %8.2f ms   (%zu)\n", what, ms[ms.size() / 2], ms.back(),
                ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    int exitCode = 0;
    std::optional<StartupOptions> options = ParseCommandLine(QCoreApplication::arguments(), exitCode);
    if (!options) return exitCode;
    if (options->file.isEmpty()) {
        std::fprintf(stderr, "usage: orrindale-gui-bench ACES-FILE --vcdb V --pcdb P\n");
        return 2;
    }
    QTemporaryDir settings;
    options->settingsFolder = settings.path();
    QString file = options->file;
    options->file.clear();

    MainWindow window(*options);
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();
    GridView* grid = window.Grid();

    // The load, as the user starts it.
    QElapsedTimer clock;
    double firstRows = -1;
    QObject::connect(&window, &MainWindow::loadProgress, [&] {
        if (firstRows < 0 && window.Model()->rowCount() >= 100) {
            grid->viewport()->repaint();
            firstRows = Ms(clock);
        }
    });
    QEventLoop loop;
    QObject::connect(&window, &MainWindow::loadFinished, &loop, &QEventLoop::quit);
    clock.start();
    window.LoadFile(file);
    loop.exec();
    double loadWall = Ms(clock);
    std::printf("rows                                         %d\n", window.Model()->rowCount());
    std::printf("load through the window (command to grid)    %8.3f s\n", loadWall / 1000);
    std::printf("  of which the parse (provider LoadTime)     %8.3f s\n", window.Provider().LoadTime());
    std::printf("first 100 rows painted during the load       %8.1f ms\n", firstRows);

    // Painting a screen of rows at the end, cold (nothing decoded yet) and again.
    int rows = window.Model()->rowCount();
    std::printf("scroll to the end and paint, first time      %8.2f ms\n", JumpAndPaint(grid, rows));
    std::printf("repaint the same screen                      %8.2f ms\n", Paint(grid));
    std::printf("rows on screen                               %d\n", grid->BottomRow() - grid->TopRow() + 1);

    std::mt19937 random(7);
    std::uniform_int_distribution<int> anyRow(1, rows);
    std::vector<double> jumps;
    for (int i = 0; i < 50; ++i) jumps.push_back(JumpAndPaint(grid, anyRow(random)));
    Summary("jump to a random row and paint", jumps);

    std::vector<double> pages;
    grid->SetCurrentDataRow(1);
    grid->scrollToTop();
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer t;
        t.start();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->value() +
                                            grid->verticalScrollBar()->pageStep());
        grid->viewport()->repaint();
        grid->FrozenView()->viewport()->repaint();
        pages.push_back(Ms(t));
    }
    Summary("page down and paint", pages);

    // Whole-file commands that run under the wait cursor.
    {
        QElapsedTimer t;
        t.start();
        window.Action("alToggleEmptyColumns")->trigger();
        int hidden = 0;
        for (int c = 0; c < window.Model()->columnCount(); ++c) hidden += grid->isColumnHidden(c);
        std::printf("hide empty columns (%2d hidden)                %8.3f s\n", hidden, Ms(t) / 1000);
        window.Action("alToggleEmptyColumns")->trigger();
    }

    // The same with word wrap on: rows are fitted as they come into sight.
    window.Action("alToggleWrap")->trigger();
    QCoreApplication::processEvents();
    std::vector<double> wrapped;
    for (int i = 0; i < 20; ++i) wrapped.push_back(JumpAndPaint(grid, anyRow(random)));
    Summary("word wrap: jump to a random row and paint", wrapped);
    std::printf("word wrap: scroll to the end and paint       %8.2f ms\n", JumpAndPaint(grid, rows));
    return 0;
}
