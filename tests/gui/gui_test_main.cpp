#include <gtest/gtest.h>

#include <QApplication>
#include <QLocale>

#include "gui/window/application.h"

int main(int argc, char** argv) {
    // Test discovery runs the program too, where no display may exist.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    orrindale::gui::SetupApplication();
    // Digit grouping as the row count tests expect it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return RUN_ALL_TESTS();
}
