// The window tests run offscreen with German regional settings and the German texts that
// the program loads at start.

#include "app/ErrorTexts.h"
#include "formats/PCXPlugin.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QuilletRegisterImageFormats();
    Quillet::InstallGermanTexts(application);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
