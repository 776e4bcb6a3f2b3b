#pragma once
// German texts for what the window shows of errors: Qt's own widget texts, the reasons of
// failed system calls, and the words for the error codes of the EXIF engine and the PCX
// codec, whose own message texts stay English.

#include <QString>

#include <exception>
#include <string>

class QCoreApplication;

namespace Quillet {

// Loads Qt's German translations into application (context menus of text fields, the
// buttons of standard dialogs) and switches the reasons of failed system calls to German.
// False when Qt's translations are not installed; the program then runs with Qt's English.
bool InstallGermanTexts(QCoreApplication& application);

// The error in the window's words: an engine or codec error by its code, any other by its
// message, which is German already.
std::string GermanErrorText(const std::exception& error);
std::string GermanErrorText(const std::exception_ptr& error);

} // namespace Quillet
