#pragma once
// German texts for what the window shows of errors: Qt's own widget texts, the reasons of
// failed system calls, and the messages of the EXIF engine and the PCX codec, whose own
// texts stay English for the command line.

#include <QString>

#include <exception>
#include <string>

class QCoreApplication;

namespace Quillet {

// Loads Qt's German translations into application (context menus of text fields, the
// buttons of standard dialogs) and switches the reasons of failed system calls to German.
// False when Qt's translations are not installed; the program then runs with Qt's English.
bool InstallGermanTexts(QCoreApplication& application);

// The message with every engine or codec text in it replaced by its German text; other
// text stays as it is. Works on composed messages too ("name: JPEG header is not valid").
std::string GermanErrorText(const std::string& message);
QString GermanErrorText(const std::exception& error);

} // namespace Quillet
