#pragma once
// The Qt Gui application that the pixel commands need, started without a display.

#include "formats/PCXPlugin.h"

#include <QGuiApplication>

#include <cstdio>

namespace Quillet::Cli {

namespace GuiApplicationInternal {

inline QtMessageHandler QtDefaultMessages = nullptr;

// The offscreen platform asks for the session's runtime folder, which a shell without a
// desktop session lacks (ssh, cron); Qt's warning about it tells the user nothing here.
inline void DropRuntimeFolderWarning(QtMsgType type, const QMessageLogContext& context,
                                     const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR")))
        return;
    if (QtDefaultMessages)
        QtDefaultMessages(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

} // namespace GuiApplicationInternal

// The preview's placeholder is drawn with a font, which needs a GUI application, and the PCX
// reader is registered with it; no window is ever opened, so no display is needed either.
inline void EnsureGuiApplication() {
    if (QGuiApplication::instance()) return;
    GuiApplicationInternal::QtDefaultMessages =
        qInstallMessageHandler(GuiApplicationInternal::DropRuntimeFolderWarning);
    static int argc = 3;
    static char name[] = "quillet-cli", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication application(argc, argv);
    QuilletRegisterImageFormats();
}

} // namespace Quillet::Cli
