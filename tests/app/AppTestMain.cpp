// The window tests run offscreen, on a 1600 x 1000 screen, with German regional settings
// and the German texts that the program loads at start.

#include "app/ErrorTexts.h"
#include "formats/PCXPlugin.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryFile>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The offscreen screen's own 800 x 600 is smaller than the window's designed size; the
    // screen of a small laptop holds it, and a scale of 1.5 makes it too small for it.
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/quillet-screens-XXXXXX.json"));
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && screens.open()) {
        screens.write(R"({"screens": [{"name": "Offscreen", "x": 0, "y": 0, "width": 1600,
                          "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    }
    QApplication application(argc, argv);
    QuilletRegisterImageFormats();
    Quillet::InstallGermanTexts(application);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
