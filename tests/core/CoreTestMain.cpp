// The core draws with fonts, which needs a GUI application; the tests need no display.

#include "formats/PCXPlugin.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QuilletRegisterImageFormats();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
